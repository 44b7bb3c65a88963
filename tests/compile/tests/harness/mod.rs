//! Compiles fixture crates against vexil with the real compiler and checks
//! its verdict.
//!
//! Each fixture is one file, checked on its own as a binary crate of
//! edition 2021 that can name `vexil` (as `cargo check` does: through type
//! checking and lints, without generating code). A fixture that must be
//! rejected has its errors recorded beside it in `<name>.stderr`, one record
//! per error:
//!
//! ```text
//! error[E0277]: the message
//!   --> 3:1..7:2
//! ```
//!
//! with a `-->` line per primary span: the line and column (from 1) of its
//! first character and of the position just past its last one, prefixed by
//! the file name when the span lies outside the fixture. Warnings and notes
//! are not recorded. A fixture that must compile has to do so without
//! errors or warnings.
//!
//! With `VEXIL_BLESS=1` the records are rewritten from what the compiler
//! reports, and records whose fixture is gone are deleted.

mod diagnostic;
mod json;

use diagnostic::{render_all, Diagnostic};
use std::env;
use std::env::consts::{DLL_PREFIX, DLL_SUFFIX};
use std::ffi::OsString;
use std::fs;
use std::io;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::thread;

const BLESS_HINT: &str = "VEXIL_BLESS=1 cargo test -p vexil-compile-tests";

/// What the compiler must make of a fixture.
#[derive(Clone, Copy, PartialEq)]
pub enum Expect {
    /// Rejected, with exactly the errors recorded in `<name>.stderr`.
    Errors,
    /// Accepted without errors or warnings.
    Clean,
}

/// The compiler and the vexil library that cargo built for this test.
struct Compiler {
    rustc: OsString,
    deps: PathBuf,
    vexil: PathBuf,
    /// Where the compiler writes its output, one directory per fixture.
    scratch: PathBuf,
}

impl Compiler {
    /// Uses `RUSTC` or else `rustc` from the path, as cargo does, and the
    /// vexil rlib from the deps directory this test binary was built into.
    fn locate() -> Result<Compiler, String> {
        let exe = env::current_exe().map_err(|e| format!("cannot find the test binary: {e}"))?;
        let deps = exe
            .parent()
            .ok_or("the test binary has no directory")?
            .to_path_buf();
        Ok(Compiler {
            rustc: env::var_os("RUSTC").unwrap_or_else(|| "rustc".into()),
            vexil: newest_rlib(&deps, "vexil")?,
            deps,
            scratch: Path::new(env!("CARGO_TARGET_TMPDIR")).join("fixtures"),
        })
    }

    /// The same compiler with the vexil runtime built anew without its
    /// default `std` feature, as a crate with `default-features = false`
    /// gets it, into a directory of `name`'s own (tests may run at once):
    /// metadata is all that checking a fixture needs.
    fn without_std(&self, name: &str) -> Result<Compiler, String> {
        let out_dir = self.scratch.join(format!("runtime-without-std-{name}"));
        let derive = newest_artifact(
            &self.deps,
            &format!("{DLL_PREFIX}vexil_derive-"),
            DLL_SUFFIX,
        )?;
        let runtime = Path::new(env!("CARGO_MANIFEST_DIR")).join("../../vexil/src/lib.rs");
        let output = Command::new(&self.rustc)
            .args(["--edition=2021", "--crate-type=rlib", "--crate-name=vexil"])
            .arg("--emit=metadata")
            .arg("-L")
            .arg(prefixed("dependency=", &self.deps))
            .arg("--extern")
            .arg(prefixed("vexil_derive=", &derive))
            .arg("--out-dir")
            .arg(&out_dir)
            .arg(runtime)
            .output()
            .map_err(|e| format!("cannot run {}: {e}", self.rustc.to_string_lossy()))?;
        if !output.status.success() {
            return Err(format!(
                "the runtime without `std` does not build:\n{}",
                String::from_utf8_lossy(&output.stderr)
            ));
        }
        Ok(Compiler {
            rustc: self.rustc.clone(),
            deps: self.deps.clone(),
            vexil: out_dir.join("libvexil.rmeta"),
            scratch: self.scratch.join(format!("without-std-{name}")),
        })
    }

    /// Type-checks `fixture` and returns everything the compiler reported.
    fn diagnostics(&self, fixture: &Path) -> Result<Vec<Diagnostic>, String> {
        self.diagnostics_with_stack(fixture, None)
    }

