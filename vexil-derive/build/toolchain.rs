//! The host's C++ toolchain: which compiler and archiver build the engine,
//! the flags the user gave them (and those the engine cannot keep), and
//! which C++ runtime the proc macro links.

use std::env;
use std::ffi::OsString;
use std::path::{Path, PathBuf};
use std::process::Command;

/// What build.rs passes that depends on the compiler, one row per family;
/// the MSVC-style compilers' row is in `msvc.rs`.
pub struct Dialect {
    /// The family as messages name it.
    pub name: &'static str,
    /// Told apart by this text in `--version`; the row without one takes
    /// the compilers no other row claims.
    pub version_mark: Option<&'static str>,
    /// Always passed, before the user's flags.
    pub engine_flags: &'static [&'static str],
    pub cxx20: &'static str,
    /// The optimisation used unless `VEXIL_ENGINE_OPT` says otherwise.
    pub opt: &'static str,
    pub include: &'static str,
    pub syntax_only: &'static [&'static str],
    /// Compiles without linking.
    pub compile_only: &'static str,
    /// Names the object: `-o` before it, or `/Fo` joined to it.
    pub object: &'static str,
    pub object_joined: bool,
    /// The object's file name, and the library's that rustc's
    /// `static=vexil_engine` looks for.
    pub object_file: &'static str,
    pub library_file: &'static str,
    /// The C++ library is linked on its own, not with the C runtime.
    pub links_cxx_runtime: bool,
    pub no_lto: &'static str,
    /// Keeps object code beside the link-time bytecode, where the compiler
    /// can (clang 13 cannot).
    pub fat_lto: Option<&'static str>,
    pub no_sanitize: &'static str,
    /// Asks for the path of a library the compiler links, as a prefix.
    pub find_library: &'static str,
    /// Chooses the C++ library (`libc++`, `libstdc++`), as a prefix.
    pub choose_library: Option<&'static str>,
    /// The releases it must be, for messages; the build script's `GATE`
    /// holds the same.
    pub supported: &'static str,
    /// What undoes the user's flags that the engine cannot keep.
    pub undo: fn(&[String], &Dialect) -> Vec<Undone>,
}

/// g++, and the other compilers of its driver's spelling.
const GNU: Dialect = Dialect {
    name: "g++",
    version_mark: None,
    engine_flags: &["-fPIC", "-DNDEBUG", "-fvisibility=hidden", "-w"],
    cxx20: "-std=c++20",
    // Unoptimised: every clean build compiles the engine, and its code is
    // plain enough that -Og (g++) costs a fifth more CPU and clang's -O1
    // three and a half times as much, which the derives of a crate of a
    // thousand error types would not win back.
    opt: "-O0",
    include: "-I",
    syntax_only: &["-fsyntax-only", "-x", "c++"],
    compile_only: "-c",
    object: "-o",
    object_joined: false,
    object_file: "engine.o",
    library_file: "libvexil_engine.a",
    links_cxx_runtime: true,
    no_lto: "-fno-lto",
    fat_lto: Some("-ffat-lto-objects"),
    no_sanitize: "-fno-sanitize=all",
    find_library: "-print-file-name=",
    choose_library: None,
    supported: SUPPORTED,
    undo: undo_flags,
};

pub const DIALECTS: [Dialect; 2] = [
    // Also the row for a compiler that names neither family.
    GNU,
    Dialect {
        name: "clang",
        version_mark: Some("clang"),
        fat_lto: None,
        choose_library: Some("-stdlib="),
        ..GNU
    },
];

/// The GNU-style compilers the engine supports, for messages.
pub const SUPPORTED: &str = "g++ 11 or newer, or clang 13 or newer";

pub struct Compiler {
    pub program: OsString,
    /// Words after the program in `CXX`, as in `ccache g++`: they go first
    /// on every command line.
    pub leading: Vec<OsString>,
    /// As the user wrote it, for messages.
    pub name: String,
    /// The first line of `--version`, or where it was found, for messages.
    pub version: String,
    pub dialect: &'static Dialect,
    /// Flags the host needs (its C runtime, its oldest system), after the
    /// engine's own.
    pub host_flags: Vec<String>,
    /// Variables the compiler and archiver run with, such as those
    /// `vcvarsall.bat` sets, which the build script's own process keeps out
    /// of.
    pub env: Vec<(&'static str, String)>,
}

impl Compiler {
    /// A command running `program` with the compiler's environment.
    pub fn command(&self, program: &OsString) -> Command {
        let command = Command::new(program);
        // Only MSVC's compilers are given one.
        #[cfg(any(target_env = "msvc", test))]
        let command = {
            let mut command = command;
            for (var, value) in &self.env {
                command.env(var, value);
            }
            command
        };
        command
    }

