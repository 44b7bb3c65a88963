// Items the derive rejects: the error at the tokens the compiler would
// underline, then the placeholder implementations.
#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct TwoFields {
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

// An item that does not parse gets the error alone.
#[derive(vexil::Error, Debug)]
pub struct Broken<T {
    t: T,
}

// A variant without a message where others have one.
#[derive(Debug, vexil::Error)]
pub enum Partial {
    #[error("first")]
    First,
    Second,
}

// An item cut short by the end of the file: the error is at the call site,
// the derive's path.
#[derive(Debug,
    vexil::Error)]
pub struct Cut