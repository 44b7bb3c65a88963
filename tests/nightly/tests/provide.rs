//! `provide()` written exactly as the derive generates it: the own backtrace
//! offered with `provide_ref`, and a source's asked for first, the source
//! being what `source()` returns.

#![feature(error_generic_member_access)]
// Clippy leaves a derive's expansion alone; here it is written out by hand.
#![allow(clippy::unneeded_struct_pattern)]

use std::backtrace::Backtrace;
use std::error::{request_ref, Error};
use std::fmt;
use std::io;
use std::ptr;

/// Fixed messages, so the tests below look only at `provide()`.
macro_rules! display_as_failed {
    ($($ty:ident $(<$param:ident>)?),* $(,)?) => {
        $(impl$(<$param>)? fmt::Display for $ty$(<$param>)? {
            fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
                formatter.write_str("failed")
            }
        })*
    };
}

display_as_failed!(Leaf, Forwarded, Boxed, Optional, Both<S>, Store);

/// Offers its own backtrace.
#[derive(Debug)]
struct Leaf {
    backtrace: Backtrace,
}

impl Leaf {
    fn new() -> Leaf {
        Leaf {
            backtrace: Backtrace::capture(),
        }
    }
}

impl ::vexil::__private::Error for Leaf {
    fn provide<'_request>(&'_request self, request: &mut ::core::error::Request<'_request>) {
        request.provide_ref::<::vexil::__private::Backtrace>(&self.backtrace);
    }
}

/// `#[source] #[backtrace] inner: Leaf`: forwards only.
#[derive(Debug)]
struct Forwarded {
    inner: Leaf,
}

impl ::vexil::__private::Error for Forwarded {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        [&self.inner].vexil_source()
    }

    fn provide<'_request>(&'_request self, request: &mut ::core::error::Request<'_request>) {
        if let ::core::option::Option::Some(source) = ::vexil::__private::Error::source(self) {
            ::vexil::__private::Error::provide(source, request);
        }
    }
}

#[derive(Debug)]
struct Boxed {
    source: Box<dyn Error + Send + Sync>,
}

impl ::vexil::__private::Error for Boxed {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        [&self.source].vexil_source()
    }

    fn provide<'_request>(&'_request self, request: &mut ::core::error::Request<'_request>) {
        if let ::core::option::Option::Some(source) = ::vexil::__private::Error::source(self) {
            ::vexil::__private::Error::provide(source, request);
        }
    }
}

#[derive(Debug)]
struct Optional {
    source: Option<Leaf>,
}

impl ::vexil::__private::Error for Optional {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        [self.source.as_ref()].vexil_source()
    }

    fn provide<'_request>(&'_request self, request: &mut ::core::error::Request<'_request>) {
        if let ::core::option::Option::Some(source) = ::vexil::__private::Error::source(self) {
            ::vexil::__private::Error::provide(source, request);
        }
    }
}

/// A source and a backtrace of its own: the source is asked first.
#[derive(Debug)]
struct Both<S> {
    source: S,
    backtrace: Backtrace,
}

impl<S> ::vexil::__private::Error for Both<S>
where
    S: ::vexil::__private::Error + 'static,
    Self: ::core::fmt::Debug + ::core::fmt::Display,
{
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        [&self.source].vexil_source()
    }

    fn provide<'_request>(&'_request self, request: &mut ::core::error::Request<'_request>) {
        if let ::core::option::Option::Some(source) = ::vexil::__private::Error::source(self) {
            ::vexil::__private::Error::provide(source, request);
        }
        request.provide_ref::<::vexil::__private::Backtrace>(&self.backtrace);
    }
}

/// The match arms bind sources and backtraces by reference.
#[derive(Debug)]
enum Store {
    Read(Leaf),
    Task {
        source: Box<dyn Error + Send + Sync>,
        backtrace: Backtrace,
    },
    Retry {
        source: Option<Leaf>,
    },
    Traced {
        backtrace: Option<Backtrace>,
    },
    Missing,
}

