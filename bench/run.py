"""The build-cost benchmark: generates the crates, times every step in
interleaved rounds and writes BENCHMARKS.md. `bash bench/run.sh -h` for
the options; bench/run.sh installs what it needs first.

Each measured command runs as a child of this process; its wall time is
taken around it, its CPU time (user + sys) and its peak memory come from
wait4, which covers it and every descendant it waited for, so the memory is
that of the largest process among cargo, rustc and the build scripts'
compilers.
"""

import argparse
import datetime
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import corpus
import engine
import sweeps
from measuring import cargo_env, fmt_range, log, measure, paired, slope, table, verdict

BENCH = Path(__file__).resolve().parent
REPO = BENCH.parent
ENGINE = REPO / "vexil-derive" / "engine"
FLAVOURS = ["hand", "vexil", "pasted", "syn", "derive_more"]
# vexil as the --baseline commit has it, beside the tree's: chosen by name only.
BEFORE = "before"
# The tree's vexil with its engine at another optimisation level, named
# `vexil-O<level>` (`vexil-Og`, `vexil-O1`): chosen by name only.
LEVELED = "vexil-O"
TITLES = {"hand": "hand-written", "vexil": "vexil", BEFORE: "vexil at the baseline commit", "pasted": "vexil's output pasted",
          "syn": "minimal syn derive", "derive_more": "derive_more 0.99"}
STEPS = ["cold", "warm", "build", "inprocess", "sweep", "engine"]
ALL_CORES = os.cpu_count()


# --- the crates ------------------------------------------------------------

def write_crate(path, name, deps, source, main=True):
    (path / "src").mkdir(parents=True, exist_ok=True)
    (path / ".cargo").mkdir(exist_ok=True)
    shutil.copy(BENCH / ".cargo" / "config.toml", path / ".cargo" / "config.toml")
    (path / "Cargo.toml").write_text(
        f'[package]\nname = "{name}"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n'
        f"[dependencies]\n{deps}\n\n[workspace]\n")
    (path / "src" / "lib.rs").write_text(source)
    if main:
        (path / "src" / "main.rs").write_text(
            f"fn main() {{\n    for line in {name}::report() {{\n        println!(\"{{line}}\");\n    }}\n}}\n")


DEPS = {
    "hand": "",
    "vexil": f'vexil = {{ path = "{REPO / "vexil"}" }}',
    "pasted": f'vexil = {{ path = "{REPO / "vexil"}" }}',
    "syn": f'bench-syn-derive = {{ path = "{BENCH / "syn-derive"}" }}',
    "derive_more": 'derive_more = { version = "0.99", default-features = false, '
                   'features = ["display", "error", "from"] }',
}


