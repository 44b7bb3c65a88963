//! The benchmark's user crate, deriving its errors with vexil.

use vexil::Error;

include!("../../derived.rs");
