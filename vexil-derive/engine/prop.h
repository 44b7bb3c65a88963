// Field roles: which field of a struct or variant is its source, its
// `#[from]` field and its backtrace. Explicit attributes come first, then
// the conventions by name and by type; the first field that qualifies wins.
#ifndef VEXIL_PROP_H_
#define VEXIL_PROP_H_

#include <vector>

#include "ast.h"

namespace vexil::prop {

const Field* from_field(const std::vector<Field>& fields);
/// A `#[source]` or `#[from]` field, else a field named `source`.
const Field* source_field(const std::vector<Field>& fields);
/// A `#[backtrace]` field, else a field whose type is a `Backtrace`.
const Field* backtrace_field(const std::vector<Field>& fields);
/// The backtrace field, unless it is the `#[from]` field.
const Field* distinct_backtrace_field(const std::vector<Field>& fields);

/// A path type whose last segment is `Backtrace`, without arguments.
bool type_is_backtrace(const syntax::Type& ty);

}  // namespace vexil::prop

#endif  // VEXIL_PROP_H_
