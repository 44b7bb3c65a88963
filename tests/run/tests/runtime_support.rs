//! The runtime items under `vexil::__private`, called exactly as the derive's
//! generated code calls them: absolute paths, traits imported as `_`, and the
//! bindings that a generated `let Self { .. } = self;` or `match self` makes.

// Clippy leaves a derive's expansion alone; here it is written out by hand.
#![allow(
    clippy::just_underscores_and_digits,
    clippy::match_single_binding,
    clippy::unneeded_struct_pattern,
    clippy::useless_conversion
)]

use std::backtrace::Backtrace;
use std::error::Error;
use std::fmt;
use std::io;
use std::num::ParseIntError;
use std::path::{Path, PathBuf};
use std::sync::Arc;

#[derive(Debug)]
struct Leaf(u32);

impl fmt::Display for Leaf {
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        write!(formatter, "leaf {}", self.0)
    }
}

impl Error for Leaf {}

/// Fixed messages, so the tests below look only at `source()`.
macro_rules! display_as {
    ($message:literal: $($ty:ty),* $(,)?) => {
        $(impl fmt::Display for $ty {
            fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
                formatter.write_str($message)
            }
        })*
    };
}

display_as!("failed": ReadError, TaskError, RetryError, StoreError, Borrowed<'_>);

#[derive(Debug)]
struct ReadError {
    cause: Leaf,
}

impl ::vexil::__private::Error for ReadError {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        [&self.cause].vexil_source()
    }
}

#[derive(Debug)]
struct TaskError {
    cause: Box<dyn Error + Send + Sync>,
}

impl ::vexil::__private::Error for TaskError {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        [&self.cause].vexil_source()
    }
}

#[derive(Debug)]
struct RetryError {
    last: Option<Leaf>,
}

impl ::vexil::__private::Error for RetryError {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        [self.last.as_ref()].vexil_source()
    }
}

/// The match arms bind each source by reference.
#[derive(Debug)]
enum StoreError {
    Leaf(Leaf),
    Task { cause: Box<dyn Error + Send + Sync> },
    Retry { last: Option<Leaf> },
    Wrapped(ReadError),
    Missing,
}

impl ::vexil::__private::Error for StoreError {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        #[allow(deprecated)]
        match self {
            StoreError::Leaf { 0: source, .. } => [source].vexil_source(),
            StoreError::Task { cause: source, .. } => [source].vexil_source(),
            StoreError::Retry { last: source, .. } => [source.as_ref()].vexil_source(),
            StoreError::Wrapped { 0: transparent } => [transparent].vexil_transparent(),
            StoreError::Missing { .. } => ::core::option::Option::None,
        }
    }
}

/// The number of the `Leaf` that `error.source()` returns, if any.
fn leaf_source(error: &dyn Error) -> Option<u32> {
    let source = error.source()?;
    Some(
        source
            .downcast_ref::<Leaf>()
            .expect("the source is the Leaf")
            .0,
    )
}

#[test]
fn source_is_the_cause_itself() {
    let cases: [(&str, &dyn Error, Option<u32>); 10] = [
        ("plain", &ReadError { cause: Leaf(1) }, Some(1)),
        (
            "boxed",
            &TaskError {
                cause: Box::new(Leaf(2)),
            },
            Some(2),
        ),
        (
            "optional, some",
            &RetryError {
                last: Some(Leaf(3)),
            },
            Some(3),
        ),
        ("optional, none", &RetryError { last: None }, None),
        ("variant", &StoreError::Leaf(Leaf(4)), Some(4)),
        (
            "boxed variant",
            &StoreError::Task {
                cause: Box::new(Leaf(5)),
            },
            Some(5),
        ),
        (
            "optional variant",
            &StoreError::Retry {
                last: Some(Leaf(6)),
            },
            Some(6),
        ),
        (
            "optional variant, none",
            &StoreError::Retry { last: None },
            None,
        ),
        (
            "transparent variant",
            &StoreError::Wrapped(ReadError { cause: Leaf(7) }),
            Some(7),
        ),
        ("no source", &StoreError::Missing, None),
    ];
    for (case, error, expected) in cases {
        assert_eq!(leaf_source(error), expected, "{case}");
    }
}

