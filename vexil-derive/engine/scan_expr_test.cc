/*
 * Checks that the scanner stops exactly where one expression ends, and that rejected input is
 * reported with the right message at the right token. The tests go through `rest_after_scan`,
 * which runs `scan_expr` over a token stream and returns the printed remainder or the error.
 * Parameterised suites supply plain expressions, sources with macro fragments, and failing
 * sources. The value lists are grouped by the kind of syntax they lead the scanner through.
 */
#include "scan_expr.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil {
namespace {

// Where the end of the tokens is reported: no lexed token has this span.
constexpr Span kEnd = Span::input(1u << 30);

// Scans `tokens` from the start; the printed tokens left after the
// expression, or the scanner's error.
Result<std::string> rest_after_scan(const TokenStream& tokens) {
  // `kEnd` is the span for errors raised once the tokens have run out, which lets a test tell them
  // from errors at a token.
  Cursor c(tokens.range(), kEnd);
  Result<void> scanned = scan_expr(c);
  if (!scanned.ok()) return std::move(scanned.error());
  return print(c.rest());
}

class ScannedExpressions : public testing::TestWithParam<const char*> {};

// Each expression is scanned whole, both alone and before `, tail`: commas
// inside it, in groups, generic arguments or closure parameters, never end
// it, and the one after it always does.
TEST_P(ScannedExpressions, EndAtTheEndOrTheTopLevelComma) {
  std::string expr = GetParam();
  // Alone, the scan must finish because no token is left; with `, tail` it must finish on the
  // comma, which is tested but not consumed and so shows up in the remainder.
  Result<std::string> alone = rest_after_scan(lex_ok(expr));
  ASSERT_TRUE(alone.ok()) << alone.error().message();
  EXPECT_EQ(*alone, "");
  Result<std::string> listed = rest_after_scan(lex_ok(expr + ", tail"));
  ASSERT_TRUE(listed.ok()) << listed.error().message();
  // The expected text goes through the printer too, so the check does not depend on how tokens are
  // spaced.
  EXPECT_EQ(*listed, printed(", tail"));
}

// An attribute leads back to the start of an expression, so `#[a] #[b] x` takes any number of
// them. `_` is an operand of its own, after which `=` starts the next one.
INSTANTIATE_TEST_SUITE_P(Operands, ScannedExpressions,
                         testing::Values("a", "1", "\"s\"", "'c'", "b'x'", "1.5e3", "true", "self",
                                         "Self::new()", "crate::f()", "super::X", "::std::f()",
                                         "r#type", "(a, b)", "[a, b]", "{ a, b }", "_ = f()",
                                         "#[attr] x", "#[a] #[b] x"));

// Commas in `::<K, V>` are in no group, so they are passed only because the path is parsed as a
// node. In `vec![1, 2]` the `!` leads back to the start, where the bracket group is the operand.
// The braces of `S { x: 1 }` belong to the expression because no condition is open.
INSTANTIATE_TEST_SUITE_P(Paths, ScannedExpressions,
                         testing::Values("HashMap::<K, V>::new()", "f::<A, B>(x, y)",
                                         "<T as Tr>::f()", "<Vec<T>>::new()",
                                         "<T as Tr<A, B>>::f::<C, D>(x)", "S { x: 1 }",
                                         "S::<A, B> { x: 1, y: 2 }.x", "vec![1, 2]",
                                         "format!(\"{}\", x)", "m! {}"));

// A cast reads its type without `+`, which leaves the `+` of `x as u8 + 1` to be the binary
// operator. After a method name the generic arguments are optional: with no `::` next, that rule
// passes without consuming anything.
INSTANTIATE_TEST_SUITE_P(Postfix, ScannedExpressions,
                         testing::Values("f(x, y)", "f()()", "a[i](x)", "x?", "x?.y", "x.await",
                                         "x.await?", "x.0", "x.0.1", "x.field", "x.r#type",
                                         "x.method()", "x.method::<T>(1, 2)",
                                         "x.method::<A, B>().await", "x as Option<T>",
                                         "x as u8 + 1", "x as u8 as i32",
                                         "x as Box<dyn Fn(A, B) -> C>"));

// In `a != b` the path rules must try `!=` before the `!` of a macro call, or the leftover `=`
// would have to start an operand. `&raw` with no `const` or `mut` after it counts as a finished
// operand, so `&raw + 1` goes on.
INSTANTIATE_TEST_SUITE_P(Operators, ScannedExpressions,
                         testing::Values("a + b", "a != b", "a = b", "a += 1", "a+-b", "x =-1",
                                         "a == b && c", "-x", "!x", "*x", "--x", "&x", "&&x",
                                         "&mut x", "&raw const x", "&raw mut x", "&raw",
                                         "&raw + 1"));

// A range may lack either end, so after `..` the scan can finish at once. In `for i in 0.. { }`
// the condition is still open there, and the braces are taken as the loop's body, not as the
// range's end value.
INSTANTIATE_TEST_SUITE_P(Ranges, ScannedExpressions,
                         testing::Values("a..b", "..", "a..", "..b", "a..=b", "..=b", "0..n.len()",
                                         "(a..b).len()", "for i in 0.. { }"));

// The commas in `|a, b|` are swallowed as parameter tokens until the closing `|`. A return type
// must be followed by a brace block, while a closure without one takes any expression as its body.
INSTANTIATE_TEST_SUITE_P(Closures, ScannedExpressions,
                         testing::Values("|a, b| a * b", "|| 1", "|(a, b): (u8, u8)| a",
                                         "move |x| x", "async |x| x", "async move |x| x",
                                         "static move |x| x", "const || 1", "|x| -> u8 { x }",
                                         "|x| -> Vec<u8> { x }.len()", "for<'a> |x: &'a u8| x",
                                         "for<'a, 'b> move |x| x", "for<'a> async move |x| x"));

// `else if` starts the next condition without raising the depth again, so the whole chain counts
// as one and is closed once: by its last `else` block, or by a block with no `else` after it. In
// `while break {}` the braces are the loop's body, as an open condition claims them before `break`
// can take a value.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ScannedExpressions,
    testing::Values("if c { 1 }", "if c { 1 } else { 2 }", "if c { 1 } else if d { 2 } else { 3 }",
                    "if a == b { 1 } else { 2 } + 1", "if let Some(x) = y { x } else { 0 }",
                    "match v { _ => 0 }", "match f(a, b) { _ => 0 }.len()", "while c { }",
                    "while let Some(x) = it.next() { }", "while break {}", "for p in it { }",
                    "for (a, b) in x.iter() { }", "loop {}", "loop {}.x", "unsafe { f() }",
                    "async { 1 }", "async move { }", "const { 1 }", "'a: loop {}", "'a: { 1 }"));

