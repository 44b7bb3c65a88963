"""Where a derive's time goes inside the compiler, and what a warm check
costs, for one or more versions of the bridge in the same run.

    python3 bench/bridge/run.py [--n 500] [--rounds 11] [--cores 0,1]
                                [--variant NAME=REV ...] [--no-pasted] [--check]

Each variant is a git revision of this repository (or `.` for the work tree
as it is); each is checked three times per round on the crate of
bench/bridge/gen.py: as users build it; with vexil-derive's `profile-total`
feature, which times each derive whole; and with `profile`, which also times
every call the bridge makes. The last two write one line per derive. Rounds
interleave the variants, the order reversed every other round; round 0 warms
up and is dropped. A warm check is `touch src/lib.rs` then `cargo check`,
incremental on. Wall time is taken around cargo; CPU (user + sys) comes from
wait4, which covers cargo and the compiler it waited for.

The output's breakdown sums, over the derives, each derive's median over the
rounds, and shows beside it the range of the rounds' own sums: per item, per
token (input or output) and as a share of the derives' time. What timing
costs, measured by the derive on an empty region, is taken off: inside a
region (`timer_ns`) off its phase, and in all (`region_ns`) off the derive's
total. Calls are counted per item.

`--check` first compares every variant's output with the first one's: the
`Debug` form of each derive's output (tokens, spacing as `proc_macro` shows
it, spans with their hygiene), and, where a nightly toolchain is installed,
the crate as `-Zunpretty=expanded` prints it, which also shows the spacing
the compiler keeps inside (a punctuation or delimiter followed by a token
without a space between).
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(HERE))
import gen  # noqa: E402


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def measure(cmd, cwd, env, cores):
    if cores:
        cmd = ["taskset", "-c", cores] + cmd
    out = tempfile.TemporaryFile()
    start = time.monotonic()
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        out.seek(0)
        raise RuntimeError(f"{' '.join(cmd)} failed in {cwd}:\n{out.read().decode()[-4000:]}")
    return wall, usage.ru_utime + usage.ru_stime


def source_tree(rev, scratch, name):
    """The repository at `rev`, exported (`.` is the work tree itself)."""
    if rev == ".":
        return REPO
    dest = scratch / f"src-{name}"
    if dest.exists():
        shutil.rmtree(dest)
    dest.mkdir(parents=True)
    archive = subprocess.run(["git", "-C", str(REPO), "archive", rev], check=True,
                             capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", str(dest)], input=archive, check=True)
    return dest


BUILDS = ["plain", "total", "profile"]
FEATURES = {"plain": None, "total": "profile-total", "profile": "profile"}


def write_crate(path, source, tree, feature):
    (path / "src").mkdir(parents=True, exist_ok=True)
    deps = f'vexil = {{ path = "{tree / "vexil"}" }}\n'
    if feature:
        deps += f'vexil-derive = {{ path = "{tree / "vexil-derive"}", features = ["{feature}"] }}\n'
    (path / "Cargo.toml").write_text(
        '[package]\nname = "bridge_bench"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n'
        f"[dependencies]\n{deps}\n[workspace]\n")
    lib = path / "src" / "lib.rs"
    if not lib.exists() or lib.read_text() != source:
        lib.write_text(source)


def env_for(target, profile_file=None):
    env = dict(os.environ)
    env.update(CARGO_INCREMENTAL="1", CARGO_TARGET_DIR=str(target), CARGO_TERM_COLOR="never")
    env.pop("VEXIL_PROFILE_FILE", None)
    if profile_file:
        env["VEXIL_PROFILE_FILE"] = str(profile_file)
    return env


def pasted_source(source, target, scratch):
    """The crate with vexil's output pasted as source, by the engine's
    expansion tool linked with the engine archive build.rs left."""
    archives = sorted(target.glob("debug/build/vexil-derive-*/out/libvexil_engine.a"),
                      key=lambda p: p.stat().st_mtime)
    engine = REPO / "vexil-derive" / "engine"
    tool = scratch / "expand"
    subprocess.run([os.environ.get("CXX", "c++"), "-std=c++20", "-O2", "-I", str(engine),
                    str(REPO / "bench" / "compile-time" / "expand.cc"),
                    str(engine / "platform" / "lexer.cc"), "-Wl,--start-group", str(archives[-1]),
                    "-Wl,--end-group", "-o", str(tool)], check=True)
    return subprocess.run([str(tool)], input=source.encode(), capture_output=True,
                          check=True).stdout.decode()


def summary(values, digits=1):
    m = statistics.median(values)
    return f"{m:.{digits}f} ({min(values):.{digits}f}–{max(values):.{digits}f})"


def read_profile(path):
    return [json.loads(line) for line in path.read_text().splitlines() if line.strip()]


def item_values(it):
    """One derive's figures in ns, each timed region's own cost taken off:
    per phase (calls, ns), the whole derive by the clock and by CPU."""
    inside, whole = it["timer_ns"], it["region_ns"]
    phases = {}
    overhead = 0.0
    for name, (calls, regions, ns) in it["phases"].items():
        phases[name] = (calls, max(ns - regions * inside, 0.0))
        overhead += regions * whole
    return phases, it["total_ns"] - overhead, it["cpu_ns"] - overhead


class Profile:
    """One variant's derives over its rounds. A figure is summed over the
    derives, each derive's value being its median over the rounds, which a
    slow moment of one round barely moves; its range is that of the rounds'
    own sums."""

    def __init__(self, rounds):
        self.rounds = [[item_values(it) for it in items] for items in rounds]
        self.n = len(rounds[0])
        if any(len(items) != self.n for items in rounds):
            raise SystemExit("the rounds ran different numbers of derives")
        self.phases = list(self.rounds[0][0][0])
        self.calls = {p: sum(item[0][p][0] for item in self.rounds[0]) for p in self.phases}
        counts = {}
        for it in rounds[0]:
            for k, v in it["counts"].items():
                counts[k] = counts.get(k, 0) + v
        counts["out_trees"] = sum(it["out_trees"] for it in rounds[0])
        self.counts = counts

    def figure(self, value):
        """(robust sum, per-round sums) of `value(item)` over the derives."""
        per_round = [sum(value(item) for item in items) for items in self.rounds]
        by_item = zip(*[[value(item) for item in items] for items in self.rounds])
        return sum(statistics.median(v) for v in by_item), per_round

    def phase(self, names):
        return self.figure(lambda item: sum(item[0][p][1] for p in names))

    def total(self):
        return self.figure(lambda item: item[1])

    def cpu(self):
        return self.figure(lambda item: item[2])

    def own(self):
        return self.figure(lambda item: item[1] - sum(v for _, v in item[0].values()))


GROUPS = [
    ("encoding the input", "in:"),
    ("the engine", "engine:"),
    ("token construction and span look-ups", "out:"),
]


def breakdown(name, prof, whole):
    """The breakdown of one variant, as markdown lines; `whole` is its
    derive's µs per item without the per-call timers."""
    n, counts = prof.n, prof.counts
    in_tokens = counts["in_ident"] + counts["in_punct"] + counts["in_literal"] + counts["in_group"]
    out_tokens = counts["out_trees"]
    total, total_rounds = prof.total()
    cpu, cpu_rounds = prof.cpu()
    lines = [f"### {name}", "",
             f"{n} derives; per item {in_tokens / n:.1f} input trees, {out_tokens / n:.1f} output "
             f"trees; answer {counts['answer_bytes'] / n:.0f} B; per item tags: " + ", ".join(
                 f"{k[4:]} {counts[k] / n:.1f}" for k in counts if k.startswith("tag_")) +
             f"; source text {counts['source_bytes'] / n:.0f} B. The derive's thread CPU per item: "
             f"{cpu / n / 1000:.1f} µs ({min(cpu_rounds) / n / 1000:.1f}–"
             f"{max(cpu_rounds) / n / 1000:.1f}). Timing each call, less what the timers "
             f"cost, the derive takes {total / n / 1000:.1f} µs per item; timed whole, "
             f"{whole:.1f}.", "",
             "| phase | calls / item | µs / item | ns / input tree | ns / output tree | share |",
             "|---|---|---|---|---|---|"]

    def row(label, calls, fig):
        robust, rounds = fig
        us = f"{robust / n / 1000:.2f} ({min(rounds) / n / 1000:.2f}–{max(rounds) / n / 1000:.2f})"
        c = "" if calls is None else f"{calls / n:.1f}"
        return (f"| {label} | {c} | {us} | {robust / in_tokens:.1f} | {robust / out_tokens:.1f} | "
                f"{100 * robust / total:.1f} % |")

    for group, prefix in GROUPS:
        members = [p for p in prof.phases if p.startswith(prefix)]
        lines.append(row(f"**{group}**", sum(prof.calls[p] for p in members), prof.phase(members)))
        for p in members:
            if prof.calls[p]:
                lines.append(row(p, prof.calls[p], prof.phase([p])))
    lines.append(row("**the bridge's own code** (reading, checks, buffers)", None, prof.own()))
    lines.append(row("**the derive in all**", None, (total, total_rounds)))
    api_calls = sum(c for p, c in prof.calls.items() if not p.startswith("engine:"))
    lines += ["", f"`proc_macro` calls per item: {api_calls / n:.1f}", ""]
    return lines


