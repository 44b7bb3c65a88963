// Validation: where each helper attribute may stand, which may be combined,
// and what the fields of transparent and `From`-deriving items must be.
#ifndef VEXIL_VALID_H_
#define VEXIL_VALID_H_

#include "ast.h"
#include "platform/error.h"

namespace vexil::syntax {
struct Type;
}  // namespace vexil::syntax

namespace vexil {

/// The first rule the model breaks, in a fixed order, as one located error.
Result<void> validate(const Input& input);

/// Whether `ty` names a lifetime other than `'static` where it would make a
/// source's type non-static.
bool contains_non_static_lifetime(const syntax::Type& ty);

}  // namespace vexil

#endif  // VEXIL_VALID_H_
