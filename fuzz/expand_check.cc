/*
 * Runs the engine on one input through its C interface and aborts at the first broken rule. The
 * wire decoder acts as the reference: whether it accepts the input decides which status is right,
 * and an answer is examined only after that.
 */
#include "expand_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "abi.h"
#include "platform/answer_test_util.h"
#include "platform/wire.h"

namespace vexil::fuzz {
namespace {

// Aborting makes libFuzzer record the current input as a crash.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "vexil fuzz: %s\n", what.c_str());
  std::abort();
}

// The answer's bytes, freed.
std::string expand(const uint8_t* data, size_t size, int& status) {
  // Not initialised, since the engine must set both fields whatever status it returns: they are
  // read below even after a failure.
  vexil_output out;
  status = vexil_derive(data, size, &out);
  std::string bytes(reinterpret_cast<const char*>(out.data), out.len);
  vexil_free(&out);
  if (out.data || out.len) fail("vexil_free left the answer set");
  return bytes;
}

}  // namespace

void expand_and_check(const uint8_t* data, size_t size) {
  int status;
  std::string answer = expand(data, size, status);
  if (!decode_input(data, size)) {
    if (status != VEXIL_BAD_INPUT) fail("malformed input, status " + std::to_string(status));
    if (!answer.empty()) fail("an answer to malformed input");
    return;
  }
  if (status != VEXIL_OK) fail("status " + std::to_string(status));
  // Tokens no compiler makes may come back as they went in.
  if (input_is_lexable(data, size)) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(answer.data());
    std::string fault = answer_fault(data, size, bytes, answer.size());
    if (!fault.empty()) fail("the bridge would reject the answer: " + fault);
  }
  int again_status;
  // The call stands left of `||`, so `again_status` is set before it is read.
  if (expand(data, size, again_status) != answer || again_status != status)
    fail("a second run answers differently");
}

}  // namespace vexil::fuzz
