#include "lib.h"

#include <cstdlib>

#include "abi.h"
#include "expand/expand.h"
#include "platform/syntax/derive.h"
#include "platform/wire.h"

namespace vexil {

// Joined spans are not asked for yet.
TokenStream derive_error(const TokenStream& input, SpanAbilities) {
  Result<syntax::DeriveInput> item = syntax::parse_derive_input(input);
  if (!item) return item.error().to_compile_error();
  return derive(*item);
}

}  // namespace vexil

extern "C" int vexil_derive(const uint8_t* input, size_t len, vexil_output* out) {
  *out = {nullptr, 0};
  try {
    std::optional<vexil::WireInput> in = vexil::decode_input(input, len);
    if (!in) return VEXIL_BAD_INPUT;
    vexil::TokenStream result = vexil::derive_error(in->tokens, {in->can_join});
    return vexil::encode_output(result, in->tokens, *out) ? VEXIL_OK : VEXIL_INTERNAL;
  } catch (...) {
    // Out of memory is the only failure that can reach here.
    return VEXIL_INTERNAL;
  }
}

extern "C" void vexil_free(vexil_output* out) {
  std::free(out->data);
  *out = {nullptr, 0};
}
