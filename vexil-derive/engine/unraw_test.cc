/*
 * Checks how names and tuple positions compare, print and become tokens when a raw prefix is or
 * isn't written. Names are built from their written form by one helper, whose default span is
 * there for the tests to find again in the result.
 */
#include "unraw.h"

#include <gtest/gtest.h>

#include "platform/print.h"

namespace vexil {
namespace {

// Splits the prefix off as the constructor expects: "r#type" becomes the text "type" with the raw
// flag set.
IdentUnraw name(std::string_view written, Span span = Span::input(7)) {
  bool raw = written.substr(0, 2) == "r#";
  return IdentUnraw(raw ? written.substr(2) : written, raw, span);
}

TEST(IdentUnraw, ComparesWithoutThePrefix) {
  EXPECT_EQ(name("r#type"), name("type"));
  // Equal names must not order either way, or a sorted container would hold both.
  EXPECT_FALSE(name("r#type") < name("type"));
  EXPECT_TRUE(name("r#a") < name("b"));
  EXPECT_EQ(std::string(name("r#type").unraw()), "type");
}

TEST(IdentUnraw, ComparesWithAWordAsWritten) {
  EXPECT_TRUE(name("source").is("source"));
  EXPECT_FALSE(name("r#source").is("source"));
  EXPECT_TRUE(name("r#source").is("r#source"));
}

TEST(IdentUnraw, ToLocal) {
  // Every form keeps the name's span: a field named by a macro's caller is
  // bound and read where the caller wrote it.
  struct Case {
    const char* written;
    const char* local;
  };
  // Only a keyword that takes the prefix gets it, however the name was written: `r#code` loses it,
  // while `self`, `Self` and `_` stay bare.
  const Case cases[] = {
      {"r#type", "r#type"}, {"r#match", "r#match"}, {"r#code", "code"}, {"code", "code"},
      {"self", "self"},     {"Self", "Self"},       {"_", "_"},
  };
  for (const Case& c : cases) {
    Ident local = name(c.written).to_local();
    TokenStream out;
    local.to_tokens(out);
    EXPECT_EQ(print(out), c.local) << c.written;
    EXPECT_EQ(local.span, Span::input(7)) << c.written;
  }
}

TEST(MemberUnraw, EqualityIgnoresSpans) {
  MemberUnraw a(MemberUnraw::Positional{3, Span::input(1)});
  MemberUnraw b(MemberUnraw::Positional{3, Span::input(2)});
  EXPECT_EQ(a, b);
  // A name and a position differ whatever they hold.
  EXPECT_FALSE(MemberUnraw(name("x")) == MemberUnraw(MemberUnraw::Positional{0, {}}));
  EXPECT_EQ(MemberUnraw(name("r#source")), MemberUnraw(name("source")));
  EXPECT_FALSE(MemberUnraw(name("r#source")).is("source"));
  // The position prints as "3", yet it is no word to compare with.
  EXPECT_FALSE(a.is("3"));
}

TEST(MemberUnraw, DisplayAndTokens) {
  MemberUnraw ten(MemberUnraw::Positional{10, Span::input(4)});
  EXPECT_EQ(ten.to_string(), "10");
  TokenStream out;
  ten.to_tokens(out);
  ASSERT_EQ(out.trees().size(), 1u);
  EXPECT_EQ(out.trees()[0].kind, TokenKind::Literal);
  EXPECT_EQ(out.trees()[0].text, "10");
  EXPECT_EQ(out.trees()[0].span, Span::input(4));
  EXPECT_EQ(MemberUnraw(name("r#type")).to_string(), "type");
}

}  // namespace
}  // namespace vexil
