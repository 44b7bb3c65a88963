#!/usr/bin/env bash
# Runs every test: the engine's unit tests built with g++, with clang++ and
# under the sanitizers, then the cargo tests (which build the engine inside
# the proc macro, as users do) with each compiler.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

echo "== formatting and lints"
cargo fmt --all -- --check
find vexil-derive/engine -name '*.h' -o -name '*.cc' | xargs clang-format --dry-run -Werror
CARGO_TARGET_DIR=target/gcc cargo clippy --workspace --all-targets -- -D warnings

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