    /// As `diagnostics`, with the compiler's threads given `stack` bytes.
    fn diagnostics_with_stack(
        &self,
        fixture: &Path,
        stack: Option<usize>,
    ) -> Result<Vec<Diagnostic>, String> {
        let (dir, file) = split_fixture_path(fixture);
        let crate_name = file.trim_end_matches(".rs").replace('-', "_");
        let out_dir = self.scratch.join(format!("{}-{crate_name}", dir_name(dir)));
        let mut command = Command::new(&self.rustc);
        if let Some(stack) = stack {
            command.env("RUST_MIN_STACK", stack.to_string());
        }
        let output = command
            .current_dir(dir)
            .args(["--edition=2021", "--crate-type=bin", "--emit=metadata"])
            .arg("--error-format=json")
            .args(["--crate-name", &crate_name])
            .arg("--out-dir")
            .arg(&out_dir)
            .arg("-L")
            .arg(prefixed("dependency=", &self.deps))
            .arg("--extern")
            .arg(prefixed("vexil=", &self.vexil))
            .arg(file)
            .output()
            .map_err(|e| format!("cannot run {}: {e}", self.rustc.to_string_lossy()))?;
        let stderr = String::from_utf8_lossy(&output.stderr);
        let diagnostics = Diagnostic::parse_all(&stderr)
            .map_err(|text| format!("the compiler printed more than diagnostics:\n{text}"))?;
        if output.status.success() == diagnostics.iter().any(Diagnostic::is_error) {
            return Err(format!(
                "the compiler exited with {} and printed:\n{stderr}",
                output.status
            ));
        }
        Ok(diagnostics)
    }
}

/// Compiles one fixture and checks the compiler's verdict; with `bless`, a
/// rejected fixture's record is rewritten instead of compared.
fn check_fixture(
    compiler: &Compiler,
    fixture: &Path,
    expect: Expect,
    bless: bool,
) -> Result<(), String> {
    let diagnostics = compiler.diagnostics(fixture)?;
    let (_, file) = split_fixture_path(fixture);
    match expect {
        Expect::Errors => {
            let errors = render_all(diagnostics.iter().filter(|d| d.is_error()), file);
            if errors.is_empty() {
                return Err("compiled without errors, but this fixture must be rejected".into());
            }
            check_record(&fixture.with_extension("stderr"), &errors, bless)
        }
        Expect::Clean => {
            let reported = diagnostics
                .iter()
                .filter(|d| d.is_error() || d.is_warning());
            let reported = render_all(reported, file);
            if reported.is_empty() {
                Ok(())
            } else {
                Err(format!(
                    "must compile cleanly, but the compiler reported:\n{reported}"
                ))
            }
        }
    }
}

/// Compares the errors with their record, or with `bless` writes them there.
fn check_record(record: &Path, errors: &str, bless: bool) -> Result<(), String> {
    let expected = match fs::read_to_string(record) {
        Ok(expected) => Some(expected),
        Err(e) if e.kind() == io::ErrorKind::NotFound => None,
        Err(e) => return Err(format!("cannot read {}: {e}", record.display())),
    };
    // Compared by lines, so a checkout's line endings do not matter.
    let matches = expected
        .as_deref()
        .is_some_and(|text| text.lines().eq(errors.lines()));
    if matches {
        return Ok(());
    }
    if bless {
        return fs::write(record, errors)
            .map_err(|e| format!("cannot write {}: {e}", record.display()));
    }
    let name = record.file_name().unwrap_or_default().to_string_lossy();
    match expected {
        None => Err(format!(
            "{name} does not exist; the compiler reported:\n{errors}"
        )),
        Some(expected) => Err(format!(
            "the errors differ from {name} (- recorded, + reported):\n{}",
            diff(&expected, errors)
        )),
    }
}

/// Checks every `*.rs` fixture in `dir` in parallel and panics with one
/// report of all that fail. For rejected fixtures, records without a fixture
/// fail too.
pub fn check_dir(dir: &Path, expect: Expect) {
    let compiler = Compiler::locate().unwrap_or_else(|e| panic!("{e}"));
    check_dir_with(&compiler, dir, expect);
}

