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

// A source that is not an error, in every form a source takes: one error
// each, naming its type, at the attribute or the field's name.
#[derive(vexil::Error, Debug)]
#[error("from")]
pub struct FromText {
    #[from]
    text: String,
}

#[derive(vexil::Error, Debug)]
#[error("optional")]
pub struct OptionalText {
    #[source]
    text: Option<String>,
}

#[derive(vexil::Error, Debug)]
#[error("named")]
pub struct NamedSource {
    source: String,
}

#[derive(vexil::Error, Debug)]
#[error("reference")]
pub struct BorrowedText {
    #[source]
    text: &'static str,
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct TransparentText(String);

#[derive(vexil::Error, Debug)]
pub enum MoreVariants {
    #[error("source")]
    Marked(#[source] String),
    #[error("optional")]
    Optional {
        #[from]
        text: Option<String>,
    },
    #[error("boxed")]
    Boxed(#[source] Box<String>),
}

fn main() {}
