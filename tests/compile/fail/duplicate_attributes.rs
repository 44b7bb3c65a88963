// A helper attribute given twice at one place is reported over the second.

#[derive(vexil::Error, Debug)]
#[error("a")]
#[error("b")]
pub struct TwoMessages;

#[derive(vexil::Error, Debug)]
#[error(transparent)]
#[error(transparent)]
pub struct TwiceTransparent(std::io::Error);

#[derive(vexil::Error, Debug)]
#[error(fmt = render)]
#[error(fmt = render)]
pub struct TwiceFmt;

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct TwiceSource {
    #[source]
    #[source]
    inner: std::io::Error,
}

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct TwiceBacktrace {
    #[backtrace]
    #[backtrace]
    trace: std::backtrace::Backtrace,
}

#[derive(vexil::Error, Debug)]
pub enum TwiceFrom {
    #[error("x")]
    Io(#[from] #[from] std::io::Error),
}

// A second message is reported even when a transparent one stands between.
#[derive(vexil::Error, Debug)]
#[error("a {}", 1)]
#[error(transparent)]
#[error("b {}", 2)]
pub struct MessageAfterTransparent(std::io::Error);

fn main() {}
