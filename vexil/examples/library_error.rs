//! A library's error: `config::Error`, whose `#[from]` conversions let `?`
//! turn the errors of `std` (and of the library's own parts) into it.
//!
//! `cargo run --example library_error` parses a few configurations and
//! prints each error with its causes.

mod config {
    use std::collections::BTreeMap;
    use std::num::ParseIntError;
    use std::path::Path;
    use std::{io, str};

    /// What loading a configuration can fail at.
    #[derive(vexil::Error, Debug)]
    #[non_exhaustive]
    pub enum Error {
        #[error("cannot read the configuration")]
        Io(#[from] io::Error),
        #[error("the configuration is not UTF-8")]
        Utf8(#[from] str::Utf8Error),
        #[error("line {line}: expected `key = value`")]
        Syntax { line: usize },
        #[error("bad configuration value")]
        Value(#[from] ValueError),
    }

    /// A value that does not fit its key.
    #[derive(vexil::Error, Debug)]
    #[error("{key:?} must be a port number")]
    pub struct ValueError {
        key: String,
        #[source]
        cause: ParseIntError,
    }

    pub type Result<T> = std::result::Result<T, Error>;

    #[derive(Debug)]
    pub struct Config {
        pub port: u16,
        pub settings: BTreeMap<String, String>,
    }

    pub fn load(path: &Path) -> Result<Config> {
        let bytes = std::fs::read(path)?; // io::Error -> Error::Io
        parse(&bytes)
    }

    pub fn parse(bytes: &[u8]) -> Result<Config> {
        let text = str::from_utf8(bytes)?; // Utf8Error -> Error::Utf8
        let mut settings = BTreeMap::new();
        for (index, line) in text.lines().enumerate() {
            let Some((key, value)) = line.split_once('=') else {
                return Err(Error::Syntax { line: index + 1 });
            };
            settings.insert(key.trim().to_owned(), value.trim().to_owned());
        }
        let port = port(&settings)?; // ValueError -> Error::Value
        Ok(Config { port, settings })
    }

    fn port(settings: &BTreeMap<String, String>) -> std::result::Result<u16, ValueError> {
        let text = settings.get("port").map_or("80", String::as_str);
        text.parse().map_err(|cause| ValueError {
            key: "port".into(),
            cause,
        })
    }
}

/// The error and its causes, on one line each.
fn chain(error: &dyn std::error::Error) -> String {
    let mut text = format!("error: {error}");
    let mut cause = error.source();
    while let Some(error) = cause {
        text += &format!("\n  caused by: {error}");
        cause = error.source();
    }
    text
}

fn main() {
    let inputs: [&[u8]; 4] = [
        b"port = 8080\nname = demo",
        b"port = 80a",
        b"port 8080",
        b"name = \xff",
    ];
    for input in inputs {
        println!("parse {:?}", String::from_utf8_lossy(input));
        match config::parse(input) {
            Ok(config) => println!("  port {}, {} settings", config.port, config.settings.len()),
            Err(error) => println!("{}", chain(&error)),
        }
    }
    println!("load /no/such/vexil.conf");
    match config::load("/no/such/vexil.conf".as_ref()) {
        Ok(config) => println!("  port {}, {} settings", config.port, config.settings.len()),
        Err(error) => println!("{}", chain(&error)),
    }
}
