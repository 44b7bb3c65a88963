/*
 * Tests the generics and where clause readers together with their printed forms. The split tests
 * compare the `impl` and type lists made from one parameter list; the where clause tests read
 * predicates, add generated ones and print the result. Nodes live in a local arena and point into
 * token streams, so each test keeps both until its last comparison. The last table covers
 * malformed lists and where their errors point.
 */
#include "platform/syntax/generics.h"

#include <gtest/gtest.h>

#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil::syntax {
namespace {

// A parameter list as written, then the two lists expected from it: bounds without defaults, and
// bare names.
struct SplitCase {
  const char* generics;
  const char* impl_generics;
  const char* ty_generics;
};

class SplitForImpl : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitForImpl, DropsDefaultsAndKeepsNames) {
  Arena arena;
  const SplitCase& split = GetParam();
  TokenStream tokens = lex_ok(split.generics);
  Result<Generics> generics = parse_tokens(tokens, arena, &Generics::read);
  ASSERT_TRUE(generics.ok()) << generics.error().message();
  // The three views hold pointers into `*generics`, so it has to stay in place while they are
  // printed.
  auto [impl_generics, ty_generics, where_clause] = generics->split_for_impl();
  EXPECT_EQ(printed_node(impl_generics), printed(split.impl_generics));
  EXPECT_EQ(printed_node(ty_generics), printed(split.ty_generics));
  // `Generics::read` stops after the `>` and never reads a where clause, so this view has nothing
  // to print.
  EXPECT_EQ(printed_node(where_clause), "");
}

// Only a parameter's own `=` starts a default. The `=` in `Iterator<Item = T>` or `Trait<N = 3>`
// belongs to a bound and must be printed. A trailing comma survives in both lists: `<const N: bool
// = { true },>` gives `<const N: bool,>` and `<N,>`.
INSTANTIATE_TEST_SUITE_P(
    Generics, SplitForImpl,
    testing::Values(
        SplitCase{"", "", ""}, SplitCase{"<>", "", ""},
        SplitCase{"<'a, T: Clone = String>", "<'a, T: Clone>", "<'a, T>"},
        SplitCase{"<'a: 'b + 'c, 'b, 'c>", "<'a: 'b + 'c, 'b, 'c>", "<'a, 'b, 'c>"},
        SplitCase{"<T = Vec<u8>, const N: usize = 3>", "<T, const N: usize>", "<T, N>"},
        SplitCase{"<const N: bool = { true },>", "<const N: bool,>", "<N,>"},
        SplitCase{"<T: ?Sized + for<'a> Fn(&'a u8), #[cfg(x)] U: Iterator<Item = T>>",
                  "<T: ?Sized + for<'a> Fn(&'a u8), #[cfg(x)] U: Iterator<Item = T>>", "<T, U>"},
        SplitCase{"<T: Trait<N = 3> + use<'a>>", "<T: Trait<N = 3> + use<'a>>", "<T>"}));

TEST(Generics, ParamsKeepTheirParts) {
  Arena arena;
  TokenStream tokens = lex_ok("<'a: 'b, #[x] T: Clone + 'a = String, const N: usize = 3>");
  Result<Generics> generics = parse_tokens(tokens, arena, &Generics::read);
  ASSERT_TRUE(generics.ok()) << generics.error().message();
  ASSERT_EQ(generics->params.size(), 3u);
  const LifetimeParam& a = form<LifetimeParam>(generics->params[0]);
  EXPECT_EQ(a.lifetime.name(), "a");
  EXPECT_EQ(a.bounds.size(), 1u);
  const TypeParam& t = form<TypeParam>(generics->params[1]);
  EXPECT_EQ(t.attrs.size(), 1u);
  EXPECT_EQ(t.ident->text, "T");
  // A lifetime counts among the bounds of a type parameter: the two are `Clone` and `'a`.
  EXPECT_EQ(t.bounds.size(), 2u);
  EXPECT_EQ(printed_node(*t.default_type), "String");
  const ConstParam& n = form<ConstParam>(generics->params[2]);
  EXPECT_EQ(n.ident->text, "N");
  EXPECT_EQ(printed_node(n.ty), "usize");
  EXPECT_EQ(printed_node(*n.default_value), "3");
}

// The clause holds a type, a lifetime, a higher-ranked type and a path predicate. The last one has
// `::` on both sides of its `:`, so the reader must not mistake part of a path for the end of the
// type or of the bounds.
TEST(WhereClause, ParsesEachPredicateForm) {
  Arena arena;
  TokenStream tokens = lex_ok(
      "where T: Clone + ?Sized, 'a: 'b + 'c, for<'x> &'x T: Debug, "
      "T::Item: ::core::fmt::Display, {}");
  Cursor c(tokens.range(), Span::call_site());
  Result<WhereClause> clause = parse_next(c, arena, &WhereClause::read);
  ASSERT_TRUE(clause.ok()) << clause.error().message();
  // The body's braces must be left for the item parser, even though a comma stands right before
  // them.
  EXPECT_TRUE(c.peek()->is_group(Delimiter::Brace));
  const auto& predicates = clause->predicates;
  ASSERT_EQ(predicates.size(), 4u);
  EXPECT_TRUE(predicates.trailing());
  EXPECT_EQ(form<PredicateType>(predicates[0]).bounds.size(), 2u);
  EXPECT_EQ(form<PredicateLifetime>(predicates[1]).bounds.size(), 2u);
  const PredicateType& higher = form<PredicateType>(predicates[2]);
  // `for<'x>` is kept on the predicate, so the bounded type below prints as `&'x T` alone.
  EXPECT_EQ(higher.lifetimes->lifetimes.size(), 1u);
  EXPECT_EQ(printed_node(higher.bounded_ty), printed("&'x T"));
  EXPECT_EQ(printed_node(form<PredicateType>(predicates[3]).bounded_ty), printed("T::Item"));
  EXPECT_EQ(printed_node(*clause), printed("where T: Clone + ?Sized, 'a: 'b + 'c, for<'x> &'x T: "
                                           "Debug, T::Item: ::core::fmt::Display,"));
}

