#include "attr/token_expr.h"

#include <gtest/gtest.h>

#include <string>

#include "ast_test_util.h"
#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil {
namespace {

using syntax::span_of;
using syntax::with_fragments;

/// `parse_token_expr` over all of `tokens`, as attribute reading calls it;
/// on success the whole run must be taken.
Result<TokenStream> rewrite(const TokenStream& tokens) {
  Cursor c(tokens.range(), Span::call_site());
  syntax::Arena scratch;
  Result<TokenStream> out = attr::parse_token_expr(c, false, scratch);
  if (out.ok()) {
    EXPECT_TRUE(c.eof());
  }
  return out;
}

/// The printed tokens without spaces: a dropped `.` leaves the spacing of
/// the punctuation before it, which is no concern here.
std::string compact(std::string text) {
  std::erase(text, ' ');
  return text;
}

TEST(ParseTokenExpr, RewritesShorthandsWhereAnExpressionMayStart) {
  struct Case {
    const char* args;
    const char* rewritten;
  };
  const Case cases[] = {
      {", .code", ", code"},
      {", .0", ", _0"},
      {", .12", ", _12"},
      {", .4294967295", ", _4294967295"},
      {", .0.1", ", _0.1"},
      {", .r#type", ", r#type"},
      {", (.a, .b)", ", (a, b)"},
      {", [.0]", ", [_0]"},
      {", {.0}", ", {_0}"},
      {", x = .0", ", x = _0"},
      {", f(.0, &.1)", ", f(_0, &_1)"},
      {", !.a && .b || -.c", ", !a && b || -c"},
      {", if .a { .b } else { .c }", ", if a { b } else { c }"},
      {", match .0 { _ => .1 }", ", match _0 { _ => _1 }"},
      // Only the first dot of a chain is a shorthand.
      {", .a.b", ", a.b"},
      {", .0.1.2", ", _0.1.2"},
      // Not at the start of an expression, or not a field after the dot.
      {", self.code", ", self.code"},
      {", x.0", ", x.0"},
      {", x.0.1", ", x.0.1"},
      {", .await", ", .await"},
      {", .match", ", .match"},
      {", ..", ", .."},
      {", ..5", ", ..5"},
      {", .1e3", ", .1e3"},
      {", .0.1f32", ", .0.1f32"},
      {", .\"s\"", ", .\"s\""},
      {", r#if .a", ", r#if .a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Result<TokenStream> out = rewrite(lex_ok(c.args));
    ASSERT_TRUE(out.ok()) << out.error().message();
    EXPECT_EQ(compact(print(*out)), compact(c.rewritten));
  }
}

TEST(ParseTokenExpr, InvisibleGroupsAreCopiedWithoutLookingInside) {
  // `$` stands for a macro_rules fragment, which arrives in an invisible group.
  TokenStream tokens = with_fragments(", $, .$", {".x", "y"});
  Result<TokenStream> out = rewrite(tokens);
  ASSERT_TRUE(out.ok()) << out.error().message();
  EXPECT_EQ(compact(print(*out)), ",.x,.y");
  const std::vector<TokenTree>& trees = out->trees();
  ASSERT_EQ(trees.size(), 8u);
  EXPECT_TRUE(trees[1].is_group(Delimiter::None));
  EXPECT_TRUE(trees[6].is_group(Delimiter::None));
}

TEST(ParseTokenExpr, RewrittenTokensCarryTheSpansTheyReplace) {
  TokenStream tokens = lex_ok(", .0, .1.2, (.a, .b)");
  Result<TokenStream> out = rewrite(tokens);
  ASSERT_TRUE(out.ok()) << out.error().message();
  const std::vector<TokenTree>& t = out->trees();
  ASSERT_EQ(print(*out), printed(", _0, _1.2, (a, b)"));
  ASSERT_EQ(t.size(), 11u);
  EXPECT_EQ(t[1].span, span_of(tokens, "0"));
  Span nested = span_of(tokens, "1.2");
  for (size_t i = 3; i < 6; ++i) EXPECT_EQ(t[i].span, nested) << i;
  EXPECT_EQ(t[4].spacing, Spacing::Alone);

  // The group is rebuilt, the whole input group's span on both delimiters.
  const TokenTree& group = t[7];
  const TokenTree& input_group = tokens.trees()[7];
  ASSERT_TRUE(input_group.is_group(Delimiter::Parenthesis));
  EXPECT_EQ(group.span, input_group.span);
  EXPECT_EQ(group.open, input_group.span);
  EXPECT_EQ(group.close, input_group.span);
  EXPECT_EQ(t[8].span, span_of(tokens, "a"));
  EXPECT_EQ(t[10].span, span_of(tokens, "b"));
}

TEST(ParseTokenExpr, PositionsMustBeUnsuffixedAndFitIn32Bits) {
  struct Case {
    const char* args;
    const char* message;
    const char* literal;
  };
  const Case cases[] = {
      {", .0u8", "expected unsuffixed integer", "0u8"},
      {", f(x, .1i32)", "expected unsuffixed integer", "1i32"},
      {", .4294967296", "number too large to fit in target type", "4294967296"},
      {", [.99999999999999999999999]", "number too large to fit in target type",
       "99999999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TokenStream tokens = lex_ok(c.args);
    Result<TokenStream> out = rewrite(tokens);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().message(), c.message);
    EXPECT_EQ(out.error().start(), span_of(tokens, c.literal));
    EXPECT_EQ(out.error().end(), span_of(tokens, c.literal));
  }
}

TEST(ParseTokenExpr, MessageArgumentsOfTheModelAreRewritten) {
  Model m(R"(#[error("{} {}", .code, f(.0.1))] struct E { code: u8 })");
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(print(m.as_struct().attrs.display->arguments), printed(", code, f(_0.1)"));

  Model suffixed(R"(#[error("{}", .0u8)] struct E(u8);)");
  EXPECT_EQ(suffixed.error(), "expected unsuffixed integer");
}

}  // namespace
}  // namespace vexil
