//! The build script's own functions, compiled here so that their logic can
//! be tested without a build; `tools/build-cases.sh` runs the whole script.

#[allow(dead_code)]
#[path = "../../../vexil-derive/build.rs"]
mod build_script;

use std::ffi::OsString;
use std::io::Write;
use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};

use build_script::symbols::{check_object, exe_machine, read_object, verdict, Machine};
use build_script::toolchain::{dialect_of, select, undo_flags, uses_libcxx, Dialect, DIALECTS};
use build_script::{collect_sources, first_error, Parts, GATE};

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
        let found = select(var, HOST, &get);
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

#[test]
fn compilers_older_than_supported_stop_at_the_gate() {
    // Older releases are stood for by redefining the version macros.
    let apple = "-D__apple_build_version__=13160021 -U__clang_major__ -U__clang_minor__";
    // (compiler, flags, whether the gate lets it through)
    let cases: &[(&str, String, bool)] = &[
        ("g++", String::new(), true),
        ("clang++", String::new(), true),
        ("g++", "-U__GNUC__ -D__GNUC__=10".into(), false),
        ("g++", "-U__GNUC__ -D__GNUC__=11".into(), true),
        // A compiler of neither family is asked only for C++20.
        ("g++", "-U__GNUC__".into(), true),
        (
            "clang++",
            "-U__clang_major__ -D__clang_major__=12".into(),
            false,
        ),
        (
            "clang++",
            "-U__clang_major__ -D__clang_major__=13".into(),
            true,
        ),
        // Apple's clang 13.0 is built on LLVM 12, 13.1 on LLVM 13.
        (
            "clang++",
            format!("{apple} -D__clang_major__=13 -D__clang_minor__=0"),
            false,
        ),
        (
            "clang++",
            format!("{apple} -D__clang_major__=13 -D__clang_minor__=1"),
            true,
        ),
        (
            "clang++",
            format!("{apple} -D__clang_major__=14 -D__clang_minor__=0"),
            true,
        ),
    ];
    for (cxx, flags, passes) in cases {
        for std in ["-std=c++20", "-std=c++17"] {
            // Every release takes -std=c++17, which the gate stops.
            let expected = *passes && std == "-std=c++20";
            assert_eq!(
                gate_passes(cxx, &format!("{std} {flags}")),
                expected,
                "{cxx} {std} {flags}"
            );
        }
    }
}

/// Whether `GATE` lets `cxx` with `flags` through; panics on any other
/// failure than the gate's own.
fn gate_passes(cxx: &str, flags: &str) -> bool {
    let mut child = Command::new(cxx)
        .args(flags.split_whitespace())
        .args(["-fsyntax-only", "-x", "c++", "-"])
        .stdin(Stdio::piped())
        .stderr(Stdio::piped())
        .spawn()
        .unwrap();
    let mut stdin = child.stdin.take().unwrap();
    stdin.write_all(GATE.as_bytes()).unwrap();
    stdin.write_all(b"#endif\n").unwrap();
    drop(stdin);
    let output = child.wait_with_output().unwrap();
    let stderr = String::from_utf8_lossy(&output.stderr);
    let stopped = stderr.contains("vexil_engine_unsupported_compiler");
    assert_ne!(output.status.success(), stopped, "{cxx} {flags}: {stderr}");
    !stopped
}

