/*
 * Builds models from small derive inputs and checks what `Input::from_tree` makes of them: field
 * names and spans, the layout of variants, inherited display attributes, and which of two errors
 * is reported. Constructing a `Model` lexes, parses and builds in one go, so a test moves straight
 * from source text to assertions. The model refers into the parsed item and its tokens, so a
 * `Model` must outlive the references taken from it. The container kind test reads the parsed item
 * instead.
 */
#include "ast.h"

#include <gtest/gtest.h>

#include "ast_test_util.h"
#include "platform/print.h"
#include "platform/syntax/derive.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil {
namespace {

std::vector<std::string> members(FieldList fields) {
  std::vector<std::string> out;
  for (const Field& f : fields) out.push_back(f.member.to_string());
  return out;
}

TEST(Input, StructShapes) {
  Model unit("#[error(\"x\")] struct E;");
  EXPECT_TRUE(unit.as_struct().fields.empty());
  EXPECT_EQ(unit.as_struct().ident.text, "E");

  Model tuple("struct E(u8, pub String);");
  const auto& fields = tuple.as_struct().fields;
  ASSERT_EQ(fields.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    // No token in the source spells `0` or `1`, so a positional member takes the call site as its
    // span.
    ASSERT_TRUE(fields[i].member.positional());
    EXPECT_EQ(fields[i].member.positional()->index, i);
    EXPECT_EQ(fields[i].member.span(), Span::call_site());
  }
  EXPECT_EQ(print(fields[1].field_type->tokens), "String");

  Model named("struct E { r#type: u8, code: Vec<T> }");
  const auto& nf = named.as_struct().fields;
  EXPECT_EQ(members(nf), (std::vector<std::string>{"type", "code"}));
  // The text drops the `r#`, which survives as the raw flag; that is why `is("type")` fails
  // although `to_string` gives `type`.
  EXPECT_TRUE(nf[0].member.named()->raw());
  EXPECT_FALSE(nf[0].member.is("type"));
  EXPECT_NE(nf[0].member.span(), Span::call_site());
}

TEST(Input, EnumVariantsInOrder) {
  Model e("enum E { A, B(u8, u16), C { x: u8 } = 3 }");
  const auto& variants = e.as_enum().variants;
  ASSERT_EQ(variants.size(), 3u);
  EXPECT_EQ(variants[0].ident.text, "A");
  EXPECT_TRUE(variants[0].fields.empty());
  EXPECT_EQ(members(variants[1].fields), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(members(variants[2].fields), (std::vector<std::string>{"x"}));
  EXPECT_EQ(variants[2].node->ident->text, "C");
  // Each variant's fields are its run of the enum's, in order.
  FieldList all = e.as_enum().fields;
  EXPECT_EQ(members(all), (std::vector<std::string>{"0", "1", "x"}));
  // Comparing pointers shows the runs share one array: `A` adds nothing, so `B` starts at 0 and
  // its two fields put `C` at 2.
  EXPECT_EQ(variants[1].fields.data, all.data);
  EXPECT_EQ(variants[2].fields.data, all.data + 2);

  Model empty("enum Never {}");
  EXPECT_TRUE(empty.as_enum().variants.empty());
}

TEST(Input, UnionIsRejectedOverTheWholeItem) {
  // `#`=1, `[...]`=2..4, `x`=5, `pub`=6, `union`=7, `U`=8, `{...}`=9..11.
  Model u("#[x] pub union U { a: u8 }");
  ASSERT_FALSE(u.built->ok());
  const Error& error = u.built->error();
  EXPECT_EQ(error.message(), "union as errors are not supported");
  // The range takes in the attribute, so it starts at `#` and not at `pub`.
  EXPECT_EQ(error.start(), Span::input(1));
  EXPECT_EQ(error.end(), Span::input(11));
}

TEST(Input, VariantsInheritTheEnumsWayToDisplay) {
  Model m(R"(#[error("failed")] #[source] enum E {
    A,
    #[error("{0}")] B(u8),
    C(#[source] X),
    #[error(transparent)] D(X),
  })");
  ASSERT_TRUE(m.ok()) << m.error();
  const Enum& e = m.as_enum();
  EXPECT_EQ(e.attrs.display.format_value, "failed");
  EXPECT_TRUE(e.attrs.source);
  const auto& v = e.variants;
  EXPECT_EQ(v[0].attrs.display.format_value, "failed");
  EXPECT_EQ(v[1].attrs.display.format_value, "{0}");
  EXPECT_EQ(v[2].attrs.display.format_value, "failed");
  // `transparent` is itself a way to display, so it keeps the enum's message out; the `#[source]`
  // inside `C` is not, so `C` still inherits.
  EXPECT_FALSE(v[3].attrs.display);
  EXPECT_TRUE(v[3].attrs.transparent);
  for (const Variant& variant : v) EXPECT_FALSE(variant.attrs.source);

  Model t("#[error(transparent)] enum E { A(X), #[error(\"{0}\")] B(u8), #[error(fmt = f)] C }");
  const auto& tv = t.as_enum().variants;
  // Inheritance works the same from a transparent enum: `A` takes it over, while a message on `B`
  // or a function on `C` displaces it.
  EXPECT_TRUE(tv[0].attrs.transparent);
  EXPECT_FALSE(tv[1].attrs.transparent);
  EXPECT_FALSE(tv[2].attrs.transparent || tv[2].attrs.display);
  EXPECT_TRUE(tv[2].attrs.fmt);
}

TEST(Input, VariantsAreBuiltOneAtATime) {
  // The first variant's error wins, though the second's attribute comes
  // first among variant attributes.
  Model m("enum E { A(#[source(x)] u8), #[error] B }");
  // Reading the attributes of all variants before their fields would report `B`'s bare `#[error]`
  // here instead.
  EXPECT_EQ(m.error(), "unexpected token in attribute");
  // The enum's own attributes are read before any variant.
  Model e("#[error] enum E { #[source(x)] A }");
  EXPECT_EQ(e.error(), "expected attribute arguments in parentheses: #[error(...)]");
}

TEST(ContainerKind, NamesEachShape) {
  struct Case {
    const char* item;
    const char* kind;
  };
  const Case structs[] = {
      {"struct E { a: u8 }", "struct"},
      {"struct E(u8);", "tuple struct"},
      {"struct E;", "unit struct"},
  };
  for (const Case& c : structs) {
    Model m(c.item);
    auto& data = syntax::form<syntax::DataStruct>(m.item->data);
    EXPECT_EQ(ContainerKind::from_struct(data).to_string(), c.kind);
  }
  Model e("enum E { A { a: u8 }, B(u8), C }");
  auto& data = syntax::form<syntax::DataEnum>(e.item->data);
  const char* kinds[] = {"struct variant", "tuple variant", "unit variant"};
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(ContainerKind::from_variant(data.variants[i]).to_string(), kinds[i]);
}

}  // namespace
}  // namespace vexil
