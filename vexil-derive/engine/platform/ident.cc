/*
 * Builds a new identifier by filling a pattern's `{}` holes from left to right, each number having
 * been turned into digits inside its piece.
 */
#include "platform/ident.h"

namespace vexil {

namespace detail {

void IdentPiece::set_number(uint64_t number) {
  // Runs at least once so that 0 gives "0"; with no digits, `text()` would return `text_`.
  do {
    // Fills from the back: 42 puts '2' at index 19, then '4' at 18.
    digits_[sizeof digits_ - ++digit_count_] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
}

}  // namespace detail

Ident Ident::format_pieces(Span span, detail::IdentPattern pattern,
                           const detail::IdentPiece* const* pieces, size_t count) {
  assert(pattern.holes() == count && "one piece for each `{}`");
  (void)count;
  Ident ident{{}, false, span};
  std::string_view rest = pattern.text();
  for (size_t at = rest.find('{'); at != std::string_view::npos; at = rest.find('{')) {
    ident.text += rest.substr(0, at);
    ident.text += (*pieces++)->text();
    rest.remove_prefix(at + 2);  // `{}`
  }
  ident.text += rest;
  assert(!ident.text.empty() && !(ident.text[0] >= '0' && ident.text[0] <= '9'));
  return ident;
}

}  // namespace vexil
