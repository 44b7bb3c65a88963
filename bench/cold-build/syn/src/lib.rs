//! The benchmark's user crate, deriving its errors with a syn-based derive.

use bench_syn_derive::Error;

include!("../../derived.rs");
