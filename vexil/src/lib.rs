#![doc = include_str!("../doc/crate.md")]
#![no_std]

#[cfg(feature = "std")]
extern crate std;

// Lets the unit tests name the runtime by the absolute paths generated code
// uses.
#[cfg(test)]
extern crate self as vexil;

mod as_dyn_error;
mod display;
mod provide_method;
mod source;
#[cfg(test)]
mod tests;

#[doc = include_str!("../doc/derive.md")]
#[doc = concat!(
    "```ignore\n#![feature(error_generic_member_access)]\n\n",
    include_str!("../doc/backtrace.rs"),
    "```"
)]
#[doc = include_str!("../doc/mistakes.md")]
// Each example below is a file that a compile-fail fixture includes too
// (tests/compile/fail/documented_mistakes.rs, or beside it without `std`),
// and tests/compile/tests/documented_mistakes.rs checks that the text block
// after it shows what that fixture's record says the compiler prints.
///
/// A transparent item forwards to exactly one field; an item with a message can hold more.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/transparent_fields.rs"), "```")]
/// ```text
/// error: #[error(transparent)] requires exactly one field
///  --> vexil/doc/mistakes/transparent_fields.rs:2:1
/// ```
///
/// A `#[from]` conversion has only the source to fill, so the struct or variant may hold
/// nothing else but a backtrace. Build such a variant with `map_err` instead.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/from_extra_field.rs"), "```")]
/// ```text
/// error: deriving From requires no fields other than source and backtrace
///  --> vexil/doc/mistakes/from_extra_field.rs:6:9
/// ```
///
/// Once one variant has a message, every variant needs one (or `fmt`, or `transparent`).
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/missing_message.rs"), "```")]
/// ```text
/// error: missing #[error("...")] display attribute
///  --> vexil/doc/mistakes/missing_message.rs:5:5
/// ```
///
/// `fmt = path` is for enums and variants; a struct writes its own `Display` (see
/// [no message](#no-message)).
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/fmt_on_struct.rs"), "```")]
/// ```text
/// error: #[error(fmt = ...)] is only supported in enums; for a struct, handwrite your own Display impl
///  --> vexil/doc/mistakes/fmt_on_struct.rs:2:1
/// ```
///
/// `#[from]` makes its field the source, so it cannot stand beside a `#[source]` on another
/// field.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/from_not_source.rs"), "```")]
/// ```text
/// error: #[from] is only supported on the source field, not any other field
///  --> vexil/doc/mistakes/from_not_source.rs:6:5
/// ```
///
/// A message and `transparent` on one item: keep one.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/two_messages.rs"), "```")]
/// ```text
/// error: cannot have both #[error(transparent)] and a display attribute
///  --> vexil/doc/mistakes/two_messages.rs:2:1
/// ```
///
/// `{0}` in a tuple struct with positional arguments could mean either; name the argument
/// (see [the positional rule](#the-positional-rule)).
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/ambiguous_position.rs"), "```")]
/// ```text
/// error: ambiguous reference to positional arguments by number in a tuple struct; change this to a named argument
///  --> vexil/doc/mistakes/ambiguous_position.rs:2:25
/// ```
///
/// A source that borrows: `source()` returns `&(dyn Error + 'static)`, which a type with
/// another lifetime cannot be.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/borrowed_source.rs"), "```")]
/// ```text
/// error: non-static lifetimes are not allowed in the source of an error, because std::error::Error requires the source is dyn Error + 'static
///  --> vexil/doc/mistakes/borrowed_source.rs:5:12
/// ```
///
/// A message on a field: it belongs on the struct or the variant.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/misplaced_attribute.rs"), "```")]
/// ```text
/// error: not expected here; the #[error(...)] attribute belongs on top of a struct or an enum variant
///  --> vexil/doc/mistakes/misplaced_attribute.rs:4:5
/// ```
///
/// `#[error]` without its parentheses.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/bare_error.rs"), "```")]
/// ```text
/// error: expected attribute arguments in parentheses: #[error(...)]
///  --> vexil/doc/mistakes/bare_error.rs:2:3
/// ```
///
/// A backtrace field on a stable compiler (see [backtraces](#backtraces)).
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/backtrace_on_stable.rs"), "```")]
/// ```text
/// error: backtrace fields need a nightly compiler and #![feature(error_generic_member_access)]
///  --> vexil/doc/mistakes/backtrace_on_stable.rs:4:16
/// ```
///
/// Two `#[from]` fields of the same type, in two variants, are two implementations of one
/// `From`, which the compiler rejects at the second. Keep `#[from]` on one and build the other
/// with `map_err`.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/conflicting_from.rs"), "```")]
/// ```text
/// error[E0119]: conflicting implementations of trait `From<std::io::Error>` for type `CopyError`
///  --> vexil/doc/mistakes/conflicting_from.rs:6:13
/// ```
///
/// A source (`#[source]`, `#[from]`, a field named `source`, the field of a transparent
/// item) must be an error, which `source()` returns as `&dyn Error`; a `String` is not one.
/// Put the text in the message instead (`#[error("cannot load the settings: {cause}")]`,
/// without `#[source]`), or keep an error: the one the text came from, or a
/// `Box<dyn Error + Send + Sync>`, which `.into()` makes of a `String`.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/source_not_error.rs"), "```")]
/// ```text
/// error[E0277]: `String` is not an error: a source field must implement `std::error::Error`
///  --> vexil/doc/mistakes/source_not_error.rs:4:7
/// ```
///
/// A field that a `{field}` placeholder shows must implement `Display` (`Debug` for
/// `{field:?}`, and so on). This error is the compiler's, in its own words: it names
/// `as_display`, the derive's method that a `{field}` placeholder calls, which asks for the
/// field's `Display`. Show the field with `{opaque:?}`, implement `Display` for its type, or
/// pass what to show as an argument (see [explicit arguments](#explicit-arguments)).
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/field_without_display.rs"), "```")]
/// ```text
/// error[E0599]: the method `as_display` exists for reference `&Opaque`, but its trait bounds were not satisfied
///  --> vexil/doc/mistakes/field_without_display.rs:5:9
/// ```
///
/// A `Path` or `PathBuf` has no `Display`; a `{path}` placeholder shows it as its `.display()`
/// does through the runtime's `std` feature, which is on by default. Without it
/// (`default-features = false`), the compiler reports the error it reports for any field
/// without `Display`. Turn the feature on, or pass the argument yourself:
/// `#[error("cannot read {}", .path.display())]`. (The doctests build the runtime with `std`,
/// so this example is not one of them.)
#[doc = concat!("```ignore\n", include_str!("../doc/mistakes/path_without_std.rs"), "```")]
/// ```text
/// error[E0599]: the method `as_display` exists for reference `&PathBuf`, but its trait bounds were not satisfied
///  --> vexil/doc/mistakes/path_without_std.rs:2:9
/// ```
pub use vexil_derive::Error;

// The README's example runs with the doctests, so that it stays true. It is
// the crate's own README, which the package ships; the workspace README shows
// the same example (tools/package-check.sh checks that it does).
#[cfg(doctest)]
#[doc = include_str!("../README.md")]
struct ReadmeExample;

// The items that generated code names as `::vexil::__private::…`. Not public
// API: hidden from the docs, and free to change with the derive.
#[doc(hidden)]
pub mod __private {
    pub use crate::__vexil_provide_method as provide_method;
    pub use crate::as_dyn_error::AsDynError;
    pub use crate::display::{AsDisplay, AsDisplayPath, Var};
    pub use crate::source::{Place, SourceError, SourceField, TransparentError};
    pub use core::error::Error;
    #[cfg(feature = "std")]
    pub use std::backtrace::Backtrace;
}
