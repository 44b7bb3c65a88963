// Across the fields of one struct or variant: each role is given to one
// field, `#[from]` marks the source and leaves room for a backtrace only,
// and `#[error]` does not stand on a field.

use std::backtrace::Backtrace;
use std::error::Error;

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct TwoSources {
    #[source]
    first: std::io::Error,
    #[source]
    second: std::fmt::Error,
}

#[derive(vexil::Error, Debug)]
pub enum TwoFroms {
    #[error("a")]
    A(#[from] std::io::Error, #[from] std::fmt::Error),
}

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct TwoBacktraces {
    #[backtrace]
    first: Backtrace,
    #[backtrace]
    second: Backtrace,
}

// A duplicate is found before a misplaced `transparent` on the same field.
#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct DuplicateBeforeTransparent(
    #[from] std::io::Error,
    #[error(transparent)]
    #[from]
    std::fmt::Error,
);

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct FromNotSource {
    #[source]
    cause: std::io::Error,
    #[from]
    other: std::fmt::Error,
}

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct FromWithExtraField(#[from] std::io::Error, u32);

// The from field is its own backtrace, so no second field is allowed.
#[derive(vexil::Error, Debug)]
pub enum FromIsBacktrace {
    #[error("a")]
    A(
        #[from]
        #[backtrace]
        std::io::Error,
        u32,
    ),
}

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct MessageOnField {
    #[error("inner")]
    inner: std::io::Error,
}

#[derive(vexil::Error, Debug)]
pub enum FmtOnField {
    #[error("a")]
    A(#[error(fmt = render)] std::io::Error),
}

fn describe(error: &dyn Error) -> String {
    error.to_string()
}

fn main() {
    let _ = |e: &TwoSources| describe(e);
    let _ = |e: &TwoFroms| describe(e);
    let _ = |e: &TwoBacktraces| describe(e);
    let _ = |e: &DuplicateBeforeTransparent| describe(e);
    let _ = |e: &FromNotSource| describe(e);
    let _ = |e: &FromWithExtraField| describe(e);
    let _ = |e: &FromIsBacktrace| describe(e);
    let _ = |e: &MessageOnField| describe(e);
    let _ = |e: &FmtOnField| describe(e);
}
