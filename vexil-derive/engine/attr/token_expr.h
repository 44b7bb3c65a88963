// The arguments written after a message's format string, with the field
// shorthands in them (`.code`, `.0`, `.0.1`) turned into the locals the
// generated `fmt` binds the fields to.
#ifndef VEXIL_ATTR_TOKEN_EXPR_H_
#define VEXIL_ATTR_TOKEN_EXPR_H_

#include <cstdint>

#include "platform/cursor.h"
#include "platform/error.h"
#include "platform/index_list.h"

namespace vexil::syntax {
class Arena;
}  // namespace vexil::syntax

namespace vexil::attr {

/// Takes every tree left in `c`. Where an expression may start (at
/// `begin_expr` for the first tree, then after `,`, `=`, `&` and the like,
/// and at the start of each group) `.name` becomes `name`, `.0` becomes
/// `_0` and `.0.1` becomes `_0.1`. An invisible group of several trees
/// becomes parentheses, not looked into for shorthands; everything else is
/// copied. Fails at a suffixed position (`.0u8`) or one past 32 bits.
/// Literals read on the way go to `scratch`; the rewritten trees, as the
/// generated `fmt` passes them on, to `tokens`, and the place there of each
/// tree a shorthand became the field's name in to `shorthands`. Both start
/// empty.
Result<void> parse_token_expr(Cursor& c, bool begin_expr, syntax::Arena& scratch,
                              TokenStream& tokens, IndexList& shorthands);

}  // namespace vexil::attr

#endif  // VEXIL_ATTR_TOKEN_EXPR_H_
