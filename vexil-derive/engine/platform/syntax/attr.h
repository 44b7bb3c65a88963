// Attributes in their three shapes: `#[path]`, `#[path(...)]` and
// `#[path = value]`.
#ifndef VEXIL_PLATFORM_SYNTAX_ATTR_H_
#define VEXIL_PLATFORM_SYNTAX_ATTR_H_

#include "platform/syntax/parse.h"
#include "platform/syntax/path.h"

namespace vexil::syntax {

enum class MetaKind { Path, List, NameValue };

/// What the brackets of an attribute hold.
struct Meta : Node {
  Path path;
  MetaKind kind;
  const TokenTree* group;  // List: the `(...)`, `[...]` or `{...}` group
  const TokenTree* eq;     // NameValue: the `=`
  TokenRange value;        // NameValue: the tokens after `=`

  static Result<void> read(Cursor& c, Arena& arena, Meta& out);
};

/// `#[meta]`, or `#![meta]` for an inner attribute. `#[$m]`, where a
/// `$m:meta` fragment arrives in an invisible group, is the attribute `$m`
/// holds.
struct Attribute : Node {
  const TokenTree* pound;
  const TokenTree* bang;  // inner attributes only
  const TokenTree* bracket;
  Meta meta;

  static Result<void> read(Cursor& c, Arena& arena, Attribute& out);
  const Path& path() const { return meta.path; }

  /// Fails unless the attribute is a bare path: "unexpected token in
  /// attribute" at the list's opening delimiter or at the `=`.
  Result<void> require_path_only() const;
  /// A cursor over the list's arguments: for `#[error]`, "expected attribute
  /// arguments in parentheses: #[error(...)]" at the path; for
  /// `#[error = x]`, "expected parentheses: #[error(...)]" at the `=`.
  Result<Cursor> args() const;
};

/// `#[...]` attributes while they come, appended to `out`; an inner one
/// among them is "expected square brackets" at its `!`.
Result<void> read_outer_attributes(Cursor& c, Arena& arena, List<Attribute>& out);

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_ATTR_H_
