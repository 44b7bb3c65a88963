/*
 * Runs the whole derive on items given as source text and checks the placeholder implementations
 * that follow the error when an item is rejected. Most tests compare printed tokens, with the
 * expected text put through `printed` so that its layout does not matter. Printing drops spans, so
 * the two tests that care where a token points read the token stream itself. Two helpers pick the
 * `From` implementations out of an expansion: one lists the types converted from, the other
 * records a header token by token.
 */
#include "fallback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib.h"
#include "platform/print.h"
#include "platform/test_util.h"

namespace vexil {
namespace {

// Enters through `derive_error`, not `fallback::expand`, so an item reaches the placeholders only
// if the derive parses it and then rejects it.
std::string expanded(std::string_view item) {
  TokenStream input = lex_ok(item);
  return print(derive_error(input, {}));
}

// Compares the entire output, which also fixes the order and shows that nothing else is emitted.
// With no predicates of its own, the item gets the `Debug` bound directly after `where`.
TEST(Fallback, UnionGetsTheErrorThenBothPlaceholders) {
  EXPECT_EQ(expanded("union E { a: u8 }"), printed(R"(
              ::core::compile_error! { "union as errors are not supported" }
              #[allow(unused_qualifications)]
              #[automatically_derived]
              impl ::vexil::__private::Error for E where for<'workaround> E: ::core::fmt::Debug, {}
              #[allow(unused_qualifications)]
              #[automatically_derived]
              impl ::core::fmt::Display for E {
                fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
                  ::core::unreachable!()
                }
              })"));
}

// The item's own predicates must come before the added `Debug` bound in a single `where`, with
// exactly one comma between them whether or not the user wrote a trailing one. `Display` takes the
// user's clause unchanged, so it keeps that trailing comma and loses an empty `where`. The default
// in `T: Clone = String` must go, as Rust does not allow defaults in impl generics.
TEST(Fallback, CarriesTheGenericsAndOneWhere) {
  struct Case {
    const char* item;
    const char* error_impl;
    const char* display_impl;
  };
  const Case cases[] = {
      {"union E<'a, T: Clone = String> { a: &'a T }",
       "impl<'a, T: Clone> ::vexil::__private::Error for E<'a, T> where for<'workaround> "
       "E<'a, T> : ::core::fmt::Debug, {}",
       "impl<'a, T: Clone> ::core::fmt::Display for E<'a, T> {"},
      {"union E<T> where T: Clone { a: T }",
       "impl<T> ::vexil::__private::Error for E<T> where T: Clone, for<'workaround> E<T> : "
       "::core::fmt::Debug, {}",
       "impl<T> ::core::fmt::Display for E<T> where T: Clone {"},
      {"union E<T> where T: Clone, { a: T }",
       "impl<T> ::vexil::__private::Error for E<T> where T: Clone, for<'workaround> E<T> : "
       "::core::fmt::Debug, {}",
       "impl<T> ::core::fmt::Display for E<T> where T: Clone, {"},
      {"union E where { a: u8 }",
       "impl ::vexil::__private::Error for E where for<'workaround> E: ::core::fmt::Debug, {}",
       "impl ::core::fmt::Display for E {"},
  };
  for (const Case& c : cases) {
    std::string out = expanded(c.item);
    EXPECT_NE(out.find(printed(c.error_impl)), std::string::npos) << c.item << "\n" << out;
    // A lone `{` is not a balanced token stream, so a closing brace is added for `printed` and its
    // character is then dropped, leaving a prefix to search for.
    std::string display = printed(std::string(c.display_impl) + "}");
    display.pop_back();  // the brace opens the body
    EXPECT_NE(out.find(display), std::string::npos) << c.item << "\n" << out;
  }
}

TEST(Fallback, SpansTheErrorOverTheWholeItemAndNamesItAtItsName) {
  // Spans: `#`=1, `[...]`=2..4, `doc`=5, `=`=6, literal=7, `union`=8, `E`=9,
  // `{...}`=10..12.
  TokenStream input = lex_ok("/// doc\nunion E {}");
  TokenStream out = derive_error(input, {});
  const auto& t = out.trees();
  // The trees are flat, a group's contents right after the group: two for `::`, `core`, two for
  // `::`, `compile_error`, then `!` at 6, the braces at 7 and the message inside them at 8.
  ASSERT_GT(t.size(), 9u);
  EXPECT_EQ(t[0].span, Span::input(1));   // `:` of the leading `::`
  EXPECT_EQ(t[6].span, Span::input(1));   // `!`
  EXPECT_EQ(t[7].span, Span::input(12));  // the braces
  EXPECT_EQ(t[8].span, Span::input(12));  // the message
  int named = 0;
  for (const TokenTree& tree : t) {
    if (!tree.is_word("E")) continue;
    ++named;
    // Located at the name the user wrote but resolved at the call site, as `call_site_ident` makes
    // it.
    EXPECT_EQ(tree.span, Span::resolved_at(Span::input(9), Span::call_site()));
  }
  EXPECT_EQ(named, 3);  // both headers and the `Debug` bound
}

// Counts the `From` placeholders after a rejected item, and the types they
// convert from, in order.
std::vector<std::string> placeholder_froms(std::string_view item) {
  std::string out = expanded(item);
  std::vector<std::string> types;
  // Spaced as `print` spells the path, since the search is a plain text match.
  const std::string head = ":: core :: convert :: From <";
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    size_t start = at + head.size();
    // Looks for `> for` and not just `>`, so a generic type keeps its own closing bracket. The
    // spaces around the type stay: `From < X > for` yields " X ".
    size_t end = out.find("> for", start);
    types.push_back(out.substr(start, end - start));
  }
  return types;
}

// The lists are compared whole, so a missing, repeated or reordered conversion fails.
// `Conversions::add` skips the field the error is about before recording its type, so a later
// field of the same type can still provide the conversion: in `A(#[from] X, u8), B(#[from] X)` it
// comes from `B`.
TEST(Fallback, StandsInForEachFromConversionOnce) {
  struct Case {
    const char* item;
    std::vector<std::string> froms;
  };
  // In the long enum case, `A` gives X and `B` gives Y; `C` repeats X, `D` is Y once `Option` is
  // removed, and `F` has no bare `#[from]`, which leaves X and Y.
  const Case cases[] = {
      // A bad message: the conversions are still what the user wrote.
      {"#[error(\"{\")] struct E { #[from] io: std::io::Error }", {" std :: io :: Error "}},
      {"#[error(7)] struct E(#[from] Option<Inner>);", {" Inner "}},
      {"#[error(7)] struct E<T>(#[from] T) where T: Copy;", {" T "}},
      {"enum E { #[error(7)] A(#[from] X), B(#[from] Y), C { #[from] again: X }, D(#[from] "
       "Option<Y>), F(X, #[from(skip)] Z) }",
       {" X ", " Y "}},
      {"#[error(7)] struct E { #[from(skip)] a: X, #[from = 1] b: Y }", {}},
      {"#[error(7)] struct E { #[from] a: X, #[from] b: Option<X> }", {" X "}},
      // Errors at the `#[from]` field that are not about its `#[from]`.
      {"#[error(\"x\")] struct E { #[from] #[source] #[source] a: X }", {" X "}},
      {"#[error(\"x\")] struct E<'a> { #[from] a: &'a X }", {" & 'a X "}},
      // Errors about `#[from]` itself: the one at fault stands in for
      // nothing, every other still does.
      {"#[error(\"x\")] struct E { #[from] #[from] a: X }", {" X "}},
      {"#[error(\"x\")] struct E { #[from] a: X, #[from] b: Y }", {" X "}},
      {"#[from] #[error(\"x\")] struct E { a: X }", {}},
      {"#[from] #[error(\"x\")] struct E(#[from] X);", {" X "}},
      {"#[error(\"x\")] struct E { #[from] a: X, #[source] b: Y }", {}},
      {"#[error(\"x\")] struct E { #[from] a: X, b: Y }", {}},
      {"enum E { #[error(\"a\")] A(#[from] #[from] X), #[error(\"b\")] B(#[from] Y) }",
       {" X ", " Y "}},
      {"enum E { #[error(\"a\")] A(#[from] X, #[from] Y), #[error(\"b\")] B(#[from] Z) }",
       {" X ", " Z "}},
      {"enum E { #[error(\"a\")] #[from] A(X), #[error(\"b\")] B(#[from] Y) }", {" Y "}},
      {"enum E { #[error(\"a\")] A(#[from] X, #[source] Y), #[error(\"b\")] B(#[from] Z) }",
       {" Z "}},
      {"enum E { #[error(\"a\")] A(#[from] X), #[error(\"b\")] B(#[from] Y, u8) }", {" X "}},
      // A type's first conversion stands in, so the one at fault is not it.
      {"enum E { #[error(\"a\")] A(#[from] X, u8), #[error(\"b\")] B(#[from] X) }", {" X "}},
      {"enum E { #[error(\"a\")] A(#[from] X), #[error(\"b\")] B(#[from] Option<X>), "
       "#[error(\"c\")] C(#[from] Y, u8) }",
       {" X "}},
      {"union E { #[from] a: X }", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(placeholder_froms(c.item), c.froms) << c.item;
}

// The item is rejected for its message, not its `#[from]`, so the conversion is still written.
// Bounds stay in the impl generics while the type's arguments carry names only.
TEST(Fallback, FromPlaceholderCarriesTheGenerics) {
  std::string out =
      expanded("#[error(7)] struct E<'a, T: Clone>(#[from] Wrap<'a, T>) where T: Copy;");
  EXPECT_NE(out.find(printed(R"(
              #[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names,
                      clippy::needless_lifetimes,)]
              #[automatically_derived]
              impl<'a, T: Clone> ::core::convert::From<Wrap<'a, T> > for E<'a, T> where T: Copy {
                fn from(_: Wrap<'a, T>) -> Self {
                  ::core::unreachable!()
                }
              })")),
            std::string::npos)
      << out;
}

// The tokens of the `From` impl in `out`, from its attributes to its body's
// braces, each with its span; the body's contents are left out.
std::vector<std::string> from_header(const TokenStream& out) {
  const auto& t = out.trees();
  std::vector<const TokenTree*> top;
  // `next()` steps over a group's contents, so the searches below see top-level tokens only and
  // cannot stop at a word inside a body.
  for (const TokenTree* tree = t.data(); tree != t.data() + t.size(); tree = tree->next())
    top.push_back(tree);
  size_t from = 0;
  while (from < top.size() && !top[from]->is_word("From")) ++from;
  if (from == top.size()) return {};
  size_t impl = from;
  while (impl > 0 && !top[impl]->is_word("impl")) --impl;
  size_t body = from;
  while (body < top.size() && !top[body]->is_group(Delimiter::Brace)) ++body;
  // Fewer than four trees before `impl` would leave no room for the two attributes that the loop
  // below steps back over.
  if (impl < 4 || body == top.size()) return {};
  std::vector<std::string> header;
  auto add = [&](const TokenTree& tree) {
    std::string text = tree.kind == TokenKind::Punct ? std::string(1, tree.ch)
                       : tree.is_group()             ? std::string("group")
                                                     : std::string(tree.text);
    // Every part of the span goes into the text, so tokens that read the same but point or resolve
    // elsewhere compare as different.
    Span s = tree.first_span();
    header.push_back(text + " at " + std::to_string(s.a) + "," + std::to_string(s.b) + "," +
                     std::to_string(static_cast<int>(s.op)));
  };
  // The two attributes, `#` and `[...]` each, come before `impl`.
  for (const TokenTree* tree = top[impl - 4]; tree != top[body]; ++tree) add(*tree);
  // Added on its own because the loop stops before it; going further would bring in the body,
  // which need not match.
  add(*top[body]);
  return header;
}

// The derive's real conversion for an accepted item is the expected value, so a change to how
// either header is built shows up here without any spans written out by hand.
TEST(Fallback, FromPlaceholderIsHeadedAsTheDerivesOwn) {
  // The same tokens up to the last variant, which is rejected without its
  // message, so the spans of both expansions name the same tokens.
  struct Case {
    const char* valid;
    const char* rejected;
  };
  const Case cases[] = {
      {"enum E<'a, T: Clone> where T: Copy { #[error(\"a\")] A(#[from] Wrap<'a, T>), "
       "#[error(\"b\")] B }",
       "enum E<'a, T: Clone> where T: Copy { #[error(\"a\")] A(#[from] Wrap<'a, T>), B }"},
      {"enum E { #[error(\"a\")] A { #[from] cause: Option<X> }, #[error(\"b\")] B }",
       "enum E { #[error(\"a\")] A { #[from] cause: Option<X> }, B }"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> valid = from_header(derive_error(lex_ok(c.valid), {}));
    // Without this, two expansions lacking a `From` impl would both give an empty list and compare
    // equal.
    ASSERT_FALSE(valid.empty()) << c.valid;
    EXPECT_EQ(from_header(derive_error(lex_ok(c.rejected), {})), valid) << c.rejected;
  }
}

// An item that fails to parse leaves nothing to take a name or generics from, so no implementation
// can follow. Each placeholder carries `automatically_derived`, which makes its absence the sign
// that there are none.
TEST(Derive, AnItemThatDoesNotParseGetsTheErrorAlone) {
  std::string out = expanded("struct E { a: }");
  EXPECT_EQ(out.find("automatically_derived"), std::string::npos) << out;
  // `rfind` limited to position 0 matches only at the very start of the output.
  EXPECT_EQ(out.rfind(":: core :: compile_error !", 0), 0u) << out;
}

}  // namespace
}  // namespace vexil
