//! Finding and driving the MSVC compiler on a `*-pc-windows-msvc` host, as
//! native build tools do: the compiler `CXX` names first, then a developer
//! prompt's environment, then the latest Visual Studio with the C++ tools,
//! through `vswhere.exe` and that installation's `vcvarsall.bat`. Each
//! decision is a plain function, so that tests on any host can check it;
//! the build script compiles this file only on MSVC hosts.

use std::env;
use std::ffi::OsString;
use std::path::{Path, PathBuf};
use std::process::Command;

use super::toolchain::{command_words, named_tool, Compiler, Dialect, Undone};

/// `cl.exe`'s and `clang-cl`'s spelling of what the build script passes.
pub const CL: Dialect = Dialect {
    name: "cl",
    version_mark: None,
    // Standard C++ exceptions, UTF-8 sources, no banner; `/TP`: `.cc` is
    // not among the suffixes cl.exe takes for C++.
    engine_flags: &["/TP", "/EHsc", "/utf-8", "/nologo", "/DNDEBUG", "/w"],
    cxx20: "/std:c++20",
    opt: "/O1",
    include: "/I",
    syntax_only: &["/Zs", "/TP"],
    compile_only: "/c",
    object: "/Fo",
    object_joined: true,
    object_file: "engine.obj",
    library_file: "vexil_engine.lib",
    // The C++ library comes with the C runtime Rust links.
    links_cxx_runtime: false,
    no_lto: "/GL-",
    // Not asked of an MSVC-style compiler: `undo_flags` below reads its
    // flags, and it links no C++ library of its own.
    fat_lto: None,
    no_sanitize: "",
    find_library: "",
    choose_library: None,
    supported: "Visual Studio 2019 16.10 or newer, or clang-cl 13 or newer",
    undo: undo_flags,
};

/// The component a Visual Studio installation has when it can build C++
/// for x86 and x64.
pub const VC_TOOLS: &str = "Microsoft.VisualStudio.Component.VC.Tools.x86.x64";

/// What to install when no compiler is found.
pub const INSTALL_HINT: &str = "install Visual Studio or the Build Tools for Visual Studio with the \"Desktop development with C++\" workload, or set CXX to cl.exe or clang-cl";

/// Where the Visual Studio installer puts `vswhere.exe`, whichever
/// installation it manages: under `%ProgramFiles(x86)%`, or `%ProgramFiles%`
/// on a system without the x86 folder.
pub fn vswhere_path(
    program_files_x86: Option<OsString>,
    program_files: Option<OsString>,
) -> Option<PathBuf> {
    let root = program_files_x86.or(program_files)?;
    Some(
        Path::new(&root)
            .join("Microsoft Visual Studio")
            .join("Installer")
            .join("vswhere.exe"),
    )
}

/// Asks for the installation path of the newest Visual Studio, prereleases
/// included, that has the C++ tools.
pub fn vswhere_args() -> [&'static str; 9] {
    [
        "-latest",
        "-prerelease",
        "-products",
        "*",
        "-requires",
        VC_TOOLS,
        "-property",
        "installationPath",
        "-utf8",
    ]
}

/// The installation `vswhere` printed: its first non-empty line.
pub fn installation_from(vswhere_output: &str) -> Option<PathBuf> {
    vswhere_output
        .lines()
        .map(str::trim)
        .find(|line| !line.is_empty())
        .map(PathBuf::from)
}

pub fn vcvarsall_path(installation: &Path) -> PathBuf {
    installation
        .join("VC")
        .join("Auxiliary")
        .join("Build")
        .join("vcvarsall.bat")
}

/// `vcvarsall.bat`'s argument for tools that run on and build for `host`.
pub fn vcvars_arch(host: &str) -> Option<&'static str> {
    match host.split('-').next()? {
        "x86_64" => Some("x64"),
        "i686" | "i586" => Some("x86"),
        "aarch64" => Some("arm64"),
        _ => None,
    }
}

/// The command line that runs `vcvarsall.bat` for `arch` and prints the
/// environment it leaves, for `cmd.exe /d /s /c`.
pub fn vcvars_command(vcvarsall: &Path, arch: &str) -> String {
    format!("\"\"{}\" {arch} >nul && set\"", vcvarsall.display())
}

/// The variables a build takes from `vcvarsall.bat`'s environment.
pub const TAKEN_VARS: [&str; 3] = ["PATH", "INCLUDE", "LIB"];

/// `TAKEN_VARS` from the output of `set`, one `NAME=value` a line; Windows
/// names are case-insensitive (`Path` is `PATH`).
pub fn taken_env(set_output: &str) -> Vec<(&'static str, String)> {
    let mut taken = Vec::new();
    for line in set_output.lines() {
        let Some((name, value)) = line.split_once('=') else {
            continue;
        };
        if let Some(var) = TAKEN_VARS.iter().find(|v| v.eq_ignore_ascii_case(name)) {
            taken.push((*var, value.trim_end_matches('\r').to_string()));
        }
    }
    taken
}

