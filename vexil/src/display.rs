use core::fmt::{self, Display, Pointer};
#[cfg(feature = "std")]
use std::path::{self, Path, PathBuf};

/// Gives a field named by a `{field}` placeholder something to display.
///
/// Generated code calls it on a reference to the field: a field that
/// implements `Display` displays itself, and a `Path` or `PathBuf`, which
/// does not, displays as its `.display()` does.
pub trait AsDisplay<'a>: Sealed {
    type Target: Display;

    fn as_display(&'a self) -> Self::Target;
}

impl<'a, T: Display + ?Sized + 'a> AsDisplay<'a> for &T {
    type Target = &'a T;

    #[inline]
    fn as_display(&'a self) -> &'a T {
        self
    }
}

#[cfg(feature = "std")]
impl<'a> AsDisplay<'a> for Path {
    type Target = path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> path::Display<'a> {
        self.display()
    }
}

#[cfg(feature = "std")]
impl<'a> AsDisplay<'a> for PathBuf {
    type Target = path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> path::Display<'a> {
        self.display()
    }
}

mod sealed {
    pub trait Sealed {}
}
use sealed::Sealed;

impl<T: Display + ?Sized> Sealed for &T {}
#[cfg(feature = "std")]
impl Sealed for Path {}
#[cfg(feature = "std")]
impl Sealed for PathBuf {}

/// The argument of a `{field:p}` placeholder.
///
/// The placeholder's binding is a reference to the field, and formatting that
/// reference would print where the field lives; this prints the address the
/// field holds, as `{:p}` of the field itself does.
pub struct Var<'a, T: ?Sized>(pub &'a T);

impl<T: Pointer + ?Sized> Pointer for Var<'_, T> {
    #[inline]
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        Pointer::fmt(self.0, formatter)
    }
}
