// Attributes that are well formed but name fields of the wrong type: the
// compiler's errors point at the attribute or the placeholder the user wrote.

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct NotAnError {
    #[source]
    cause: u32,
}

#[derive(vexil::Error, Debug)]
pub enum Variants {
    #[error("y")]
    Converted(#[from] u64),
    #[error(transparent)]
    Forwarded(String),
}

#[derive(vexil::Error, Debug)]
#[error("{missing}")]
pub struct Missing {
    code: u8,
}

fn main() {}