#[test]
fn msvc_releases_are_told_by_their_own_macros() {
    // MSVC is stood for by g++ without its macros and with MSVC's; MSVC
    // keeps `__cplusplus` at C++98 and gives the standard in `_MSVC_LANG`.
    let cl = "-std=c++20 -U__GNUC__ -D__cplusplus=199711L";
    // (compiler, flags, whether the gate lets it through)
    let cases: &[(&str, String, bool)] = &[
        ("g++", format!("{cl} -D_MSC_VER=1929 -D_MSVC_LANG=202002L"), true),
        ("g++", format!("{cl} -D_MSC_VER=1938 -D_MSVC_LANG=202302L"), true),
        // Visual Studio 2019 16.9 took /std:c++latest, not /std:c++20.
        ("g++", format!("{cl} -D_MSC_VER=1928 -D_MSVC_LANG=202002L"), false),
        // Without /std:c++20.
        ("g++", format!("{cl} -D_MSC_VER=1938 -D_MSVC_LANG=201703L"), false),
        // clang-cl sets MSVC's macros too, and is told by its own release.
        ("clang++", "-std=c++20 -D_MSC_VER=1920 -D_MSVC_LANG=202002L".into(), true),
        (
            "clang++",
            "-std=c++20 -D_MSC_VER=1938 -D_MSVC_LANG=202002L -U__clang_major__ -D__clang_major__=12".into(),
            false,
        ),
    ];
    for (cxx, flags, passes) in cases {
        assert_eq!(gate_passes(cxx, flags), *passes, "{cxx} {flags}");
    }
}

#[test]
fn the_first_error_line_is_the_one_reported() {
    let cases = [
        (
            "<stdin>: In function 'int f()':\n<stdin>:1:1: error: 'x' was not declared\n<stdin>:2:1: error: later",
            "'x' was not declared",
        ),
        (
            "clang: error: unknown argument: '-fbogus'\n",
            "unknown argument: '-fbogus'",
        ),
        (
            "In file included from <stdin>:8:\n/usr/include/c++/12/version:51:10: fatal error: bits/c++config.h: No such file or directory",
            "bits/c++config.h: No such file or directory",
        ),
        // MSVC's compilers number their errors, and report on stdout.
        (
            "engine.cc\r\nC:\\out\\engine.cc(3): error C2065: 'x': undeclared identifier\r\n",
            "'x': undeclared identifier",
        ),
        (
            "cl : Command line error D8021 : invalid numeric argument '/Wfoo'\r\n",
            "invalid numeric argument '/Wfoo'",
        ),
        (
            "C:\\out\\gate.cc(7): fatal error C1189: #error:  vexil_engine_unsupported_compiler",
            "vexil_engine_unsupported_compiler",
        ),
        // A compiler speaking another language: its first line.
        ("  Fehler: unbekannt\nmehr\n", "Fehler: unbekannt"),
        ("", "it failed and said nothing"),
    ];
    for (stderr, first) in cases {
        assert_eq!(first_error(stderr), first, "{stderr}");
    }
}

#[test]
fn the_compiler_family_is_told_by_its_version_text() {
    let cases = [
        ("g++ (Debian 12.2.0-14) 12.2.0", "g++"),
        ("c++ (GCC) 11.4.0", "g++"),
        ("Debian clang version 14.0.6", "clang"),
        ("Apple clang version 15.0.0 (clang-1500.1.0.2.5)", "clang"),
        ("Intel(R) oneAPI DPC++/C++ Compiler 2023.0.0", "g++"),
    ];
    for (version, family) in cases {
        assert_eq!(dialect_of(version).name, family, "{version}");
    }
}

#[test]
fn the_unit_includes_the_parts_sources_in_order() {
    let engine = Path::new(env!("CARGO_MANIFEST_DIR")).join("../../vexil-derive/engine");
    for parts in [Parts::Macro, Parts::WithLexer] {
        let mut sources = Vec::new();
        collect_sources(&engine, parts, &mut sources);
        let mut sorted = sources.clone();
        sorted.sort();
        sorted.dedup();
        assert_eq!(sources, sorted);
        assert!(!sources.is_empty());
        for source in &sources {
            assert!(source.ends_with(".cc"), "{source}");
            assert!(
                !source.contains("_test.")
                    && !source.contains("_bench.")
                    && !source.contains("test_util"),
                "{source}"
            );
        }
        let tools = sources
            .iter()
            .filter(|s| s.ends_with("lexer.cc") || s.contains("/tool/"))
            .count();
        assert_eq!(tools > 0, parts == Parts::WithLexer, "{sources:?}");
    }
}

