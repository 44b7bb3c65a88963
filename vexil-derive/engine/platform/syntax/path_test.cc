/*
 * Tests path parsing by lexing short Rust snippets, reading them through `Path::read`,
 * `Path::read_mod_style` or `ExprPath::parse`, and checking the resulting nodes. Nodes are often
 * printed back and compared with the source put through `printed`, which shows that their token
 * ranges cover what was written. Tables of cases drive the parameterized suites for generic
 * arguments, expression paths and errors; single tests cover the finer points. The failure tests
 * check the message and, for most inputs, where the error starts.
 */
#include "platform/syntax/path.h"

#include <gtest/gtest.h>

#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/syntax/ty.h"
#include "platform/test_util.h"

namespace vexil::syntax {
namespace {

using Argument = GenericArgumentKind;

// One generic argument and the kind the parser should give it.
struct ArgumentCase {
  const char* source;  // between `<` and `>`
  Argument form;
};

class GenericArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(GenericArguments, ParseAsTheirForm) {
  Arena arena;
  const ArgumentCase& arg = GetParam();
  // The argument needs a path around it, as `Path::read` is the entry point; `X` itself is never
  // checked.
  std::string source = std::string("X<") + arg.source + ">";
  TokenStream tokens = lex_ok(source);
  Result<Path> path = parse_tokens(tokens, arena, &Path::read);
  ASSERT_TRUE(path.ok()) << path.error().message();
  const auto& args = form<AngleBracketedGenericArguments>(path->segments[0].arguments);
  ASSERT_EQ(args.args.size(), 1u);
  EXPECT_EQ(args.args[0]->kind, arg.form);
  // The kind alone would not show a node that stops short; printing it does, for example if `Item:
  // Clone + 'a` lost its last bound.
  EXPECT_EQ(printed_node(args.args[0]), printed(arg.source));
}

// The form follows from syntax alone. `N` counts as a type because a lone identifier could name
// either a type or a constant, while a literal or braces settle it as a constant. The same split
// decides between `Item = T` and `N = 3`.
INSTANTIATE_TEST_SUITE_P(
    Paths, GenericArguments,
    testing::Values(ArgumentCase{"'a", Argument::Lifetime}, ArgumentCase{"T", Argument::Type},
                    ArgumentCase{"N", Argument::Type}, ArgumentCase{"Vec<T>", Argument::Type},
                    ArgumentCase{"&'a [T]", Argument::Type}, ArgumentCase{"3", Argument::Const},
                    ArgumentCase{"-1", Argument::Const}, ArgumentCase{"{ N + 1 }", Argument::Const},
                    ArgumentCase{"true", Argument::Const},
                    ArgumentCase{"Item = T", Argument::AssocType},
                    ArgumentCase{"Assoc<T> = U", Argument::AssocType},
                    ArgumentCase{"N = 3", Argument::AssocConst},
                    ArgumentCase{"N = { M }", Argument::AssocConst},
                    ArgumentCase{"Item: Clone + 'a", Argument::Constraint},
                    ArgumentCase{"Item: ::core::fmt::Debug", Argument::Constraint}));

// The comma separates arguments and the `+` separates bounds, so this list has two arguments, the
// second with two bounds. The generics of `Assoc<'a>` belong to the binding, not to a type.
TEST(Path, BindingsKeepTheirParts) {
  Arena arena;
  TokenStream tokens = lex_ok("Tr<Assoc<'a> = U, Item: Clone + Send>");
  Result<Path> path = parse_tokens(tokens, arena, &Path::read);
  ASSERT_TRUE(path.ok()) << path.error().message();
  const auto& args = form<AngleBracketedGenericArguments>(path->segments[0].arguments);
  const AssocType& assoc = form<AssocType>(args.args[0]);
  EXPECT_EQ(assoc.ident->text, "Assoc");
  EXPECT_EQ(printed_node(*assoc.generics), printed("<'a>"));
  EXPECT_EQ(printed_node(assoc.ty), "U");
  const Constraint& constraint = form<Constraint>(args.args[1]);
  EXPECT_EQ(constraint.ident->text, "Item");
  EXPECT_EQ(constraint.bounds.size(), 2u);
}

// In type context both spellings are accepted within one path. After `a`, the `::` is followed by
// `Vec` and separates; after `Vec`, it is followed by `<` and opens the arguments; `Iter` takes
// its `<` directly.
TEST(Path, TypePathsTakeArgumentsWithOrWithoutTurbofish) {
  Arena arena;
  TokenStream tokens = lex_ok("a::Vec::<T>::Iter<'a>");
  Result<Path> path = parse_tokens(tokens, arena, &Path::read);
  ASSERT_TRUE(path.ok()) << path.error().message();
  ASSERT_EQ(path->segments.size(), 3u);
  EXPECT_EQ(path->segments[0].arguments, nullptr);
  // `colon2` is what tells the two spellings apart: set for `::<T>`, null for `<'a>`.
  EXPECT_NE(form<AngleBracketedGenericArguments>(path->segments[1].arguments).colon2, nullptr);
  EXPECT_EQ(form<AngleBracketedGenericArguments>(path->segments[2].arguments).colon2, nullptr);
  // The `::` before `Iter` is a separator and so is not part of the segment's tokens.
  EXPECT_EQ(printed_node(path->segments[1]), printed("Vec::<T>"));
}

TEST(Path, ParenthesizedArguments) {
  Arena arena;
  TokenStream tokens = lex_ok("FnMut(A, &B,) -> C");
  Result<Path> path = parse_tokens(tokens, arena, &Path::read);
  ASSERT_TRUE(path.ok()) << path.error().message();
  const auto& args = form<ParenthesizedGenericArguments>(path->segments[0].arguments);
  EXPECT_EQ(args.inputs.size(), 2u);
  // The comma after `&B` adds a separator but no third input: two items and two separators.
  EXPECT_TRUE(args.inputs.trailing());
  EXPECT_EQ(printed_node(*args.output->ty), "C");
}

TEST(Path, LeadingColonAndKeywordSegments) {
  Arena arena;
  for (const char* source : {"::std::fmt", "crate::a", "self::a", "super::super::a", "Self"}) {
    TokenStream tokens = lex_ok(source);
    Result<Path> path = parse_tokens(tokens, arena, &Path::read);
    ASSERT_TRUE(path.ok()) << source << ": " << path.error().message();
    // Just `::std::fmt` starts with a colon; in the other sources, a `::` between segments must
    // not be taken for a leading one.
    EXPECT_EQ(path->leading_colon != nullptr, source[0] == ':') << source;
    EXPECT_EQ(printed_node(*path), printed(source));
  }
}

// Each rejected source breaks one condition of `get_ident`: a leading `::`, a second segment, or
// arguments, which the empty `()` of `Fn()` counts as.
TEST(Path, GetIdentOnlyForOneBareIdentifier) {
  Arena arena;
  struct Case {
    const char* source;
    bool ident;
  };
  for (Case c : {Case{"error", true}, Case{"r#error", true}, Case{"::error", false},
                 Case{"a::error", false}, Case{"error<T>", false}, Case{"Fn()", false}}) {
    TokenStream tokens = lex_ok(c.source);
    Result<Path> path = parse_tokens(tokens, arena, &Path::read);
    ASSERT_TRUE(path.ok()) << c.source << ": " << path.error().message();
    EXPECT_EQ(path->get_ident() != nullptr, c.ident) << c.source;
    // `r#error` has an identifier but must not match the plain word, so the expected value comes
    // from the source text rather than from `c.ident`.
    EXPECT_EQ(path->is_ident("error"), c.source == std::string_view("error")) << c.source;
  }
}

TEST(Path, ModStyleTakesAnyIdentifierAndNoArguments) {
  Arena arena;
  TokenStream tokens = lex_ok("r#type::fn::match");
  Result<Path> path = parse_tokens(tokens, arena, &Path::read_mod_style);
  ASSERT_TRUE(path.ok()) << path.error().message();
  EXPECT_EQ(path->segments.size(), 3u);
  // The path ends after `a`, which is valid in itself; the error is about the `<` left over.
  TokenStream with_args = lex_ok("a<T>");
  EXPECT_EQ(parse_tokens(with_args, arena, &Path::read_mod_style).error().message(),
            "unexpected token");
  // Here the `::` is taken as a separator, since this style knows no turbofish, so the failure
  // comes from the segment that should follow and points at `<`.
  TokenStream turbofish = lex_ok("a::<T>");
  Result<Path> no_turbofish = parse_tokens(turbofish, arena, &Path::read_mod_style);
  EXPECT_EQ(no_turbofish.error().message(), "expected identifier");
  EXPECT_EQ(no_turbofish.error().start(), span_of(turbofish, "<"));
}

// An expression path with the shape it should parse to; `segments` counts the trait's segments
// too.
struct ExprCase {
  const char* source;
  bool qself;
  size_t position;  // of the qualified self
  size_t segments;
};

class ExprPaths : public testing::TestWithParam<ExprCase> {};

TEST_P(ExprPaths, ParseAndPrintAsWritten) {
  Arena arena;
  const ExprCase& expr = GetParam();
  TokenStream tokens = lex_ok(expr.source);
  Result<ExprPath> path = parse_tokens(tokens, arena, &ExprPath::parse);
  ASSERT_TRUE(path.ok()) << path.error().message();
  EXPECT_EQ(path->qself != nullptr, expr.qself);
  // Rows without a qualified self carry a position of 0 that is not compared.
  if (path->qself) {
    EXPECT_EQ(path->qself->position, expr.position);
  }
  EXPECT_EQ(path->path.segments.size(), expr.segments);
  EXPECT_EQ(printed_node(*path), printed(expr.source));
  // Looks at the inner path's own range as well: under a qualified self it must reach from the
  // first `<` to the end, not just over the trait.
  EXPECT_EQ(print(path->path.tokens), printed(expr.source));
}

// In `<T as a::Render<U>>::render::<V>`, `a` and `Render<U>` are the trait's, so the position is
// 2, and `render::<V>` makes three segments. Without `as` no segment comes from a trait, so
// `<T>::render` has position 0 and one segment.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExprPaths,
    testing::Values(ExprCase{"render", false, 0, 1}, ExprCase{"render::<T>", false, 0, 1},
                    ExprCase{"a::render::<T, 'a>", false, 0, 2}, ExprCase{"Self::f", false, 0, 2},
                    ExprCase{"<T as Render>::render", true, 1, 2},
                    ExprCase{"<T as a::Render<U>>::render::<V>", true, 2, 3},
                    ExprCase{"<T>::render", true, 0, 1}, ExprCase{"<[u8]>::len", true, 0, 1}));

// The same text is a valid type path; in an expression, the path stops after `render` and leaves
// the `<` unread.
TEST(ExprPath, NeedsTurbofishForArguments) {
  Arena arena;
  TokenStream tokens = lex_ok("render<T>");
  Result<ExprPath> path = parse_tokens(tokens, arena, &ExprPath::parse);
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.error().message(), "unexpected token");
  EXPECT_EQ(path.error().start(), span_of(tokens, "<"));
}