    /// The command that compiles `unit` into `object` with `flags`, which
    /// start with the words `CXX` put after the program.
    pub fn compile(&self, flags: &[OsString], unit: &Path, object: &Path) -> Command {
        let dialect = self.dialect;
        let mut compile = self.command(&self.program);
        compile.args(flags).arg(dialect.compile_only).arg(unit);
        if dialect.object_joined {
            let mut named = OsString::from(dialect.object);
            named.push(object);
            compile.arg(named);
        } else {
            compile.arg(dialect.object).arg(object);
        }
        compile
    }
}

/// Where `needle` first stands in `haystack`: plain code, cheaper to
/// compile than `str`'s pattern searchers.
pub fn find(haystack: &str, needle: &str) -> Option<usize> {
    let (haystack, needle) = (haystack.as_bytes(), needle.as_bytes());
    let mut at = 0;
    while at + needle.len() <= haystack.len() {
        if &haystack[at..at + needle.len()] == needle {
            return Some(at);
        }
        at += 1;
    }
    None
}

/// The variables that set tool `var` for a host build, most specific first,
/// as Rust build scripts read them.
pub fn host_vars(var: &str, host: &str) -> [String; 4] {
    let mut underscored = String::new();
    for c in host.chars() {
        underscored.push(if c == '-' { '_' } else { c });
    }
    [
        format!("{var}_{host}"),
        format!("{var}_{underscored}"),
        format!("HOST_{var}"),
        var.to_string(),
    ]
}

/// The first of `host_vars` that `get` finds set, even to nothing, with its
/// name: a more specific empty setting still hides a general one.
pub fn select(
    var: &str,
    host: &str,
    get: &dyn Fn(&str) -> Option<OsString>,
) -> Option<(String, OsString)> {
    for name in host_vars(var, host) {
        if let Some(value) = get(&name) {
            return Some((name, value));
        }
    }
    None
}

/// `select` over the environment; the build reruns when any of them changes.
pub fn host_setting(var: &str, host: &str) -> Option<(String, OsString)> {
    for name in host_vars(var, host) {
        println!("cargo:rerun-if-env-changed={name}");
    }
    select(var, host, &|name| env::var_os(name))
}

/// `host_setting` when set to something.
pub fn named_tool(var: &str, host: &str) -> Option<(String, OsString)> {
    host_setting(var, host).filter(|(_, value)| !value.is_empty())
}

/// The host's C++ compiler: the one the user named (which is used or
/// reported, never passed over), else `c++`, `g++` or `clang++` from PATH.
pub fn find_compiler(host: &str) -> Result<Compiler, String> {
    if let Some((var, cxx)) = named_tool("CXX", host) {
        return describe(&cxx).ok_or_else(|| {
            format!(
                "vexil-derive cannot run the C++ compiler `{}` that {var} names; set {var} to a C++20 compiler ({})",
                cxx.to_string_lossy(),
                SUPPORTED
            )
        });
    }
    for name in ["c++", "g++", "clang++"] {
        if let Some(compiler) = describe(&OsString::from(name)) {
            return Ok(compiler);
        }
    }
    Err(format!(
        "vexil-derive needs a C++20 compiler to build its engine: install one ({}) or set CXX to one",
        SUPPORTED
    ))
}

/// The words of a command in `CXX`: a program, or a program and the words
/// it takes first (`ccache g++`); a file's path, spaces and all, is a
/// program.
pub fn command_words(cxx: &OsString) -> Vec<OsString> {
    let mut words = Vec::new();
    if Path::new(cxx).is_file() {
        words.push(cxx.clone());
        return words;
    }
    for word in cxx.to_string_lossy().split_whitespace() {
        words.push(word.into());
    }
    words
}

/// The compiler `cxx` names, if it runs.
fn describe(cxx: &OsString) -> Option<Compiler> {
    let name = cxx.to_string_lossy().into_owned();
    let mut words = command_words(cxx);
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
    Some(Compiler {
        program,
        leading: words,
        name,
        version: text.lines().next().unwrap_or("").trim().to_string(),
        dialect: dialect_of(&text),
        host_flags: Vec::new(),
        env: Vec::new(),
    })
}

/// The row whose mark `version` (the output of `--version`) holds, else
/// the row without a mark.
pub fn dialect_of(version: &str) -> &'static Dialect {
    let mut fallback = &DIALECTS[0];
    for dialect in &DIALECTS {
        match dialect.version_mark {
            Some(mark) if find(version, mark).is_some() => return dialect,
            Some(_) => {}
            None => fallback = dialect,
        }
    }
    fallback
}

/// Archives `object` into `lib` with the archiver the user named, else
/// `ar`.
pub fn archive(host: &str, lib: &Path, object: &Path) -> Result<(), String> {
    let (var, ar) = named_tool("AR", host).unwrap_or_else(|| ("PATH".to_string(), "ar".into()));
    let ar_name = ar.to_string_lossy().into_owned();
    let output = Command::new(&ar)
        .arg("crs")
        .arg(lib)
        .arg(object)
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
    let (var, value) = host_setting("CXXFLAGS", host)?;
    let mut flags = Vec::new();
    for flag in value.to_string_lossy().split_whitespace() {
        flags.push(flag.to_string());
    }
    Some((var, flags))
}

