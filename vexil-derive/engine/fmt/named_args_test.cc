#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ast_test_util.h"
#include "fmt/fmt.h"
#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil {
namespace {

using syntax::span_of;
using syntax::with_fragments;

/// The printed tokens without spaces, which the lexer's spacing makes vary.
std::string compact(std::string text) {
  std::erase(text, ' ');
  return text;
}

/// A summary in one line: the explicit names in order, then the first
/// positional argument without spaces, `-` standing for none: `a b | x+1`.
std::string summary(const FmtArguments& args) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < args.explicit_names.size(); ++i)
    names.emplace_back(args.explicit_names.name(i));
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  if (out.empty()) out = "-";
  return out + " | " + (args.has_positional ? compact(print(args.first_positional)) : "-");
}

struct ReaderCase {
  const char* args;     // `$` stands for an invisible group holding `fragment`
  const char* exact;    // `fails` when the exact reader does
  const char* lenient;  // which never knows a positional argument
  const char* fragment = nullptr;
};

// The readers on their own (each takes the whole run on success), and the
// summary that is the exact reading when there is one.
void expect_readings(std::initializer_list<ReaderCase> cases) {
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.args);
    TokenStream tokens = c.fragment ? with_fragments(c.args, {c.fragment}) : lex_ok(c.args);
    Cursor exact(tokens.range(), Span::call_site());
    FmtArguments args;
    Result<void> read = try_explicit_named_args(exact, args);
    EXPECT_EQ(read.ok() ? summary(args) : "fails", c.exact);
    if (read.ok()) {
      EXPECT_TRUE(exact.eof());
    }
    Cursor lenient(tokens.range(), Span::call_site());
    EXPECT_EQ(summary(fallback_explicit_named_args(lenient)), c.lenient);
    EXPECT_TRUE(lenient.eof());
    EXPECT_EQ(summary(explicit_named_args(tokens)), read.ok() ? c.exact : c.lenient);
  }
}

TEST(ExplicitNamedArgs, NamesAndTheFirstPositionalArgument) {
  expect_readings({
      {"", "- | -", "- | -"},
      {", a = 1, b = x + y", "a b | -", "a b | -"},
      {", x + 1, b = 2, y", "b | x+1", "b | -"},
      {", a = 1,", "a | -", "a | -"},
      {", a = 1, a = 2, r#a = 3", "a | -", "a | -"},
      // Any identifier names an argument, a raw one without its prefix.
      {", r#type = 1, match = 2", "match type | -", "match type | -"},
      // `==` compares; `=` in a value is the value's.
      {", a == b, c = d == e", "c | a==b", "c | -"},
      {", a = b = c", "a | -", "a | -"},
      // Names inside a value's groups are the value's.
      {", f(a = 1), (b = 2)[0]", "- | f(a=1)", "- | -"},
      {", |x| x + 1, if a { b } else { c }", "- | |x|x+1", "- | -"},
      {", $, y = 1", "y | x+1", "y | -", "x + 1"},
  });
}

TEST(ExplicitNamedArgs, WhatTheExactReaderRejectsIsReadLeniently) {
  expect_readings({
      // No comma before the first argument, or between two.
      {"x, a = 1", "fails", "a | -"},
      {", x y, a = 1", "fails", "a | -"},
      // A value the scanner does not know.
      {", @x, a = 1", "fails", "a | -"},
      // Only the three tokens are looked for, at the top level of a value
      // too, never inside a group.
      {"@ (, b = 1), c = 2 + d, e = 3", "fails", "c e | -"},
  });
}

/// A cursor at `at` in `tokens`, which may lie inside a group.
Cursor cursor_at(const TokenStream& tokens, size_t at) {
  TokenRange all = tokens.range();
  return Cursor(TokenRange{all.begin + at, all.end}, Span::call_site());
}

