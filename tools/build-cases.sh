#!/usr/bin/env bash
# Checks the demo (which uses the derive) the way users' settings would,
# in a scratch target directory: each case either gives a working derive or
# stops the build script with its one-sentence error, never a proc macro
# the compiler cannot load ("can't find crate").
set -uo pipefail
cd "$(dirname "$0")/.."

scratch=target/build-cases
stubs=$scratch/stubs
host=$(rustc -vV | sed -n 's/^host: //p')
host_=${host//-/_}
mkdir -p "$stubs"
failures=0

# Reports an old release and rejects C++20, as g++ 9 does.
cat >"$stubs/old-g++" <<'EOF'
#!/bin/sh
case "$*" in
  *--version*) echo "g++ (GCC) 9.4.0"; exit 0 ;;
  *-std=c++20*) echo "g++: error: unrecognized command-line option '-std=c++20'" >&2; exit 1 ;;
esac
exec g++ "$@"
EOF
# Takes -std=c++20 but is older than the engine supports, as g++ 10 is.
cat >"$stubs/g++-10" <<'EOF'
#!/bin/sh
case "$*" in
  *--version*) echo "g++ (GCC) 10.5.0"; exit 0 ;;
esac
exec g++ -U__GNUC__ -D__GNUC__=10 "$@"
EOF
# Turns on link-time optimisation after every flag it is given.
cat >"$stubs/lto-g++" <<'EOF'
#!/bin/sh
exec g++ "$@" -flto
EOF
# Runs the command it is given, as ccache does.
cat >"$stubs/wrapper" <<'EOF'
#!/bin/sh
exec "$@"
EOF
chmod +x "$stubs/old-g++" "$stubs/g++-10" "$stubs/lto-g++" "$stubs/wrapper"
stubs=$PWD/$stubs