/// Stops a build script compiled for a GNU-style host from building for an
/// MSVC host, whose compiler it has no code to drive.
pub fn check_host(host: &str) -> Result<(), String> {
    if host.ends_with("-msvc") {
        return Err(format!(
            "vexil-derive's build script runs for the MSVC host {host} but was compiled for another host, so it cannot drive MSVC's compiler"
        ));
    }
    Ok(())
}

// The user's flags the engine cannot keep, and the flags that undo them.
// The engine is a static library linked into a shared object that the Rust
// compiler loads, so it must hold object code, need no runtime beyond the
// C++ library, and be C++20. The user's flags are read here in the GNU
// driver's spelling, which g++ and clang share; `msvc.rs` reads MSVC's.

/// A user's flag that is undone by a flag after it.
#[derive(Debug, PartialEq, Eq)]
pub struct Undone {
    pub flag: String,
    pub undo: &'static str,
    pub why: &'static str,
}

/// What undoes the user's `flags`, in the order found.
pub fn undo_flags(flags: &[String], dialect: &Dialect) -> Vec<Undone> {
    let mut undone = Vec::new();
    if let Some(flag) = lto(flags, dialect) {
        undone.push(Undone {
            flag,
            undo: dialect.no_lto,
            why: "link-time optimisation would leave the engine library without object code",
        });
    }
    if let Some(flag) = sanitizer(flags) {
        undone.push(Undone {
            flag,
            undo: dialect.no_sanitize,
            why: "a sanitizer needs its runtime, which the Rust compiler does not load",
        });
    }
    if let Some(flag) = old_standard(flags) {
        undone.push(Undone {
            flag,
            undo: dialect.cxx20,
            why: "the engine is C++20",
        });
    }
    undone
}

/// The flag that leaves link-time optimisation on without object code.
fn lto(flags: &[String], dialect: &Dialect) -> Option<String> {
    // The last of each pair counts.
    let mut on = None;
    let mut fat = false;
    for flag in flags {
        if flag == "-flto" || flag.starts_with("-flto=") {
            on = Some(flag);
        } else if flag == "-fno-lto" {
            on = None;
        } else if Some(flag.as_str()) == dialect.fat_lto {
            fat = true;
        } else if flag == "-fno-fat-lto-objects" {
            fat = false;
        }
    }
    on.filter(|_| !fat).cloned()
}

/// The first `-fsanitize=` flag that the flags after it leave in force.
fn sanitizer(flags: &[String]) -> Option<String> {
    let mut on: Vec<(&str, &String)> = Vec::new();
    for flag in flags {
        if let Some(list) = flag.strip_prefix("-fsanitize=") {
            for sanitizer in list.split(',') {
                on.push((sanitizer, flag));
            }
        } else if let Some(list) = flag.strip_prefix("-fno-sanitize=") {
            for off in list.split(',') {
                let mut i = 0;
                while i < on.len() {
                    if off == "all" || on[i].0 == off {
                        on.remove(i);
                    } else {
                        i += 1;
                    }
                }
            }
        }
    }
    on.first().map(|(_, flag)| flag.to_string())
}

/// The last standard chosen, when it is older than C++20 (or not C++).
fn old_standard(flags: &[String]) -> Option<String> {
    let mut last = None;
    for flag in flags {
        if flag.starts_with("-std=") || flag == "-ansi" {
            last = Some(flag);
        }
    }
    let last = last?;
    let version = last
        .strip_prefix("-std=c++")
        .or_else(|| last.strip_prefix("-std=gnu++"));
    let current = matches!(version, Some("2a" | "20" | "2b" | "23" | "2c" | "26"));
    (!current).then(|| last.clone())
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
    let found = Command::new(&cxx.program)
        .args(&cxx.leading)
        .arg(format!("{}libstdc++.a", cxx.dialect.find_library))
        .output();
    if let Ok(output) = found {
        let path = PathBuf::from(String::from_utf8_lossy(&output.stdout).trim());
        // Without a path the compiler echoes the bare name back.
        if output.status.success() && path.is_absolute() && path.is_file() {
            let dir = path.parent().unwrap_or(&path);
            println!("cargo:rustc-link-search=native={}", dir.display());
            println!("cargo:rustc-link-lib=static:-bundle,-whole-archive=stdc++");
            return;
        }
    }
    println!("cargo:rustc-link-lib=stdc++");
}

/// Whether `flags` compile against libc++ on `host`: the last library they
/// choose, else the host's own.
pub fn uses_libcxx(dialect: &Dialect, host: &str, flags: &[OsString]) -> bool {
    let mut chosen = None;
    if let Some(prefix) = dialect.choose_library {
        for flag in flags {
            if let Some(library) = flag.to_str().and_then(|f| f.strip_prefix(prefix)) {
                chosen = Some(library);
            }
        }
    }
    match chosen {
        Some(library) => library == "libc++",
        None => find(host, "-apple-").is_some() || find(host, "-freebsd").is_some(),
    }
}
