/*
 * Tests attribute parsing from source text to node. Most tests lex a string, parse it with
 * Attribute::read through parse_tokens and inspect the shape, the path and the kept tokens. Those
 * for read_outer_attributes make their own cursor and use parse_next, so what follows the
 * attributes can stay unread. Three tables drive the parameterized tests: accepted shapes,
 * well-formed attributes asked for the wrong shape, and malformed input. In the error tables a
 * message is paired with the source text its span must start at.
 */
#include "platform/syntax/attr.h"

#include <gtest/gtest.h>

#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil::syntax {
namespace {

struct AttrShape {
  // Also the expected output: the node must print the same as this text does when lexed and
  // printed directly.
  const char* source;
  MetaKind kind;
  const char* ident;  // the single identifier of the path, if it is one
  size_t segments;
};

class AttributeShapes : public testing::TestWithParam<AttrShape> {};

TEST_P(AttributeShapes, ParseAndPrintAsWritten) {
  Arena arena;
  const AttrShape& shape = GetParam();
  TokenStream tokens = lex_ok(shape.source);
  Result<Attribute> attr = parse_tokens(tokens, arena, &Attribute::read);
  ASSERT_TRUE(attr.ok()) << attr.error().message();
  EXPECT_EQ(attr->meta.kind, shape.kind);
  const TokenTree* ident = attr->path().get_ident();
  // get_ident gives null for a path that is not one plain identifier, which the table writes as an
  // empty string.
  EXPECT_EQ(ident ? std::string(ident->text) : "", shape.ident);
  EXPECT_EQ(attr->path().segments.size(), shape.segments);
  EXPECT_EQ(printed_node(*attr), printed(shape.source));
}

// The number of segments alone does not make an identifier: `::error` has one segment, but its
// leading colons leave `ident` empty. For `r#type` the expected text is `type`, without the
// prefix. The three delimiters after `error` all give a List.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AttributeShapes,
    testing::Values(AttrShape{"#[source]", MetaKind::Path, "source", 1},
                    AttrShape{"#[error(\"x {0}\", .0)]", MetaKind::List, "error", 1},
                    AttrShape{"#[error[x]]", MetaKind::List, "error", 1},
                    AttrShape{"#[error{x}]", MetaKind::List, "error", 1},
                    AttrShape{"#[doc = \"text\"]", MetaKind::NameValue, "doc", 1},
                    AttrShape{"#[other::error(x)]", MetaKind::List, "", 2},
                    AttrShape{"#[::error]", MetaKind::Path, "", 1},
                    AttrShape{"#[r#type]", MetaKind::Path, "type", 1},
                    AttrShape{"#[crate::self::r#fn]", MetaKind::Path, "", 3},
                    AttrShape{"#![allow(dead_code)]", MetaKind::List, "allow", 1}));

TEST(Attribute, KeepsItsTokens) {
  Arena arena;
  TokenStream tokens = lex_ok("#![doc = concat!(\"a\", \"b\")]");
  Result<Attribute> attr = parse_tokens(tokens, arena, &Attribute::read);
  ASSERT_TRUE(attr.ok()) << attr.error().message();
  EXPECT_TRUE(attr->pound->is_punct('#'));
  EXPECT_TRUE(attr->bang->is_punct('!'));
  EXPECT_TRUE(attr->bracket->is_group(Delimiter::Bracket));
  EXPECT_TRUE(attr->meta.eq->is_punct('='));
  // The value starts after the `=` and runs to the closing bracket, macro call and all, with no
  // expression parsed out of it.
  EXPECT_EQ(print(attr->meta.value), printed("concat!(\"a\", \"b\")"));
}

// The raw case differs from get_ident, which does return `r#type` with the text `type`: is_ident
// must not take `r#error` for `error`. The other three fail on the leading colons or on a second
// segment.
TEST(Attribute, IsIdentIgnoresRawAndLongerPaths) {
  Arena arena;
  for (const char* source : {"#[r#error]", "#[::error]", "#[other::error]", "#[error::x]"}) {
    TokenStream tokens = lex_ok(source);
    Result<Attribute> attr = parse_tokens(tokens, arena, &Attribute::read);
    ASSERT_TRUE(attr.ok()) << attr.error().message();
    EXPECT_FALSE(attr->path().is_ident("error")) << source;
  }
}

TEST(Attribute, PresentsAMetaFragmentAsItsOwn) {
  Arena arena;
  // The `$` is replaced by an invisible group holding the fragment, so the brackets contain a
  // single token tree that Attribute::read has to look into.
  TokenStream tokens = with_fragments("#[$]", {"error(\"x\")"});
  Result<Attribute> attr = parse_tokens(tokens, arena, &Attribute::read);
  ASSERT_TRUE(attr.ok()) << attr.error().message();
  EXPECT_TRUE(attr->path().is_ident("error"));
  ASSERT_EQ(attr->meta.kind, MetaKind::List);
  EXPECT_EQ(print(TokenRange::inside(*attr->meta.group)), "\"x\"");
  // The invisible group leaves no trace in print, so the node reads as if the fragment had been
  // written in place.
  EXPECT_EQ(printed_node(*attr), printed("#[error(\"x\")]"));
}

