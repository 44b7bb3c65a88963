/*
 * Checks what reading the helper attributes leaves in `attrs`, and the message and range of the
 * error when reading fails. The tests build a whole `Model` from source, so attributes are reached
 * through the struct or field they stand on. Expected positions come from `span_of`, which finds a
 * token by its text in the model's own tokens, so they need no hand-counted span numbers.
 * Placement and conflicts between different forms are left to validation, so some inputs here
 * combine attributes that reading accepts.
 */
#include "attr/attr.h"

#include <gtest/gtest.h>

#include "ast_test_util.h"
#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"

namespace vexil {
namespace {

using syntax::span_of;
using syntax::with_fragments;

TEST(Attrs, MessageForms) {
  // A lone comma after the literal is consumed as a trailing comma, so it must not show up in
  // `arguments`.
  Model plain("#[error(\"oops\",)] struct E;");
  const Display& oops = plain.as_struct().attrs.display;
  EXPECT_EQ(oops.format.text, "\"oops\"");
  EXPECT_EQ(oops.format.span, span_of(plain.tokens, "\"oops\""));
  EXPECT_EQ(oops.format_value, "oops");
  EXPECT_TRUE(oops.arguments.empty());
  EXPECT_FALSE(oops.needs_formatting);
  // `attr` points into the parsed item's attribute list, so it is valid only while that item
  // lives.
  EXPECT_EQ(oops.attr, &plain.item->attrs[0]);

  Model args("#[error(\"{}\", self.code)] struct E;");
  const Display& code = args.as_struct().attrs.display;
  // The separating comma stays in front, so the arguments can follow a literal directly in
  // generated code.
  EXPECT_EQ(print(code.arguments), ", self . code");
  EXPECT_TRUE(code.needs_formatting);

  Model escaped(R"(#[error("a\"b\n")] #[error(transparent)] struct E;)");
  const Attrs& both = escaped.as_struct().attrs;
  // `format_value` has its escapes decoded, while `format.text` keeps the quotes and backslashes
  // as written, ready to be emitted again.
  EXPECT_EQ(both.display.format_value, "a\"b\n");
  EXPECT_EQ(both.display.format.text, R"("a\"b\n")");
  // Conflicting forms are validation's business, not reading's.
  ASSERT_TRUE(both.transparent);
  EXPECT_EQ(both.transparent.span, span_of(escaped.tokens, "transparent"));

  Model raw("#[error(r#\"{x}\"#)] struct E;");
  EXPECT_EQ(raw.as_struct().attrs.display.format_value, "{x}");
}

// A path may open with `<` or `::` and carry generic arguments, so the stored range has to cover
// more than a run of plain words. Both sides are compared in printed form because printing spaces
// the tokens out.
TEST(Attrs, FmtKeepsTheWholePath) {
  const char* paths[] = {"render", "render::<T>", "<T as Render>::render", "::a::b"};
  for (const char* path : paths) {
    Model m(std::string("#[error(fmt = ") + path + ")] struct E;");
    ASSERT_TRUE(m.ok()) << path << ": " << m.error();
    EXPECT_EQ(print(m.as_struct().attrs.fmt.path), printed(path));
  }
}

TEST(Attrs, FieldAttributesAndWhatIsIgnored) {
  Model m(R"(struct E {
    /// docs
    #[source] #[allow(unused)] a: u8,
    #[from] #[other::error("x")] #[serde(rename = "c")] b: u8,
    #[backtrace] #[doc = "x"] c: u8,
    #[from(x)] #[from = "y"] #[r#from] d: u8,
  })");
  ASSERT_TRUE(m.ok()) << m.error();
  const auto& fields = m.as_struct().fields;
  ASSERT_TRUE(fields[0].attrs.source);
  // The span is that of the word inside the brackets, not of the whole attribute.
  EXPECT_EQ(fields[0].attrs.source.span, span_of(m.tokens, "source"));
  EXPECT_FALSE(fields[0].attrs.from || fields[0].attrs.backtrace || fields[0].attrs.display);
  ASSERT_TRUE(fields[1].attrs.from);
  EXPECT_EQ(fields[1].attrs.from.span, span_of(m.tokens, "from"));
  // `other::error` has two segments, so `get_ident` finds no single word and the attribute is
  // skipped, although it ends in `error`.
  EXPECT_FALSE(fields[1].attrs.display);
  EXPECT_TRUE(fields[2].attrs.backtrace);
  // The three attributes are skipped for different reasons: one has arguments, one has a value,
  // and one is a raw identifier. None counts as a `#[from]`, so there is no duplicate error
  // either.
  EXPECT_FALSE(fields[3].attrs.from);
}

