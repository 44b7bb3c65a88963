// The type of a `#[source]` or `#[from]` field may not borrow for a
// lifetime other than 'static, which `dyn Error + 'static` needs; the error
// covers the field's type.

use std::borrow::Cow;
use std::error::Error;

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct BorrowedSource<'a> {
    #[source]
    cause: &'a dyn Error,
}

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct BorrowedFrom<'a>(#[from] Option<&'a str>);

#[derive(vexil::Error, Debug)]
pub enum BorrowedInVariant<'a> {
    #[error("a")]
    A {
        #[source]
        text: Vec<Box<Cow<'a, str>>>,
    },
}

// A lifetime a macro passes in counts as what it names.
macro_rules! borrowed_by_macro {
    ($lt:lifetime) => {
        #[derive(vexil::Error, Debug)]
        #[error("x")]
        pub struct BorrowedByMacro<$lt> {
            #[source]
            cause: &$lt dyn Error,
        }
    };
}
borrowed_by_macro!('a);

fn describe(error: &dyn Error) -> String {
    error.to_string()
}

fn main() {
    let _ = |e: &BorrowedSource<'_>| describe(e);
    let _ = |e: &BorrowedFrom<'_>| describe(e);
    let _ = |e: &BorrowedInVariant<'_>| describe(e);
    let _ = |e: &BorrowedByMacro<'_>| describe(e);
}
