//! Compiles every fixture with the real compiler: those under `fail/` must
//! be rejected with exactly the errors recorded beside them, those under
//! `pass/` must compile without errors or warnings; so must those under
//! `fail_without_std/` and `pass_without_std/`, against the runtime built
//! without its `std` feature. See `harness` for the
//! record format and for blessing.

mod harness;

use harness::Expect;
use std::path::{Path, PathBuf};

fn fixtures(dir: &str) -> PathBuf {
    Path::new(env!("CARGO_MANIFEST_DIR")).join(dir)
}

#[test]
fn fail_fixtures_report_the_recorded_errors() {
    harness::check_dir(&fixtures("fail"), Expect::Errors);
}

/// What a crate that turns vexil's default `std` feature off is told.
#[test]
fn fail_fixtures_without_std_report_the_recorded_errors() {
    harness::check_dir_without_std(&fixtures("fail_without_std"), Expect::Errors);
}

#[test]
fn pass_fixtures_compile_cleanly() {
    harness::check_dir(&fixtures("pass"), Expect::Clean);
}

#[test]
fn pass_fixtures_without_std_compile_cleanly() {
    harness::check_dir_without_std(&fixtures("pass_without_std"), Expect::Clean);
}

/// Items nested as deep as the compiler itself takes, with its default
/// stack and with 4 MiB: each must expand, and past what the derive reads,
/// fail with one error instead of a crash.
#[test]
fn deeply_nested_items_expand() {
    const MIB_4: Option<usize> = Some(4 << 20);
    let nest = |depth: usize, open: &str, inner: &str, close: &str| {
        format!("{}{inner}{}", open.repeat(depth), close.repeat(depth))
    };
    let field = |ty: String| {
        "#![allow(dead_code, unused_parens)]\n#![recursion_limit = \"8192\"]\n\
         #[derive(vexil::Error, Debug)]\n#[error(\"deep\")]\n"
            .to_owned()
            + &format!("struct Deep {{ field: {ty} }}\nfn main() {{}}\n")
    };
    let fmt_path = |ty: String| {
        "#![allow(dead_code)]\n#![recursion_limit = \"8192\"]\n\
         fn render<T>(_: &mut std::fmt::Formatter) -> std::fmt::Result { Ok(()) }\n\
         #[derive(vexil::Error, Debug)]\n"
            .to_owned()
            + &format!("enum Deep {{\n#[error(fmt = render::<{ty}>)]\nVariant }}\nfn main() {{}}\n")
    };
    let cases = [
        ("parens", field(nest(7531, "(", "u8", ")")), None, ""),
        ("parens_4mib", field(nest(4500, "(", "u8", ")")), MIB_4, ""),
        ("options", field(nest(3375, "Option<", "u8", ">")), None, ""),
        (
            "options_4mib",
            field(nest(1500, "Option<", "u8", ">")),
            MIB_4,
            "",
        ),
        (
            "fmt_path",
            fmt_path(nest(3500, "Option<", "u8", ">")),
            None,
            "",
        ),
        (
            "fmt_path_4mib",
            fmt_path(nest(1500, "Option<", "u8", ">")),
            MIB_4,
            "",
        ),
        // The compiler leaves a helper attribute unparsed, so it can hold
        // more than the derive reads.
        (
            "fmt_path_too_deep",
            fmt_path(nest(17000, "Option<", "u8", ">")),
            None,
            "error: nested too deeply\n  --> 6:24..6:114718\n",
        ),
    ];
    let fixtures: Vec<harness::Generated> = cases
        .into_iter()
        .map(|(name, source, stack, errors)| harness::Generated {
            name: name.to_owned(),
            source,
            stack,
            errors,
        })
        .collect();
    harness::check_generated(&fixtures);
}
