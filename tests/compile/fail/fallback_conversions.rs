// One misused `#[from]` is its item's only error: every other `#[from]`
// field still converts through a placeholder, so the `?` that rely on those
// conversions raise nothing more. Only the misused one stands in for none.
use std::{fmt, io, num, str};

// Two `#[from]` on one field: the field still converts, once.
#[derive(vexil::Error, Debug)]
pub enum TwiceOnAField {
    #[error("read")]
    Read(
        #[from]
        #[from]
        io::Error,
    ),
    #[error("parse")]
    Parse(#[from] num::ParseIntError),
}

// `#[from]` on two fields of one variant: the first still converts.
#[derive(vexil::Error, Debug)]
pub enum TwoFromFields {
    #[error("pair")]
    Pair(#[from] io::Error, #[from] fmt::Error),
    #[error("parse")]
    Parse(#[from] num::ParseIntError),
}

// `#[from]` on a variant rather than on its field.
#[derive(vexil::Error, Debug)]
pub enum OnTheVariant {
    #[error("read")]
    #[from]
    Read(io::Error),
    #[error("parse")]
    Parse(#[from] num::ParseIntError),
}

// `#[from]` beside a `#[source]` on another field.
#[derive(vexil::Error, Debug)]
pub enum BesideASource {
    #[error("read")]
    Read {
        #[source]
        cause: io::Error,
        #[from]
        parse: str::Utf8Error,
    },
    #[error("parse")]
    Parse(#[from] num::ParseIntError),
}

// `#[from]` beside a field the conversion could not fill.
#[derive(vexil::Error, Debug)]
pub enum BesideAField {
    #[error("read {0}")]
    Read(#[from] io::Error, String),
    #[error("parse")]
    Parse(#[from] num::ParseIntError),
}

// A type converted from twice: the first conversion stands in, as the
// second would conflict with it. The item's error is elsewhere.
#[derive(vexil::Error, Debug)]
pub enum Repeated {
    #[error("read")]
    Read(#[from] io::Error),
    #[error("write")]
    Write(#[from] io::Error),
    Parse(#[from] num::ParseIntError),
}

// A type converted from twice, first by the misused `#[from]`: the second
// has nothing to conflict with, so it stands in.
#[derive(vexil::Error, Debug)]
pub enum RepeatedAfterTheMisuse {
    #[error("read {1}")]
    Read(#[from] io::Error, u8),
    #[error("write")]
    Write(#[from] io::Error),
}

fn io_error() -> io::Error {
    io::Error::other("x")
}

pub fn twice_on_a_field() -> Result<(), TwiceOnAField> {
    Err(io_error())?;
    "a".parse::<u8>()?;
    Ok(())
}

pub fn two_from_fields() -> Result<(), TwoFromFields> {
    Err(io_error())?;
    "a".parse::<u8>()?;
    Ok(())
}

pub fn on_the_variant() -> Result<(), OnTheVariant> {
    "a".parse::<u8>()?;
    Ok(())
}

pub fn beside_a_source() -> Result<(), BesideASource> {
    "a".parse::<u8>()?;
    Ok(())
}

pub fn beside_a_field() -> Result<(), BesideAField> {
    "a".parse::<u8>()?;
    Ok(())
}

pub fn repeated() -> Result<(), Repeated> {
    Err(io_error())?;
    "a".parse::<u8>()?;
    Ok(())
}

pub fn repeated_after_the_misuse() -> Result<(), RepeatedAfterTheMisuse> {
    Err(io_error())?;
    Ok(())
}

fn main() {}