/// Whether a developer prompt has set up the compiler: `VCINSTALLDIR` is
/// set and `cl.exe` is on `path`.
pub fn prompt_compiler(vcinstalldir: Option<&OsString>, path: &OsString) -> Option<PathBuf> {
    vcinstalldir?;
    find_cl(path)
}

/// The first `cl.exe` on `path`.
pub fn find_cl(path: &OsString) -> Option<PathBuf> {
    for dir in env::split_paths(path) {
        let cl = dir.join("cl.exe");
        if cl.is_file() {
            return Some(cl);
        }
    }
    None
}

/// Whether `CXX` names clang's MSVC-compatible driver rather than `cl.exe`.
pub fn is_clang_cl(cxx: &Path) -> bool {
    cxx.file_stem()
        .and_then(|stem| stem.to_str())
        .is_some_and(|stem| stem.eq_ignore_ascii_case("clang-cl"))
}

/// The C runtime the engine links: static when the target links the CRT
/// statically (`-C target-feature=+crt-static`, seen by build scripts in
/// `CARGO_CFG_TARGET_FEATURE`), else the DLL, as Rust links it.
pub fn crt_flag(target_features: &str) -> &'static str {
    if target_features.split(',').any(|f| f == "crt-static") {
        "/MT"
    } else {
        "/MD"
    }
}

/// The archiver beside the compiler: `lib.exe` in `cl.exe`'s folder, or
/// `llvm-lib` for `clang-cl`.
pub fn archiver_for(cxx: &Path) -> PathBuf {
    let name = if is_clang_cl(cxx) {
        "llvm-lib.exe"
    } else {
        "lib.exe"
    };
    match cxx.parent() {
        Some(dir) if !dir.as_os_str().is_empty() => dir.join(name),
        _ => PathBuf::from(name),
    }
}

/// `lib.exe`'s arguments that archive `objects` into `lib`.
pub fn archive_args(lib: &Path, objects: &[PathBuf]) -> Vec<OsString> {
    let mut out = OsString::from("/OUT:");
    out.push(lib);
    let mut args = vec![OsString::from("/NOLOGO"), out];
    args.extend(objects.iter().map(|o| o.as_os_str().to_owned()));
    args
}

/// What undoes the user's `flags` that the engine cannot keep, in cl's
/// spelling (`/` or `-` first): whole-program optimisation, whose objects
/// hold no machine code, and a standard older than C++20.
pub fn undo_flags(flags: &[String], dialect: &Dialect) -> Vec<Undone> {
    let mut gl = None;
    let mut std = None;
    for flag in flags {
        let Some(option) = flag.strip_prefix('/').or_else(|| flag.strip_prefix('-')) else {
            continue;
        };
        if option == "GL" {
            gl = Some(flag);
        } else if option == "GL-" {
            gl = None;
        } else if let Some(version) = option.strip_prefix("std:") {
            let current = matches!(version, "c++20" | "c++latest") || version.starts_with("c++23");
            std = if current { None } else { Some(flag) };
        }
    }
    let mut undone = Vec::new();
    if let Some(flag) = gl {
        undone.push(Undone {
            flag: flag.clone(),
            undo: dialect.no_lto,
            why: "whole-program optimisation would leave the engine library without object code",
        });
    }
    if let Some(flag) = std {
        undone.push(Undone {
            flag: flag.clone(),
            undo: dialect.cxx20,
            why: "the engine is C++20",
        });
    }
    undone
}

/// One sentence for an MSVC host without a compiler.
pub fn not_found(host: &str) -> String {
    format!("vexil-derive needs a C++20 compiler to build its engine on {host}: {INSTALL_HINT}")
}

/// The host's compiler, in the order native build tools look for it, with
/// the C runtime that `target_features` asks for.
pub fn find_compiler(host: &str) -> Result<Compiler, String> {
    println!("cargo:rerun-if-env-changed=CARGO_CFG_TARGET_FEATURE");
    let features = env::var("CARGO_CFG_TARGET_FEATURE").unwrap_or_default();
    let mut compiler = if let Some((var, cxx)) = named_tool("CXX", host) {
        let mut words = command_words(&cxx);
        if words.is_empty() {
            return Err(not_found(host));
        }
        println!("cargo:rerun-if-env-changed=INCLUDE");
        let named = Path::new(words.last().unwrap_or(&cxx));
        let mut env = Vec::new();
        if needs_environment(named, env::var_os("INCLUDE").as_ref()) {
            // Without Visual Studio it may still work, or say why not.
            if let Ok((_, _, taken)) = visual_studio(host) {
                env = taken;
            }
        }
        let program = words.remove(0);
        compiler(program, words, format!("from {var}"), env)
    } else if let Some(cl) = from_prompt() {
        let found = "from the developer prompt".to_string();
        compiler(cl.into(), Vec::new(), found, Vec::new())
    } else {
        let (cl, installation, taken) = visual_studio(host)?;
        let found = format!("Visual Studio at {}", installation.display());
        compiler(cl.into(), Vec::new(), found, taken)
    };
    compiler.host_flags.push(crt_flag(&features).to_string());
    Ok(compiler)
}

