// The implementations generated for a struct: the error trait, `Display`
// and `From`.
#ifndef VEXIL_EXPAND_STRUCT_IMPL_H_
#define VEXIL_EXPAND_STRUCT_IMPL_H_

#include "ast.h"
#include "platform/token.h"

namespace vexil {

/// Appends the error implementation, then `Display` when the struct has a
/// message or is transparent, then `From` when it has a `#[from]` field.
void impl_struct(const Struct& input, TokenStream& out);

}  // namespace vexil

#endif  // VEXIL_EXPAND_STRUCT_IMPL_H_