// The label and the value are both optional: `break 'a 1` has both, while plain `break` falls
// through to the state after an operand and ends there.
INSTANTIATE_TEST_SUITE_P(Jumps, ScannedExpressions,
                         testing::Values("break", "break 'a", "break 'a 1", "break x + 1",
                                         "continue", "continue 'a", "return", "return x",
                                         "return -x", "yield x", "yield"));

// After `return` or `break`, what can begin an expression is its value;
// anything else is left to what may follow the jump itself.
INSTANTIATE_TEST_SUITE_P(
    ReturnValues, ScannedExpressions,
    testing::Values("return 1", "return x", "return r#match", "return (a, b)", "return !x",
                    "return &mut x", "return |x: u8| x", "return ::f()", "return #[a] x",
                    "return 'a: loop {}", "return move || 1", "return async {}",
                    "return if c { 1 } else { 2 }", "return match x { _ => 1 }", "return loop {}",
                    "return while c {}", "return for x in y {}", "return unsafe {}",
                    "return return", "return break", "return continue", "return yield",
                    "return let x = y", "return self", "return Self::X", "return super::x",
                    "return crate::x", "return true", "return false", "return static || 1",
                    "return const {}", "break 'a !x"));

// `..=` must be tried before `..` and `=`, or the `=` in `1..=5` would end the pattern early. No
// pattern rule takes a bare `-`, so `-1` passes only as one literal.
INSTANTIATE_TEST_SUITE_P(Patterns, ScannedExpressions,
                         testing::Values("let Some(x) = y", "let (a, ref mut b) = t",
                                         "let box ref mut x = y", "let &[x, ..] = s",
                                         "let x @ 1..=5 | 7.. | -1 = y", "let _ = y", "let ! = y",
                                         "let S { a, .. } = s"));

// Longer operators are tried first, so none is split into a shorter one
// and a leftover that cannot start an operand.
TEST(ScanExpr, ReadsEveryBinaryOperatorWhole) {
  // The list repeats `kBinaryOps` by hand, so an operator added there is covered only once it is
  // added here too.
  for (const char* op :
       {"+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>=", "&&", "||", "<<", ">>",
        "==", "<=", "!=", ">=", "+",  "-",  "*",  "/",  "%",   "^",   "&",  "|",  "<",  ">"}) {
    std::string expr = std::string("a ") + op + " b";
    Result<std::string> rest = rest_after_scan(lex_ok(expr + ", tail"));
    ASSERT_TRUE(rest.ok()) << expr << ": " << rest.error().message();
    EXPECT_EQ(*rest, printed(", tail")) << expr;
  }
}

// Macro fragments arrive in invisible groups, each taken as one operand.
struct FragmentCase {
  const char* source;    // `$` stands for the fragment
  const char* fragment;  // lexed into an invisible group
};

// Without this, GoogleTest would describe a failing parameter by the raw bytes of its pointers.
std::ostream& operator<<(std::ostream& os, const FragmentCase& fc) {
  return os << fc.source << " with $ = " << fc.fragment;
}

class ScannedFragments : public testing::TestWithParam<FragmentCase> {};

TEST_P(ScannedFragments, AreOneOperand) {
  TokenStream tokens = syntax::with_fragments(GetParam().source, {GetParam().fragment});
  Result<std::string> rest = rest_after_scan(tokens);
  ASSERT_TRUE(rest.ok()) << rest.error().message();
  EXPECT_EQ(*rest, printed(", tail"));
}

