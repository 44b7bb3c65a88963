// The helper attributes of one struct, enum, variant or field: read from its
// attribute list (`#[error(...)]` in its three forms, `#[source]`, `#[from]`
// and `#[backtrace]`; read.cc), and a message's statement that writes it
// (render.cc). Whether an attribute may stand where it does is checked
// later, by validation.
#ifndef VEXIL_ATTR_ATTR_H_
#define VEXIL_ATTR_ATTR_H_

#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/ident.h"
#include "platform/index_list.h"
#include "platform/literal.h"
#include "platform/syntax/list.h"
#include "platform/token_runs.h"

namespace vexil::syntax {
class Arena;
struct Attribute;
}  // namespace vexil::syntax

namespace vexil {

/// The formatting trait a placeholder asks of a value, in the order bounds
/// are listed in.
enum class Trait : uint8_t {
  Debug,
  Display,
  Octal,
  LowerHex,
  UpperHex,
  Pointer,
  Binary,
  LowerExp,
  UpperExp
};

/// `::core::fmt::Debug` and so on, at the call site.
void to_tokens(Trait trait, TokenStream& out);

/// `#[error("...", args...)]`; none without `attr`. Copied only by
/// `inherit`.
struct Display {
  Display() = default;
  Display(Display&&) = default;
  Display& operator=(Display&&) = delete;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  explicit operator bool() const { return attr != nullptr; }
  /// Makes this, a new one, the message `from` as read, for a variant that
  /// takes it from its enum, to be rewritten against the variant's fields.
  void inherit(const Display& from);

  const syntax::Attribute* attr = nullptr;
  Literal format;            // the literal to write, with its span
  std::string format_value;  // the literal as written, escapes decoded
  TokenStream arguments;     // from the separating comma on; empty without arguments
  bool needs_formatting = false;
  bool uses_display_adapter = false;
  bool formats_self = false;
  /// The fields placeholders ask traits of, in order, each with a mask of
  /// the traits asked: bit `t` for the `Trait` numbered `t`.
  IndexList traited_fields;
  IndexList trait_masks;
  /// The names the format string uses for fields (an identifier each), and
  /// the values they are bound to, alike in number.
  TokenRuns binding_names;
  TokenRuns binding_values;
  /// The trees of `arguments` that a `.field` shorthand became (`code` of
  /// `.code`, `_0` of `.0`): they resolve where the field is bound.
  IndexList shorthands;
  /// The fields the message mentions, sorted: a struct's `fmt` makes
  /// locals of only these.
  IndexList mentioned_fields;

  /// The statement that writes the message to `formatter`, its bindings
  /// matched first; after the recursion guard when the message formats
  /// `self`, which makes it a block body.
  void render(TokenStream& out, const Ident& formatter) const;
};

/// An attribute with a span for code generated about it: `#[source]` and
/// `#[from]` (the span code generated about the field as a source points
/// at), `#[error(transparent)]` (the word's); none without `attr`.
struct SpannedAttr {
  const syntax::Attribute* attr = nullptr;
  Span span;

  explicit operator bool() const { return attr != nullptr; }
};

/// `#[error(fmt = path)]`: the path of the user's formatting function, as
/// the attribute writes it; none without `attr`.
struct Fmt {
  const syntax::Attribute* attr = nullptr;
  TokenRange path;

  explicit operator bool() const { return attr != nullptr; }
};

/// Each attribute is there when its `attr` is.
struct Attrs {
  Display display;
  SpannedAttr source;
  const syntax::Attribute* backtrace = nullptr;
  SpannedAttr from;
  SpannedAttr transparent;
  Fmt fmt;
};

namespace attr {

/// Reads the helper attributes of one place into `out`, new ones, in
/// source order; the first malformed or repeated one is the error. Nodes
/// parsed on the way go to `scratch`; `out` keeps none of them.
Result<void> get(const syntax::List<syntax::Attribute>& attrs, syntax::Arena& scratch, Attrs& out);
/// The span that code generated about a `#[source]` or `#[from]` field
/// points at.
Span attribute_span(const syntax::Attribute& attr);
/// Whether one of `attrs` is `#[deprecated]` in any form: code naming what
/// they are on then needs the lint allowed.
bool is_deprecated(const syntax::List<syntax::Attribute>& attrs);
/// Reads one `#[error(...)]` into `attrs`.
Result<void> parse_error_attribute(Attrs& attrs, const syntax::Attribute& attr,
                                   syntax::Arena& scratch);

}  // namespace attr

}  // namespace vexil

#endif  // VEXIL_ATTR_ATTR_H_
