// The ASCII character classes of Rust source, shared by the lexer, the
// template compiler and the reading of format strings.
#ifndef VEXIL_PLATFORM_ASCII_H_
#define VEXIL_PLATFORM_ASCII_H_

namespace vexil::ascii {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
constexpr bool is_ident_continue(char c) { return is_ident_start(c) || is_digit(c); }
/// The characters a punctuation token may be. The `'` of a lifetime is one
/// too, but joins no punctuation before it. A switch compiles to a bit test.
constexpr bool is_punct(char c) {
  switch (c) {
    case '=':
    case '<':
    case '>':
    case '!':
    case '~':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '^':
    case '&':
    case '|':
    case '@':
    case '.':
    case ',':
    case ';':
    case ':':
    case '#':
    case '$':
    case '?':
      return true;
    default:
      return false;
  }
}

}  // namespace vexil::ascii

#endif  // VEXIL_PLATFORM_ASCII_H_
