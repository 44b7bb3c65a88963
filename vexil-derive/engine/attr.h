// The helper attributes read from one struct, enum, variant or field.
#ifndef VEXIL_ATTR_H_
#define VEXIL_ATTR_H_

namespace vexil {

/// Helper attributes of one place. They are not read yet: every place has
/// none, until attribute reading is wired into the model.
struct Attrs {};

}  // namespace vexil

#endif  // VEXIL_ATTR_H_
