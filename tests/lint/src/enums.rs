//! Derived enums of every shape, for the same check as the structs: the code
//! generated for them must raise no lint in the crate that derives them.

use std::error::Error;
use std::fmt::{self, Debug, Display};
use std::io;
use std::marker::PhantomData;
use std::num::ParseIntError;
use std::path::PathBuf;

// Messages.

#[derive(vexil::Error, Debug)]
pub enum Shapes {
    #[error("unit")]
    Unit,
    #[error("empty tuple")]
    EmptyTuple(),
    #[error("empty struct")]
    EmptyStruct {},
    #[error("fixed text")]
    UnusedFields { line: u32, column: u32 },
    #[error("{0} and {1:?}")]
    Tuple(u32, String),
    #[error("{1}-{0}-{1}")]
    Reordered(u8, char),
    #[error("{line}:{column} {line:?} {column:#?} {line}")]
    Named { line: u32, column: u32 },
    #[error("{{escaped}} braces }}{{")]
    Braces { escaped: u8 },
    #[error("{n:x} {n:X} {n:o} {n:b} {n:>8} {n:<8} {n:^8} {n:+} {n:#x} {n:#010b} {n:08}")]
    Integer { n: i64 },
    #[error("{f:e} {f:E} {f:08.3} {f:.2} {f:>10.1e} {f:?}")]
    Float { f: f64 },
    #[error("at {0:p}")]
    Pointer(&'static u8),
    #[error("buffer {data:p} of {len}")]
    Buffer { data: Box<[u8]>, len: usize },
    #[error("{0:p} {0:?} {0}")]
    Reference(&'static str),
    #[error("bad {type} in {fn} ({type:?})")]
    Raw {
        r#type: &'static str,
        r#fn: &'static str,
    },
    #[error("cannot open {path} ({path:?})")]
    Open { path: PathBuf },
    #[error("{} failed with {}", "sync", 2)]
    Positional,
    #[error("{0} failed with {code}", "sync")]
    NumberedArgument { code: i32 },
    #[error("state {self:?}")]
    DebugSelf { step: u8 },
}

#[derive(vexil::Error, Debug)]
pub enum OnlyUnits {
    #[error("first")]
    First,
    #[error("second")]
    Second,
}

#[derive(vexil::Error, Debug)]
pub enum Single {
    #[error("only {0}")]
    Only(u8),
}

// Messages written on the enum.

#[derive(vexil::Error, Debug)]
#[error("code {0}")]
pub enum EnumMessage {
    Small(u8),
    Signed(i64, &'static str),
    #[error("own {0:?}")]
    Own(String),
}

#[derive(vexil::Error, Debug)]
#[error("failed")]
pub enum EnumFixed {
    Unit,
    Tuple(u8),
    Struct { cause: u8 },
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub enum EnumTransparent {
    Io(io::Error),
    Parse {
        inner: ParseIntError,
    },
    #[error("own {0}")]
    Own(u8),
}

// Messages written by a user function.

fn render_unit(formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
    formatter.write_str("unit")
}

fn render_typed<T: Display>(value: &T, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
    write!(formatter, "{} {value}", std::any::type_name::<T>())
}

mod render {
    // The derive hands every field over by reference, small ones too.
    #![allow(clippy::trivially_copy_pass_by_ref)]

    use std::fmt;

    pub fn code(code: &u32, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(formatter, "code {code}")
    }

    pub fn pair(code: &u32, detail: &str, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(formatter, "{code}: {detail}")
    }

    pub fn hex(value: &u32, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(formatter, "{value:#x}")
    }
}

pub trait Render {
    /// Writes the value as its message.
    ///
    /// # Errors
    ///
    /// When the formatter fails.
    fn render(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result;
}

#[derive(Debug)]
pub struct Glyph(pub char);

impl Render for Glyph {
    fn render(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(formatter, "glyph {}", self.0)
    }
}

#[derive(vexil::Error, Debug)]
pub enum Rendered {
    #[error(fmt = render::code)]
    Code(u32),
    #[error(fmt = render::pair)]
    Pair { code: u32, detail: String },
    #[error(fmt = render_unit)]
    Unit,
    #[error(fmt = render_typed::<u8>)]
    Typed(u8),
    #[error(fmt = render::hex)]
    InModule { value: u32 },
    #[error(fmt = <Glyph as Render>::render)]
    Qualified(Glyph),
    #[error("plain {0}")]
    Plain(u32),
}

#[derive(vexil::Error, Debug)]
#[error(fmt = render_typed)]
pub enum EnumRendered {
    Byte(u8),
    Text {
        text: &'static str,
    },
    #[error(fmt = render::code)]
    Own(u32),
}

#[derive(vexil::Error, Debug)]
pub enum RenderedBy<T: Render> {
    #[error(fmt = <T as Render>::render)]
    Value(T),
    #[error("nothing")]
    Nothing,
}

// Sources.

#[derive(vexil::Error, Debug)]
pub enum Sourced {
    #[error("marked")]
    Marked {
        #[source]
        cause: io::Error,
    },
    #[error("by name")]
    ByName { source: io::Error },
    #[error("marked over name")]
    MarkedOverName {
        source: io::Error,
        #[source]
        cause: io::Error,
    },
    #[error("{0} at {1}")]
    MarkedTuple(String, #[source] io::Error),
    #[error("raw name is no source")]
    RawName { r#source: io::Error },
    #[error("retry {attempt}")]
    Retry {
        attempt: u32,
        source: Option<io::Error>,
    },
    #[error("task {name}")]
    Task {
        name: String,
        #[source]
        cause: Box<dyn Error + Send + Sync>,
    },
    #[error("maybe task")]
    MaybeTask {
        #[source]
        cause: Option<Box<dyn Error + Send + Sync + 'static>>,
    },
    #[error("no source")]
    Unit,
    #[error("no source either")]
    Plain(u8),
}

#[derive(vexil::Error, Debug)]
pub enum Transparent {
    #[error(transparent)]
    Tuple(io::Error),
    #[error(transparent)]
    Named { inner: ParseIntError },
    #[error(transparent)]
    Boxed(Box<dyn Error + Send + Sync>),
}

#[derive(vexil::Error, Debug)]
pub enum NoSource {
    #[error("a")]
    A,
    #[error("b {0}")]
    B(u8),
    #[error("c {c}")]
    C { c: u8 },
}

// Conversions.

#[derive(vexil::Error, Debug)]
pub enum Converted {
    #[error("bad port")]
    Port {
        #[from]
        cause: ParseIntError,
    },
    #[error("config unreadable")]
    Config(#[from] io::Error),
    #[error("maybe text")]
    MaybeText {
        #[from]
        source: Option<std::str::Utf8Error>,
    },
    #[error(transparent)]
    Formatting(#[from] fmt::Error),
    #[error("nothing converted")]
    Other,
}

// Generic enums.

#[derive(vexil::Error, Debug)]
pub enum Mixed<T> {
    #[error("shown {0}")]
    Shown(T),
    #[error("debugged {value:?}")]
    Debugged { value: T },
    #[error("hex {0:x}")]
    Hex(T),
    #[error("count {0}")]
    Unrelated(u8),
}

#[derive(vexil::Error, Debug)]
pub enum Pair<T, U> {
    #[error("{0:?} and {1} and {0:x}")]
    Both(T, U),
    #[error("{0:e}")]
    Second(U),
}

#[derive(vexil::Error, Debug)]
pub enum Unshown<T> {
    #[error("{count} items dropped")]
    Dropped { items: Vec<T>, count: usize },
    #[error("nothing to show")]
    Marker(PhantomData<T>),
}

#[derive(vexil::Error, Debug)]
pub enum Wrap<E> {
    #[error("wrapped")]
    Wrapped {
        #[source]
        inner: E,
    },
    #[error("maybe wrapped")]
    Maybe { source: Option<E> },
    #[error(transparent)]
    Forward(E),
    #[error("converted")]
    Converted(#[from] ParseIntError),
}

#[derive(vexil::Error, Debug)]
pub enum ShownSource<E: Error + 'static> {
    #[error("{inner} wrapped")]
    Wrapped {
        #[source]
        inner: E,
    },
}

#[derive(vexil::Error, Debug)]
pub enum ConvertedFrom<E>
where
    E: Error + 'static,
{
    #[error("converted")]
    Converted(#[from] E),
}

#[derive(vexil::Error, Debug)]
pub enum Borrowed<'a> {
    #[error("bad number {input:?}")]
    Number {
        input: &'a str,
        #[source]
        cause: ParseIntError,
    },
    #[error("rest {0}")]
    Rest(&'a str),
}

#[derive(vexil::Error, Debug)]
pub enum Located<'a, T, const N: usize = 2>
where
    T: Copy,
{
    #[error("{input:?} at {offset} of {N}")]
    At {
        input: &'a str,
        offset: usize,
        seen: [T; N],
    },
    #[error("nowhere")]
    Nowhere,
}

#[derive(vexil::Error, Debug)]
pub enum Bounded<'a, T: Display + ?Sized, L = u32>
where
    L: Debug,
{
    #[error("{value} within {limit:?}")]
    Within { value: &'a T, limit: L },
    #[error("{0}")]
    Value(&'a T),
}

#[derive(vexil::Error, Debug)]
pub enum Assoc<I: Iterator>
where
    I::Item: Debug,
{
    #[error("{item:?}")]
    Item { item: I::Item },
}

#[derive(vexil::Error, Debug)]
pub enum Lifetimes<'a, 'b: 'a> {
    #[error("{first} of {rest:?}")]
    Both { first: &'a str, rest: &'b [u8] },
}

// No variants.

#[derive(vexil::Error, Debug)]
pub enum Never {}

#[derive(vexil::Error, Debug)]
#[error("never")]
pub enum NeverWithMessage {}
