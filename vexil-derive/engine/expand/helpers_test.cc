/*
 * Tests the shared expansion helpers on types and fields parsed from source text. The type tests
 * parse each type by itself, either as plain tokens or with a macro fragment standing in for `$`,
 * and ask the helpers about it. The pattern and initializer tests go through a small fixture that
 * parses a struct and builds its field list without the full model. Printed output is compared for
 * content and spans separately, because the printed text does not show them.
 */
#include "expand/helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print.h"
#include "platform/syntax/derive.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/syntax/ty.h"
#include "platform/test_util.h"

namespace vexil {
namespace {

using syntax::span_of;

/// A parsed struct and its fields, which refer into it. Members are named
/// as written; a tuple field's member takes its type's first span, so that
/// tests can tell it from the call site.
struct Item {
  // On a parse failure this records a test failure and leaves `input` empty, so a test must check
  // `ok()` before it uses the fields.
  explicit Item(std::string_view source) : tokens(lex_ok(source)) {
    Result<syntax::DeriveInput> parsed = syntax::parse_derive_input(tokens);
    if (!parsed) {
      ADD_FAILURE() << parsed.error().message();
      return;
    }
    // The move has to come before the loop, which stores pointers to the syntax nodes: they must
    // point into `input` and not into the local result.
    input.emplace(std::move(*parsed));
    uint32_t position = 0;
    for (const syntax::Field& node : syntax::form<syntax::DataStruct>(input->data).fields.fields) {
      MemberUnraw member =
          node.ident
              ? MemberUnraw(IdentUnraw(*node.ident))
              : MemberUnraw(MemberUnraw::Positional{position, node.ty->tokens.begin->first_span()});
      storage.push_back(Field{&node, Attrs{}, std::move(member), node.ty, false});
      ++position;
    }
    // Taken only after the loop, because `push_back` may move the elements. `storage` must not
    // grow from here on.
    fields = {storage.data(), static_cast<uint32_t>(storage.size())};
  }

  bool ok() const { return input.has_value(); }

