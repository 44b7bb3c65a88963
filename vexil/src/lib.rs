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
// Each example below is a file that the compile-fail fixture
// tests/compile/fail/documented_mistakes.rs includes too, which checks the
// message the example only promises.
///
/// A transparent item forwards to exactly one field: `#[error(transparent)] requires exactly
/// one field`.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/transparent_fields.rs"), "```")]
///
/// A `#[from]` conversion has only the source to fill, so the struct or variant may hold
/// nothing else but a backtrace: `deriving From requires no fields other than source and
/// backtrace`. Build such a variant with `map_err` instead.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/from_extra_field.rs"), "```")]
///
/// Once one variant has a message, every variant needs one: `missing #[error("...")] display
/// attribute`, at the variant without.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/missing_message.rs"), "```")]
///
/// `fmt = path` is for enums and variants: `#[error(fmt = ...)] is only supported in enums; for
/// a struct, handwrite your own Display impl`.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/fmt_on_struct.rs"), "```")]
///
/// `#[from]` makes its field the source, so it cannot stand beside a `#[source]` on another
/// field: `#[from] is only supported on the source field, not any other field`.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/from_not_source.rs"), "```")]
///
/// A message and `transparent` on one item: `cannot have both #[error(transparent)] and a
/// display attribute`.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/two_messages.rs"), "```")]
///
/// `{0}` in a tuple struct with positional arguments: `ambiguous reference to positional
/// arguments by number in a tuple struct; change this to a named argument`, at the first
/// positional argument (see [the positional rule](#the-positional-rule)).
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/ambiguous_position.rs"), "```")]
///
/// A source that borrows: `non-static lifetimes are not allowed in the source of an error,
/// because std::error::Error requires the source is dyn Error + 'static`, at the field's type.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/borrowed_source.rs"), "```")]
///
/// A message on a field: `not expected here; the #[error(...)] attribute belongs on top of a
/// struct or an enum variant`.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/misplaced_attribute.rs"), "```")]
///
/// `#[error]` without its parentheses: `expected attribute arguments in parentheses:
/// #[error(...)]`.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/bare_error.rs"), "```")]
///
/// A backtrace field on a stable compiler: `backtrace fields need a nightly compiler and
/// #![feature(error_generic_member_access)]`, at the field's type (or at its `#[backtrace]`).
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/backtrace_on_stable.rs"), "```")]
///
/// Two `#[from]` fields of the same type, in two variants, are two implementations of one
/// `From`; the compiler reports `` conflicting implementations of trait `From<std::io::Error>`
/// for type `CopyError` `` at the second. Keep `#[from]` on one and build the other with
/// `map_err`.
#[doc = concat!("```compile_fail\n", include_str!("../doc/mistakes/conflicting_from.rs"), "```")]
pub use vexil_derive::Error;

// The README's example runs with the doctests, so that it stays true.
#[cfg(doctest)]
#[doc = include_str!("../../README.md")]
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