// Fragments a macro matched as `meta`, `literal` or `path` can reach a derive inside groups
// without visible delimiters, and reading has to see through them. The `$` marks are filled in
// order: here the first becomes the message attribute and the second `source`.
TEST(Attrs, MacroFragments) {
  Model meta(with_fragments("#[$] struct E { #[$] a: u8 }", {"error(\"m {a}\")", "source"}));
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_EQ(meta.as_struct().attrs.display.format_value, "m {a}");
  EXPECT_TRUE(meta.as_struct().fields[0].attrs.source);

  // The argument follows outside the fragment, so reading must leave the literal's group before it
  // meets the comma.
  Model literal(with_fragments("#[error($, 1)] struct E;", {"\"m {}\""}));
  ASSERT_TRUE(literal.ok()) << literal.error();
  EXPECT_EQ(literal.as_struct().attrs.display.format_value, "m {}");
  EXPECT_EQ(print(literal.as_struct().attrs.display.arguments), ", 1");

  Model path(with_fragments("#[error(fmt = $)] struct E;", {"a::render::<T>"}));
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(print(path.as_struct().attrs.fmt.path), printed("a::render::<T>"));
}

// One item that parses but whose attributes are rejected, with the expected message and range.
struct BadAttr {
  const char* item;
  const char* message;
  // The tokens the error starts and ends at: text and occurrence.
  const char* start;
  // Counted from 0: with two attributes in a row, `#` 1 opens the second.
  int start_nth;
  const char* end;
  int end_nth;
};

