// Helpers for the syntax tests: parsing Rust text, printing nodes back, and
// standing in for macro_rules fragments, which arrive in invisible groups.
#ifndef VEXIL_PLATFORM_SYNTAX_SYNTAX_TEST_UTIL_H_
#define VEXIL_PLATFORM_SYNTAX_SYNTAX_TEST_UTIL_H_

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/cursor.h"
#include "platform/print.h"
#include "platform/syntax/parse.h"
#include "platform/token.h"

namespace vexil::syntax {

/// Lexes `source`, each `$` in it replaced by an invisible group holding the
/// next of `fragments`, lexed (an empty one gives an empty group).
TokenStream with_fragments(std::string_view source,
                           std::initializer_list<std::string_view> fragments);

/// The span of the `nth` token of `tokens` (in order, nested ones included)
/// written `text`: an identifier, a literal, a punctuation character, or a
/// group's opening or closing delimiter.
Span span_of(const TokenStream& tokens, std::string_view text, int nth = 0);

/// Runs `read(c, arena, node)` from `c`, which is left after the node.
template <class T>
Result<T> parse_next(Cursor& c, Arena& arena, Result<void> (*read)(Cursor&, Arena&, T&)) {
  T node{};
  VEXIL_TRY(read(c, arena, node));
  return node;
}

/// Runs `read(cursor, arena, node)` over all of `tokens`, which the node
/// points into, as it points into `arena`; trees it leaves are "unexpected
/// token".
template <class T>
Result<T> parse_tokens(const TokenStream& tokens, Arena& arena,
                       Result<void> (*read)(Cursor&, Arena&, T&)) {
  Cursor c(tokens.range(), Span::call_site());
  T node{};
  VEXIL_TRY(read(c, arena, node));
  VEXIL_TRY(expect_end(c));
  return node;
}
/// The same for a `parse` that returns its node.
template <class T>
Result<T> parse_tokens(const TokenStream& tokens, Arena& arena,
                       Result<T> (*parse)(Cursor&, Arena&)) {
  Cursor c(tokens.range(), Span::call_site());
  Result<T> node = parse(c, arena);
  if (node.ok()) VEXIL_TRY(expect_end(c));
  return node;
}

/// The node as its form `T`; when it has another, an exception that fails
/// the test.
template <class T, class Base>
const T& form(const Base* node) {
  if (const T* as = node->template as<T>()) return *as;
  throw std::logic_error("the node has another form");
}

/// What a node prints as.
template <class Node>
std::string printed_node(const Node& node) {
  TokenStream out;
  node.to_tokens(out);
  return print(out);
}
template <class Node>
std::string printed_node(const Node* node) {
  return printed_node(*node);
}

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_SYNTAX_TEST_UTIL_H_
