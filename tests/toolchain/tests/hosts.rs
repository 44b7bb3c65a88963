//! The build script's decisions for Windows (MSVC) and macOS hosts, which
//! this machine cannot run: checked as plain functions.

#[allow(dead_code)]
#[path = "../../../vexil-derive/build/msvc.rs"]
mod msvc;

#[allow(dead_code)]
#[path = "../../../vexil-derive/build/toolchain.rs"]
mod toolchain;

#[allow(dead_code)]
#[path = "../../../vexil-derive/build/apple.rs"]
mod apple;

#[allow(dead_code)]
#[path = "../../../vexil-derive/build/symbols.rs"]
mod symbols;

use std::ffi::{OsStr, OsString};
use std::path::{Path, PathBuf};
use std::process::Command;

use toolchain::{Compiler, Dialect, DIALECTS};

#[test]
fn vswhere_is_found_at_the_installers_fixed_place() {
    let x86 = Some(OsString::from(r"C:\Program Files (x86)"));
    let plain = Some(OsString::from(r"C:\Program Files"));
    let installer = |root: &str| {
        Path::new(root)
            .join("Microsoft Visual Studio")
            .join("Installer")
            .join("vswhere.exe")
    };
    assert_eq!(
        msvc::vswhere_path(x86.clone(), plain.clone()),
        Some(installer(r"C:\Program Files (x86)"))
    );
    assert_eq!(
        msvc::vswhere_path(None, plain),
        Some(installer(r"C:\Program Files"))
    );
    assert_eq!(msvc::vswhere_path(None, None), None);
    let args = msvc::vswhere_args();
    assert!(args.contains(&"-latest") && args.contains(&msvc::VC_TOOLS));
    assert_eq!(
        msvc::installation_from("\r\nC:\\VS\\2022\\Community\r\nC:\\VS\\2019\r\n"),
        Some(PathBuf::from(r"C:\VS\2022\Community"))
    );
    assert_eq!(msvc::installation_from("\n"), None);
}

#[test]
fn vcvarsall_sets_up_the_hosts_own_tools() {
    let vcvarsall = msvc::vcvarsall_path(Path::new("VS"));
    assert!(vcvarsall.ends_with(Path::new("VC/Auxiliary/Build/vcvarsall.bat")));
    let cases = [
        ("x86_64-pc-windows-msvc", Some("x64")),
        ("i686-pc-windows-msvc", Some("x86")),
        ("aarch64-pc-windows-msvc", Some("arm64")),
        ("thumbv7a-pc-windows-msvc", None),
    ];
    for (host, arch) in cases {
        assert_eq!(msvc::vcvars_arch(host), arch, "{host}");
    }
    assert_eq!(
        msvc::vcvars_command(Path::new("vcvarsall.bat"), "x64"),
        "\"\"vcvarsall.bat\" x64 >nul && set\""
    );
}

#[test]
fn only_path_include_and_lib_are_taken_from_vcvarsall() {
    let set = "ALLUSERSPROFILE=C:\\ProgramData\r\nPath=C:\\VS\\bin;C:\\Windows\r\n\
               INCLUDE=C:\\VS\\include\r\nLIB=C:\\VS\\lib\r\nLIBPATH=C:\\VS\\ref\r\nnot a pair\r\n";
    assert_eq!(
        msvc::taken_env(set),
        vec![
            ("PATH", r"C:\VS\bin;C:\Windows".to_string()),
            ("INCLUDE", r"C:\VS\include".to_string()),
            ("LIB", r"C:\VS\lib".to_string()),
        ]
    );
}

