// The implementations generated for an enum: the error trait, `Display`
// and one `From` per `#[from]` variant.
#ifndef VEXIL_EXPAND_ENUM_IMPL_H_
#define VEXIL_EXPAND_ENUM_IMPL_H_

#include "ast.h"
#include "platform/token.h"

namespace vexil {

/// The error implementation, then `Display` when the enum has a way to
/// display every variant, then the `From` implementations in variant order.
TokenStream impl_enum(const Enum& input);

}  // namespace vexil

#endif  // VEXIL_EXPAND_ENUM_IMPL_H_