// The derive names each bound field, as in `backtrace: backtrace`.
#[allow(non_shorthand_field_patterns)]
impl ::vexil::__private::Error for Store {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        #[allow(deprecated)]
        match self {
            Store::Read { 0: source, .. } => [source].vexil_source(),
            Store::Task { source: source, .. } => [source].vexil_source(),
            Store::Retry { source: source, .. } => [source.as_ref()].vexil_source(),
            _ => ::core::option::Option::None,
        }
    }

    fn provide<'_request>(&'_request self, request: &mut ::core::error::Request<'_request>) {
        #[allow(deprecated)]
        match self {
            Store::Read { .. } => {
                if let ::core::option::Option::Some(source) =
                    ::vexil::__private::Error::source(self)
                {
                    ::vexil::__private::Error::provide(source, request);
                }
            }
            Store::Task {
                backtrace: backtrace,
                ..
            } => {
                if let ::core::option::Option::Some(source) =
                    ::vexil::__private::Error::source(self)
                {
                    ::vexil::__private::Error::provide(source, request);
                }
                request.provide_ref::<::vexil::__private::Backtrace>(backtrace);
            }
            Store::Retry { .. } => {
                if let ::core::option::Option::Some(source) =
                    ::vexil::__private::Error::source(self)
                {
                    ::vexil::__private::Error::provide(source, request);
                }
            }
            Store::Traced {
                backtrace: backtrace,
                ..
            } => {
                if let ::core::option::Option::Some(backtrace) = backtrace {
                    request.provide_ref::<::vexil::__private::Backtrace>(backtrace);
                }
            }
            Store::Missing { .. } => {}
        }
    }
}

/// Whether the backtrace that `error` provides is `expected` itself.
fn provides(error: &dyn Error, expected: Option<&Backtrace>) -> bool {
    match (request_ref::<Backtrace>(error), expected) {
        (Some(found), Some(expected)) => ptr::eq(found, expected),
        (found, expected) => found.is_none() && expected.is_none(),
    }
}

fn leaf_of<'a>(source: &'a (dyn Error + Send + Sync + 'static)) -> &'a Leaf {
    source.downcast_ref().expect("the source is a Leaf")
}

#[test]
fn structs_offer_their_own_backtrace_or_their_sources() {
    let leaf = Leaf::new();
    assert!(provides(&leaf, Some(&leaf.backtrace)));

    let forwarded = Forwarded { inner: Leaf::new() };
    assert!(provides(&forwarded, Some(&forwarded.inner.backtrace)));

    let boxed = Boxed {
        source: Box::new(Leaf::new()),
    };
    assert!(provides(&boxed, Some(&leaf_of(&*boxed.source).backtrace)));

    let some = Optional {
        source: Some(Leaf::new()),
    };
    let some_backtrace = some.source.as_ref().map(|leaf| &leaf.backtrace);
    assert!(provides(&some, some_backtrace));
    assert!(provides(&Optional { source: None }, None));
}

#[test]
fn a_sources_backtrace_comes_before_the_own_one() {
    let deeper = Both {
        source: Leaf::new(),
        backtrace: Backtrace::capture(),
    };
    assert!(provides(&deeper, Some(&deeper.source.backtrace)));

    // An `io::Error` provides nothing, so the own backtrace is found.
    let own = Both {
        source: io::Error::from(io::ErrorKind::NotFound),
        backtrace: Backtrace::capture(),
    };
    assert!(provides(&own, Some(&own.backtrace)));
}

#[test]
fn enum_arms_forward_through_their_bindings() {
    let read = Store::Read(Leaf::new());
    let Store::Read(leaf) = &read else {
        unreachable!()
    };
    assert!(provides(&read, Some(&leaf.backtrace)));

    let task = Store::Task {
        source: Box::new(Leaf::new()),
        backtrace: Backtrace::capture(),
    };
    let Store::Task { source, .. } = &task else {
        unreachable!()
    };
    assert!(provides(&task, Some(&leaf_of(&**source).backtrace)));

    let retry = Store::Retry {
        source: Some(Leaf::new()),
    };
    let Store::Retry { source, .. } = &retry else {
        unreachable!()
    };
    assert!(provides(
        &retry,
        source.as_ref().map(|leaf| &leaf.backtrace)
    ));
    assert!(provides(&Store::Retry { source: None }, None));

    let traced = Store::Traced {
        backtrace: Some(Backtrace::capture()),
    };
    let Store::Traced { backtrace } = &traced else {
        unreachable!()
    };
    assert!(provides(&traced, backtrace.as_ref()));
    assert!(provides(&Store::Traced { backtrace: None }, None));
    assert!(provides(&Store::Missing, None));
}