/// As `check_dir`, with the runtime built without its `std` feature.
pub fn check_dir_without_std(dir: &Path, expect: Expect) {
    let compiler = Compiler::locate()
        .and_then(|compiler| compiler.without_std(&dir_name(dir)))
        .unwrap_or_else(|e| panic!("{e}"));
    check_dir_with(&compiler, dir, expect);
}

fn check_dir_with(compiler: &Compiler, dir: &Path, expect: Expect) {
    let bless = env::var_os("VEXIL_BLESS").is_some_and(|value| value == "1");
    let fixtures = files_with_extension(dir, "rs");
    assert!(!fixtures.is_empty(), "no fixtures in {}", dir.display());
    let mut failures: Vec<String> = parallel_map(&fixtures, |fixture| {
        let failure = check_fixture(compiler, fixture, expect, bless).err()?;
        Some(format!("{}: {failure}", shown(fixture)))
    })
    .into_iter()
    .flatten()
    .collect();
    let mut summary = format!(
        "{} of {} fixtures in {} failed",
        failures.len(),
        fixtures.len(),
        dir.display()
    );
    if expect == Expect::Errors {
        let orphans = orphaned_records(dir, bless);
        if !orphans.is_empty() {
            summary += &format!(", records without a fixture: {}", orphans.len());
        }
        failures.extend(orphans);
        summary += &format!("; `{BLESS_HINT}` records the errors reported");
    }
    if !failures.is_empty() {
        panic!("{}\n{summary}", failures.join("\n"));
    }
}

/// A fixture made by a test, too large to keep in the repository.
pub struct Generated {
    pub name: String,
    pub source: String,
    /// `RUST_MIN_STACK` for the compiler, when not its default.
    pub stack: Option<usize>,
    /// The record of the errors it must be rejected with; empty when it must
    /// compile cleanly.
    pub errors: &'static str,
}

/// Writes each fixture and checks the compiler's verdict on it, in parallel,
/// and panics with one report of all that fail.
pub fn check_generated(fixtures: &[Generated]) {
    let compiler = Compiler::locate().unwrap_or_else(|e| panic!("{e}"));
    let dir = compiler.scratch.join("generated");
    fs::create_dir_all(&dir).unwrap_or_else(|e| panic!("cannot create {}: {e}", dir.display()));
    let failures: Vec<String> = parallel_map(fixtures, |fixture| {
        let file = format!("{}.rs", fixture.name);
        let path = dir.join(&file);
        let verdict = fs::write(&path, &fixture.source)
            .map_err(|e| format!("cannot write it: {e}"))
            .and_then(|()| compiler.diagnostics_with_stack(&path, fixture.stack))
            .and_then(|diagnostics| {
                let reported = diagnostics
                    .iter()
                    .filter(|d| d.is_error() || d.is_warning());
                let reported = render_all(reported, &file);
                if reported == fixture.errors {
                    Ok(())
                } else {
                    Err(diff(fixture.errors, &reported))
                }
            });
        verdict.err().map(|e| format!("{}: {e}", fixture.name))
    })
    .into_iter()
    .flatten()
    .collect();
    if !failures.is_empty() {
        panic!(
            "{}\n{} of {} generated fixtures failed",
            failures.join("\n"),
            failures.len(),
            fixtures.len()
        );
    }
}

/// Reports each `.stderr` in `dir` whose fixture is gone, or deletes it.
fn orphaned_records(dir: &Path, bless: bool) -> Vec<String> {
    let orphans = files_with_extension(dir, "stderr");
    let orphans = orphans
        .iter()
        .filter(|record| !record.with_extension("rs").exists());
    let mut failures = Vec::new();
    for record in orphans {
        let removed = bless && fs::remove_file(record).is_ok();
        if !removed {
            failures.push(format!(
                "{}: records the errors of a missing fixture",
                shown(record)
            ));
        }
    }
    failures
}

/// The files in `dir` with `extension`, sorted.
fn files_with_extension(dir: &Path, extension: &str) -> Vec<PathBuf> {
    let entries =
        fs::read_dir(dir).unwrap_or_else(|e| panic!("cannot list {}: {e}", dir.display()));
    let mut files: Vec<PathBuf> = entries
        .map(|entry| entry.expect("directory entry").path())
        .filter(|path| path.extension().is_some_and(|e| e == extension))
        .collect();
    files.sort();
    files
}

