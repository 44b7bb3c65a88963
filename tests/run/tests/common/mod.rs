//! What the run-time tests of derived structs and enums ask of an error,
//! and the two errors they chain.

use std::error::Error;
use std::ptr;

/// Every error that `error.source()` leads to, nearest first, as displayed.
pub fn chain(error: &dyn Error) -> Vec<String> {
    std::iter::successors(error.source(), |&source| source.source())
        .map(ToString::to_string)
        .collect()
}

/// Whether `found` is the very value `expected`, not an equal one.
pub fn is_same<T: Error + 'static>(found: Option<&(dyn Error + 'static)>, expected: &T) -> bool {
    found
        .and_then(|found| found.downcast_ref::<T>())
        .is_some_and(|found| ptr::eq(found, expected))
}

#[derive(vexil::Error, Debug)]
#[error("leaf {0}")]
pub struct Leaf(pub u32);

#[derive(vexil::Error, Debug)]
#[error("read failed")]
pub struct Marked {
    #[source]
    pub cause: Leaf,
}
