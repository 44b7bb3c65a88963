#!/usr/bin/env bash
# The build-cost benchmark: `bash bench/run.sh` writes BENCHMARKS.md; `-h`
# lists the options that run a subset. Installs the Debian packages it needs
# (the peers' crate sources, taskset) when they are missing.
set -euo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

missing=()
for crate in derive_more syn quote proc-macro2; do
  compgen -G "/usr/share/cargo/registry/$crate-*" >/dev/null || missing+=("librust-$crate-dev")
done
command -v taskset >/dev/null || missing+=(util-linux)
command -v python3 >/dev/null || missing+=(python3)
if ((${#missing[@]})); then
  missing=("${missing[@]/librust-derive_more-dev/librust-derive-more-dev}")
  echo "run.sh: installing ${missing[*]}" >&2
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get update -q && "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi
exec python3 "$bench/run.py" "$@"
