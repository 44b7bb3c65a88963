//! The build script's own modules, compiled here so that their logic can be
//! tested without a build; `tools/build-cases.sh` runs the whole script.

#[allow(dead_code)]
#[path = "../../../vexil-derive/build/flags.rs"]
mod flags;
#[allow(dead_code)]
#[path = "../../../vexil-derive/build/symbols.rs"]
mod symbols;
#[allow(dead_code)]
#[path = "../../../vexil-derive/build/toolchain.rs"]
mod toolchain;

use std::ffi::OsString;
use std::path::{Path, PathBuf};
use std::process::Command;

use flags::undo_flags;
use symbols::{check_library, read_archive, verdict};
use toolchain::{select, uses_libcxx, Dialect, DIALECTS};

const HOST: &str = "x86_64-unknown-linux-gnu";

#[test]
fn the_most_specific_variable_set_wins_even_when_empty() {
    // (tool, variables set, the one chosen)
    type Case<'a> = (
        &'a str,
        &'a [(&'a str, &'a str)],
        Option<(&'a str, &'a str)>,
    );
    let cases: &[Case] = &[
        ("CXX", &[], None),
        ("CXX", &[("CXX", "g++")], Some(("CXX", "g++"))),
        (
            "CXX",
            &[("CXX", "g++"), ("HOST_CXX", "clang++")],
            Some(("HOST_CXX", "clang++")),
        ),
        (
            "CXX",
            &[
                ("HOST_CXX", "clang++"),
                ("CXX_x86_64_unknown_linux_gnu", "g++-11"),
            ],
            Some(("CXX_x86_64_unknown_linux_gnu", "g++-11")),
        ),
        (
            "CXX",
            &[
                ("CXX_x86_64_unknown_linux_gnu", "g++-11"),
                ("CXX_x86_64-unknown-linux-gnu", "clang++-13"),
            ],
            Some(("CXX_x86_64-unknown-linux-gnu", "clang++-13")),
        ),
        // A cross build: the host's empty setting hides the flags meant for
        // the target's compiler.
        (
            "CXXFLAGS",
            &[("CXXFLAGS", "-march=armv8-a"), ("HOST_CXXFLAGS", "")],
            Some(("HOST_CXXFLAGS", "")),
        ),
        (
            "CXXFLAGS",
            &[
                ("HOST_CXXFLAGS", "-O2"),
                ("CXXFLAGS_x86_64-unknown-linux-gnu", ""),
            ],
            Some(("CXXFLAGS_x86_64-unknown-linux-gnu", "")),
        ),
        (
            "AR",
            &[("AR", ""), ("HOST_AR", "llvm-ar")],
            Some(("HOST_AR", "llvm-ar")),
        ),
        // Another tool's or another host's settings are not read.
        (
            "CXXFLAGS",
            &[
                ("CFLAGS", "-O2"),
                ("CXXFLAGS_aarch64-unknown-linux-gnu", "-O3"),
                ("HOST_CXX", "g++"),
            ],
            None,
        ),
    ];
    for (var, set, chosen) in cases {
        let get = |name: &str| {
            set.iter()
                .find(|(n, _)| *n == name)
                .map(|(_, v)| OsString::from(v))
        };
        let found = select(var, HOST, get);
        let expected = chosen.map(|(n, v)| (n.to_string(), OsString::from(v)));
        assert_eq!(found, expected, "{var} {set:?}");
    }
}

