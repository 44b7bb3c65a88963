//! The user's flags the engine cannot keep, and the flags that undo them.
//! The engine is a static library linked into a shared object that the
//! Rust compiler loads, so it must hold object code, need no runtime beyond
//! the C++ library, and be C++20. The user's flags are read in the GNU
//! driver's spelling, which g++ and clang share; an MSVC-style compiler
//! would bring its own (`/GL`, `/fsanitize=`, `/std:`).

use super::toolchain::Dialect;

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
    let on = last_of(flags, |f| {
        f == "-flto" || f.starts_with("-flto=") || f == "-fno-lto"
    })
    .filter(|f| *f != "-fno-lto")?;
    let fat = dialect.fat_lto.is_some_and(|fat| {
        last_of(flags, |f| f == fat || f == "-fno-fat-lto-objects") == Some(fat)
    });
    (!fat).then(|| on.to_string())
}

/// The first `-fsanitize=` flag that the flags after it leave in force.
fn sanitizer(flags: &[String]) -> Option<String> {
    let mut on: Vec<(&str, &str)> = Vec::new();
    for flag in flags {
        if let Some(list) = flag.strip_prefix("-fsanitize=") {
            on.extend(list.split(',').map(|s| (s, flag.as_str())));
        } else if let Some(list) = flag.strip_prefix("-fno-sanitize=") {
            for off in list.split(',') {
                on.retain(|(s, _)| off != "all" && *s != off);
            }
        }
    }
    on.first().map(|(_, flag)| flag.to_string())
}

/// The last standard chosen, when it is older than C++20 (or not C++).
fn old_standard(flags: &[String]) -> Option<String> {
    let last = last_of(flags, |f| f.starts_with("-std=") || f == "-ansi")?;
    let version = last
        .strip_prefix("-std=c++")
        .or_else(|| last.strip_prefix("-std=gnu++"));
    let current = matches!(version, Some("2a" | "20" | "2b" | "23" | "2c" | "26"));
    (!current).then(|| last.to_string())
}

fn last_of(flags: &[String], is: impl Fn(&str) -> bool) -> Option<&str> {
    flags.iter().map(String::as_str).rev().find(|f| is(f))
}
