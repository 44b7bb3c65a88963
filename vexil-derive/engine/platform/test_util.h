// Helpers for engine tests: token streams from Rust text.
#ifndef VEXIL_PLATFORM_TEST_UTIL_H_
#define VEXIL_PLATFORM_TEST_UTIL_H_

#include <string>
#include <string_view>

#include "platform/token.h"

namespace vexil {

/// Lexes `source`, failing the current test (and returning an empty stream)
/// when it does not lex. The stream keeps its own copy of every text, so
/// `source` may be a temporary.
TokenStream lex_ok(std::string_view source);

/// `print(lex_ok(source))`: the printed form of Rust text, to compare
/// generated tokens with: `EXPECT_EQ(print(out), printed("impl X for Y {}"))`.
std::string printed(std::string_view source);

}  // namespace vexil

#endif  // VEXIL_PLATFORM_TEST_UTIL_H_
