//! Generated code written out by hand and compiled in this `no_std` crate, so
//! it reaches nothing of `std`; under `--no-default-features` neither does the
//! runtime.

// Clippy leaves a derive's expansion alone; here it is written out by hand.
#![allow(clippy::match_single_binding)]

use core::error::Error;
use core::fmt::{self, Write};
use core::num::ParseIntError;

/// Formats into a fixed buffer, since there is no allocator to format into.
struct Buffer {
    bytes: [u8; 64],
    len: usize,
}

impl Buffer {
    fn format(value: &dyn fmt::Display) -> Buffer {
        let mut buffer = Buffer {
            bytes: [0; 64],
            len: 0,
        };
        write!(buffer, "{value}").expect("the message fits the buffer");
        buffer
    }

    fn as_str(&self) -> &str {
        core::str::from_utf8(&self.bytes[..self.len]).expect("formatting writes UTF-8")
    }
}

impl Write for Buffer {
    fn write_str(&mut self, text: &str) -> fmt::Result {
        let end = self.len + text.len();
        self.bytes
            .get_mut(self.len..end)
            .ok_or(fmt::Error)?
            .copy_from_slice(text.as_bytes());
        self.len = end;
        Ok(())
    }
}

#[derive(Debug)]
struct BadField<'a> {
    name: &'a str,
    slot: &'a u8,
    cause: ParseIntError,
}

impl ::core::fmt::Display for BadField<'_> {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        use ::vexil::__private::AsDisplay as _;
        #[allow(unused_variables, deprecated)]
        let Self { name, slot, cause } = self;
        match (name.as_display(), ::vexil::__private::Var(slot)) {
            (__display_name, __pointer_slot) => {
                ::core::write!(__formatter, "bad {__display_name} at {__pointer_slot:p}")
            }
        }
    }
}

impl ::vexil::__private::Error for BadField<'_> {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        [&self.cause].vexil_source()
    }
}

/// Transparent over a field type that is not `'static`.
#[derive(Debug)]
struct Transparent<'a>(BadField<'a>);

impl ::core::fmt::Display for Transparent<'_> {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::fmt::Display::fmt(&self.0, __formatter)
    }
}

impl ::vexil::__private::Error for Transparent<'_> {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
        use ::vexil::__private::SourceField as _;
        [&self.0].vexil_transparent()
    }
}

#[test]
fn generated_code_needs_only_core() {
    let slot = 7;
    let error = Transparent(BadField {
        name: "port",
        slot: &slot,
        cause: "x".parse::<u8>().unwrap_err(),
    });

    let expected = Buffer::format(&format_args!("bad port at {:p}", &slot));
    assert_eq!(Buffer::format(&error).as_str(), expected.as_str());
    let source = error.source().expect("the transparent field's source");
    assert_eq!(source.downcast_ref(), Some(&error.0.cause));
}
