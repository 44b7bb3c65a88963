use core::fmt::{self, Display, Pointer};
#[cfg(feature = "std")]
use std::path::{self, Path, PathBuf};

/// Gives a field named by a `{field}` placeholder something to display.
///
/// Generated code calls `as_display()` on a reference to the field with both
/// traits in scope: a field that implements `Display` displays itself
/// through this one, and a `Path` or `PathBuf`, which does not, displays as
/// its `.display()` does through [`AsDisplayPath`]. This one takes the
/// reference by value and hands it back, so the compiler has no new borrow
/// to check for the common case.
pub trait AsDisplay: Sealed {
    // Named as `AsDisplayPath`'s method is, so that one call finds either.
    #[allow(clippy::wrong_self_convention)]
    fn as_display(self) -> Self;
}

impl<T: Display + ?Sized> AsDisplay for &T {
    #[inline]
    fn as_display(self) -> Self {
        self
    }
}

/// The `as_display()` of a `Path` or `PathBuf` field: its `.display()`.
/// Without `std` it has no implementations, so that generated code may
/// name it all the same.
pub trait AsDisplayPath: SealedPath {
    #[cfg(feature = "std")]
    fn as_display(&self) -> path::Display<'_>;
}

#[cfg(feature = "std")]
impl AsDisplayPath for Path {
    #[inline]
    fn as_display(&self) -> path::Display<'_> {
        self.display()
    }
}

#[cfg(feature = "std")]
impl AsDisplayPath for PathBuf {
    #[inline]
    fn as_display(&self) -> path::Display<'_> {
        self.display()
    }
}

mod sealed {
    pub trait Sealed {}
    pub trait SealedPath {}
}
use sealed::{Sealed, SealedPath};

impl<T: Display + ?Sized> Sealed for &T {}
#[cfg(feature = "std")]
impl SealedPath for Path {}
#[cfg(feature = "std")]
impl SealedPath for PathBuf {}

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
