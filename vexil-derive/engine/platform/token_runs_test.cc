#include "platform/token_runs.h"

#include <gtest/gtest.h>

#include "platform/print.h"
#include "platform/quote.h"
#include "platform/test_util.h"

namespace vexil {
namespace {

TEST(TokenRuns, KeepsEachRunApart) {
  TokenRuns runs;
  EXPECT_TRUE(runs.empty());
  runs.add(lex_ok("a + b"));
  runs.start();  // an empty run
  TokenStream& grouped = runs.start();
  grouped.open_group(Delimiter::Parenthesis, Span::input(3));
  grouped.push_ident("c", Span::input(4));
  grouped.close_group();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(print(runs[0]), "a + b");
  EXPECT_TRUE(runs[1].empty());
  EXPECT_EQ(print(runs[2]), "(c)");
  EXPECT_EQ(runs[2].begin->span, Span::input(3));

  // Runs after a clear see none of the trees before it.
  runs.clear();
  EXPECT_TRUE(runs.empty());
  runs.add(lex_ok("d"));
  runs.start();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(print(runs[0]), "d");
  EXPECT_TRUE(runs[1].empty());
}

// A template repeats over the runs as over a list of streams, each run's
// trees with their own spans.
TEST(TokenRuns, FillsARepetition) {
  static constexpr Template kList{R"([#(#items),*])"};
  TokenRuns runs;
  runs.add(lex_ok("x"));
  runs.add(lex_ok("f(y)"));
  TokenStream out;
  quote(out, Span::call_site(), kList, {{"items", runs}});
  EXPECT_EQ(print(out), printed("[x, f(y)]"));
}

}  // namespace
}  // namespace vexil
