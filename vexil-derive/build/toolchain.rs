//! The host's C++ toolchain: which compiler and archiver build the engine,
//! the flags the user gave them, and which C++ runtime the proc macro links.

use std::env;
use std::ffi::OsString;
use std::path::{Path, PathBuf};
use std::process::Command;

/// What build.rs passes that depends on the compiler, one row per family.
/// An MSVC-style compiler (`cl.exe`, `clang-cl`) would be one more row.
pub struct Dialect {
    /// The family as messages name it.
    pub name: &'static str,
    /// The oldest release that compiles the engine.
    pub oldest: &'static str,
    /// Told apart by this text in `--version`; the row without one takes
    /// the compilers no other row claims.
    pub version_mark: Option<&'static str>,
    /// Always passed, before the user's flags.
    pub engine_flags: &'static [&'static str],
    pub cxx20: &'static str,
    pub include: &'static str,
    pub syntax_only: &'static [&'static str],
    pub no_lto: &'static str,
    /// Keeps object code beside the link-time bytecode, where the compiler
    /// can (clang 13 cannot).
    pub fat_lto: Option<&'static str>,
    pub no_sanitize: &'static str,
    /// Asks for the path of a library the compiler links, as a prefix.
    pub find_library: &'static str,
    /// Chooses the C++ library (`libc++`, `libstdc++`), as a prefix.
    pub choose_library: Option<&'static str>,
}

const GNU_ENGINE_FLAGS: &[&str] = &["-fPIC", "-DNDEBUG", "-fvisibility=hidden", "-w"];

pub const DIALECTS: [Dialect; 2] = [
    // Also the row for a compiler that names neither family.
    Dialect {
        name: "g++",
        oldest: "11",
        version_mark: None,
        engine_flags: GNU_ENGINE_FLAGS,
        cxx20: "-std=c++20",
        include: "-I",
        syntax_only: &["-fsyntax-only", "-x", "c++"],
        no_lto: "-fno-lto",
        fat_lto: Some("-ffat-lto-objects"),
        no_sanitize: "-fno-sanitize=all",
        find_library: "-print-file-name=",
        choose_library: None,
    },
    Dialect {
        name: "clang",
        oldest: "13",
        version_mark: Some("clang"),
        engine_flags: GNU_ENGINE_FLAGS,
        cxx20: "-std=c++20",
        include: "-I",
        syntax_only: &["-fsyntax-only", "-x", "c++"],
        no_lto: "-fno-lto",
        fat_lto: None,
        no_sanitize: "-fno-sanitize=all",
        find_library: "-print-file-name=",
        choose_library: Some("-stdlib="),
    },
];

/// The compilers the engine supports, for messages.
pub fn supported() -> String {
    let names: Vec<String> = DIALECTS
        .iter()
        .map(|d| format!("{} {} or newer", d.name, d.oldest))
        .collect();
    names.join(", or ")
}

pub struct Compiler {
    pub program: OsString,
    /// Words after the program in `CXX`, as in `ccache g++`: they go first
    /// on every command line.
    pub leading: Vec<OsString>,
    /// As the user wrote it, for messages.
    pub name: String,
    /// The first line of `--version`, for messages.
    pub version: String,
    pub dialect: &'static Dialect,
}

impl Compiler {
    pub fn command(&self) -> Command {
        let mut command = Command::new(&self.program);
        command.args(&self.leading);
        command
    }
}

/// The variables that set tool `var` for a host build, most specific first,
/// as Rust build scripts read them.
pub fn host_vars(var: &str, host: &str) -> [String; 4] {
    [
        format!("{var}_{host}"),
        format!("{var}_{}", host.replace('-', "_")),
        format!("HOST_{var}"),
        var.to_string(),
    ]
}

/// The first of `host_vars` that `get` finds set, even to nothing, with its
/// name: a more specific empty setting still hides a general one.
pub fn select(
    var: &str,
    host: &str,
    get: impl Fn(&str) -> Option<OsString>,
) -> Option<(String, OsString)> {
    host_vars(var, host)
        .into_iter()
        .find_map(|name| get(&name).map(|value| (name, value)))
}

/// `select` over the environment; the build reruns when any of them changes.
pub fn host_setting(var: &str, host: &str) -> Option<(String, OsString)> {
    for name in host_vars(var, host) {
        println!("cargo:rerun-if-env-changed={name}");
    }
    select(var, host, |name| env::var_os(name))
}

