/*
 * Tests visibilities, field lists and variants, parsed from lexed source or from tokens with macro
 * fragments put in. parse_tokens serves where the whole input is one node; parse_next with a
 * separate cursor serves where the test must see what was left unread. Besides the kinds, the
 * tests compare printed tokens with the printed source, which catches a node whose range starts or
 * ends at the wrong token. The arena is declared before the results because their nodes point into
 * it.
 */
#include "platform/syntax/data.h"

#include <gtest/gtest.h>

#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil::syntax {
namespace {

struct VisCase {
  const char* source;
  VisibilityKind kind;
  const char* path;  // of a restricted visibility
  bool in;
};

class Visibilities : public testing::TestWithParam<VisCase> {};

TEST_P(Visibilities, ParseEachForm) {
  Arena arena;
  const VisCase& vis_case = GetParam();
  TokenStream tokens = lex_ok(vis_case.source);
  Result<Visibility> vis = parse_tokens(tokens, arena, &Visibility::read);
  ASSERT_TRUE(vis.ok()) << vis.error().message();
  EXPECT_EQ(vis->kind, vis_case.kind);
  // A null path, as for a plain `pub`, compares as the empty string, the same as an empty
  // expectation does.
  EXPECT_EQ(vis->path ? printed_node(*vis->path) : "", printed(vis_case.path));
  EXPECT_EQ(vis->in_token != nullptr, vis_case.in);
  EXPECT_EQ(printed_node(*vis), printed(vis_case.source));
}

// `super` appears with and without `in`: the path is the same, and only `in_token` tells the two
// forms apart.
INSTANTIATE_TEST_SUITE_P(
    Data, Visibilities,
    testing::Values(VisCase{"", VisibilityKind::Inherited, "", false},
                    VisCase{"pub", VisibilityKind::Public, "", false},
                    VisCase{"pub(crate)", VisibilityKind::Restricted, "crate", false},
                    VisCase{"pub(self)", VisibilityKind::Restricted, "self", false},
                    VisCase{"pub(super)", VisibilityKind::Restricted, "super", false},
                    VisCase{"pub(in crate::a::b)", VisibilityKind::Restricted, "crate::a::b", true},
                    VisCase{"pub(in super)", VisibilityKind::Restricted, "super", true}));

TEST(Visibility, LeavesParenthesesThatAreNotARestriction) {
  Arena arena;
  // Each source fails the restriction test differently: `A` is no keyword, `crate::a` and `crate,
  // self` go on after the keyword, and `()` holds no word at all. The visibility is then a plain
  // `pub`.
  for (const char* source : {"pub (A, B)", "pub(crate::a)", "pub(crate, self)", "pub ()"}) {
    TokenStream tokens = lex_ok(source);
    Cursor c(tokens.range(), Span::call_site());
    Result<Visibility> vis = parse_next(c, arena, &Visibility::read);
    ASSERT_TRUE(vis.ok()) << source << ": " << vis.error().message();
    EXPECT_EQ(vis->kind, VisibilityKind::Public) << source;
    // The parentheses must still be next on the cursor, because in a tuple struct they would be
    // the field's type.
    EXPECT_TRUE(c.peek()->is_group(Delimiter::Parenthesis)) << source;
  }
}

TEST(Visibility, AcceptsVisFragmentsOnly) {
  Arena arena;
  struct Case {
    const char* fragment;
    VisibilityKind kind;
  };
  for (Case f : {Case{"", VisibilityKind::Inherited}, Case{"pub", VisibilityKind::Public},
                 Case{"pub(crate)", VisibilityKind::Restricted}}) {
    TokenStream tokens = with_fragments("$", {f.fragment});
    Result<Visibility> vis = parse_tokens(tokens, arena, &Visibility::read);
    ASSERT_TRUE(vis.ok()) << f.fragment << ": " << vis.error().message();
    EXPECT_EQ(vis->kind, f.kind) << f.fragment;
    // The range must begin at the invisible group itself and not at its content, which also gives
    // the empty fragment a token to keep.
    EXPECT_EQ(vis->tokens.begin, &tokens.trees()[0]) << f.fragment;
  }
  // A `$t:ty` in a tuple struct is the field's type, not its visibility.
  TokenStream ty = with_fragments("$", {"Vec<u8>"});
  Cursor c(ty.range(), Span::call_site());
  Result<Visibility> vis = parse_next(c, arena, &Visibility::read);
  ASSERT_TRUE(vis.ok());
  EXPECT_EQ(vis->kind, VisibilityKind::Inherited);
  EXPECT_TRUE(vis->tokens.empty());
  // The group was looked into but not consumed, so a type can still be read from it.
  EXPECT_FALSE(c.eof());
}

TEST(Fields, NamedKeepAttributesVisibilityAndType) {
  Arena arena;
  // Two fields with a comma after the last one: the comma counts as trailing and does not start a
  // third field.
  TokenStream tokens = lex_ok("{ #[source] pub(crate) cause: Box<dyn Error>, r#type: u8, }");
  Result<Fields> fields = parse_tokens(tokens, arena, &Fields::read_named);
  ASSERT_TRUE(fields.ok()) << fields.error().message();
  EXPECT_EQ(fields->kind, FieldsKind::Named);
  EXPECT_TRUE(fields->group->is_group(Delimiter::Brace));
  ASSERT_EQ(fields->fields.size(), 2u);
  EXPECT_TRUE(fields->fields.trailing());
  const Field& cause = fields->fields[0];
  EXPECT_TRUE(cause.attrs[0].path().is_ident("source"));
  EXPECT_EQ(cause.vis.kind, VisibilityKind::Restricted);
  EXPECT_EQ(cause.ident->text, "cause");
  EXPECT_TRUE(cause.colon->is_punct(':'));
  EXPECT_EQ(printed_node(cause.ty), printed("Box<dyn Error>"));
  // A field's range begins at its first attribute and stops before the comma, which belongs to the
  // list.
  EXPECT_EQ(print(cause.tokens), printed("#[source] pub(crate) cause: Box<dyn Error>"));
  // `type` is a keyword and can name a field only in its raw form, so the flag must survive.
  EXPECT_TRUE(fields->fields[1].ident->raw);
}

TEST(Fields, UnnamedTakeATupleTypeAfterPub) {
  Arena arena;
  // `(A, B)` after `pub` does not start with a restriction keyword, so it falls through to
  // read_type and becomes a tuple type. The second field has an attribute and no visibility.
  TokenStream tokens = lex_ok("(pub (A, B), #[from] io::Error)");
  Result<Fields> fields = parse_tokens(tokens, arena, &Fields::read_unnamed);
  ASSERT_TRUE(fields.ok()) << fields.error().message();
  ASSERT_EQ(fields->fields.size(), 2u);
  const Field& first = fields->fields[0];
  EXPECT_EQ(first.vis.kind, VisibilityKind::Public);
  EXPECT_EQ(first.ident, nullptr);
  EXPECT_EQ(first.ty->kind, TypeKind::Tuple);
  EXPECT_EQ(fields->fields[1].attrs.size(), 1u);
}

// Empty delimiters are valid for both kinds and give a list without items.
TEST(Fields, MayBeEmpty) {
  Arena arena;
  TokenStream named = lex_ok("{}");
  EXPECT_TRUE(parse_tokens(named, arena, &Fields::read_named)->fields.empty());
  TokenStream unnamed = lex_ok("()");
  EXPECT_TRUE(parse_tokens(unnamed, arena, &Fields::read_unnamed)->fields.empty());
}

TEST(Variant, EachShape) {
  Arena arena;
  struct Case {
    const char* source;
    FieldsKind kind;
    size_t fields;
    const char* discriminant;
  };
  // `D()` has no fields but is Unnamed, unlike the Unit of a bare `A`, so the kind cannot be told
  // from the count alone. In `A = 1 << 2` the expected discriminant is the expression without its
  // `=`.
  for (Case v :
       {Case{"A", FieldsKind::Unit, 0, ""}, Case{"A = 1 << 2", FieldsKind::Unit, 0, "1 << 2"},
        Case{"B(u8, String)", FieldsKind::Unnamed, 2, ""},
        Case{"C { x: u8 }", FieldsKind::Named, 1, ""},
        Case{"#[error(\"d\")] D()", FieldsKind::Unnamed, 0, ""},
        Case{"pub E", FieldsKind::Unit, 0, ""}}) {
    TokenStream tokens = lex_ok(v.source);
    Result<Variant> variant = parse_tokens(tokens, arena, &Variant::read);
    ASSERT_TRUE(variant.ok()) << v.source << ": " << variant.error().message();
    EXPECT_EQ(variant->fields.kind, v.kind) << v.source;
    EXPECT_EQ(variant->fields.fields.size(), v.fields) << v.source;
    EXPECT_EQ(variant->discriminant ? print(variant->discriminant->expr) : "",
              printed(v.discriminant))
        << v.source;
    // The range covers all that was read, including the `pub` of `pub E`, for which Variant has no
    // member.
    EXPECT_EQ(printed_node(*variant), printed(v.source)) << v.source;
  }
}

TEST(Variant, NameMustBeAnIdentifier) {
  Arena arena;
  // The token is a word, yet accepts_as_ident refuses it as a keyword, and the message names the
  // keyword found.
  TokenStream tokens = lex_ok("enum");
  Result<Variant> variant = parse_tokens(tokens, arena, &Variant::read);
  ASSERT_FALSE(variant.ok());
  EXPECT_EQ(variant.error().message(), "expected identifier, found keyword `enum`");
}

}  // namespace
}  // namespace vexil::syntax
