// Items the derive rejects: the error at the tokens the compiler would
// underline, then the placeholder implementations. The compiler's own
// errors for this file are checked against the viewer's (tests/rustc.rs).
#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct TwoFields {
    #[from]
    a: std::io::Error,
    b: u8,
}

// An error over several lines.
#[derive(vexil::Error, Debug)]
pub union Bits {
    a: u8,
    b: i8,
}

#[derive(vexil::Error, Debug)]
pub enum Duplicate {
    #[error("io")]
    Io(#[from] std::io::Error, #[from] std::fmt::Error),
}

// A variant without a message where others have one, over several lines
// and after other text on its first line.
#[derive(Debug, vexil::Error)]
pub enum Partial {
    #[error("first")] First, Second {
        a: u8,
    },
}

