//! Backtraces that derived structs offer through `provide()`: their own, the
//! one their source offers, and the one a `From` conversion captures.

#![feature(error_generic_member_access)]

use std::backtrace::Backtrace;
use std::error::{request_ref, Error};
use std::io;
use std::num::ParseIntError;
use std::ptr;

/// Whether the backtrace that `error` provides is `expected` itself.
fn provides(error: &dyn Error, expected: Option<&Backtrace>) -> bool {
    match (request_ref::<Backtrace>(error), expected) {
        (Some(found), Some(expected)) => ptr::eq(found, expected),
        (found, expected) => found.is_none() && expected.is_none(),
    }
}

mod common;

use common::Leaf;

#[derive(vexil::Error, Debug)]
#[error("traced {code}")]
struct Traced {
    code: u8,
    #[backtrace]
    trace: Option<Backtrace>,
}

#[derive(vexil::Error, Debug)]
#[error("full path")]
struct FullPath(std::backtrace::Backtrace);

#[test]
fn structs_offer_their_own_backtrace() {
    let leaf = Leaf::new();
    assert!(provides(&leaf, Some(&leaf.backtrace)));

    let traced = Traced {
        code: 1,
        trace: Some(Backtrace::capture()),
    };
    assert!(provides(&traced, traced.trace.as_ref()));
    assert!(provides(
        &Traced {
            code: 2,
            trace: None
        },
        None
    ));

    let full_path = FullPath(Backtrace::capture());
    assert!(provides(&full_path, Some(&full_path.0)));
}

/// Carries its source's backtrace: forwards only.
#[derive(vexil::Error, Debug)]
#[error("forwarded")]
struct Forwarded {
    #[source]
    #[backtrace]
    inner: Leaf,
}

/// Without a backtrace field a struct has no `provide()` to forward with.
#[derive(vexil::Error, Debug)]
#[error("unforwarded")]
struct Unforwarded {
    #[source]
    inner: Leaf,
}

/// A source with a backtrace and a backtrace of its own.
#[derive(vexil::Error, Debug)]
#[error("both")]
struct Both<S> {
    #[source]
    inner: S,
    backtrace: Backtrace,
}

#[derive(vexil::Error, Debug)]
#[error("boxed")]
struct Boxed {
    source: Box<dyn Error + Send + Sync>,
    backtrace: Backtrace,
}

#[derive(vexil::Error, Debug)]
#[error("retry")]
struct Retry {
    source: Option<Leaf>,
    #[backtrace]
    trace: Option<Backtrace>,
}

#[test]
fn sources_backtraces_are_found_through_forwarding() {
    let forwarded = Forwarded { inner: Leaf::new() };
    assert!(provides(&forwarded, Some(&forwarded.inner.backtrace)));
    assert!(provides(&Unforwarded { inner: Leaf::new() }, None));

    // The deepest backtrace is offered first.
    let both = Both {
        inner: Forwarded { inner: Leaf::new() },
        backtrace: Backtrace::capture(),
    };
    assert!(provides(&both, Some(&both.inner.inner.backtrace)));

    // A source that offers none leaves the own backtrace.
    let own = Both {
        inner: io::Error::other("disk full"),
        backtrace: Backtrace::capture(),
    };
    assert!(provides(&own, Some(&own.backtrace)));

    let boxed = Boxed {
        source: Box::new(Leaf::new()),
        backtrace: Backtrace::capture(),
    };
    let leaf = boxed.source.downcast_ref::<Leaf>().unwrap();
    assert!(provides(&boxed, Some(&leaf.backtrace)));
}

#[test]
fn optional_sources_forward_only_when_present() {
    let some = Retry {
        source: Some(Leaf::new()),
        trace: Some(Backtrace::capture()),
    };
    let leaf = some.source.as_ref().unwrap();
    assert!(provides(&some, Some(&leaf.backtrace)));

    let none = Retry {
        source: None,
        trace: Some(Backtrace::capture()),
    };
    assert!(provides(&none, none.trace.as_ref()));
    let neither = Retry {
        source: None,
        trace: None,
    };
    assert!(provides(&neither, None));
}

#[derive(vexil::Error, Debug)]
#[error("bad port")]
struct Port {
    #[from]
    cause: ParseIntError,
    backtrace: Backtrace,
}

#[derive(vexil::Error, Debug)]
#[error("bad count")]
struct Count {
    #[from]
    cause: ParseIntError,
    #[backtrace]
    trace: Option<Backtrace>,
}

#[derive(vexil::Error, Debug)]
#[error("wrapped")]
struct Wrapped(#[from] io::Error, Backtrace);

/// The from field carries the backtrace itself, so nothing is captured.
#[derive(vexil::Error, Debug)]
#[error("relayed")]
struct Relayed {
    #[from]
    #[backtrace]
    inner: Leaf,
}

fn parse_port(text: &str) -> Result<u16, Port> {
    Ok(text.parse()?)
}

#[test]
fn from_captures_a_backtrace() {
    let port = parse_port("80a").unwrap_err();
    assert!(provides(&port, Some(&port.backtrace)));
    assert_eq!(
        port.source().unwrap().to_string(),
        "invalid digit found in string"
    );

    let count: Count = "-".parse::<u8>().unwrap_err().into();
    let trace = count.trace.as_ref().expect("the conversion captures one");
    assert!(provides(&count, Some(trace)));

    let wrapped = Wrapped::from(io::Error::from(io::ErrorKind::NotFound));
    assert!(provides(&wrapped, Some(&wrapped.1)));
    assert_eq!(wrapped.0.kind(), io::ErrorKind::NotFound);

    let relayed = Relayed::from(Leaf::new());
    assert!(provides(&relayed, Some(&relayed.inner.backtrace)));
}