// The segments come from inside the invisible group, while the tokens stay the group itself.
TEST(Path, AcceptsAPathFragment) {
  Arena arena;
  TokenStream tokens = with_fragments("$", {"a::b::<T>"});
  Result<ExprPath> path = parse_tokens(tokens, arena, &ExprPath::parse);
  ASSERT_TRUE(path.ok()) << path.error().message();
  EXPECT_EQ(path->path.segments.size(), 2u);
  EXPECT_TRUE(path->tokens.begin->is_group(Delimiter::None));
  // The range holds one tree, the group, and ends right behind it.
  EXPECT_EQ(path->tokens.begin->next(), path->tokens.end);
}

// A source that `Path::read` must reject, with the error's message and the token it starts at.
struct Malformed {
  const char* source;
  const char* message;
  const char* at;  // null: the end of input at the call site
};

class PathErrors : public testing::TestWithParam<Malformed> {};

TEST_P(PathErrors, PointAtTheOffendingToken) {
  Arena arena;
  const Malformed& malformed = GetParam();
  TokenStream tokens = lex_ok(malformed.source);
  Result<Path> path = parse_tokens(tokens, arena, &Path::read);
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.error().message(), malformed.message);
  // With no token left to point at, the error falls back to the call-site span.
  EXPECT_EQ(path.error().start(), malformed.at ? span_of(tokens, malformed.at) : Span::call_site());
}

