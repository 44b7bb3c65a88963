// Once an enum displays some of its variants, each variant needs a message,
// `transparent` or `fmt` of its own or the enum's; the error covers the
// whole variant that has none.

use std::error::Error;

#[derive(vexil::Error, Debug)]
pub enum SecondWithout {
    #[error("a")]
    A,
    B(u32),
}

#[derive(vexil::Error, Debug)]
pub enum BesideFmt {
    #[error(fmt = render)]
    A,
    /// Documented, so the error starts at this comment.
    B { code: u32 },
    #[error("c")]
    C,
}

#[derive(vexil::Error, Debug)]
#[repr(u8)]
pub enum BesideTransparent {
    #[error(transparent)]
    A(std::io::Error),
    #[error("b")]
    B,
    C = 3,
}

fn describe(error: &dyn Error) -> String {
    error.to_string()
}

fn main() {
    let _ = |e: &SecondWithout| describe(e);
    let _ = |e: &BesideFmt| describe(e);
    let _ = |e: &BesideTransparent| describe(e);
}
