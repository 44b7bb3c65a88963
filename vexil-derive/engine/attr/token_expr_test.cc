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

struct Rewritten {
  TokenStream tokens;
  IndexList shorthands;
};

/// `parse_token_expr` over all of `tokens`, as attribute reading calls it;
/// on success the whole run must be taken.
Result<Rewritten> rewrite(const TokenStream& tokens) {
  Cursor c(tokens.range(), Span::call_site());
  syntax::Arena scratch;
  Rewritten out;
  Result<void> read = attr::parse_token_expr(c, false, scratch, out.tokens, out.shorthands);
  if (!read) return std::move(read.error());
  EXPECT_TRUE(c.eof());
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
    Result<Rewritten> out = rewrite(lex_ok(c.args));
    ASSERT_TRUE(out.ok()) << out.error().message();
    EXPECT_EQ(compact(print(out->tokens)), compact(c.rewritten));
  }
}

TEST(ParseTokenExpr, InvisibleGroupsOfSeveralTreesBecomeParentheses) {
  // `$` stands for a macro_rules fragment, which arrives in an invisible
  // group; inside one no shorthand is looked for.
  struct Case {
    const char* args;
    std::initializer_list<std::string_view> fragments;
    const char* rewritten;
  };
  const Case cases[] = {
      {", $ * 2", {"3 + 4"}, ",(3+4)*2"},
      {", $.len()", {"a.b()"}, ",(a.b()).len()"},
      {", [$, f($)]", {"-1", "x as u8"}, ",[(-1),f((xasu8))]"},
      {", $, .$", {".x", "y"}, ",(.x),.y"},
      {", $ { }", {"(a, .b)"}, ",((a,.b)){}"},
      {", f($)", {""}, ",f()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TokenStream tokens = with_fragments(c.args, c.fragments);
    Result<Rewritten> out = rewrite(tokens);
    ASSERT_TRUE(out.ok()) << out.error().message();
    EXPECT_EQ(compact(print(out->tokens)), c.rewritten);
    EXPECT_TRUE(out->shorthands.empty());
  }

  // The parentheses point at the fragment and resolve at the call site; a
  // single token stays in its group, as parentheses would change nothing.
  TokenStream tokens = with_fragments(", $ * 2, .$", {"3 + 4", "y"});
  Result<Rewritten> out = rewrite(tokens);
  ASSERT_TRUE(out.ok()) << out.error().message();
  TokenSlice t = out->tokens.trees();
  ASSERT_EQ(t.size(), 11u);
  const TokenTree& fragment = tokens.trees()[1];
  ASSERT_TRUE(fragment.is_group(Delimiter::None));
  EXPECT_TRUE(t[1].is_group(Delimiter::Parenthesis));
  EXPECT_EQ(t[1].open, Span::call_site_at(fragment.span));
  EXPECT_EQ(t[1].close, Span::call_site_at(fragment.span));
  EXPECT_EQ(t[2].span, span_of(tokens, "3"));
  EXPECT_TRUE(t[9].is_group(Delimiter::None));
}

TEST(ParseTokenExpr, NestedInvisibleGroupsBecomeParenthesesToo) {
  // `$e` of an outer macro passed on as `$e * 2` inside an inner one's
  // fragment: `((3 + 4) * 2)`, or `3 + 4 * 2` once the compiler drops the
  // inner grouping.
  TokenStream tokens;
  tokens.push_punct(',', Spacing::Alone, Span::input(1));
  tokens.open_group(Delimiter::None, Span::input(2));
  tokens.open_group(Delimiter::None, Span::input(3));
  tokens.append(lex_ok("3 + 4"));
  tokens.close_group();
  tokens.append(lex_ok("* 2"));
  tokens.close_group();
  tokens.open_group(Delimiter::None, Span::input(4));  // holding one that holds several
  tokens.open_group(Delimiter::None, Span::input(5));
  tokens.append(lex_ok("a - b"));
  tokens.close_group();
  tokens.close_group();
  Result<Rewritten> out = rewrite(tokens);
  ASSERT_TRUE(out.ok()) << out.error().message();
  EXPECT_EQ(compact(print(out->tokens)), ",((3+4)*2)(a-b)");
  TokenSlice t = out->tokens.trees();
  EXPECT_EQ(t[2].open, Span::call_site_at(Span::input(3)));
  EXPECT_EQ(t.back().kind, TokenKind::Ident);
  EXPECT_EQ(t[t.size() - 4].open, Span::call_site_at(Span::input(5)));
}

TEST(ParseTokenExpr, RecordsTheTreesShorthandsBecame) {
  Result<Rewritten> out = rewrite(lex_ok(", .a, f(.0, x.b), .0.1, .r#type"));
  ASSERT_TRUE(out.ok()) << out.error().message();
  TokenSlice t = out->tokens.trees();
  std::vector<std::string> named;
  for (uint32_t i : out->shorthands) named.emplace_back(t[i].text);
  EXPECT_EQ(named, (std::vector<std::string>{"a", "_0", "_0", "type"}));
}

TEST(ParseTokenExpr, RewrittenTokensCarryTheSpansTheyReplace) {
  TokenStream tokens = lex_ok(", .0, .1.2, (.a, .b)");
  Result<Rewritten> out = rewrite(tokens);
  ASSERT_TRUE(out.ok()) << out.error().message();
  TokenSlice t = out->tokens.trees();
  ASSERT_EQ(print(out->tokens), printed(", _0, _1.2, (a, b)"));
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
    Result<Rewritten> out = rewrite(tokens);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().message(), c.message);
    EXPECT_EQ(out.error().start(), span_of(tokens, c.literal));
    EXPECT_EQ(out.error().end(), span_of(tokens, c.literal));
  }
}

TEST(ParseTokenExpr, MessageArgumentsOfTheModelAreRewritten) {
  Model m(R"(#[error("{} {}", .code, f(.0.1))] struct E { code: u8 })");
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(print(m.as_struct().attrs.display.arguments), printed(", code, f(_0.1)"));

  // A shorthand resolves where the pattern binds the field, as a
  // placeholder does, but stays located at the user's token.
  Model spans(R"(#[error("{} {}", .code, .other)] struct E { code: u8 })");
  ASSERT_TRUE(spans.ok()) << spans.error();
  TokenSlice args = spans.as_struct().attrs.display.arguments.trees();
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[1].span,
            Span::resolved_at(span_of(spans.tokens, "code", 0), span_of(spans.tokens, "code", 1)));
  EXPECT_EQ(args[1].origin, kNoOrigin);
  EXPECT_EQ(args[3].span, span_of(spans.tokens, "other"));  // no such field
  Model tuple(R"(#[error("{}", .0)] struct E(u8);)");
  ASSERT_TRUE(tuple.ok()) << tuple.error();
  EXPECT_EQ(tuple.as_struct().attrs.display.arguments.trees()[1].span,
            Span::call_site_at(span_of(tuple.tokens, "0")));

  Model suffixed(R"(#[error("{}", .0u8)] struct E(u8);)");
  EXPECT_EQ(suffixed.error(), "expected unsuffixed integer");
}

}  // namespace
}  // namespace vexil
