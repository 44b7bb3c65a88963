// Helper attributes of the wrong shape, each reported at the token where the
// shape goes wrong.

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct SourceWithArguments {
    #[source(inner)]
    inner: std::io::Error,
}

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct SourceWithValue {
    #[source = "inner"]
    inner: std::io::Error,
}

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct BacktraceWithArguments {
    #[backtrace[all]]
    trace: std::backtrace::Backtrace,
}

#[derive(vexil::Error, Debug)]
#[error]
pub struct BareError;

#[derive(vexil::Error, Debug)]
#[error = "x"]
pub struct ErrorWithValue;

#[derive(vexil::Error, Debug)]
#[error(message)]
pub struct NotALiteral;

#[derive(vexil::Error, Debug)]
#[error(r#transparent)]
pub struct RawTransparent(std::io::Error);

#[derive(vexil::Error, Debug)]
#[error(("x"))]
pub struct GroupedMessage;

#[derive(vexil::Error, Debug)]
#[error()]
pub struct EmptyError;

#[derive(vexil::Error, Debug)]
#[error(transparent,)]
pub struct TransparentComma(std::io::Error);

#[derive(vexil::Error, Debug)]
#[error(transparent, "x")]
pub struct TransparentAndMessage(std::io::Error);

#[derive(vexil::Error, Debug)]
#[error(fmt = a::b,)]
pub struct FmtComma;

#[derive(vexil::Error, Debug)]
#[error(fmt a::b)]
pub struct FmtWithoutEq;

#[derive(vexil::Error, Debug)]
#[error(fmt =)]
pub struct FmtWithoutPath;

// The first bad attribute in source order is the one reported.
#[derive(vexil::Error, Debug)]
pub enum FirstWins {
    #[error("a")]
    A(#[source(x)] std::io::Error),
    #[error]
    B,
}

// An attribute a macro writes from a fragment is reported over the
// attribute as the macro writes it.
macro_rules! with_attribute {
    ($m:meta) => {
        #[derive(vexil::Error, Debug)]
        #[error("x")]
        #[$m]
        pub struct ThroughMacro;
    };
}

with_attribute!(error("y"));

// A suffix a message would silently lose, reported at the literal before a
// second message is.
#[derive(vexil::Error, Debug)]
#[error("x {a}"suffix)]
pub struct SuffixedMessage {
    a: u8,
}

#[derive(vexil::Error, Debug)]
#[error("x")]
#[error("y"s)]
pub struct SuffixedSecondMessage;

fn main() {}