// The where clause an item starts with, and the clause expected after two predicates are added to
// it.
struct AugmentCase {
  const char* where;  // the item's clause, or "" for none
  const char* printed;
};

class AugmentedWhereClause : public testing::TestWithParam<AugmentCase> {};

TEST_P(AugmentedWhereClause, AppendsAfterTheItemsOwn) {
  Arena arena;
  const AugmentCase& augment = GetParam();
  TokenStream tokens = lex_ok(augment.where);
  Generics generics{};
  // With no clause in the source, the default `Generics` is used as it is, with an empty list and
  // a null `where_token`.
  if (!tokens.empty()) {
    Result<WhereClause> clause = parse_tokens(tokens, arena, &WhereClause::read);
    ASSERT_TRUE(clause.ok()) << clause.error().message();
    generics.where_clause = *clause;
  }
  // Predicates made by later code, parsed from their own tokens.
  TokenStream made = lex_ok("T: ::core::fmt::Display");
  // Built token by token rather than lexed, as generated code would do it. Both streams are
  // declared outside the loop because the added predicates point into them until the final print.
  TokenStream self_bound;
  self_bound.push_ident("Self", Span::call_site());
  self_bound.push_punct(':', Spacing::Alone, Span::call_site());
  self_bound.push_ident("Debug", Span::call_site());
  WhereClause augmented = generics.where_clause;
  for (const TokenStream* predicate : {&made, &self_bound}) {
    Result<const WherePredicate*> parsed = parse_tokens(*predicate, arena, &WherePredicate::read);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message();
    augmented.push(arena, *parsed);
  }
  EXPECT_EQ(printed_node(augmented), printed(augment.printed));
}

// The rows differ in what precedes the first added predicate. An empty list takes no comma, with
// or without a written `where`; `T: Clone` gets one; `T: Clone,` already ends with one and must
// not get a second.
INSTANTIATE_TEST_SUITE_P(
    Generics, AugmentedWhereClause,
    testing::Values(
        AugmentCase{"", "where T: ::core::fmt::Display, Self: Debug"},
        AugmentCase{"where", "where T: ::core::fmt::Display, Self: Debug"},
        AugmentCase{"where T: Clone", "where T: Clone, T: ::core::fmt::Display, Self: Debug"},
        AugmentCase{"where T: Clone,", "where T: Clone, T: ::core::fmt::Display, Self: Debug"}));

// Covers both ways to have no predicates: a written `where` with nothing after it, and a clause
// that was never written.
TEST(WhereClause, WithoutPredicatesPrintsNothing) {
  Arena arena;
  TokenStream tokens = lex_ok("where");
  Result<WhereClause> clause = parse_tokens(tokens, arena, &WhereClause::read);
  ASSERT_TRUE(clause.ok()) << clause.error().message();
  EXPECT_EQ(printed_node(*clause), "");
  Generics generics{};
  EXPECT_EQ(printed_node(generics.where_clause), "");
}

TEST(WhereClause, AMadeWhereHasTheCallSiteSpan) {
  Arena arena;
  Generics generics{};
  TokenStream made = lex_ok("T: Clone");
  generics.where_clause.push(arena, *parse_tokens(made, arena, &WherePredicate::read));
  TokenStream out;
  generics.where_clause.to_tokens(out);
  EXPECT_TRUE(out.trees()[0].is_word("where"));
  EXPECT_EQ(out.trees()[0].span, Span::call_site());
  // Only the keyword is new. The predicate's tokens keep the spans of the stream they were parsed
  // from.
  EXPECT_EQ(out.trees()[1].span, made.trees()[0].span);
}

// A parameter list that must be refused, with the message and the token the error starts at.
struct Malformed {
  const char* source;
  const char* message;
  const char* at;  // null: the end of input at the call site
};

class GenericsErrors : public testing::TestWithParam<Malformed> {};

TEST_P(GenericsErrors, PointAtTheOffendingToken) {
  Arena arena;
  const Malformed& malformed = GetParam();
  TokenStream tokens = lex_ok(malformed.source);
  Result<Generics> generics = parse_tokens(tokens, arena, &Generics::read);
  ASSERT_FALSE(generics.ok());
  EXPECT_EQ(generics.error().message(), malformed.message);
  EXPECT_EQ(generics.error().start(),
            malformed.at ? span_of(tokens, malformed.at) : Span::call_site());
}

// `<T` asks for a comma because the list reader, having read `T`, finds neither a separator nor
// the closing `>`. `<'a: T>` fails at `T` since a lifetime can be bounded by lifetimes alone, and
// `<const N>` fails at `>` because a const parameter needs its type.
INSTANTIATE_TEST_SUITE_P(
    Generics, GenericsErrors,
    testing::Values(Malformed{"<T", "unexpected end of input, expected `,`", nullptr},
                    Malformed{"<1>", "expected one of: lifetime, identifier, `const`", "1"},
                    Malformed{"<fn>", "expected one of: lifetime, identifier, `const`", "fn"},
                    Malformed{"<const N>", "expected `:`", ">"},
                    Malformed{"<const fn: u8>", "expected identifier, found keyword `fn`", "fn"},
                    Malformed{"<'a: T>", "expected lifetime", "T"},
                    Malformed{"<T U>", "expected `,`", "U"}));

}  // namespace
}  // namespace vexil::syntax
