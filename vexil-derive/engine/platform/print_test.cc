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
  const TokenTree& args = s.trees()[1];
  EXPECT_EQ(print(TokenRange::inside(args)), "a , {b}");
  EXPECT_EQ(print(TokenRange{&args, args.next()}), "(a , {b})");
  EXPECT_EQ(print(TokenRange{}), "");
}

}  // namespace
}  // namespace vexil
