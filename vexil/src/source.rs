//! What `source()` of a derived error returns: its source field as the
//! `dyn Error` the field is, or derefs to.
//!
//! Generated code puts a reference to the field in an array of one and
//! calls a method of `SourceField` on it:
//!
//! ```text
//! use ::vexil::__private::SourceField as _;
//! [&self.cause].vexil_source()            // Some(the field as dyn Error)
//! [self.cause.as_ref()].vexil_source()    // an Option field: None, or as above
//! [&self.0].vexil_transparent()           // the field's own source()
//! ```
//!
//! A method call tries its receiver by value, then borrowed, then borrowed
//! mutably, then (for an array) as a slice, and takes the first
//! implementation that applies. The implementations below sit at those
//! steps so that the first to apply finds what a method call on the field
//! itself would through auto-deref: the field if it is an error, else the
//! error a reference it derefs to points to, else the error it derefs to.
//! The last applies to every field and asks in its method's bound that the
//! field reach an error through `Deref` at all, however deep.
//!
//! That bound is why a field that is not an error gets one error that says
//! so: it fails as a trait bound (E0277), with the message of
//! `SourceError` naming the field's type, where a method that applies at no
//! step could only be reported as not found (E0599), in words no crate can
//! change.
//!
//! The common case, a field that is an error, is the first step, by value,
//! with no bound to prove but the field's; and the methods return what
//! `source()` does, so that generated code wraps nothing in `Some`.

use core::error::Error;
use core::ops::Deref;

use crate::as_dyn_error::AsDynError;

/// The field reaches an error through `Deref`; `I` counts the steps, so
/// that each number of them is an implementation of its own.
#[diagnostic::on_unimplemented(
    message = "`{Self}` is not an error: a source field must implement `std::error::Error`",
    label = "this field is the error's source",
    note = "give the field a type that implements `std::error::Error`; a field that is not \
            the error's cause takes no `#[source]` or `#[from]`, and is not named `source`"
)]
pub trait SourceError<'a, I> {
    fn reach(&self) -> &(dyn Error + 'a);
}

/// As `SourceError`, for the field of a transparent item.
#[diagnostic::on_unimplemented(
    message = "`{Self}` is not an error: a transparent field must implement `std::error::Error`",
    label = "this forwards `source()` and `Display` to the field",
    note = "give the field a type that implements `std::error::Error`, or give the item a \
            message instead of `transparent`"
)]
pub trait TransparentError<'a, I> {
    fn reach(&self) -> &(dyn Error + 'a);
}

/// The error is here, or behind one more `Deref`.
pub struct Here;
pub struct There<I>(I);

macro_rules! reach_impls {
    ($trait:ident) => {
        impl<'a, T: AsDynError<'a> + ?Sized> $trait<'a, Here> for T {
            #[inline]
            fn reach(&self) -> &(dyn Error + 'a) {
                self.as_dyn_error()
            }
        }

        impl<'a, T: Deref + ?Sized, I> $trait<'a, There<I>> for T
        where
            T::Target: $trait<'a, I>,
        {
            #[inline]
            fn reach(&self) -> &(dyn Error + 'a) {
                (**self).reach()
            }
        }
    };
}
reach_impls!(SourceError);
reach_impls!(TransparentError);

/// What the bound of the implementations that found the error asks for: an
/// error, so that it holds through the implementation for errors above,
/// and the compiler lists no implementation of its own when the bound of
/// the last fails. One of core's: a type of this crate's own that is an
/// error would cost every build the checks of its `Debug`, `Display` and
/// `Error` implementations against all others.
use core::fmt::Error as Found;

/// A reference that is an error once dereferenced.
pub trait RefToError<'a> {
    fn pointee(&self) -> &(dyn Error + 'a);
}

impl<'a, X: AsDynError<'a> + ?Sized> RefToError<'a> for &X {
    #[inline]
    fn pointee(&self) -> &(dyn Error + 'a) {
        (**self).as_dyn_error()
    }
}

/// The receiver of a source field: an array of one reference to it (or of
/// an `Option` field's `as_ref()`, or of a `Place`), at one of the steps
/// method resolution tries. `C` is what must be an error: the field, in the
/// last implementation, and `Found` in those that found one.
pub trait SourceField<'a, 'b, C: ?Sized>: Sized {
    /// `source()` of an item with this source field.
    fn vexil_source<I>(self) -> Option<&'b (dyn Error + 'a)>
    where
        C: SourceError<'a, I>;

    /// `source()` of a transparent item: the field's own `source()`.
    fn vexil_transparent<I>(self) -> Option<&'b (dyn Error + 'static)>
    where
        C: TransparentError<'a, I>,
        'a: 'b;
}

/// A struct's source field whose type is written as a reference, `&T`.
///
/// A method call on such a field tries `T` before the reference, as it
/// tries the place a reference points to first; the implementations for
/// this receiver do the same. (A reference reached by value, as an
/// `Option`'s `as_ref()` or a pattern's binding is, is itself tried first.)
pub struct Place<'b, F: ?Sized>(pub &'b F);

