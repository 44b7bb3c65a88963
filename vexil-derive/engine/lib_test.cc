#include "lib.h"

#include <gtest/gtest.h>

#include <thread>

#include "abi.h"
#include "platform/test_util.h"
#include "platform/wire.h"

namespace vexil {
namespace {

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
  std::vector<uint8_t> expected[3];
  for (int i = 0; i < 3; ++i) expected[i] = answer(inputs[i]);

  std::vector<std::thread> threads;
  std::vector<int> mismatches(6, 0);
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round)
        if (answer(inputs[t % 3]) != expected[t % 3]) ++mismatches[t];
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace vexil