// In the first case the comma of `a + b, c` lies inside the group, so the scan ends at the one
// before `tail`. The group is never opened, and it serves as a pattern after `let` just as it does
// as an operand.
INSTANTIATE_TEST_SUITE_P(ScanExpr, ScannedFragments,
                         testing::Values(FragmentCase{"$, tail", "a + b, c"},
                                         FragmentCase{"$ + 1, tail", "x"},
                                         FragmentCase{"$.len(), tail", "v"},
                                         FragmentCase{"-$, tail", "x"},
                                         FragmentCase{"if $ { 1 } else { 2 }, tail", "c"},
                                         FragmentCase{"for x in $ { }, tail", "it"},
                                         FragmentCase{"let $ = y, tail", "Some(x)"}));

struct FailureCase {
  const char* source;
  const char* message;
  const char* at;  // the token the error points at; null: the end
  // Counted from zero: in `a . . b`, 1 means the second dot.
  int nth = 0;     // which of the tokens written `at`
};

std::ostream& operator<<(std::ostream& os, const FailureCase& fc) { return os << fc.source; }

class ScanFailures : public testing::TestWithParam<FailureCase> {};

// A scan fails when no rule matches, when it reaches an end or comma with a condition still open,
// as in `while c, x`, or when a node parser gives its own error. In the second case the error
// points at the comma, not at the `while`.
TEST_P(ScanFailures, AreLocated) {
  const FailureCase& fc = GetParam();
  TokenStream tokens = lex_ok(fc.source);
  Result<std::string> rest = rest_after_scan(tokens);
  // The message is evaluated only when the assertion fails, that is when `rest` does hold a value.
  ASSERT_FALSE(rest.ok()) << "stopped before: " << *rest;
  EXPECT_EQ(rest.error().message(), fc.message);
  Span at = fc.at ? syntax::span_of(tokens, fc.at, fc.nth) : kEnd;
  EXPECT_EQ(rest.error().start(), at);
}

constexpr const char* kUnsupported = "unsupported expression";
// The scanner raises the same error in both places; the prefix appears when its cursor has no
// token left.
constexpr const char* kUnsupportedAtEnd = "unexpected end of input, unsupported expression";

// No rule of the table matches the next token.
INSTANTIATE_TEST_SUITE_P(NoRule, ScanFailures,
                         testing::Values(FailureCase{"a b", kUnsupported, "b"},
                                         FailureCase{"f(x) y", kUnsupported, "y"},
                                         FailureCase{"x?!", kUnsupported, "!"},
                                         // `..` needs its dots joint: `. .` is a field access
                                         // missing its field.
                                         FailureCase{"a . . b", kUnsupported, ".", 1},
                                         FailureCase{"x.", kUnsupportedAtEnd, nullptr},
                                         FailureCase{"loop", kUnsupportedAtEnd, nullptr},
                                         FailureCase{"unsafe x", kUnsupported, "x"},
                                         FailureCase{"async x", kUnsupported, "x"},
                                         FailureCase{"const x", kUnsupported, "x"},
                                         FailureCase{"|x", kUnsupportedAtEnd, nullptr},
                                         FailureCase{"|x| -> u8 x", kUnsupported, "x", 1},
                                         FailureCase{"'a loop {}", kUnsupported, "loop"},
                                         FailureCase{"#x", kUnsupported, "x"},
                                         FailureCase{"if c { 1 } else x", kUnsupported, "x"},
                                         // A raw identifier is no keyword: `r#if` is a path.
                                         FailureCase{"r#if c { 1 }", kUnsupported, "c"}));

// `Done` while a condition still waits for its block.
INSTANTIATE_TEST_SUITE_P(OpenCondition, ScanFailures,
                         testing::Values(FailureCase{"if c", kUnsupportedAtEnd, nullptr},
                                         FailureCase{"match x", kUnsupportedAtEnd, nullptr},
                                         FailureCase{"for x in y", kUnsupportedAtEnd, nullptr},
                                         FailureCase{"while c, x", kUnsupported, ","},
                                         FailureCase{"if a { } else if b, c", kUnsupported, ","},
                                         FailureCase{"if a..", kUnsupportedAtEnd, nullptr}));

// The path, generic-argument and type parsers' own errors.
INSTANTIATE_TEST_SUITE_P(
    ParseError, ScanFailures,
    testing::Values(FailureCase{"", "unexpected end of input, expected identifier", nullptr},
                    FailureCase{", x", "expected identifier", ","},
                    // `<=` needs its characters joint: `< =` leaves an `=`
                    // where an operand must start.
                    FailureCase{"a < = b", "expected identifier", "="},
                    FailureCase{"a + fn", "expected identifier, found keyword `fn`", "fn"},
                    FailureCase{"&raw const", "unexpected end of input, expected identifier",
                                nullptr},
                    FailureCase{"x.f::g()", "expected `<`", "g"},
                    FailureCase{"x.f::<T u8>()", "expected `,`", "u8"},
                    FailureCase{"x as Vec<T U>", "expected `,`", "U"},
                    FailureCase{"|x| -> Vec<T U> {}", "expected `,`", "U"}));

}  // namespace
}  // namespace vexil
