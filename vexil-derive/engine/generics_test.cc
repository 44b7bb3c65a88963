/*
 * Checks which field types count as mentioning a type parameter, and how inferred trait bounds
 * become a `where` clause. Each test lexes and parses a small struct into an `Item`, then hands
 * its generics and field types to `ParamsInScope` or `InferredBounds`. Clauses are compared as
 * printed tokens, so the expected text is lexed rather than matched by character. One test also
 * compares spans, which printing does not show. An `Item` has to pass `ok()` before its generics
 * or fields are read.
 */
#include "generics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/print.h"
#include "platform/syntax/derive.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil {
namespace {

/// A parsed item with the types of its fields, which refer into it.
struct Item {
  // Parsing runs on the member `tokens`, not on the argument, because the parsed input refers into
  // the stream. `tokens` is declared before `input`, so it is ready when the body runs and is
  // destroyed after it. A parse failure is recorded as a test failure and leaves `input` empty.
  explicit Item(TokenStream lexed) : tokens(std::move(lexed)) {
    Result<syntax::DeriveInput> parsed = syntax::parse_derive_input(tokens);
    if (!parsed) {
      ADD_FAILURE() << parsed.error().message();
      return;
    }
    input.emplace(std::move(*parsed));
  }
  explicit Item(std::string_view source) : Item(lex_ok(source)) {}

  bool ok() const { return input.has_value(); }
  // Dereferences `input` without a check, so tests assert `ok()` first.
  const syntax::Generics& generics() const { return *input->generics; }
  // Works for structs only, since it takes the data as a `DataStruct`. `i` counts fields from zero
  // and must be in range.
  const syntax::Type& field_type(size_t i) const {
    return *syntax::form<syntax::DataStruct>(input->data).fields.fields[i].ty;
  }

