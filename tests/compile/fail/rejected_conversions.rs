// A rejected item still converts from its `#[from]` types, so the `?` that
// rely on them raise nothing more: one error per item.
use std::{fmt, io, num};

#[derive(vexil::Error, Debug)]
#[error("one")]
#[error("two")]
pub struct BadMessage {
    #[from]
    cause: io::Error,
}

#[derive(vexil::Error, Debug)]
pub enum BadVariant {
    #[error("read")]
    Read(#[from] io::Error),
    #[error("parse")]
    Parse(#[from] num::ParseIntError),
    #[error("again")]
    Again {
        #[from]
        cause: Option<io::Error>,
    },
    Unlabelled(#[from] fmt::Error),
}

// A misused `#[from]` says nothing of the conversion the user wanted, so
// none stands in and its `?` is reported too.
#[derive(vexil::Error, Debug)]
#[error("two")]
pub struct TwoFroms {
    #[from]
    a: io::Error,
    b: u8,
}

pub fn read() -> Result<(), BadMessage> {
    Err(io::Error::other("x"))?;
    Ok(())
}

pub fn all() -> Result<(), BadVariant> {
    Err(io::Error::other("x"))?;
    "a".parse::<u8>()?;
    Err(fmt::Error)?;
    Ok(())
}

pub fn two() -> Result<(), TwoFroms> {
    Err(io::Error::other("x"))?;
    Ok(())
}

fn main() {}
