/*
 * Checks what template expansion writes, which spans the tokens carry, how malformed text is
 * reported and which binding mistakes an assert stops, along with the identifiers and literals
 * used as values. Tests that go through expand() print the stream and compare it with the expected
 * Rust passed through printed(), so the layout of the text does not matter. A later part is a
 * small reader of C++ source: it blanks comments, collects template literals, then finds quote()
 * calls and compares the names they bind with the template's holes. That reader runs over the
 * whole engine directory, this file included.
 */
#include "platform/quote.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ident.h"
#include "platform/print.h"
#include "platform/test_util.h"

// A syntax node outside the engine's namespace, as nodes of other modules are.
namespace elsewhere {
struct Node {
  vexil::Ident name;
  // The leading `&` marks output that came through this method: `x` in a node prints as `&x`,
  // while a bare identifier would print as `x`.
  void to_tokens(vexil::TokenStream& out) const {
    out.push_punct('&', vexil::Spacing::Alone, vexil::Span::call_site());
    name.to_tokens(out);
  }
};
}  // namespace elsewhere

namespace vexil {
namespace {

using detail::TemplateError;

// Runs a template with call-site spans and returns only the printed text, so tests that look at
// spans or single trees call quote() themselves. Temporaries in the binding list live until the
// calling expression ends, which is long enough for the expansion.
std::string expand(TemplateRef code, std::initializer_list<Binding> bindings = {}) {
  TokenStream out;
  quote(out, Span::call_site(), code, bindings);
  return print(out);
}

Ident ident(std::string text, Span span = Span::call_site()) {
  return Ident{std::move(text), false, span};
}

constexpr Template kDisplayImpl{R"(
  #[allow(unused_qualifications)]
  #[automatically_derived]
  impl #impl_generics ::core::fmt::Display for #ty #ty_generics #where_clause {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result { #body }
  })"};

TEST(Quote, ExpandsAnImplAsWritten) {
  TokenStream impl_generics = lex_ok("<'a, T: Clone>");
  TokenStream ty_generics = lex_ok("<'a, T>");
  TokenStream where_clause = lex_ok("where T: ::core::fmt::Debug");
  TokenStream body = lex_ok(R"(__formatter.write_str("bad"))");
  EXPECT_EQ(expand(kDisplayImpl, {{"impl_generics", impl_generics},
                                  {"ty", ident("ParseError")},
                                  {"ty_generics", ty_generics},
                                  {"where_clause", where_clause},
                                  {"body", body}}),
            printed(R"(
              #[allow(unused_qualifications)]
              #[automatically_derived]
              impl<'a, T: Clone> ::core::fmt::Display for ParseError<'a, T>
              where T: ::core::fmt::Debug {
                fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
                  __formatter.write_str("bad")
                }
              })"));
}

// An optional without a value still counts as a binding: its hole is filled with nothing, and the
// tokens around it stay, so the function body comes out as `{}`. `name` holds a value and prints
// like a plain identifier.
TEST(Quote, EmptyOptionalsPrintNothing) {
  std::optional<TokenStream> none;
  std::optional<Ident> name = ident("E");
  EXPECT_EQ(expand(kDisplayImpl, {{"impl_generics", none},
                                  {"ty", name},
                                  {"ty_generics", none},
                                  {"where_clause", none},
                                  {"body", none}}),
            printed(R"(
              #[allow(unused_qualifications)]
              #[automatically_derived]
              impl ::core::fmt::Display for E {
                fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {}
              })"));
}

// Hole-free templates come out exactly as the lexer reads the same text.
constexpr char kPathsText[] = "::core::option::Option::Some(x) <T>::f";
// Arrows, `&&` and `||` stand beside a lone `!`, so the comparison covers the spacing of
// neighbouring puncts as well as their characters.
constexpr char kArrowsText[] = "fn f() -> T { match x { _ => a && b || !c } }";
// Each quote mark here starts a lifetime, some of them right before a comma or `>`. A closing
// quote would make it a character literal, which templates reject.
constexpr char kLifetimesText[] = "&'a T, &'_ U, Formatter<'_>, 'static, 'workaround";
constexpr char kAttributesText[] = R"(#[doc = "x\"y"] #![allow(dead_code)] #[a(b, c = 0)])";
constexpr char kJointsText[] = "a += 1; b..=c; x?.y; *&mut z; $e; @ ~ ^ % / -1";
// `r#type` must come through as a raw identifier, although other prefixes before a `"` are errors
// in a template. In `"a\\"` the second backslash is the escaped one, so the quote after it does
// end the string.
constexpr char kRawAndLiteralsText[] = R"(r#type r#match 0 42u8 0x1f "" "a\\" _)";
// Empty groups and groups directly inside others, so that the recorded size of each group is
// compared at several depths.
constexpr char kNestedText[] = "{ ( [ { } ] ) [ ( ) ] } ()";
// These are built from named arrays so that the same text can also go to the lexer in the test.
// The source scan further down passes them by, because no string literal follows the brace.
constexpr Template kPaths{kPathsText};
constexpr Template kArrows{kArrowsText};
constexpr Template kLifetimes{kLifetimesText};
constexpr Template kAttributes{kAttributesText};
constexpr Template kJoints{kJointsText};
constexpr Template kRawAndLiterals{kRawAndLiteralsText};
constexpr Template kNested{kNestedText};

// Compares the two streams tree by tree on everything but spans and origins, which depend on where
// the tokens came from.
TEST(Quote, TemplateTokensMatchTheLexer) {
  struct Case {
    TemplateRef code;
    std::string_view rust;
  };
  const Case cases[] = {
      {kPaths, kPathsText},         {kArrows, kArrowsText},
      {kLifetimes, kLifetimesText}, {kAttributes, kAttributesText},
      {kJoints, kJointsText},       {kRawAndLiterals, kRawAndLiteralsText},
      {kNested, kNestedText},
  };
  for (const Case& c : cases) {
    TokenStream out;
    quote(out, Span::call_site(), c.code);
    TokenStream lexed = lex_ok(c.rust);
    // Stops the test on a difference in length, because the loop below uses one index for both
    // streams.
    ASSERT_EQ(out.trees().size(), lexed.trees().size()) << c.rust;
    for (size_t i = 0; i < out.trees().size(); ++i) {
      const TokenTree& got = out.trees()[i];
      const TokenTree& want = lexed.trees()[i];
      EXPECT_EQ(got.kind, want.kind) << c.rust << " at " << i;
      EXPECT_EQ(got.ch, want.ch) << c.rust << " at " << i;
      EXPECT_EQ(got.spacing, want.spacing) << c.rust << " at " << i;
      EXPECT_EQ(got.raw, want.raw) << c.rust << " at " << i;
      EXPECT_EQ(got.delimiter, want.delimiter) << c.rust << " at " << i;
      EXPECT_EQ(got.size, want.size) << c.rust << " at " << i;
      EXPECT_EQ(got.text, want.text) << c.rust << " at " << i;
    }
  }
}

// The three holes are a type path, a name outside the braces and a literal inside them, so kept
// spans are checked both at the top level and within a group.
constexpr Template kSpanned{"impl From<#ty> for #name { const N: u8 = #n; }"};

TEST(Quote, TemplateTokensTakeTheGivenSpanAndValuesKeepTheirOwn) {
  const Span at = Span::input(40);
  TokenStream ty = lex_ok("io::Error");
  TokenStream out;
  quote(out, at, kSpanned,
        {{"ty", ty},
         {"name", ident("E", Span::input(7))},
         {"n", Literal::unsuffixed(0, Span::input(8))}});
  ASSERT_EQ(print(out), printed("impl From<io::Error> for E { const N: u8 = 0; }"));
  // Trees lie in one flat list with a group ahead of its contents. `impl From <` takes 0 to 2, the
  // four trees of `io::Error` 3 to 6, `>` and `for` 7 and 8, `E` 9, the brace group 10, `const N :
  // u8 =` 11 to 15, the literal 16 and `;` 17.
  TokenSlice t = out.trees();
  for (size_t i = 0; i < ty.trees().size(); ++i) {
    EXPECT_EQ(t[3 + i].span, ty.trees()[i].span);
    EXPECT_EQ(t[3 + i].origin, ty.trees()[i].origin);
  }
  EXPECT_EQ(t[9].span, Span::input(7));
  EXPECT_EQ(t[16].span, Span::input(8));
  // These are the places written by the template itself. Adding or removing a token in kSpanned,
  // or a tree in `ty`, shifts the numbers here and in the checks above.
  for (size_t i : {0, 1, 2, 7, 8, 10, 11, 12, 13, 14, 15, 17}) {
    EXPECT_EQ(t[i].span, at) << i;
    EXPECT_EQ(t[i].origin, kNoOrigin) << i;
  }
  // A group has spans for its two delimiters besides its own, and all of them take the span given
  // to quote().
  EXPECT_TRUE(t[10].open == at && t[10].close == at);
}

// A punct before a hole is alone whatever the hole holds, as it is before
// an identifier in the expected text.
constexpr Template kBeforeHoles{"&#ty, <#ty>::f, *#(#items),*"};

// In the template `&`, `<` and `*` touch the `#` that follows, which is no token of the output and
// must not count as a neighbour. The `*` before the repetition stands outside it, so it is written
// once: `*a, b`, not `*a, *b`.
TEST(Quote, PunctBeforeAHoleIsAlone) {
  Ident ty = ident("T");
  std::vector<Ident> items = {ident("a"), ident("b")};
  EXPECT_EQ(expand(kBeforeHoles, {{"ty", ty}, {"items", items}}), printed("&T, <T>::f, *a, b"));
}

// Names that start one another, the shorter last in the text, and a hole
// right before another and at the very end.
constexpr Template kPrefixNames{"#abc #a, #ab(#a#ab) #ab"};

// If a lookup settled for a common start, `#abc` would take the value of `a` whenever that binding
// came first and print `x` where `z` belongs. Trying three orders keeps a lucky order from hiding
// this.
TEST(Quote, HolesAreMatchedByTheirWholeNameInAnyOrderOfBindings) {
  Ident x = ident("x"), y = ident("y"), z = ident("z");
  const std::string want = printed("z x, y(x y) y");
  EXPECT_EQ(expand(kPrefixNames, {{"a", x}, {"ab", y}, {"abc", z}}), want);
  EXPECT_EQ(expand(kPrefixNames, {{"abc", z}, {"ab", y}, {"a", x}}), want);
  EXPECT_EQ(expand(kPrefixNames, {{"ab", y}, {"abc", z}, {"a", x}}), want);
}

// A token between `)` and `*` is a separator and is written between elements only, so no comma
// follows the last field.
constexpr Template kFieldList{"{ #(#name: #ty),* }"};
// Here the `;` is inside the repetition, so it belongs to each element, the last one included.
constexpr Template kStatements{"#(let #name = #value;)*"};
constexpr Template kArms{"match self { #(Self::#name { .. } => #text,)* }"};
// One name fills two holes per element, the second in a nested group. Both must show the same
// element: `(a, [a])`, then `(b, [b])`.
constexpr Template kInGroups{"(#((#name, [#name]))|*)"};

TEST(Quote, RepetitionsExpandEachElementInTurn) {
  std::vector<Ident> names = {ident("a"), ident("b"), ident("c")};
  std::vector<TokenStream> types;
  for (const char* ty : {"u8", "Vec<T>", "&'a str"}) types.push_back(lex_ok(ty));
  std::array<Literal, 3> values = {Literal::unsuffixed(0, {}), Literal::string("b\"", {}),
                                   Literal::unsuffixed(10, {})};
  // The empty entry in the middle still counts as an element. Its arm is written with nothing
  // after `=>`, and the list keeps the length of `names`, as lists in one repetition must.
  std::vector<std::optional<Literal>> texts = {values[1], std::nullopt, values[0]};

  // `Vec<T>` was lexed alone, so its `>` stays alone before the separator.
  EXPECT_EQ(expand(kFieldList, {{"name", names}, {"ty", types}}),
            printed("{ a: u8, b: Vec<T> , c: &'a str }"));
  EXPECT_EQ(expand(kStatements, {{"name", names}, {"value", values}}),
            printed(R"(let a = 0; let b = "b\""; let c = 10;)"));
  EXPECT_EQ(
      expand(kArms, {{"name", names}, {"text", texts}}),
      printed(
          R"(match self { Self::a { .. } => "b\"", Self::b { .. } => , Self::c { .. } => 0, })"));
  EXPECT_EQ(expand(kInGroups, {{"name", names}}), printed("((a, [a]) | (b, [b]) | (c, [c]))"));
}

// With no elements neither the body nor the separator is written, and with one element only the
// body is. The delimiters around the repetition belong to the template and stay, giving `{}` and
// `()`.
TEST(Quote, ShortRepetitionsHaveNoSeparator) {
  std::vector<Ident> none;
  std::vector<Ident> one = {ident("a")};
  std::vector<TokenStream> no_types;
  std::vector<TokenStream> one_type = {lex_ok("u8")};
  EXPECT_EQ(expand(kFieldList, {{"name", none}, {"ty", no_types}}), printed("{}"));
  EXPECT_EQ(expand(kFieldList, {{"name", one}, {"ty", one_type}}), printed("{ a: u8 }"));
  EXPECT_EQ(expand(kInGroups, {{"name", none}}), printed("()"));
}

constexpr Template kTrees{"f(#tree) + #range"};

TEST(Quote, InterpolatesTreesAndRangesWhole) {
  TokenStream input = lex_ok("(a, [b]) c d");
  const TokenTree& group = input.trees()[0];
  // next() steps over the group together with its contents, so the range starts at `c` and runs to
  // the end of the input. A step of one tree would land on the `a` inside the parentheses.
  TokenRange rest{group.next(), input.range().end};
  EXPECT_EQ(expand(kTrees, {{"tree", group}, {"range", rest}}), printed("f((a, [b])) + c d"));
}

constexpr Template kNodes{"#node; #(#nodes)* #maybe #none"};

TEST(Quote, InterpolatesValuesThatPrintThemselves) {
  using elsewhere::Node;
  Node node{ident("x")};
  std::vector<Node> nodes = {Node{ident("y")}, Node{ident("z")}};
  std::optional<Node> maybe = Node{ident("w")}, none;
  EXPECT_EQ(expand(kNodes, {{"node", node}, {"nodes", nodes}, {"maybe", maybe}, {"none", none}}),
            printed("&x; &y &z &w"));
}

constexpr Template kBoth{"#names #(#names)*"};

// One binding fills both holes. The first stands outside a repetition and calls to_tokens(), which
// adds the parentheses; the second walks from begin() to end() and writes the bare names.
TEST(Quote, AValueAndARangeAtOnceIsTheHolesPlaceThatDecides) {
  // A type that prints itself and is a range: whole outside, by element inside.
  struct Pair {
    std::array<Ident, 2> items;
    const Ident* begin() const { return items.data(); }
    const Ident* end() const { return items.data() + 2; }
    size_t size() const { return 2; }
    void to_tokens(TokenStream& out) const {
      out.open_group(Delimiter::Parenthesis, Span::call_site());
      for (const Ident& i : items) i.to_tokens(out);
      out.close_group();
    }
  };
  Pair pair{{ident("a"), ident("b")}};
  EXPECT_EQ(expand(kBoth, {{"names", pair}}), printed("(a b) a b"));
}

TEST(Ident, FormatsNewNamesFromPieces) {
  Ident raw{"type", true, Span::input(3)};
  // A raw identifier keeps its text without the `r#`, so as a piece it gives `type` and the new
  // name is `__display_type`.
  EXPECT_EQ(Ident::format(Span::input(5), "__display_{}", raw).text, "__display_type");
  EXPECT_EQ(Ident::format(Span::call_site(), "_{}", 0).text, "_0");
  EXPECT_EQ(Ident::format(Span::call_site(), "_{}", uint32_t{1234567890}).text, "_1234567890");
  EXPECT_EQ(
      Ident::format(Span::call_site(), "{}_{}{}", "__field", std::string("x"), size_t{12}).text,
      "__field_x12");
  // The new name takes its span from the argument, 5, not from the piece, 3. It is not raw either,
  // since `__type` is no keyword.
  Ident made = Ident::format(Span::input(5), "__{}", raw);
  EXPECT_FALSE(made.raw);
  EXPECT_EQ(made.span, Span::input(5));
}

// A pattern's braces are checked when the engine is compiled; whether each
// `{}` has a piece, when a debug build formats it.
TEST(IdentDeathTest, APatternNeedsOnePiecePerPlaceholder) {
#ifdef NDEBUG
  GTEST_SKIP() << "the count is an assert";
#else
  EXPECT_DEATH(Ident::format(Span::call_site(), "_{}{}", 1), "one piece for each");
  // A piece too many is as much an error as one too few, so no argument is dropped silently.
  EXPECT_DEATH(Ident::format(Span::call_site(), "_{}", 1, 2), "one piece for each");
#endif
}

TEST(Ident, PushesACopyOfItsText) {
  TokenStream out;
  Ident name{"type", true, Span::input(2)};
  name.to_tokens(out);
  // The new text has the same length as the old, so it can overwrite the same characters in place.
  // A stream that only pointed at the identifier's text would now print `r#xxxx`.
  name.text.assign("xxxx");
  ASSERT_EQ(out.trees().size(), 1u);
  EXPECT_EQ(print(out), "r#type");
  EXPECT_EQ(out.trees()[0].span, Span::input(2));
}

TEST(Literal, MakesIntegerAndStringLiterals) {
  TokenStream out;
  Literal::unsuffixed(0, Span::input(1)).to_tokens(out);
  // The largest value has 20 digits, the most a 64-bit unsigned number can need.
  Literal::unsuffixed(UINT64_MAX, Span::input(1)).to_tokens(out);
  Literal::string("a \"b\"\n", Span::input(2)).to_tokens(out);
  EXPECT_EQ(print(out), R"(0 18446744073709551615 "a \"b\"\n")");
  EXPECT_EQ(out.trees()[2].span, Span::input(2));
}

// Checks text at run time, so that a malformed template gives an error value to compare.
TemplateError template_error(std::string_view text) { return detail::check_template(text).error; }

TEST(Template, RejectsMalformedText) {
  std::string many_holes;
  // The loop includes kMaxHoles itself, so it makes one hole more than the limit. Each has its own
  // name, `h0`, `h1` and so on, so that none repeats another.
  for (size_t i = 0; i <= detail::kMaxHoles; ++i) many_holes += "#h" + std::to_string(i) + " ";
  struct Case {
    std::string_view text;
    TemplateError error;
  };
  // When text could be faulted in more than one way, a row fixes which error is reported: `#( [#a
  // )*` is a mismatched delimiter, not an unclosed one. `many_holes` is only viewed here, so it
  // has to outlive the table.
  const Case cases[] = {
      {"fn f() { x", TemplateError::UnclosedDelimiter},
      {"#(#a", TemplateError::UnclosedDelimiter},
      {"f() }", TemplateError::UnexpectedClosingDelimiter},
      {"(]", TemplateError::MismatchedDelimiter},
      {"#( [#a )*", TemplateError::MismatchedDelimiter},
      {"#(#a]*", TemplateError::MismatchedDelimiter},
      {"# name", TemplateError::StrayHash},
      {"#0", TemplateError::StrayHash},
      {"#{x}", TemplateError::StrayHash},
      {"r#\"x\"#", TemplateError::StrayHash},
      {"#(#(#a)*)*", TemplateError::NestedRepetition},
      {"#(a, b)*", TemplateError::RepetitionWithoutHole},
      {"#(#a)", TemplateError::ExpectedStar},
      {"#(#a) x", TemplateError::ExpectedStar},
      {"#(#a)=>*", TemplateError::ExpectedStar},
      {many_holes, TemplateError::TooManyHoles},
      {"\"abc", TemplateError::UnterminatedString},
      {"\"abc\\\"", TemplateError::UnterminatedString},
      {"b\"x\"", TemplateError::PrefixedLiteral},
      {"r\"x\"", TemplateError::PrefixedLiteral},
      {"b'x'", TemplateError::PrefixedLiteral},
      {"'a'", TemplateError::CharLiteral},
      {"'\\n'", TemplateError::CharLiteral},
      {"a // b", TemplateError::Comment},
      {"a /* b */", TemplateError::Comment},
      {"a \\ b", TemplateError::UnexpectedCharacter},
      {"`a`", TemplateError::UnexpectedCharacter},
  };
  for (const Case& c : cases) EXPECT_EQ(template_error(c.text), c.error) << c.text;

  // Near misses of the rows above: blanks around a separator, `#` itself as the separator, the
  // hash of an attribute, and a slash that starts no comment.
  for (std::string_view valid : {"#(#a)*", "#(#a) , *", "#(#a)#*", "#![x] #[y]", "a / b"})
    EXPECT_EQ(template_error(valid), TemplateError::None) << valid;
}

// The engine's sources, read as text: every template declared as
// `Template kName{"..."}` or `Template kName{R"(...)"}`, and every
// `quote(..., kName, {{"hole", value}, ...})` call that names one.
struct SourceTemplate {
  // The file name without its directory, matched later against the file that holds a call.
  std::string file;
  std::string name;
  // The value of the literal, with its escapes already resolved, as check_template() expects it.
  std::string text;
};

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

size_t skip_blank(std::string_view s, size_t at) {
  while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\t')) ++at;
  // This is the size of `s` when only blanks are left, so callers compare it with the size before
  // they read a character.
  return at;
}

/// The value of the C++ string literal at `at` (plain or raw), and where it
/// ends; nothing if there is none there.
std::optional<std::string> string_literal_at(std::string_view s, size_t& at) {
  if (s.substr(at, 2) == "R\"") {
    size_t open = s.find('(', at);
    // The closing mark repeats whatever stands between the quote and the parenthesis: `R"(` ends
    // at `)"`, and `R"x(` only at `)x"`. Quotes inside the literal therefore do not end it.
    std::string close = ")" + std::string(s.substr(at + 2, open - at - 2)) + "\"";
    size_t end = s.find(close, open);
    if (open == std::string_view::npos || end == std::string_view::npos) return std::nullopt;
    at = end + close.size();
    return std::string(s.substr(open + 1, end - open - 1));
  }
  if (at >= s.size() || s[at] != '"') return std::nullopt;
  std::string value;
  for (++at; at < s.size() && s[at] != '"'; ++at) {
    if (s[at] == '\\' && at + 1 < s.size()) {
      char e = s[++at];
      // `\n` and `\t` become the characters they stand for, and any other escaped character stands
      // for itself, which covers `\"` and `\\`.
      value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    } else {
      value += s[at];
    }
  }
  ++at;
  return value;
}

/// Where the bracket at `at` is closed, skipping string and character literals.
size_t matching(std::string_view s, size_t at) {
  // `at` must be on an opening bracket, which takes the depth from 0 to 1; the bracket that brings
  // it back to 0 is the answer. Kinds are not told apart, since the source is known to compile.
  size_t depth = 0;
  for (; at < s.size(); ++at) {
    char c = s[at];
    if (c == '"' || c == '\'') {
      for (++at; at < s.size() && s[at] != c; ++at)
        if (s[at] == '\\') ++at;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if ((c == ')' || c == ']' || c == '}') && --depth == 0) {
      return at;
    }
  }
  // An unclosed bracket gives the size of the text, so a result is an index to read from only when
  // it is smaller.
  return s.size();
}

/// `s` with its comments blanked out, string and character literals kept.
std::string without_comments(std::string_view s) {
  // Comments are overwritten in a copy of equal length while the scan reads the original, so
  // offsets and line breaks stay as they were.
  std::string out(s);
  for (size_t at = 0; at < s.size(); ++at) {
    // Raw literals come before plain ones because they may hold quotes and backslashes that mean
    // nothing there. The check on the character before keeps a longer identifier that ends in `R`
    // from being taken for the prefix.
    if (s.substr(at, 2) == "R\"" && (at == 0 || !is_word_char(s[at - 1]))) {
      size_t end = at;
      string_literal_at(s, end);
      at = end - 1;
    } else if (s[at] == '"' || s[at] == '\'') {
      // Skipping whole literals is what keeps `"a // b"` in the table above from being cut at its
      // slashes.
      for (char quote = s[at++]; at < s.size() && s[at] != quote; ++at)
        if (s[at] == '\\') ++at;
    } else if (s.substr(at, 2) == "//") {
      for (; at < s.size() && s[at] != '\n'; ++at) out[at] = ' ';
    } else if (s.substr(at, 2) == "/*") {
      size_t end = std::min(s.find("*/", at + 2), s.size() - 2) + 2;
      for (; at < end; ++at) out[at] = s[at] == '\n' ? '\n' : ' ';
    }
  }
  return out;
}

std::vector<SourceTemplate> templates_in(const std::string& file, std::string_view s) {
  std::vector<SourceTemplate> found;
  for (size_t at = s.find("Template k"); at != std::string_view::npos;
       at = s.find("Template k", at + 1)) {
    // Leaves out longer type names such as `SourceTemplate`, which end in the same word.
    if (at > 0 && is_word_char(s[at - 1])) continue;
    // `Template ` is 9 characters long, so the name starts at its `k`.
    size_t name_end = at + 9;
    while (name_end < s.size() && is_word_char(s[name_end])) ++name_end;
    size_t brace = skip_blank(s, name_end);
    // Other mentions have no brace after the name. The search string in this function is one: it
    // reads as a name `k` followed by a quote.
    if (brace >= s.size() || s[brace] != '{') continue;
    size_t literal = skip_blank(s, brace + 1);
    std::optional<std::string> text = string_literal_at(s, literal);
    if (!text) continue;  // a template made from a named array
    found.push_back({file, std::string(s.substr(at + 9, name_end - at - 9)), *text});
  }
  return found;
}

/// The hole names bound in the braced list at `at`: `{{"a", x}, {"b", y}}`.
std::vector<std::string> bound_names(std::string_view s, size_t at) {
  std::vector<std::string> names;
  // `at` is on the outer brace, and everything up to its partner is the list.
  size_t end = matching(s, at);
  for (size_t i = skip_blank(s, at + 1); i < end; i = skip_blank(s, i)) {
    if (s[i] == ',') {
      ++i;
      continue;
    }
    size_t name_at = skip_blank(s, i + 1);
    if (std::optional<std::string> name = string_literal_at(s, name_at)) names.push_back(*name);
    // Jumps over the whole entry, so commas and braces within a bound value are not taken for
    // further entries. `{{"a", x}, {"b", y}}` gives `a`, then `b`.
    i = matching(s, i) + 1;
  }
  return names;
}

TEST(Template, EveryTemplateInTheEngineReadsAndEachCallBindsItsHoles) {
  namespace fs = std::filesystem;
  std::vector<SourceTemplate> templates;
  std::vector<std::pair<std::string, std::string>> sources;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(fs::path(VEXIL_SOURCE_DIR) / "vexil-derive" / "engine")) {
    std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cc" && ext != ".h")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // Comments go first, so that a template or call quoted in one is not checked as code.
    std::string text = without_comments(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    std::string file = entry.path().filename().string();
    for (SourceTemplate& t : templates_in(file, text)) templates.push_back(std::move(t));
    sources.emplace_back(file, std::move(text));
  }
  // The scan must see the templates it is meant to check.
  const SourceTemplate* display = nullptr;
  // The later loops would pass if nothing had been found, so a template of this file with known
  // holes serves as proof that the scan works. The pointer stays good because `templates` no
  // longer grows.
  for (const SourceTemplate& t : templates)
    if (t.file == "quote_test.cc" && t.name == "kDisplayImpl") display = &t;
  ASSERT_TRUE(display);
  detail::TemplateCheck display_check = detail::check_template(display->text);
  EXPECT_EQ(std::vector<std::string_view>(display_check.holes,
                                          display_check.holes + display_check.hole_count),
            (std::vector<std::string_view>{"impl_generics", "ty", "ty_generics", "where_clause",
                                           "body"}));

  for (const SourceTemplate& t : templates)
    EXPECT_EQ(detail::check_template(t.text).error, TemplateError::None)
        << t.file << ": " << t.name << " at offset " << detail::check_template(t.text).offset;

  for (const auto& [file, s] : sources) {
    for (size_t at = s.find("quote("); at != std::string::npos; at = s.find("quote(", at + 1)) {
      if (at > 0 && is_word_char(s[at - 1])) continue;
      // `quote` has 5 letters, so `at + 5` is the parenthesis, and the view runs through its
      // partner.
      std::string_view call = std::string_view(s).substr(at, matching(s, at + 5) - at + 1);
      // A call without a list binds nothing, so a template it names must have no holes.
      size_t list = call.find("{{");
      std::vector<std::string> bound =
          list == std::string_view::npos ? std::vector<std::string>() : bound_names(call, list);
      std::sort(bound.begin(), bound.end());
      for (const SourceTemplate& t : templates) {
        if (t.file != file) continue;
        size_t named = call.find(t.name);
        // The name has to end here, so that `kArms` is not found in a longer name, and has to come
        // before the binding list. A name used only within a bound value is not the template of
        // the call.
        if (named == std::string_view::npos || is_word_char(call[named + t.name.size()]) ||
            named > list)
          continue;
        detail::TemplateCheck check = detail::check_template(t.text);
        std::vector<std::string> holes(check.holes, check.holes + check.hole_count);
        std::sort(holes.begin(), holes.end());
        // Both lists are sorted, so the order of bindings does not matter, but a missing, extra or
        // twice bound name does. Calls made through expand() are not matched here and rely on the
        // asserts tested below.
        EXPECT_EQ(bound, holes) << file << ": " << call;
      }
    }
  }
}

TEST(QuoteDeathTest, BindingMistakesAreCaught) {
#ifdef NDEBUG
  GTEST_SKIP() << "binding checks are asserts";
#else
  static constexpr Template kTwoHoles{"#a #b"};
  static constexpr Template kTwoRanges{"#(#a #b)*"};
  static constexpr Template kOneLongerHole{"#ab"};
  Ident a = ident("a");
  std::vector<Ident> two = {a, a};
  std::vector<Ident> three = {a, a, a};
  // The statement runs in a child process, so the failed assert ends only that one and the next
  // check can go on.
  EXPECT_DEATH(expand(kTwoHoles, {{"a", a}}), "a hole has no binding");
  // A name that the hole's starts, or that starts the hole's, is another.
  EXPECT_DEATH(expand(kTwoHoles, {{"ab", a}, {"b", a}}), "a hole has no binding");
  EXPECT_DEATH(expand(kOneLongerHole, {{"a", a}}), "a hole has no binding");
  EXPECT_DEATH(expand(kTwoHoles, {{"a", a}, {"b", a}, {"c", a}}), "a binding names no hole");
  // `b` is bound as well, so the repeated `a` is the only mistake. The other cases are likewise
  // built to have one reason to fail.
  EXPECT_DEATH(expand(kTwoHoles, {{"a", a}, {"a", a}, {"b", a}}), "a hole is bound twice");
  EXPECT_DEATH(expand(kTwoHoles, {{"a", a}, {"b", two}}), "a range is bound to a hole outside");
  EXPECT_DEATH(expand(kTwoRanges, {{"a", two}, {"b", a}}), "not a range is bound to a hole in");
  // Elements are taken from both lists in step, so 2 against 3 would leave the third pass without
  // a value for `#a`.
  EXPECT_DEATH(expand(kTwoRanges, {{"a", two}, {"b", three}}), "differ in length");
#endif
}

}  // namespace
}  // namespace vexil