/// The host's C++ compiler: the one the user named (which is used or
/// reported, never passed over), else `c++`, `g++` or `clang++` from PATH.
pub fn find_compiler(host: &str) -> Result<Compiler, String> {
    let named = host_setting("CXX", host).filter(|(_, value)| !value.is_empty());
    if let Some((var, cxx)) = named {
        return describe(&cxx).ok_or_else(|| {
            format!(
                "vexil-derive cannot run the C++ compiler `{}` that {var} names; set {var} to a C++20 compiler ({})",
                cxx.to_string_lossy(),
                supported()
            )
        });
    }
    ["c++", "g++", "clang++"]
        .into_iter()
        .find_map(|name| describe(&OsString::from(name)))
        .ok_or_else(|| {
            format!(
                "vexil-derive needs a C++20 compiler to build its engine: install one ({}) or set CXX to one",
                supported()
            )
        })
}

/// The compiler `cxx` names, if it runs: a program, or a program and the
/// words it takes first (`ccache g++`); a file's path, spaces and all, is a
/// program.
fn describe(cxx: &OsString) -> Option<Compiler> {
    let name = cxx.to_string_lossy().into_owned();
    let mut words: Vec<OsString> = if Path::new(cxx).is_file() {
        vec![cxx.clone()]
    } else {
        name.split_whitespace().map(OsString::from).collect()
    };
    if words.is_empty() {
        return None;
    }
    let program = words.remove(0);
    let output = Command::new(&program)
        .args(&words)
        .arg("--version")
        .output()
        .ok()?;
    if !output.status.success() {
        return None;
    }
    let text = String::from_utf8_lossy(&output.stdout);
    let dialect = DIALECTS
        .iter()
        .find(|d| d.version_mark.is_some_and(|mark| text.contains(mark)))
        .or_else(|| DIALECTS.iter().find(|d| d.version_mark.is_none()))
        .expect("one row takes the other compilers");
    Some(Compiler {
        program,
        leading: words,
        name,
        version: text.lines().next().unwrap_or("").trim().to_string(),
        dialect,
    })
}

/// Archives `objects` into `lib` with the archiver the user named, else
/// `ar`.
pub fn archive(host: &str, lib: &Path, objects: &[PathBuf]) -> Result<(), String> {
    let (var, ar) = host_setting("AR", host)
        .filter(|(_, value)| !value.is_empty())
        .unwrap_or_else(|| ("PATH".to_string(), "ar".into()));
    let ar_name = ar.to_string_lossy().into_owned();
    let output = Command::new(&ar)
        .arg("crs")
        .arg(lib)
        .args(objects)
        .output()
        .map_err(|e| format!("vexil-derive cannot run the archiver `{ar_name}` from {var}: {e}"))?;
    if output.status.success() {
        return Ok(());
    }
    let stderr = String::from_utf8_lossy(&output.stderr);
    Err(format!(
        "vexil-derive: the archiver `{ar_name}` from {var} failed ({}): {}",
        output.status,
        stderr.lines().next().unwrap_or("it said nothing")
    ))
}

/// The user's flags for the host compiler, split at whitespace, with the
/// variable they came from.
pub fn user_flags(host: &str) -> Option<(String, Vec<String>)> {
    host_setting("CXXFLAGS", host).map(|(var, value)| {
        let flags = value
            .to_string_lossy()
            .split_whitespace()
            .map(str::to_string)
            .collect();
        (var, flags)
    })
}

/// Stops the build on a host the engine cannot be built for yet.
pub fn check_host(host: &str) -> Result<(), String> {
    if host.ends_with("-msvc") {
        return Err(format!(
            "vexil-derive does not support MSVC hosts ({host}) yet: its engine builds only with g++ or clang++ ({})",
            supported()
        ));
    }
    Ok(())
}

/// Links the C++ library the engine was compiled against. libc++ where it
/// is the host's own (macOS, FreeBSD: the proc macro runs on the host) or
/// the flags choose it, as a shared library; libstdc++ otherwise,
/// statically where the compiler has an archive of it, since loading the
/// shared one into the compiler costs every crate that uses the derive more
/// than the derive's own work.
pub fn link_cxx_runtime(cxx: &Compiler, host: &str, flags: &[OsString]) {
    if uses_libcxx(cxx.dialect, host, flags) {
        println!("cargo:rustc-link-lib=c++");
        return;
    }
    let archive = cxx
        .command()
        .arg(format!("{}libstdc++.a", cxx.dialect.find_library))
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

/// Whether `flags` compile against libc++ on `host`: the last library they
/// choose, else the host's own.
pub fn uses_libcxx(dialect: &Dialect, host: &str, flags: &[OsString]) -> bool {
    let chosen = dialect.choose_library.and_then(|prefix| {
        flags
            .iter()
            .rev()
            .find_map(|f| f.to_str()?.strip_prefix(prefix))
    });
    match chosen {
        Some(library) => library == "libc++",
        None => host.contains("-apple-") || host.contains("-freebsd"),
    }
}