#[test]
fn flags_that_break_the_library_are_undone_after_the_users() {
    let gcc = &DIALECTS[0];
    let clang = &DIALECTS[1];
    assert_eq!((gcc.name, clang.name), ("g++", "clang"));
    // (dialect, user's flags, (flag undone, undoing flag) in order)
    type Case<'a> = (&'a Dialect, &'a str, &'a [(&'a str, &'a str)]);
    let cases: &[Case] = &[
        (gcc, "-O2 -g -march=native", &[]),
        (gcc, "-flto", &[("-flto", "-fno-lto")]),
        (gcc, "-flto=auto", &[("-flto=auto", "-fno-lto")]),
        (gcc, "-flto -fno-lto", &[]),
        (gcc, "-fno-lto -flto=4", &[("-flto=4", "-fno-lto")]),
        // GCC's fat objects hold machine code too; clang 13 has none.
        (gcc, "-flto=auto -ffat-lto-objects", &[]),
        (
            gcc,
            "-flto -ffat-lto-objects -fno-fat-lto-objects",
            &[("-flto", "-fno-lto")],
        ),
        (clang, "-flto -ffat-lto-objects", &[("-flto", "-fno-lto")]),
        (clang, "-flto=thin", &[("-flto=thin", "-fno-lto")]),
        (
            gcc,
            "-fsanitize=address",
            &[("-fsanitize=address", "-fno-sanitize=all")],
        ),
        (gcc, "-fsanitize=address -fno-sanitize=address", &[]),
        (gcc, "-fsanitize=address,undefined -fno-sanitize=all", &[]),
        (
            clang,
            "-fsanitize=address,undefined -fno-sanitize=address",
            &[("-fsanitize=address,undefined", "-fno-sanitize=all")],
        ),
        (gcc, "-fsanitize-recover=all", &[]),
        (gcc, "-std=c++17", &[("-std=c++17", "-std=c++20")]),
        (gcc, "-std=gnu++14", &[("-std=gnu++14", "-std=c++20")]),
        (gcc, "-ansi", &[("-ansi", "-std=c++20")]),
        (gcc, "-std=c++17 -std=c++20", &[]),
        (
            gcc,
            "-std=c++20 -std=c++17",
            &[("-std=c++17", "-std=c++20")],
        ),
        (clang, "-std=gnu++2a", &[]),
        (gcc, "-std=c++23", &[]),
        (
            gcc,
            "-flto -fsanitize=thread -std=c++11",
            &[
                ("-flto", "-fno-lto"),
                ("-fsanitize=thread", "-fno-sanitize=all"),
                ("-std=c++11", "-std=c++20"),
            ],
        ),
    ];
    for (dialect, flags, expected) in cases {
        let flags: Vec<String> = flags.split_whitespace().map(str::to_string).collect();
        let undone: Vec<(String, &str)> = undo_flags(&flags, dialect)
            .into_iter()
            .map(|u| (u.flag, u.undo))
            .collect();
        let expected: Vec<(String, &str)> =
            expected.iter().map(|(f, u)| (f.to_string(), *u)).collect();
        assert_eq!(undone, expected, "{} {flags:?}", dialect.name);
    }
}

#[test]
fn the_cxx_library_linked_is_the_one_compiled_against() {
    let (gcc, clang) = (&DIALECTS[0], &DIALECTS[1]);
    // (dialect, host, flags, libc++)
    let cases: &[(&Dialect, &str, &str, bool)] = &[
        (gcc, HOST, "-O2", false),
        (clang, HOST, "-O2", false),
        (clang, HOST, "-stdlib=libc++", true),
        (clang, HOST, "-stdlib=libc++ -stdlib=libstdc++", false),
        (clang, "aarch64-apple-darwin", "", true),
        (clang, "aarch64-apple-darwin", "-stdlib=libstdc++", false),
        (clang, "x86_64-unknown-freebsd", "", true),
        // g++ has no such flag; its own library is the host's.
        (gcc, HOST, "-stdlib=libc++", false),
    ];
    for (dialect, host, flags, libcxx) in cases {
        let flags: Vec<OsString> = flags.split_whitespace().map(OsString::from).collect();
        assert_eq!(
            uses_libcxx(dialect, host, &flags),
            *libcxx,
            "{} {host} {flags:?}",
            dialect.name
        );
    }
}

/// Compiles `source` with `cxx` and `flags` and archives it with `ar`.
fn archive(dir: &Path, name: &str, cxx: &str, flags: &str, source: &str) -> PathBuf {
    let unit = dir.join(format!("{name}.cc"));
    let object = dir.join(format!("{name}.o"));
    let lib = dir.join(format!("lib{name}.a"));
    std::fs::write(&unit, source).unwrap();
    let compiled = Command::new(cxx)
        .args(flags.split_whitespace())
        .arg("-c")
        .arg(&unit)
        .arg("-o")
        .arg(&object)
        .status()
        .unwrap();
    assert!(compiled.success(), "{cxx} {flags}");
    let _ = std::fs::remove_file(&lib);
    let archived = Command::new("ar")
        .arg("crs")
        .arg(&lib)
        .arg(&object)
        .status()
        .unwrap();
    assert!(archived.success());
    lib
}

const BOTH: &str = r#"
extern "C" int vexil_derive(int n) { return n + 1; }
extern "C" void vexil_free(int* p) { delete p; }
"#;