  TokenStream tokens;
  std::optional<syntax::DeriveInput> input;
  std::vector<Field> storage;
  FieldList fields;
};

std::string printed_type(const syntax::Type& ty) {
  TokenStream out;
  ty.to_tokens(out);
  return print(out);
}

TEST(OptionalType, OnlyAnOptionWithOneTypeArgumentCounts) {
  struct Case {
    const char* ty;
    const char* inner;               // null: not optional
    const char* fragment = nullptr;  // stands for the `$` in `ty`
  };
  // The rejected rows fail for different reasons. `Option<E, E>` has two arguments, `Option<Item =
  // E>` has one that is not a type, and `Option(E)` has parenthesized ones. In `Option<E>::Assoc`
  // and `Box<dyn Fn() -> Option<E>>` the last segment is another name. A raw `r#Option` does not
  // count as the word either.
  const Case cases[] = {
      {"Option<E>", "E"},
      {"Option<E,>", "E"},
      {"std::option::Option<T>", "T"},
      {"::core::option::Option<T>", "T"},
      {"my::Option<T>", "T"},
      {"<T as Tr>::Option<E>", "E"},
      {"Option<Option<T>>", "Option<T>"},
      {"Option<&'a str>", "&'a str"},
      {"Option<E, E>", nullptr},
      {"Option<'a>", nullptr},
      {"Option<3>", nullptr},
      {"Option<Item = E>", nullptr},
      {"Option<Item: Tr>", nullptr},
      {"Option", nullptr},
      {"Option(E)", nullptr},
      {"Option<E>::Assoc", nullptr},
      {"option::Option<E>::Assoc", nullptr},
      {"r#Option<E>", nullptr},
      {"&Option<E>", nullptr},
      {"(Option<E>)", nullptr},
      {"(Option<E>,)", nullptr},
      {"[Option<E>]", nullptr},
      {"Box<dyn Fn() -> Option<E>>", nullptr},
      // A `$t:ty` fragment is what it holds.
      {"$", "E", "Option<E>"},
      {"$", nullptr, "&Option<E>"},
  };
  for (const Case& c : cases) {
    syntax::Arena arena;
    TokenStream tokens = c.fragment ? syntax::with_fragments(c.ty, {c.fragment}) : lex_ok(c.ty);
    Result<const syntax::Type*> ty = syntax::parse_tokens(tokens, arena, &syntax::parse_type);
    ASSERT_TRUE(ty.ok()) << c.ty << ": " << ty.error().message();
    const syntax::Type* inner = type_parameter_of_option(**ty);
    EXPECT_EQ(type_is_option(**ty), inner != nullptr) << c.ty;
    if (c.inner) {
      ASSERT_TRUE(inner) << c.ty;
      EXPECT_EQ(printed_type(*inner), printed(c.inner)) << c.ty;
      // Compares addresses, not contents: the result must be the node inside the parsed tree, and
      // for a type that is not optional the very reference passed in.
      EXPECT_EQ(&unoptional_type(**ty), inner) << c.ty;
    } else {
      EXPECT_FALSE(inner) << c.ty;
      EXPECT_EQ(&unoptional_type(**ty), *ty) << c.ty;
    }
  }
}

TEST(SharedReference, ThroughParenthesesAndFragments) {
  struct Case {
    const char* ty;
    bool shared;
    const char* fragment = nullptr;  // stands for the `$` in `ty`
  };
  // Only the outermost type matters, so a reference inside `Box` or `Option` does not count. The
  // trailing comma makes `(&'static E,)` a tuple of one element, whereas plain parentheses are
  // looked through. A fragment is tried bare and within parentheses.
  const Case cases[] = {
      {"&'static E", true},
      {"&E", true},
      {"&'a dyn Error", true},
      {"(&'static E)", true},
      {"((&'static E))", true},
      {"$", true, "&'static E"},
      {"($)", true, "(&'static E)"},
      {"&'static mut E", false},
      {"Box<&'static E>", false},
      {"Option<&'static E>", false},
      {"(&'static E,)", false},
      {"*const E", false},
      {"E", false},
      {"$", false, "&'static mut E"},
  };
  for (const Case& c : cases) {
    syntax::Arena arena;
    TokenStream tokens = c.fragment ? syntax::with_fragments(c.ty, {c.fragment}) : lex_ok(c.ty);
    Result<const syntax::Type*> ty = syntax::parse_tokens(tokens, arena, &syntax::parse_type);
    ASSERT_TRUE(ty.ok()) << c.ty << ": " << ty.error().message();
    EXPECT_EQ(type_is_shared_reference(**ty), c.shared)
        << c.ty << " " << (c.fragment ? c.fragment : "");
  }
}

TEST(FieldsPat, BracesForNamesParenthesesForPositions) {
  struct Case {
    const char* item;
    const char* pattern;
  };
  // Without fields the three kinds of struct give the same `{}`, which Rust accepts as a pattern
  // for any of them. `r#type` keeps its prefix because `type` is a keyword, while `r#code` is
  // bound as plain `code`.
  const Case cases[] = {
      {"struct S;", "{}"},
      {"struct S {}", "{}"},
      {"struct S();", "{}"},
      {"struct S { a: u8 }", "{ a }"},
      {"struct S { a: u8, r#type: u8, r#code: u8, }", "{ a, r#type, code }"},
      {"struct S(u8);", "(_0)"},
      {"struct S(u8, pub u16, Vec<u8>,);", "(_0, _1, _2)"},
  };
  for (const Case& c : cases) {
    Item item(c.item);
    ASSERT_TRUE(item.ok()) << c.item;
    EXPECT_EQ(print(fields_pat(item.fields)), printed(c.pattern)) << c.item;
  }
}

TEST(FieldsPat, NamesKeepTheirMembersSpans) {
  // The two field types differ so that each can be found by its text. `_0` is expected at `u8`
  // because the fixture gives a tuple member the span of its type, while the punctuation comes
  // from the template and sits at the call site.
  Item tuple("struct S(u8, u16);");
  ASSERT_TRUE(tuple.ok());
  TokenStream vars = fields_pat(tuple.fields);
  EXPECT_EQ(span_of(vars, "_0"), span_of(tuple.tokens, "u8"));
  EXPECT_EQ(span_of(vars, "_1"), span_of(tuple.tokens, "u16"));
  EXPECT_EQ(span_of(vars, "("), Span::call_site());
  EXPECT_EQ(span_of(vars, ","), Span::call_site());

  Item named("struct S { a: u8, b: u16 }");
  ASSERT_TRUE(named.ok());
  TokenStream members = fields_pat(named.fields);
  EXPECT_EQ(span_of(members, "a"), span_of(named.tokens, "a"));
  EXPECT_EQ(span_of(members, "b"), span_of(named.tokens, "b"));
  EXPECT_EQ(span_of(members, "{"), Span::call_site());
}

TEST(UseAsDisplay, OnlyWhenNeeded) {
  TokenStream needed, unneeded;
  use_as_display(needed, true);
  use_as_display(unneeded, false);
  EXPECT_EQ(print(needed),
            printed("use ::vexil::__private::{AsDisplay as _, AsDisplayPath as _};"));
  EXPECT_TRUE(unneeded.empty());
}

TEST(FromInitializer, SetsTheFromFieldAndCapturesABacktrace) {
  struct Case {
    const char* item;
    int backtrace;  // the backtrace field's position, or -1 for none
    const char* initializer;
  };
  // The comma after the from field is there even when no backtrace follows. In the row where `bt`
  // is declared first the from field is still written first, which is fine because Rust lets an
  // initializer name its fields in any order.
  const Case cases[] = {
      {"struct S { e: E }", -1, "{ e: source, }"},
      {"struct S { e: Option<E> }", -1, "{ e: ::core::option::Option::Some(source), }"},
      {"struct S { r#type: E }", -1, "{ r#type: source, }"},
      {"struct S(E);", -1, "{ 0: source, }"},
      {"struct S { e: E, bt: Backtrace }", 1,
       "{ e: source, bt: ::core::convert::From::from(::vexil::__private::Backtrace::capture()), }"},
      {"struct S { bt: std::backtrace::Backtrace, e: E }", 0,
       "{ e: source, bt: ::core::convert::From::from(::vexil::__private::Backtrace::capture()), }"},
      {"struct S { e: E, bt: Option<Backtrace> }", 1,
       "{ e: source, bt: ::core::option::Option::Some(::vexil::__private::Backtrace::capture()), "
       "}"},
      {"struct S(Option<E>, Option<Backtrace>);", 1,
       "{ 0: ::core::option::Option::Some(source), "
       "1: ::core::option::Option::Some(::vexil::__private::Backtrace::capture()), }"},
  };
  const Ident source{"source", false, Span::call_site()};
  for (const Case& c : cases) {
    Item item(c.item);
    ASSERT_TRUE(item.ok()) << c.item;
    // The from field is the first one, unless the backtrace is at position 0; then it is the
    // second.
    const Field& from = item.fields[c.backtrace == 0 ? 1 : 0];
    const Field* backtrace = c.backtrace < 0 ? nullptr : &item.fields[c.backtrace];
    EXPECT_EQ(print(from_initializer(from, backtrace, source)), printed(c.initializer)) << c.item;
  }
}

TEST(FromInitializer, MembersAndTheSourceKeepTheirSpans) {
  Item item("struct S(Option<E>, Backtrace);");
  ASSERT_TRUE(item.ok());
  // A span other than the call site shows that the variable keeps its own one when it is wrapped
  // in `Some`.
  const Ident source{"source", false, Span::input(99)};
  TokenStream out = from_initializer(item.fields[0], &item.fields[1], source);
  EXPECT_EQ(span_of(out, "0"), span_of(item.tokens, "Option"));
  EXPECT_EQ(span_of(out, "1"), span_of(item.tokens, "Backtrace"));
  EXPECT_EQ(span_of(out, "source"), Span::input(99));
  EXPECT_EQ(span_of(out, "{"), Span::call_site());
  EXPECT_EQ(span_of(out, "Some"), Span::call_site());
  EXPECT_EQ(span_of(out, "capture"), Span::call_site());
  // The second comma ends the backtrace part, which is quoted separately and then inserted, so
  // this checks the tokens of the nested template as well.
  EXPECT_EQ(span_of(out, ",", 1), Span::call_site());
}

}  // namespace
}  // namespace vexil
