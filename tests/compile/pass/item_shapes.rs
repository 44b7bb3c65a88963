// Structs and enums of every shape, with helper attributes wherever they may
// stand, must expand without an error or a warning. Backtrace fields are
// left out: the `provide()` they bring needs a nightly compiler.

// The items are only compiled, never used.
#![allow(dead_code)]

use std::error::Error;
use std::fmt;
use std::io;
use std::path::PathBuf;

#[derive(vexil::Error, Debug)]
#[error("unit")]
pub struct Unit;

#[derive(vexil::Error, Debug)]
#[error("tuple {0} {1:?}")]
pub(crate) struct Tuple(u32, String);

/// Documentation and the attributes of other derives are passed over.
#[derive(Clone, vexil::Error, Debug, PartialEq)]
#[error("code {code:>4} in {type}")]
#[must_use]
struct Named {
    /// The code.
    code: i64,
    r#type: String,
}

#[derive(vexil::Error, Debug)]
#[error("cannot read {path:?}")]
struct Read {
    path: PathBuf,
    #[source]
    cause: io::Error,
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
struct Opaque(Box<dyn Error + Send + Sync>);

#[derive(vexil::Error, Debug)]
#[error("formatting failed")]
struct Formatting(#[from] fmt::Error);

#[derive(vexil::Error, Debug)]
#[error("{input} holds {found:?}")]
struct Mismatch<'a, T = u8, const N: usize = 2>
where
    T: fmt::Debug,
{
    input: &'a str,
    found: [T; N],
}

#[derive(vexil::Error, Debug)]
enum Store<E: Error + 'static> {
    #[error("missing key {0:?}")]
    Missing(String),
    #[error("backend failed")]
    Backend(#[source] E),
    #[error(transparent)]
    Io(#[from] io::Error),
    #[error("corrupt at {offset:#x}")]
    Corrupt {
        offset: u64,
        #[source]
        cause: Option<Read>,
    },
    #[error(fmt = render_busy)]
    Busy,
}

fn render_busy(formatter: &mut fmt::Formatter) -> fmt::Result {
    formatter.write_str("busy")
}

#[derive(vexil::Error, Debug)]
#[error("limit exceeded")]
enum Limit {
    Soft,
    Hard {
        max: usize,
    },
    #[error("no limit set")]
    Unset,
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
enum Either {
    Io(io::Error),
    Fmt(fmt::Error),
}

#[derive(vexil::Error, Debug)]
enum Never {}

fn main() {}