  TokenStream tokens;
  std::optional<syntax::DeriveInput> input;
};

TEST(ParamsInScope, WhichTypesMentionATypeParameter) {
  struct Case {
    const char* ty;
    bool mentions;
    const char* fragment = nullptr;  // stands for the `$` in `ty`
  };
  // A parameter counts when it is the type itself, starts a path, or sits in angle-bracket
  // arguments, at any depth of these. References, pointers, slices, tuples, function types and
  // trait objects hide it, even inside `Vec<..>`. `T<u8>` and `U::T` contain the word `T` but do
  // not count, and neither does `N` in `Array<N>`, as it is a const parameter.
  const Case cases[] = {
      {"T", true},
      {"T::Assoc", true},
      {"Vec<T>", true},
      {"Option<Box<T>>", true},
      {"<T as Tr>::X", true},
      {"<T>::X", true},
      {"HashMap<K, Vec<T>>", true},
      {"Tr<T>::X", true},
      {"<u8 as Tr<T>>::X", true},
      {"Vec<T, Vec<T>>", true},
      {"&T", false},
      {"&'a T", false},
      {"*const T", false},
      {"[T; 2]", false},
      {"[T]", false},
      {"(T,)", false},
      {"(T)", false},
      {"Box<dyn Tr<T>>", false},
      {"fn(T)", false},
      {"Box<dyn Fn(T)>", false},
      {"Box<Fn(T) -> T>", false},
      {"Vec<&T>", false},
      {"Iterator<Item = T>", false},
      {"Iterator<Item: Tr<T>>", false},
      {"T<u8>", false},
      {"U::T", false},
      {"u8", false},
      {"Cow<'a, str>", false},
      {"Array<N>", false},
      {"impl Tr<T>", false},
      {"m!(T)", false},
      // A `$t:ty` fragment mentions what it holds.
      {"$", true, "T"},
      {"Vec<$>", true, "T"},
      {"$", true, "Vec<T>"},
      {"&$", false, "T"},
      {"$", false, "&T"},
  };
  for (const Case& c : cases) {
    std::string source = "struct S<'a, T, const N: usize>(" + std::string(c.ty) + ");";
    // `with_fragments` puts the fragment where `$` stands; cases without one are lexed as plain
    // source.
    Item item(c.fragment ? syntax::with_fragments(source, {c.fragment}) : lex_ok(source));
    ASSERT_TRUE(item.ok()) << c.ty;
    ParamsInScope in_scope(item.generics());
    EXPECT_EQ(in_scope.intersects(item.field_type(0)), c.mentions) << c.ty;
    // Starting from true shows that `crawl` leaves an earlier find alone: a type with no parameter
    // must not reset the flag, so one flag can gather the result over several types.
    bool found = true;
    crawl(in_scope, item.field_type(0), found);
    EXPECT_TRUE(found) << "cleared by " << c.ty;
  }
}

TEST(ParamsInScope, TakesTypeParametersInAnyOrderAndNothingElse) {
  // The lifetime and the const parameter stand between the type parameters, and `M` has both a
  // bound and a default. Field 3 is `N`, a const parameter used in type position, which must not
  // intersect.
  Item several("struct S<Z, 'a, const N: usize, A, M: Clone = u8>(Z, A, M, N);");
  ASSERT_TRUE(several.ok());
  ParamsInScope in_scope(several.generics());
  for (std::string_view name : {"Z", "A", "M"}) EXPECT_TRUE(in_scope.contains(name)) << name;
  EXPECT_FALSE(in_scope.contains("N"));
  EXPECT_FALSE(in_scope.contains("a"));
  EXPECT_FALSE(in_scope.intersects(several.field_type(3)));

  // With no type parameters in scope, none of the four fields may match, though two of them have
  // generic arguments.
  Item no_types("struct S<'a, const N: usize>(&'a u8, N, Vec<N>, Cow<'a, str>);");
  ASSERT_TRUE(no_types.ok());
  ParamsInScope none(no_types.generics());
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(none.intersects(no_types.field_type(i))) << i;
}

TEST(InferredBounds, MergesBoundsPerTypeInFirstInsertionOrder) {
  Item item("struct S<T, U>(T, U, std::vec::Vec<T>);");
  ASSERT_TRUE(item.ok());
  const Ident self_type{"Self", false, Span::call_site()};
  InferredBounds bounds;
  // `U` is inserted before `T`, so it leads the clause although `T` is declared first. Its second
  // `Debug` is dropped as a duplicate.
  bounds.insert(item.field_type(1), Trait::Debug);
  bounds.insert(item.field_type(0), Trait::Display);
  bounds.insert(item.field_type(1), Trait::Display);
  bounds.insert(item.field_type(1), Trait::Debug);
  bounds.insert(self_type, Trait::Debug);
  // The type here is lexed afresh and still joins the entry made from the field `T`, so types are
  // matched by their tokens and not by their spans. The same bound inserted again through the
  // field adds nothing.
  bounds.insert(lex_ok("T"), lex_ok("::vexil::__private::Error + 'static"));
  bounds.insert(item.field_type(0), lex_ok("::vexil::__private::Error + 'static"));
  // `Vec<T>` and `std::vec::Vec<T>` are spelled differently and so keep separate entries.
  bounds.insert(lex_ok("Vec<T>"), lex_ok("::vexil::__private::Error"));
  bounds.insert(item.field_type(2), lex_ok("::vexil::__private::Error"));
  bounds.insert(self_type, Trait::Display);
  EXPECT_EQ(print(bounds.augment_where_clause(item.generics())), printed(R"(
      where
        U: ::core::fmt::Debug + ::core::fmt::Display,
        T: ::core::fmt::Display + ::vexil::__private::Error + 'static,
        Self: ::core::fmt::Debug + ::core::fmt::Display,
        Vec<T> : ::vexil::__private::Error,
        std::vec::Vec<T> : ::vexil::__private::Error
  )"));
}

TEST(InferredBounds, AppendsToTheItemsOwnWhereClause) {
  struct Case {
    const char* item;
    bool infer;
    const char* where_clause;
  };
  // Each clause is tried with and without an inferred bound. With nothing inferred, an empty
  // `where` vanishes and a trailing comma stays. With a bound, a comma is added only where the
  // clause lacks one, so `where T: Clone` and `where T: Clone,` give the same result.
  const Case cases[] = {
      {"struct S<T> { a: T }", false, ""},
      {"struct S<T> { a: T }", true, "where T: ::core::fmt::Display"},
      {"struct S<T> where { a: T }", false, ""},
      {"struct S<T> where { a: T }", true, "where T: ::core::fmt::Display"},
      {"struct S<T> where T: Clone { a: T }", false, "where T: Clone"},
      {"struct S<T> where T: Clone { a: T }", true, "where T: Clone, T: ::core::fmt::Display"},
      {"struct S<T> where T: Clone, { a: T }", false, "where T: Clone,"},
      {"struct S<T> where T: Clone, { a: T }", true, "where T: Clone, T: ::core::fmt::Display"},
      {"struct S<'a, T>(&'a T) where T: 'a, 'a: 'static;", true,
       "where T: 'a, 'a: 'static, T: ::core::fmt::Display"},
  };
  for (const Case& c : cases) {
    Item item(c.item);
    ASSERT_TRUE(item.ok()) << c.item;
    InferredBounds bounds;
    if (c.infer) bounds.insert(lex_ok("T"), Trait::Display);
    EXPECT_EQ(print(bounds.augment_where_clause(item.generics())), printed(c.where_clause))
        << c.item;
  }
}

TEST(InferredBounds, ItemTokensKeepTheirSpansAndAddedOnesAreAtTheCallSite) {
  Item item("struct S<T> where T: Clone { a: T }");
  ASSERT_TRUE(item.ok());
  InferredBounds bounds;
  bounds.insert(item.field_type(0), Trait::Debug);
  TokenStream out = bounds.augment_where_clause(item.generics());
  ASSERT_EQ(print(out), printed("where T: Clone, T: ::core::fmt::Debug"));
  using syntax::span_of;
  EXPECT_EQ(span_of(out, "where"), span_of(item.tokens, "where"));
  EXPECT_EQ(span_of(out, "Clone"), span_of(item.tokens, "Clone"));
  EXPECT_EQ(span_of(out, ","), Span::call_site());
  // Occurrences count from zero. In the output, `T` number 1 is the subject of the added bound; in
  // the item, `T` 0 is the parameter, 1 is in the `where` clause and 2 is the type of `a`.
  EXPECT_EQ(span_of(out, "T", 1), span_of(item.tokens, "T", 2));  // the field's type
  EXPECT_EQ(span_of(out, ":", 1), Span::call_site());
  EXPECT_EQ(span_of(out, "Debug"), Span::call_site());

  // This item has no `where` of its own, so the keyword is added too and gets the call site.
  Item without("struct S<T> { a: T }");
  ASSERT_TRUE(without.ok());
  TokenStream added = bounds.augment_where_clause(without.generics());
  EXPECT_EQ(span_of(added, "where"), Span::call_site());
}

}  // namespace
}  // namespace vexil