class Run:
    def __init__(self, args, scratch):
        self.args = args
        self.scratch = scratch
        self.crates = {}   # (flavour, n) -> path
        self.warming = []  # the threads building the warm checks' target directories
        self.warming_failed = None
        self.tools = {}
        self.results = {}  # what the report shows
        self.started = time.monotonic()

    def baseline_tree(self):
        """The --baseline commit's files, from git, extracted once."""
        tree = self.scratch / "baseline-tree"
        if not tree.exists():
            tree.mkdir(parents=True)
            archive = subprocess.run(["git", "archive", self.args.baseline], cwd=REPO,
                                     check=True, capture_output=True).stdout
            subprocess.run(["tar", "-x", "-C", str(tree)], input=archive, check=True)
        return tree

    def crate(self, flavour, n):
        return self.crates[(flavour, n)]

    def cargo(self, sub, flavour, n, incremental, target, cores="all", touch=False):
        path = self.crate(flavour, n)
        if touch:
            os.utime(path / "src" / "lib.rs")
        if flavour.startswith(LEVELED):
            # Its own target directory: sharing vexil's, the two levels
            # would rebuild the engine in turn.
            target = target.parent / f"{target.name}-{flavour}"
        env = cargo_env(incremental, target)
        if flavour.startswith(LEVELED):
            env["VEXIL_ENGINE_OPT"] = "-" + flavour[len("vexil-"):]
        return measure(["cargo", sub, "--offline", "--quiet", "--lib"], path, env, cores)

    # The generated crates of every flavour, and the tools linked with the
    # engine that build.rs compiled for the vexil crate.
    def prepare(self):
        flavours = set(self.args.flavours) | {"hand"}
        for n in self.args.sizes:
            items = corpus.model(n)
            self.results.setdefault("census", {})[n] = corpus.census(items)
            self.results.setdefault("mix", {})[n] = corpus.mix(items)
            for flavour in sorted(flavours | {"vexil"}):
                if flavour == "pasted":
                    continue
                path = self.scratch / "crates" / f"{flavour}-{n}"
                if flavour == BEFORE:
                    deps = f'vexil = {{ path = "{self.baseline_tree() / "vexil"}" }}'
                else:
                    deps = DEPS["vexil" if flavour.startswith(LEVELED) else flavour]
                source = "vexil" if flavour == BEFORE or flavour.startswith(LEVELED) else flavour
                write_crate(path, f"bench_{flavour.replace('-', '_')}_{n}", deps,
                            corpus.crate_source(items, source))
                self.crates[(flavour, n)] = path
        # The warm checks' target directories (one per incremental setting:
        # cargo builds path dependencies incrementally too) build what they
        # need while the tools build and the check runs; `settle` waits for
        # them before anything is timed.
        if "warm" in self.args.steps:
            self.warming = [threading.Thread(target=self.warm_up, args=(inc,))
                            for inc in self.args.incremental]
            for thread in self.warming:
                thread.start()
        # One check builds vexil-derive as users get it, through a compiler
        # wrapper that records how build.rs runs the compiler; the engine
        # archive it leaves serves the tools. The quick mode reports no
        # flags: its check builds the target directory the warm checks use.
        log("building vexil-derive for the tools")
        tools = self.scratch / "tools"
        tools.mkdir(exist_ok=True)
        if self.args.quick:
            target = self.scratch / "target-warm"
            env = cargo_env(0, target)
        else:
            target = self.scratch / "target-tools"
            wrapper = tools / "cxx-log"
            wrapper.write_text(f'#!/bin/sh\nprintf "%s\\n" "$*" >>"{tools}/cxx.log"\n'
                               f'exec {os.environ.get("CXX", "c++")} "$@"\n')
            wrapper.chmod(0o755)
            env = cargo_env(0, target)
            env["CXX"] = str(wrapper)
        measure(["cargo", "check", "--offline", "--quiet", "--lib"], self.crate("vexil", self.args.sizes[0]),
                env, "all")
        if not self.args.quick:
            self.results["engine_flags"] = engine_flags(tools / "cxx.log")
        self.build_tools(self.engine_archive(target))
        for n in self.args.sizes:
            path = self.scratch / "crates" / f"pasted-{n}"
            expanded = subprocess.run([self.tools["expand"]],
                                      input=(self.crate("vexil", n) / "src" / "lib.rs").read_bytes(),
                                      capture_output=True, check=True).stdout
            write_crate(path, f"bench_pasted_{n}", DEPS["pasted"], expanded.decode())
            self.crates[("pasted", n)] = path

    def warm_target(self, incremental):
        return self.scratch / f"target-warm{'' if incremental == 0 else '-inc'}"

    def warm_up(self, incremental):
        """Builds what the warm checks need in their target directory, but
        the pasted crates, which wait for the tools."""
        try:
            for n in self.args.sizes:
                for flavour in self.args.flavours:
                    if flavour != "pasted":
                        self.cargo("check", flavour, n, incremental, self.warm_target(incremental))
        except Exception as e:  # `settle` raises it again
            self.warming_failed = e

    def settle(self, failed=False):
        for thread in self.warming:
            thread.join()
        self.warming = []
        if self.warming_failed and not failed:
            raise self.warming_failed

    def engine_archive(self, target):
        archives = sorted((target / "debug" / "build").glob("vexil-derive-*/out/libvexil_engine.a"),
                          key=lambda p: p.stat().st_mtime)
        if not archives:
            raise RuntimeError("no engine archive under " + str(target))
        return archives[-1]

    def build_tools(self, archive):
        cxx = os.environ.get("CXX", "c++")
        tools = self.scratch / "tools"
        tools.mkdir(exist_ok=True)
        # The timers serve only the steps that time the engine in process.
        timed = {"inprocess", "sweep"} & set(self.args.steps)
        for name, source in [("expand", "expand.cc"), ("derive_time", "derive_time.cc")][:2 if timed else 1]:
            # The tool's own code and the lexer (not part of the macro) are
            # compiled here; the engine comes from build.rs's archive.
            subprocess.run([cxx, "-std=c++20", "-O2", "-DNDEBUG", "-I", str(ENGINE),
                            str(BENCH / "compile-time" / source), str(ENGINE / "platform" / "lexer.cc"),
                            "-Wl,--start-group", str(archive), "-Wl,--end-group",
                            "-o", str(tools / name)], check=True)
            self.tools[name] = tools / name
        if "inprocess" not in self.args.steps:
            return
        # The same timer on the engine compiled at -O2, as a reference.
        sources = [p for p in sorted(ENGINE.rglob("*.cc"))
                   if not any(t in p.name for t in ("_test", "_bench", "test_util"))
                   and "tool" not in p.relative_to(ENGINE).parts]
        objects = tools / "o2"
        objects.mkdir(exist_ok=True)
        jobs = []
        for src in sources + [BENCH / "compile-time" / "derive_time.cc"]:
            obj = objects / (str(src.relative_to(REPO)).replace("/", "_") + ".o")
            jobs.append(subprocess.Popen([cxx, "-std=c++20", "-O2", "-DNDEBUG", "-I", str(ENGINE),
                                          "-c", str(src), "-o", str(obj)]))
            if len(jobs) >= ALL_CORES:
                jobs.pop(0).wait()
        for j in jobs:
            j.wait()
        subprocess.run([cxx, *map(str, sorted(objects.glob("*.o"))), "-o",
                        str(tools / "derive_time_o2")], check=True)
        self.tools["derive_time_o2"] = tools / "derive_time_o2"

    # Both vexil flavours display every error and source as the hand-written
    # impls do.
    def verify(self):
        n = self.args.sizes[0]
        target = self.scratch / "target-warm"
        outputs = {}
        for flavour in ("hand", "vexil", "pasted"):
            out = subprocess.run(["cargo", "run", "--offline", "--quiet"], cwd=self.crate(flavour, n),
                                 env=cargo_env(0, target), capture_output=True, check=True)
            outputs[flavour] = out.stdout
        same = outputs["vexil"] == outputs["hand"] == outputs["pasted"]
        self.results["verified"] = (same, outputs["hand"].count(b"\n"))
        if not same:
            raise RuntimeError("vexil's errors display differently from the hand-written ones")

    # Interleaved rounds over `variants`, each a (key, function returning a
    # Sample); round 0 is discarded. Keeps every sample per key.
    def rounds(self, name, variants, rounds):
        samples = {key: [] for key, _ in variants}
        for r in range(rounds + 1):
            order = variants if r % 2 == 0 else list(reversed(variants))
            for key, fn in order:
                s = fn()
                if r > 0:
                    samples[key].append(s)
            log(f"{name}: round {r}/{rounds} done ({time.monotonic() - self.started:.0f}s)")
        return samples

    def step_cold(self):
        n = self.args.sizes[0]
        variants = []
        for cores in self.args.cores:
            for flavour in self.args.flavours:
                target = self.scratch / f"target-cold-{flavour}-{cores}"

                def run(flavour=flavour, target=target, cores=cores):
                    shutil.rmtree(target, ignore_errors=True)
                    return self.cargo("check", flavour, n, 0, target, cores)
                variants.append(((flavour, cores), run))
        self.results["cold"] = self.rounds("cold check", variants, self.args.cold_rounds)

    def step_warm(self):
        # Each size has rounds of its own, over every core count and
        # incremental setting at that size.
        self.results["warm"] = {}
        for n in self.args.sizes:
            variants = []
            for incremental in self.args.incremental:
                target = self.warm_target(incremental)
                log(f"warm check: preparing N = {n}, incremental {'on' if incremental else 'off'}")
                for flavour in self.args.flavours:
                    self.cargo("check", flavour, n, incremental, target)  # builds what it needs
                for cores in self.args.cores:
                    for flavour in self.args.flavours:
                        def run(flavour=flavour, n=n, inc=incremental, target=target, cores=cores):
                            return self.cargo("check", flavour, n, inc, target, cores, touch=True)
                        variants.append(((flavour, n, incremental, cores), run))
            rounds = self.args.rounds if n == self.args.sizes[0] else self.args.large_rounds
            self.results["warm"].update(self.rounds(f"warm check N = {n}", variants, rounds))

    def step_build(self):
        n = self.args.sizes[0]
        target = self.scratch / "target-warm"
        variants = []
        for cores in self.args.cores:
            for flavour in self.args.flavours:
                self.cargo("build", flavour, n, 0, target)

                def run(flavour=flavour, cores=cores):
                    return self.cargo("build", flavour, n, 0, target, cores, touch=True)
                variants.append(((flavour, cores), run))
        self.results["build"] = self.rounds("warm build", variants, self.args.build_rounds)

    def derive_time(self, items_text, tool="derive_time", rounds=15):
        path = self.scratch / "items.rs"
        path.write_text(items_text)
        out = subprocess.run([self.tools[tool], str(path), str(rounds)], capture_output=True,
                             check=True, text=True).stdout
        rows = []
        for line in out.splitlines():
            _, tokens, printed, med, lo, hi = line.split()
            rows.append((int(tokens), int(printed), float(med), float(lo), float(hi)))
        return rows

    def step_inprocess(self):
        scales = [1, 4, 16, 64]
        text = "".join("//~ item\n" + corpus.typical_enum(10 * k) for k in scales)
        self.results["inprocess"] = {
            "scales": scales,
            "users": self.derive_time(text),
            "o2": self.derive_time(text, "derive_time_o2"),
        }

    def step_engine(self):
        self.results["engine"] = engine.EngineStep(self, self.args.baseline, self.args.quick).measure_all()

    def step_sweep(self):
        dims = self.args.dims
        text = "".join("//~ item\n" + sweeps.item(d, n)[1] + "\n"
                       for d in dims for n in sweeps.SIZES[d])
        rows = iter(self.derive_time(text, rounds=7))
        engine = {(d, n): next(rows) for d in dims for n in sweeps.SIZES[d]}
        target = self.scratch / "target-sweep"
        variants = []
        for d in dims:
            for n in sweeps.SIZES[d]:
                for flavour in ("hand", "vexil"):
                    path = self.scratch / "sweeps" / f"{d}-{n}-{flavour}"
                    write_crate(path, f"sweep_{d}_{n}_{flavour}", DEPS[flavour],
                                sweeps.crate_source(d, n, flavour), main=False)
                    measure(["cargo", "check", "--offline", "--quiet", "--lib"], path,
                            cargo_env(0, target), "all")

                    def run(path=path):
                        os.utime(path / "src" / "lib.rs")
                        return measure(["cargo", "check", "--offline", "--quiet", "--lib"], path,
                                       cargo_env(0, target), "all")
                    variants.append(((d, n, flavour), run))
        # A crate with nothing but the common header: the fixed cost of a check.
        path = self.scratch / "sweeps" / "empty"
        write_crate(path, "sweep_empty", "", sweeps.HEADER, main=False)
        measure(["cargo", "check", "--offline", "--quiet", "--lib"], path, cargo_env(0, target), "all")

        def empty():
            os.utime(path / "src" / "lib.rs")
            return measure(["cargo", "check", "--offline", "--quiet", "--lib"], path,
                           cargo_env(0, target), "all")
        variants.append((("empty", 0, "hand"), empty))
        checks = self.rounds("sweep checks", variants, self.args.sweep_rounds)
        self.results["sweep"] = {"engine": engine, "checks": checks}


