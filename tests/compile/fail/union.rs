// A union is rejected as a whole, before any of its helper attributes is
// read (these would be errors on a struct), and still implements `Error`
// and `Display`, so using it as an error raises nothing more.

use std::error::Error;
use std::fmt;

/// Documented, so the error starts at this comment.
#[derive(vexil::Error)]
#[error("raw {0}")]
#[error(transparent)]
pub union Raw {
    #[source]
    #[source]
    code: u32,
    #[from]
    #[backtrace]
    #[error(nonsense)]
    bits: f32,
}

impl fmt::Debug for Raw {
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        formatter.write_str("Raw")
    }
}

fn describe(error: &dyn Error) -> String {
    format!("{error} {:?}", error.source().is_none())
}

fn main() {
    let raw = Raw { code: 7 };
    let _ = describe(&raw);
    let _ = raw.to_string();
}
