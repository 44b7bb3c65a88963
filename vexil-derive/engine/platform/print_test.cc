/*
 * Compares the printed form of token trees with exact strings, so every space matters. Trees are
 * either built call by call, which lets a test choose the spacing and add invisible groups, or
 * lexed from source text. Later tests print part of a stream and nest groups deeply enough to
 * exercise the printer's stack of open groups.
 */
#include "platform/print.h"

#include <gtest/gtest.h>

#include "platform/test_util.h"

namespace vexil {
namespace {

constexpr Span kSite = Span::call_site();

TEST(Print, SeparatesTreesUnlessAPunctuationIsJoint) {
  TokenStream s;
  s.push_punct('\'', Spacing::Joint, kSite);  // a lifetime
  s.push_ident("a", kSite);
  s.push_op("::", kSite);
  s.push_ident("type", kSite, /*raw=*/true);
  s.push_op("+=", kSite);
  s.push_literal("1u8", kSite);
  s.push_punct('!', Spacing::Joint, kSite);  // joint to a group
  s.open_group(Delimiter::Parenthesis, kSite);
  s.close_group();
  EXPECT_EQ(print(s), "'a :: r#type += 1u8 !()");
}

TEST(Print, GroupsWrapTheirContentsWithoutPadding) {
  EXPECT_EQ(printed("impl<T> X for Y<T> where T: Debug { fn f(&self, [a, b]: [u8; 2]) {} }"),
            "impl < T > X for Y < T > where T : Debug {fn f (& self , [a , b] : [u8 ; 2]) {}}");
  EXPECT_EQ(printed("((()))[]{ }"), "((())) [] {}");
}

TEST(Print, InvisibleGroupsPrintAsTheirContents) {
  TokenStream s;
  s.push_ident("a", kSite);
  s.open_group(Delimiter::None, kSite);
  // Neither opening nor closing an invisible group changes the pending space, so the joint `-`
  // still suppresses it when `>` arrives, two groups later.
  s.push_punct('-', Spacing::Joint, kSite);  // still joins what follows the group
  s.close_group();
  s.open_group(Delimiter::None, kSite);  // empty: no doubled space
  s.close_group();
  s.push_punct('>', Spacing::Alone, kSite);
  s.open_group(Delimiter::None, kSite);
  s.push_ident("b", kSite);
  s.close_group();
  EXPECT_EQ(print(s), "a -> b");
}

TEST(Print, PrintsAnyRunOfSiblings) {
  TokenStream s = lex_ok("f(a, {b}) g");
  // Entry 0 is `f` and entry 1 the parenthesis group, whose contents follow it in the same array.
  // The range inside it therefore drops the delimiters, while the range up to `next()` keeps them.
  const TokenTree& args = s.trees()[1];
  EXPECT_EQ(print(TokenRange::inside(args)), "a , {b}");
  EXPECT_EQ(print(TokenRange{&args, args.next()}), "(a , {b})");
  EXPECT_EQ(print(TokenRange{}), "");
}

// Past the depth the printer keeps without allocating, groups still close
// in order, both inside the range and at its end.
TEST(Print, DeepGroupsCloseInOrder) {
  // The printer picks its 16-pointer array or the heap by the number of entries, nested ones
  // included: depth 1 makes 3 entries and fits, while depth 15 makes 17 (15 groups, `a` and `b`).
  for (size_t depth : {1, 15, 16, 17, 40}) {
    std::string inner = std::string(depth, '[') + "a" + std::string(depth / 2, ']');
    std::string text = inner + " b" + std::string(depth - depth / 2, ']');
    EXPECT_EQ(print(lex_ok(text)), text) << depth;
    // The trailing `c` makes the last groups close inside the main loop; without it they close
    // after the range ends. At depth 1 the repeat count is 1 - 0 - 1 = 0, so it does not wrap.
    EXPECT_EQ(print(lex_ok(inner + " b ]" + std::string(depth - depth / 2 - 1, ']') + " c")),
              text + " c")
        << depth;
  }
  TokenStream s;
  for (int i = 0; i < 20; ++i) s.open_group(Delimiter::None, kSite);
  s.push_punct('-', Spacing::Joint, kSite);
  for (int i = 0; i < 20; ++i) s.close_group();
  // Reaching the brace pops all 20 invisible groups without writing anything, so it follows `-`
  // directly.
  s.open_group(Delimiter::Brace, kSite);
  for (int i = 0; i < 20; ++i) s.open_group(Delimiter::None, kSite);
  s.push_punct('>', Spacing::Alone, kSite);
  for (int i = 0; i < 20; ++i) s.close_group();
  s.close_group();
  EXPECT_EQ(print(s), "-{>}");
}

}  // namespace
}  // namespace vexil
