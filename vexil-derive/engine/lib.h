// The derive's entry: the item's tokens in, the generated items out.
#ifndef VEXIL_LIB_H_
#define VEXIL_LIB_H_

#include "platform/token.h"

namespace vexil {

/// What the bridge's compiler can do with spans.
struct SpanAbilities {
  bool can_join = false;
};

/// Expands `#[derive(Error)]` on the item `input`. An item that does not
/// parse gives the parser's compile error alone.
TokenStream derive_error(const TokenStream& input, SpanAbilities spans);

}  // namespace vexil

#endif  // VEXIL_LIB_H_
