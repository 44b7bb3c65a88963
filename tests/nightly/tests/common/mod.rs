//! A derived error that carries its own backtrace, for the backtrace tests
//! of structs and enums to find through their sources.

use std::backtrace::Backtrace;

#[derive(vexil::Error, Debug)]
#[error("leaf")]
pub struct Leaf {
    pub backtrace: Backtrace,
}

impl Leaf {
    pub fn new() -> Leaf {
        Leaf {
            backtrace: Backtrace::capture(),
        }
    }
}
