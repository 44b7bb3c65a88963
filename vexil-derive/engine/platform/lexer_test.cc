/*
 * Checks the lexer's tokens, numbering, byte ranges and errors, largely through tables of short
 * Rust snippets with the expected outcome beside each. Accepted source is compared as printed
 * text, which shows what the tokens say, and through `shape`, which shows the kinds, joint spacing
 * and nesting that printing can blur. Rejected source is compared by message and by the span the
 * error names. The range tests go one step further and cut the bytes under a span back out of the
 * source. The last tests cover `lex_ok`, the helper used where a snippet has to lex.
 */
#include "platform/lexer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/print.h"
#include "platform/test_util.h"

namespace vexil {
namespace {

// One letter per tree in preorder: `i` identifier, `r` raw identifier, `l`
// literal, `p` alone and `j` joint punctuation, a group as its delimiters.
std::string shape(TokenRange range) {
  std::string out;
  // `next` steps over a group together with its contents, so the walk stays on one level and the
  // recursion below writes the inner trees once.
  for (const TokenTree* t = range.begin; t != range.end; t = t->next()) {
    switch (t->kind) {
      case TokenKind::Ident:
        out += t->raw ? 'r' : 'i';
        break;
      case TokenKind::Literal:
        out += 'l';
        break;
      case TokenKind::Punct:
        out += t->spacing == Spacing::Joint ? 'j' : 'p';
        break;
      case TokenKind::Group: {
        // The cast enumerator is the index, so the rows must keep the order of `Delimiter`. Three
        // chars a row leave room for the literal's terminating null.
        static constexpr char kDelims[][3] = {"()", "{}", "[]", "<>"};  // by Delimiter
        const char* d = kDelims[static_cast<int>(t->delimiter)];
        // The group's own contents go between its delimiters: `2.max(3)` gives `lpi`, then `(`,
        // `l` from the inner call, and `)`.
        out += d[0] + shape(TokenRange::inside(*t)) + d[1];
        break;
      }
    }
  }
  return out;
}

// One accepted snippet with both views of its tokens. String views keep the struct a literal type,
// so the tables can be constexpr.
struct LexCase {
  std::string_view source;
  std::string_view printed;
  std::string_view shape;
};

TEST(Lexer, TokensAsTheCompilerPresentsThem) {
  static constexpr LexCase kCases[] = {
      {"pub struct S;", "pub struct S ;", "iiip"},
      {"a::b", "a :: b", "ijpi"},
      {"x+=1", "x += 1", "ijpl"},
      {"a->b=>c", "a -> b => c", "ijpijpi"},
      // Only a directly following punctuation character joins; a comment
      // is space, and a lifetime or character literal is no punctuation.
      {"+ +", "+ +", "pp"},
      {"+/**/+ -//c\n-", "+ + - -", "pppp"},
      {"&'a T", "& 'a T", "pjii"},
      {"=='x'", "== 'x'", "jpl"},
      {"<'static, '_>", "< 'static , '_ >", "pjipjip"},
      {"$x #y @z ~w ?v", "$ x # y @ z ~ w ? v", "pipipipipi"},
      // Raw identifiers keep their text without `r#`; `_` is an identifier.
      {"r#type r#a _ _x", "r#type r#a _ _x", "rrii"},
      {"größe 日本語 é_1 x·y", "größe 日本語 é_1 x·y", "iiii"},
      // Literals keep their text, prefix and suffix included.
      {R"("a\"b\n" "x"suffix)", R"("a\"b\n" "x"suffix)", "ll"},
      {R"(r"a\" r#"a"b"# r##"x"#"##)", R"(r"a\" r#"a"b"# r##"x"#"##)", "lll"},
      {R"(b'x' b"a\xff" br"a" br#"a"# c"\u{e9}" cr"x")",
       R"(b'x' b"a\xff" br"a" br#"a"# c"\u{e9}" cr"x")", "llllll"},
      {R"('a' '\n' '\'' '"' '\u{1F600}' 'é' '\x7f'u8)",
       R"('a' '\n' '\'' '"' '\u{1F600}' 'é' '\x7f'u8)", "lllllll"},
      {"\"multi\\\n    line\" \"raw\nnewline\"", "\"multi\\\n    line\" \"raw\nnewline\"", "ll"},
      {"b r c br cr rb", "b r c br cr rb", "iiiiii"},
      {"0 123 1_000i64 0x1f 0xffu8 0o17 0b1010_u8", "0 123 1_000i64 0x1f 0xffu8 0o17 0b1010_u8",
       "lllllll"},
      {"1.0 1.0f32 1e3 1.5e-3 1E+3_f64 0e0 2.", "1.0 1.0f32 1e3 1.5e-3 1E+3_f64 0e0 2.", "lllllll"},
      // `.` after digits starts a fraction only before neither a `.` nor an
      // identifier, so tuple fields and ranges split where rustc splits.
      {"x.0.1", "x . 0.1", "ipl"},
      {"x.0 .1", "x . 0 . 1", "iplpl"},
      {"1.0.1", "1.0 . 1", "lpl"},
      {"1.e3", "1 . e3", "lpi"},
      {"2.max(3)", "2 . max (3)", "lpi(l)"},
      {"0..2", "0 .. 2", "ljpl"},
      {"0x1e3", "0x1e3", "l"},
      // Groups nest, and their contents print without padding.
      {"f(a, [b; 2], {c}) ()", "f (a , [b ; 2] , {c}) ()", "i(ip[ipl]p{i})()"},
      // Whitespace of every kind, plain comments included, separates only.
      {"a\t\r\n\v\fb\u2028c /* x /* nested */ */ d // e\nf", "a b c d f", "iiiii"},
      {"//// not doc\n/**/ /***/ /*** not doc */ x", "x", "i"},
  };
  for (const LexCase& c : kCases) {
    // The cases share the checks below, so a failure has to name the snippet it came from.
    SCOPED_TRACE(c.source);
    TokenStream s = lex_ok(c.source);
    EXPECT_EQ(print(s), c.printed);
    EXPECT_EQ(shape(s.range()), c.shape);
  }
}

// `'a 'static` must give four trees, a quote and a word for each lifetime. The quote is joint
// although an identifier follows it, which is how a lifetime differs from a lone quote.
TEST(Lexer, LifetimesAreAJointQuoteAndAnIdentifier) {
  TokenStream s = lex_ok("'a 'static");
  const auto& t = s.trees();
  // Fatal on a wrong count, as the checks below index up to `t[3]`.
  ASSERT_EQ(t.size(), 4u);
  EXPECT_TRUE(t[0].is_punct('\''));
  EXPECT_EQ(t[0].spacing, Spacing::Joint);
  EXPECT_TRUE(t[1].is_word("a"));
  EXPECT_TRUE(t[3].is_word("static"));
}

// The snippet numbers as follows: `a` is 1, the outer group 2 with delimiters 3 and 4, `b` 5, the
// inner group 6 with 7 and 8, `c` 9, the quote 10 and `d` 11. Origins count trees instead, so they
// run from 0 to 6.
TEST(Lexer, NumbersTreesAndSpansInPreorder) {
  Result<TokenStream> s = lex("a (b [c]) 'd");
  ASSERT_TRUE(s.ok());
  const auto& t = s->trees();
  ASSERT_EQ(t.size(), 7u);
  for (uint32_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].origin, i);
  // A group takes three spans, its own and its delimiters', before its contents.
  EXPECT_EQ(t[0].span, Span::input(1));
  EXPECT_EQ(t[1].span, Span::input(2));
  EXPECT_EQ(t[1].open, Span::input(3));
  EXPECT_EQ(t[1].close, Span::input(4));
  EXPECT_EQ(t[2].span, Span::input(5));
  EXPECT_EQ(t[3].open, Span::input(7));
  EXPECT_EQ(t[4].span, Span::input(9));
  EXPECT_EQ(t[5].span, Span::input(10));  // the lifetime's quote
  EXPECT_EQ(t[6].span, Span::input(11));
  // A group's size counts itself and all it holds: the outer one has itself, `b`, the inner group
  // and `c`, the inner one itself and `c`.
  EXPECT_EQ(t[1].size, 4u);
  EXPECT_EQ(t[3].size, 2u);
}

// Comparing addresses rather than characters tells a borrowed text from an equal copy. The source
// is a named string so that it lives through the checks.
TEST(Lexer, TextBorrowsFromTheSource) {
  std::string source = "name \"lit\"";
  Result<TokenStream> s = lex(source);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->trees()[0].text.data(), source.data());
  // The literal starts at byte 5, after `name` and the space, so its text includes the opening
  // quote.
  EXPECT_EQ(s->trees()[1].text.data(), source.data() + 5);
}

struct DocCase {
  std::string_view source;
  std::string_view attribute;  // as written by hand
};

// The comment's text becomes a string literal's value: its markers go, the leading space stays,
// and quotes, backslashes, tabs and newlines come out escaped. A line comment also drops its line
// ending, so `///x\r\n` documents just `x`.
TEST(Lexer, DocCommentsBecomeDocAttributes) {
  static constexpr DocCase kCases[] = {
      {"/// Hello.", R"(#[doc = " Hello."])"},
      {"///x\r\n", R"(#[doc = "x"])"},
      {"///", R"(#[doc = ""])"},
      {"//! Inner", R"(#![doc = " Inner"])"},
      {"/** Block */", R"(#[doc = " Block "])"},
      {"/** a /* nested */ b */", R"(#[doc = " a /* nested */ b "])"},
      {"/*! Inner\n  block */", R"(#![doc = " Inner\n  block "])"},
      {"/*!*/", R"(#![doc = ""])"},
      {R"(/// "quoted" \ and	tab)", R"(#[doc = " \"quoted\" \\ and\ttab"])"},
  };
  for (const DocCase& c : kCases) {
    SCOPED_TRACE(c.source);
    TokenStream s = lex_ok(c.source);
    // The table writes `#[doc`, but `print` puts a space after a lone `#`, so the expected side is
    // brought to the printed form before comparing.
    EXPECT_EQ(print(s), printed(c.attribute));
  }
}

// An inner doc comment makes six trees and eight spans, an outer one five trees and seven spans,
// having no `!`. The `#` is joint before `!` and alone before the group, hence `jp[` and then
// `p[`.
TEST(Lexer, DocAttributesAreNumberedAndSpacedAsTheCompilerDoes) {
  Result<TokenStream> s = lex("//! i\n/// o\nx");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(shape(s->range()), "jp[ipl]p[ipl]i");
  const auto& t = s->trees();
  // `#`, `!`, the group's three spans, `doc`, `=` and the literal.
  EXPECT_EQ(t[5].span, Span::input(8));
  // Tree 6 is the `#` of the second comment; its number follows straight on from the first
  // comment's literal.
  EXPECT_EQ(t[6].span, Span::input(9));
  EXPECT_EQ(t.back().origin, t.size() - 1);
  // The escaped, quoted text stands nowhere in the source, so the stream has to keep it itself.
  EXPECT_TRUE(t[5].owned);
}

// One rejected snippet; the tests of malformed tokens and of unbalanced delimiters share this
// type.
struct ErrorCase {
  std::string_view source;
  std::string_view message;
  uint32_t span;  // input span the error points at
};

// A bad token is reported at the number it would have taken: in `a "abc` the identifier has 1, so
// the string gets 2. An unterminated comment and invalid UTF-8 are counted the same way, although
// they would yield no token.
TEST(Lexer, ReportsMalformedTokensAtTheirSpan) {
  static constexpr ErrorCase kCases[] = {
      {R"(a "abc)", "unterminated double quote string", 2},
      {R"(b"abc)", "unterminated double quote byte string", 1},
      {R"(c"a\)", "unterminated double quote c string", 1},
      {R"(r#"abc")", "unterminated raw string", 1},
      {R"(r##"abc"#)", "unterminated raw string", 1},
      {"r#1", "found invalid character; only `#` is allowed in raw string delimitation: 1", 1},
      {"'ab'", "character literal may only contain one codepoint", 1},
      {"'@@'", "character literal may only contain one codepoint", 1},
      {"''", "empty character literal", 1},
      {"'''", "character constant must be escaped: `'`", 1},
      {"'\t'", "character constant must be escaped: `\\t`", 1},
      {"'\n'", "character constant must be escaped: `\\n`", 1},
      {"'@\n'", "unterminated character literal", 1},
      {"'", "unterminated character literal", 1},
      {"b'ab'", "byte literal may only contain one byte", 1},
      {"b'é'", "non-ASCII character in byte literal", 1},
      {"'1a", "lifetimes cannot start with a number", 1},
      {R"("\q")", "unknown character escape: `q`", 1},
      {R"("\x8")", "numeric character escape is too short", 1},
      {R"("\x80")", "out of range hex escape", 1},
      {R"('\xff')", "out of range hex escape", 1},
      {R"("\u41")", "incorrect unicode escape sequence", 1},
      {R"("\u{41")", "unterminated unicode escape", 1},
      {R"("\u{}")", "empty unicode escape", 1},
      {R"("\u{_1}")", "invalid start of unicode escape: `_`", 1},
      {R"("\u{1234567}")", "overlong unicode escape", 1},
      {R"("\u{D800}")", "invalid unicode character escape", 1},
      {R"("\u{110000}")", "invalid unicode character escape", 1},
      {R"(b"\u{41}")", "unicode escape in byte string", 1},
      {R"(b"é")", "non-ASCII character in byte string literal", 1},
      {R"(br"é")", "non-ASCII character in raw byte string literal", 1},
      {R"(c"a\0")", "null characters in C string literals are not supported", 1},
      {R"(c"\x00")", "null characters in C string literals are not supported", 1},
      {R"(c"\u{0}")", "null characters in C string literals are not supported", 1},
      {"0x", "no valid digits found for number", 1},
      {"0b_", "no valid digits found for number", 1},
      {"0b102", "invalid digit for a base 2 literal", 1},
      {"0o8", "invalid digit for a base 8 literal", 1},
      {"1e", "expected at least one digit in exponent", 1},
      {"1.0e+_", "expected at least one digit in exponent", 1},
      {"0x1.0", "hexadecimal float literal is not supported", 1},
      {"0b1e3", "binary float literal is not supported", 1},
      {"x /* a /* b */", "unterminated block comment", 2},
      {"/** a", "unterminated block doc-comment", 1},
      {"a \\", "unknown start of token: \\", 2},
      {"\x01", "unknown start of token: \x01", 1},
      {"€", "unknown start of token: €", 1},
      {"😀", "unknown start of token: 😀", 1},
      {"a \xEF\xBB\xBF", "unknown start of token: \xEF\xBB\xBF", 2},  // a byte-order mark
      {"a\xff", "invalid UTF-8 in source", 2},
      {"\"\xc0\x80\"", "invalid UTF-8 in source", 1},
      {"x /// \xe2\x80", "invalid UTF-8 in source", 2},
  };
  for (const ErrorCase& c : kCases) {
    SCOPED_TRACE(c.source);
    Result<TokenStream> s = lex(c.source);
    // Fatal because there is no error to read if the snippet lexes. It leaves the whole test, so
    // the cases after it do not run.
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message(), c.message);
    EXPECT_EQ(s.error().start(), Span::input(c.span));
  }
}

// These names are refused after `r#` even though `_` by itself lexes as an identifier and `r#type`
// is accepted.
TEST(Lexer, RejectsRawIdentifiersThatCannotBeRaw) {
  for (std::string_view name : {"_", "crate", "self", "super", "Self"}) {
    Result<TokenStream> s = lex("r#" + std::string(name));
    ASSERT_FALSE(s.ok()) << name;
    EXPECT_EQ(s.error().message(), "`" + std::string(name) + "` cannot be a raw identifier");
  }
}

// The spans follow from a group taking its three numbers when it opens. In `{ x (a } }` the brace
// has 1 to 3, `x` 4 and the parenthesis 5 to 7, so the wrong `}` is reported at 7, the closing
// span already set aside for it. In `[(a)` the bracket's opening delimiter is 2.
TEST(Lexer, ReportsUnbalancedDelimiters) {
  static constexpr ErrorCase kCases[] = {
      // At the closing delimiter of the group that the wrong one would close.
      {"(a]", "mismatched closing delimiter: `]`", 3},
      {"{ x (a } }", "mismatched closing delimiter: `}`", 7},
      // Where the stray delimiter would be the next token.
      {"a)", "unexpected closing delimiter: `)`", 2},
      {"(a)}", "unexpected closing delimiter: `}`", 5},
      // At the opening delimiter of the innermost unclosed group.
      {"[(a)", "this file contains an unclosed delimiter", 2},
      {"f(a, {b}", "this file contains an unclosed delimiter", 3},
  };
  for (const ErrorCase& c : kCases) {
    SCOPED_TRACE(c.source);
    Result<TokenStream> s = lex(c.source);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message(), c.message);
    EXPECT_EQ(s.error().start(), Span::input(c.span));
  }
}

