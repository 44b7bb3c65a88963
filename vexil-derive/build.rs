//! Compiles the C++ engine for the host, where the proc macro runs, into a
//! static library linked into this crate.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::exit;

#[path = "build/flags.rs"]
mod flags;
#[path = "build/probe.rs"]
mod probe;
#[path = "build/symbols.rs"]
mod symbols;
#[path = "build/toolchain.rs"]
mod toolchain;
#[path = "build/units.rs"]
mod units;

use flags::undo_flags;
use toolchain::{archive, check_host, find_compiler, link_cxx_runtime, user_flags, Compiler};
use units::{compile_all, group_sources, Slots, MAX_UNITS};

fn main() {
    let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap());
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=build");
    build_engine(&manifest.join("engine"), Parts::Macro);
}

/// Which engine sources a crate links: the macro's, or those with the
/// lexer that tools reading source files need.
#[derive(Clone, Copy, PartialEq, Eq)]
#[allow(dead_code)] // WithLexer is for the workspace's tools
pub enum Parts {
    Macro,
    WithLexer,
}

/// Compiles the engine in `engine` into a static library this crate links.
/// Other crates of the workspace call it through `#[path]`.
pub fn build_engine(engine: &Path, parts: Parts) {
    let out = PathBuf::from(env::var_os("OUT_DIR").unwrap());
    println!("cargo:rerun-if-changed={}", engine.display());

    let host = env::var("HOST").unwrap_or_default();
    let cxx = check_host(&host)
        .and_then(|()| find_compiler(&host))
        .unwrap_or_else(|message| fail(&message));
    probe::check_cxx20(&cxx).unwrap_or_else(|message| fail(&message));

    let mut sources = Vec::new();
    collect_sources(engine, parts, &mut sources);
    sources.sort();

    let dialect = cxx.dialect;
    let mut flags: Vec<OsString> = [dialect.cxx20]
        .iter()
        .chain(dialect.engine_flags)
        .map(OsString::from)
        .collect();
    // The engine runs inside every user's build, so it is optimised even in
    // debug builds. -Og: with g++ it compiles in less time than -O0 and runs
    // nearly as fast as -O1, which costs 1.6 times its CPU.
    flags.push(env_or("VEXIL_ENGINE_OPT", "-Og").into());
    flags.push(OsString::from(dialect.include));
    flags.push(engine.as_os_str().to_owned());
    add_user_flags(&cxx, &host, &mut flags);

    // Each translation unit parses the headers and instantiates the shared
    // templates again, so there are only as many as cargo has free jobs for.
    let units: usize = env_or("VEXIL_ENGINE_UNITS", "0").parse().unwrap_or(0);
    let slots = Slots::take(if units == 0 { MAX_UNITS } else { units });
    let units = if units == 0 { slots.count() } else { units };
    let units = group_sources(&out, &sources, units);
    // The words after the program in CXX (`ccache g++`) come first.
    let flags: Vec<OsString> = cxx.leading.iter().chain(&flags).cloned().collect();
    let objects = compile_all(&cxx.program, &flags, &units, &out, slots);

    let lib = out.join("libvexil_engine.a");
    let _ = fs::remove_file(&lib);
    archive(&host, &lib, &objects).unwrap_or_else(|message| fail(&message));
    symbols::check_library(&lib).unwrap_or_else(|message| fail(&message));

    println!("cargo:rustc-link-search=native={}", out.display());
    println!("cargo:rustc-link-lib=static=vexil_engine");
    link_cxx_runtime(&cxx, &host, &flags);
}

/// Appends the user's flags, and after them those that undo what would
/// break the library (saying so), then checks the compiler takes them all.
fn add_user_flags(cxx: &Compiler, host: &str, flags: &mut Vec<OsString>) {
    let Some((var, user)) = user_flags(host) else {
        return;
    };
    if user.is_empty() {
        return;
    }
    flags.extend(user.iter().map(OsString::from));
    for undone in undo_flags(&user, cxx.dialect) {
        println!(
            "cargo:warning=vexil-derive ignores {} from {var}: {}",
            undone.flag, undone.why
        );
        flags.push(undone.undo.into());
    }
    probe::check_flags(cxx, flags, &var).unwrap_or_else(|message| fail(&message));
}

fn collect_sources(dir: &Path, parts: Parts, out: &mut Vec<PathBuf>) {
    let Ok(entries) = fs::read_dir(dir) else {
        fail(&format!("vexil-derive: cannot read {}", dir.display()));
    };
    for entry in entries.flatten() {
        let path = entry.path();
        if path.is_dir() {
            collect_sources(&path, parts, out);
            continue;
        }
        let name = path.file_name().unwrap_or_default().to_string_lossy();
        // Tests, benchmarks, the lexer and the tools' interface (which only
        // tests and tools use) are not part of the macro.
        let is_test = name.ends_with("_test.cc")
            || name.ends_with("_bench.cc")
            || name.contains("test_util")
            || (parts == Parts::Macro && (name == "lexer.cc" || dir.ends_with("tool")));
        if name.ends_with(".cc") && !is_test {
            out.push(path);
        }
    }
}

fn env_or(var: &str, default: &str) -> String {
    println!("cargo:rerun-if-env-changed={var}");
    env::var(var).unwrap_or_else(|_| default.to_string())
}

fn fail(message: &str) -> ! {
    eprintln!("error: {message}");
    exit(1);
}
