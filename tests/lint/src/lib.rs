//! Derived structs of every shape, and enums in `enums`. The crate holds
//! nothing else: building it under `clippy::pedantic` with warnings denied
//! shows that the generated code raises no lint in the crate that derives it.

pub mod enums;
pub mod message_fields;

use std::error::Error;
use std::fmt::{self, Debug, Display};
use std::io;
use std::marker::PhantomData;
use std::num::ParseIntError;
use std::path::PathBuf;

// Messages.

#[derive(vexil::Error, Debug)]
#[error("connection refused")]
pub struct Unit;

#[derive(vexil::Error, Debug)]
#[error("{{escaped}} braces }}{{")]
pub struct Braces {
    pub escaped: u8,
}

#[derive(vexil::Error, Debug)]
#[error("no fields named")]
pub struct Empty {}

#[derive(vexil::Error, Debug)]
#[error("no fields numbered")]
pub struct EmptyTuple();

#[derive(vexil::Error, Debug)]
#[error("{0} and {1:?}")]
pub struct Tuple(pub u32, pub String);

#[derive(vexil::Error, Debug)]
#[error("fixed text")]
pub struct UnusedFields {
    pub line: u32,
    pub column: u32,
}

#[derive(vexil::Error, Debug)]
#[error("{line}:{column} {line:?} {column:#?} {line}")]
pub struct Named {
    pub line: u32,
    pub column: u32,
}

#[derive(vexil::Error, Debug)]
#[error("{n:x} {n:X} {n:o} {n:b} {n:>8} {n:<8} {n:^8} {n:+} {n:#x} {n:#010b} {n:08}")]
pub struct Integer {
    pub n: i64,
}

#[derive(vexil::Error, Debug)]
#[error("{f:e} {f:E} {f:08.3} {f:.2} {f:>10.1e} {f:?}")]
pub struct Float {
    pub f: f64,
}