#[test]
fn the_library_check_names_why_the_entry_points_are_missing() {
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join("symbols");
    std::fs::create_dir_all(&dir).unwrap();
    // (name, compiler, flags, source, the check's error, if any)
    type Case<'a> = (&'a str, &'a str, &'a str, &'a str, Option<&'a str>);
    let cases: &[Case] = &[
        ("gcc", "g++", "-O1 -fPIC", BOTH, None),
        ("clang", "clang++", "-O1 -fPIC", BOTH, None),
        ("gcc_fat_lto", "g++", "-flto -ffat-lto-objects", BOTH, None),
        (
            "one",
            "g++",
            "-O1",
            "extern \"C\" int vexil_derive() { return 0; }",
            Some("does not define `vexil_free` in any of its 1 objects"),
        ),
        (
            "mangled_names",
            "g++",
            "-O1",
            "int vexil_derive() { return 0; } int vexil_free() { return 0; }",
            Some("does not define `vexil_derive` and `vexil_free` in any of its 1 objects"),
        ),
        // A file-local function of that name is no entry point.
        (
            "local",
            "g++",
            "-O1",
            "extern \"C\" { [[gnu::used]] static int vexil_derive() { return 0; } void vexil_free() {} }",
            Some("does not define `vexil_derive` in any of its 1 objects"),
        ),
        (
            "gcc_lto",
            "g++",
            "-flto",
            BOTH,
            Some("does not define `vexil_derive` and `vexil_free`: the compiler wrote link-time-optimisation bytecode"),
        ),
        (
            "clang_lto",
            "clang++",
            "-flto=thin",
            BOTH,
            Some("the compiler wrote link-time-optimisation bytecode"),
        ),
        (
            "asan",
            "g++",
            "-fsanitize=address",
            BOTH,
            Some("needs `__asan_"),
        ),
        ("coverage", "g++", "--coverage", BOTH, Some("needs `__gcov_")),
        (
            "x86",
            "g++",
            "-m32",
            BOTH,
            Some("holds x86 objects, which a proc macro running on this x86-64 host cannot load"),
        ),
    ];
    for (name, cxx, flags, source, error) in cases {
        // -m32 is a flag of x86-64 compilers.
        if *name == "x86" && !cfg!(target_arch = "x86_64") {
            continue;
        }
        let lib = archive(&dir, name, cxx, flags, source);
        match (check_library(&lib), error) {
            (Ok(()), None) => {}
            (Err(found), Some(error)) => {
                assert!(found.contains(error), "{name}: {found}");
                assert!(
                    found.starts_with("vexil-derive: the engine library "),
                    "{found}"
                );
                assert!(!found.contains('\n'), "{found}");
            }
            (found, _) => panic!("{name}: {found:?}, expected {error:?}"),
        }
    }
}

#[test]
fn archives_that_are_not_whole_are_trusted_never_misread() {
    assert!(read_archive(b"").is_none());
    assert!(read_archive(b"\x7fELF not an archive").is_none());
    let lib = std::fs::read(archive(
        Path::new(env!("CARGO_TARGET_TMPDIR")),
        "whole",
        "g++",
        "-O1",
        BOTH,
    ))
    .unwrap();
    let whole = read_archive(&lib).unwrap();
    assert_eq!((whole.defined.len(), whole.unread), (2, 0));
    // Cut inside a member, the archive reads as unfinished, which the
    // check trusts; cut between members, as the fewer members it holds.
    // Never as defining more, and never a panic.
    for len in (8..lib.len()).step_by(7) {
        let cut = read_archive(&lib[..len]).unwrap();
        assert!(cut.defined.len() <= 2, "{len}: {cut:?}");
        if cut.unread > 0 {
            assert!(verdict(&cut, None).is_ok(), "{len}: {cut:?}");
        } else {
            assert!(cut.objects < whole.objects, "{len}: {cut:?}");
        }
    }
}

#[test]
fn bsd_archives_are_read_by_their_long_names() {
    // As macOS writes them: `#1/N` names, the name before the data, and a
    // symbol table first. The object is not ELF, so it is trusted.
    let mut lib = b"!<arch>\n".to_vec();
    for (name, data) in [
        ("__.SYMDEF SORTED", &b"\0\0\0\0"[..]),
        ("engine_unit0-0.o", b"\xcf\xfa\xed\xfe"),
    ] {
        let padded = format!("{name}\0\0\0\0");
        let body = [padded.as_bytes(), data].concat();
        let header = format!(
            "#1/{:<13}{:<12}{:<6}{:<6}{:<8}{:<10}`\n",
            padded.len(),
            0,
            0,
            0,
            644,
            body.len()
        );
        assert_eq!(header.len(), 60);
        lib.extend_from_slice(header.as_bytes());
        lib.extend_from_slice(&body);
    }
    let contents = read_archive(&lib).unwrap();
    assert_eq!((contents.objects, contents.unread), (1, 1));
    assert!(verdict(&contents, None).is_ok());
}