TEST(Between, TakesTreesUpToALaterPositionEnteringInvisibleGroups) {
  // a + $(b c) (d e) f, flat: a 0, + 1, group 2, b 3, c 4, group 5, d 6,
  // e 7, f 8.
  TokenStream tokens = with_fragments("a + $ (d e) f", {"b c"});
  ASSERT_EQ(tokens.trees().size(), 9u);
  struct Case {
    size_t begin, end;
    const char* taken;
  };
  const Case cases[] = {
      {0, 0, ""},
      {0, 2, "a+"},
      {0, 5, "a+bc"},
      {0, 9, "a+bc(de)f"},
      // Ending inside the invisible group enters it.
      {0, 4, "a+b"},
      {2, 4, "b"},
      // Ending inside another group stops before it, unless it comes first.
      {0, 7, "a+bc"},
      {5, 7, "(de)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.begin << ".." << c.end);
    TokenStream taken;
    between(cursor_at(tokens, c.begin), cursor_at(tokens, c.end), taken);
    EXPECT_EQ(compact(print(taken)), c.taken);
  }
  // What enters the invisible group leaves it out: its trees are taken alone.
  TokenStream entered;
  between(cursor_at(tokens, 0), cursor_at(tokens, 4), entered);
  ASSERT_EQ(entered.trees().size(), 3u);
  EXPECT_FALSE(entered.trees()[2].is_group());
}

// From the attribute to the rewritten message: names the arguments give are
// no fields, and the first positional argument is where an ambiguous
// number is reported.
TEST(ExplicitNamedArgs, ShapeTheRewrittenMessage) {
  Model shadowed(R"(#[error("{code} {code:?}", code = .code + 1)] struct E { code: u8 })");
  ASSERT_TRUE(shadowed.ok()) << shadowed.error();
  const Display& d = shadowed.as_struct().attrs.display;
  EXPECT_EQ(d.format.text, R"("{code} {code:?}")");
  EXPECT_TRUE(d.binding_names.empty());
  EXPECT_TRUE(d.traited_fields.empty());

  Model clash(R"(#[error("{f:?} {f}", __field_f = 1, x = 2)] struct E { f: u8 })");
  ASSERT_TRUE(clash.ok()) << clash.error();
  const Display& c = clash.as_struct().attrs.display;
  EXPECT_EQ(c.format.text, R"("{__field1_f:?} {__display_f}")");
  ASSERT_EQ(c.binding_names.size(), 2u);
  EXPECT_EQ(c.binding_names[0].begin->text, "__field1_f");
  EXPECT_EQ(c.binding_names[1].begin->text, "__display_f");

  // Numbers name the positional arguments in a struct with named fields.
  Model named(R"(#[error("{0} {f}", .f + 1)] struct E { f: u8 })");
  ASSERT_TRUE(named.ok()) << named.error();
  EXPECT_EQ(named.as_struct().attrs.display.format.text, R"("{0} {__display_f}")");
}

/// The span of the whole group that `open` opens: what the delimiters of a
/// group rebuilt from it carry.
Span group_span(const TokenStream& tokens, Span open) {
  for (const TokenTree& t : tokens.trees())
    if (t.is_group() && t.open == open) return t.span;
  ADD_FAILURE() << "no such group";
  return {};
}

std::string ambiguity(const std::string& container) {
  return "ambiguous reference to positional arguments by number in a " + container +
         "; change this to a named argument";
}

TEST(ExplicitNamedArgs, AmbiguousNumbersPointAtTheFirstPositionalArgument) {
  Model tuple(R"(#[error("{0}", x = 7, .1 + y, z)] struct E(u8, u8);)");
  ASSERT_FALSE(tuple.ok());
  EXPECT_EQ(tuple.error(), ambiguity("tuple struct"));
  EXPECT_EQ(tuple.built->error().start(), span_of(tuple.tokens, "1"));
  EXPECT_EQ(tuple.built->error().end(), span_of(tuple.tokens, "y"));

  // The argument's groups are rebuilt, so it ends at the whole group.
  Model variant(R"(enum E { #[error("{1:?}", f(.0))] A(u8, u8) })");
  ASSERT_FALSE(variant.ok());
  EXPECT_EQ(variant.error(), ambiguity("tuple variant"));
  EXPECT_EQ(variant.built->error().start(), span_of(variant.tokens, "f"));
  Span call = group_span(variant.tokens, span_of(variant.tokens, "(", 1));
  EXPECT_EQ(variant.built->error().end(), call);

  // An enum's message is read against each variant that inherits it.
  Model inherited(R"(#[error("{0}", (.0, 1), y = 2)] enum E { A { a: u8 }, B(u8) })");
  ASSERT_FALSE(inherited.ok());
  EXPECT_EQ(inherited.error(), ambiguity("tuple variant"));
  Span pair = group_span(inherited.tokens, span_of(inherited.tokens, "(", 1));
  EXPECT_EQ(inherited.built->error().start(), pair);
  EXPECT_EQ(inherited.built->error().end(), pair);
}

}  // namespace
}  // namespace vexil
