// Field positions in message arguments must be unsuffixed and fit in 32
// bits, each reported at its literal; a numbered placeholder cannot choose
// between a tuple field and a positional argument, reported at the first
// positional argument. The types still implement `Error` and `Display`.

use std::error::Error;

#[derive(vexil::Error, Debug)]
#[error("{}", .0u8)]
pub struct Suffixed(u8);

#[derive(vexil::Error, Debug)]
#[error("{}", .4294967296)]
pub struct TooLarge(u8);

#[derive(vexil::Error, Debug)]
#[error("{0} and {}", .0 + 1)]
pub struct AmbiguousStruct(u8);

#[derive(vexil::Error, Debug)]
pub enum AmbiguousVariant {
    #[error("{1:?}", width = 4, .0.len(), .1)]
    Tuple(String, u8),
}

// Arguments a macro passes in are reported at the caller's tokens: a
// fragment inside the parentheses it now keeps, a shorthand for a field the
// macro declares.
macro_rules! passed_in {
    ($name:ident, $($args:tt)*) => {
        #[derive(vexil::Error, Debug)]
        #[error($($args)*)]
        pub struct $name {
            name: String,
        }
    };
}

macro_rules! doubled {
    ($e:expr) => {
        passed_in!(Fragment, "{}", $e * 2);
    };
}

doubled!(1 + "one");
passed_in!(Shorthand, "{:x}", .name);

fn describe(error: &dyn Error) -> String {
    error.to_string()
}

fn main() {
    let _ = describe(&Suffixed(1));
    let _ = describe(&TooLarge(1));
    let _ = describe(&AmbiguousStruct(1));
    let _ = describe(&AmbiguousVariant::Tuple(String::new(), 1));
    let _ = describe(&Fragment {
        name: String::new(),
    });
    let _ = describe(&Shorthand {
        name: String::new(),
    });
}
