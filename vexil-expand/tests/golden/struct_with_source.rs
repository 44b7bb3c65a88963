// A struct with a message naming its fields and a source.
use std::path::PathBuf;

#[derive(vexil::Error, Debug)]
#[error("cannot read {path} at line {line}")]
pub struct ReadError {
    path: PathBuf,
    line: u32,
    #[source]
    cause: std::io::Error,
}
