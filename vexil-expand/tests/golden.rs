//! Golden tests: the viewer's output, in its own layout, for input files
//! of every shape the derive generates, a rejected item and real-file
//! syntax. Bless new expectations with `VEXIL_BLESS=1 cargo test -p vexil-expand`.

use std::path::Path;
use std::process::{Command, Output};

/// Each golden file's name, and whether the viewer succeeds on it: it
/// fails only on a file it cannot read or lex.
const CASES: &[(&str, bool)] = &[
    ("struct_with_source", true),
    ("tuple_struct", true),
    ("unit_struct", true),
    ("transparent", true),
    ("fmt_path", true),
    ("enum_variants", true),
    ("generic", true),
    ("rejected", true),
    ("unparsed", true),
    ("real_file", true),
    ("paths", true),
    ("none", true),
    ("lex_error", false),
];

fn run(args: &[&str], configure: impl FnOnce(&mut Command)) -> Output {
    let mut cmd = Command::new(env!("CARGO_BIN_EXE_vexil-expand"));
    cmd.args(args).current_dir(env!("CARGO_MANIFEST_DIR"));
    configure(&mut cmd);
    cmd.output().expect("the viewer runs")
}

fn stdout(output: &Output) -> String {
    String::from_utf8(output.stdout.clone()).expect("the viewer writes UTF-8")
}

fn input(name: &str) -> String {
    format!("tests/golden/{name}.rs")
}

#[test]
fn output_matches_the_golden_files() {
    let bless = std::env::var_os("VEXIL_BLESS").is_some();
    let mut failures = Vec::new();
    for &(name, succeeds) in CASES {
        let output = run(&["--no-rustfmt", &input(name)], |_| {});
        let shown = stdout(&output);
        if output.status.success() != succeeds {
            failures.push(format!(
                "{name}: exit status {}, stderr {}",
                output.status,
                String::from_utf8_lossy(&output.stderr)
            ));
        }
        let golden = Path::new(env!("CARGO_MANIFEST_DIR"))
            .join("tests/golden")
            .join(format!("{name}.out"));
        if bless {
            std::fs::write(&golden, &shown).expect("the golden file is writable");
            continue;
        }
        let expected = std::fs::read_to_string(&golden).unwrap_or_default();
        if shown != expected {
            failures.push(format!(
                "{name}: the output differs from {}:\n{shown}",
                golden.display()
            ));
        }
    }
    assert!(failures.is_empty(), "{}", failures.join("\n\n"));
}

#[test]
fn the_environment_variable_keeps_the_own_layout_too() {
    let flag = run(&["--no-rustfmt", &input("enum_variants")], |_| {});
    let env = run(&[&input("enum_variants")], |c| {
        c.env("VEXIL_EXPAND_NO_RUSTFMT", "1");
    });
    assert_eq!(stdout(&env), stdout(&flag));
}

#[test]
fn without_rustfmt_on_the_path_the_own_layout_is_shown() {
    let own = run(&["--no-rustfmt", &input("generic")], |_| {});
    let no_path = run(&[&input("generic")], |c| {
        c.env("PATH", "").env_remove("VEXIL_EXPAND_NO_RUSTFMT");
    });
    assert!(no_path.status.success());
    assert_eq!(stdout(&no_path), stdout(&own));
}

#[test]
fn rustfmt_formats_the_code_when_it_is_there() {
    let present = Command::new("rustfmt").arg("--version").output();
    if !present.is_ok_and(|o| o.status.success()) {
        // Under CI everything is meant to be installed.
        assert!(
            std::env::var("CI").as_deref() != Ok("true"),
            "no rustfmt on the PATH"
        );
        eprintln!("SKIPPED: no rustfmt on the PATH");
        return;
    }
    let own = stdout(&run(&["--no-rustfmt", &input("generic")], |_| {}));
    let formatted = run(&[&input("generic")], |c| {
        c.env_remove("VEXIL_EXPAND_NO_RUSTFMT");
    });
    assert!(formatted.status.success());
    let formatted = stdout(&formatted);
    // rustfmt puts a where clause on lines of its own, which ours does not.
    assert_ne!(formatted, own);
    assert!(formatted.contains("\nwhere\n"), "{formatted}");
    assert!(
        formatted.starts_with("// #[derive(Error)] on struct Failed"),
        "{formatted}"
    );
}

#[test]
fn usage_errors_are_reported() {
    let latin1 = Path::new(env!("CARGO_TARGET_TMPDIR")).join("latin1.rs");
    std::fs::write(&latin1, b"// gr\xf6\xdfe\n").expect("the scratch file is writable");
    let latin1 = latin1.to_str().expect("a UTF-8 path");
    let not_utf8 = format!("{latin1} is not UTF-8");
    let cases: &[(&[&str], &str)] = &[
        (&[], "usage: vexil-expand"),
        (&["--frobnicate", "x.rs"], "unknown option --frobnicate"),
        (
            &["tests/golden/no_such_file.rs"],
            "cannot read tests/golden/no_such_file.rs",
        ),
        (&[latin1], &not_utf8),
    ];
    for (args, message) in cases {
        let output = run(args, |_| {});
        assert!(!output.status.success(), "{args:?}");
        let stderr = String::from_utf8_lossy(&output.stderr);
        assert!(stderr.contains(message), "{args:?}: {stderr}");
    }
}

// A golden file left out of `CASES` would never be checked.
#[test]
fn every_golden_input_is_a_case() {
    let dir = Path::new(env!("CARGO_MANIFEST_DIR")).join("tests/golden");
    for entry in std::fs::read_dir(&dir).expect("the golden files list") {
        let path = entry.expect("a directory entry").path();
        let Some(stem) = path.file_stem().and_then(|s| s.to_str()) else {
            continue;
        };
        assert!(
            CASES.iter().any(|&(name, _)| name == stem),
            "{} is in no case",
            path.display()
        );
    }
}
