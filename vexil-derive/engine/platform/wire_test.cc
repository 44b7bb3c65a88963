#include "platform/wire.h"

#include <gtest/gtest.h>

#include "abi.h"
#include "platform/print.h"
#include "platform/test_util.h"

namespace vexil {
namespace {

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
  out.push_ident("new", Span::call_site());
  out.append(input.trees()[1]);  // the whole group: input tree 1
  out.open_group(Delimiter::Brace, Span::input(2));
  out.append(input.trees()[2]);  // `b`, input tree 2
  out.close_group();
  std::vector<uint8_t> bytes = encode_output(out);
  // clang-format off
  std::vector<uint8_t> expected = {
      VEXIL_TAG_IDENT, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'n', 'e', 'w',
      VEXIL_TAG_REEMIT, 1, 0, 0, 0,
      VEXIL_TAG_OPEN, VEXIL_BRACE, 0, 2, 0, 0, 0, 0, 0, 0, 0,
      VEXIL_TAG_REEMIT, 2, 0, 0, 0,
      VEXIL_TAG_CLOSE,
  };
  // clang-format on
  EXPECT_EQ(bytes, expected);
}

}  // namespace
}  // namespace vexil