/// Whether `cxx` runs here; a compiler for another host's objects that is
/// missing skips its cases, except under CI, which installs it.
fn installed(cxx: &str) -> bool {
    let runs = Command::new(cxx)
        .arg("--version")
        .output()
        .is_ok_and(|o| o.status.success());
    if !runs {
        assert!(
            std::env::var("CI").as_deref() != Ok("true"),
            "{cxx} is not installed"
        );
        eprintln!("skipped: the cases that need {cxx}, which is not installed");
    }
    runs
}

const MINGW: &str = "x86_64-w64-mingw32-g++-posix";

/// Compiles `source` with `cxx` and `flags` into an object.
fn compile(dir: &Path, name: &str, cxx: &str, flags: &str, source: &str) -> PathBuf {
    let unit = dir.join(format!("{name}.cc"));
    let object = dir.join(format!("{name}.o"));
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
    object
}

const BOTH: &str = r#"
extern "C" int vexil_derive(int n) { return n + 1; }
extern "C" void vexil_free(int* p) { delete p; }
"#;

const ONE: &str = "extern \"C\" int vexil_derive() { return 0; }";

/// Both entry points, and a call into AddressSanitizer's runtime.
const FOREIGN: &str = r#"
extern "C" int vexil_derive(int n) { return n + 1; }
extern "C" void vexil_free(int*) {}
extern "C" void __asan_report_load8(void*);
extern "C" void load(void* p) { __asan_report_load8(p); }
"#;

#[test]
fn the_object_check_names_why_the_entry_points_are_missing() {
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
            ONE,
            Some("does not define `vexil_free` in its object code"),
        ),
        (
            "mangled_names",
            "g++",
            "-O1",
            "int vexil_derive() { return 0; } int vexil_free() { return 0; }",
            Some("does not define `vexil_derive` and `vexil_free` in its object code"),
        ),
        // A file-local function of that name is no entry point.
        (
            "local",
            "g++",
            "-O1",
            "extern \"C\" { [[gnu::used]] static int vexil_derive() { return 0; } void vexil_free() {} }",
            Some("does not define `vexil_derive` in its object code"),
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
    let lib = dir.join("libvexil_engine.a");
    for (name, cxx, flags, source, error) in cases {
        // -m32 is a flag of x86-64 compilers.
        if *name == "x86" && !cfg!(target_arch = "x86_64") {
            continue;
        }
        let object = compile(&dir, name, cxx, flags, source);
        expect(name, check_object(&object, &lib), *error, &lib);
    }
}

/// `found`, the check of case `name`, is `error`'s one sentence, or passes.
fn expect(name: &str, found: Result<(), String>, error: Option<&str>, lib: &Path) {
    match (found, error) {
        (Ok(()), None) => {}
        (Err(found), Some(error)) => {
            assert!(found.contains(error), "{name}: {found}");
            let named = format!("vexil-derive: the engine library {}: ", lib.display());
            assert!(found.starts_with(&named), "{found}");
            assert!(!found.contains('\n'), "{found}");
        }
        (found, _) => panic!("{name}: {found:?}, expected {error:?}"),
    }
}