/// Runs `work` on every item on as many threads as the machine has, and
/// returns the results in the items' order.
fn parallel_map<T: Sync, R: Send>(items: &[T], work: impl Fn(&T) -> R + Sync) -> Vec<R> {
    let next = AtomicUsize::new(0);
    let workers = thread::available_parallelism()
        .map_or(1, |n| n.get())
        .min(items.len());
    let (next, work) = (&next, &work);
    let mut results: Vec<(usize, R)> = thread::scope(|scope| {
        let handles: Vec<_> = (0..workers)
            .map(|_| {
                scope.spawn(move || {
                    let mut done = Vec::new();
                    loop {
                        let index = next.fetch_add(1, Ordering::Relaxed);
                        let Some(item) = items.get(index) else {
                            break done;
                        };
                        done.push((index, work(item)));
                    }
                })
            })
            .collect();
        let joined = handles
            .into_iter()
            .map(|h| h.join().expect("a fixture worker panicked"));
        joined.flatten().collect()
    });
    results.sort_by_key(|(index, _)| *index);
    results.into_iter().map(|(_, result)| result).collect()
}

/// Both texts by lines: the lines between their common start and common end
/// are marked `-` (expected) and `+` (actual), the rest is context.
fn diff(expected: &str, actual: &str) -> String {
    let old: Vec<&str> = expected.lines().collect();
    let new: Vec<&str> = actual.lines().collect();
    let prefix = old.iter().zip(&new).take_while(|(a, b)| a == b).count();
    let rest = old[prefix..].iter().rev().zip(new[prefix..].iter().rev());
    let suffix = rest.take_while(|(a, b)| a == b).count();
    let mut out = String::new();
    let mut push = |mark: &str, lines: &[&str]| {
        for line in lines {
            out.push_str(&format!("{mark}{line}\n"));
        }
    };
    push("  ", &old[..prefix]);
    push("- ", &old[prefix..old.len() - suffix]);
    push("+ ", &new[prefix..new.len() - suffix]);
    push("  ", &old[old.len() - suffix..]);
    out
}

/// The latest `lib<name>-<hash>.rlib` in `deps`: stale builds keep older ones.
fn newest_rlib(deps: &Path, name: &str) -> Result<PathBuf, String> {
    newest_artifact(deps, &format!("lib{name}-"), ".rlib")
}

/// The latest file in `deps` named `<prefix>…<suffix>`.
fn newest_artifact(deps: &Path, prefix: &str, suffix: &str) -> Result<PathBuf, String> {
    let entries = fs::read_dir(deps).map_err(|e| format!("cannot list {}: {e}", deps.display()))?;
    let candidates = entries.filter_map(|entry| {
        let path = entry.ok()?.path();
        let file = path.file_name()?.to_str()?;
        if !(file.starts_with(prefix) && file.ends_with(suffix)) {
            return None;
        }
        Some((path.metadata().ok()?.modified().ok()?, path))
    });
    let newest = candidates.max_by_key(|(modified, _)| *modified);
    newest.map(|(_, path)| path).ok_or_else(|| {
        format!(
            "no {prefix}*{suffix} in {}: the test crate must depend on vexil",
            deps.display()
        )
    })
}

fn split_fixture_path(fixture: &Path) -> (&Path, &str) {
    let dir = fixture.parent().expect("a fixture lives in a directory");
    let file = fixture.file_name().and_then(|f| f.to_str());
    (dir, file.expect("fixture names are UTF-8"))
}

fn dir_name(dir: &Path) -> String {
    dir.file_name()
        .unwrap_or_default()
        .to_string_lossy()
        .into_owned()
}

/// A fixture as `<directory>/<file>`, the way reports name it.
fn shown(path: &Path) -> String {
    let (dir, file) = split_fixture_path(path);
    format!("{}/{file}", dir_name(dir))
}

fn prefixed(prefix: &str, path: &Path) -> OsString {
    let mut arg = OsString::from(prefix);
    arg.push(path);
    arg
}

#[test]
fn diff_marks_only_the_lines_that_changed() {
    let cases = [
        ("a\nb\nc\n", "a\nx\nc\n", "  a\n- b\n+ x\n  c\n"),
        ("a\n", "a\nb\n", "  a\n+ b\n"),
        ("a\nb\n", "b\n", "- a\n  b\n"),
        ("a\na\n", "a\n", "  a\n- a\n"),
        ("", "a\n", "+ a\n"),
    ];
    for (expected, actual, shown) in cases {
        assert_eq!(diff(expected, actual), shown, "{expected:?} -> {actual:?}");
    }
}

