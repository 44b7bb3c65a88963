// What every grammar area shares: nodes that print as the trees they were
// parsed from, the single place parse errors are made, and the token-level
// steps (punctuation, words, identifiers, lifetimes) the nodes are read with.
#ifndef VEXIL_PLATFORM_SYNTAX_PARSE_H_
#define VEXIL_PLATFORM_SYNTAX_PARSE_H_

#include <array>
#include <string>
#include <string_view>

#include "platform/cursor.h"
#include "platform/error.h"
#include "platform/syntax/punctuated.h"
#include "platform/token.h"

namespace vexil::syntax {

/// A node parsed from a run of sibling trees. Printing it copies them, so
/// the user's tokens come back with their spans.
struct Node {
  TokenRange tokens;
  void to_tokens(TokenStream& out) const { out.append(tokens); }
};

// ---- Errors ----

/// An error about the next tree in `c`, or, at the end, "unexpected end of
/// input, " followed by `message` at the cursor's end span.
Error error_at(const Cursor& c, std::string_view message);
/// Succeeds when `c` is at its end; otherwise "unexpected token" at the
/// first tree left.
Result<void> expect_end(const Cursor& c);

/// Runs `parse` over all of `c`; trees it leaves are "unexpected token".
template <class Parse>
auto parse_all(Cursor c, Parse parse) -> decltype(parse(c)) {
  auto node = parse(c);
  if (node.ok()) VEXIL_TRY(expect_end(c));
  return node;
}

/// Collects what a parser looked for at one position, so that a failure
/// says "expected X", "expected X or Y" or "expected one of: X, Y, Z".
/// Words and operators are kept by reference: pass literals.
class Lookahead {
 public:
  explicit Lookahead(const Cursor& c) : c_(c) {}
  bool punct(char ch);
  /// An operator of joint characters such as `::`.
  bool op(std::string_view op);
  /// A keyword or other fixed word.
  bool word(std::string_view word);
  /// An identifier that is not a keyword.
  bool ident();
  bool lifetime();
  /// A string literal, `$l:literal` fragments included.
  bool lit_str();
  bool group(Delimiter delimiter);
  Error error() const;

 private:
  bool note(bool found, std::string_view name, bool quoted);
  Cursor c_;  // a copy: the position looked at
  struct Expected {
    std::string_view name;
    bool quoted;  // shown in backticks, as a token is
  };
  std::array<Expected, 16> expected_{};
  size_t count_ = 0;
};

// ---- Punctuation and words ----

/// Whether the operator `op` (`::`, `->`, `...`) comes next: its characters
/// as punctuation, all but the last joint to the next.
bool peek_op(const Cursor& c, std::string_view op);
/// Consumes `op` when it comes next and returns its first character's tree.
const TokenTree* optional_op(Cursor& c, std::string_view op);
const TokenTree* optional_punct(Cursor& c, char ch);
const TokenTree* optional_word(Cursor& c, std::string_view word);
Result<const TokenTree*> expect_op(Cursor& c, std::string_view op);
Result<const TokenTree*> expect_punct(Cursor& c, char ch);
Result<const TokenTree*> expect_word(Cursor& c, std::string_view word);
/// A group with the given delimiter, e.g. "expected curly braces".
Result<const TokenTree*> expect_group(Cursor& c, Delimiter delimiter);
/// "parentheses", "curly braces", "square brackets" or "invisible group".
std::string_view delimiter_name(Delimiter delimiter);

/// An invisible group next, as macro_rules wraps a `$x:ty` or `$x:path`.
const TokenTree* peek_invisible_group(const Cursor& c);

// ---- Identifiers ----

/// The words that cannot be a plain identifier (`_`, `fn`, `self`, ...).
bool is_keyword(std::string_view word);
/// Whether `t` is an identifier that names something: raw, or no keyword.
bool accepts_as_ident(const TokenTree& t);
bool peek_ident(const Cursor& c);
/// An identifier that is not a keyword: "expected identifier", or "expected
/// identifier, found keyword `fn`".
Result<const TokenTree*> parse_ident(Cursor& c);
/// An identifier of any kind, keywords included.
Result<const TokenTree*> parse_any_ident(Cursor& c);

/// `'a`: a joint `'` and an identifier.
struct Lifetime : Node {
  const TokenTree* apostrophe = nullptr;
  const TokenTree* ident = nullptr;

  static bool peek(const Cursor& c);
  static Result<Lifetime> parse(Cursor& c);
  std::string_view name() const { return ident->text; }
};

// ---- Lists ----

/// Items separated by `Sep` up to the end of `c`, a trailing one allowed:
/// the contents of a group. A missing separator is "expected `,`".
template <class T, char Sep, class Parse>
Result<Punctuated<T, Sep>> parse_terminated(Cursor& c, Parse parse) {
  Punctuated<T, Sep> list;
  while (!c.eof()) {
    Result<T> item = parse(c);
    if (!item.ok()) return std::move(item.error());
    list.push_value(std::move(*item));
    if (c.eof()) break;
    Result<const TokenTree*> punct = expect_punct(c, Sep);
    if (!punct.ok()) return std::move(punct.error());
    list.push_punct(*punct);
  }
  return list;
}

/// Bounds joined by `+` until `stop(c)` holds before a bound or no `+`
/// follows one: `'a + 'b`, `Clone + Send`; the list may be empty.
template <class T, class Parse, class Stop>
Result<Punctuated<T, '+'>> parse_bounds_until(Cursor& c, Parse parse, Stop stop) {
  Punctuated<T, '+'> bounds;
  while (!stop(c)) {
    Result<T> bound = parse(c);
    if (!bound.ok()) return std::move(bound.error());
    bounds.push_value(std::move(*bound));
    const TokenTree* plus = optional_punct(c, '+');
    if (!plus) break;
    bounds.push_punct(plus);
  }
  return bounds;
}

/// Consumes trees up to the next `,` among them or the end: an expression
/// whose inside the grammar does not need.
TokenRange skip_to_comma(Cursor& c);

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_PARSE_H_
