// The byte format of the C interface (abi.h): token trees in from the
// bridge, token trees out to it.
#ifndef VEXIL_PLATFORM_WIRE_H_
#define VEXIL_PLATFORM_WIRE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "abi.h"
#include "platform/token.h"

namespace vexil {

struct WireInput {
  TokenStream tokens;  // borrows its text from the input bytes
  bool can_join = false;
};

/// Reads the bridge's buffer, numbering spans and origins as the bridge
/// does. Nothing when the buffer is malformed.
std::optional<WireInput> decode_input(const uint8_t* data, size_t len);

/// Writes `tokens` as the bridge sends an item: for tests, benchmarks and
/// tools that drive the engine without a compiler.
std::vector<uint8_t> encode_input(const TokenStream& tokens, bool can_join);

/// Writes the answer into `answer`, a malloc'd buffer for the bridge to
/// free (vexil_free); false, leaving it empty, when memory runs out. A tree
/// copied whole from the input goes back as a reference to it, so the
/// user's own tokens keep their exact spans, and so does a new token that
/// equals the `input` token whose span it has.
bool encode_output(const TokenStream& out, const TokenStream& input, vexil_output& answer);

}  // namespace vexil

#endif  // VEXIL_PLATFORM_WIRE_H_
