//! The host's C++ toolchain: which compiler builds the engine and which C++
//! runtime the proc macro links.

use std::env;
use std::ffi::OsString;
use std::path::PathBuf;
use std::process::Command;

/// The host's C++ compiler: HOST_CXX, CXX_<host triple>, CXX, then the
/// usual names on PATH.
pub fn find_compiler(host: &str) -> Option<OsString> {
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

/// Links the C++ runtime: statically where the compiler has an archive of
/// libstdc++, since loading the shared one into the compiler costs every
/// crate that uses the derive more than the derive's own work; the shared
/// one otherwise.
pub fn link_cxx_runtime(cxx: &OsString) {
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
