/*
 * Checks how literal tokens become literal nodes, and which messages come from text that cannot be
 * read. Source is lexed, or a literal's text is pushed into a stream by hand, and the stream is
 * then parsed into an arena. A node lives in the arena and points into the stream, so each test
 * keeps both alive while it looks at the node. Converting a number is a second step after parsing,
 * with errors of its own.
 */
#include "platform/syntax/lit.h"

#include <gtest/gtest.h>

#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil::syntax {
namespace {

Result<const Lit*> parse_lit(const TokenStream& tokens, Arena& arena) {
  return parse_tokens(tokens, arena, &Lit::parse);
}

// The value is a std::string because one case holds a NUL byte, which would cut a C string short.
struct TextCase {
  const char* source;
  std::string value;
};

class StringValues : public testing::TestWithParam<TextCase> {};

TEST_P(StringValues, DecodeTheirEscapes) {
  const TextCase& text = GetParam();
  TokenStream tokens = lex_ok(text.source);
  Arena arena;
  Result<const LitStr*> lit = parse_tokens(tokens, arena, &LitStr::parse);
  ASSERT_TRUE(lit.ok()) << lit.error().message();
  EXPECT_EQ((*lit)->value, text.value);
  EXPECT_EQ((*lit)->span(), tokens.trees()[0].span);
}

INSTANTIATE_TEST_SUITE_P(
    Literals, StringValues,
    testing::Values(TextCase{R"("plain")", "plain"}, TextCase{R"("a\nb\rc\td")", "a\nb\rc\td"},
                    TextCase{R"("\\ \0 \' \"")", std::string("\\ \0 ' \"", 7)},
                    TextCase{R"("\x41\x7f")", "A\x7f"}, TextCase{R"("\u{e9}")", "\xc3\xa9"},
                    TextCase{R"("\u{1F_600}")", "\xf0\x9f\x98\x80"},
                    TextCase{"\"a\\\n    b\"", "ab"}, TextCase{"\"line\nbreak\"", "line\nbreak"},
                    TextCase{R"("é")", "\xc3\xa9"}, TextCase{R"(r"a\nb")", "a\\nb"},
                    TextCase{R"(r#"say "hi""#)", "say \"hi\""},
                    TextCase{R"(r##"a"#b"##)", "a\"#b"}));

TEST(LitStr, KeepsItsSuffix) {
  TokenStream tokens = lex_ok(R"("text"suffix)");
  Arena arena;
  Result<const LitStr*> lit = parse_tokens(tokens, arena, &LitStr::parse);
  ASSERT_TRUE(lit.ok()) << lit.error().message();
  EXPECT_EQ((*lit)->value, "text");
  EXPECT_EQ((*lit)->suffix, "suffix");
}

// LitStr::parse is narrower than Lit::parse: the other kinds of literal get the same message as
// the plain word `x`.
TEST(LitStr, RejectsOtherLiterals) {
  for (const char* source : {"b\"x\"", "'x'", "1", "true", "x"}) {
    TokenStream tokens = lex_ok(source);
    Arena arena;
    Result<const LitStr*> lit = parse_tokens(tokens, arena, &LitStr::parse);
    ASSERT_FALSE(lit.ok()) << source;
    EXPECT_EQ(lit.error().message(), "expected string literal");
  }
}

TEST(Lit, BytesAndCStrings) {
  Arena arena;
  // A byte string takes `\xff`, which a string rejects as out of range. The four bytes are 0xff,
  // line feed, NUL and `a`, so the length is given here too.
  TokenStream bytes = lex_ok(R"(b"\xff\n\0a")");
  Result<const Lit*> b = parse_lit(bytes, arena);
  ASSERT_TRUE(b.ok()) << b.error().message();
  EXPECT_EQ(form<LitByteStr>(*b).value, std::string("\xff\n\0a", 4));
  // `\x` without digits would be a bad escape in a cooked literal; the raw form keeps it as two
  // characters.
  TokenStream raw = lex_ok(R"(br"\x")");
  EXPECT_EQ(form<LitByteStr>(*parse_lit(raw, arena)).value, "\\x");
  TokenStream c = lex_ok(R"(c"caf\u{e9}\x7f")");
  Result<const Lit*> cs = parse_lit(c, arena);
  ASSERT_TRUE(cs.ok()) << cs.error().message();
  EXPECT_EQ(form<LitCStr>(*cs).value, "caf\xc3\xa9\x7f");
}

TEST(Lit, CharactersAndBytes) {
  struct Case {
    const char* source;
    char32_t value;
  };
  for (Case c : {Case{"'a'", U'a'}, Case{R"('\n')", U'\n'}, Case{R"('\'')", U'\''},
                 Case{R"('\u{1F600}')", U'\U0001F600'}, Case{"'é'", U'é'}}) {
    TokenStream tokens = lex_ok(c.source);
    Arena arena;
    Result<const Lit*> lit = parse_lit(tokens, arena);
    ASSERT_TRUE(lit.ok()) << c.source << ": " << lit.error().message();
    EXPECT_EQ(form<LitChar>(*lit).value, c.value) << c.source;
  }
  TokenStream byte = lex_ok(R"(b'\xff')");
  Arena arena;
  EXPECT_EQ(form<LitByte>(*parse_lit(byte, arena)).value, 0xff);
}

struct IntCase {
  const char* source;
  const char* digits;
  uint32_t base;
  const char* suffix;
  uint64_t value;
};

class IntValues : public testing::TestWithParam<IntCase> {};

TEST_P(IntValues, SplitAndRead) {
  const IntCase& int_case = GetParam();
  TokenStream tokens = lex_ok(int_case.source);
  Arena arena;
  Result<const Lit*> lit = parse_lit(tokens, arena);
  ASSERT_TRUE(lit.ok()) << lit.error().message();
  const LitInt& n = form<LitInt>(*lit);
  EXPECT_EQ(n.digits, int_case.digits);
  EXPECT_EQ(n.base, int_case.base);
  EXPECT_EQ(n.suffix, int_case.suffix);
  Result<uint64_t> value = n.to_u64();
  ASSERT_TRUE(value.ok()) << value.error().message();
  EXPECT_EQ(*value, int_case.value);
}

// Where the digits end depends on the base. In `0xffi64` the `i` is no hexadecimal digit, so the
// suffix starts there, while in `0x1e3` the `e` is a digit and not an exponent, giving 1*256 +
// 14*16 + 3 = 483.
INSTANTIATE_TEST_SUITE_P(
    Literals, IntValues,
    testing::Values(IntCase{"0", "0", 10, "", 0}, IntCase{"1_000u32", "1000", 10, "u32", 1000},
                    IntCase{"0x_FF_u8", "FF", 16, "u8", 255},
                    IntCase{"0xffi64", "ff", 16, "i64", 255},
                    IntCase{"0x1e3", "1e3", 16, "", 0x1e3}, IntCase{"0o17", "17", 8, "", 15},
                    IntCase{"0b1010_usize", "1010", 2, "usize", 10},
                    IntCase{"18446744073709551615", "18446744073709551615", 10, "", UINT64_MAX}));

// Parsing accepts the digits whatever their size, and each conversion checks its own range.
// 4294967296 is 2^32, one past the largest u32, so the same node fails as u32 and reads as u64.
TEST(LitInt, ReportsOverflowForTheWidthAsked) {
  TokenStream tokens = lex_ok("4294967296");
  Arena arena;
  Result<const Lit*> lit = parse_lit(tokens, arena);
  ASSERT_TRUE(lit.ok()) << lit.error().message();
  const LitInt& n = form<LitInt>(*lit);
  EXPECT_EQ(n.to_u32().error().message(), "number too large to fit in target type");
  EXPECT_EQ(n.to_u32().error().start(), tokens.trees()[0].span);
  EXPECT_EQ(*n.to_u64(), 4294967296u);

  // This is 2^128 - 1, the largest u128. The number after it still parses and fails only when
  // converted.
  TokenStream max = lex_ok("340282366920938463463374607431768211455");
  EXPECT_EQ(*form<LitInt>(*parse_lit(max, arena)).to_u128(), ~u128(0));
  EXPECT_FALSE(form<LitInt>(*parse_lit(max, arena)).to_u64().ok());
  TokenStream over = lex_ok("340282366920938463463374607431768211456");
  EXPECT_EQ(form<LitInt>(*parse_lit(over, arena)).to_u128().error().message(),
            "number too large to fit in target type");
}

TEST(LitInt, NegativeOrOutOfBaseIsNotUnsigned) {
  TokenStream negative = lex_ok("-1");
  Arena arena;
  Result<const Lit*> lit = parse_lit(negative, arena);
  ASSERT_TRUE(lit.ok()) << lit.error().message();
  // The sign is part of the node and of its tokens. It makes the unsigned conversion fail as a bad
  // digit, not as a number too large.
  const LitInt& n = form<LitInt>(*lit);
  EXPECT_NE(n.minus, nullptr);
  EXPECT_EQ(print(n.tokens), printed("-1"));
  EXPECT_EQ(n.to_u32().error().message(), "invalid digit found in string");

  // Base 2 has no digit 2. The text still parses as an integer, and the conversion reports it.
  TokenStream tokens;
  tokens.push_literal("0b102", Span::input(4));
  EXPECT_EQ(form<LitInt>(*parse_lit(tokens, arena)).to_u32().error().message(),
            "invalid digit found in string");
}

TEST(Lit, Floats) {
  struct Case {
    const char* source;
    const char* digits;
    const char* suffix;
  };
  // `2f32` has neither point nor exponent and is a float by its suffix alone. Underscores are
  // dropped, but the exponent's sign and a final point stay in the digits.
  for (Case c :
       {Case{"1.5", "1.5", ""}, Case{"1_0.2_5e-3_f64", "10.25e-3", "f64"}, Case{"2f32", "2", "f32"},
        Case{"1e10", "1e10", ""}, Case{"0.1", "0.1", ""}, Case{"1.", "1.", ""}}) {
    TokenStream tokens = lex_ok(c.source);
    Arena arena;
    Result<const Lit*> lit = parse_lit(tokens, arena);
    ASSERT_TRUE(lit.ok()) << c.source << ": " << lit.error().message();
    const LitFloat& f = form<LitFloat>(*lit);
    EXPECT_EQ(f.digits, c.digits) << c.source;
    EXPECT_EQ(f.suffix, c.suffix) << c.source;
  }
}

TEST(Lit, Bools) {
  TokenStream tokens = lex_ok("true false");
  Cursor c(tokens.range(), Span::call_site());
  Arena arena;
  // Both literals come from one cursor, so the first parse must stop right after `true`.
  EXPECT_TRUE(form<LitBool>(*Lit::parse(c, arena)).value());
  EXPECT_FALSE(form<LitBool>(*Lit::parse(c, arena)).value());
}

// The invisible group of a fragment may hold the sign as well as the number. The node's tokens
// begin at the group, not at the minus inside it.
TEST(Lit, AcceptsALiteralFragment) {
  TokenStream tokens = with_fragments("$", {"-1"});
  ASSERT_TRUE(Lit::peek(Cursor(tokens.range(), Span::call_site())));
  Arena arena;
  Result<const Lit*> lit = parse_lit(tokens, arena);
  ASSERT_TRUE(lit.ok()) << lit.error().message();
  EXPECT_NE(form<LitInt>(*lit).minus, nullptr);
  EXPECT_TRUE((*lit)->tokens.begin->is_group(Delimiter::None));

  TokenStream text = with_fragments("$", {"\"x\""});
  EXPECT_TRUE(LitStr::peek(Cursor(text.range(), Span::call_site())));
  EXPECT_EQ((*parse_tokens(text, arena, &LitStr::parse))->value, "x");
}

// A minus counts only before a number, and visible parentheses are not looked through as an
// invisible group is. Peek and parse must agree on each source.
TEST(Lit, RejectsWhatIsNoLiteral) {
  for (const char* source : {"x", "-x", "-\"a\"", "(1)"}) {
    TokenStream tokens = lex_ok(source);
    EXPECT_FALSE(Lit::peek(Cursor(tokens.range(), Span::call_site()))) << source;
    Arena arena;
    Result<const Lit*> lit = parse_lit(tokens, arena);
    ASSERT_FALSE(lit.ok()) << source;
    EXPECT_EQ(lit.error().message(), "expected literal") << source;
  }
}

// The C interface may carry literal text that no compiler lexes; found by
// fuzzing, where `b` alone was read past its end.
TEST(Lit, RejectsLiteralTextOfNoKnownForm) {
  // An empty text, prefixes and hashes that lead to no quote, a bare word, and quotes under a
  // prefix without such a form: `b#""` lacks the `r`, and there is no `c'x'` character.
  for (const char* text : {"", "b", "c", "r", "br", "cr", "r#", "br##", "b#\"\"", "c'x'", "x"}) {
    TokenStream tokens;
    tokens.push_literal(text, Span::input(1));
    Arena arena;
    Result<const Lit*> lit = parse_lit(tokens, arena);
    ASSERT_FALSE(lit.ok()) << text;
    EXPECT_EQ(lit.error().message(), "expected literal") << text;
    EXPECT_FALSE(LitStr::peek(Cursor(tokens.range(), Span::call_site()))) << text;
  }
}

struct BadEscape {
  const char* text;  // as the literal is written
  const char* message;
};

class EscapeErrors : public testing::TestWithParam<BadEscape> {};

// The error carries the span of the whole literal, not of the escape inside it.
TEST_P(EscapeErrors, PointAtTheLiteral) {
  // Built by hand: the lexer rejects these before they reach a parser.
  TokenStream tokens;
  tokens.push_literal(GetParam().text, Span::input(9));
  Arena arena;
  Result<const Lit*> lit = parse_lit(tokens, arena);
  ASSERT_FALSE(lit.ok());
  EXPECT_EQ(lit.error().message(), GetParam().message);
  EXPECT_EQ(lit.error().start(), Span::input(9));
}

INSTANTIATE_TEST_SUITE_P(
    Literals, EscapeErrors,
    testing::Values(BadEscape{R"("\q")", "unknown character escape"},
                    BadEscape{R"("\x4")", "invalid hex escape"},
                    BadEscape{R"("\xg0")", "invalid hex escape"},
                    BadEscape{R"("\x80")", "out of range hex escape"},
                    BadEscape{R"('\xff')", "out of range hex escape"},
                    BadEscape{R"("\u00e9")", "invalid unicode escape"},
                    BadEscape{R"("\u{}")", "invalid unicode escape"},
                    BadEscape{R"("\u{1234567}")", "invalid unicode escape"},
                    BadEscape{R"("\u{e9")", "invalid unicode escape"},
                    BadEscape{R"("\u{d800}")", "invalid unicode character escape"},
                    BadEscape{R"("\u{110000}")", "invalid unicode character escape"},
                    BadEscape{R"(b"\u{e9}")", "unicode escape in byte string"},
                    BadEscape{"b\"\xc3\xa9\"", "non-ASCII character in byte literal"},
                    BadEscape{"br\"\xc3\xa9\"", "non-ASCII character in byte literal"},
                    BadEscape{R"(c"a\0b")",
                              "null characters in C string literals are not supported"},
                    BadEscape{R"('ab')", "character literal may only contain one codepoint"},
                    BadEscape{R"('')", "empty character literal"},
                    BadEscape{R"(b'ab')", "byte literal must be one byte"}));

}  // namespace
}  // namespace vexil::syntax
