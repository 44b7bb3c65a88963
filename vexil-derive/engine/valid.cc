#include "valid.h"

namespace vexil {

// Every item is accepted until the rules are written.
Result<void> validate(const Input&) { return {}; }

}  // namespace vexil