#[test]
fn every_boxed_trait_object_is_a_source() {
    use ::vexil::__private::SourceField as _;
    let plain: Box<dyn Error> = Box::new(Leaf(1));
    let send: Box<dyn Error + Send> = Box::new(Leaf(2));
    let sync: Box<dyn Error + Sync> = Box::new(Leaf(3));
    let both: Box<dyn Error + Send + Sync> = Box::new(Leaf(4));
    let sources: [Option<&(dyn Error + 'static)>; 4] = [
        [&plain].vexil_source(),
        [&send].vexil_source(),
        [&sync].vexil_source(),
        [&both].vexil_source(),
    ];
    for (expected, source) in (1..).zip(sources) {
        assert_eq!(
            source
                .and_then(|source| source.downcast_ref::<Leaf>())
                .map(|leaf| leaf.0),
            Some(expected)
        );
    }
}

/// An error that borrows its input, so its type is not `'static`.
#[derive(Debug)]
struct Borrowed<'a> {
    input: &'a str,
    cause: ParseIntError,
}

impl ::vexil::__private::Error for Borrowed<'_> {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        [&self.cause].vexil_source()
    }
}

#[derive(Debug)]
struct Transparent<'a>(Borrowed<'a>);

impl fmt::Display for Transparent<'_> {
    fn fmt(&self, __formatter: &mut fmt::Formatter) -> fmt::Result {
        ::core::fmt::Display::fmt(&self.0, __formatter)
    }
}

impl ::vexil::__private::Error for Transparent<'_> {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        [&self.0].vexil_transparent()
    }
}

/// A generic transparent error: its field is bounded by `Error` alone.
#[derive(Debug)]
struct Forward<E>(E);

impl<E: fmt::Display> fmt::Display for Forward<E> {
    fn fmt(&self, __formatter: &mut fmt::Formatter) -> fmt::Result {
        ::core::fmt::Display::fmt(&self.0, __formatter)
    }
}

impl<E> ::vexil::__private::Error for Forward<E>
where
    E: ::vexil::__private::Error,
    Self: ::core::fmt::Debug + ::core::fmt::Display,
{
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        [&self.0].vexil_transparent()
    }
}

#[test]
fn transparent_forwards_through_a_borrowing_field() {
    let input = String::from("12a");
    let borrowed = || Borrowed {
        input: &input,
        cause: input.parse::<u8>().unwrap_err(),
    };
    let errors: [&dyn Error; 2] = [&Transparent(borrowed()), &Forward(borrowed())];
    for error in errors {
        let source = error.source().expect("the inner error's source");
        assert_eq!(source.downcast_ref(), Some(&borrowed().cause));
    }
    assert_eq!(borrowed().input, "12a");
}

#[derive(Debug)]
struct Unit;

impl fmt::Display for Unit {
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        formatter.write_str("bytes")
    }
}

/// One field of each kind that a `{field}` placeholder meets.
struct Shown<'a, T> {
    line: u32,
    delta: i64,
    name: String,
    label: &'a str,
    path: PathBuf,
    dir: &'a Path,
    boxed: Box<Path>,
    unit: Unit,
    generic: T,
}

impl<T> fmt::Display for Shown<'_, T>
where
    T: ::core::fmt::Display,
{
    #[allow(clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        use ::vexil::__private::{AsDisplay as _, AsDisplayPath as _};
        #[allow(unused_variables, deprecated)]
        let Self {
            line,
            delta,
            name,
            label,
            path,
            dir,
            boxed,
            unit,
            generic,
        } = self;
        match (
            line.as_display(),
            delta.as_display(),
            name.as_display(),
            label.as_display(),
            path.as_display(),
            dir.as_display(),
            boxed.as_display(),
            unit.as_display(),
            generic.as_display(),
        ) {
            (
                __display_line,
                __display_delta,
                __display_name,
                __display_label,
                __display_path,
                __display_dir,
                __display_boxed,
                __display_unit,
                __display_generic,
            ) => ::core::write!(
                __formatter,
                "{__display_line} {__display_delta} {__display_name} {__display_label} \
                 {__display_path} {__display_dir} {__display_boxed} {__display_unit} \
                 {__display_generic}"
            ),
        }
    }
}

/// A tuple struct binds its fields as `_0`, `_1`, ...
struct Pair(String, PathBuf);