def engine_flags(log):
    """The flags of build.rs's compile commands, as the wrapper logged them,
    without the files of each command."""
    if not log.exists():
        return "(build.rs ran no compiler)"
    commands = [line.split() for line in log.read_text().splitlines() if " -c " in f" {line} "]
    if not commands:
        return "(build.rs compiled nothing)"
    flags = []
    for cmd in commands:
        skip = False
        for i, word in enumerate(cmd):
            if skip:
                skip = False
            elif word == "-o":
                skip = True
            elif word == "-c" or word.endswith((".cc", ".cpp", ".o")) or word in flags:
                continue
            else:
                flags.append(word)
    return f"{len(commands)} compiler runs with `" + " ".join(flags) + "`"


# --- statistics and the report --------------------------------------------

def above_fixed(xs, ys, fixed):
    """The slope of the time above a fixed cost, or a dash when a time does
    not rise above it."""
    above = [y - fixed for y in ys]
    return f"{slope(xs, above):.2f}" if min(above) > 0 else "–"


def core_label(cores):
    return f"all {ALL_CORES} cores" if cores == "all" else f"{cores} cores (`taskset -c 0,1`)"


def machine(load):
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                  if line.startswith("model name")), platform.processor())
    mem = next((int(line.split()[1]) for line in open("/proc/meminfo")
                if line.startswith("MemTotal")), 0)
    tool = lambda *cmd: subprocess.run(cmd, capture_output=True, text=True).stdout.strip().splitlines()[0]
    commit = subprocess.run(["git", "rev-parse", "HEAD"], cwd=REPO, capture_output=True,
                            text=True).stdout.strip()
    dirty = subprocess.run(["git", "status", "--porcelain", "--untracked-files=no"], cwd=REPO,
                           capture_output=True, text=True).stdout.rstrip()  # keeps the status columns
    return [
        f"- machine: {ALL_CORES} cores, {model}, {mem / 1024 / 1024:.1f} GiB memory; "
        f"load average at the start {load:.1f} (the machine is shared)",
        f"- toolchain: {tool('rustc', '--version')}; {tool('cargo', '--version')}; "
        f"C++: {tool(os.environ.get('CXX', 'c++'), '--version')}",
        f"- commit measured: `{commit}`" + (
            f" (with uncommitted changes to {', '.join(sorted(line[3:] for line in dirty.splitlines()))})"
            if dirty else ""),
    ]


