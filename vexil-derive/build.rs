//! Compiles the C++ engine for the host, where the proc macro runs, into a
//! static library linked into this crate.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{exit, Command};

fn main() {
    let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap());
    println!("cargo:rerun-if-changed=build.rs");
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
    let cxx = find_compiler(&host).unwrap_or_else(|| {
        fail("vexil-derive needs a C++20 compiler to build its engine: install g++ or clang++, or set CXX to one that runs");
    });

    let mut sources = Vec::new();
    collect_sources(engine, parts, &mut sources);
    sources.sort();

    let mut flags: Vec<OsString> = [
        "-std=c++20",
        "-fPIC",
        "-DNDEBUG",
        "-fvisibility=hidden",
        "-w",
    ]
    .iter()
    .map(OsString::from)
    .collect();
    // The engine runs inside every user's build, so it is optimised even in
    // debug builds; the level is the one the cold-build benchmark favours.
    flags.push(env_or("VEXIL_ENGINE_OPT", "-O1").into());
    flags.push(OsString::from("-I"));
    flags.push(engine.as_os_str().to_owned());
    println!("cargo:rerun-if-env-changed=CXXFLAGS");
    if let Some(extra) = env::var_os("CXXFLAGS") {
        flags.extend(
            extra
                .to_string_lossy()
                .split_whitespace()
                .map(OsString::from),
        );
    }

    // Each translation unit parses the standard headers again, so the
    // sources are grouped into as few units as there are jobs to run them.
    let jobs: usize = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse().ok())
        .unwrap_or(1);
    let units: usize = env_or("VEXIL_ENGINE_UNITS", "0").parse().unwrap_or(0);
    let units = if units == 0 {
        jobs.clamp(1, MAX_UNITS)
    } else {
        units
    };
    let units = group_sources(&out, &sources, units);
    let objects = compile_all(&cxx, &flags, &units, &out);

    let lib = out.join("libvexil_engine.a");
    let _ = fs::remove_file(&lib);
    let ar = env::var_os("AR").unwrap_or_else(|| "ar".into());
    run(
        Command::new(&ar).arg("crs").arg(&lib).args(&objects),
        "archive the engine",
    );

    println!("cargo:rustc-link-search=native={}", out.display());
    println!("cargo:rustc-link-lib=static=vexil_engine");
    link_cxx_runtime(&cxx);
}

/// Links the C++ runtime: statically where the compiler has an archive of
/// libstdc++, since loading the shared one into the compiler costs every
/// crate that uses the derive more than the derive's own work; the shared
/// one otherwise.
fn link_cxx_runtime(cxx: &OsString) {
    let target_os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    if matches!(target_os.as_str(), "macos" | "ios" | "freebsd") {
        println!("cargo:rustc-link-lib=c++");
        return;
    }
    let archive = Command::new(cxx)
        .arg("-print-file-name=libstdc++.a")
        .output()
        .ok()
        .filter(|o| o.status.success())
        .map(|o| PathBuf::from(String::from_utf8_lossy(&o.stdout).trim()));
    match archive {
        // Without a path the compiler echoes the bare name back.
        Some(path) if path.is_absolute() && path.is_file() => {
            let dir = path.parent().unwrap_or(&path);
            println!("cargo:rustc-link-search=native={}", dir.display());
            println!("cargo:rustc-link-lib=static:-bundle,-whole-archive=stdc++");
        }
        _ => println!("cargo:rustc-link-lib=stdc++"),
    }
}

/// The host's C++ compiler: HOST_CXX, CXX_<host triple>, CXX, then the
/// usual names on PATH.
fn find_compiler(host: &str) -> Option<OsString> {
    let vars = [
        "HOST_CXX".to_string(),
        format!("CXX_{host}"),
        format!("CXX_{}", host.replace('-', "_")),
        "CXX".to_string(),
    ];
    for var in &vars {
        println!("cargo:rerun-if-env-changed={var}");
    }
    let runs = |c: &OsString| {
        Command::new(c)
            .arg("--version")
            .output()
            .is_ok_and(|o| o.status.success())
    };
    // A compiler the user named is used or reported, never passed over.
    if let Some(cxx) = vars.iter().find_map(env::var_os) {
        return runs(&cxx).then_some(cxx);
    }
    ["c++", "g++", "clang++"]
        .into_iter()
        .map(OsString::from)
        .find(runs)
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
        // Tests, benchmarks and the lexer (which only tests and tools use)
        // are not part of the macro.
        let is_test = name.ends_with("_test.cc")
            || name.ends_with("_bench.cc")
            || name.contains("test_util")
            || (name == "lexer.cc" && parts == Parts::Macro);
        if name.ends_with(".cc") && !is_test {
            out.push(path);
        }
    }
}

/// At most this many units: past it, parsing the headers again costs more
/// than the parallelism saves (on 15 cores, 15 units build the engine a
/// quarter faster than 8).
const MAX_UNITS: usize = 16;

/// Writes `count` translation units that include the sources between them,
/// balanced by size.
fn group_sources(out: &Path, sources: &[PathBuf], count: usize) -> Vec<PathBuf> {
    let mut by_size: Vec<(u64, &PathBuf)> = sources
        .iter()
        .map(|s| (fs::metadata(s).map(|m| m.len()).unwrap_or(0), s))
        .collect();
    by_size.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.cmp(b.1)));
    let mut units: Vec<(u64, String)> = vec![(0, String::new()); count.min(sources.len()).max(1)];
    for (size, source) in by_size {
        let lightest = units.iter_mut().min_by_key(|u| u.0).unwrap();
        lightest.0 += size;
        lightest
            .1
            .push_str(&format!("#include \"{}\"\n", source.display()));
    }
    units
        .into_iter()
        .enumerate()
        .map(|(i, (_, text))| {
            let path = out.join(format!("engine_unit{i}.cc"));
            // Rewriting an unchanged unit would make it look new.
            if fs::read_to_string(&path).ok().as_deref() != Some(text.as_str()) {
                fs::write(&path, text).unwrap_or_else(|e| {
                    fail(&format!(
                        "vexil-derive: cannot write {}: {e}",
                        path.display()
                    ))
                });
            }
            path
        })
        .collect()
}

fn compile_all(cxx: &OsString, flags: &[OsString], units: &[PathBuf], out: &Path) -> Vec<PathBuf> {
    let objects: Vec<PathBuf> = units
        .iter()
        .enumerate()
        .map(|(i, unit)| {
            out.join(format!(
                "{}-{i}.o",
                unit.file_stem().unwrap_or_default().to_string_lossy()
            ))
        })
        .collect();
    std::thread::scope(|scope| {
        for (unit, object) in units.iter().zip(&objects) {
            scope.spawn(move || {
                let mut cmd = Command::new(cxx);
                cmd.args(flags).arg("-c").arg(unit).arg("-o").arg(object);
                run(&mut cmd, &format!("compile {}", unit.display()));
            });
        }
    });
    objects
}

fn run(cmd: &mut Command, what: &str) {
    match cmd.status() {
        Ok(status) if status.success() => {}
        Ok(status) => fail(&format!(
            "vexil-derive: could not {what} ({status}): {cmd:?}"
        )),
        Err(e) => fail(&format!("vexil-derive: could not {what}: {e}: {cmd:?}")),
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
