/*
 * Checks the flat layout of token streams, the ownership of their texts, and how errors and
 * results behave when copied or moved. Streams are mostly built by hand with numbered spans, so
 * the expected sizes and places can be counted from the pushes.
 */
#include "platform/token.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
  // The entries are `a`, `(`, `b`, `[`, `;`. The parenthesis covers itself, `b` and the bracket,
  // so its `next` is index 4; the empty bracket covers only itself.
  EXPECT_EQ(t[1].size, 3u);
  EXPECT_EQ(t[3].size, 1u);
  EXPECT_EQ(t[1].next(), &t[4]);
  EXPECT_EQ(t[1].open, Span::input(3));
}

// Opens a group in each of the three ways, nested, to show that they share one chain of links and
// can be closed in any mix.
TEST(TokenStream, TracksTheInnermostOpenGroupHoweverItWasOpened) {
  TokenStream s;
  EXPECT_EQ(s.innermost_open_group(), nullptr);
  s.open_group(Delimiter::Brace, Span::input(1));
  TokenTree group;
  group.kind = TokenKind::Group;
  group.delimiter = Delimiter::Parenthesis;
  s.push_tree(group);
  s.push_ident("a", Span::call_site());
  s.push_blank(TokenKind::Group).delimiter = Delimiter::Bracket;
  EXPECT_EQ(s.innermost_open_group()->delimiter, Delimiter::Bracket);
  s.close_group();
  EXPECT_EQ(s.innermost_open_group()->delimiter, Delimiter::Parenthesis);
  s.close_group();
  s.push_ident("b", Span::call_site());
  // With both inner groups closed, the link kept in the parenthesis has led back to the brace.
  EXPECT_EQ(s.innermost_open_group()->delimiter, Delimiter::Brace);
  s.close_group();
  EXPECT_EQ(s.innermost_open_group(), nullptr);
  const auto& t = s.trees();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].size, 5u);  // { ( a [ ] ) b }
  EXPECT_EQ(t[1].size, 3u);
  EXPECT_EQ(t[3].size, 1u);
}

TEST(TokenStream, CopiedTreesKeepTheirOwnText) {
  TokenStream copy;
  {
    TokenStream made;
    std::string name = "__display_line";
    made.push_new_ident(name, Span::call_site());
    // Overwrites the characters `made` was given; its own copy then goes away at the end of the
    // block. The text can survive only if `copy` stored it again.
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
  // An empty range has no token to point at, so the error falls back to the call site.
  EXPECT_EQ(Error::spanning({}, "m").start(), Span::call_site());
}

TEST(Result, CopiesAndMovesKeepTheValueOrTheError) {
  // Forty characters exceed the inline buffer of common `std::string` implementations, so the
  // value owns heap memory that copies must not share.
  Result<std::string> value = std::string(40, 'v');
  Result<std::string> error = Error::between(Span::input(1), Span::input(2), "bad");
  Result<std::string> copied = error;
  Result<std::string> moved = std::move(error);
  ASSERT_FALSE(copied.ok());
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(copied.error().message(), "bad");
  EXPECT_EQ(moved.error().message(), "bad");
  EXPECT_EQ(moved.error().end(), Span::input(2));

  copied = value;  // an error becomes a value
  ASSERT_TRUE(copied.ok());
  EXPECT_EQ(*copied, std::string(40, 'v'));
  value = std::move(moved);  // and a value an error
  ASSERT_FALSE(value.ok());
  EXPECT_EQ(value.error().message(), "bad");

  Error e = Error::at(Span::input(3), "first");
  Error other = e;
  e = Error::at(Span::input(4), "second");
  // `other` must be unaffected by the assignment to the error it was copied from.
  EXPECT_EQ(other.message(), "first");
  EXPECT_EQ(e.message(), "second");
  EXPECT_EQ(e.start(), Span::input(4));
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
  // The trees and the arena change hands together, so the views in the trees still point at live
  // chunks.
  TokenStream moved = std::move(s);
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(moved.trees()[i].text, expected[i]);
}

// Appending a stream's own trees while its buffer must grow reads them
// from where they moved to.
TEST(TokenStream, AppendsItsOwnTreesAcrossGrowth) {
  TokenStream s;
  s.open_group(Delimiter::Parenthesis, Span::input(1));
  s.push_new_ident("owned", Span::input(2));
  s.close_group();
  // Each round doubles the stream, from 2 entries to 128. The first buffer holds 16, so the last
  // three rounds have to grow while reading from the same stream.
  for (int round = 0; round < 6; ++round) s.append(s);
  ASSERT_EQ(s.size(), 2u << 6);
  TokenStream copy = s;
  // Every pair is a group and its identifier, hence the step of 2.
  for (size_t i = 0; i < copy.size(); i += 2) {
    ASSERT_TRUE(copy.trees()[i].is_group(Delimiter::Parenthesis));
    ASSERT_EQ(copy.trees()[i].size, 2u);
    ASSERT_EQ(copy.trees()[i + 1].text, "owned");
    ASSERT_EQ(copy.trees()[i + 1].span, Span::input(2));
  }
}

}  // namespace
}  // namespace vexil
