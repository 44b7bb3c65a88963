#!/usr/bin/env bash
# Runs every test: the engine's unit tests built with g++, with clang++ and
# under the sanitizers, then the cargo tests (which build the engine inside
# the proc macro, as users do) with each supported compiler installed, and
# the build script under users' settings.
# Last the runtime without std, and the tests that need nightly.
#
# Each stage runs even when an earlier one failed and prints one line; its
# full output goes to a log under target/test-logs, and a failed stage shows
# the end of its log. A stage is a function run with `stage NAME FUNCTION`;
# a check that cannot run says so with `skip NAME REASON`, which counts as
# skipped, or as failed under CI (CI=true), where everything is meant to be
# installed.
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
logs=target/test-logs
rm -rf "$logs"
mkdir -p "$logs"
passed=0
failed=()
skipped=()
skips=$(mktemp)
trap 'rm -f "$skips"' EXIT

# Runs FUNCTION (with ARGS) as stage NAME, its output into the stage's log.
# The subshell is not a condition, so `set -e` holds inside it and the first
# failing command ends the stage.
stage() {
  local name=$1
  shift
  local log
  log=$logs/$(printf '%02d' $((passed + ${#failed[@]} + ${#skipped[@]} + 1)))-$(
    tr -c 'a-zA-Z0-9+\n' - <<<"$name" | tr -s - | sed 's/-$//').log
  : >"$skips"
  local start=$SECONDS
  (
    set -e
    "$@"
  ) >"$log" 2>&1
  local status=$? took=$((SECONDS - start))
  if [[ $status -ne 0 ]]; then
    failed+=("$name")
    printf 'FAILED   %s (%d s), log: %s\n' "$name" "$took" "$log"
    tail -n 40 "$log" | sed 's/^/  | /'
  elif [[ -s $skips ]]; then
    local what
    what=$(paste -sd';' "$skips")
    if [[ ${CI:-} == true ]]; then
      failed+=("$name (skipped under CI: $what)")
      printf 'FAILED   %s (%d s): skipped under CI: %s\n' "$name" "$took" "$what"
    else
      skipped+=("$name: $what")
      printf 'skipped  %s (%d s): %s\n' "$name" "$took" "$what"
    fi
  else
    passed=$((passed + 1))
    printf 'ok       %s (%d s)\n' "$name" "$took"
  fi
}

# Usable inside a stage (which then counts as skipped) or between stages
# (where it counts as a skipped stage); under CI either fails.
skip() {
  if [[ $BASH_SUBSHELL -gt 0 ]]; then
    echo "SKIPPED: $1 ($2)"
    echo "$1 ($2)" >>"$skips"
  elif [[ ${CI:-} == true ]]; then
    failed+=("$1 (skipped under CI: $2)")
    printf 'FAILED   %s: skipped under CI: %s\n' "$1" "$2"
  else
    skipped+=("$1: $2")
    printf 'skipped  %s: %s\n' "$1" "$2"
  fi
}

# Fails fast, naming what is missing, rather than halfway through.
check_tools() {
  local missing=()
  local tool
  for tool in g++ clang++ cmake clang-format; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if command -v cmake >/dev/null; then
    local version
    version=$(cmake --version | sed -n '1s/[^0-9]*\([0-9.]*\).*/\1/p')
    if [[ $(printf '%s\n' 3.21 "$version" | sort -V | head -1) != 3.21 ]]; then
      missing+=("cmake 3.21 or newer (found $version)")
    fi
  fi
  if command -v g++ >/dev/null; then
    echo '#include <gtest/gtest.h>' | g++ -E -x c++ - >/dev/null 2>&1 || missing+=("GoogleTest")
    echo '#include <benchmark/benchmark.h>' | g++ -E -x c++ - >/dev/null 2>&1 ||
      missing+=("Google Benchmark")
  fi
  cargo fmt --version >/dev/null 2>&1 || missing+=("rustfmt")
  cargo clippy --version >/dev/null 2>&1 || missing+=("clippy")
  if [[ ${#missing[@]} -gt 0 ]]; then
    printf 'missing: %s\n' "${missing[@]}"
    echo "install them (bash .ci/run installs the Debian packages) and run again"
    exit 1
  fi
}

formatting_and_lints() {
  cargo fmt --all -- --check
  cargo fmt --manifest-path tests/nightly/Cargo.toml -- --check
  find vexil-derive/engine fuzz -name '*.h' -o -name '*.cc' | xargs clang-format --dry-run -Werror
  # macOS 10.12's C++ library, the oldest a user's build may target, lacks
  # the throwing accessors of optional and variant, <filesystem> and
  # floating-point to_chars; nothing here can check Apple's availability
  # marks, so the engine keeps to forms that never reach them (`.value()`
  # is an optional's, but for the template bindings' own).
  if grep -rnE 'std::(get|visit)\b|bad_(optional|variant)_access|<filesystem>|std::to_chars|\.value\(\)' \
    --include='*.h' --include='*.cc' vexil-derive/engine |
    grep -vE '_test\.cc|_bench\.cc|test_util|binding\.value\(\)'; then
    echo "the engine uses a library feature macOS 10.12 lacks (above)"
    return 1
  fi
  # The Rust files the documentation includes, which no module reaches.
  rustfmt --edition 2021 --check vexil/doc/*.rs vexil/doc/mistakes/*.rs
  # This covers tests/lint, whose manifest turns on clippy::pedantic: derived
  # code must raise no lint in the crate that derives it.
  CARGO_TARGET_DIR=target/gcc cargo clippy --workspace --all-targets -- -D warnings
}

# The engine's sources as one translation unit, the way build.rs compiles
# them: file-local names must not clash.
engine_unit() {
  find vexil-derive/engine -name '*.cc' ! -name '*_test.cc' ! -name '*_bench.cc' \
    ! -name '*test_util*' | sort | sed "s|.*|#include \"$PWD/&\"|"
}

engine_one_unit() {
  engine_unit | g++ -std=c++20 -fsyntax-only -I vexil-derive/engine -x c++ -
}

engine_unit_tests() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
  ctest --preset "$preset" -j "$jobs"
}

# ThreadSanitizer needs clang's runtime for it; eight threads expand the
# fixtures' items at once there.
engine_tsan_tests() {
  if ! echo 'int main() {}' | clang++ -fsanitize=thread -x c++ - -o /dev/null 2>/dev/null; then
    skip "engine unit tests (tsan)" "clang++ cannot link -fsanitize=thread"
    return
  fi
  engine_unit_tests tsan
}

# Fixed seed and runs: the same inputs every time, so it cannot turn red at
# random. The long run is `bash tools/fuzz.sh long`.
fuzz_bounded() {
  if ! command -v clang++-14 >/dev/null || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
    skip "bounded fuzzing" "clang-14 and libclang-rt-14-dev (libFuzzer) not installed"
    return
  fi
  bash tools/fuzz.sh check
}

# Windows with the GNU toolchain: the engine and its unit tests built by
# MinGW-w64 (GoogleTest from Debian's sources) and run under wine.
engine_windows_gnu() {
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null ||
    [[ ! -d /usr/src/googletest ]]; then
    skip "engine for Windows (GNU)" "MinGW-w64 g++, wine or GoogleTest's sources not installed"
    return
  fi
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw -j "$jobs" >/dev/null
  WINEDEBUG=-all wine build/mingw/engine_tests.exe
}

# The engine builds without a warning for Windows, with MinGW-w64's g++ and
# with clang's MinGW target, which finds MinGW's headers by itself.
engine_windows_warnings() {
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v clang++-19 >/dev/null; then
    skip "engine warnings for Windows" "MinGW-w64 g++ or clang 19 not installed"
    return
  fi
  local unit
  unit=$(engine_unit)
  local cxx
  for cxx in x86_64-w64-mingw32-g++-posix "clang++-19 --target=x86_64-w64-mingw32"; do
    echo "$cxx"
    # shellcheck disable=SC2086 # the target flag is a word of its own
    $cxx -std=c++20 -Wall -Wextra -Werror -I vexil-derive/engine -x c++ -c - -o /dev/null <<<"$unit"
  done
}

# The compilers the engine supports, oldest first: the distributions' g++
# 11 and clang 13, the machine's own g++ (12) and clang++ (14), and clang 19.
# Each builds in a target directory of its own.
compilers=(g++-11:target/g++-11 g++:target/gcc clang++-13:target/clang-13
  clang++:target/clang clang++-19:target/clang-19)

cargo_tests() {
  local cxx=$1 dir=$2
  "$cxx" --version | head -1
  CXX=$cxx CARGO_TARGET_DIR=$dir cargo test --workspace
}

# The build script under users' settings: flags, compilers, cross builds.
build_script_cases() {
  bash tools/build-cases.sh
}

runtime_without_std() {
  CARGO_TARGET_DIR=target/gcc cargo build -p vexil --no-default-features
  CARGO_TARGET_DIR=target/gcc cargo clippy -p vexil --no-default-features --all-targets -- -D warnings
  # Only the unit tests: the doctests are written for the default features.
  CARGO_TARGET_DIR=target/gcc cargo test -p vexil --no-default-features --lib
}

# Prints the code block after the line `<!-- MARKER -->` of a markdown file,
# without rustdoc's hidden lines (or, with `unhide`, with them shown).
doc_block() {
  awk -v marker="<!-- $2 -->" -v unhide="${3:-}" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside && (/^# / || /^#$/) { if (unhide) print substr($0, 3); next }
    inside { print }' "$1"
}

# The derive's documentation shows what it generates for a struct and an
# enum; the viewer, which runs the same engine, must print the same tokens
# (compared without whitespace, as only the layout may differ).
documented_expansions() {
  local doc=vexil/doc/derive.md shape input shown generated
  input=$(mktemp --suffix=.rs)
  for shape in struct enum; do
    doc_block "$doc" "expansion input: $shape" unhide >"$input"
    shown=$(doc_block "$doc" "expansion: $shape")
    generated=$(CARGO_TARGET_DIR=target/gcc cargo run --quiet -p vexil-expand -- "$input" |
      grep -v '^//')
    if [[ $(tr -d ' \n' <<<"$shown") != "$(tr -d ' \n' <<<"$generated")" ]]; then
      printf 'the %s expansion in %s is not what the derive generates:\n%s\n' \
        "$shape" "$doc" "$generated"
      rm -f "$input"
      return 1
    fi
  done
  rm -f "$input"
}

# The doctests ran with the cargo tests (`cargo test --doc` is part of
# `cargo test --workspace`); here the docs must build without a warning under
# every rustdoc lint, and each example must run and print an error chain.
docs_and_examples() {
  RUSTDOCFLAGS="-D warnings -D rustdoc::all" CARGO_TARGET_DIR=target/gcc \
    cargo doc --workspace --no-deps --quiet
  # rustdoc checks where links lead, not the #fragment after them: each one
  # on the derive's page and the crate page must name a heading there.
  local page fragment
  for page in target/gcc/doc/vexil/derive.Error.html target/gcc/doc/vexil/index.html; do
    for fragment in $(grep -o 'href="\(derive\.Error\.html\)\?#[a-z0-9-]\+"' "$page" |
      sed 's/.*#\(.*\)"/\1/' | sort -u); do
      grep -q "id=\"$fragment\"" target/gcc/doc/vexil/derive.Error.html "$page" ||
        { echo "$page links to #$fragment, which no heading has"; return 1; }
    done
  done
  documented_expansions
  local example name output
  for example in vexil/examples/*.rs; do
    name=$(basename "$example" .rs)
    echo "example $name"
    output=$(CARGO_TARGET_DIR=target/gcc cargo run --quiet -p vexil --example "$name" 2>&1)
    if ! grep -q '^  caused by: ' <<<"$output"; then
      printf 'example %s printed no error chain:\n%s\n' "$name" "$output"
      return 1
    fi
  done
}

# Both crates packaged as the registry would receive them, built and tested
# from the unpacked packages (in target/package-check).
package_check() {
  bash tools/package-check.sh
}

# provide() and core::error::Request need an unstable feature, which the
# runtime detects on nightly.
nightly_tests() {
  if ! cargo +nightly --version >/dev/null 2>&1; then
    skip "nightly tests" "no nightly toolchain installed"
    return
  fi
  CARGO_TARGET_DIR=target/nightly cargo +nightly clippy -p vexil --all-targets -- -D warnings
  CARGO_TARGET_DIR=target/nightly cargo +nightly clippy --manifest-path tests/nightly/Cargo.toml \
    --all-targets -- -D warnings
  CARGO_TARGET_DIR=target/nightly cargo +nightly test --manifest-path tests/nightly/Cargo.toml
}

check_tools

stage "formatting and lints" formatting_and_lints
stage "engine as one translation unit" engine_one_unit
for preset in default clang sanitize; do
  stage "engine unit tests ($preset)" engine_unit_tests "$preset"
done
stage "engine unit tests (tsan)" engine_tsan_tests
stage "engine for Windows (MinGW-w64, run under wine)" engine_windows_gnu
stage "engine warnings for Windows (MinGW-w64 g++, clang 19)" engine_windows_warnings
stage "bounded fuzzing (wire format and lexer, ASan+UBSan)" fuzz_bounded
for entry in "${compilers[@]}"; do
  cxx=${entry%%:*}
  if command -v "$cxx" >/dev/null; then
    stage "cargo tests (engine built with $cxx)" cargo_tests "$cxx" "${entry#*:}"
  else
    skip "cargo tests (engine built with $cxx)" "$cxx is not installed"
  fi
done
stage "build script under users' settings" build_script_cases
stage "documentation and examples" docs_and_examples
stage "packages as published" package_check
stage "runtime without std" runtime_without_std
stage "nightly: provide() and backtraces" nightly_tests

echo
for name in "${failed[@]}"; do
  echo "FAILED: $name"
done
for name in "${skipped[@]}"; do
  echo "SKIPPED: $name"
done
echo "$passed passed, ${#failed[@]} failed, ${#skipped[@]} skipped (logs in $logs)"
[[ ${#failed[@]} -eq 0 ]]
