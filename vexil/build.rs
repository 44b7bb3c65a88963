//! Sets the cfg `error_generic_member_access` when the compiler accepts that
//! unstable feature, which `provide()` and `core::error::Request` need.

use std::env;
use std::fs;
use std::path::PathBuf;
use std::process::{Command, Stdio};

// Makes the calls that forwarding and offering a backtrace make, so a nightly
// whose API has moved on counts as not accepting it.
const PROBE: &str = r#"
#![no_std]
#![feature(error_generic_member_access)]

use core::error::{Error, Request};

pub fn forward<'a>(source: &'a (dyn Error + 'static), request: &mut Request<'a>) {
    source.provide(request);
    request.provide_ref::<u8>(&0);
}
"#;

fn main() {
    println!("cargo::rerun-if-changed=build.rs");
    println!("cargo::rerun-if-env-changed=RUSTC_BOOTSTRAP");
    println!("cargo::rustc-check-cfg=cfg(error_generic_member_access)");
    if compiles_probe() {
        println!("cargo::rustc-cfg=error_generic_member_access");
    }
}

/// Builds the probe's metadata with the compiler, target and flags that build
/// this crate.
fn compiles_probe() -> bool {
    let Some(out_dir) = env::var_os("OUT_DIR").map(PathBuf::from) else {
        return false;
    };
    let probe = out_dir.join("probe_error_generic_member_access.rs");
    if fs::write(&probe, PROBE).is_err() {
        return false;
    }
    let mut rustc = Command::new(env::var_os("RUSTC").unwrap_or_else(|| "rustc".into()));
    rustc
        .args(["--edition=2021", "--crate-name=vexil_probe"])
        .args(["--crate-type=lib", "--emit=metadata", "--cap-lints=allow"])
        .arg("--out-dir")
        .arg(&out_dir)
        .arg(&probe);
    if let Some(target) = env::var_os("TARGET") {
        rustc.arg("--target").arg(target);
    }
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        rustc.args(flags.split('\x1f').filter(|flag| !flag.is_empty()));
    }
    rustc
        .stdin(Stdio::null())
        .stdout(Stdio::null())
        .stderr(Stdio::null())
        .status()
        .is_ok_and(|status| status.success())
}