// The source text under each span from 1 on, joined with `|`.
std::string located(std::string_view source) {
  std::vector<SourceRange> ranges;
  Result<TokenStream> s = lex_with_ranges(source, ranges);
  // Not fatal, since the ASSERT macros need a function returning void and this one returns a
  // string.
  EXPECT_TRUE(s.ok());
  std::string out;
  // Spans count from 1, so entry 0 belongs to no token and is passed over.
  for (size_t i = 1; i < ranges.size(); ++i) {
    if (i > 1) out += '|';
    // `substr` takes a length, while a range holds its end.
    out += source.substr(ranges[i].begin, ranges[i].end - ranges[i].begin);
  }
  return out;
}

struct RangeCase {
  std::string_view source;
  std::string_view located;
};

// In `f(x, [y])` the spans give `f`, the group whole, its two delimiters, `x`, the comma, and then
// the inner group in the same order. The closing delimiter thus comes before the contents, unlike
// in the source.
TEST(LexWithRanges, PointsEverySpanAtItsBytes) {
  static constexpr RangeCase kCases[] = {
      {"pub  struct\tS;", "pub|struct|S|;"},
      {"a::b", "a|:|:|b"},
      // A group: its whole text, its delimiters, then its contents.
      {"f(x, [y])", "f|(x, [y])|(|)|x|,|[y]|[|]|y"},
      {"{\n  a\n}", "{\n  a\n}|{|}|a"},
      {"&'a T", "&|'|a|T"},
      {"r#type größe", "r#type|größe"},
      {R"("s"u8 r#"x"# 'c' b'b' 1.5e3)", R"("s"u8|r#"x"#|'c'|b'b'|1.5e3)"},
      {"/* a /* b */ */ z // c\nw", "z|w"},
      // Every token of a doc comment's attribute stands on the comment.
      {"/// d\nx", "/// d|/// d|/// d|/// d|/// d|/// d|/// d|x"},
      {"/** b */ //! i\r\n",
       "/** b */|/** b */|/** b */|/** b */|/** b */|/** b */|/** b */|"
       "//! i|//! i|//! i|//! i|//! i|//! i|//! i|//! i"},
  };
  for (const RangeCase& c : kCases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(located(c.source), c.located);
  }
}

