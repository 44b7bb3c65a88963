//! Compiles the C++ engine for the host, where the proc macro runs, into a
//! static library linked into this crate.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{exit, Stdio};

// Each host's code is compiled only there: this script is compiled in every
// user's clean build.
#[cfg(target_os = "macos")]
#[path = "build/apple.rs"]
pub mod apple;
#[cfg(target_env = "msvc")]
#[path = "build/msvc.rs"]
pub mod msvc;
#[path = "build/symbols.rs"]
pub mod symbols;
#[path = "build/toolchain.rs"]
pub mod toolchain;

use toolchain::{find, user_flags, Compiler};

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

/// Heads the engine's translation unit. A compiler older than the engine
/// supports (which may still take `-std=c++20`) stops at the `#error`, whose
/// text the build script finds in its output, instead of failing in the
/// engine with pages of errors. MSVC keeps `__cplusplus` at C++98 unless
/// told otherwise and gives the standard in `_MSVC_LANG`; 19.29 (Visual
/// Studio 2019 16.10) is its first with `/std:c++20`. Apple's clang numbers
/// its releases its own way: 13.1 is the first built on LLVM 13.
/// `<version>` is the cheapest header that tells whether the flags let the
/// compiler find its library.
pub const GATE: &str = "#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 202002L \\
    || (defined(_MSC_VER) && !defined(__clang__) && _MSC_VER < 1929) \\
    || (defined(__clang__) && defined(__apple_build_version__) \\
        && __clang_major__ * 100 + __clang_minor__ < 1301) \\
    || (defined(__clang__) && __clang_major__ < 13) \\
    || (!defined(__clang__) && defined(__GNUC__) && __GNUC__ < 11)
#error vexil_engine_unsupported_compiler
#else
#include <version>
";

/// Compiles the engine in `engine` into a static library this crate links.
/// Other crates of the workspace call it through `#[path]`.
pub fn build_engine(engine: &Path, parts: Parts) {
    let out = PathBuf::from(env::var_os("OUT_DIR").unwrap());
    println!("cargo:rerun-if-changed={}", engine.display());

    let host = env::var("HOST").unwrap_or_default();
    let cxx = find_compiler(&host).unwrap_or_else(|message| fail(&message));

    let dialect = cxx.dialect;
    let mut flags: Vec<OsString> = cxx.leading.clone();
    flags.push(dialect.cxx20.into());
    for flag in dialect.engine_flags {
        flags.push(flag.into());
    }
    // The engine's own level, not the profile's: every clean build compiles
    // it, and runs it once per derive.
    flags.push(env_or("VEXIL_ENGINE_OPT", dialect.opt).into());
    flags.push(dialect.include.into());
    flags.push(engine.into());
    for flag in &cxx.host_flags {
        flags.push(flag.into());
    }
    let user_var = add_user_flags(&cxx, &host, &mut flags);

    // One translation unit: several would each parse the headers and
    // instantiate the shared templates again, for about 1.7 times the CPU.
    // Its one compile runs in the job slot cargo gave this build script, so
    // it honours cargo's jobserver without taking tokens.
    let mut sources = Vec::new();
    collect_sources(engine, parts, &mut sources);
    let unit = out.join("engine.cc");
    write_unit(&unit, &sources);
    let object = out.join(dialect.object_file);
    let mut compile = cxx.compile(&flags, &unit, &object);
    let output = compile.stdin(Stdio::null()).output().unwrap_or_else(|e| {
        fail(&format!(
            "vexil-derive cannot run the C++ compiler `{}` ({}): {e}",
            cxx.name, cxx.version
        ))
    });
    if !output.status.success() {
        let stderr = said(&output);
        let cause = diagnose(&cxx, &out, &stderr, &flags, user_var.as_deref());
        fail(&cause.unwrap_or_else(|| {
            eprint!("{stderr}");
            format!(
                "vexil-derive: could not compile the engine ({}): {compile:?}",
                output.status
            )
        }));
    }

    let lib = out.join(dialect.library_file);
    let _ = fs::remove_file(&lib);
    archive(&cxx, &host, &lib, &object).unwrap_or_else(|message| fail(&message));
    symbols::check_object(&object, &lib).unwrap_or_else(|message| fail(&message));

    println!("cargo:rustc-link-search=native={}", out.display());
    println!("cargo:rustc-link-lib=static=vexil_engine");
    if dialect.links_cxx_runtime {
        toolchain::link_cxx_runtime(&cxx, &host, &flags);
    }
}

#[cfg(target_env = "msvc")]
fn find_compiler(host: &str) -> Result<Compiler, String> {
    msvc::find_compiler(host)
}

#[cfg(not(target_env = "msvc"))]
fn find_compiler(host: &str) -> Result<Compiler, String> {
    toolchain::check_host(host)?;
    let mut cxx = toolchain::find_compiler(host)?;
    cxx.host_flags = host_flags(host);
    Ok(cxx)
}

/// The oldest macOS the engine must run on.
#[cfg(target_os = "macos")]
fn host_flags(host: &str) -> Vec<String> {
    println!("cargo:rerun-if-env-changed=MACOSX_DEPLOYMENT_TARGET");
    let setting = env::var("MACOSX_DEPLOYMENT_TARGET").ok();
    vec![apple::version_min_flag(apple::deployment_target(
        setting.as_deref(),
        host,
    ))]
}

#[cfg(not(any(target_os = "macos", target_env = "msvc")))]
fn host_flags(_: &str) -> Vec<String> {
    Vec::new()
}