def report(run, args, elapsed, load):
    r = run.results
    lines = ["# Build-cost benchmarks", "",
             "Written by `bash bench/run.sh" + (" " + " ".join(args.argv) if args.argv else "")
             + "`; do not edit by hand.", ""]
    lines += [f"- date: {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC; "
              f"this run took {elapsed / 60:.1f} minutes"]
    lines += machine(load)
    lines += [f"- engine as build.rs compiles it: {r.get('engine_flags', '?')}", ""]
    lines += ["Method: every figure is the median over rounds with the minimum and maximum in "
              "parentheses. Within a round every variant runs once, in an order that reverses "
              "from round to round; one round before them is discarded. CPU is user + sys "
              "seconds of cargo and all its children (wait4); memory is the peak resident set "
              "of the largest process among them (in a warm check, the compiler). A target is "
              "judged on the median over rounds of the per-round ratio of the paired variants. "
              "`CARGO_INCREMENTAL=0` as in CI unless a row says otherwise.", ""]
    census = r.get("census", {})
    if census:
        lines.append("The generated crates (from `bench/corpus.py`, the same types in every flavour):")
        lines.append("")
        lines += table(["types", "enums", "variants", "structs", "generic", "`#[from]`",
                        "transparent", "`Option` sources"],
                       [[c["types"], c["enums"], c["variants"], c["structs"], c["generic"],
                         c["from"], c["transparent"], c["option"]] for c in census.values()])
        lines += ["", "Flavours: " + "; ".join(f"**{TITLES[f]}**" for f in args.flavours) +
                  ". Hand-written impls use `write!`, `source()` returning the field and plain "
                  "`From` impls; the pasted crate is the engine's expansion printed as source "
                  "(`bench/compile-time/expand.cc`); the minimal syn derive parses with syn 1 "
                  "and writes two impls; derive_more 0.99 from Debian's package has "
                  "`default-features = false` and `display`, `error`, `from` (types with an "
                  "`Option` source or a boxed one write `Error` by hand, which it cannot derive).", ""]
        lines += mix_section(r["mix"][args.sizes[0]], args.sizes[0])
        if "verified" in r:
            same, count = r["verified"]
            lines += [f"At N = {args.sizes[0]}, vexil, its pasted output and the hand-written impls "
                      f"display the same {count} errors and sources when run.", ""]
    targets = []
    if "cold" in r:
        lines += cold_section(r["cold"], args, targets)
    if "warm" in r:
        lines += warm_section(r["warm"], args, targets)
    if "build" in r:
        lines += build_section(r["build"], args)
    if "inprocess" in r:
        lines += inprocess_section(r["inprocess"], r.get("engine_flags", ""), targets)
    if "sweep" in r:
        lines += sweep_section(r["sweep"], args)
    if "engine" in r:
        lines += engine.section(r["engine"], targets)
    summary_lines = main_targets(r, args)
    if targets:
        summary_lines += ["Other targets:", ""] + table(["target", "measured", "verdict"], targets) + [""]
    if summary_lines:
        at = next(i for i, l in enumerate(lines) if l.startswith("Method:"))
        lines = lines[:at] + ["## Targets", ""] + summary_lines + lines[at:]
    return "\n".join(lines) + "\n"


