use core::error::{Error, Request};

/// Forwards a `provide()` request to a source field's own `provide()`, so
/// that a backtrace captured deeper in the chain is found from the top.
pub trait VexilProvide: Sealed {
    fn vexil_provide<'a>(&'a self, request: &mut Request<'a>);
}

// `?Sized` covers the trait object a boxed source derefs to.
impl<T: Error + ?Sized> VexilProvide for T {
    #[inline]
    fn vexil_provide<'a>(&'a self, request: &mut Request<'a>) {
        Error::provide(self, request);
    }
}

mod sealed {
    pub trait Sealed {}
}
use sealed::Sealed;

impl<T: Error + ?Sized> Sealed for T {}
