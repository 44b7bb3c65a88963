//! Compiles the C++ engine for the host, where the proc macro runs, into a
//! static library linked into this crate.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{exit, Command};

fn main() {
    let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap());
    let out = PathBuf::from(env::var_os("OUT_DIR").unwrap());
    let engine = manifest.join("engine");
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=engine");

    let host = env::var("HOST").unwrap_or_default();
    let cxx = find_compiler(&host).unwrap_or_else(|| {
        fail("vexil-derive needs a C++20 compiler to build its engine: install g++ or clang++, or set CXX to one");
    });

    let mut sources = Vec::new();
    collect_sources(&engine, &mut sources);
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
    flags.push(env_or("VEXIL_ENGINE_OPT", "-O2").into());
    flags.push(OsString::from("-I"));
    flags.push(engine.clone().into_os_string());
    println!("cargo:rerun-if-env-changed=CXXFLAGS");
    if let Some(extra) = env::var_os("CXXFLAGS") {
        flags.extend(
            extra
                .to_string_lossy()
                .split_whitespace()
                .map(OsString::from),
        );
    }

    let units = if env_or("VEXIL_ENGINE_UNITY", "1") == "1" {
        vec![unity_source(&out, &sources)]
    } else {
        sources
    };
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
    let target_os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    let stdlib = if matches!(target_os.as_str(), "macos" | "ios" | "freebsd") {
        "c++"
    } else {
        "stdc++"
    };
    println!("cargo:rustc-link-lib={stdlib}");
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
    if let Some(cxx) = vars.iter().find_map(env::var_os) {
        return Some(cxx);
    }
    ["c++", "g++", "clang++"]
        .into_iter()
        .map(OsString::from)
        .find(|c| {
            Command::new(c)
                .arg("--version")
                .output()
                .is_ok_and(|o| o.status.success())
        })
}

fn collect_sources(dir: &Path, out: &mut Vec<PathBuf>) {
    let Ok(entries) = fs::read_dir(dir) else {
        fail(&format!("vexil-derive: cannot read {}", dir.display()));
    };
    for entry in entries.flatten() {
        let path = entry.path();
        if path.is_dir() {
            collect_sources(&path, out);
            continue;
        }
        let name = path.file_name().unwrap_or_default().to_string_lossy();
        // Tests, benchmarks and the lexer (which only tests and tools use)
        // are not part of the macro.
        let is_test = name.ends_with("_test.cc")
            || name.ends_with("_bench.cc")
            || name.contains("test_util")
            || name == "lexer.cc";
        if name.ends_with(".cc") && !is_test {
            out.push(path);
        }
    }
}

/// One translation unit including every source: the standard headers are
/// then parsed once instead of once per file.
fn unity_source(out: &Path, sources: &[PathBuf]) -> PathBuf {
    let mut text = String::new();
    for source in sources {
        text.push_str(&format!("#include \"{}\"\n", source.display()));
    }
    let path = out.join("engine_unity.cc");
    if fs::read_to_string(&path).ok().as_deref() != Some(text.as_str()) {
        fs::write(&path, text).unwrap_or_else(|e| {
            fail(&format!(
                "vexil-derive: cannot write {}: {e}",
                path.display()
            ))
        });
    }
    path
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