def mix_section(rows, n):
    fields = sum(f for f, _ in rows)
    shown = sum(s for _, s in rows)
    standard = sum(s for _, s in rows[:corpus.STANDARD_ROWS])
    lines = ["The mix: the types of the fields, at N = " + str(n) + ", and how many placeholders "
             "and explicit arguments of the messages show each. It follows real error types "
             "rather than what is cheapest to format: sources are mostly `io::Error` and the "
             "crate's own errors, then boxed errors and the standard library's parse errors; "
             "data fields are names and keys (`String`, `&'static str`), counts and codes "
             "(integers), paths, optional context (shown with `{:?}`) and, about as often as "
             "strings or integers, the crate's own ids, kinds, versions and addresses, each with "
             "a hand-written `Display` (the same in every flavour); one message in three of a "
             "body with a source shows the source too. The proportions are an estimate from "
             "reading error types of applications and libraries, not a survey "
             "(`DATA_MIX`, `SOURCE_MIX` in `bench/corpus.py`).", ""]
    lines += table(["type", "fields", "share of fields", "shown", "share of what messages show"],
                   [[name, f, f"{100 * f / fields:.1f} %", s, f"{100 * s / shown:.1f} %"]
                    for name, (f, s) in zip(corpus.MIX_ROWS, rows)])
    lines += ["", f"{100 * standard / shown:.0f} % of what the messages show is an integer, a "
              "`String`, a `&'static str` or a `bool`, which a derive could format directly; "
              "the rest is of other types.", ""]
    return lines


def main_targets(r, args):
    """The targets table: per figure, vexil's ratio to hand-written with
    its target, next to what its pasted output and derive_more measure."""
    rows = []
    first, fl = args.sizes[0], args.flavours
    if "vexil" not in fl:
        return []

    def cells(samples, key, attrs, target, judged):
        """The ratio cells of one figure (`key(flavour)` its samples) and
        its verdict over the flavours in `judged`."""
        out, ok = [], []
        for f in ("vexil", "pasted", "derive_more"):
            if f not in fl:
                out.append("–")
                continue
            parts = []
            for attr, what in attrs:
                ratios = paired(samples, key(f), key("hand"), attr)
                parts.append((what + " " if len(attrs) > 1 else "") + fmt_range(ratios, 3))
                if f in judged:
                    ok.append(statistics.median(ratios) <= target)
            out.append(", ".join(parts))
        return out + [f"≤ {target:.2f}", verdict(all(ok))]

    times = (("wall", "wall"), ("cpu", "CPU"))
    warm = r.get("warm", {})
    for inc in (0, 1):
        for n in args.sizes:
            for cores in args.cores:
                if ("vexil", n, inc, cores) not in warm:
                    continue
                judged = ("vexil",) if inc == 0 else ("vexil", "pasted")
                rows.append([f"warm check, incremental {'off' if inc == 0 else 'on'}, N = {n}, "
                             f"{core_label(cores)}"]
                            + cells(warm, lambda f: (f, n, inc, cores), times, 1.05, judged))
    for n in args.sizes:
        if ("vexil", n, 0, "all") in warm:
            rows.append([f"compiler peak memory, warm check, incremental off, N = {n}"]
                        + cells(warm, lambda f: (f, n, 0, "all"), (("rss", "peak"),), 1.03, ("vexil",)))
    build = r.get("build", {})
    for cores in args.cores:
        if ("vexil", cores) in build:
            rows.append([f"warm build, N = {first}, {core_label(cores)}"]
                        + cells(build, lambda f: (f, cores), times, 1.05, ("vexil",)))
    if not rows:
        return []
    return table(["figure", "vexil / hand-written", "vexil's output pasted / hand-written",
                  "derive_more / hand-written", "target", "verdict"], rows) + [
        "", "A row is met when the median of vexil's per-round ratio (and, with incremental on, "
        "that of its pasted output) is within the target, for wall and for CPU time alike; "
        "derive_more is there for comparison.", ""]


def cold_section(samples, args, targets):
    lines = ["## Cold `cargo check`", "",
             f"A user crate of N = {args.sizes[0]} types from an empty target directory: the "
             "crate itself and everything its flavour depends on (for vexil: its build script, "
             "the engine compiled from source, the bridge and the runtime; the pasted crate "
             "depends on the runtime, which builds the derive too). \"Adds\" is the "
             "flavour's figure less the hand-written one, per round.", ""]
    for cores in args.cores:
        lines += [f"### On {core_label(cores)}", ""]
        rows = []
        for f in args.flavours:
            s = samples[(f, cores)]
            added = "–" if f == "hand" else fmt_range(
                [a.cpu - b.cpu for a, b in zip(s, samples[("hand", cores)])], 1)
            added_w = "–" if f == "hand" else fmt_range(
                [a.wall - b.wall for a, b in zip(s, samples[("hand", cores)])], 1)
            rows.append([TITLES[f], fmt_range([x.cpu for x in s], 1), added,
                         fmt_range([x.wall for x in s], 1), added_w,
                         fmt_range([x.rss for x in s], 0)])
        lines += table(["flavour", "CPU s", "CPU adds", "wall s", "wall adds", "peak MB"], rows)
        lines.append("")
        if "vexil" in args.flavours and "derive_more" in args.flavours:
            for attr, what in (("cpu", "CPU"), ("wall", "wall")):
                h = samples[("hand", cores)]
                ratios = [(v_ - h_) / (d_ - h_) if d_ - h_ > 0 else float("inf")
                          for v_, d_, h_ in zip([getattr(x, attr) for x in samples[("vexil", cores)]],
                                                [getattr(x, attr) for x in samples[("derive_more", cores)]],
                                                [getattr(x, attr) for x in h])]
                m = statistics.median(ratios)
                targets.append([f"cold check, {core_label(cores)}: {what} vexil adds ≤ 0.5 × what "
                                f"derive_more adds", fmt_range(ratios), verdict(m <= 0.5)])
    return lines