# case NAME EXPECT [VAR=VALUE...] [-- CARGO ARGS...]
# EXPECT is `works`, `works, warns: TEXT` or `fails: TEXT`.
case_() {
  local name=$1 expect=$2
  shift 2
  local env=() args=()
  while [[ $# -gt 0 && $1 != -- ]]; do
    env+=("$1")
    shift
  done
  [[ $# -gt 0 ]] && shift && args=("$@")
  local log=$scratch/$name.log start=$SECONDS
  # Settings from the caller's environment would change the cases.
  env -u CXX -u HOST_CXX -u CXXFLAGS -u HOST_CXXFLAGS -u AR -u HOST_AR \
    "${env[@]}" CARGO_TARGET_DIR=$scratch cargo check -p vexil-demo "${args[@]}" >"$log" 2>&1
  local status=$?
  local problem=
  if grep -q "can't find crate" "$log"; then
    problem="the proc macro could not be loaded"
  else
    case $expect in
      works) [[ $status -eq 0 ]] || problem="the build failed" ;;
      "works, warns: "*)
        [[ $status -eq 0 ]] || problem="the build failed"
        grep -qF -- "${expect#works, warns: }" "$log" || problem="no warning \"${expect#works, warns: }\""
        ;;
      "fails: "*)
        # The build script's error is its last line, one sentence.
        local error
        error=$(sed -n '/--- stderr/,$p' "$log" | grep '^  error: ' || true)
        if [[ $status -eq 0 ]]; then
          problem="the build succeeded"
        elif [[ $(grep -c . <<<"$error") -ne 1 ]] || ! grep -qF -- "${expect#fails: }" <<<"$error"; then
          problem="expected one error with \"${expect#fails: }\", got: ${error:-none}"
        fi
        ;;
    esac
  fi
  if [[ -n $problem ]]; then
    echo "FAILED: $name: $problem (log: $log)"
    failures=$((failures + 1))
  else
    echo "ok: $name ($((SECONDS - start)) s)"
  fi
}

case_ "lto" "works, warns: ignores -flto from CXXFLAGS" CXXFLAGS=-flto
case_ "gcc fat lto" works "CXXFLAGS=-flto=auto -ffat-lto-objects"
case_ "clang thin lto" "works, warns: ignores -flto=thin from CXXFLAGS" CXX=clang++ CXXFLAGS=-flto=thin
if echo '#include <version>' | clang++ -stdlib=libc++ -E -x c++ - >/dev/null 2>&1; then
  case_ "libc++" works CXX=clang++ CXXFLAGS=-stdlib=libc++
else
  echo "SKIPPED: libc++ (not installed: libc++-14-dev)"
  [[ ${CI:-} == true ]] && failures=$((failures + 1))
fi
case_ "sanitizers" "works, warns: ignores -fsanitize=address,undefined from CXXFLAGS" \
  CXXFLAGS=-fsanitize=address,undefined
case_ "c++17" "works, warns: ignores -std=c++17 from HOST_CXXFLAGS" HOST_CXXFLAGS=-std=c++17
case_ "rejected flag" "fails: fails with the flags in CXXFLAGS: bad value" CXXFLAGS=-march=armv8-a
# Without 32-bit headers the compiler accepts -m32 but cannot build.
case_ "flag for another machine" "fails: fails with the flags in CXXFLAGS: " CXXFLAGS=-m32
case_ "too old a compiler" "fails: \`$stubs/old-g++\` (g++ (GCC) 9.4.0), which lacks the C++20" \
  CXX="$stubs/old-g++"
case_ "compiler that takes C++20 but is too old" \
  "fails: \`$stubs/g++-10\` (g++ (GCC) 10.5.0), which lacks the C++20" CXX="$stubs/g++-10"
# Flags that the compiler takes and that break only the engine's own code.
case_ "flags that break the engine's code" "fails: could not compile the engine" \
  CXXFLAGS=-Dvector=int
case_ "lto the compiler adds" "fails: the compiler wrote link-time-optimisation bytecode" \
  CXX="$stubs/lto-g++"
case_ "missing compiler" "fails: cannot run the C++ compiler \`/nonexistent/g++\` that CXX names" \
  CXX=/nonexistent/g++
case_ "empty HOST_CXX hides CXX" works HOST_CXX= CXX=/nonexistent/g++
case_ "compiler behind a wrapper" works CXX="$stubs/wrapper clang++"
case_ "missing archiver" "fails: cannot run the archiver \`/nonexistent/ar\` from AR" AR=/nonexistent/ar
case_ "empty HOST_AR hides AR" works HOST_AR= AR=/nonexistent/ar
# A cross build: CXXFLAGS is meant for the target's compiler, HOST_CXXFLAGS
# (even empty) for the host's, which builds the engine.
case_ "cross build, HOST_CXXFLAGS empty" works HOST_CXXFLAGS= CXXFLAGS=-march=armv8-a \
  -- --target "$host"
case_ "cross build, the host's own triple first" "fails: fails with the flags in CXXFLAGS_$host_" \
  HOST_CXXFLAGS= "CXXFLAGS_$host_=-march=armv8-a" -- --target "$host"

# The host is the build script's own input, so this case runs it directly:
# a script compiled here has no code for MSVC's compiler, and says so.
# The newest, should older builds have left others.
script=$(ls -t $(find "$scratch/debug/build" -path '*vexil-derive-*/build-script-build') | head -1)
out=$(mktemp -d)
msvc=$(HOST=x86_64-pc-windows-msvc OUT_DIR=$out CARGO_MANIFEST_DIR=$PWD/vexil-derive "$script" 2>&1 >/dev/null)
rm -rf "$out"
if [[ $msvc == "error: vexil-derive's build script runs for the MSVC host x86_64-pc-windows-msvc but was compiled for another host"* ]]; then
  echo "ok: msvc host, script built elsewhere"
else
  echo "FAILED: msvc host, script built elsewhere: ${msvc:-no error}"
  failures=$((failures + 1))
fi

# A Windows GNU host, with MinGW-w64 standing in for its g++: the engine
# builds and links MinGW's own libstdc++ statically, as on Linux.
mingw=x86_64-w64-mingw32-g++-posix
if command -v $mingw >/dev/null; then
  out=$(mktemp -d)
  gnu=$(env -u CXXFLAGS -u HOST_CXXFLAGS HOST=x86_64-pc-windows-gnu CXX=$mingw AR=x86_64-w64-mingw32-ar \
    OUT_DIR=$out CARGO_MANIFEST_DIR=$PWD/vexil-derive "$script" 2>&1)
  runtime=$(dirname "$($mingw -print-file-name=libstdc++.a)")
  if [[ -f $out/libvexil_engine.a ]] && grep -qx "cargo:rustc-link-lib=static=vexil_engine" <<<"$gnu" &&
    grep -qx "cargo:rustc-link-search=native=$runtime" <<<"$gnu" &&
    grep -qx "cargo:rustc-link-lib=static:-bundle,-whole-archive=stdc++" <<<"$gnu"; then
    echo "ok: windows gnu host (MinGW-w64)"
  else
    echo "FAILED: windows gnu host (MinGW-w64): $(grep error <<<"$gnu" || echo "no static libstdc++ from $runtime")"
    failures=$((failures + 1))
  fi
  rm -rf "$out"
else
  echo "SKIPPED: windows gnu host (not installed: g++-mingw-w64-x86-64-posix)"
  [[ ${CI:-} == true ]] && failures=$((failures + 1))
fi

[[ $failures -eq 0 ]]