#[test]
fn a_developer_prompt_needs_vcinstalldir_and_cl_on_path() {
    let dir = std::env::temp_dir().join(format!("vexil-prompt-{}", std::process::id()));
    std::fs::create_dir_all(&dir).unwrap();
    std::fs::write(dir.join("cl.exe"), b"").unwrap();
    let path = std::env::join_paths([Path::new("/nonexistent"), &dir]).unwrap();
    let vc = OsString::from(r"C:\VS\VC\");
    assert_eq!(
        msvc::prompt_compiler(Some(&vc), &path),
        Some(dir.join("cl.exe"))
    );
    assert_eq!(msvc::prompt_compiler(None, &path), None);
    // vcvarsall.bat's PATH is searched alike.
    assert_eq!(msvc::find_cl(&path), Some(dir.join("cl.exe")));
    let empty = std::env::join_paths([Path::new("/nonexistent")]).unwrap();
    assert_eq!(msvc::prompt_compiler(Some(&vc), &empty), None);
    std::fs::remove_dir_all(&dir).unwrap();
}

#[test]
fn the_c_runtime_is_the_one_rust_links() {
    // (CARGO_CFG_TARGET_FEATURE, runtime flag)
    let cases = [
        ("", "/MD"),
        ("fxsr,sse,sse2", "/MD"),
        ("crt-static,fxsr", "/MT"),
        ("fxsr,crt-static", "/MT"),
        ("crt-static-ish", "/MD"),
    ];
    for (features, crt) in cases {
        assert_eq!(msvc::crt_flag(features), crt, "{features}");
    }
}

fn compiler(dialect: &'static Dialect, env: Vec<(&'static str, String)>) -> Compiler {
    Compiler {
        program: "cxx".into(),
        leading: Vec::new(),
        name: "cxx".into(),
        version: String::new(),
        dialect,
        host_flags: Vec::new(),
        env,
    }
}

