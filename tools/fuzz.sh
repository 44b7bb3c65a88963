#!/usr/bin/env bash
# Fuzzes the engine under AddressSanitizer and UndefinedBehaviorSanitizer:
# `wire_fuzz` feeds the C interface token trees in the bridge's format
# (a mutator edits them as trees), `lexer_fuzz` feeds raw bytes through the
# lexer and what lexes through the derive. Both start from the items of the
# repository's fixtures.
#
#   bash tools/fuzz.sh check          a bounded run: fixed seed, fixed runs
#   bash tools/fuzz.sh long [SECONDS] a long run on every core (default 1h),
#                                     keeping what it finds in build/fuzz/found
#
# Installs clang 14 and its libFuzzer runtime from Debian when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-check}
packages=(clang-14 libclang-rt-14-dev)

missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=$( ((EUID == 0)) || echo sudo)
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

out=build/fuzz/run
rm -rf "$out"
mkdir -p "$out"/seeds/{wire,lexer} "$out"/corpus/{wire,lexer}
build/fuzz/make_corpus . "$out/seeds/wire" "$out/seeds/lexer"

case "$mode" in
  check)
    # Same seed, same runs, same binary: the same inputs every time.
    for target in wire lexer; do
      build/fuzz/${target}_fuzz -seed=1 -runs=200000 -print_final_stats=1 \
        -artifact_prefix="$out/" "$out/corpus/$target" "$out/seeds/$target" 2>"$out/$target.log" || {
        tail -40 "$out/$target.log"
        echo "fuzz: $target found a fault; the input is in $out/"
        exit 1
      }
      grep -h 'stat::number_of_executed_units' "$out/$target.log" | sed "s/^/$target: /"
    done
    ;;
  long)
    seconds=${2:-3600}
    workers=$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))
    mkdir -p build/fuzz/found
    touch "$out/started"
    for target in wire lexer; do
      build/fuzz/${target}_fuzz -fork="$workers" -ignore_crashes=1 -max_total_time="$seconds" \
        -artifact_prefix="build/fuzz/found/$target-" \
        "$out/corpus/$target" "$out/seeds/$target" >"$out/$target.log" 2>&1 &
    done
    wait
    # Fork mode's status lines start with `#EXECUTIONS:`; each input that
    # crashed, leaked or timed out is kept under the target's prefix.
    for target in wire lexer; do
      executions=$(grep -o '^#[0-9]*' "$out/$target.log" | tail -1 | tr -d '#')
      found=$(find build/fuzz/found -name "$target-*" -newer "$out/started" | wc -l)
      echo "$target: ${executions:-0} executions, $found inputs found"
    done
    find build/fuzz/found -type f -newer "$out/started" | sort
    ;;
  *)
    echo "usage: bash tools/fuzz.sh [check | long [SECONDS]]" >&2
    exit 2
    ;;
esac