#[derive(vexil::Error, Debug)]
#[error("at {0:p}")]
pub struct Pointer(pub &'static u8);

#[derive(vexil::Error, Debug)]
#[error("buffer {data:p} of {len}")]
pub struct Buffer {
    pub data: Box<[u8]>,
    pub len: usize,
}

#[derive(vexil::Error, Debug)]
#[error("{0:p} {0:?} {0}")]
pub struct Reference(pub &'static str);

#[derive(vexil::Error, Debug)]
#[error("{} failed with {}", self.name, self.code)]
pub struct Positional {
    pub name: &'static str,
    pub code: i32,
}

#[derive(vexil::Error, Debug)]
#[error("{0} failed with {code}", self.name.to_uppercase())]
pub struct NumberedArgument {
    pub name: &'static str,
    pub code: i32,
}

#[derive(vexil::Error, Debug)]
#[error("{}", self.0 + 1)]
pub struct TupleArgument(pub u8);

#[derive(vexil::Error, Debug)]
#[error("bad {type} in {fn} ({type:?})")]
pub struct Raw {
    pub r#type: &'static str,
    pub r#fn: &'static str,
}

#[derive(vexil::Error, Debug)]
#[error("cannot open {path} ({path:?})")]
pub struct Open {
    pub path: PathBuf,
}

// Sources.

#[derive(vexil::Error, Debug)]
#[error("read failed")]
pub struct Marked {
    #[source]
    pub cause: io::Error,
}

#[derive(vexil::Error, Debug)]
#[error("source by name")]
pub struct ByName {
    pub source: io::Error,
}

#[derive(vexil::Error, Debug)]
#[error("{0} at {1}")]
pub struct MarkedTuple(pub String, #[source] pub io::Error);

#[derive(vexil::Error, Debug)]
#[error("marked over name")]
pub struct MarkedOverName {
    pub source: io::Error,
    #[source]
    pub cause: io::Error,
}

#[derive(vexil::Error, Debug)]
#[error("raw name is no source")]
pub struct RawName {
    pub r#source: io::Error,
}

#[derive(vexil::Error, Debug)]
#[error("retry {attempt}")]
pub struct Retry {
    pub attempt: u32,
    pub source: Option<io::Error>,
}

#[derive(vexil::Error, Debug)]
#[error("task {name}")]
pub struct Task {
    pub name: String,
    #[source]
    pub cause: Box<dyn Error + Send + Sync>,
}

#[derive(vexil::Error, Debug)]
#[error("maybe task")]
pub struct MaybeTask {
    #[source]
    pub cause: Option<Box<dyn Error + Send + Sync + 'static>>,
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct Transparent(pub io::Error);

#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct TransparentNamed {
    pub inner: Marked,
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct TransparentBoxed(pub Box<dyn Error + Send + Sync>);

// Conversions.

#[derive(vexil::Error, Debug)]
#[error("bad port")]
pub struct Port {
    #[from]
    pub cause: ParseIntError,
}

#[derive(vexil::Error, Debug)]
#[error("config unreadable")]
pub struct Config(#[from] pub io::Error);

#[derive(vexil::Error, Debug)]
#[error("maybe a port")]
pub struct MaybePort {
    #[from]
    pub source: Option<ParseIntError>,
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct TransparentFrom(#[from] pub io::Error);

#[derive(vexil::Error, Debug)]
#[error("formatting failed")]
pub struct Formatting(#[from] fmt::Error);

// Generic structs.

#[derive(vexil::Error, Debug)]
#[error("{0}")]
pub struct Shown<T>(pub T);

#[derive(vexil::Error, Debug)]
#[error("{0:?} and {1} and {0:x}")]
pub struct Pair<T, U>(pub T, pub U);

#[derive(vexil::Error, Debug)]
#[error("{0:?} then {1}")]
pub struct Twice<T>(pub T, pub T);

#[derive(vexil::Error, Debug)]
#[error("at {0:p}")]
pub struct PointerOf<T>(pub T);

#[derive(vexil::Error, Debug)]
#[error("nothing to show")]
pub struct Marker<T> {
    pub marker: PhantomData<T>,
}

#[derive(vexil::Error, Debug)]
#[error("{count} items dropped")]
pub struct Dropped<T> {
    pub items: Vec<T>,
    pub count: usize,
}

#[derive(vexil::Error, Debug)]
#[error("wrapped")]
pub struct Wrapped<E> {
    #[source]
    pub inner: E,
}

#[derive(vexil::Error, Debug)]
#[error("maybe wrapped")]
pub struct MaybeWrapped<E> {
    pub source: Option<E>,
}

#[derive(vexil::Error, Debug)]
#[error("{inner} wrapped")]
pub struct ShownSource<E: Error + 'static> {
    #[source]
    pub inner: E,
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct Forward<E>(pub E);

#[derive(vexil::Error, Debug)]
#[error("converted")]
pub struct Converted<E>
where
    E: Error + 'static,
{
    #[from]
    pub cause: E,
}

#[derive(vexil::Error, Debug)]
#[error("bad number {input:?}")]
pub struct Borrowed<'a> {
    pub input: &'a str,
    #[source]
    pub cause: ParseIntError,
}

#[derive(vexil::Error, Debug)]
#[error("{input:?} at {} of {N}", self.offset)]
pub struct Located<'a, T, const N: usize = 2>
where
    T: Copy,
{
    pub input: &'a str,
    pub offset: usize,
    pub seen: [T; N],
}

#[derive(vexil::Error, Debug)]
#[error("{value} within {limit:?}")]
pub struct Bounded<'a, T: Display + ?Sized, L = u32>
where
    L: Debug,
{
    pub value: &'a T,
    pub limit: L,
}

#[derive(vexil::Error, Debug)]
#[error("{0}")]
pub struct WhereComma<T>(pub T)
where
    T: Clone;

#[derive(vexil::Error, Debug)]
#[error("{item:?}")]
pub struct Assoc<I: Iterator>
where
    I::Item: Debug,
{
    pub item: I::Item,
}

#[derive(vexil::Error, Debug)]
#[error("{first} of {}", self.rest.len())]
pub struct Lifetimes<'a, 'b: 'a> {
    pub first: &'a str,
    pub rest: &'b [u8],
}

/// Fields whose names start with an underscore, named in the message.
#[derive(vexil::Error, Debug)]
#[error("{_private} {_0:?}")]
pub struct UnderscoreFields {
    _private: u8,
    _0: u8,
}

/// The same in an enum variant.
#[derive(vexil::Error, Debug)]
pub enum UnderscoreVariant {
    #[error("{_private}")]
    Named { _private: u8 },
}
