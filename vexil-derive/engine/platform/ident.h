// An identifier owned by the engine: a copy of an input name, or a new name
// made for generated code.
#ifndef VEXIL_PLATFORM_IDENT_H_
#define VEXIL_PLATFORM_IDENT_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/span.h"
#include "platform/token.h"

namespace vexil {

struct Ident;

namespace detail {

/// A pattern whose braces are `{}` placeholders only, checked when the
/// program is compiled; `format` checks that each has a piece.
class IdentPattern {
 public:
  consteval IdentPattern(const char* text) : text_(text) {
    for (size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] == '}') invalid_ident_pattern("`}` without `{`");
      if (text_[i] != '{') continue;
      if (i + 1 == text_.size() || text_[i + 1] != '}') invalid_ident_pattern("`{` without `}`");
      ++holes_;
      ++i;
    }
  }
  std::string_view text() const { return text_; }
  size_t holes() const { return holes_; }

 private:
  // Not constexpr: reaching it while the pattern is checked fails the build.
  static void invalid_ident_pattern(const char*) {}
  std::string_view text_;
  size_t holes_ = 0;
};

/// Text that goes into a new name: a name (without `r#`), plain text, or a
/// number in decimal.
class IdentPiece {
 public:
  inline IdentPiece(const Ident& ident);
  IdentPiece(std::string_view text) : text_(text) {}
  IdentPiece(const char* text) : text_(text) {}
  IdentPiece(const std::string& text) : text_(text) {}
  // Integers go in as their decimal digits: one constructor for each type
  // that others promote to, so that every integer finds an exact one.
  IdentPiece(int number) : IdentPiece(static_cast<long long>(number)) {}
  IdentPiece(long number) : IdentPiece(static_cast<long long>(number)) {}
  IdentPiece(long long number) {
    assert(number >= 0);
    set_number(static_cast<uint64_t>(number));
  }
  IdentPiece(unsigned number) { set_number(number); }
  IdentPiece(unsigned long number) { set_number(number); }
  IdentPiece(unsigned long long number) { set_number(number); }
  IdentPiece(bool) = delete;  // not a number in a name
  IdentPiece(char) = delete;  // would go in as its code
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
  static Ident format(Span span, detail::IdentPattern pattern, const detail::IdentPiece& a) {
    const detail::IdentPiece* pieces[] = {&a};
    return format_pieces(span, pattern, pieces, 1);
  }
  static Ident format(Span span, detail::IdentPattern pattern, const detail::IdentPiece& a,
                      const detail::IdentPiece& b) {
    const detail::IdentPiece* pieces[] = {&a, &b};
    return format_pieces(span, pattern, pieces, 2);
  }
  static Ident format(Span span, detail::IdentPattern pattern, const detail::IdentPiece& a,
                      const detail::IdentPiece& b, const detail::IdentPiece& c) {
    const detail::IdentPiece* pieces[] = {&a, &b, &c};
    return format_pieces(span, pattern, pieces, 3);
  }

  void to_tokens(TokenStream& out) const { out.push_new_ident(text, span, raw); }

 private:
  static Ident format_pieces(Span span, detail::IdentPattern pattern,
                             const detail::IdentPiece* const* pieces, size_t count);
};

inline detail::IdentPiece::IdentPiece(const Ident& ident) : text_(ident.text) {}

}  // namespace vexil

#endif  // VEXIL_PLATFORM_IDENT_H_