fn compiler(
    program: OsString,
    leading: Vec<OsString>,
    version: String,
    env: Vec<(&'static str, String)>,
) -> Compiler {
    let mut name = program.to_string_lossy().into_owned();
    for word in &leading {
        name.push(' ');
        name.push_str(&word.to_string_lossy());
    }
    Compiler {
        program,
        leading,
        name,
        version,
        dialect: &CL,
        host_flags: Vec::new(),
        env,
    }
}

fn from_prompt() -> Option<PathBuf> {
    println!("cargo:rerun-if-env-changed=VCINSTALLDIR");
    let vcinstalldir = env::var_os("VCINSTALLDIR");
    prompt_compiler(vcinstalldir.as_ref(), &env::var_os("PATH")?)
}

/// Whether the compiler `CXX` names needs the environment of a Visual
/// Studio installation: outside a developer prompt (no `INCLUDE`) cl.exe
/// finds neither headers nor libraries; clang-cl looks for them itself.
pub fn needs_environment(cxx: &Path, include: Option<&OsString>) -> bool {
    match include {
        Some(include) if !include.is_empty() => false,
        _ => !is_clang_cl(cxx),
    }
}

/// `cl.exe` of the newest Visual Studio with the C++ tools, that
/// installation, and the environment its `vcvarsall.bat` sets for this host.
type Installed = (PathBuf, PathBuf, Vec<(&'static str, String)>);

fn visual_studio(host: &str) -> Result<Installed, String> {
    println!("cargo:rerun-if-env-changed=ProgramFiles(x86)");
    println!("cargo:rerun-if-env-changed=ProgramFiles");
    let vswhere = vswhere_path(
        env::var_os("ProgramFiles(x86)"),
        env::var_os("ProgramFiles"),
    )
    .filter(|path| path.is_file())
    .ok_or_else(|| not_found(host))?;
    let listed = Command::new(&vswhere)
        .args(vswhere_args())
        .output()
        .map_err(|e| format!("vexil-derive cannot run {}: {e}", vswhere.display()))?;
    let installation = installation_from(&String::from_utf8_lossy(&listed.stdout))
        .ok_or_else(|| not_found(host))?;
    let vcvarsall = vcvarsall_path(&installation);
    let arch = vcvars_arch(host).ok_or_else(|| {
        format!("vexil-derive cannot set up Visual Studio's tools for the host {host}, whose machine vcvarsall.bat does not name: set CXX to cl.exe or clang-cl")
    })?;
    let mut cmd = Command::new("cmd.exe");
    cmd.args(["/d", "/s", "/c"]);
    raw_arg(&mut cmd, &vcvars_command(&vcvarsall, arch));
    let set = cmd
        .output()
        .map_err(|e| format!("vexil-derive cannot run {}: {e}", vcvarsall.display()))?;
    let taken = taken_env(&String::from_utf8_lossy(&set.stdout));
    let mut cl = None;
    for (var, value) in &taken {
        if *var == "PATH" {
            cl = find_cl(&value.into());
        }
    }
    let Some(cl) = cl.filter(|_| set.status.success()) else {
        return Err(format!(
            "vexil-derive: {} {arch} ({}) set up no cl.exe: {INSTALL_HINT}",
            vcvarsall.display(),
            set.status
        ));
    };
    Ok((cl, installation, taken))
}

/// cmd.exe reads its command line itself, so it gets it unquoted.
#[cfg(windows)]
fn raw_arg(cmd: &mut Command, line: &str) {
    use std::os::windows::process::CommandExt;
    cmd.raw_arg(line);
}

// Lets the tests compile this file on other hosts.
#[cfg(not(windows))]
fn raw_arg(cmd: &mut Command, line: &str) {
    cmd.arg(line);
}

/// Archives `object` into `lib` with the archiver the user named, else the
/// one beside the compiler.
pub fn archive(cxx: &Compiler, host: &str, lib: &Path, object: &Path) -> Result<(), String> {
    let compiler = Path::new(cxx.leading.last().unwrap_or(&cxx.program));
    let (var, ar) = named_tool("AR", host).unwrap_or_else(|| {
        (
            "the compiler's folder".to_string(),
            archiver_for(compiler).into(),
        )
    });
    let output = cxx
        .command(&ar)
        .args(archive_args(lib, &[object.to_path_buf()]))
        .output()
        .map_err(|e| {
            format!(
                "vexil-derive cannot run the archiver `{}` from {var}: {e}",
                ar.to_string_lossy()
            )
        })?;
    if output.status.success() {
        return Ok(());
    }
    // lib.exe reports on stdout.
    let said = String::from_utf8_lossy(&output.stdout);
    Err(format!(
        "vexil-derive: the archiver `{}` from {var} failed ({}): {}",
        ar.to_string_lossy(),
        output.status,
        said.lines().next().unwrap_or("it said nothing")
    ))
}