// The two sources with `: :` reach different checks for a separator, one right after an identifier
// and one after arguments. In `a::` and `Fn(A) ->`, the operator already read makes what follows
// it mandatory, so the end of input is an error.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathErrors,
    testing::Values(Malformed{"", "unexpected end of input, expected identifier", nullptr},
                    Malformed{"fn", "expected identifier, found keyword `fn`", "fn"},
                    Malformed{"a::", "unexpected end of input, expected identifier", nullptr},
                    Malformed{"a::1", "expected identifier", "1"},
                    // `::` only when joint: apart, the path ends at the first.
                    Malformed{"a: :b", "unexpected token", ":"},
                    Malformed{"a<T>: :b", "unexpected token", ":"},
                    Malformed{"Vec<T U>", "expected `,`", "U"},
                    Malformed{"Vec<,>",
                              "expected one of: `for`, parentheses, `fn`, `unsafe`, "
                              "`extern`, identifier, `::`, `<`, `dyn`, square brackets, `*`, "
                              "`&`, `!`, `impl`, `_`, lifetime",
                              ","},
                    Malformed{"Fn(A) ->",
                              "unexpected end of input, expected one of: `for`, "
                              "parentheses, `fn`, `unsafe`, `extern`, identifier, `::`, `<`, "
                              "`dyn`, square brackets, `*`, `&`, `!`, `impl`, `_`, lifetime",
                              nullptr}));

}  // namespace
}  // namespace vexil::syntax
