//! A command-line tool's errors: `sum FILE...` adds up the numbers in the
//! files, one per line, and on failure prints the error and its causes.
//!
//! `cargo run --example cli_tool -- FILE...` sums your files; without files
//! it sums a few of its own, which show each error.

use std::error::Error;
use std::fs;
use std::io;
use std::num::ParseIntError;
use std::path::{Path, PathBuf};
use std::process::ExitCode;

/// Everything `sum` can fail at.
#[derive(vexil::Error, Debug)]
enum SumError {
    #[error("no files given; usage: sum FILE...")]
    Usage,
    #[error("cannot read {path}")]
    Read {
        path: PathBuf,
        #[source]
        cause: io::Error,
    },
    #[error("{path}:{line}: not a number")]
    Parse {
        path: PathBuf,
        line: usize,
        #[source]
        cause: ParseIntError,
    },
    #[error("the sum is over {}", u64::MAX)]
    Overflow,
}

fn sum_file(path: &Path) -> Result<u64, SumError> {
    let text = fs::read_to_string(path).map_err(|cause| SumError::Read {
        path: path.to_owned(),
        cause,
    })?;
    let mut total: u64 = 0;
    for (index, line) in text.lines().enumerate() {
        let number: u64 = line.trim().parse().map_err(|cause| SumError::Parse {
            path: path.to_owned(),
            line: index + 1,
            cause,
        })?;
        total = total.checked_add(number).ok_or(SumError::Overflow)?;
    }
    Ok(total)
}

fn sum(files: &[PathBuf]) -> Result<u64, SumError> {
    if files.is_empty() {
        return Err(SumError::Usage);
    }
    let mut total: u64 = 0;
    for file in files {
        total = total
            .checked_add(sum_file(file)?)
            .ok_or(SumError::Overflow)?;
    }
    Ok(total)
}

/// The error, then each of its causes: the chain `source()` walks.
fn report(error: &dyn Error) {
    eprintln!("error: {error}");
    let mut cause = error.source();
    while let Some(error) = cause {
        eprintln!("  caused by: {error}");
        cause = error.source();
    }
}

fn run(files: &[PathBuf]) -> ExitCode {
    match sum(files) {
        Ok(total) => {
            println!("{total}");
            ExitCode::SUCCESS
        }
        Err(error) => {
            report(&error);
            ExitCode::FAILURE
        }
    }
}

/// Sums files written for the purpose, in a directory of its own, one run
/// per error it can meet.
fn demonstrate() -> io::Result<()> {
    let home = std::env::current_dir()?;
    let dir = std::env::temp_dir().join(format!("vexil-cli-tool-{}", std::process::id()));
    fs::create_dir_all(&dir)?;
    std::env::set_current_dir(&dir)?;
    fs::write("good.txt", "1\n2\n39\n")?;
    fs::write("bad.txt", "4\nfive\n")?;
    fs::write("big.txt", format!("{}\n1\n", u64::MAX))?;
    let runs: [&[&str]; 5] = [
        &["good.txt"],
        &[],
        &["good.txt", "missing.txt"],
        &["good.txt", "bad.txt"],
        &["big.txt"],
    ];
    for files in runs {
        eprintln!("$ sum {}", files.join(" "));
        let files: Vec<PathBuf> = files.iter().map(PathBuf::from).collect();
        run(&files);
    }
    std::env::set_current_dir(home)?;
    fs::remove_dir_all(&dir)
}

fn main() -> ExitCode {
    let files: Vec<PathBuf> = std::env::args_os().skip(1).map(PathBuf::from).collect();
    if !files.is_empty() {
        return run(&files);
    }
    match demonstrate() {
        Ok(()) => ExitCode::SUCCESS,
        Err(error) => {
            report(&error);
            ExitCode::FAILURE
        }
    }
}