#[test]
fn each_dialect_compiles_the_unit_in_its_own_words() {
    let (unit, object) = (Path::new("out/engine.cc"), Path::new("out/engine.obj"));
    // (dialect, the arguments after the flags)
    let cases: [(&'static Dialect, &[&str]); 3] = [
        (
            &DIALECTS[0],
            &["-c", "out/engine.cc", "-o", "out/engine.obj"],
        ),
        (
            &DIALECTS[1],
            &["-c", "out/engine.cc", "-o", "out/engine.obj"],
        ),
        (&msvc::CL, &["/c", "out/engine.cc", "/Foout/engine.obj"]),
    ];
    for (dialect, tail) in cases {
        let flags = [
            OsString::from(dialect.cxx20),
            OsString::from(dialect.include),
        ];
        let compile = compiler(dialect, Vec::new()).compile(&flags, unit, object);
        let args: Vec<&OsStr> = compile.get_args().collect();
        let mut expected = vec![dialect.cxx20, dialect.include];
        expected.extend(tail);
        assert_eq!(args, expected, "{}", dialect.name);
    }
    let cl = &msvc::CL;
    for flag in ["/std:c++20", "/EHsc", "/utf-8", "/nologo"] {
        assert!(
            cl.cxx20 == flag || cl.engine_flags.contains(&flag),
            "{flag}"
        );
    }
    assert_eq!(
        (cl.object_file, cl.library_file),
        ("engine.obj", "vexil_engine.lib")
    );
    assert!(!cl.links_cxx_runtime);
    // vcvarsall.bat's environment goes to the compiler's command only.
    let set_up = compiler(
        cl,
        vec![("PATH", "VS/bin".into()), ("INCLUDE", "VS/include".into())],
    );
    let compile = set_up.compile(&[], unit, object);
    let mut envs: Vec<_> = compile.get_envs().collect();
    envs.sort();
    assert_eq!(
        envs,
        [
            (OsStr::new("INCLUDE"), Some(OsStr::new("VS/include"))),
            (OsStr::new("PATH"), Some(OsStr::new("VS/bin"))),
        ]
    );
}

/// The first of `names` that runs here.
fn installed(names: &[&'static str]) -> Option<&'static str> {
    let runs = |name: &&str| {
        let version = Command::new(name).arg("--version").output();
        version.is_ok_and(|o| o.status.success())
    };
    names.iter().copied().find(runs)
}

/// clang in its cl.exe mode (clang-cl) takes MSVC's command line, so the
/// one the build script gives cl.exe is run here, on a unit that needs no
/// headers (MSVC's are not here), and archived as lib.exe would, by
/// llvm-lib where it is installed. Paths are relative: clang-cl would read
/// this host's `/work/...` as options.
#[test]
fn clang_cl_compiles_and_llvm_lib_archives_with_msvcs_command_lines() {
    let clang = installed(&["clang", "clang-19", "clang-14"]).expect("clang is installed");
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join("clang-cl");
    std::fs::create_dir_all(&dir).unwrap();
    let cl = &msvc::CL;
    let (unit, object, lib) = (
        Path::new("engine.cc"),
        Path::new(cl.object_file),
        Path::new(cl.library_file),
    );
    std::fs::write(
        dir.join(unit),
        "#if _MSVC_LANG < 202002L\n#error not C++20\n#endif\n\
         extern \"C\" int vexil_derive(int n) { return n + 1; }\n\
         extern \"C\" void vexil_free(int* p) { delete p; }\n",
    )
    .unwrap();
    let mut cxx = compiler(cl, Vec::new());
    cxx.program = clang.into();
    // As `CXX="clang --driver-mode=cl"` would give them.
    let mut flags = vec![OsString::from("--driver-mode=cl"), cl.cxx20.into()];
    flags.extend(cl.engine_flags.iter().map(OsString::from));
    flags.extend([cl.opt, cl.include, ".", msvc::crt_flag("crt-static")].map(OsString::from));
    let _ = std::fs::remove_file(dir.join(object));
    let compiled = cxx
        .compile(&flags, unit, object)
        .current_dir(&dir)
        .output()
        .unwrap();
    assert!(compiled.status.success(), "{compiled:?}");
    let contents = symbols::read_object(&std::fs::read(dir.join(object)).unwrap());
    assert_eq!((contents.defined, contents.unread), ([true, true], false));

    let gate = cxx
        .command(&cxx.program)
        .args(&flags[..2])
        .args(cl.syntax_only)
        .arg(unit)
        .current_dir(&dir)
        .output()
        .unwrap();
    assert!(gate.status.success(), "{gate:?}");

    let Some(llvm_lib) = installed(&["llvm-lib", "llvm-lib-19", "llvm-lib-14"]) else {
        eprintln!("skipped: archiving by llvm-lib, which is not installed (llvm-19)");
        return;
    };
    let _ = std::fs::remove_file(dir.join(lib));
    let archived = Command::new(llvm_lib)
        .args(msvc::archive_args(lib, &[object.to_path_buf()]))
        .current_dir(&dir)
        .output()
        .unwrap();
    assert!(archived.status.success(), "{archived:?}");
    assert!(std::fs::read(dir.join(lib))
        .unwrap()
        .starts_with(b"!<arch>\n"));
}

#[test]
fn msvc_flags_that_break_the_library_are_undone() {
    // (user's flags, (flag undone, undoing flag) in order)
    type Case<'a> = (&'a str, &'a [(&'a str, &'a str)]);
    let cases: &[Case] = &[
        ("/O2 /W4 /permissive-", &[]),
        ("/GL", &[("/GL", "/GL-")]),
        ("-GL", &[("-GL", "/GL-")]),
        ("/GL /GL-", &[]),
        ("/GL- /GL", &[("/GL", "/GL-")]),
        ("/std:c++17", &[("/std:c++17", "/std:c++20")]),
        ("-std:c++14", &[("-std:c++14", "/std:c++20")]),
        ("/std:c++17 /std:c++20", &[]),
        ("/std:c++20 /std:c++17", &[("/std:c++17", "/std:c++20")]),
        ("/std:c++latest", &[]),
        ("/std:c++23preview", &[]),
        ("/std:c11", &[("/std:c11", "/std:c++20")]),
        (
            "/std:c++14 /GL",
            &[("/GL", "/GL-"), ("/std:c++14", "/std:c++20")],
        ),
        // The GNU spelling is not cl's.
        ("-flto -std=c++17", &[]),
    ];
    for (flags, expected) in cases {
        let flags: Vec<String> = flags.split_whitespace().map(str::to_string).collect();
        let undone: Vec<(String, &str)> = (msvc::CL.undo)(&flags, &msvc::CL)
            .into_iter()
            .map(|u| (u.flag, u.undo))
            .collect();
        let expected: Vec<(String, &str)> =
            expected.iter().map(|(f, u)| (f.to_string(), *u)).collect();
        assert_eq!(undone, expected, "{flags:?}");
    }
}

#[test]
fn without_a_compiler_one_sentence_says_what_to_install() {
    let message = msvc::not_found("x86_64-pc-windows-msvc");
    assert!(message.contains("x86_64-pc-windows-msvc"), "{message}");
    assert!(message.ends_with(msvc::INSTALL_HINT), "{message}");
    assert!(
        message.contains("Visual Studio") && message.contains("set CXX"),
        "{message}"
    );
    assert_eq!(message.matches(". ").count(), 0, "{message}");
    assert!(!message.contains('\n'), "{message}");
}

#[test]
fn cl_outside_a_developer_prompt_gets_visual_studios_environment() {
    let include = OsString::from(r"C:\VS\include");
    let empty = OsString::new();
    // (the compiler CXX names, INCLUDE, whether vcvarsall.bat is run)
    let cases = [
        ("cl.exe", None, true),
        ("cl.exe", Some(&empty), true),
        (r"C:\VS\bin\cl.exe", None, true),
        ("cl.exe", Some(&include), false),
        ("clang-cl", None, false),
        ("clang-cl.exe", Some(&include), false),
    ];
    for (cxx, include, runs) in cases {
        assert_eq!(
            msvc::needs_environment(Path::new(cxx), include),
            runs,
            "{cxx} {include:?}"
        );
    }
}

#[test]
fn the_archiver_sits_beside_the_compiler() {
    // Separators as this host writes them: the decision is the same.
    let cases = [
        ("VS/bin/cl.exe", "VS/bin/lib.exe"),
        ("cl.exe", "lib.exe"),
        ("cl", "lib.exe"),
        ("LLVM/bin/clang-cl.exe", "LLVM/bin/llvm-lib.exe"),
        ("CLANG-CL", "llvm-lib.exe"),
    ];
    for (cxx, ar) in cases {
        assert_eq!(
            msvc::archiver_for(Path::new(cxx)),
            PathBuf::from(ar),
            "{cxx}"
        );
    }
    assert!(msvc::is_clang_cl(Path::new("clang-cl")));
    assert!(!msvc::is_clang_cl(Path::new("clang++")));
    let args = msvc::archive_args(Path::new("out.lib"), &[PathBuf::from("a.obj")]);
    assert_eq!(args, ["/NOLOGO", "/OUT:out.lib", "a.obj"]);
}

#[test]
fn macos_builds_for_the_deployment_target() {
    // (MACOSX_DEPLOYMENT_TARGET, host, version)
    let cases = [
        (None, "x86_64-apple-darwin", "10.12"),
        (None, "aarch64-apple-darwin", "11.0"),
        (Some(""), "x86_64-apple-darwin", "10.12"),
        (Some(" 13.3 "), "aarch64-apple-darwin", "13.3"),
        (Some("10.15"), "x86_64-apple-darwin", "10.15"),
    ];
    for (setting, host, version) in cases {
        assert_eq!(
            apple::deployment_target(setting, host),
            version,
            "{setting:?} {host}"
        );
    }
    assert_eq!(
        apple::version_min_flag("10.12"),
        "-mmacosx-version-min=10.12"
    );
}