// One rejected snippet and the text its error should point at.
struct RangeErrorCase {
  std::string_view source;
  std::string_view at;  // the source under the error's span
};

// An error covers the offending character or delimiter, not the rest of the source: the opening
// quote of an unterminated string, or all three bytes of `€`. Ranges count bytes, so the `(` after
// `fn größe` begins at 10, not 8, as `ö` and `ß` take two bytes each.
TEST(LexWithRanges, PointsAnErrorAtTheOffendingCharacter) {
  static constexpr RangeErrorCase kCases[] = {
      {"a \"abc", "\""}, {"x 'ab'", "'"}, {"a  )", ")"},        {"(a  ]", "]"}, {"[ (a)", "["},
      {"a €", "€"},      {"x /* a", "/"}, {"fn größe(\n", "("}, {"a \\", "\\"},
  };
  for (const RangeErrorCase& c : kCases) {
    SCOPED_TRACE(c.source);
    std::vector<SourceRange> ranges;
    Result<TokenStream> s = lex_with_ranges(c.source, ranges);
    ASSERT_FALSE(s.ok());
    uint32_t span = s.error().start().a;
    // Indexing a vector past its end is undefined, so an error without a recorded range must stop
    // the test here.
    ASSERT_LT(span, ranges.size());
    SourceRange r = ranges[span];
    EXPECT_EQ(c.source.substr(r.begin, r.end - r.begin), c.at);
  }
}

TEST(LexOk, OutlivesItsSource) {
  TokenStream copy;
  {
    // The source is a temporary that is gone when this statement ends, so the stream's text cannot
    // lie in it.
    TokenStream s = lex_ok(std::string("fn r#f(x: &'a str) -> \"lit\" /// doc\n"));
    // The copy is printed after `s` is destroyed too, so it must not depend on that object staying
    // alive.
    copy = s;
  }
  EXPECT_EQ(print(copy), "fn r#f (x : & 'a str) -> \"lit\" # [doc = \" doc\"]");
}

// The macro wants exactly one nonfatal failure with this text in its message. `lex_ok` must report
// it and then return an empty stream, or the inner EXPECT_TRUE would add a second failure.
TEST(LexOk, FailsTheTestOnALexError) {
  EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(lex_ok("\"open").empty()),
                          "unterminated double quote string");
}

}  // namespace
}  // namespace vexil
