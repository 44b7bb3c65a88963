//! Compiles every fixture with the real compiler: those under `fail/` must
//! be rejected with exactly the errors recorded beside them, those under
//! `pass/` must compile without errors or warnings. See `harness` for the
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

#[test]
fn pass_fixtures_compile_cleanly() {
    harness::check_dir(&fixtures("pass"), Expect::Clean);
}
