#!/usr/bin/env bash
# Wall time of a user's warm `cargo check` of a crate of error structs
# derived with vexil, against the same crate with the derive's output
# printed as source in place of the derive (written by compile-time/expand,
# built from the current engine sources). The difference is what the
# derive costs on each check: loading the proc macro, handing it the items
# and parsing what it returns. Prints the medians and that overhead.
#
# Before timing, both crates must check (their warnings are shown) and their
# errors must display the same messages and sources when run.
#
# A round touches each crate's src/lib.rs and checks it again, so only that
# crate is checked; the two crates alternate which goes first from round to
# round, so that drift in the machine's load spreads over both. One
# unrecorded round first fills the OS caches. Runs offline.
set -euo pipefail
export LC_ALL=C

usage() {
  cat <<'EOF'
usage: compile-time.sh [-n ROUNDS] [-s STRUCTS]

ROUNDS defaults to 7 and STRUCTS, the number of derived structs in the
crate, to 500. The engine and the printing tool are compiled with $CXX
(default g++); cargo's settings, such as CARGO_INCREMENTAL, are passed on.
EOF
}

die() {
  echo "compile-time: $*" >&2
  exit 1
}

rounds=7
structs=500
while getopts n:s:h opt; do
  case $opt in
    n) rounds=$OPTARG ;;
    s) structs=$OPTARG ;;
    h) usage && exit 0 ;;
    *) usage >&2 && exit 2 ;;
  esac