def warm_section(samples, args, targets):
    lines = ["## Warm `cargo check`", "",
             "`touch src/lib.rs` and check again: only the benchmark crate is checked. "
             "Ratios are per round against hand-written (and, for vexil, against its pasted "
             "output).", ""]
    keys = sorted({k[1:] for k in samples}, key=lambda k: (k[1], k[0], str(k[2])))
    for n, inc, cores in keys:
        lines += [f"### N = {n}, incremental {'on' if inc else 'off'}, {core_label(cores)}", ""]
        rows = []
        for f in args.flavours:
            s = samples[(f, n, inc, cores)]
            ratio = "–" if f == "hand" else fmt_range(paired(samples, (f, n, inc, cores),
                                                             ("hand", n, inc, cores), "wall"), 3)
            mem = "–" if f == "hand" else fmt_range(paired(samples, (f, n, inc, cores),
                                                           ("hand", n, inc, cores), "rss"), 3)
            rows.append([TITLES[f], fmt_range([x.wall for x in s], 3), ratio,
                         fmt_range([x.cpu for x in s], 3), fmt_range([x.rss for x in s], 0), mem])
        lines += table(["flavour", "wall s", "wall / hand", "CPU s", "peak MB", "peak / hand"], rows)
        lines.append("")
        if {"vexil", "pasted"} <= set(args.flavours) and inc == 0 and cores == "all":
            r_p = paired(samples, ("vexil", n, inc, cores), ("pasted", n, inc, cores), "wall")
            targets.append([f"warm check N = {n}: wall ≤ 1.02 × pasted output", fmt_range(r_p, 3),
                            verdict(statistics.median(r_p) <= 1.02)])
    return lines


def build_section(samples, args):
    n = args.sizes[0]
    lines = ["## Warm `cargo build`", "",
             f"N = {n}: `touch src/lib.rs` and build the library again (debug profile).", ""]
    for cores in args.cores:
        lines += [f"### On {core_label(cores)}", ""]
        rows = []
        for f in args.flavours:
            s = samples[(f, cores)]
            rw = "–" if f == "hand" else fmt_range(paired(samples, (f, cores), ("hand", cores), "wall"), 3)
            rc = "–" if f == "hand" else fmt_range(paired(samples, (f, cores), ("hand", cores), "cpu"), 3)
            rows.append([TITLES[f], fmt_range([x.wall for x in s], 3), rw,
                         fmt_range([x.cpu for x in s], 3), rc, fmt_range([x.rss for x in s], 0)])
        lines += table(["flavour", "wall s", "wall / hand", "CPU s", "CPU / hand", "peak MB"], rows)
        lines.append("")
    return lines


def inprocess_section(res, flags, targets):
    lines = ["## In process", "",
             "The engine's whole call behind the C interface (decode, expand, encode, free) on a "
             "typical enum (ten variants with messages, sources and a `#[from]`) and on copies "
             "of its variants, timed by `bench/compile-time/derive_time.cc`: once linked with "
             "the archive build.rs compiled for the vexil crate (the engine users run), once with "
             "the engine compiled at -O2 for reference. Per call, median over 15 rounds.", ""]
    rows = []
    for k, u, o in zip(res["scales"], res["users"], res["o2"]):
        rows.append([10 * k, u[0], u[1], f"{u[2] / 1000:.2f} ({u[3] / 1000:.2f}–{u[4] / 1000:.2f})",
                     f"{u[2] / u[0]:.1f}", f"{o[2] / 1000:.2f} ({o[3] / 1000:.2f}–{o[4] / 1000:.2f})"])
    lines += table(["variants", "input tokens", "output bytes", "µs, as users build it",
                    "ns per token", "µs, -O2"], rows)
    s_users = slope([u[0] for u in res["users"]], [u[2] for u in res["users"]])
    lines += ["", f"Slope of log time against log input tokens: {s_users:.2f} as users build it, "
              f"{slope([o[0] for o in res['o2']], [o[2] for o in res['o2']]):.2f} at -O2 "
              "(1 is linear).", ""]
    typical = res["users"][0]
    targets.append(["in process: typical derive < 5 µs, engine as build.rs builds it",
                    f"{typical[2] / 1000:.2f} µs ({typical[3] / 1000:.2f}–{typical[4] / 1000:.2f})",
                    verdict(typical[2] < 5000)])
    targets.append(["in process: linear in the input (slope of log time vs log tokens ≤ 1.1)",
                    f"{s_users:.2f}", verdict(s_users <= 1.1)])
    return lines


