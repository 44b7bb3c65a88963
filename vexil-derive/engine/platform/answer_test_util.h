// Checks an answer of the C interface as the bridge reads it, for tests and
// fuzzing: every answer the engine gives must rebuild into tokens.
#ifndef VEXIL_PLATFORM_ANSWER_TEST_UTIL_H_
#define VEXIL_PLATFORM_ANSWER_TEST_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexil {

/// What is wrong with `answer`, the engine's output for the well-formed
/// wire input `input`, or nothing: known tags and delimiters, balanced
/// groups, identifiers, punctuation, literals and source text as the
/// compiler lexes them, spans and trees that the input numbers.
std::string answer_fault(const uint8_t* input, size_t input_len, const uint8_t* answer,
                         size_t answer_len);

/// Whether every tree of the well-formed wire input `input` is a token the
/// compiler could hand over: identifiers, punctuation and literals that
/// lex as themselves.
bool input_is_lexable(const uint8_t* input, size_t len);

}  // namespace vexil

#endif  // VEXIL_PLATFORM_ANSWER_TEST_UTIL_H_