TEST(Attribute, ArgsOfAList) {
  Arena arena;
  TokenStream tokens = lex_ok("#[error(transparent, x)]");
  Result<Attribute> attr = parse_tokens(tokens, arena, &Attribute::read);
  ASSERT_TRUE(attr.ok()) << attr.error().message();
  Result<Cursor> args = attr->args();
  ASSERT_TRUE(args.ok());
  // The cursor runs over the inside of the group only, so the parentheses are not printed.
  EXPECT_EQ(print(args->rest()), "transparent , x");
  EXPECT_TRUE(attr->require_path_only().error().message() == "unexpected token in attribute");
}

struct Misuse {
  const char* source;
  bool path_only;  // which check: require_path_only or args
  const char* message;
  // Source text of the token whose span the error must start at, looked up by span_of.
  const char* at;
};

class AttributeMisuse : public testing::TestWithParam<Misuse> {};

TEST_P(AttributeMisuse, PointsAtTheShape) {
  Arena arena;
  const Misuse& misuse = GetParam();
  TokenStream tokens = lex_ok(misuse.source);
  Result<Attribute> attr = parse_tokens(tokens, arena, &Attribute::read);
  ASSERT_TRUE(attr.ok()) << attr.error().message();
  // The error is taken without asking ok() first, so a row belongs in this table only if its
  // chosen check fails.
  Error error = misuse.path_only ? attr->require_path_only().error() : attr->args().error();
  EXPECT_EQ(error.message(), misuse.message);
  EXPECT_EQ(error.start(), span_of(tokens, misuse.at));
}

// For a list the error sits at the opening delimiter, for a value at the `=`, and for missing
// arguments at the start of the path. The last row shows that the message repeats the `!` and the
// whole path, `#![a::b(...)]`.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AttributeMisuse,
    testing::Values(Misuse{"#[source(x)]", true, "unexpected token in attribute", "("},
                    Misuse{"#[backtrace{x}]", true, "unexpected token in attribute", "{"},
                    Misuse{"#[source = x]", true, "unexpected token in attribute", "="},
                    Misuse{"#[error]", false,
                           "expected attribute arguments in parentheses: #[error(...)]", "error"},
                    Misuse{"#[error = \"x\"]", false, "expected parentheses: #[error(...)]", "="},
                    Misuse{"#![a::b]", false,
                           "expected attribute arguments in parentheses: #![a::b(...)]", "a"}));

TEST(Attribute, RequirePathOnlyAcceptsABarePath) {
  Arena arena;
  TokenStream tokens = lex_ok("#[source]");
  Result<Attribute> attr = parse_tokens(tokens, arena, &Attribute::read);
  ASSERT_TRUE(attr.ok());
  EXPECT_TRUE(attr->require_path_only().ok());
}

TEST(Attribute, OuterAttributesStopAtTheItem) {
  Arena arena;
  TokenStream tokens = lex_ok("#[a] #[b(c)] /// doc\n struct S;");
  Cursor c(tokens.range(), Span::call_site());
  Result<List<Attribute>> attrs = parse_next(c, arena, &read_outer_attributes);
  ASSERT_TRUE(attrs.ok()) << attrs.error().message();
  // The doc comment counts as the third attribute, since it arrives from the lexer as one with the
  // path `doc`.
  ASSERT_EQ(attrs->size(), 3u);
  EXPECT_TRUE((*attrs)[2].path().is_ident("doc"));
  // The loop stops at the first token that is not `#` and leaves it for whoever reads the item.
  EXPECT_TRUE(c.peek_word("struct"));
}

struct Malformed {
  const char* source;
  const char* message;
  const char* at;  // null: the end of input at the call site
};

class AttributeErrors : public testing::TestWithParam<Malformed> {};

TEST_P(AttributeErrors, PointAtTheOffendingToken) {
  Arena arena;
  const Malformed& malformed = GetParam();
  TokenStream tokens = lex_ok(malformed.source);
  Cursor c(tokens.range(), Span::call_site());
  Result<List<Attribute>> attrs = parse_next(c, arena, &read_outer_attributes);
  ASSERT_FALSE(attrs.ok());
  EXPECT_EQ(attrs.error().message(), malformed.message);
  // Input that ends outside any group has no token to point at, so the error falls back to the
  // span given to the cursor above.
  EXPECT_EQ(attrs.error().start(),
            malformed.at ? span_of(tokens, malformed.at) : Span::call_site());
}

// Where the brackets end too early, as in `#[]` and `#[doc =]`, the error points at the closing
// `]`. A lone `#` ends the whole input instead, hence its null. `#![x]` is a valid attribute for
// Attribute::read and fails here only because outer ones are asked for.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AttributeErrors,
    testing::Values(Malformed{"#[a b]", "unexpected token", "b"},
                    Malformed{"#[a(b) c]", "unexpected token", "c"},
                    Malformed{"#[]", "unexpected end of input, expected identifier", "]"},
                    Malformed{"#[\"a\"]", "expected identifier", "\"a\""},
                    Malformed{"#[doc =]", "unexpected end of input, expected an expression", "]"},
                    Malformed{"#x", "expected square brackets", "x"},
                    Malformed{"#", "unexpected end of input, expected square brackets", nullptr},
                    Malformed{"#![x]", "expected square brackets", "!"}));

}  // namespace
}  // namespace vexil::syntax
