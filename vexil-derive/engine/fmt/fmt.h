// Format strings that name fields: `{code}`, `{0:?}` and the like are
// rewritten to bindings the generated `fmt` makes for the fields, and the
// traits they ask of each field are recorded for bounds.
#ifndef VEXIL_FMT_FMT_H_
#define VEXIL_FMT_FMT_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ast.h"
#include "attr/attr.h"

namespace vexil {

/// What the explicit arguments after a format string say about names.
struct FmtArguments {
  /// Names given as `name = value`, without raw prefix.
  std::unordered_set<std::string> explicit_names;
  /// The tokens of the first positional argument, if any.
  std::optional<TokenRange> first_positional;
};

/// Summarises `arguments` (from their leading comma on).
FmtArguments explicit_named_args(const TokenStream& arguments);

/// Rewrites `display`'s format string against `fields`; the one error is an
/// ambiguous numbered placeholder, whose message names `kind`. A malformed
/// placeholder leaves the literal, bindings, bounds and flags as they were
/// (but for `needs_formatting`), for the compiler to report.
Result<void> expand_shorthand(Display& display, const std::vector<Field>& fields,
                              ContainerKind kind);
/// `expand_shorthand` with the summary of `display`'s arguments already made.
Result<void> expand_shorthand_with(Display& display, const std::vector<Field>& fields,
                                   ContainerKind kind, const FmtArguments& arguments);

/// The longest prefix of ASCII digits, taken off `rest`.
std::string_view take_int(std::string_view& rest);
/// The longest prefix of ASCII letters, digits and `_`, taken off `rest`.
std::string_view take_ident(std::string_view& rest);

}  // namespace vexil

#endif  // VEXIL_FMT_FMT_H_
