#include "scan_expr.h"

#include "platform/syntax/parse.h"

namespace vexil {

// A placeholder until the scanner's tables exist: no expression is known.
Result<void> scan_expr(Cursor& c) { return syntax::error_at(c, "unsupported expression"); }

}  // namespace vexil