def same_output(crates, scratch):
    """Fails unless every variant's output is the first one's."""
    dumps = {}
    for key, _, build, path, target in crates:
        if build != "total":
            continue
        dump = scratch / f"tokens-{key}.txt"
        if dump.exists():
            dump.unlink()
        env = env_for(target)
        env["VEXIL_PROFILE_TOKENS"] = str(dump)
        os.utime(path / "src" / "lib.rs")
        measure(["cargo", "check", "--offline", "--quiet", "--lib"], path, env, None)
        dumps[key] = dump.read_text().splitlines()
    keys = list(dumps)
    for key in keys[1:]:
        if dumps[key] != dumps[keys[0]]:
            for i, (a, b) in enumerate(zip(dumps[keys[0]], dumps[key])):
                if a != b:
                    at = next((j for j, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
                    raise SystemExit(f"{key}: derive {i} differs from {keys[0]}'s:\n"
                                     f"  {a[max(0, at - 300):at + 300]}\n  {b[max(0, at - 300):at + 300]}")
            raise SystemExit(f"{key}: {len(dumps[key])} derives, {keys[0]}: {len(dumps[keys[0]])}")
    log(f"same tokens, spacing and spans: {', '.join(keys)} ({len(dumps[keys[0]])} derives)")
    if subprocess.run(["cargo", "+nightly", "--version"], capture_output=True).returncode != 0:
        log("no nightly toolchain: the compiler's own spacing is not compared")
        return
    printed = {}
    for key, name, build, path, target in crates:
        if build != "plain" or not name:
            continue
        env = env_for(scratch / "targets" / f"nightly-{key}")
        out = subprocess.run(["cargo", "+nightly", "rustc", "--offline", "--quiet", "--lib", "--",
                              "-Zunpretty=expanded"], cwd=path, env=env, capture_output=True)
        if out.returncode != 0:
            raise SystemExit(f"{key}: -Zunpretty=expanded failed:\n{out.stderr.decode()[-3000:]}")
        printed[key] = out.stdout.decode()
    keys = list(printed)
    for key in keys[1:]:
        if printed[key] != printed[keys[0]]:
            a, b = printed[keys[0]].splitlines(), printed[key].splitlines()
            i = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            raise SystemExit(f"{key}: -Zunpretty=expanded differs from {keys[0]}'s at line {i + 1}:\n"
                             f"  {a[i] if i < len(a) else ''}\n  {b[i] if i < len(b) else ''}")
    log(f"same expansion as the compiler prints it: {', '.join(keys)}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--n", type=int, default=500, help="error types in the crate")
    ap.add_argument("--rounds", type=int, default=11)
    ap.add_argument("--cores", default="0,1", help="taskset's list; empty for all cores")
    ap.add_argument("--variant", action="append", default=[],
                    help="NAME=REV, a git revision or `.`; default: tree=.")
    ap.add_argument("--no-pasted", action="store_true", help="leave out the pasted crate")
    ap.add_argument("--check", action="store_true", help="first compare the variants' output")
    ap.add_argument("--no-detail", action="store_true",
                    help="leave out the build that times each call (no breakdown)")
    ap.add_argument("--scratch", default=str(Path(tempfile.gettempdir()) / "vexil-bridge-bench"))
    args = ap.parse_args()
    variants = [v.split("=", 1) for v in (args.variant or ["tree=."])]
    scratch = Path(args.scratch)
    scratch.mkdir(parents=True, exist_ok=True)
    source = gen.crate_source(args.n)

    # (key, variant, build, path, target): each variant as users build it,
    # with `profile-total` (the derive's time alone) and with `profile`.
    crates = []
    builds = ["plain", "total"] if args.no_detail else BUILDS
    for name, rev in variants:
        tree = source_tree(rev, scratch, name)
        for build in builds:
            key = name if build == "plain" else f"{name}+{build}"
            path = scratch / "crates" / key
            write_crate(path, source, tree, FEATURES[build])
            crates.append((key, name, build, path, scratch / "targets" / key))
    for key, _, _, path, target in crates:
        log(f"building {key}")
        measure(["cargo", "check", "--offline", "--quiet", "--lib"], path, env_for(target), None)
    if not args.no_pasted:
        path = scratch / "crates" / "pasted"
        write_crate(path, pasted_source(source, crates[0][4], scratch), REPO, None)
        target = scratch / "targets" / "pasted"
        crates.append(("pasted", None, "plain", path, target))
        log("building pasted")
        measure(["cargo", "check", "--offline", "--quiet", "--lib"], path, env_for(target), None)

    if args.check:
        same_output(crates, scratch)

    samples = {key: [] for key, *_ in crates}
    profiles = {key: [] for key, _, build, *_ in crates if build != "plain"}
    started = time.monotonic()
    for r in range(args.rounds + 1):
        order = crates if r % 2 == 0 else list(reversed(crates))
        for key, _, build, path, target in order:
            prof = scratch / f"profile-{key}-{r}.jsonl" if build != "plain" else None
            if prof and prof.exists():
                prof.unlink()
            os.utime(path / "src" / "lib.rs")
            s = measure(["cargo", "check", "--offline", "--quiet", "--lib"], path,
                        env_for(target, prof), args.cores)
            if r > 0:
                samples[key].append(s)
                if prof:
                    profiles[key].append(read_profile(prof))
        log(f"round {r}/{args.rounds} ({time.monotonic() - started:.0f} s)")
    profs = {key: Profile(rounds) for key, rounds in profiles.items()}
    print("\n".join(report(args, crates, samples, profs)))


def report(args, crates, samples, profs):
    n = args.n
    out = [f"## Warm `cargo check`, N = {n}, incremental on, "
           f"{'cores ' + args.cores if args.cores else 'all cores'}, {args.rounds} rounds", "",
           "Medians over rounds (min–max); against the pasted crate, per round.", "",
           "| crate | wall s | CPU s | wall − pasted, ms / item | CPU − pasted, ms / item |",
           "|---|---|---|---|---|"]
    for key, *_ in crates:
        wall = [w for w, _ in samples[key]]
        cpu = [c for _, c in samples[key]]
        extra = ["", ""]
        if "pasted" in samples and key != "pasted":
            for i in (0, 1):
                d = [1000 * (a[i] - b[i]) / n for a, b in zip(samples[key], samples["pasted"])]
                extra[i] = summary(d, 3)
        out.append(f"| {key} | {summary(wall, 3)} | {summary(cpu, 3)} | {extra[0]} | {extra[1]} |")

    names = [v for v in dict.fromkeys(name for _, name, *_ in crates) if v]
    out += ["", "## The derive's own time, by variant", "",
            "From the `profile-total` build, which times each derive whole and nothing inside "
            "it: summed over the derives, each one's median over the rounds (the range is that "
            "of the rounds' sums); ratios against the first variant are taken per round "
            "(median, min–max), as are those of the plain build's check.", "",
            "| variant | derive µs / item | derive CPU µs / item | derive ratio | "
            "derive CPU ratio | check wall ratio | check CPU ratio |",
            "|---|---|---|---|---|---|---|"]
    first = names[0]

    def ratios(a, b):
        return summary([x / y for x, y in zip(a, b)], 3)

    for name in names:
        t, t_rounds = profs[f"{name}+total"].total()
        c, c_rounds = profs[f"{name}+total"].cpu()
        _, t0 = profs[f"{first}+total"].total()
        _, c0 = profs[f"{first}+total"].cpu()
        out.append(
            f"| {name} | {t / n / 1000:.1f} ({min(t_rounds) / n / 1000:.1f}–"
            f"{max(t_rounds) / n / 1000:.1f}) | {c / n / 1000:.1f} ({min(c_rounds) / n / 1000:.1f}–"
            f"{max(c_rounds) / n / 1000:.1f}) | {ratios(t_rounds, t0)} | {ratios(c_rounds, c0)} | "
            f"{ratios([w for w, _ in samples[name]], [w for w, _ in samples[first]])} | "
            f"{ratios([c for _, c in samples[name]], [c for _, c in samples[first]])} |")

    out += ["", "## Inside the derive", ""]
    for name in names:
        if f"{name}+profile" in profs:
            whole = profs[f"{name}+total"].total()[0] / n / 1000
            out += breakdown(f"{name}", profs[f"{name}+profile"], whole)
    return out


if __name__ == "__main__":
    main()
