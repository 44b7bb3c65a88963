// Literals with their values decoded: strings and characters with escapes
// resolved, numbers split into digits, base and suffix.
#ifndef VEXIL_PLATFORM_SYNTAX_LIT_H_
#define VEXIL_PLATFORM_SYNTAX_LIT_H_

#include <cstdint>
#include <string_view>

#include "platform/syntax/parse.h"

namespace vexil::syntax {

__extension__ typedef unsigned __int128 u128;

enum class LitKind : uint8_t { Str, ByteStr, CStr, Byte, Char, Int, Float, Bool };

/// Any literal, as a token, a negative number, or a `$l:literal` fragment in
/// an invisible group; its form is one of the structs below.
struct Lit : Node {
  LitKind kind;
  const TokenTree* token;   // the literal, inside any invisible group
  std::string_view suffix;  // what follows a quoted literal or a number

  template <class T>
  const T* as() const {
    return kind == T::kKind ? static_cast<const T*>(this) : nullptr;
  }
  Span span() const { return token->span; }
  static bool peek(const Cursor& c);
  /// A literal, or "expected literal"; malformed escapes fail at the
  /// literal. Decoded text that differs from the source is kept in `arena`.
  static Result<void> read(Cursor& c, Arena& arena, const Lit*& out);
  static Result<const Lit*> parse(Cursor& c, Arena& arena);
};

/// `"text"` or `r#"text"#`, with an optional suffix.
struct LitStr : Lit {
  static constexpr LitKind kKind = LitKind::Str;
  std::string_view value;  // escapes decoded

  static bool peek(const Cursor& c);
  /// A string literal: "expected string literal" otherwise.
  static Result<const LitStr*> parse(Cursor& c, Arena& arena);
};

/// `b"bytes"` or `br"bytes"`.
struct LitByteStr : Lit {
  static constexpr LitKind kKind = LitKind::ByteStr;
  std::string_view value;  // escapes decoded
};

/// `c"text"` or `cr"text"`.
struct LitCStr : Lit {
  static constexpr LitKind kKind = LitKind::CStr;
  std::string_view value;  // escapes decoded, without the terminating NUL
};

/// `b'x'`.
struct LitByte : Lit {
  static constexpr LitKind kKind = LitKind::Byte;
  uint8_t value;
};

/// `'x'`.
struct LitChar : Lit {
  static constexpr LitKind kKind = LitKind::Char;
  char32_t value;
};

/// `42`, `0x_ff_u8`, `-1`.
struct LitInt : Lit {
  static constexpr LitKind kKind = LitKind::Int;
  const TokenTree* minus;   // `-` of a negative literal
  std::string_view digits;  // without base prefix and underscores
  uint32_t base;

  /// The value, or "number too large to fit in target type", "invalid digit
  /// found in string" (negative, or a digit beyond the base).
  Result<uint32_t> to_u32() const;
  Result<uint64_t> to_u64() const;
  Result<u128> to_u128() const;

 private:
  Result<void> value_up_to(u128 max, u128& out) const;
};

/// `1.5`, `1e3`, `2f32`, `-0.5`.
struct LitFloat : Lit {
  static constexpr LitKind kKind = LitKind::Float;
  const TokenTree* minus;
  std::string_view digits;  // mantissa and exponent, without underscores or suffix
};

/// `true` or `false`.
struct LitBool : Lit {
  static constexpr LitKind kKind = LitKind::Bool;

  bool value() const { return token->text == "true"; }
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_LIT_H_
