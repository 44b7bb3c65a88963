#!/usr/bin/env bash
# Wall time of a user's cold `cargo check` of a small crate whose error types
# are derived with vexil, with a typical syn-based derive, and written by hand
# (the baseline). Prints the medians, the time each derive adds over the
# baseline, and vexil's added time as a share of syn's.
#
# A round checks every case once, each from an empty target dir, so that drift
# in the machine's load spreads over all of them; one unrecorded round first
# fills the OS caches and writes the lock files. Runs offline: the syn
# derive's dependencies come from Debian's crate sources (.cargo/config.toml).
set -euo pipefail
export LC_ALL=C

usage() {
  cat <<'EOF'
usage: cold-build.sh [-n ROUNDS] [VEXIL_CASE...]

Each VEXIL_CASE is one way to build vexil, given as whitespace-separated
VAR=VALUE settings for that build only; '' is vexil as users build it, and
the only case when none is given. ROUNDS defaults to 5. For example:
  cold-build.sh -n 7 '' 'VEXIL_ENGINE_OPT=-O1' 'CXX=clang++'
EOF
}

die() {
  echo "cold-build: $*" >&2
  exit 1
}

rounds=5
while getopts n:h opt; do
  case $opt in
    n) rounds=$OPTARG ;;
    h) usage && exit 0 ;;
    *) usage >&2 && exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $rounds =~ ^[1-9][0-9]*$ ]] || die "ROUNDS must be a positive number, not '$rounds'"
[[ -n ${EPOCHREALTIME:-} ]] || die "needs bash 5 or later"

bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/summarize.sh
source "$bench/summarize.sh"
compgen -G '/usr/share/cargo/registry/syn-*' >/dev/null ||
  die "the syn derive needs Debian's crate sources: apt-get install librust-syn-dev librust-quote-dev librust-proc-macro2-dev"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vexil-cold-build.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The cases, by index: what to print, which crate to check, what to set.
# Index 0 is the baseline and 1 the syn derive; vexil's cases follow.
labels=(baseline syn)
crates=(baseline syn)
settings=("" "")
(($#)) || set -- ""
for case_settings in "$@"; do
  read -ra assignments <<<"$case_settings"
  for setting in "${assignments[@]}"; do
    [[ $setting =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] || die "not a VAR=VALUE setting: '$setting'"
  done
  labels+=("vexil${assignments[*]:+ ${assignments[*]}}")
  crates+=(vexil)
  settings+=("${assignments[*]}")
done

# Prints the seconds that one cold check of case $1 takes.
time_check() {
  local target="$scratch/target-$1" log="$scratch/log-$1" start end
  local -a assignments
  read -ra assignments <<<"${settings[$1]}"
  rm -rf "$target"
  start=$EPOCHREALTIME
  if ! (cd "$bench/cold-build/${crates[$1]}" &&
    env "${assignments[@]}" CARGO_TARGET_DIR="$target" cargo check --offline --quiet) >"$log" 2>&1; then
    cat "$log" >&2
    die "cargo check failed for ${labels[$1]}"
  fi
  end=$EPOCHREALTIME
  awk -v start="$start" -v end="$end" 'BEGIN { printf "%.2f", end - start }'
}


echo "cores: $(nproc), jobs: ${CARGO_BUILD_JOBS:-default}, rounds: $rounds"
rustc --version
echo "C++: $(${CXX:-c++} --version | head -n 1)"

for i in "${!labels[@]}"; do
  time_check "$i" >/dev/null
done

times=()
for ((round = 1; round <= rounds; round++)); do
  line="round $round:"
  for i in "${!labels[@]}"; do
    t=$(time_check "$i")
    times[i]+=" $t"
    line+="  ${labels[i]} ${t}s"
  done
  echo "$line"
done

width=8
for label in "${labels[@]}"; do
  if ((${#label} > width)); then width=${#label}; fi
done
echo
printf "%-${width}s %8s %8s %8s %8s\n" case median min max added
added=()
for i in "${!labels[@]}"; do
  read -ra samples <<<"${times[i]}"
  read -r median min max <<<"$(summarize 2 "${samples[@]}")"
  if ((i == 0)); then baseline=$median; fi
  added[i]=$(awk -v m="$median" -v b="$baseline" 'BEGIN { printf "%.2f", m - b }')
  shown=${added[i]}
  if ((i == 0)); then shown=-; fi
  printf "%-${width}s %8s %8s %8s %8s\n" "${labels[i]}" "$median" "$min" "$max" "$shown"
done

echo
for ((i = 2; i < ${#labels[@]}; i++)); do
  awk -v label="${labels[i]}" -v vexil="${added[i]}" -v syn="${added[1]}" 'BEGIN {
    if (syn <= 0) { printf "%s: syn adds no time, so no ratio\n", label; exit }
    printf "%s adds %.2f of the time syn adds (target: under 0.5)\n", label, vexil / syn }'
done
