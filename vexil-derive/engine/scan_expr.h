// Skipping one Rust expression without parsing it: the values of a
// message's arguments, where only their end matters.
#ifndef VEXIL_SCAN_EXPR_H_
#define VEXIL_SCAN_EXPR_H_

#include "platform/cursor.h"
#include "platform/error.h"

namespace vexil {

/// Moves `c` past one expression, to the `,` after it or the end; "unsupported
/// expression" or a parse error when what follows is none the scanner knows,
/// with `c` left part of the way.
Result<void> scan_expr(Cursor& c);

}  // namespace vexil

#endif  // VEXIL_SCAN_EXPR_H_
