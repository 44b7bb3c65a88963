#!/usr/bin/env run-cargo-script
//! A file as people write them: comments of every kind, other derives and
//! attributes, `cfg`, macros, items inside modules and functions.
#![allow(dead_code)]

/* A block comment /* nested */ still a comment */
/** An outer block doc comment on a plain struct. */
#[derive(Debug, Clone)]
struct Plain {
    x: u8, // a line comment
}

/// A doc comment, then other derives around the one we show.
#[derive(Debug)]
#[derive(Clone, ::vexil::Error, PartialEq)]
#[must_use]
#[error("größe {größe}, type {type}")] // trailing comment
pub(crate) struct Größe {
    größe: u32,
    /// The kind, named with a raw identifier.
    r#type: &'static str,
    #[cfg(feature = "extra")]
    extra: u8,
}

macro_rules! make_error {
    ($name:ident) => {
        #[derive(vexil::Error, Debug)]
        #[error("made")]
        struct $name;
    };
}

make_error!(Made);

mod inner {
    //! An inner doc comment.
    /*! An inner block doc comment. */
    #[cfg_attr(test, derive(Default))]
    #[derive(Error, Debug)]
    pub enum r#Inner {
        #[error("a {}", 'x')]
        A,
        #[cfg(unix)]
        #[error("b")]
        B { r#ref: u8 },
    }

    fn body() {
        #[derive(vexil::Error, Debug)]
        #[error("local to a function: {}", "}{")]
        struct Local;
        let _ = Local;
    }
}

/// Derived only under a condition, which the viewer does not evaluate.
#[cfg_attr(feature = "errors", derive(Debug, vexil::Error), error("optional"))]
pub struct Optional;

#[derive(derive_more::Display)] // not ours: only a path ending in `Error` counts
struct NotDerived;
