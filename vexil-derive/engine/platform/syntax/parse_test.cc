/*
 * Checks the shared parsing steps on small lexed inputs: what they accept, what they consume and
 * how they word a failure. Several tests walk one cursor from step to step, so their expectations
 * depend on the order they are written in, and a refused step must leave the cursor where it was.
 * Fragments are tested as invisible groups around the same tokens.
 */
#include "platform/syntax/parse.h"

#include <gtest/gtest.h>

#include "platform/syntax/steps.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil::syntax {
namespace {

// A lifetime as list readers take it, with an arena.
Result<Lifetime> parse_lifetime(Cursor& c, Arena&) { return Lifetime::parse(c); }

// The forms of `#[error(...)]`, as attribute reading looks for them.
Error error_forms(const Cursor& c) {
  Lookahead look(c);
  // All three lookups must fail: a match would end the `||` chain, and the names after it would
  // not be noted.
  EXPECT_FALSE(look.lit_str() || look.word("transparent") || look.word("fmt"));
  return look.error();
}

TEST(Lookahead, NamesWhatItLookedFor) {
  // The raw `r#fmt` is not the word `fmt`, so the lookups fail although a tree is there.
  TokenStream tokens = lex_ok("(r#fmt) x");
  Cursor c = Cursor::inside(tokens.trees()[0]);
  Error one_of = error_forms(c);
  EXPECT_EQ(one_of.message(), "expected one of: string literal, `transparent`, `fmt`");
  EXPECT_EQ(one_of.start(), span_of(tokens, "fmt"));

  // The cursor now stands at the end of the group, so the error moves to the closing parenthesis.
  c.bump();
  Error at_end = error_forms(c);
  EXPECT_EQ(at_end.message(),
            "unexpected end of input, expected one of: string literal, `transparent`, `fmt`");
  EXPECT_EQ(at_end.start(), span_of(tokens, ")"));

  Cursor rest(tokens.range(), Span::call_site());
  rest.bump();
  Lookahead two(rest);
  EXPECT_FALSE(two.punct(';') || two.op("::"));
  EXPECT_EQ(two.error().message(), "expected `;` or `::`");
  // A lookahead keeps what it has noted, so the next message needs a new one.
  Lookahead one(rest);
  EXPECT_FALSE(one.group(Delimiter::Brace));
  EXPECT_EQ(one.error().message(), "expected curly braces");
}

TEST(Lookahead, StringLiteralIncludesFragments) {
  TokenStream tokens = with_fragments("$", {"\"x\""});
  Lookahead look(Cursor(tokens.range(), Span::call_site()));
  EXPECT_TRUE(look.lit_str());
}

TEST(PeekOp, NeedsJointCharacters) {
  TokenStream tokens = lex_ok("a: ::b -> c");
  Cursor c(tokens.range(), Span::call_site());
  c.bump();
  // The first colon has a space after it and is not joint, though the next tree is a colon too. It
  // is tree 1 alone; the operator is made of trees 2 and 3.
  EXPECT_FALSE(peek_op(c, "::"));
  EXPECT_EQ(optional_punct(c, ':'), &tokens.trees()[1]);
  EXPECT_EQ(optional_op(c, "::"), &tokens.trees()[2]);
  c.bump();
  EXPECT_TRUE(peek_op(c, "->"));
  Result<const TokenTree*> arrow = expect_op(c, "->");
  ASSERT_TRUE(arrow.ok());
  EXPECT_TRUE(c.peek_word("c"));
  EXPECT_EQ(expect_op(c, "::").error().message(), "expected `::`");
}

TEST(Ident, KeywordsAreNamesOnlyWhenRaw) {
  TokenStream tokens = lex_ok("fn r#fn union _");
  Cursor c(tokens.range(), Span::call_site());
  EXPECT_EQ(parse_ident(c).error().message(), "expected identifier, found keyword `fn`");
  // The refused `fn` was not consumed, so it is still next.
  EXPECT_TRUE(parse_any_ident(c).ok());
  EXPECT_TRUE(parse_ident(c).ok());  // r#fn
  EXPECT_TRUE(parse_ident(c).ok());  // union is no keyword
  EXPECT_EQ(parse_ident(c).error().message(), "expected identifier, found keyword `_`");
  EXPECT_TRUE(is_keyword("Self") && is_keyword("yield") && !is_keyword("union"));
}

TEST(Ident, KeywordsAreToldApartByTheirWholeText) {
  // Every keyword, and words that share a first letter and length with one.
  const std::string_view kOther[] = {
      "_",      "abstract", "as",      "async",  "await",   "become",   "box",    "break",
      "const",  "continue", "do",      "dyn",    "else",    "enum",     "extern", "false",
      "final",  "fn",       "for",     "if",     "impl",    "in",       "let",    "loop",
      "macro",  "match",    "mod",     "move",   "mut",     "override", "priv",   "pub",
      "ref",    "return",   "static",  "struct", "trait",   "true",     "try",    "type",
      "typeof", "unsafe",   "unsized", "use",    "virtual", "where",    "while",  "yield"};
  for (std::string_view word : kOther) EXPECT_EQ(keyword_of(word), Keyword::Other) << word;
  for (std::string_view word : {"self", "Self", "super", "crate"})
    EXPECT_EQ(keyword_of(word), Keyword::PathSegment) << word;
  // Near misses: keywords cut short (`supe`, `cont`), lengthened (`selfs`, `fnn`) or in another
  // case (`Pub`), and other words that begin with the same letter as a keyword.
  for (std::string_view word :
       {"",       "__",     "a",       "ab",   "asx",    "std",  "u32",   "usize",
        "selfs",  "Sel",    "Selfish", "supe", "crates", "cont", "union", "auto",
        "yields", "String", "source",  "r",    "typeo",  "Pub",  "fnn"})
    EXPECT_EQ(keyword_of(word), Keyword::None) << word;
}

TEST(Lifetime, IsAJointApostropheAndAName) {
  // `static` is a keyword, yet it may name a lifetime, since only the kind of the tree after the
  // apostrophe is tested.
  TokenStream tokens = lex_ok("'static");
  Arena arena;
  Result<Lifetime> lifetime = parse_tokens(tokens, arena, &parse_lifetime);
  ASSERT_TRUE(lifetime.ok()) << lifetime.error().message();
  EXPECT_EQ(lifetime->name(), "static");
  EXPECT_EQ(printed_node(*lifetime), "'static");
  TokenStream word = lex_ok("a");
  EXPECT_EQ(parse_tokens(word, arena, &parse_lifetime).error().message(), "expected lifetime");
}

TEST(Lifetime, AFragmentIsItsInvisibleGroup) {
  Arena arena;
  TokenStream fragment = with_fragments("$", {"'a"});
  Result<Lifetime> lifetime = parse_tokens(fragment, arena, &parse_lifetime);
  ASSERT_TRUE(lifetime.ok()) << lifetime.error().message();
  EXPECT_EQ(lifetime->name(), "a");
  // The tokens are the group itself, while the name comes from inside it.
  EXPECT_EQ(lifetime->tokens.begin, &fragment.trees()[0]);
  EXPECT_EQ(lifetime->tokens.end, fragment.range().end);
  // A group holding more, or something else, is no lifetime.
  for (std::string_view held : {"'a 'b", "a", "", "'a + 'b"}) {
    TokenStream other = with_fragments("$", {held});
    EXPECT_FALSE(parse_tokens(other, arena, &parse_lifetime).ok()) << held;
  }
}

TEST(Punctuated, PushAddsASeparatorWhereNeeded) {
  TokenStream tokens = lex_ok("'a, 'b,");
  Cursor c(tokens.range(), Span::call_site());
  Arena arena;
  Punctuated<Lifetime> list{};
  Result<void> parsed = read_terminated(c, arena, list, ',', &read_lifetime_item);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message();
  EXPECT_TRUE(list.trailing());
  // There are no commas here, so a new separator in the output must come from `push`. The list
  // already ends in a comma, so `'c` gets none before it, but `'d` does.
  TokenStream more = lex_ok("'c 'd");
  Cursor m(more.range(), Span::call_site());
  list.push(arena, *Lifetime::parse(m));
  list.push(arena, *Lifetime::parse(m));
  EXPECT_FALSE(list.trailing());
  TokenStream out;
  list.to_tokens(out);
  EXPECT_EQ(print(out), "'a , 'b , 'c , 'd");
  // A lifetime is two trees and a comma one: `'a` is 0 and 1, its comma 2, `'b` 3 and 4, its comma
  // 5, `'c` 6 and 7, which puts the added comma at 8.
  EXPECT_EQ(out.trees()[8].span, Span::call_site());  // the added `,`
}

}  // namespace
}  // namespace vexil::syntax
