#include "platform/wire.h"

#include <gtest/gtest.h>

#include "abi.h"
#include "platform/print.h"
#include "platform/test_util.h"

namespace vexil {
namespace {

// The answer's bytes, its malloc'd buffer freed.
std::vector<uint8_t> answer_bytes(const TokenStream& out, const TokenStream& input) {
  vexil_output answer;
  EXPECT_TRUE(vexil::encode_output(out, input, answer));
  std::vector<uint8_t> bytes(answer.data, answer.data + answer.len);
  vexil_free(&answer);
  return bytes;
}

TEST(Wire, InputRoundTripsWithTheBridgesNumbering) {
  TokenStream lexed = lex_ok("#[a(r#b, 'c)] x::<{1}> \"s\"");
  std::vector<uint8_t> bytes = encode_input(lexed, true);
  std::optional<WireInput> in = decode_input(bytes.data(), bytes.size());
  ASSERT_TRUE(in);
  EXPECT_TRUE(in->can_join);
  EXPECT_EQ(print(in->tokens), print(lexed));
  ASSERT_EQ(in->tokens.trees().size(), lexed.trees().size());
  for (size_t i = 0; i < lexed.trees().size(); ++i) {
    const TokenTree& a = lexed.trees()[i];
    const TokenTree& b = in->tokens.trees()[i];
    EXPECT_EQ(a.span, b.span) << i;
    EXPECT_EQ(a.origin, b.origin) << i;
    EXPECT_EQ(a.size, b.size) << i;
    EXPECT_EQ(a.spacing, b.spacing) << i;
    if (a.is_group()) {
      EXPECT_TRUE(a.open == b.open && a.close == b.close) << i;
    }
  }
}

TEST(Wire, MalformedInputIsRefused) {
  std::vector<std::vector<uint8_t>> cases = {
      {},                                                  // no header
      {0, 0, 0, 0},                                        // no tree count
      {0, 0, 0, 0, 1, 0, 0, 0, VEXIL_TAG_OPEN, 0},         // unclosed group
      {0, 0, 0, 0, 1, 0, 0, 0, VEXIL_TAG_CLOSE},           // unopened group
      {0, 0, 0, 0, 1, 0, 0, 0, VEXIL_TAG_OPEN, 9},         // unknown delimiter
      {0, 0, 0, 0, 1, 0, 0, 0, VEXIL_TAG_IDENT, 0, 5, 0},  // length cut short
      {0, 0, 0, 0, 1, 0, 0, 0, VEXIL_TAG_LITERAL, 9, 0, 0, 0, 'x'},
      {0, 0, 0, 0, 1, 0, 0, 0, 42},  // unknown tag
  };
  for (const auto& bytes : cases) EXPECT_FALSE(decode_input(bytes.data(), bytes.size()));
}

TEST(Wire, CopiedInputTreesGoBackAsReferences) {
  TokenStream input = lex_ok("a (b c)");
  TokenStream out;
  out.push_ident("new", Span::input(1));
  out.append(input.trees()[1]);  // the whole group: input tree 1
  out.open_group(Delimiter::Brace, Span::input(2));
  out.append(input.trees()[2]);  // `b`, input tree 2
  out.close_group();
  std::vector<uint8_t> bytes = answer_bytes(out, input);
  // clang-format off
  std::vector<uint8_t> expected = {
      VEXIL_TAG_IDENT, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'n', 'e', 'w',
      VEXIL_TAG_REEMIT, 1, 0, 0, 0,
      VEXIL_TAG_OPEN, VEXIL_BRACE, 0, 2, 0, 0, 0, 0, 0, 0, 0,
      VEXIL_TAG_REEMIT, 2, 0, 0, 0,
      VEXIL_TAG_CLOSE,
  };
  // clang-format on
  EXPECT_EQ(bytes, expected);
}

// Each kind of record, field by field, as abi.h lays it out: tag, then the
// fields in order, a span as op, a, b.
TEST(Wire, EachRecordIsLaidOutAsTheInterfaceSays) {
  TokenStream input = lex_ok("a b c");
  TokenStream out;
  out.push_ident("type", Span::resolved_at(Span::input(2), Span::call_site()), true);
  out.push_punct('+', Spacing::Joint, Span::input(3));
  out.push_literal("\"m\"", Span::input(1));
  out.open_group(Delimiter::Bracket, Span::resolved_at(Span::input(3), Span::input(1)));
  out.close_group();
  std::vector<uint8_t> bytes = answer_bytes(out, input);
  // clang-format off
  std::vector<uint8_t> expected = {
      VEXIL_TAG_IDENT, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 't', 'y', 'p', 'e',
      VEXIL_TAG_PUNCT, '+', 1, 0, 3, 0, 0, 0, 0, 0, 0, 0,
      VEXIL_TAG_LITERAL, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, '"', 'm', '"',
      VEXIL_TAG_OPEN, VEXIL_BRACKET, 1, 3, 0, 0, 0, 1, 0, 0, 0,
      VEXIL_TAG_CLOSE,
  };
  // clang-format on
  EXPECT_EQ(bytes, expected);
}

// Records that outgrow the buffer's first guess, groups that close inside
// the answer and at its end, at a depth no small stack holds.
TEST(Wire, LongRecordsAndDeepGroupsAreWrittenWhole) {
  TokenStream input = lex_ok("a");
  EXPECT_TRUE(answer_bytes(TokenStream(), input).empty());

  const std::string name(3000, 'n'), word(5, 'n');
  constexpr int kDepth = 100;
  TokenStream out;
  for (int i = 0; i < kDepth; ++i) out.open_group(Delimiter::Bracket, Span::input(1));
  out.push_ident(name, Span::input(1));
  for (int i = 0; i < kDepth / 2; ++i) out.close_group();
  out.push_literal(name, Span::input(1));
  // A source run as long as the rest: `n , n , ...`.
  for (int i = 0; i < 500; ++i) {
    out.push_ident(word, Span::call_site());
    out.push_punct(',', Spacing::Alone, Span::call_site());
  }
  for (int i = 0; i < kDepth / 2; ++i) out.close_group();

  std::vector<uint8_t> expected;
  auto put_u32 = [&](uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) expected.push_back(uint8_t(v >> shift));
  };
  auto put_span = [&] {
    expected.push_back(0);
    put_u32(1);
    put_u32(0);
  };
  for (int i = 0; i < kDepth; ++i) {
    expected.insert(expected.end(), {VEXIL_TAG_OPEN, VEXIL_BRACKET});
    put_span();
  }
  expected.insert(expected.end(), {VEXIL_TAG_IDENT, 0});
  put_span();
  put_u32(uint32_t(name.size()));
  expected.insert(expected.end(), name.begin(), name.end());
  expected.insert(expected.end(), kDepth / 2, VEXIL_TAG_CLOSE);
  expected.push_back(VEXIL_TAG_LITERAL);
  put_span();
  put_u32(uint32_t(name.size()));
  expected.insert(expected.end(), name.begin(), name.end());
  std::string run;
  for (int i = 0; i < 500; ++i) run += i == 0 ? "nnnnn ," : " nnnnn ,";
  expected.push_back(VEXIL_TAG_SOURCE);
  put_u32(uint32_t(run.size()));
  expected.insert(expected.end(), run.begin(), run.end());
  expected.insert(expected.end(), kDepth / 2, VEXIL_TAG_CLOSE);
  EXPECT_EQ(answer_bytes(out, input), expected);
}

// Reads the answer's tags: SOURCE runs as their text, other tags by name.
std::vector<std::string> answer_tags(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> tags;
  auto u32_at = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  constexpr size_t kSpan = 9;
  for (size_t at = 0; at < bytes.size();) {
    switch (bytes[at++]) {
      case VEXIL_TAG_SOURCE: {
        uint32_t len = u32_at(at);
        tags.emplace_back(reinterpret_cast<const char*>(&bytes[at + 4]), len);
        at += 4 + len;
        break;
      }
      case VEXIL_TAG_IDENT:
        tags.push_back("IDENT");
        at += 1 + kSpan;
        at += 4 + u32_at(at);
        break;
      case VEXIL_TAG_PUNCT:
        tags.push_back("PUNCT");
        at += 2 + kSpan;
        break;
      case VEXIL_TAG_LITERAL:
        tags.push_back("LITERAL");
        at += kSpan;
        at += 4 + u32_at(at);
        break;
      case VEXIL_TAG_OPEN:
        tags.push_back("OPEN");
        at += 1 + kSpan;
        break;
      case VEXIL_TAG_CLOSE:
        tags.push_back("CLOSE");
        break;
      case VEXIL_TAG_REEMIT:
        tags.push_back("REEMIT");
        at += 4;
        break;
      default:
        ADD_FAILURE() << "unknown tag";
        return tags;
    }
  }
  return tags;
}

TEST(Wire, CallSiteTokensGoBackAsSourceText) {
  TokenStream input = lex_ok("user");
  TokenStream out;
  Span here = Span::call_site();
  out.push_op("::", here);
  out.push_ident("core", here);
  out.open_group(Delimiter::Parenthesis, here);
  out.push_ident("a", here);
  out.push_punct(',', Spacing::Alone, here);
  out.push_ident("b", here, true);
  out.close_group();
  out.append(input.trees()[0]);  // ends the run: a copy of the input
  out.push_punct('&', Spacing::Alone, here);
  out.push_punct('\'', Spacing::Joint, here);
  out.push_ident("a", here);
  out.push_literal("\"x\"", here);  // literals are checked one by one
  out.open_group(Delimiter::Brace, here);
  out.push_ident("inner", here);
  out.push_ident("located", Span::input(1));  // the group cannot be text
  out.close_group();
  out.open_group(Delimiter::None, here);  // nor can an invisible group
  out.push_ident("x", here);
  out.push_punct('.', Spacing::Alone, here);
  out.push_ident("y", here);
  out.open_group(Delimiter::Parenthesis, here);
  out.close_group();
  out.close_group();
  out.push_op("->", here);
  out.push_punct('=', Spacing::Joint, here);  // joint at a run's end: a token of its own
  out.push_ident("y", Span::input(1));
  // Runs shorter than four tokens (`& 'a`, `inner`, `->`) go token by token.
  std::vector<std::string> expected = {
      ":: core (a , r#b)",
      "REEMIT",
      "PUNCT",
      "PUNCT",
      "IDENT",
      "LITERAL",
      "OPEN",
      "IDENT",
      "IDENT",
      "CLOSE",
      "OPEN",
      "x . y ()",
      "CLOSE",
      "PUNCT",
      "PUNCT",
      "PUNCT",
      "IDENT",
  };
  EXPECT_EQ(answer_tags(answer_bytes(out, input)), expected);
}

// Joint punctuation cannot end a run, so plain trees followed by a long
// tail of it go token by token, after a group that cannot be text as at
// the top, at every depth. Each tree is looked at a bounded number of
// times: a walk per tree over the rest of the tail would not finish at
// this size.
TEST(Wire, JointTailsGoTokenByTokenInOneWalk) {
  TokenStream input = lex_ok("user");
  Span here = Span::call_site();
  struct Case {
    int depth;
    int tail;
  };
  for (Case c : {Case{0, 200000}, Case{300, 300}}) {
    TokenStream out;
    std::vector<std::string> expected;
    auto plain_then_tail = [&] {
      out.push_ident("a", here);
      out.push_ident("b", here);
      for (int i = 0; i < c.tail; ++i) out.push_punct('.', Spacing::Joint, here);
      expected.insert(expected.end(), {"IDENT", "IDENT"});
      expected.insert(expected.end(), c.tail, "PUNCT");
    };
    for (int i = 0; i < c.depth; ++i) out.open_group(Delimiter::Parenthesis, here);
    expected.insert(expected.end(), c.depth, "OPEN");
    out.push_ident("located", Span::input(1));  // no group around it can be text
    expected.push_back("IDENT");
    for (int i = 0; i < c.depth; ++i) {
      plain_then_tail();
      out.close_group();
      expected.push_back("CLOSE");
    }
    plain_then_tail();
    EXPECT_EQ(answer_tags(answer_bytes(out, input)), expected) << c.depth;
  }
}

// A new token that equals the input token whose span it has is that token
// again; one that differs in any way is made anew.
TEST(Wire, NewTokensEqualToTheirInputTokenAreReferences) {
  // Numbered as the bridge numbers them.
  std::vector<uint8_t> bytes = encode_input(lex_ok("name r#type , 'a \"text\" (x)"), false);
  std::optional<WireInput> decoded = decode_input(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded);
  const TokenStream& input = decoded->tokens;
  struct Case {
    TokenTree tree;
    const char* tag;
  };
  auto leaf = [](TokenKind kind, uint32_t span, std::string_view text, bool raw = false) {
    TokenTree t;
    t.kind = kind;
    t.span = Span::input(span);
    t.text = text;
    t.raw = raw;
    return t;
  };
  auto punct = [](char ch, Spacing spacing, uint32_t span) {
    TokenTree t;
    t.ch = ch;
    t.spacing = spacing;
    t.span = Span::input(span);
    return t;
  };
  // Spans: 1 `name`, 2 `r#type`, 3 `,`, 4 `'`, 5 `a`, 6 the literal, 7-9 the
  // group, 10 `x`.
  const Case cases[] = {
      {leaf(TokenKind::Ident, 1, "name"), "REEMIT"},
      {leaf(TokenKind::Ident, 1, "other"), "IDENT"},
      {leaf(TokenKind::Ident, 2, "type", true), "REEMIT"},
      {leaf(TokenKind::Ident, 2, "type"), "IDENT"},
      {punct(',', Spacing::Alone, 3), "REEMIT"},
      {punct(',', Spacing::Joint, 3), "PUNCT"},
      {punct('\'', Spacing::Joint, 4), "REEMIT"},
      {punct(';', Spacing::Alone, 3), "PUNCT"},
      {leaf(TokenKind::Literal, 6, "\"text\""), "REEMIT"},
      {leaf(TokenKind::Literal, 6, "\"other\""), "LITERAL"},
      {leaf(TokenKind::Ident, 10, "x"), "REEMIT"},
      {leaf(TokenKind::Ident, 8, "x"), "IDENT"},  // a delimiter's span
      {leaf(TokenKind::Literal, 1, "name"), "LITERAL"},
  };
  for (const Case& c : cases) {
    TokenStream out;
    out.push_tree(c.tree);
    EXPECT_EQ(answer_tags(answer_bytes(out, input)), std::vector<std::string>{c.tag}) << print(out);
  }
}

}  // namespace
}  // namespace vexil
