// An identifier owned by the engine: a copy of an input name, or a new name
// made for generated code.
#ifndef VEXIL_PLATFORM_IDENT_H_
#define VEXIL_PLATFORM_IDENT_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/span.h"
#include "platform/token.h"

namespace vexil {

struct Ident;

namespace detail {

/// A pattern with exactly `N` `{}` placeholders and no other braces,
/// checked when the program is compiled.
template <size_t N>
class IdentPattern {
 public:
  template <size_t M>
  consteval IdentPattern(const char (&text)[M]) : text_(text, M - 1) {
    size_t holes = 0;
    for (size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] == '}') invalid_ident_pattern("`}` without `{`");
      if (text_[i] != '{') continue;
      if (i + 1 == text_.size() || text_[i + 1] != '}') invalid_ident_pattern("`{` without `}`");
      ++holes;
      ++i;
    }
    if (holes != N) invalid_ident_pattern("the number of `{}` differs from the number of pieces");
  }
  std::string_view text() const { return text_; }

 private:
  // Not constexpr: reaching it while the pattern is checked fails the build.
  static void invalid_ident_pattern(const char*) {}
  std::string_view text_;
};

/// Integers that go into names as their decimal digits.
template <class T>
concept DecimalPiece =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;

/// Text that goes into a new name: a name (without `r#`), plain text, or a
/// number in decimal.
class IdentPiece {
 public:
  inline IdentPiece(const Ident& ident);
  IdentPiece(std::string_view text) : text_(text) {}
  IdentPiece(const char* text) : text_(text) {}
  IdentPiece(const std::string& text) : text_(text) {}
  template <DecimalPiece T>
  IdentPiece(T number) {
    if constexpr (std::is_signed_v<T>) assert(number >= 0);
    set_number(static_cast<uint64_t>(number));
  }
  IdentPiece(const IdentPiece&) = delete;
  IdentPiece& operator=(const IdentPiece&) = delete;

  std::string_view text() const {
    return digit_count_ ? std::string_view(digits_ + sizeof digits_ - digit_count_, digit_count_)
                        : text_;
  }

 private:
  void set_number(uint64_t number);
  std::string_view text_;
  char digits_[20] = {};
  uint8_t digit_count_ = 0;
};

}  // namespace detail

struct Ident {
  std::string text;  // without `r#`
  bool raw = false;
  Span span;

  /// A new name: `pattern` with each `{}` replaced by the next piece, e.g.
  /// `Ident::format(span, "__display_{}", name)` or `Ident::format(span, "_{}", 0)`.
  template <class... Pieces>
  static Ident format(Span span, detail::IdentPattern<sizeof...(Pieces)> pattern,
                      const Pieces&... pieces) {
    return format_pieces(span, pattern.text(), {detail::IdentPiece(pieces)...});
  }

  void to_tokens(TokenStream& out) const { out.push_new_ident(text, span, raw); }

 private:
  static Ident format_pieces(Span span, std::string_view pattern,
                             std::initializer_list<detail::IdentPiece> pieces);
};

inline detail::IdentPiece::IdentPiece(const Ident& ident) : text_(ident.text) {}

}  // namespace vexil

#endif  // VEXIL_PLATFORM_IDENT_H_
