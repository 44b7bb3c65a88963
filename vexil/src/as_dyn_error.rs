use core::error::Error;

/// An error `source()` can return: one of a sized type, or one of the trait
/// objects a boxed source holds. A method call on a source field finds the
/// first of its auto-deref steps that is one; `SourceField` finds the
/// same.
///
/// The lifetime is that of the field's type: a `'static` source yields the
/// `dyn Error + 'static` of `source()`, while a transparent field whose type
/// is not `'static` still reaches its own `source()`.
///
pub trait AsDynError<'a>: Sealed {
    fn as_dyn_error(&self) -> &(dyn Error + 'a);
}

impl<'a, T: Error + 'a> AsDynError<'a> for T {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

// A boxed source is reached by auto-deref as one of these trait objects; the
// auto traits are dropped on the way to `dyn Error`.

impl<'a> AsDynError<'a> for dyn Error + 'a {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

impl<'a> AsDynError<'a> for dyn Error + Send + 'a {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

impl<'a> AsDynError<'a> for dyn Error + Sync + 'a {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

impl<'a> AsDynError<'a> for dyn Error + Send + Sync + 'a {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

mod sealed {
    pub trait Sealed {}
}
use sealed::Sealed;

impl<T: Error> Sealed for T {}
impl Sealed for dyn Error + '_ {}
impl Sealed for dyn Error + Send + '_ {}
impl Sealed for dyn Error + Sync + '_ {}
impl Sealed for dyn Error + Send + Sync + '_ {}
