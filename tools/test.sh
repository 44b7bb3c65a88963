#!/usr/bin/env bash
# Runs every test: the engine's unit tests built with g++, with clang++ and
# under the sanitizers, then the cargo tests (which build the engine inside
# the proc macro, as users do) with each compiler.
# Last the runtime without std, and the tests that need nightly.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

echo "== formatting and lints"
cargo fmt --all -- --check
cargo fmt --manifest-path tests/nightly/Cargo.toml -- --check
find vexil-derive/engine -name '*.h' -o -name '*.cc' | xargs clang-format --dry-run -Werror
# This covers tests/lint, whose manifest turns on clippy::pedantic: derived
# code must raise no lint in the crate that derives it.
CARGO_TARGET_DIR=target/gcc cargo clippy --workspace --all-targets -- -D warnings

# build.rs may put any of the engine's files in one translation unit:
# file-local names must not clash.
echo "== engine as one translation unit"
find vexil-derive/engine -name '*.cc' ! -name '*_test.cc' ! -name '*_bench.cc' \
  ! -name '*test_util*' | sort | sed "s|.*|#include \"$PWD/&\"|" |
  g++ -std=c++20 -fsyntax-only -I vexil-derive/engine -x c++ -

for preset in default clang sanitize; do
  echo "== engine unit tests ($preset)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
  ctest --preset "$preset" -j "$jobs"
done

echo "== cargo tests (engine built with g++)"
CXX=g++ CARGO_TARGET_DIR=target/gcc cargo test --workspace
echo "== cargo tests (engine built with clang++)"
CXX=clang++ CARGO_TARGET_DIR=target/clang cargo test --workspace

echo "== runtime without std"
CARGO_TARGET_DIR=target/gcc cargo build -p vexil --no-default-features
CARGO_TARGET_DIR=target/gcc cargo clippy -p vexil --no-default-features --all-targets -- -D warnings
CARGO_TARGET_DIR=target/gcc cargo test -p vexil --no-default-features

# provide() and the runtime's VexilProvide need an unstable feature, which the
# runtime detects and enables on nightly.
echo "== nightly: provide() and backtraces"
if cargo +nightly --version >/dev/null 2>&1; then
  CARGO_TARGET_DIR=target/nightly cargo +nightly clippy -p vexil --all-targets -- -D warnings
  CARGO_TARGET_DIR=target/nightly cargo +nightly clippy --manifest-path tests/nightly/Cargo.toml \
    --all-targets -- -D warnings
  CARGO_TARGET_DIR=target/nightly cargo +nightly test --manifest-path tests/nightly/Cargo.toml
else
  echo "SKIPPED: nightly tests (no nightly toolchain installed)"
fi