impl fmt::Display for Pair {
    #[allow(clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        use ::vexil::__private::{AsDisplay as _, AsDisplayPath as _};
        #[allow(unused_variables, deprecated)]
        let Self(_0, _1) = self;
        match (_0.as_display(), _1.as_display()) {
            (__display0, __display1) => {
                ::core::write!(__formatter, "{__display0} in {__display1}")
            }
        }
    }
}

#[test]
fn placeholders_display_each_kind_of_field() {
    let dir = Path::new("/etc");
    let shown = Shown {
        line: 7,
        delta: -3,
        name: "cfg".to_owned(),
        label: "main",
        path: PathBuf::from("a/b.toml"),
        dir,
        boxed: Path::new("c.toml").into(),
        unit: Unit,
        generic: 'x',
    };
    assert_eq!(
        shown.to_string(),
        "7 -3 cfg main a/b.toml /etc c.toml bytes x"
    );
    let pair = Pair("key".to_owned(), PathBuf::from("d.toml"));
    assert_eq!(pair.to_string(), "key in d.toml");
}

/// Fields whose `{field:p}` placeholders print the addresses they hold.
struct Pointers<'a> {
    value: &'a u8,
    raw: *const u8,
    boxed: Box<u16>,
}

impl fmt::Display for Pointers<'_> {
    #[allow(clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated)]
        let Self { value, raw, boxed } = self;
        match (
            ::vexil::__private::Var(value),
            ::vexil::__private::Var(raw),
            ::vexil::__private::Var(boxed),
        ) {
            (__pointer_value, __pointer_raw, __pointer_boxed) => ::core::write!(
                __formatter,
                "{__pointer_value:p} {__pointer_raw:p} {__pointer_boxed:p} [{__pointer_value:>20p}]"
            ),
        }
    }
}

#[test]
fn pointer_placeholders_print_the_address_a_field_holds() {
    let byte = 1;
    let pointers = Pointers {
        value: &byte,
        raw: &byte,
        boxed: Box::new(2),
    };
    let expected = format!(
        "{:p} {:p} {:p} [{:>20p}]",
        pointers.value, pointers.raw, pointers.boxed, pointers.value
    );
    assert_eq!(pointers.to_string(), expected);
    assert!(expected.starts_with(&format!("{:p} ", &byte)));
}

#[derive(Debug)]
struct Captured {
    cause: io::Error,
    backtrace: Backtrace,
}

impl ::core::convert::From<io::Error> for Captured {
    fn from(source: io::Error) -> Self {
        Captured {
            cause: source,
            backtrace: ::core::convert::From::from(::vexil::__private::Backtrace::capture()),
        }
    }
}

#[derive(Debug)]
struct Shared {
    cause: io::Error,
    backtrace: Arc<Backtrace>,
}

impl ::core::convert::From<io::Error> for Shared {
    fn from(source: io::Error) -> Self {
        Shared {
            cause: source,
            backtrace: ::core::convert::From::from(::vexil::__private::Backtrace::capture()),
        }
    }
}

#[derive(Debug)]
struct MaybeCaptured {
    cause: io::Error,
    backtrace: Option<Backtrace>,
}

impl ::core::convert::From<io::Error> for MaybeCaptured {
    fn from(source: io::Error) -> Self {
        MaybeCaptured {
            cause: source,
            backtrace: ::core::option::Option::Some(::vexil::__private::Backtrace::capture()),
        }
    }
}

#[test]
fn from_captures_a_backtrace_into_each_field_form() {
    let status = Backtrace::capture().status();
    let captured = Captured::from(io::Error::from(io::ErrorKind::NotFound));
    let shared = Shared::from(io::Error::from(io::ErrorKind::TimedOut));
    let maybe = MaybeCaptured::from(io::Error::from(io::ErrorKind::Interrupted));

    assert_eq!(captured.cause.kind(), io::ErrorKind::NotFound);
    assert_eq!(shared.cause.kind(), io::ErrorKind::TimedOut);
    assert_eq!(maybe.cause.kind(), io::ErrorKind::Interrupted);
    let backtraces: [&Backtrace; 3] = [
        &captured.backtrace,
        &shared.backtrace,
        maybe.backtrace.as_ref().expect("captured into Some"),
    ];
    for backtrace in backtraces {
        assert_eq!(backtrace.status(), status);
    }
}
