#!/usr/bin/env bash
# Checks the two crates as the registry would receive them, offline:
# packages both (cargo builds each from its package, vexil against the
# vexil-derive just packaged), then unpacks the .crate files into a scratch
# workspace where the crates' unit tests, vexil's doctests and its examples
# run, vexil against the unpacked vexil-derive. Everything lands in target/package-check.
set -euo pipefail
cd "$(dirname "$0")/.."

root=$PWD/target/package-check
export CARGO_TARGET_DIR=$root/target
version=$(sed -n 's/^version = "\(.*\)"$/\1/p' Cargo.toml | head -1)

# Prints the first ```rust block of a markdown file, without the indentation
# of its fence (the workspace README's sits in a list item).
rust_block() {
  awk '
    !inside && /^ *```rust$/ { indent = index($0, "`") - 1; inside = 1; next }
    inside && /^ *```$/ { exit }
    inside { print substr($0, indent + 1) }' "$1"
}

# The doctests run vexil's own README, as it ships; the workspace README
# shows the same example, so that what it shows is tested too.
if ! diff <(rust_block README.md) <(rust_block vexil/README.md); then
  echo "the example in README.md is not the one vexil/README.md runs as a doctest"
  exit 1
fi

rm -rf "$root/package" "$root/scratch"
cargo package --offline --allow-dirty -p vexil-derive -p vexil

mkdir -p "$root/scratch"
for crate in vexil-derive vexil; do
  tar -xzf "$CARGO_TARGET_DIR/package/$crate-$version.crate" -C "$root/scratch"
done

# The unpacked vexil names vexil-derive by version only, as on the registry;
# the patch puts the unpacked one in its place.
cat >"$root/scratch/Cargo.toml" <<EOF
[workspace]
resolver = "2"
members = ["vexil-$version", "vexil-derive-$version"]

[patch.crates-io]
vexil-derive = { path = "vexil-derive-$version" }
EOF

manifest=$root/scratch/Cargo.toml
cargo test --offline --manifest-path "$manifest" -p vexil -p vexil-derive

# Each example runs and prints an error chain.
for example in "$root/scratch/vexil-$version"/examples/*.rs; do
  name=$(basename "$example" .rs)
  if ! output=$(cargo run --offline --quiet --manifest-path "$manifest" -p vexil \
    --example "$name" 2>&1) || ! grep -q '^  caused by: ' <<<"$output"; then
    printf 'example %s of the package printed no error chain:\n%s\n' "$name" "$output"
    exit 1
  fi
done