done
shift $((OPTIND - 1))
(($# == 0)) || { usage >&2 && exit 2; }
[[ $rounds =~ ^[1-9][0-9]*$ ]] || die "ROUNDS must be a positive number, not '$rounds'"
[[ $structs =~ ^[1-9][0-9]*$ ]] || die "STRUCTS must be a positive number, not '$structs'"
[[ -n ${EPOCHREALTIME:-} ]] || die "needs bash 5 or later"

bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/summarize.sh
source "$bench/summarize.sh"
repo=$(dirname "$bench")
cxx=${CXX:-g++}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vexil-compile-time.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Builds the printing tool, with the engine, from the current tree.
build_expand() {
  local engine="$repo/vexil-derive/engine" objects="$scratch/objects" source
  local -a sources=("$bench/compile-time/expand.cc")
  mkdir -p "$objects"
  while IFS= read -r source; do
    sources+=("$source")
  done < <(find "$engine" -name '*.cc' ! -name '*_test.cc' ! -name '*_bench.cc' \
    ! -name '*test_util*' | sort)
  # One object per source, named after its path, as several share a name.
  for source in "${sources[@]}"; do
    printf '%s\n-o\n%s\n' "$source" "$objects/$(tr / _ <<<"${source#"$repo"/}").o"
  done | xargs -d '\n' -n 3 -P "$(nproc)" "$cxx" -std=c++20 -O2 -I "$engine" -c ||
    die "the printing tool does not compile"
  "$cxx" "$objects"/*.o -o "$scratch/expand" || die "the printing tool does not link"
}

# Writes the manifest of crate $1 under the work dir, outside any workspace.
write_manifest() {
  mkdir -p "$scratch/$1/src"
  cat >"$scratch/$1/Cargo.toml" <<EOF
[package]
name = "$1"
version = "0.0.0"
edition = "2021"
publish = false

[dependencies]
vexil = { path = "$repo/vexil" }

[workspace]
EOF
  cat >"$scratch/$1/src/main.rs" <<EOF
// Prints what each error displays and the source it returns, to compare
// the crates; \`cargo check\` of the library leaves it alone.
fn main() {
    for line in $1::report() {
        println!("{line}");
    }
}
EOF
}

# The struct numbered $1, with its derive, in one of a dozen shapes that
# error types commonly take. A `#[from]` field holds the struct before it,
# so that no two `From` impls convert from the same type.
derived_struct() {
  local i=$1 prev=$(($1 - 1))
  echo "#[derive(vexil::Error, Debug)]"
  echo "/// Failure number $i."
  case $((i % 12)) in
    0) echo "#[error(\"connection $i refused\")]"
       echo "pub struct E$i;" ;;
    1) echo "#[error(\"request {code} to {host} failed after {retries} retries\")]"
       echo "pub struct E$i {"
       echo "    pub code: u16,"
       echo "    pub host: String,"
       echo "    pub retries: u8,"
       echo "}" ;;
    2) echo "#[error(\"code {0}, data {1:?}\")]"
       echo "pub struct E$i(pub i32, pub Vec<u8>);" ;;
    3) echo "#[error(\"cannot open {path} ({path:?})\")]"
       echo "pub struct E$i {"
       echo "    pub path: PathBuf,"
       echo "    #[source]"
       echo "    pub cause: io::Error,"
       echo "}" ;;
    4) echo "#[error(\"while loading section $i\")]"
       echo "pub struct E$i {"
       echo "    #[from]"
       echo "    pub cause: E$prev,"
       echo "}" ;;
    5) echo "#[error(transparent)]"
       echo "pub struct E$i(#[from] pub E$prev);" ;;
    6) echo "#[error(\"parse of {input:?} failed at {value:?}\")]"
       echo "pub struct E$i<T> {"
       echo "    pub input: String,"
       echo "    pub value: T,"
       echo "}" ;;
    7) echo "#[error(\"step {step} failed\")]"
       echo "pub struct E$i<S> {"
       echo "    pub step: u32,"
       echo "    #[source]"
       echo "    pub cause: Option<S>,"
       echo "}" ;;
    8) echo "#[error(\"{} failed with code {code:#x}\", self.name)]"
       echo "pub struct E$i {"
       echo "    pub name: String,"
       echo "    pub code: u32,"
       echo "}" ;;
    9) echo "#[error(\"bad number {text:?} on line {line}\")]"
       echo "pub struct E$i {"
       echo "    pub text: String,"
       echo "    pub line: u32,"
       echo "    pub source: ParseIntError,"
       echo "}" ;;
    10) echo "#[error(transparent)]"
        echo "pub struct E$i {"
        echo "    pub inner: Box<dyn Error + Send + Sync + 'static>,"
        echo "}" ;;
    11) echo "#[error(\"{key} = {value}\")]"
        echo "pub struct E$i<K, V>"
        echo "where"
        echo "    K: Clone,"
        echo "{"
        echo "    pub key: K,"
        echo "    pub value: V,"
        echo "}" ;;
  esac
}

# A function that builds one value of the struct numbered $1.
maker() {
  local i=$1 prev=$(($1 - 1))
  case $((i % 12)) in
    0) echo "pub fn make_$i() -> E$i { E$i }" ;;
    1) echo "pub fn make_$i() -> E$i { E$i { code: 503, host: \"h$i\".into(), retries: 3 } }" ;;
    2) echo "pub fn make_$i() -> E$i { E$i(-$i, vec![1, 2]) }" ;;
    3) echo "pub fn make_$i() -> E$i {"
       echo "    E$i { path: \"/etc/$i.toml\".into(), cause: io::Error::new(io::ErrorKind::NotFound, \"not found\") }"
       echo "}" ;;
    4) echo "pub fn make_$i() -> E$i { E$i::from(make_$prev()) }" ;;
    5) echo "pub fn make_$i() -> E$i { make_$prev().into() }" ;;
    6) echo "pub fn make_$i() -> E$i<u64> { E$i { input: \"x$i\".into(), value: $i } }" ;;
    7) echo "pub fn make_$i() -> E$i<ParseIntError> {"
       echo "    E$i { step: $i, cause: \"$i!\".parse::<u8>().err() }"
       echo "}" ;;
    8) echo "pub fn make_$i() -> E$i { E$i { name: \"job $i\".into(), code: $i } }" ;;
    9) echo "pub fn make_$i() -> E$i {"
       echo "    E$i { text: \"${i}x\".into(), line: $i, source: \"${i}x\".parse::<u32>().unwrap_err() }"
       echo "}" ;;
    10) echo "pub fn make_$i() -> E$i { E$i { inner: Box::new(io::Error::other(\"disk $i full\")) } }" ;;
    11) echo "pub fn make_$i() -> E$i<String, i64> { E$i { key: \"k$i\".into(), value: -$i } }" ;;
  esac
}

# The derived crate's src/lib.rs: each struct and its maker as chunks for
# the printing tool, then the code that uses every struct.
derived_source() {
  cat <<'EOF'
#![allow(clippy::all)]

use std::error::Error;
use std::io;
use std::num::ParseIntError;
use std::path::PathBuf;

/// What `error` displays, and what its source displays.
pub fn describe(error: &dyn Error) -> String {
    format!("{} / {:?}", error.to_string(), error.source().map(|s| s.to_string()))
}
EOF
  local i
  for ((i = 0; i < structs; i++)); do
    echo "//~ item"
    derived_struct "$i"
    echo "//~ item"
    maker "$i"
  done
  echo "//~ item"
  echo "pub fn report() -> Vec<String> {"
  echo "    vec!["
  for ((i = 0; i < structs; i++)); do
    echo "        describe(&make_$i()),"
  done
  echo "    ]"
  echo "}"
}

# Checks crate $1 again and prints the seconds it takes.
time_check() {
  local start end
  touch "$scratch/$1/src/lib.rs"
  start=$EPOCHREALTIME
  (cd "$scratch/$1" && cargo check --offline --quiet --lib) >"$scratch/log-$1" 2>&1 ||
    { cat "$scratch/log-$1" >&2 && die "cargo check failed for $1"; }
  end=$EPOCHREALTIME
  awk -v start="$start" -v end="$end" 'BEGIN { printf "%.3f", end - start }'
}


echo "cores: $(nproc), jobs: ${CARGO_BUILD_JOBS:-default}, incremental: ${CARGO_INCREMENTAL:-default}, rounds: $rounds, structs: $structs"
rustc --version
echo "C++: $("$cxx" --version | head -n 1)"

build_expand
crates=(derived printed)
for crate in "${crates[@]}"; do
  write_manifest "$crate"
done
derived_source >"$scratch/derived/src/lib.rs"
"$scratch/expand" <"$scratch/derived/src/lib.rs" >"$scratch/printed/src/lib.rs" ||
  die "the printing tool failed"

# Both crates share one target dir, so the runtime and the derive are built
# once; the first check of each builds them and reports any warnings.
export CARGO_TARGET_DIR="$scratch/target"
for crate in "${crates[@]}"; do
  time_check "$crate" >/dev/null
  if grep -q '^warning' "$scratch/log-$crate"; then
    echo "$crate has warnings:"
    cat "$scratch/log-$crate"
  else
    echo "$crate checks without warnings"
  fi
done

for crate in "${crates[@]}"; do
  (cd "$scratch/$crate" && cargo run --offline --quiet) >"$scratch/report-$crate" 2>"$scratch/log-$crate" ||
    { cat "$scratch/log-$crate" >&2 && die "cargo run failed for $crate"; }
done
if cmp -s "$scratch/report-derived" "$scratch/report-printed"; then
  echo "both crates display the same $(wc -l <"$scratch/report-derived") errors and sources"
else
  diff "$scratch/report-derived" "$scratch/report-printed" | head -n 20 >&2
  die "the crates' errors behave differently"
fi

for crate in "${crates[@]}"; do
  time_check "$crate" >/dev/null
done

times=()
for ((round = 1; round <= rounds; round++)); do
  line="round $round:"
  order=(0 1)
  if ((round % 2 == 0)); then order=(1 0); fi
  for i in "${order[@]}"; do
    t=$(time_check "${crates[i]}")
    times[i]+=" $t"
    line+="  ${crates[i]} ${t}s"
  done
  echo "$line"
done

echo
printf "%-8s %8s %8s %8s\n" crate median min max
medians=()
for i in "${!crates[@]}"; do
  read -ra samples <<<"${times[i]}"
  read -r median min max <<<"$(summarize 3 "${samples[@]}")"
  medians[i]=$median
  printf "%-8s %8s %8s %8s\n" "${crates[i]}" "$median" "$min" "$max"
done

echo
awk -v derived="${medians[0]}" -v printed="${medians[1]}" 'BEGIN {
  printf "the derive adds %.3fs, %.1f %% of the printed crate'\''s check (target: at most 3 %%)\n",
    derived - printed, 100 * (derived - printed) / printed }'
