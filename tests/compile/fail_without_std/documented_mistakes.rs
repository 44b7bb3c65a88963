// The documented mistake that only shows with the runtime built without its
// `std` feature, which the doctests cannot build: its record is what the
// documentation quotes.

include!("../../../vexil/doc/mistakes/path_without_std.rs");

fn main() {}
