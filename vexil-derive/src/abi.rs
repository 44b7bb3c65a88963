//! The C interface of `engine/abi.h`: its tags, status and entry points.
//! The workspace's tools include this file too, so they call the engine as
//! the bridge does.

pub const TAG_IDENT: u8 = 1;
pub const TAG_PUNCT: u8 = 2;
pub const TAG_LITERAL: u8 = 3;
pub const TAG_OPEN: u8 = 4;
pub const TAG_CLOSE: u8 = 5;
pub const TAG_REEMIT: u8 = 6;
pub const TAG_SOURCE: u8 = 7;

pub const VEXIL_OK: i32 = 0;

#[repr(C)]
pub struct Output {
    pub data: *mut u8,
    pub len: usize,
}

extern "C" {
    pub fn vexil_derive(input: *const u8, len: usize, out: *mut Output) -> i32;
    pub fn vexil_free(out: *mut Output);
}
