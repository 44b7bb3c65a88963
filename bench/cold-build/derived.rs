// The error types of a small program, derived. The crate that includes this
// file brings the derive into scope as `Error`; the baseline crate writes the
// same impls by hand.

use std::io;
use std::num::ParseIntError;
use std::path::PathBuf;

#[derive(Error, Debug)]
#[error("cannot read config {path:?}")]
pub struct ReadConfig {
    pub path: PathBuf,
    #[source]
    pub cause: io::Error,
}

#[derive(Error, Debug)]
pub enum ParseError {
    #[error("line {line}: found {found:?}, expected {expected}")]
    Unexpected {
        line: u32,
        found: char,
        expected: &'static str,
    },
    #[error("line {0}: unterminated string")]
    Unterminated(u32),
    #[error("number out of range")]
    Number(#[from] ParseIntError),
}

#[derive(Error, Debug)]
pub enum AppError {
    #[error(transparent)]
    Io(#[from] io::Error),
    #[error("in {file}")]
    Parse {
        file: String,
        #[source]
        cause: ParseError,
    },
    #[error(transparent)]
    Config(#[from] ReadConfig),
    #[error("{name} is not a known command")]
    UnknownCommand { name: String },
}

#[derive(Error, Debug)]
#[error("attempt {attempt} of {limit} failed")]
pub struct Retry<E: std::error::Error + 'static> {
    pub attempt: u32,
    pub limit: u32,
    #[source]
    pub last: E,
}

#[derive(Error, Debug)]
#[error("{0}")]
pub struct Message(pub String);
