// The implementations generated for an enum: the error trait, `Display`
// and one `From` per `#[from]` variant.
#ifndef VEXIL_EXPAND_ENUM_IMPL_H_
#define VEXIL_EXPAND_ENUM_IMPL_H_

#include "ast.h"
#include "platform/token.h"

namespace vexil {

/// Appends the error implementation, then `Display` when the enum has a way
/// to display every variant, then the `From` implementations in variant
/// order.
void impl_enum(const Enum& input, TokenStream& out);

}  // namespace vexil

#endif  // VEXIL_EXPAND_ENUM_IMPL_H_
