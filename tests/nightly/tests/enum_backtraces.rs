//! Backtraces that derived enums offer through `provide()`, variant by
//! variant: their own, the one their source offers, and the one a `From`
//! conversion captures.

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

/// Whether `error.source()` is `expected` itself.
fn is_source(error: &dyn Error, expected: &Leaf) -> bool {
    error
        .source()
        .and_then(|source| source.downcast_ref::<Leaf>())
        .is_some_and(|source| ptr::eq(source, expected))
}

mod common;

use common::Leaf;

#[derive(vexil::Error, Debug)]
enum Own {
    #[error("named {code}")]
    Named { code: u8, backtrace: Backtrace },
    #[error("tuple")]
    Tuple(u8, std::backtrace::Backtrace),
    #[error("marked")]
    Marked {
        #[backtrace]
        trace: Option<Backtrace>,
    },
    #[error("plain {0}")]
    Plain(u8),
    #[error("unit")]
    Unit,
    /// Its source has a backtrace, but without one of its own a variant
    /// does not forward.
    #[error("sourced")]
    Sourced(#[source] Leaf),
}

#[test]
fn variants_offer_their_own_backtrace() {
    let named = Own::Named {
        code: 1,
        backtrace: Backtrace::capture(),
    };
    let Own::Named { backtrace, .. } = &named else {
        unreachable!()
    };
    assert!(provides(&named, Some(backtrace)));

    let tuple = Own::Tuple(2, Backtrace::capture());
    let Own::Tuple(_, backtrace) = &tuple else {
        unreachable!()
    };
    assert!(provides(&tuple, Some(backtrace)));

    let marked = Own::Marked {
        trace: Some(Backtrace::capture()),
    };
    let Own::Marked { trace } = &marked else {
        unreachable!()
    };
    assert!(provides(&marked, trace.as_ref()));
    assert!(provides(&Own::Marked { trace: None }, None));
}

#[test]
fn variants_without_a_backtrace_offer_none() {
    for error in [Own::Plain(3), Own::Unit, Own::Sourced(Leaf::new())] {
        assert!(provides(&error, None), "{error:?}");
    }
}

#[derive(vexil::Error, Debug)]
enum Forwarding<S> {
    /// Source by name and backtrace by type: the source's first, then its own.
    #[error("both")]
    Both { source: S, backtrace: Backtrace },
    /// Carries its source's backtrace: forwards only.
    #[error("forwarded")]
    Forwarded {
        #[backtrace]
        #[source]
        inner: S,
    },
    /// A marked backtrace beside the source: its own only, no forwarding.
    #[error("distinct")]
    Distinct {
        #[source]
        inner: S,
        #[backtrace]
        trace: Backtrace,
    },
    #[error("maybe")]
    Maybe {
        source: Option<S>,
        backtrace: Backtrace,
    },
}

#[test]
fn sources_backtraces_are_found_through_forwarding() {
    let both = Forwarding::Both {
        source: Leaf::new(),
        backtrace: Backtrace::capture(),
    };
    let Forwarding::Both { source, .. } = &both else {
        unreachable!()
    };
    assert!(provides(&both, Some(&source.backtrace)));

    // A source that offers none leaves the own backtrace.
    let own = Forwarding::Both {
        source: io::Error::other("disk full"),
        backtrace: Backtrace::capture(),
    };
    let Forwarding::Both { backtrace, .. } = &own else {
        unreachable!()
    };
    assert!(provides(&own, Some(backtrace)));

    let forwarded = Forwarding::Forwarded { inner: Leaf::new() };
    let Forwarding::Forwarded { inner } = &forwarded else {
        unreachable!()
    };
    assert!(provides(&forwarded, Some(&inner.backtrace)));
    let nothing = Forwarding::Forwarded {
        inner: io::Error::other("disk full"),
    };
    assert!(provides(&nothing, None));

    // The deepest backtrace is offered first.
    let nested = Forwarding::Both {
        source: Forwarding::Forwarded { inner: Leaf::new() },
        backtrace: Backtrace::capture(),
    };
    let Forwarding::Both {
        source: Forwarding::Forwarded { inner },
        ..
    } = &nested
    else {
        unreachable!()
    };
    assert!(provides(&nested, Some(&inner.backtrace)));
}

#[test]
fn a_marked_backtrace_beside_the_source_is_offered_alone() {
    let distinct = Forwarding::Distinct {
        inner: Leaf::new(),
        trace: Backtrace::capture(),
    };
    let Forwarding::Distinct { inner, trace } = &distinct else {
        unreachable!()
    };
    assert!(provides(&distinct, Some(trace)));
    assert!(!provides(&distinct, Some(&inner.backtrace)));
    assert!(is_source(&distinct, inner));
}

#[test]
fn optional_sources_forward_only_when_present() {
    let some = Forwarding::Maybe {
        source: Some(Leaf::new()),
        backtrace: Backtrace::capture(),
    };
    let Forwarding::Maybe {
        source: Some(leaf), ..
    } = &some
    else {
        unreachable!()
    };
    assert!(provides(&some, Some(&leaf.backtrace)));

    let none = Forwarding::<Leaf>::Maybe {
        source: None,
        backtrace: Backtrace::capture(),
    };
    let Forwarding::Maybe { backtrace, .. } = &none else {
        unreachable!()
    };
    assert!(provides(&none, Some(backtrace)));
}

#[derive(vexil::Error, Debug)]
enum Load {
    #[error("bad number")]
    Parse {
        #[from]
        source: ParseIntError,
        backtrace: Backtrace,
    },
    #[error("unreadable")]
    Io(#[from] io::Error, Backtrace),
    #[error("maybe traced")]
    Traced {
        #[from]
        cause: std::str::Utf8Error,
        #[backtrace]
        trace: Option<Backtrace>,
    },
    /// The from field carries the backtrace itself, so nothing is captured.
    #[error("relayed")]
    Relayed {
        #[from]
        #[backtrace]
        inner: Leaf,
    },
}

fn parse(text: &str) -> Result<u16, Load> {
    Ok(text.parse()?)
}

#[test]
fn from_captures_a_backtrace_in_the_variant() {
    let parsed = parse("80a").unwrap_err();
    let Load::Parse { source, backtrace } = &parsed else {
        panic!("{parsed:?}")
    };
    assert!(provides(&parsed, Some(backtrace)));
    assert_eq!(source.to_string(), "invalid digit found in string");

    let io = Load::from(io::Error::from(io::ErrorKind::NotFound));
    let Load::Io(cause, backtrace) = &io else {
        panic!("{io:?}")
    };
    assert!(provides(&io, Some(backtrace)));
    assert_eq!(cause.kind(), io::ErrorKind::NotFound);

    let invalid = String::from_utf8(vec![b'a', 0xff]).unwrap_err();
    let traced = Load::from(invalid.utf8_error());
    let Load::Traced { trace, .. } = &traced else {
        panic!("{traced:?}")
    };
    let trace = trace.as_ref().expect("the conversion captures one");
    assert!(provides(&traced, Some(trace)));

    let relayed = Load::from(Leaf::new());
    let Load::Relayed { inner } = &relayed else {
        panic!("{relayed:?}")
    };
    assert!(provides(&relayed, Some(&inner.backtrace)));
}
