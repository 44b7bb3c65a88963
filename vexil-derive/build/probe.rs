//! Checks, before the engine is compiled, that the compiler has the C++20
//! the engine uses and accepts the user's flags, so that either failure is
//! one sentence rather than pages of template errors. Both are syntax-only
//! runs on a few lines: about 10 ms with g++ and 30 ms with clang, ahead of
//! the engine's own compile.

use std::ffi::OsString;
use std::io::Write;
use std::process::Stdio;

use super::toolchain::{supported, Compiler};

/// The C++20 the engine relies on. The library's parts are asked of
/// `<version>`, since including them would cost ten times as much; clang
/// before 17 does not announce `consteval`, so it is used instead.
const CXX20: &str = r#"
#include <version>
static_assert(__cpp_concepts >= 201907L);
static_assert(__cpp_lib_span >= 202002L && __cpp_lib_starts_ends_with >= 201711L);
template <class T>
concept Sized = requires(const T& t) { t.size(); };
struct Name {
  template <unsigned long N>
  consteval Name(const char (&s)[N]) : size(N - 1) {}
  unsigned long size;
};
struct Pair { int a; int b; };
constexpr Pair pair{.a = 1, .b = 2};
static_assert(!Sized<int> && Name("ab").size == 2 && pair.b == 2);
"#;

/// The compiler, with none of the user's flags, has what the engine needs.
pub fn check_cxx20(compiler: &Compiler) -> Result<(), String> {
    let dialect = compiler.dialect;
    let mut args: Vec<OsString> = vec![dialect.cxx20.into()];
    args.extend(dialect.syntax_only.iter().map(OsString::from));
    syntax_check(compiler, &args, CXX20).map_err(|_| {
        format!(
            "vexil-derive cannot build its engine with `{}` ({}), which lacks the C++20 the engine uses: it needs {} (set CXX to one)",
            compiler.name,
            compiler.version,
            supported()
        )
    })
}

/// The compiler builds C++20 with `flags`, the whole command line the
/// engine will be compiled with; `var` named the user's flags among them.
/// Besides flags it rejects, this finds those it accepts but cannot build
/// with, such as a target whose headers are not installed.
pub fn check_flags(compiler: &Compiler, flags: &[OsString], var: &str) -> Result<(), String> {
    let mut args = flags.to_vec();
    args.extend(compiler.dialect.syntax_only.iter().map(OsString::from));
    syntax_check(compiler, &args, CXX20).map_err(|error| {
        // The usual cause: flags meant for a cross build's target.
        let hint = if var == "CXXFLAGS" {
            "; if they are for the target of a cross build, set HOST_CXXFLAGS for the host's compiler, which builds the engine"
        } else {
            ""
        };
        format!(
            "vexil-derive: `{}` fails with the flags in {var}: {error}{hint}",
            compiler.name
        )
    })
}

/// Compiles `source` from standard input; the compiler's first error line
/// when it fails.
fn syntax_check(compiler: &Compiler, args: &[OsString], source: &str) -> Result<(), String> {
    let child = compiler
        .command()
        .args(args)
        .arg("-")
        .stdin(Stdio::piped())
        .stdout(Stdio::null())
        .stderr(Stdio::piped())
        .spawn();
    let mut child = child.map_err(|e| e.to_string())?;
    if let Some(mut stdin) = child.stdin.take() {
        // A compiler that fails on its flags may exit before reading.
        let _ = stdin.write_all(source.as_bytes());
    }
    let output = child.wait_with_output().map_err(|e| e.to_string())?;
    if output.status.success() {
        return Ok(());
    }
    let stderr = String::from_utf8_lossy(&output.stderr);
    let first = stderr
        .lines()
        .find_map(|l| l.split_once("error: ").map(|(_, message)| message))
        .or_else(|| stderr.lines().next())
        .unwrap_or("it failed and said nothing");
    Err(first.trim().to_string())
}
