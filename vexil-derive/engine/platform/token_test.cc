#include "platform/token.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace vexil {
namespace {

TEST(TokenStream, GroupsCoverTheirContents) {
  TokenStream s;
  s.push_ident("a", Span::call_site());
  s.open_group(Delimiter::Parenthesis, Span::input(3));
  s.push_ident("b", Span::call_site());
  s.open_group(Delimiter::Bracket, Span::call_site());
  s.close_group();
  s.close_group();
  s.push_punct(';', Spacing::Alone, Span::call_site());
  const auto& t = s.trees();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[1].size, 3u);
  EXPECT_EQ(t[3].size, 1u);
  EXPECT_EQ(t[1].next(), &t[4]);
  EXPECT_EQ(t[1].open, Span::input(3));
}

TEST(TokenStream, CopiedTreesKeepTheirOwnText) {
  TokenStream copy;
  {
    TokenStream made;
    std::string name = "__display_line";
    made.push_new_ident(name, Span::call_site());
    name.assign(name.size(), 'x');
    copy.append(made);
  }
  EXPECT_EQ(copy.trees()[0].text, "__display_line");
}

TEST(Error, SpansANodeFromFirstToLastToken) {
  TokenStream s;
  s.push_ident("union", Span::input(1));
  s.open_group(Delimiter::Brace, Span::input(2));
  s.close_group();
  Error e = Error::spanning(s.range(), "m");
  EXPECT_EQ(e.start(), Span::input(1));
  EXPECT_EQ(e.end(), Span::input(2));
  EXPECT_EQ(Error::spanning({}, "m").start(), Span::call_site());
}

}  // namespace
}  // namespace vexil

namespace vexil {
namespace {

TEST(TokenStream, KeptTextSurvivesGrowthAndMoves) {
  TokenStream s;
  std::vector<std::string> expected;
  for (int i = 0; i < 2000; ++i) {
    // Small names fill shared chunks; every hundredth is large enough for
    // a chunk of its own.
    std::string text =
        i % 100 == 0 ? std::string(3000, 'a' + i % 26) : "__field_" + std::to_string(i);
    s.push_new_ident(text, Span::call_site());
    expected.push_back(text);
  }
  TokenStream moved = std::move(s);
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(moved.trees()[i].text, expected[i]);
}

}  // namespace
}  // namespace vexil
