// Field attributes written on a struct, an enum or a variant, and forms of
// #[error] that exclude each other, are reported over the attribute that
// does not belong. The rejected items still implement `Error` and `Display`.

use std::error::Error;

#[derive(vexil::Error, Debug)]
#[error("x")]
#[from]
pub struct FromOnStruct(std::io::Error);

#[derive(vexil::Error, Debug)]
#[source]
pub enum SourceOnEnum {
    #[error("a")]
    A(std::io::Error),
}

#[derive(vexil::Error, Debug)]
pub enum BacktraceOnVariant {
    #[error("a")]
    #[backtrace]
    A(std::backtrace::Backtrace),
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
#[error("x")]
pub struct TransparentAndMessage(std::io::Error);

#[derive(vexil::Error, Debug)]
pub enum TransparentAndFmt {
    #[error(transparent)]
    #[error(fmt = render)]
    A(std::io::Error),
}

#[derive(vexil::Error, Debug)]
#[error(fmt = render)]
#[error("x")]
pub enum FmtAndMessage {
    A,
}

#[derive(vexil::Error, Debug)]
#[error(fmt = render)]
pub struct FmtOnStruct;

fn describe(error: &dyn Error) -> String {
    error.to_string()
}

fn main() {
    let _ = |e: &FromOnStruct| describe(e);
    let _ = |e: &SourceOnEnum| describe(e);
    let _ = |e: &BacktraceOnVariant| describe(e);
    let _ = |e: &TransparentAndMessage| describe(e);
    let _ = |e: &TransparentAndFmt| describe(e);
    let _ = |e: &FmtAndMessage| describe(e);
    let _ = |e: &FmtOnStruct| describe(e);
}
