"""Instructions a warm `cargo check` spends in the derive, per bridge version,
counted by callgrind: exact and the same every run, so it tells apart
changes too small for the noise of timing on a shared machine (it counts
work, not time: a cache miss or a lock costs one instruction here).

    python3 bench/bridge/instructions.py [--n 200] [--variant NAME=REV ...]
                                         [--functions REGEX]

For each variant, the crate of bench/bridge/gen.py is checked once as users
build it (incremental on, after a warm-up check), with its compiler under
`valgrind --tool=callgrind`. Prints, per item, the inclusive instructions of
the derive and of each function of the derive's library (the bridge, the
`proc_macro` calls and the engine) that any variant spends at least 0.5 % of
the derive in, with the ratio to the first variant. Needs valgrind.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import gen  # noqa: E402
import run  # noqa: E402

WRAPPER = """#!/bin/sh
# The benchmark crate's compiler under callgrind, when asked; any other as is.
case " $* " in
  *" --crate-name bridge_bench "*)
    if [ -n "$VEXIL_CALLGRIND_OUT" ]; then
      exec valgrind --tool=callgrind --callgrind-out-file="$VEXIL_CALLGRIND_OUT" "$@" 2>/dev/null
    fi ;;
esac
exec "$@"
"""

ROOT = "vexil_derive::derive_error"


def inclusive(out_file):
    """Inclusive instructions by function, for the derive's library."""
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", str(out_file)],
                          capture_output=True, check=True, text=True).stdout
    costs = {}
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+) \([ \d.]+%\)\s+(?:[^:]*):(.*?) \[(.*)\]\s*$", line)
        if not m or "libvexil_derive" not in m.group(3):
            continue
        name = m.group(2)
        costs[name] = max(costs.get(name, 0), int(m.group(1).replace(",", "")))
    return costs


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--n", type=int, default=200, help="error types in the crate")
    ap.add_argument("--variant", action="append", default=[],
                    help="NAME=REV, a git revision or `.`; default: tree=.")
    ap.add_argument("--functions", default=None,
                    help="show only functions matching this regex (besides the derive)")
    ap.add_argument("--scratch", default=str(Path(tempfile.gettempdir()) / "vexil-bridge-cg"))
    args = ap.parse_args()
    variants = [v.split("=", 1) for v in (args.variant or ["tree=."])]
    scratch = Path(args.scratch)
    scratch.mkdir(parents=True, exist_ok=True)
    wrapper = scratch / "rustc-callgrind"
    wrapper.write_text(WRAPPER)
    wrapper.chmod(0o755)
    source = gen.crate_source(args.n)

    results = {}
    for name, rev in variants:
        tree = run.source_tree(rev, scratch, name)
        path = scratch / "crates" / name
        run.write_crate(path, source, tree, None)
        env = run.env_for(scratch / "targets" / name)
        env["RUSTC_WRAPPER"] = str(wrapper)
        cmd = ["cargo", "check", "--offline", "--quiet", "--lib"]
        run.log(f"{name}: building")
        run.measure(cmd, path, env, None)
        out = scratch / f"callgrind-{name}.out"
        env["VEXIL_CALLGRIND_OUT"] = str(out)
        os.utime(path / "src" / "lib.rs")
        run.log(f"{name}: checking under callgrind")
        run.measure(cmd, path, env, None)
        results[name] = inclusive(out)

    names = list(results)
    first = results[names[0]]
    pattern = re.compile(args.functions) if args.functions else None
    shown = [ROOT]
    for costs in results.values():
        for f, v in sorted(costs.items(), key=lambda kv: -kv[1]):
            if f in shown or v < 0.005 * costs.get(ROOT, 1) or (pattern and not pattern.search(f)):
                continue
            # The wrappers every call goes through tell nothing.
            if re.search(r"closure|catch_unwind|__rust_try|do_call|call_once|run_client|"
                         r"reify|state::set|Fn::call|expand1", f):
                continue
            shown.append(f)
    print(f"## Instructions per item, N = {args.n} (callgrind, inclusive)\n")
    print("| function | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    for f in shown:
        cells = []
        for name in names:
            v = results[name].get(f)
            if v is None:
                cells.append("–")
                continue
            ratio = f" ({v / first[f]:.3f})" if f in first and name != names[0] else ""
            cells.append(f"{v / args.n:,.0f}{ratio}")
        label = f.replace("|", "\\|")
        print(f"| `{label[:110]}` | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
