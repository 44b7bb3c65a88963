// Format strings that name fields: `{code}`, `{0:?}` and the like are
// rewritten to bindings the generated `fmt` makes for the fields, and the
// traits they ask of each field are recorded for bounds.
#ifndef VEXIL_FMT_FMT_H_
#define VEXIL_FMT_FMT_H_

#include <cstdint>
#include <string_view>

#include "ast.h"
#include "attr/attr.h"
#include "platform/cursor.h"
#include "platform/index_list.h"
#include "platform/name_table.h"

namespace vexil {

/// What the explicit arguments after a format string say about names. Refers
/// to the text of the arguments' tokens.
struct FmtArguments {
  /// Names given as `name = value`, without raw prefix.
  NameTable explicit_names;
  /// Whether there is a positional argument.
  bool has_positional = false;
  /// A copy of the first positional argument's tokens, where an ambiguous
  /// numbered placeholder is reported; a copy, as the argument may end
  /// inside an invisible group it began outside of.
  TokenStream first_positional;
};

/// Summarises `arguments` (from their leading comma on). Never fails: when
/// the exact reading fails the lenient one is used, which learns the names
/// but no positional argument.
FmtArguments explicit_named_args(const TokenStream& arguments);
/// The exact reading into `out`, a new summary: each argument after a
/// comma, its value skipped as one expression; fails at a missing comma or
/// a value the skipping rejects.
Result<void> try_explicit_named_args(Cursor& c, FmtArguments& out);
/// The lenient reading: every `, name =` among the trees of `c`, at the top
/// level of a value too.
FmtArguments fallback_explicit_named_args(Cursor& c);
/// Whether values could be parsed as whole expressions rather than skipped
/// by the scanner: no, the syntax layer reads no expressions.
bool full_expressions_supported();
/// Appends the trees from `begin` to `end`, a later position: an invisible
/// group that `end` lies inside is entered; another group it lies inside
/// ends the run, and is taken only when nothing was before it.
void between(const Cursor& begin, const Cursor& end, TokenStream& out);

/// What `FieldIndex` finds for a name no field has.
inline constexpr uint32_t kNoField = UINT32_MAX;

/// The fields of a struct or variant by the names a message calls them.
class FieldIndex {
 public:
  /// Refers to the names in `fields`, which must outlive the index.
  explicit FieldIndex(FieldList fields);

  /// The position of the field `member` names, ignoring a raw prefix, or
  /// `kNoField`.
  uint32_t find(const MemberUnraw& member) const;
  /// The position of the field bound as the local `name`, ignoring a raw
  /// prefix: `code`, or `_0` for a tuple's first field; or `kNoField`.
  uint32_t find_local(std::string_view name) const;
  /// Whether the fields are a tuple's, so `{0}` may name one.
  bool positional() const { return tuple_size_ > 0; }

 private:
  NameTable named_;
  uint32_t tuple_size_ = 0;
};

/// The fields a message mentions, which its pattern must bind.
class FieldMentions {
 public:
  explicit FieldMentions(size_t field_count) : mentioned_(field_count) {}

  void mention(uint32_t field) { mentioned_[field] = 1; }
  void mention_all() { all_ = true; }
  /// Every field named by a word of `text`.
  void words(std::string_view text, const FieldIndex& index);
  /// The positions mentioned, in order.
  IndexList sorted() const;

 private:
  // 1 for a mentioned field.
  IndexList mentioned_;
  bool all_ = false;
};

/// Makes `display`'s shorthands resolve where `fields` are bound, and
/// mentions every field its arguments name: as an identifier at any depth,
/// or as a word of a string literal, which may be a format string that
/// captures it.
void resolve_arguments(Display& display, FieldList fields, const FieldIndex& index,
                       FieldMentions& mentions);

/// Rewrites `display`'s format string against `fields`; the one error is an
/// ambiguous numbered placeholder, whose message names `kind`. A malformed
/// placeholder leaves the literal, bindings, bounds and flags as they were
/// (but for `needs_formatting`), for the compiler to report.
Result<void> expand_shorthand(Display& display, FieldList fields, ContainerKind kind);
/// `expand_shorthand` with the summary of `display`'s arguments already made.
Result<void> expand_shorthand_with(Display& display, FieldList fields, ContainerKind kind,
                                   const FmtArguments& arguments);

/// The longest prefix of ASCII digits, taken off `rest`.
std::string_view take_int(std::string_view& rest);
/// The longest prefix of XID_Continue characters (letters, digits, `_`,
/// combining marks), taken off `rest`.
std::string_view take_ident(std::string_view& rest);

}  // namespace vexil

#endif  // VEXIL_FMT_FMT_H_
