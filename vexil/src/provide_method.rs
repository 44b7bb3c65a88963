// Generated `provide()` methods come wrapped in this macro, with the error to
// give instead first: the derive cannot tell whether the compiler has the
// unstable `provide()`, but this crate's build script can.

#[cfg(error_generic_member_access)]
#[doc(hidden)]
#[macro_export]
macro_rules! __vexil_provide_method {
    ({ $($unsupported:tt)* } $($method:tt)*) => {
        $($method)*
    };
}

#[cfg(not(error_generic_member_access))]
#[doc(hidden)]
#[macro_export]
macro_rules! __vexil_provide_method {
    ({ $($unsupported:tt)* } $($method:tt)*) => {
        $($unsupported)*
    };
}
