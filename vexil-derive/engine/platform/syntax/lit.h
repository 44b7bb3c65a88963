// Literals with their values decoded: strings and characters with escapes
// resolved, numbers split into digits, base and suffix.
#ifndef VEXIL_PLATFORM_SYNTAX_LIT_H_
#define VEXIL_PLATFORM_SYNTAX_LIT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/syntax/parse.h"

namespace vexil::syntax {

__extension__ typedef unsigned __int128 u128;

/// `"text"` or `r#"text"#`, with an optional suffix.
struct LitStr : Node {
  const TokenTree* token = nullptr;  // the literal, inside any invisible group
  std::string_view suffix;

  /// The text, escapes decoded.
  const std::string& value() const { return value_; }
  Span span() const { return token->span; }
  static bool peek(const Cursor& c);
  /// A string literal: "expected string literal" otherwise.
  static Result<LitStr> parse(Cursor& c);

 private:
  friend struct Lit;
  std::string value_;
};

/// `b"bytes"` or `br"bytes"`.
struct LitByteStr : Node {
  const TokenTree* token = nullptr;
  std::string_view suffix;

  /// The bytes, escapes decoded.
  const std::string& value() const { return value_; }

 private:
  friend struct Lit;
  std::string value_;
};

/// `c"text"` or `cr"text"`.
struct LitCStr : Node {
  const TokenTree* token = nullptr;
  std::string_view suffix;

  /// The text, escapes decoded, without the terminating NUL.
  const std::string& value() const { return value_; }

 private:
  friend struct Lit;
  std::string value_;
};

/// `b'x'`.
struct LitByte : Node {
  const TokenTree* token = nullptr;
  std::string_view suffix;

  uint8_t value() const { return value_; }

 private:
  friend struct Lit;
  uint8_t value_ = 0;
};

/// `'x'`.
struct LitChar : Node {
  const TokenTree* token = nullptr;
  std::string_view suffix;

  char32_t value() const { return value_; }

 private:
  friend struct Lit;
  char32_t value_ = 0;
};

/// `42`, `0x_ff_u8`, `-1`.
struct LitInt : Node {
  const TokenTree* minus = nullptr;  // `-` of a negative literal
  const TokenTree* token = nullptr;
  std::string digits;  // without base prefix and underscores
  uint32_t base = 10;
  std::string_view suffix;

  Span span() const { return token->span; }
  /// The value, or "number too large to fit in target type", "invalid digit
  /// found in string" (negative, or a digit beyond the base).
  Result<uint32_t> to_u32() const;
  Result<uint64_t> to_u64() const;
  Result<u128> to_u128() const;

 private:
  Result<u128> value_up_to(u128 max) const;
};

/// `1.5`, `1e3`, `2f32`, `-0.5`.
struct LitFloat : Node {
  const TokenTree* minus = nullptr;
  const TokenTree* token = nullptr;
  std::string digits;  // mantissa and exponent, without underscores or suffix
  std::string_view suffix;
};

/// `true` or `false`.
struct LitBool : Node {
  const TokenTree* token = nullptr;

  bool value() const { return token->text == "true"; }
};

/// Any literal, as a token, a negative number, or a `$l:literal` fragment in
/// an invisible group.
struct Lit
    : std::variant<LitStr, LitByteStr, LitCStr, LitByte, LitChar, LitInt, LitFloat, LitBool> {
  using variant::variant;

  static bool peek(const Cursor& c);
  /// A literal, or "expected literal"; malformed escapes fail at the
  /// literal.
  static Result<Lit> parse(Cursor& c);
  TokenRange tokens() const;
  void to_tokens(TokenStream& out) const { out.append(tokens()); }

 private:
  /// The literal without its range, which `parse` sets.
  static Result<Lit> read(Cursor& c);
  static Result<Lit> decode_quoted(const TokenTree& token);
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_LIT_H_
