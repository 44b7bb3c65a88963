/*
 * Builds token streams for the syntax tests and finds spans in them. with_fragments lexes its
 * source, then walks it with a Substitution that puts the next fragment, in an invisible group,
 * where each `$` stands; span_of walks a stream in order and counts the tokens written as the
 * given text. A missing token or a wrong number of fragments is reported through gtest, and the
 * helpers still return a value.
 */
#include "platform/syntax/syntax_test_util.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/test_util.h"

namespace vexil::syntax {
namespace {

class Substitution {
 public:
  Substitution(const std::string_view* first, const std::string_view* last)
      : next_(first), end_(last) {}

  void copy(TokenRange range, TokenStream& out) {
    for (const TokenTree* t = range.begin; t != range.end; t = t->next()) {
      if (t->is_punct('$')) {
        substitute(out);
      } else if (t->is_group()) {
        out.push_tree(*t);
        // t->next() steps over a group's contents, so they are copied by this recursion, between
        // the push that opens the group and close_group.
        copy(TokenRange::inside(*t), out);
        out.close_group();
      } else {
        out.push_tree(*t);
      }
    }
  }
  bool used_all() const { return next_ == end_; }

 private:
  void substitute(TokenStream& out) {
    if (next_ == end_) {
      ADD_FAILURE() << "more `$` than fragments";
      return;
    }
    out.open_group(Delimiter::None, Span::call_site());
    out.append(lex_ok(*next_++));
    out.close_group();
  }
  const std::string_view* next_;
  const std::string_view* end_;
};

std::string_view delimiters(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis:
      return "()";
    case Delimiter::Brace:
      return "{}";
    case Delimiter::Bracket:
      return "[]";
    case Delimiter::None:
      break;
  }
  // Invisible groups get two spaces, so that both halves taken by span_of exist and neither looks
  // like a lexed token.
  return "  ";
}

}  // namespace

Span span_of(const TokenStream& tokens, std::string_view text, int nth) {
  // Groups close after their contents, so closing delimiters are counted
  // when the walk leaves them.
  std::vector<const TokenTree*> open;
  // nth falls only on a match: for `)` and nth 1 in `(a)(b)`, the first `)` lowers it to 0 and the
  // second is returned.
  auto matches = [&](std::string_view t) { return t == text && nth-- == 0; };
  for (const TokenTree& t : tokens.trees()) {
    while (!open.empty() && &t >= open.back()->next()) {
      if (matches(delimiters(open.back()->delimiter).substr(1))) return open.back()->close;
      open.pop_back();
    }
    if (t.is_group()) {
      if (matches(delimiters(t.delimiter).substr(0, 1))) return t.open;
      open.push_back(&t);
    } else if (matches(t.kind == TokenKind::Punct ? std::string_view(&t.ch, 1) : t.text)) {
      return t.span;
    }
  }
  for (; !open.empty(); open.pop_back())
    if (matches(delimiters(open.back()->delimiter).substr(1))) return open.back()->close;
  ADD_FAILURE() << "no token `" << text << "`";
  return Span::call_site();
}

TokenStream with_fragments(std::string_view source,
                           std::initializer_list<std::string_view> fragments) {
  TokenStream lexed = lex_ok(source);
  TokenStream out;
  Substitution substitution(fragments.begin(), fragments.end());
  substitution.copy(lexed.range(), out);
  EXPECT_TRUE(substitution.used_all()) << "fewer `$` than fragments";
  return out;
}

}  // namespace vexil::syntax
