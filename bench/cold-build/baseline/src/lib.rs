//! The benchmark's user crate without a derive: the types of `derived.rs`
//! with their impls written by hand.

use std::error::Error;
use std::fmt;
use std::io;
use std::num::ParseIntError;
use std::path::PathBuf;

#[derive(Debug)]
pub struct ReadConfig {
    pub path: PathBuf,
    pub cause: io::Error,
}

impl Error for ReadConfig {
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        Some(&self.cause)
    }
}

impl fmt::Display for ReadConfig {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "cannot read config {:?}", self.path)
    }
}

#[derive(Debug)]
pub enum ParseError {
    Unexpected {
        line: u32,
        found: char,
        expected: &'static str,
    },
    Unterminated(u32),
    Number(ParseIntError),
}

impl Error for ParseError {
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        match self {
            ParseError::Number(cause) => Some(cause),
            ParseError::Unexpected { .. } | ParseError::Unterminated(_) => None,
        }
    }
}

impl fmt::Display for ParseError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            ParseError::Unexpected {
                line,
                found,
                expected,
            } => write!(f, "line {line}: found {found:?}, expected {expected}"),
            ParseError::Unterminated(line) => write!(f, "line {line}: unterminated string"),
            ParseError::Number(_) => f.write_str("number out of range"),
        }
    }
}

impl From<ParseIntError> for ParseError {
    fn from(cause: ParseIntError) -> Self {
        ParseError::Number(cause)
    }
}

#[derive(Debug)]
pub enum AppError {
    Io(io::Error),
    Parse { file: String, cause: ParseError },
    Config(ReadConfig),
    UnknownCommand { name: String },
}

impl Error for AppError {
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        match self {
            AppError::Io(inner) => inner.source(),
            AppError::Parse { cause, .. } => Some(cause),
            AppError::Config(inner) => inner.source(),
            AppError::UnknownCommand { .. } => None,
        }
    }
}

impl fmt::Display for AppError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            AppError::Io(inner) => fmt::Display::fmt(inner, f),
            AppError::Parse { file, .. } => write!(f, "in {file}"),
            AppError::Config(inner) => fmt::Display::fmt(inner, f),
            AppError::UnknownCommand { name } => write!(f, "{name} is not a known command"),
        }
    }
}

impl From<io::Error> for AppError {
    fn from(inner: io::Error) -> Self {
        AppError::Io(inner)
    }
}

impl From<ReadConfig> for AppError {
    fn from(inner: ReadConfig) -> Self {
        AppError::Config(inner)
    }
}

#[derive(Debug)]
pub struct Retry<E: Error + 'static> {
    pub attempt: u32,
    pub limit: u32,
    pub last: E,
}

impl<E: Error + 'static> Error for Retry<E> {
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        Some(&self.last)
    }
}

impl<E: Error + 'static> fmt::Display for Retry<E> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "attempt {} of {} failed", self.attempt, self.limit)
    }
}

#[derive(Debug)]
pub struct Message(pub String);

impl Error for Message {}

impl fmt::Display for Message {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "{}", self.0)
    }
}
