// Field roles: which field of a struct or variant is its source, its
// `#[from]` field and its backtrace (the `FieldList` roles of ast.h).
// Explicit attributes come first, then the conventions by name and by type;
// the first field that qualifies wins.
#ifndef VEXIL_PROP_H_
#define VEXIL_PROP_H_

#include "ast.h"

namespace vexil::prop {

/// A path type whose last segment is `Backtrace`, without arguments.
bool type_is_backtrace(const syntax::Type& ty);

}  // namespace vexil::prop

#endif  // VEXIL_PROP_H_
