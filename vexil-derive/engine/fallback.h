// What follows an error: placeholder `Error` and `Display` implementations,
// so the item still implements both and its uses raise nothing more.
#ifndef VEXIL_FALLBACK_H_
#define VEXIL_FALLBACK_H_

#include "platform/error.h"

namespace vexil::syntax {
struct DeriveInput;
}  // namespace vexil::syntax

namespace vexil::fallback {

/// The error's compile-error tokens, then the two implementations.
TokenStream expand(const syntax::DeriveInput& input, Error error);

}  // namespace vexil::fallback

#endif  // VEXIL_FALLBACK_H_
