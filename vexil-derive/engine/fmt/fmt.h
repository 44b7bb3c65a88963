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
#include "platform/cursor.h"

namespace vexil {

/// What the explicit arguments after a format string say about names.
struct FmtArguments {
  /// Names given as `name = value`, without raw prefix.
  std::unordered_set<std::string> explicit_names;
  /// A copy of the first positional argument's tokens, where an ambiguous
  /// numbered placeholder is reported; a copy, as the argument may end
  /// inside an invisible group it began outside of.
  std::optional<TokenStream> first_positional;
};

/// Summarises `arguments` (from their leading comma on). Never fails: when
/// the exact reading fails the lenient one is used, which learns the names
/// but no positional argument.
FmtArguments explicit_named_args(const TokenStream& arguments);
/// The exact reading: each argument after a comma, its value skipped as one
/// expression; fails at a missing comma or a value the skipping rejects.
Result<FmtArguments> try_explicit_named_args(Cursor& c);
/// The lenient reading: every `, name =` among the trees of `c`, at the top
/// level of a value too.
FmtArguments fallback_explicit_named_args(Cursor& c);
/// Whether values could be parsed as whole expressions rather than skipped
/// by the scanner: no, the syntax layer reads no expressions.
bool full_expressions_supported();
/// The trees from `begin` to `end`, a later position: an invisible group
/// that `end` lies inside is entered; another group it lies inside ends the
/// run, and is taken only when nothing was before it.
TokenStream between(const Cursor& begin, const Cursor& end);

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