TEST(Attrs, ErrorsAndWhereTheyPoint) {
  // Duplicates cover the whole second attribute, from its `#` to its `]`; the other errors start
  // and end at one token. An unexpected group is reported at its opening delimiter, and empty
  // parentheses at the closing one. A trailing comma is an error after `transparent` or a `fmt`
  // path, though a message allows it.
  const BadAttr cases[] = {
      {"#[error(\"a\")] #[error(\"b\")] struct E;", "only one #[error(...)] attribute is allowed",
       "#", 1, "]", 1},
      {"#[error(transparent)] #[error(transparent)] struct E;",
       "duplicate #[error(transparent)] attribute", "#", 1, "]", 1},
      {"#[error(fmt = a)] #[error(fmt = b)] struct E;", "duplicate #[error(fmt = ...)] attribute",
       "#", 1, "]", 1},
      {"struct E { #[source] #[source] a: u8 }", "duplicate #[source] attribute", "#", 1, "]", 1},
      {"struct E { #[backtrace] #[backtrace] a: u8 }", "duplicate #[backtrace] attribute", "#", 1,
       "]", 1},
      {"struct E { #[from] #[from] a: u8 }", "duplicate #[from] attribute", "#", 1, "]", 1},
      {"struct E { #[source(x)] a: u8 }", "unexpected token in attribute", "(", 0, "(", 0},
      {"struct E { #[source = x] a: u8 }", "unexpected token in attribute", "=", 0, "=", 0},
      {"struct E { #[backtrace[x]] a: u8 }", "unexpected token in attribute", "[", 1, "[", 1},
      {"#[error] struct E;", "expected attribute arguments in parentheses: #[error(...)]", "error",
       0, "error", 0},
      {"#[error = \"x\"] struct E;", "expected parentheses: #[error(...)]", "=", 0, "=", 0},
      {"#[error(x)] struct E;", "expected one of: string literal, `transparent`, `fmt`", "x", 0,
       "x", 0},
      {"#[error(r#transparent)] struct E;", "expected one of: string literal, `transparent`, `fmt`",
       "transparent", 0, "transparent", 0},
      {"#[error(1)] struct E;", "expected one of: string literal, `transparent`, `fmt`", "1", 0,
       "1", 0},
      {"#[error((\"x\"))] struct E;", "expected one of: string literal, `transparent`, `fmt`", "(",
       1, "(", 1},
      {"#[error()] struct E;",
       "unexpected end of input, expected one of: string literal, `transparent`, `fmt`", ")", 0,
       ")", 0},
      {"#[error(transparent,)] struct E;", "unexpected token", ",", 0, ",", 0},
      {"#[error(transparent, \"x\")] struct E;", "unexpected token", ",", 0, ",", 0},
      {"#[error(fmt = a::b,)] struct E;", "unexpected token", ",", 0, ",", 0},
      {"#[error(fmt a)] struct E;", "expected `=`", "a", 0, "a", 0},
      // The first bad attribute in source order wins, across places.
      {"#[error(x)] struct E { #[source(y)] a: u8 }",
       "expected one of: string literal, `transparent`, `fmt`", "x", 0, "x", 0},
      {"struct E { #[source(y)] a: u8, #[error] b: u8 }", "unexpected token in attribute", "(", 0,
       "(", 0},
      {"enum E { A(#[from] #[from] u8), #[error] B }", "duplicate #[from] attribute", "#", 1, "]",
       1},
      // A suffix would be lost: reported at the literal, before a second
      // message is.
      {"#[error(\"x {a}\"suffix)] struct E { a: u8 }", "suffixes on string literals are invalid",
       "\"x {a}\"suffix", 0, "\"x {a}\"suffix", 0},
      {"#[error(\"a\")] #[error(\"b\"s, x)] struct E;", "suffixes on string literals are invalid",
       "\"b\"s", 0, "\"b\"s", 0},
      // A second message is reported after its own arguments are read.
      {"#[error(\"a\")] #[error(\"b\", x)] #[error(transparent, y)] struct E;",
       "only one #[error(...)] attribute is allowed", "#", 1, "]", 1},
  };
  for (const BadAttr& c : cases) {
    Model m(c.item);
    ASSERT_FALSE(m.ok()) << c.item;
    // `built` is empty when the item itself does not parse, and `ok()` is false then too, so a new
    // row must hold an item that parses.
    const Error& error = m.built->error();
    EXPECT_EQ(error.message(), c.message) << c.item;
    EXPECT_EQ(error.start(), span_of(m.tokens, c.start, c.start_nth)) << c.item;
    EXPECT_EQ(error.end(), span_of(m.tokens, c.end, c.end_nth)) << c.item;
  }
}

TEST(Attrs, FmtWithoutPathFailsAtTheEnd) {
  Model m("#[error(fmt =)] struct E;");
  ASSERT_FALSE(m.ok());
  // The `=` is consumed first, so the path reader meets the end of the arguments, which is
  // reported at the closing parenthesis.
  EXPECT_EQ(m.built->error().start(), span_of(m.tokens, ")"));
  EXPECT_NE(m.error().find("unexpected end of input"), std::string::npos) << m.error();
}

TEST(Trait, PathsInOrder) {
  const char* names[] = {"Debug",   "Display", "Octal",    "LowerHex", "UpperHex",
                         "Pointer", "Binary",  "LowerExp", "UpperExp"};
  // Casting from the index pins the numbering as well as the names: `to_tokens` indexes its table
  // by it, and `trait_masks` uses it as a bit number, so `Display`, numbered 1, is bit 1. A new
  // trait needs its name added here and the bound of 9 raised.
  for (int i = 0; i < 9; ++i) {
    TokenStream out;
    to_tokens(static_cast<Trait>(i), out);
    EXPECT_EQ(print(out), std::string(":: core :: fmt :: ") + names[i]);
    EXPECT_EQ(out.trees().back().span, Span::call_site());
  }
  EXPECT_LT(Trait::Debug, Trait::Display);
}

}  // namespace
}  // namespace vexil
