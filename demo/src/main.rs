//! Derives a few error types with vexil, builds them the ways a program
//! does (directly, through `From` and `?`), and prints their messages and
//! source chains.

use std::error::Error;
use std::fmt;
use std::io;
use std::num::ParseIntError;
use std::path::PathBuf;

/// Reading a file failed.
#[derive(vexil::Error, Debug)]
#[error("cannot read {path}")]
struct ReadError {
    path: PathBuf,
    #[source]
    cause: io::Error,
}

/// A bad line in a configuration file.
#[derive(vexil::Error, Debug)]
#[error("line {line}: {reason:?} is not a port number")]
struct PortError {
    line: u32,
    reason: String,
    #[source]
    cause: ParseIntError,
}

/// What loading a configuration can report.
#[derive(vexil::Error, Debug)]
enum ConfigError {
    #[error("missing key {0:?}")]
    Missing(String),
    #[error("the configuration could not be read")]
    Read(#[from] ReadError),
    #[error(transparent)]
    Port(#[from] PortError),
    #[error(fmt = describe_limit)]
    Limit { value: u64, max: u64 },
}

fn describe_limit(value: &u64, max: &u64, formatter: &mut fmt::Formatter) -> fmt::Result {
    write!(formatter, "{value} is over the limit of {max}")
}

fn parse_port(line: u32, text: &str) -> Result<u16, ConfigError> {
    let port = text.parse().map_err(|cause| PortError {
        line,
        reason: text.to_owned(),
        cause,
    })?;
    Ok(port)
}

fn read_config(path: &str) -> Result<String, ConfigError> {
    let text = std::fs::read_to_string(path).map_err(|cause| ReadError {
        path: path.into(),
        cause,
    })?;
    Ok(text)
}

/// The error's message, then each source's, one per line.
fn report(error: &dyn Error) {
    println!("error: {error}");
    let mut source = error.source();
    while let Some(cause) = source {
        println!("  caused by: {cause}");
        source = cause.source();
    }
}

fn main() {
    println!("vexil demo: errors derived with #[derive(vexil::Error)]\n");

    let errors = [
        ConfigError::Missing("listen.port".into()),
        read_config("/no/such/dir/vexil.toml").unwrap_err(),
        parse_port(3, "80a").unwrap_err(),
        ConfigError::Limit {
            value: 70_000,
            max: 65_535,
        },
    ];
    for error in &errors {
        report(error);
        println!("  debug: {error:?}\n");
    }
}
