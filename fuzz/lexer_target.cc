// libFuzzer target: raw bytes through the lexer, and what lexes through the
// derive as the bridge would send it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "expand_check.h"
#include "platform/lexer.h"
#include "platform/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  vexil::Result<vexil::TokenStream> tokens = vexil::lex(source);
  if (!tokens.ok()) return 0;
  std::vector<uint8_t> input = vexil::encode_input(*tokens, false);
  vexil::fuzz::expand_and_check(input.data(), input.size());
  return 0;
}
