/*
 * Tests the C interface from outside: wire bytes go in through `vexil_derive`, and the answer is
 * copied out and released with `vexil_free`. Single calls come first, then the same inputs on
 * several threads, whose answers must equal those computed beforehand on one thread.
 * `answer_fault` judges whether an answer would rebuild into tokens, and is itself tested on
 * handmade good and bad answers. The larger tests run over the items that `corpus` gathers from
 * the repository's fixtures.
 */
#include "lib.h"

#include <gtest/gtest.h>

#include <thread>

#include "abi.h"
#include "platform/answer_test_util.h"
#include "platform/corpus_test_util.h"
#include "platform/lexer.h"
#include "platform/test_util.h"
#include "platform/wire.h"

namespace vexil {
namespace {

// Runs one expansion and returns a copy of its bytes. The copy is made before `vexil_free`, which
// releases the buffer and resets `out` to null and zero.
std::vector<uint8_t> answer(const std::vector<uint8_t>& input) {
  vexil_output out;
  EXPECT_EQ(vexil_derive(input.data(), input.size(), &out), VEXIL_OK);
  std::vector<uint8_t> bytes(out.data, out.data + out.len);
  vexil_free(&out);
  EXPECT_EQ(out.data, nullptr);
  return bytes;
}

TEST(CInterface, AnswersAndFrees) {
  std::vector<uint8_t> input = encode_input(lex_ok("union U { a: u8 }"), false);
  EXPECT_FALSE(answer(input).empty());

  vexil_output out;
  // A close tag with no group open, which the decoder refuses. `vexil_derive` clears `out` before
  // it decodes, so the length reads as zero although `out` was never initialized here.
  uint8_t bad[] = {0, 0, 0, 0, 0, 0, 0, 0, VEXIL_TAG_CLOSE};
  EXPECT_EQ(vexil_derive(bad, sizeof bad, &out), VEXIL_BAD_INPUT);
  EXPECT_EQ(out.len, 0u);
  vexil_free(&out);  // an empty answer is fine to free
}

TEST(CInterface, CallsOnSeveralThreadsDoNotInterfere) {
  std::vector<uint8_t> inputs[] = {
      encode_input(lex_ok("union U<T: Copy> where T: Clone { a: T }"), false),
      encode_input(lex_ok("struct S { a: u8 }"), false),
      encode_input(lex_ok("enum E { A(u8), B { c: u16 } }"), false),
  };
  // The expected answers are made before any thread starts, so they cannot be affected by
  // concurrent calls.
  std::vector<uint8_t> expected[3];
  for (int i = 0; i < 3; ++i) expected[i] = answer(inputs[i]);

  std::vector<std::thread> threads;
  // One counter per thread: thread `t` writes only element `t`, and the counters are read after
  // the joins, so no lock is needed.
  std::vector<int> mismatches(6, 0);
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      // Two threads share each input, for example threads 1 and 4 both expand input 1, so equal
      // and different inputs overlap. The six threads make 1200 calls in all.
      for (int round = 0; round < 200; ++round)
        if (answer(inputs[t % 3]) != expected[t % 3]) ++mismatches[t];
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

// The check the corpus and fuzz tests make of answers finds what the bridge
// would reject.
TEST(CInterface, AnswerCheckFindsWhatTheBridgeRejects) {
  // `struct S;` has three trees and no group, so trees are numbered 0 to 2 and spans 0 to 3, with
  // 0 the call site. The limits in the cases below rest on these numbers.
  std::vector<uint8_t> input = encode_input(lex_ok("struct S;"), false);
  // One encoded span is nine bytes: an operation byte, then two u32 numbers.
  const std::vector<uint8_t> span0 = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Puts the span between `head` and `tail`, the place it has in identifiers, literals and opened
  // groups.
  auto with_span = [&](std::vector<uint8_t> head, std::vector<uint8_t> tail) {
    head.insert(head.end(), span0.begin(), span0.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Writes only the lowest byte of the little-endian u32 length, so `t` must be shorter than 256
  // bytes.
  auto text = [](std::string_view t) {
    std::vector<uint8_t> b = {uint8_t(t.size()), 0, 0, 0};
    b.insert(b.end(), t.begin(), t.end());
    return b;
  };
  // The empty answer is valid, and reemitting tree 2 names the last tree of the input.
  const std::vector<uint8_t> good[] = {
      {},
      with_span({VEXIL_TAG_IDENT, 0}, text("a")),
      with_span({VEXIL_TAG_IDENT, 1}, text("fn")),
      with_span({VEXIL_TAG_LITERAL}, text("\"x\"")),
      with_span({VEXIL_TAG_OPEN, VEXIL_NONE}, {VEXIL_TAG_CLOSE}),
      {VEXIL_TAG_REEMIT, 2, 0, 0, 0},
  };
  for (const std::vector<uint8_t>& answer : good)
    EXPECT_EQ(answer_fault(input.data(), input.size(), answer.data(), answer.size()), "");
  // The identifier alone would pass; the literal makes `valid_source` refuse the text.
  std::vector<uint8_t> source = {VEXIL_TAG_SOURCE};
  for (uint8_t b : text("a \"x\"")) source.push_back(b);
  // Each entry breaks one rule. For instance, reemitting tree 3 is one past the last tree, and the
  // final entry stops after the operation byte of its span.
  const std::vector<uint8_t> bad[] = {
      {9},
      {VEXIL_TAG_CLOSE},
      with_span({VEXIL_TAG_OPEN, VEXIL_BRACE}, {}),
      with_span({VEXIL_TAG_OPEN, 4}, {VEXIL_TAG_CLOSE}),
      with_span({VEXIL_TAG_IDENT, 0}, text("a b")),
      with_span({VEXIL_TAG_IDENT, 1}, text("self")),
      with_span({VEXIL_TAG_IDENT, 0}, text("")),
      with_span({VEXIL_TAG_PUNCT, '(', 0}, {}),
      with_span({VEXIL_TAG_LITERAL}, text("\"x")),
      with_span({VEXIL_TAG_LITERAL}, text("-1")),
      {VEXIL_TAG_PUNCT, '#', 0, 0, 9, 0, 0, 0, 0, 0, 0, 0},  // input spans are 0 to 3
      {VEXIL_TAG_PUNCT, '#', 0, 2, 1, 0, 0, 0, 1, 0, 0, 0},  // no joining asked for
      {VEXIL_TAG_REEMIT, 3, 0, 0, 0},
      source,
      {VEXIL_TAG_IDENT, 0, 0},
  };
  for (const std::vector<uint8_t>& answer : bad)
    EXPECT_NE(answer_fault(input.data(), input.size(), answer.data(), answer.size()), "")
        << testing::PrintToString(answer);
}

// The items of the repository's fixtures, as the bridge sends them.
std::vector<std::vector<uint8_t>> corpus() {
  std::vector<std::vector<uint8_t>> inputs;
  for (const std::string& item : fixture_items(VEXIL_SOURCE_DIR)) {
    Result<TokenStream> tokens = lex(item);
    // An item that does not lex fails the test but is skipped, so the others still run.
    EXPECT_TRUE(tokens.ok()) << item;
    if (tokens.ok()) inputs.push_back(encode_input(*tokens, false));
  }
  return inputs;
}

TEST(CInterface, EveryFixtureItemGetsAnAnswerTheBridgeAccepts) {
  std::vector<std::vector<uint8_t>> inputs = corpus();
  // Without this check, a wrong source directory would give no items and the loop would pass
  // having tested nothing.
  ASSERT_FALSE(inputs.empty());
  for (const std::vector<uint8_t>& input : inputs) {
    std::vector<uint8_t> bytes = answer(input);
    EXPECT_EQ(answer_fault(input.data(), input.size(), bytes.data(), bytes.size()), "");
  }
}

// Eight threads expand the whole corpus at once, each in its own order, and
// get the answers one thread gets.
TEST(CInterface, TheCorpusExpandsAlikeOnEightThreads) {
  std::vector<std::vector<uint8_t>> inputs = corpus();
  ASSERT_FALSE(inputs.empty());
  std::vector<std::vector<uint8_t>> expected;
  for (const std::vector<uint8_t>& input : inputs) expected.push_back(answer(input));

  constexpr size_t kThreads = 8;
  std::vector<size_t> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (size_t i = 0; i < inputs.size(); ++i) {
        // Thread `t` starts at input `t` and steps by `2 * t + 1`. With 10 inputs, thread 1 takes
        // 1, 4, 7, 0 and so on, while thread 0 goes straight through.
        size_t k = (i * (2 * t + 1) + t) % inputs.size();
        if (answer(inputs[k]) != expected[k]) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t m : mismatches) EXPECT_EQ(m, 0u);
}

}  // namespace
}  // namespace vexil
