//! The viewer draws the derive's errors as the compiler does: each error
//! it shows for a file of rejected items is found, line for line, in what
//! the real compiler prints for that file.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

const FIXTURE: &str = "tests/golden/rejected.rs";

/// The newest `libvexil-*.rlib` beside this test binary: cargo builds the
/// dev-dependency there, and stale builds leave older ones.
fn vexil_rlib(deps: &Path) -> PathBuf {
    let newest = fs::read_dir(deps)
        .expect("the deps directory lists")
        .filter_map(|entry| {
            let path = entry.ok()?.path();
            let name = path.file_name()?.to_str()?;
            let is_vexil = name.starts_with("libvexil-") && name.ends_with(".rlib");
            is_vexil.then(|| Some((path.metadata().ok()?.modified().ok()?, path)))?
        })
        .max_by_key(|(modified, _)| *modified);
    newest.expect("vexil is a dev-dependency").1
}

fn compiler_errors() -> String {
    let exe = env::current_exe().unwrap();
    let deps = exe.parent().unwrap();
    let mut dependency = OsString::from("dependency=");
    dependency.push(deps);
    let mut extern_vexil = OsString::from("vexil=");
    extern_vexil.push(vexil_rlib(deps));
    let output = Command::new(env::var_os("RUSTC").unwrap_or_else(|| "rustc".into()))
        .current_dir(env!("CARGO_MANIFEST_DIR"))
        .args(["--edition=2021", "--crate-type=lib", "--emit=metadata"])
        .args([
            "--error-format=human",
            "--color=never",
            "--crate-name=rejected",
        ])
        .arg("--out-dir")
        .arg(Path::new(env!("CARGO_TARGET_TMPDIR")).join("rustc"))
        .arg("-L")
        .arg(dependency)
        .arg("--extern")
        .arg(extern_vexil)
        .arg(FIXTURE)
        .output()
        .expect("the compiler runs");
    assert!(!output.status.success(), "the fixture's items are rejected");
    String::from_utf8(output.stderr).unwrap()
}

fn viewer_errors() -> Vec<String> {
    let output = Command::new(env!("CARGO_BIN_EXE_vexil-expand"))
        .current_dir(env!("CARGO_MANIFEST_DIR"))
        .args(["--no-rustfmt", FIXTURE])
        .output()
        .expect("the viewer runs");
    let shown = String::from_utf8(output.stdout).unwrap();
    // An error runs from its `error:` line to its last caret line.
    let mut errors = Vec::new();
    let mut current: Option<String> = None;
    for line in shown.lines() {
        if line.starts_with("error: ") {
            current = Some(String::new());
        } else if line.starts_with("//") {
            errors.extend(current.take());
        }
        if let Some(error) = &mut current {
            error.push_str(line);
            error.push('\n');
        }
    }
    errors.extend(current);
    errors
}

#[test]
fn each_error_reads_as_the_compiler_prints_it() {
    let compiler = compiler_errors();
    let shown = viewer_errors();
    assert_eq!(
        shown.len(),
        4,
        "one error for each rejected item: {shown:?}"
    );
    for error in shown {
        assert!(
            compiler.contains(&error),
            "the compiler does not print\n{error}\nbut\n{compiler}"
        );
    }
}
