//! Derive `std::error::Error`, `Display` and `From` for error types.
//!
//! ```
//! #[derive(vexil::Error, Debug)]
//! enum Never {}
//! ```

pub use vexil_derive::Error;

/// Items the generated code names. Not public API.
#[doc(hidden)]
pub mod __private {
    pub use std::error::Error;
}