/// A fresh directory `name` holding the given fixture files.
#[cfg(test)]
fn fixture_dir(name: &str, files: &[(&str, &str)]) -> PathBuf {
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR"))
        .join("harness")
        .join(name);
    let _ = fs::remove_dir_all(&dir);
    fs::create_dir_all(&dir).unwrap();
    for (file, text) in files {
        fs::write(dir.join(file), text).unwrap();
    }
    dir
}

#[test]
fn records_blesses_and_compares_the_errors_of_a_rejected_fixture() {
    let compiler = Compiler::locate().unwrap();
    let dir = fixture_dir(
        "rejected",
        &[("mismatch.rs", "fn main() {\n    let _: u32 = \"a\";\n}\n")],
    );
    let fixture = dir.join("mismatch.rs");
    let record = dir.join("mismatch.stderr");
    let errors = "error[E0308]: mismatched types\n  --> 2:18..2:21\n";

    let missing = check_fixture(&compiler, &fixture, Expect::Errors, false).unwrap_err();
    assert_eq!(
        missing,
        format!("mismatch.stderr does not exist; the compiler reported:\n{errors}")
    );
    assert!(!record.exists());

    check_fixture(&compiler, &fixture, Expect::Errors, true).unwrap();
    assert_eq!(fs::read_to_string(&record).unwrap(), errors);
    check_fixture(&compiler, &fixture, Expect::Errors, false).unwrap();

    fs::write(
        &record,
        "error[E0308]: mismatched types\r\n  --> 2:18..2:21\r\n",
    )
    .unwrap();
    check_fixture(&compiler, &fixture, Expect::Errors, false).unwrap();

    fs::write(&record, "error[E0308]: mismatched types\n  --> 2:1..2:21\n").unwrap();
    let differs = check_fixture(&compiler, &fixture, Expect::Errors, false).unwrap_err();
    assert_eq!(
        differs,
        "the errors differ from mismatch.stderr (- recorded, + reported):\n  \
         error[E0308]: mismatched types\n-   --> 2:1..2:21\n+   --> 2:18..2:21\n"
    );
}

#[test]
fn each_expectation_rejects_the_other_verdict() {
    let compiler = Compiler::locate().unwrap();
    let dir = fixture_dir(
        "verdicts",
        &[
            // Also shows that fixtures reach vexil and its derive.
            (
                "uses_vexil.rs",
                "fn main() {\n    let _: Option<&dyn vexil::__private::Error> = None;\n}\n",
            ),
            ("unused.rs", "fn main() {\n    let x = 1;\n}\n"),
        ],
    );
    let check = |file: &str, expect| check_fixture(&compiler, &dir.join(file), expect, true);
    assert_eq!(check("uses_vexil.rs", Expect::Clean), Ok(()));
    assert_eq!(
        check("uses_vexil.rs", Expect::Errors),
        Err("compiled without errors, but this fixture must be rejected".into())
    );
    assert!(!dir.join("uses_vexil.stderr").exists());
    assert_eq!(
        check("unused.rs", Expect::Clean),
        Err("must compile cleanly, but the compiler reported:\n\
             warning[unused_variables]: unused variable: `x`\n  --> 2:9..2:10\n"
            .into())
    );
}

#[test]
fn records_without_a_fixture_are_reported_or_blessed_away() {
    let dir = fixture_dir(
        "orphans",
        &[("kept.rs", ""), ("kept.stderr", ""), ("gone.stderr", "")],
    );
    assert_eq!(
        orphaned_records(&dir, false),
        ["orphans/gone.stderr: records the errors of a missing fixture"]
    );
    assert!(orphaned_records(&dir, true).is_empty());
    assert!(!dir.join("gone.stderr").exists() && dir.join("kept.stderr").exists());
}

#[test]
fn parallel_map_keeps_the_order_of_the_items() {
    let items: Vec<u32> = (0..100).collect();
    let doubled: Vec<u32> = items.iter().map(|n| n * 2).collect();
    assert_eq!(parallel_map(&items, |n| n * 2), doubled);
    assert!(parallel_map(&[] as &[u32], |n| *n).is_empty());
}
