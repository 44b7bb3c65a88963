"""The derive's own time for several bridge versions in one compiler, item
by item: the finest interleaving there is, so that a busy moment of the
machine slows every version alike.

    python3 bench/bridge/paired.py [--n 500] [--rounds 9] [--cores 0,1]
                                   --variant NAME=REV --variant NAME=REV ...

Each variant (a git revision, or `.` for the work tree) is exported and its
vexil-derive renamed `vexil-derive-NAME`, built with the `profile-total`
feature. The crate of bench/bridge/gen.py is written with every item once
per variant, derived by that variant's bridge under a name of its own, the
copies of an item side by side, their order turning by one from item to
item so that each variant comes first as often (the first copy of an item
costs more: the compiler interns its new names for the others). Each
round is a warm `cargo check`. A variant's figure sums, over its items, each
item's median over the rounds; beside it the range of the rounds' own sums.
Ratios are to the first variant, per round (median, min–max), which one
compiler timed alike.
"""

import argparse
import json
import os
import re
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import gen  # noqa: E402
import run  # noqa: E402

DERIVE = "#[derive(vexil::Error, Debug)]"


def renamed(tree, name):
    """`tree`'s vexil-derive under the package name `vexil-derive-NAME`."""
    manifest = tree / "vexil-derive" / "Cargo.toml"
    text = manifest.read_text()
    if 'name = "vexil-derive"' in text:
        manifest.write_text(text.replace('name = "vexil-derive"', f'name = "vexil-derive-{name}"', 1))
    return tree / "vexil-derive"


def paired_source(n, names):
    """The crate's source: each item once per variant, side by side."""
    out = []
    chunks = gen.crate_source(n).split("//~ item\n")
    out.append(chunks[0])
    for i, chunk in enumerate(chunks[1:]):
        type_name = re.search(r"\b(?:struct|enum) (\w+)", chunk).group(1)
        # Turned by one from item to item, each variant in each place as
        # often: the first copy of an item costs more (the compiler interns
        # its new names, which the other copies find), and the ends of an
        # order reversed every other item would each come first half the
        # time.
        k = i % len(names)
        order = names[k:] + names[:k]
        for name in order:
            copy = chunk.replace(DERIVE, f"#[derive(vexil_derive_{name}::Error, Debug)]")
            copy = re.sub(rf"\b{type_name}\b", f"{type_name}{name.capitalize()}", copy)
            out.append(copy)
    return "".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--n", type=int, default=500, help="error types in the crate, per variant")
    ap.add_argument("--rounds", type=int, default=9)
    ap.add_argument("--cores", default="0,1", help="taskset's list; empty for all cores")
    ap.add_argument("--variant", action="append", default=[], required=True,
                    help="NAME=REV, a git revision or `.`; NAME in lowercase letters")
    ap.add_argument("--scratch", default=str(Path(tempfile.gettempdir()) / "vexil-bridge-paired"))
    args = ap.parse_args()
    variants = [v.split("=", 1) for v in args.variant]
    names = [name for name, _ in variants]
    if any(not re.fullmatch(r"[a-z]+", name) for name in names):
        raise SystemExit("variant names are lowercase letters: they name crates and types")
    scratch = Path(args.scratch)
    scratch.mkdir(parents=True, exist_ok=True)

    deps = f'vexil = {{ path = "{run.REPO / "vexil"}" }}\n'
    for name, rev in variants:
        derive = renamed(run.source_tree(rev, scratch, name), name)
        deps += (f'vexil-derive-{name} = {{ path = "{derive}", features = ["profile-total"] }}\n')
    crate = scratch / "crate"
    (crate / "src").mkdir(parents=True, exist_ok=True)
    (crate / "Cargo.toml").write_text(
        '[package]\nname = "bridge_bench"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n'
        f"[dependencies]\n{deps}\n[workspace]\n")
    (crate / "src" / "lib.rs").write_text(paired_source(args.n, names))
    target = scratch / "target"
    cmd = ["cargo", "check", "--offline", "--quiet", "--lib"]
    run.log("building")
    run.measure(cmd, crate, run.env_for(target), None)

    # times[name][round][item] = (wall ns, cpu ns)
    times = {name: [] for name in names}
    started = time.monotonic()
    for r in range(args.rounds + 1):
        prof = scratch / f"profile-{r}.jsonl"
        if prof.exists():
            prof.unlink()
        os.utime(crate / "src" / "lib.rs")
        run.measure(cmd, crate, run.env_for(target, prof), args.cores)
        if r > 0:
            lines = [json.loads(line) for line in prof.read_text().splitlines() if line.strip()]
            for name in names:
                mine = [(it["total_ns"], it["cpu_ns"]) for it in lines
                        if it["crate"] == f"vexil-derive-{name}"]
                if len(mine) != args.n:
                    raise SystemExit(f"{name}: {len(mine)} derives in round {r}, not {args.n}")
                times[name].append(mine)
        run.log(f"round {r}/{args.rounds} ({time.monotonic() - started:.0f} s)")

    def figure(name, k):
        rounds = times[name]
        robust = sum(statistics.median(rounds[r][i][k] for r in range(len(rounds)))
                     for i in range(args.n))
        return robust, [sum(t[k] for t in items) for items in rounds]

    first = names[0]
    out = [f"## The derive's own time, N = {args.n} per variant, all in one compiler, "
           f"{'cores ' + args.cores if args.cores else 'all cores'}, {args.rounds} rounds", "",
           "| variant | µs / item | CPU µs / item | ratio | CPU ratio |", "|---|---|---|---|---|"]
    for name in names:
        cells = []
        for k in (0, 1):
            robust, rounds = figure(name, k)
            cells.append(f"{robust / args.n / 1000:.1f} ({min(rounds) / args.n / 1000:.1f}–"
                         f"{max(rounds) / args.n / 1000:.1f})")
        for k in (0, 1):
            _, mine = figure(name, k)
            _, base = figure(first, k)
            cells.append(run.summary([a / b for a, b in zip(mine, base)], 3))
        out.append(f"| {name} | " + " | ".join(cells) + " |")
    print("\n".join(out))


if __name__ == "__main__":
    main()