def sweep_section(res, args):
    lines = ["## Scale sweeps", "",
             "One item growing in one dimension (`bench/sweeps.py`), with the impls a person "
             "would write for the same item. Output bytes: the expansion printed as source; "
             "engine µs: as in process above, median of 7 rounds; warm check: a crate holding "
             "the item alone, `touch` and `cargo check`, median over rounds. The fit is the "
             "least-squares slope of log y against log n, over all sizes and between the two "
             "largest (1 is linear, 2 quadratic).", ""]
    engine, checks = res["engine"], res["checks"]
    empty = statistics.median(x.wall for x in checks[("empty", 0, "hand")])
    fits = []
    for d in args.dims:
        ns = sweeps.SIZES[d]
        lines += [f"### {d.replace('_', ' ')}", ""]
        rows = []
        for n in ns:
            t, b, med, lo, hi = engine[(d, n)]
            v = checks[(d, n, "vexil")]
            h = checks[(d, n, "hand")]
            ratio = [a.wall / c.wall for a, c in zip(v, h)]
            rows.append([n, t, b, f"{med / 1000:.1f} ({lo / 1000:.1f}–{hi / 1000:.1f})",
                         fmt_range([x.wall for x in v], 3), fmt_range([x.wall for x in h], 3),
                         fmt_range(ratio, 2), f"{statistics.median(x.rss for x in v):.0f} / "
                         f"{statistics.median(x.rss for x in h):.0f}"])
        lines += table(["n", "input tokens", "output bytes", "engine µs", "vexil check s",
                        "hand check s", "vexil / hand", "peak MB vexil / hand"], rows)
        lines.append("")
        wall = {(n, f): statistics.median(x.wall for x in checks[(d, n, f)])
                for n in ns for f in ("vexil", "hand")}
        fits.append([d.replace("_", " ")]
                    + [f"{slope(xs, [engine[(d, n)][k] for n in xs]):.2f}"
                       for k in (1, 2) for xs in (ns, ns[-2:])]
                    + [above_fixed(ns[-2:], [wall[(n, f)] for n in ns[-2:]], empty)
                       for f in ("vexil", "hand")]
                    + [f"{wall[(ns[-1], 'vexil')] / wall[(ns[-1], 'hand')]:.2f}"])
    lines += ["### Complexity fit", "",
              f"An empty crate checks in {fmt_range([x.wall for x in checks[('empty', 0, 'hand')]], 3)} s; "
              "the warm-check slopes are of the time above that, between the two largest sizes.", ""]
    lines += table(["dimension", "output bytes", "output bytes, last step", "engine time",
                    "engine time, last step", "vexil warm check", "hand warm check",
                    "vexil / hand at the largest n"], fits)
    lines.append("")
    return lines


QUICK_RATIOS = [("vexil", "hand"), ("pasted", "hand"), ("vexil", "pasted"), ("derive_more", "hand"),
                ("syn", "hand")]


def quick_summary(results, args, elapsed, load):
    """The quick mode's ratios, per round paired, as text."""
    lines = [f"Quick warm check: `touch src/lib.rs` and `cargo check`, {args.rounds} interleaved rounds "
             f"after a discarded one; {elapsed / 60:.1f} minutes, load average {load:.1f} at the "
             "start.",
             "This tells the direction of a change only: a few rounds on a shared machine do not "
             "resolve a few per cent. Targets are judged by the full run (bash bench/run.sh).", ""]
    samples = results["warm"]
    for n in args.sizes:
        for inc in args.incremental:
            for cores in args.cores:
                key = lambda f: (f, n, inc, cores)
                lines.append(f"N = {n}, incremental {'on' if inc else 'off'}, {core_label(cores)}")
                times = "; ".join(f"{TITLES[f]} {fmt_range([x.wall for x in samples[key(f)]], 3)}"
                                  for f in args.flavours)
                lines.append(f"  wall s: {times}")
                for a, b in QUICK_RATIOS:
                    if a in args.flavours and b in args.flavours:
                        wall = paired(samples, key(a), key(b), "wall")
                        cpu = paired(samples, key(a), key(b), "cpu")
                        rss = paired(samples, key(a), key(b), "rss")
                        lines.append(f"  {TITLES[a] + ' / ' + TITLES[b]:<42} wall {fmt_range(wall, 3)}"
                                     f"   CPU {fmt_range(cpu, 3)}   peak memory {fmt_range(rss, 3)}")
                lines.append("")
    lines += engine_summary(results)
    return "\n".join(lines).rstrip() + "\n"


def engine_summary(results):
    """The engine step's tables and targets, as text."""
    if "engine" not in results:
        return []
    targets = []
    lines = engine.section(results["engine"], targets)
    return lines + ["Targets:", ""] + table(["target", "measured", "verdict"], targets) + [""]