// One of the implementations that find the error: its receiver, the
// bounds under which it applies, how to take the reference to the field
// (for an `Option` field, to the error in it) from the receiver, and the
// function that finds the error from there.
macro_rules! found {
    (
        [$($params:tt)*] $receiver:ty where [$($bounds:tt)*]
        |$this:ident| $field:expr => $error:expr
    ) => {
        impl<'a, 'b, $($params)*> SourceField<'a, 'b, Found> for $receiver
        where
            $($bounds)*
        {
            #[inline]
            fn vexil_source<I>(self) -> Option<&'b (dyn Error + 'a)>
            where
                Found: SourceError<'a, I>,
            {
                let $this = self;
                let field = $field;
                Some($error(field))
            }

            #[inline]
            fn vexil_transparent<I>(self) -> Option<&'b (dyn Error + 'static)>
            where
                Found: TransparentError<'a, I>,
                'a: 'b,
            {
                let $this = self;
                let field = $field;
                $error(field).source()
            }
        }
    };
}

// The last step, which applies to every field and reaches its error
// through any number of `Deref` steps, or fails its bound.
macro_rules! reached {
    ([$($params:tt)*] $receiver:ty, $checked:ty, |$this:ident| $field:expr) => {
        impl<'a, 'b, $($params)*> SourceField<'a, 'b, $checked> for $receiver {
            #[inline]
            fn vexil_source<I>(self) -> Option<&'b (dyn Error + 'a)>
            where
                $checked: SourceError<'a, I>,
            {
                let $this = self;
                let field: &'b $checked = $field;
                Some(SourceError::reach(field))
            }

            #[inline]
            fn vexil_transparent<I>(self) -> Option<&'b (dyn Error + 'static)>
            where
                $checked: TransparentError<'a, I>,
                'a: 'b,
            {
                let $this = self;
                let field: &'b $checked = $field;
                TransparentError::reach(field).source()
            }
        }
    };
}

fn itself<'a, 'b, F: AsDynError<'a> + ?Sized>(field: &'b F) -> &'b (dyn Error + 'a) {
    field.as_dyn_error()
}

fn behind_reference<'a, 'b, F>(field: &'b F) -> &'b (dyn Error + 'a)
where
    F: Deref + ?Sized,
    F::Target: RefToError<'a>,
{
    (**field).pointee()
}

fn behind<'a, 'b, F>(field: &'b F) -> &'b (dyn Error + 'a)
where
    F: Deref + ?Sized,
    F::Target: AsDynError<'a>,
{
    (**field).as_dyn_error()
}

// A field: itself, the error a reference it derefs to points to, what it
// derefs to; then deeper.
found!([F: AsDynError<'a> + ?Sized] [&'b F; 1] where []
    |this| this[0] => itself);
found!(['r, F: Deref + ?Sized] &'r [&'b F; 1] where [F::Target: RefToError<'a>]
    |this| this[0] => behind_reference);
found!(['r, F: Deref + ?Sized] &'r mut [&'b F; 1] where [F::Target: AsDynError<'a>]
    |this| this[0] => behind);
reached!(['r, F: ?Sized] &'r [&'b F], F, |this| this[0]);

// An `Option` field, through its `as_ref()`: the same, when it holds one.
found!([F: AsDynError<'a>] [Option<&'b F>; 1] where []
    |this| this[0]? => itself);
found!(['r, F: Deref] &'r [Option<&'b F>; 1] where [F::Target: RefToError<'a>]
    |this| this[0]? => behind_reference);
found!(['r, F: Deref] &'r mut [Option<&'b F>; 1] where [F::Target: AsDynError<'a>]
    |this| this[0]? => behind);
reached!(['r, F] &'r [Option<&'b F>], F, |this| this[0]?);

// A field written as a reference, `&T`: `T`, the reference itself, the
// error a reference `T` derefs to points to, what `T` derefs to; then
// deeper.
found!(['c, T: AsDynError<'a> + ?Sized] [Place<'b, &'c T>; 1] where []
    |this| this[0].0 => pointee_of);
found!(['r, 'c, T: ?Sized] &'r [Place<'b, &'c T>; 1] where [&'c T: AsDynError<'a>]
    |this| this[0].0 => itself);
found!(['r, 'c, T: Deref + ?Sized] &'r mut [Place<'b, &'c T>; 1]
    where [T::Target: RefToError<'a>]
    |this| this[0].0 => pointee_behind_reference);
found!(['r, 'c, T: Deref + ?Sized] &'r [Place<'b, &'c T>] where [T::Target: AsDynError<'a>]
    |this| this[0].0 => pointee_behind);
reached!(['r, 'c, T: ?Sized] &'r mut [Place<'b, &'c T>], &'c T, |this| this[0].0);

fn pointee_of<'a, 'b, 'c, T: AsDynError<'a> + ?Sized>(field: &'b &'c T) -> &'b (dyn Error + 'a) {
    (**field).as_dyn_error()
}

fn pointee_behind_reference<'a, 'b, 'c, T>(field: &'b &'c T) -> &'b (dyn Error + 'a)
where
    T: Deref + ?Sized,
    T::Target: RefToError<'a>,
{
    behind_reference(*field)
}

fn pointee_behind<'a, 'b, 'c, T>(field: &'b &'c T) -> &'b (dyn Error + 'a)
where
    T: Deref + ?Sized,
    T::Target: AsDynError<'a>,
{
    behind(*field)
}
