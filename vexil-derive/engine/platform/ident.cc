#include "platform/ident.h"

namespace vexil {

namespace detail {

void IdentPiece::set_number(uint64_t number) {
  do {
    digits_[sizeof digits_ - ++digit_count_] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
}

}  // namespace detail

Ident Ident::format_pieces(Span span, std::string_view pattern,
                           std::initializer_list<detail::IdentPiece> pieces) {
  Ident ident{{}, false, span};
  const detail::IdentPiece* piece = pieces.begin();
  for (size_t at = pattern.find('{'); at != std::string_view::npos; at = pattern.find('{')) {
    ident.text += pattern.substr(0, at);
    ident.text += (piece++)->text();
    pattern.remove_prefix(at + 2);  // `{}`
  }
  ident.text += pattern;
  assert(!ident.text.empty() && !(ident.text[0] >= '0' && ident.text[0] <= '9'));
  return ident;
}

}  // namespace vexil