def main():
    p = argparse.ArgumentParser(
        prog="bench/run.sh", formatter_class=argparse.RawDescriptionHelpFormatter,
        description="The build-cost benchmark: writes BENCHMARKS.md with every figure, and "
                    "says which targets are met.",
        epilog="While editing, for the direction of a change (a few minutes):\n"
               "  bash bench/run.sh --quick\n"
               "To check one lever, run a subset, e.g.\n"
               "  bash bench/run.sh --steps cold --flavours vexil,derive_more --cold-rounds 3 --out /tmp/b.md\n"
               "  bash bench/run.sh --steps warm --flavours vexil,pasted --sizes 500 --no-incremental-on\n"
               "  VEXIL_ENGINE_OPT=-O0 bash bench/run.sh --steps cold,inprocess --sizes 500\n"
               "Settings in the environment (VEXIL_ENGINE_OPT, CXX, ...) reach every build.")
    p.add_argument("--quick", action="store_true",
                   help="the edit-measure loop, a few minutes: the warm check at N = 500 on all "
                        "cores, incremental off and on, hand-written, vexil, its pasted output and "
                        "derive_more, 3 rounds, and the engine step with g++ only in 2 rounds; "
                        "prints the ratios and writes no report (--sizes, --cores, --flavours, "
                        "--rounds and --no-incremental-on still apply)")
    p.add_argument("--only", choices=["engine"],
                   help="engine: the engine step alone (compile cost, build scripts, in-process "
                        "speed against --baseline), a few minutes; prints its tables and writes "
                        "a report only with --out")
    p.add_argument("--baseline", default=os.environ.get("VEXIL_BENCH_BASELINE", engine.BASELINE),
                   help="the commit the engine step compares the tree with (default "
                        "$VEXIL_BENCH_BASELINE or %(default)s)")
    p.add_argument("--engine-rounds", type=int, default=3,
                   help="rounds of the engine step's builds and compiles (default 3)")
    p.add_argument("--steps", help="comma-separated: " + ",".join(STEPS) + " (default all)")
    p.add_argument("--flavours", help="comma-separated: " + ",".join(FLAVOURS)
                   + " (default all; hand is always included), or " + BEFORE
                   + ": vexil at the --baseline commit, beside the tree's, or vexil-O<level> "
                   "(vexil-Og, vexil-O1): the tree's vexil with its engine at that level")
    p.add_argument("--cold-rounds", type=int, default=5, help="rounds of the cold check (default 5)")
    p.add_argument("--rounds", type=int,
                   help="rounds of the warm check at the first size (default 5; 3 with --quick)")
    p.add_argument("--large-rounds", type=int, default=5,
                   help="rounds of the warm check at the other sizes (default 5)")
    p.add_argument("--build-rounds", type=int, default=5, help="rounds of the warm build (default 5)")
    p.add_argument("--sweep-rounds", type=int, default=5, help="rounds of the sweep checks (default 5)")
    p.add_argument("--sizes", help="crate sizes N; the first is the cold and build one "
                                   "(default 500,2000; 500 with --quick)")
    p.add_argument("--cores", help="'all' and/or a core count (taskset -c 0..) "
                                   "(default all,2; all with --quick)")
    p.add_argument("--no-incremental-on", action="store_true", help="skip the incremental-on warm checks")
    p.add_argument("--dims", default=",".join(sweeps.DIMS), help="sweep dimensions")
    p.add_argument("--out", help="where to write the report (default BENCHMARKS.md; none with --quick)")
    p.add_argument("--keep", action="store_true", help="keep the scratch directory")
    argv = sys.argv[1:]
    args = p.parse_args()
    args.argv = argv
    if args.only and (args.quick or args.steps):
        p.error("--only runs one step: no --quick or --steps with it")
    if args.only:
        args.steps = args.only
    if args.quick:
        if args.steps or args.out:
            p.error("--quick runs the warm check and the engine step and writes no report")
        quick = {"steps": "warm,engine", "sizes": "500", "cores": "all", "rounds": 3,
                 "flavours": "hand,vexil,pasted,derive_more"}
    else:
        quick = {"steps": ",".join(STEPS), "sizes": "500,2000", "cores": "all,2", "rounds": 5,
                 "flavours": ",".join(FLAVOURS)}
        if not args.only:
            quick["out"] = str(REPO / "BENCHMARKS.md")
    for name, value in quick.items():
        if getattr(args, name) is None:
            setattr(args, name, value)
    if args.quick:
        args.large_rounds = args.rounds
    args.steps = args.steps.split(",")
    args.flavours = ["hand"] + [f for f in args.flavours.split(",") if f != "hand"]
    args.sizes = [int(n) for n in args.sizes.split(",")]
    args.cores = args.cores.split(",")
    args.dims = args.dims.split(",")
    args.incremental = [0] if args.no_incremental_on else [0, 1]
    for f in args.flavours:
        if f.startswith(LEVELED) and len(f) > len(LEVELED):
            TITLES[f] = f"vexil with its engine at -{f[len('vexil-'):]}"
        elif f not in FLAVOURS and f != BEFORE:
            p.error(f"unknown flavour {f}")
    for s in args.steps:
        if s not in STEPS:
            p.error(f"unknown step {s}")
    load = os.getloadavg()[0]
    scratch = Path(tempfile.mkdtemp(prefix="vexil-bench."))
    run = Run(args, scratch)
    try:
        # The engine step builds what it needs itself.
        if set(args.steps) - {"engine"}:
            try:
                run.prepare()
                run.verify()
            except BaseException:
                run.settle(failed=True)  # the first failure is the one to see
                raise
            run.settle()
        for step in STEPS:
            if step in args.steps:
                getattr(run, "step_" + step)()
        elapsed = time.monotonic() - run.started
        if args.quick:
            print(quick_summary(run.results, args, elapsed, load))
        elif args.only and not args.out:
            print("\n".join(engine_summary(run.results)))
        else:
            Path(args.out).write_text(report(run, args, elapsed, load))
            log(f"wrote {args.out} in {elapsed / 60:.1f} minutes")
    finally:
        if args.keep:
            log(f"scratch kept in {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
