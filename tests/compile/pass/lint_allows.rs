// Generated code allows only the lints it could raise, so each one it does
// raise must be allowed: deprecated items, variants and fields named in
// patterns and reads, fields whose names are not snake case bound as
// locals, and the conversions from a deprecated type.
#![allow(dead_code)]

use std::{fmt, io};

#[deprecated]
#[derive(Debug)]
pub struct Old;

#[allow(deprecated)]
impl fmt::Display for Old {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("old")
    }
}

#[allow(deprecated)]
impl std::error::Error for Old {}

// The item's own allow covers its definition, not the derived impls.
#[allow(non_snake_case)]
#[derive(vexil::Error, Debug)]
pub enum Variants {
    #[deprecated]
    #[error("v {x}")]
    V { x: u8, y: u8 },
    #[error("f {a}")]
    Field {
        #[deprecated]
        a: u8,
        #[deprecated]
        #[source]
        b: io::Error,
    },
    #[error("upper {URL} {_x}")]
    Upper {
        URL: String,
        _x: u8,
    },
}

#[derive(vexil::Error, Debug)]
#[allow(deprecated)]
pub enum FromOld {
    #[error("old")]
    F(#[from] Old),
}

#[allow(non_snake_case)]
#[derive(vexil::Error, Debug)]
#[error("{a} {URL} {_x}")]
pub struct Fields {
    #[deprecated]
    a: u8,
    #[deprecated]
    b: u8,
    URL: String,
    _x: u8,
}

#[deprecated]
#[derive(vexil::Error, Debug)]
#[error("deprecated item {x}")]
pub struct DeprecatedStruct {
    x: u8,
    y: u8,
}

#[deprecated]
#[derive(vexil::Error, Debug)]
pub enum DeprecatedEnum {
    #[error("a {x}")]
    A {
        x: u8,
        #[source]
        s: io::Error,
    },
    #[error("b")]
    B(#[from] std::num::ParseIntError),
}

fn main() {}
