// Each kind of macro_rules fragment where a user may substitute one: the
// compiler hands most of them over in invisible groups, which the derive
// reads as what they hold.
#![allow(dead_code)]
use std::borrow::Cow;
use std::fmt::{self, Debug, Display};

// Lifetimes, as `$lt:lifetime` passes them: parameters, bounds,
// where-predicates, references, arguments and trait objects.
macro_rules! lifetimes {
    ($lt:lifetime, $st:lifetime, $hr:lifetime) => {
        #[derive(vexil::Error, Debug)]
        #[error("{name} {text}")]
        pub struct Borrowed<$lt, T: $lt + Debug, F>
        where
            T: $lt,
            $lt: $lt,
            for<$hr> F: Fn(&$hr u8),
        {
            name: &$lt str,
            text: Cow<$lt, str>,
            list: &$lt [T],
            debug: Box<dyn Debug + $lt>,
            callback: F,
            #[source]
            source: Box<dyn std::error::Error + $st>,
        }

        #[derive(vexil::Error, Debug)]
        pub enum BorrowedVariants<$lt> {
            #[error("{0}")]
            Tuple(&$lt str),
            #[error(transparent)]
            Source(Box<dyn std::error::Error + Send + Sync + $st>),
            #[error("{field}")]
            Named { field: Cow<$lt, str> },
        }
    };
}
lifetimes!('a, 'static, 'b);

// Names: item, variant, field and parameter names, and a bound's trait.
macro_rules! names {
    ($item:ident, $variant:ident, $tuple:ident, $field:ident, $param:ident, $bound:ident, $lt:lifetime) => {
        #[derive(vexil::Error, Debug)]
        #[error("{} {}", .$field, $field)]
        pub struct $item<$lt, $param: $bound + Debug>
        where
            $param: $lt,
        {
            $field: &$lt $param,
        }

        #[derive(vexil::Error, Debug)]
        pub enum $variant<$param: $bound + Debug> {
            #[error("{}", $field)]
            $variant { $field: $param },
            #[error("{0}")]
            $tuple($param),
        }
    };
}
names!(NamedItem, NamedVariant, Tuple, value, T, Display, 'a);

// Types and paths: field types, bounds, where-predicates, defaults, the
// source, and the `fmt` path.
macro_rules! types {
    ($t:ty, $p:path, $bound:path, $source:ty, $render:path, $generic:ty, $len:expr) => {
        #[derive(vexil::Error, Debug)]
        #[error("{plain} {path:?} {generic:?}")]
        pub struct Typed<T: $bound = $t, const N: usize = $len>
        where
            $t: $bound,
            T: Debug,
            $generic: Debug,
        {
            plain: $t,
            path: $p,
            optional: Option<$t>,
            generic: $generic,
            #[source]
            source: $source,
            other: T,
            array: [$t; N],
        }

        #[derive(vexil::Error, Debug)]
        pub enum Rendered<T: Debug> {
            #[error(fmt = $render)]
            Variant(T),
        }
    };
}
fn render<T: Debug>(value: &T, formatter: &mut fmt::Formatter) -> fmt::Result {
    write!(formatter, "{value:?}")
}
types!(u8, std::path::PathBuf, Clone, Option<std::io::Error>, render, Vec<u8>, 3);

// A type parameter inside a `$t:ty` fragment gets the bounds its use
// implies, and an optional source in one is optional.
macro_rules! inferred {
    ($param:ty, $optional:ty) => {
        #[derive(vexil::Error, Debug)]
        #[error("{inner} {list:?}")]
        pub struct Inferred<T, U> {
            inner: $param,
            list: Vec<$param>,
            #[source]
            cause: $optional,
        }
    };
}
inferred!(T, Option<U>);

// A `#[from]` field of an optional `$t:ty` converts from what it holds.
macro_rules! optional_from {
    ($optional:ty) => {
        #[derive(vexil::Error, Debug)]
        #[error("from")]
        pub struct OptionalFrom {
            #[from]
            inner: $optional,
        }
    };
}
optional_from!(Option<std::fmt::Error>);

fn converts_from_the_inner_type(error: std::fmt::Error) -> OptionalFrom {
    OptionalFrom::from(error)
}

// Paths and names as arguments and as the `fmt` function.
macro_rules! paths {
    ($constant:path, $render:ident) => {
        #[derive(vexil::Error, Debug)]
        #[error("{} {:p}", $constant, $render::<u8> as fn(&u8, &mut fmt::Formatter) -> fmt::Result)]
        pub struct PathArguments;

        #[derive(vexil::Error, Debug)]
        pub enum RenderedByName {
            #[error(fmt = $render::<u8>)]
            Variant(u8),
        }
    };
}
const LIMIT: u8 = 3;
paths!(self::LIMIT, render);

fn inferred_bounds_suffice(error: Inferred<u8, std::io::Error>) -> impl std::error::Error {
    error
}

// Expressions and literals: discriminants, messages, arguments, array
// lengths.
macro_rules! values {
    ($msg:literal, $e:expr, $l:literal, $d:expr, $len:expr, $n:literal) => {
        #[derive(vexil::Error, Debug)]
        #[error($msg, $e, $l)]
        pub struct Valued {
            array: [u8; $len],
            other: [u8; $n],
        }

        #[derive(vexil::Error, Debug)]
        #[repr(u8)]
        pub enum Discriminated {
            #[error($msg, $e, $l)]
            First = $d,
            #[error("{}", $e)]
            Second = $n,
        }
    };
}
values!("{} {}", 1 + 2, "x", 1 + 1, 2 + 1, 4);

// Visibility, attributes, and token trees anywhere.
macro_rules! trees {
    ($v:vis, $m:meta, $($tt:tt)*) => {
        #[derive(vexil::Error, Debug)]
        #[$m]
        #[error("trees")]
        $v struct $($tt)* {
            $v field: u8,
        }
    };
}
trees!(pub(crate), doc = "documented", Trees);

macro_rules! tt_message {
    ($a:tt, $b:tt, $c:tt) => {
        #[derive(vexil::Error, Debug)]
        #[error $a]
        pub struct TtMessage {
            field: $b,
        }
        #[derive(vexil::Error, Debug)]
        pub enum TtVariant { #[error("{}", $c)] A }
    };
}
tt_message!(("{field}"), u8, 7);

fn main() {}
