// An enum with a default message, #[from] conversions (one capturing a
// backtrace, one from an Option), a source by name and a marked backtrace.
use std::backtrace::Backtrace;

#[derive(vexil::Error, Debug)]
#[error("config error")]
pub enum ConfigError {
    #[error("cannot open the file")]
    Open(#[from] std::io::Error),
    #[error("bad number")]
    Number {
        #[from]
        source: std::num::ParseIntError,
        backtrace: Backtrace,
    },
    Missing {
        #[from]
        key: Option<std::env::VarError>,
    },
    #[error("traced")]
    Traced {
        source: std::fmt::Error,
        #[backtrace]
        trace: Backtrace,
    },
    #[error(transparent)]
    Other(Box<dyn std::error::Error + Send + Sync>),
}
