// What follows an error: placeholder `Error` and `Display` implementations,
// and the `From` conversions its `#[from]` fields ask for, so the item still
// implements them and its uses raise nothing more.
#ifndef VEXIL_FALLBACK_H_
#define VEXIL_FALLBACK_H_

#include "platform/error.h"

namespace vexil::syntax {
struct DeriveInput;
}  // namespace vexil::syntax

namespace vexil::fallback {

/// The error's compile-error tokens, then the implementations.
TokenStream expand(const syntax::DeriveInput& input, Error error);

}  // namespace vexil::fallback

#endif  // VEXIL_FALLBACK_H_
