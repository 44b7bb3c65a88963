//! The backtrace example of the derive's documentation, which the doctests
//! cannot run on a stable compiler, included from the file it shows.

#![feature(error_generic_member_access)]

include!("../../../vexil/doc/backtrace.rs");

#[test]
fn the_documented_example_runs() {
    main();
}