/// The objects of Windows (COFF) and macOS (Mach-O) hosts, made here by
/// MinGW-w64 and by clang for those targets, are read as ELF ones are.
#[test]
fn windows_and_macos_objects_are_checked_too() {
    // The machine checks assume an x86-64 host.
    if !cfg!(target_arch = "x86_64") {
        return;
    }
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join("hosts");
    std::fs::create_dir_all(&dir).unwrap();
    let mac = "--target=x86_64-apple-macos10.12 -O1";
    // (name, compiler, flags, source, the check's error, if any)
    type Case<'a> = (&'a str, &'a str, &'a str, &'a str, Option<&'a str>);
    let cases: &[Case] = &[
        ("coff", MINGW, "-O1", BOTH, None),
        // The layout for more than 65,279 sections.
        ("coff_big", MINGW, "-O1 -Wa,-mbig-obj", BOTH, None),
        (
            "coff_one",
            MINGW,
            "-O1",
            ONE,
            Some("does not define `vexil_free` in its object code"),
        ),
        (
            "coff_foreign",
            MINGW,
            "-O1",
            FOREIGN,
            Some("needs `__asan_report_load8`"),
        ),
        (
            "coff_lto",
            MINGW,
            "-flto",
            BOTH,
            Some("the compiler wrote link-time-optimisation bytecode"),
        ),
        (
            "coff_x86",
            "clang++",
            "--target=i686-pc-windows-msvc -O1",
            BOTH,
            Some("holds x86 objects"),
        ),
        ("mach_o", "clang++", mac, BOTH, None),
        (
            "mach_o_one",
            "clang++",
            mac,
            ONE,
            Some("does not define `vexil_free` in its object code"),
        ),
        (
            "mach_o_foreign",
            "clang++",
            mac,
            FOREIGN,
            Some("needs `__asan_report_load8`"),
        ),
        (
            "mach_o_arm",
            "clang++",
            "--target=arm64-apple-macos11 -O1",
            BOTH,
            Some("holds AArch64 objects"),
        ),
    ];
    let lib = dir.join("vexil_engine.lib");
    let mingw = installed(MINGW);
    for (name, cxx, flags, source, error) in cases {
        if *cxx == MINGW && !mingw {
            continue;
        }
        let object = compile(&dir, name, cxx, flags, source);
        expect(name, check_object(&object, &lib), *error, &lib);
    }
    // 32-bit x86 names C functions with an underscore first; MSVC's
    // `/GL` objects (made up here: no MSVC) hold code for the linker.
    let x86 = read_object(&std::fs::read(dir.join("coff_x86.o")).unwrap());
    assert_eq!((x86.defined, x86.unread), ([true, true], false));
    let mut gl = b"\0\0\xFF\xFF\x01\0\x64\x86\0\0\0\0".to_vec();
    gl.extend([0x38, 0xFE, 0xB3, 0x0C, 0xA5, 0x1C, 0x5F, 0x43]);
    gl.resize(32, 0);
    let gl = read_object(&gl);
    assert!(gl.bytecode && !gl.unread, "{gl:?}");
    // The build script's own machine, read from a Windows program.
    if mingw {
        let exe = dir.join("main.exe");
        std::fs::write(dir.join("main.cc"), "int main() {}").unwrap();
        let built = Command::new(MINGW)
            .arg(dir.join("main.cc"))
            .arg("-o")
            .arg(&exe)
            .status()
            .unwrap();
        assert!(built.success());
        let machine = exe_machine(&std::fs::read(&exe).unwrap());
        assert_eq!(
            machine,
            Some(Machine {
                wide: true,
                number: 62
            })
        );
    }
}

#[test]
fn objects_that_are_not_whole_are_trusted_never_misread() {
    // Nothing, a broken header, and a Mach-O object, which is not read.
    for bytes in [&b""[..], b"\x7fELF\x02", b"\xcf\xfa\xed\xfe\x07\0\0\x01"] {
        let contents = read_object(bytes);
        assert!(contents.unread, "{bytes:?}");
        assert!(verdict(&contents, None).is_ok(), "{bytes:?}");
    }
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR"));
    let object = std::fs::read(compile(dir, "whole", "g++", "-O1", BOTH)).unwrap();
    let whole = read_object(&object);
    assert_eq!((whole.defined, whole.unread), ([true, true], false));
    // Cut anywhere, the object reads as unread, which the check trusts, or
    // as the whole does; never a panic.
    for len in (0..object.len()).step_by(7) {
        let cut = read_object(&object[..len]);
        assert!(cut.unread || cut.defined == whole.defined, "{len}: {cut:?}");
        if cut.unread {
            assert!(verdict(&cut, None).is_ok(), "{len}: {cut:?}");
        }
    }
}