#[cfg(target_env = "msvc")]
fn archive(cxx: &Compiler, host: &str, lib: &Path, object: &Path) -> Result<(), String> {
    msvc::archive(cxx, host, lib, object)
}

#[cfg(not(target_env = "msvc"))]
fn archive(_: &Compiler, host: &str, lib: &Path, object: &Path) -> Result<(), String> {
    toolchain::archive(host, lib, object)
}

/// What the compiler said: MSVC's compilers report on stdout.
fn said(output: &std::process::Output) -> String {
    let mut text = String::from_utf8_lossy(&output.stdout).into_owned();
    text.push_str(&String::from_utf8_lossy(&output.stderr));
    text
}

/// Appends the user's flags, and after them those that undo what would
/// break the library (saying so); the variable they came from, if any.
fn add_user_flags(cxx: &Compiler, host: &str, flags: &mut Vec<OsString>) -> Option<String> {
    let (var, user) = user_flags(host)?;
    if user.is_empty() {
        return None;
    }
    for flag in &user {
        flags.push(flag.into());
    }
    for undone in (cxx.dialect.undo)(&user, cxx.dialect) {
        println!(
            "cargo:warning=vexil-derive ignores {} from {var}: {}",
            undone.flag, undone.why
        );
        flags.push(undone.undo.into());
    }
    Some(var)
}

/// Why the engine's compile failed, when the cause is the compiler or the
/// user's flags rather than the engine; asked only after a failure, so a
/// build that works runs no check.
fn diagnose(
    cxx: &Compiler,
    out: &Path,
    stderr: &str,
    flags: &[OsString],
    user_var: Option<&str>,
) -> Option<String> {
    // Without the user's flags, as they may be what fails.
    if find(stderr, "vexil_engine_unsupported_compiler").is_some()
        || check_gate(cxx, out, &flags[..cxx.leading.len() + 1]).is_err()
    {
        return Some(format!(
            "vexil-derive cannot build its engine with `{}` ({}), which lacks the C++20 the engine uses: it needs {} (set CXX to one)",
            cxx.name,
            cxx.version,
            cxx.dialect.supported
        ));
    }
    let var = user_var?;
    // Besides flags the compiler rejects, this finds those it takes but
    // cannot build with, such as a target whose headers are not installed.
    let error = check_gate(cxx, out, flags).err()?;
    // The usual cause: flags meant for a cross build's target.
    let hint = if var == "CXXFLAGS" {
        "; if they are for the target of a cross build, set HOST_CXXFLAGS for the host's compiler, which builds the engine"
    } else {
        ""
    };
    Some(format!(
        "vexil-derive: `{}` fails with the flags in {var}: {error}{hint}",
        cxx.name
    ))
}

/// Compiles `GATE` alone with `flags`, syntax only (a few milliseconds);
/// the compiler's first error line when it fails.
fn check_gate(cxx: &Compiler, out: &Path, flags: &[OsString]) -> Result<(), String> {
    let gate = out.join("gate.cc");
    fs::write(&gate, format!("{GATE}#endif\n")).map_err(|e| e.to_string())?;
    let output = cxx
        .command(&cxx.program)
        .args(flags)
        .args(cxx.dialect.syntax_only)
        .arg(&gate)
        .stdin(Stdio::null())
        .output()
        .map_err(|e| e.to_string())?;
    if output.status.success() {
        return Ok(());
    }
    Err(first_error(&said(&output)))
}

/// The message of the compiler's first error line, else its first line.
/// MSVC's compilers number their errors: `error C1189: ...`, `Command line
/// error D8021 : ...`.
pub fn first_error(stderr: &str) -> String {
    for line in stderr.lines() {
        if let Some(at) = find(line, "error: ") {
            return line[at + 7..].trim().to_string();
        }
        if let Some(at) = find(line, " error ") {
            let rest = &line[at + 7..];
            if let Some(colon) = find(rest, ": ") {
                return rest[colon + 2..].trim().to_string();
            }
        }
    }
    match stderr.lines().next() {
        Some(line) => line.trim().to_string(),
        None => "it failed and said nothing".to_string(),
    }
}

/// Writes the translation unit that includes `sources` after `GATE`. An
/// unchanged unit is not rewritten, which would make it look new.
fn write_unit(unit: &Path, sources: &[String]) {
    let mut text = String::from(GATE);
    for source in sources {
        text.push_str("#include \"");
        text.push_str(source);
        text.push_str("\"\n");
    }
    text.push_str("#endif\n");
    if fs::read_to_string(unit).ok().as_deref() == Some(text.as_str()) {
        return;
    }
    if let Err(e) = fs::write(unit, text) {
        fail(&format!(
            "vexil-derive: cannot write {}: {e}",
            unit.display()
        ));
    }
}

/// Adds the engine's sources under `dir` to `out`, which stays sorted so
/// that the unit is the same on every machine.
pub fn collect_sources(dir: &Path, parts: Parts, out: &mut Vec<String>) {
    let Ok(entries) = fs::read_dir(dir) else {
        fail(&format!("vexil-derive: cannot read {}", dir.display()));
    };
    for entry in entries {
        let Ok(entry) = entry else {
            continue;
        };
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
            || find(&name, "test_util").is_some()
            || (parts == Parts::Macro && (name == "lexer.cc" || dir.ends_with("tool")));
        if name.ends_with(".cc") && !is_test {
            let path = path.display().to_string();
            let at = out.binary_search(&path).unwrap_or_else(|at| at);
            out.insert(at, path);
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
