"""The engine step: what the C++ engine and the build scripts cost a clean
build, and how fast the engine runs, for the tree as it is against a
baseline commit (`--baseline`, default BASELINE), in the same run.

- clean build: a cold `cargo check` of a crate with one derive, against
  each tree's `vexil`, with a logging wrapper around rustc, every build
  script and the C++ compiler (`timed.py`): the engine's compile as that
  tree's build script does it, the build scripts' compile and run, the
  libraries, cargo;
- one unit: the engine's sources that build.rs compiles, as one unit at
  fixed flags, with the functions the object defines;
- in process: `compile-time/abi_time.cc` linked with the archive each
  tree's build script compiled, on inputs `wire.py` encodes.
"""

import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tarfile
from pathlib import Path

import corpus
from measuring import cargo_env, fmt_range, log, measure, table, verdict
from wire import encode, write_inputs

BENCH = Path(__file__).resolve().parent
REPO = BENCH.parent
BASELINE = "c3b2ee3"
TREES = ["baseline", "current"]
# The compilers by family, the versions the targets name first.
COMPILERS = {"g++": ["g++-12", "g++"], "clang++": ["clang++-14", "clang++"]}
ONE_UNIT = [("g++", "-O0"), ("g++", "-Og"), ("clang++", "-O0")]
SIZES = [8, 64, 512, 4096]
# The guides the targets table judges by.
COMPILE_RATIO, SCRIPT_RATIO, TYPICAL_US, SLOPE = 0.2, 0.5, 5.0, 1.1


def find_compiler(family):
    for name in COMPILERS[family]:
        path = shutil.which(name)
        if path:
            return path
    raise RuntimeError(f"no {family} among {COMPILERS[family]}")


def shim(path, kind, program=None):
    """A program that runs `program` (or its first argument) through
    timed.py as `kind`: cargo takes one program for RUSTC_WRAPPER and CXX."""
    target = f' "{program}"' if program else ""
    path.write_text(f'#!/bin/sh\nexec "{sys.executable}" -S "{BENCH / "timed.py"}" {kind}{target} "$@"\n')
    path.chmod(0o755)
    return path


def engine_sources(engine):
    """The sources build.rs compiles into the macro's engine."""
    return [p for p in sorted(engine.rglob("*.cc"))
            if not any(t in p.name for t in ("_test.cc", "_bench.cc", "test_util"))
            and p.name != "lexer.cc" and "tool" not in p.relative_to(engine).parts]


def typical_item():
    """The corpus item with the median number of input tokens (of the
    crate of 500 types), as the compiler hands it to the derive."""
    items = ["\n".join(corpus.vexil_item(item)[1:]) for item in corpus.model(500)]
    ranked = sorted(items, key=lambda s: encode(s)[1])
    return ranked[len(ranked) // 2]


class Breakdown:
    """Where one clean build's CPU went, from its wrapper log."""

    def __init__(self, sample, lines):
        rows = [json.loads(line) for line in lines]
        self.wall, self.cpu = sample.wall, sample.cpu
        compiles = [r for r in rows if r["kind"] == "cxx" and r["compiles"]]
        self.engine = sum(r["cpu"] for r in compiles)
        self.units = len(compiles)
        self.engine_wall = (max(r["end"] for r in compiles) - min(r["start"] for r in compiles)
                            if compiles else 0.0)
        self.levels = sorted({o for r in compiles for o in r.get("opt", [])})
        self.cxx_other = sum(r["cpu"] for r in rows if r["kind"] == "cxx" and not r["compiles"])
        self.overhead = sum(r["overhead"] for r in rows)
        self.parts = {}
        for pkg in ("vexil-derive", "vexil"):
            self.parts[f"{pkg} build script: compile"] = sum(
                r["cpu"] for r in rows
                if r["kind"] == "rustc" and r["package"] == pkg and r["crate"] == "build_script_build")
            # Its run, less the engine's compile and the wrappers inside it;
            # the compiler probes it runs stay.
            inside = [r for r in rows if r["kind"] == "cxx" and r["package"] == pkg]
            self.parts[f"{pkg} build script: run"] = sum(
                r["cpu"] for r in rows if r["kind"] == "script" and r["package"] == pkg) - sum(
                r["overhead"] + (r["cpu"] if r["compiles"] else 0) for r in inside)
        self.scripts = sum(self.parts.values())
        for pkg, crate in (("vexil-derive", "vexil_derive"), ("vexil", "vexil"), ("bench-engine-user", None)):
            self.parts[f"{pkg} library"] = sum(
                r["cpu"] for r in rows if r["kind"] == "rustc" and r["package"] == pkg
                and r["crate"] != "build_script_build")
        top = sum(r["cpu"] + r["overhead"] for r in rows if r["kind"] in ("rustc", "script"))
        self.parts["cargo itself"] = self.cpu - top


class EngineStep:
    def __init__(self, run, baseline, quick):
        self.run = run
        self.quick = quick
        self.dir = run.scratch / "engine"
        self.dir.mkdir(exist_ok=True)
        self.baseline = baseline
        self.families = ["g++"] if quick else list(COMPILERS)
        self.one_unit = ONE_UNIT[:1] if quick else ONE_UNIT
        self.compilers = {f: find_compiler(f) for f in self.families}
        self.trees = {"baseline": self.extract(baseline), "current": REPO}
        bin_dir = self.dir / "bin"
        bin_dir.mkdir(exist_ok=True)
        self.rustc_wrapper = shim(bin_dir / "rustc", "rustc")
        self.cxx = {f: shim(bin_dir / f"cxx-{f}", "cxx", c) for f, c in self.compilers.items()}
        self.archives = {}  # (tree, family) -> the engine archive its build script wrote
        self.functions = {}  # (tree, family, level) -> functions the one unit defines

    def extract(self, ref):
        """The baseline commit's files, from git."""
        commit = subprocess.run(["git", "rev-parse", "--verify", f"{ref}^{{commit}}"], cwd=REPO,
                                capture_output=True, text=True)
        if commit.returncode != 0:
            raise RuntimeError(f"the baseline {ref} is no commit of {REPO}")
        self.baseline_commit = commit.stdout.strip()
        path = self.dir / "baseline"
        archive = self.dir / "baseline.tar"
        subprocess.run(["git", "archive", "-o", str(archive), self.baseline_commit], cwd=REPO, check=True)
        with tarfile.open(archive) as tar:
            tar.extractall(path)
        return path

    def user_crate(self, tree):
        path = self.dir / f"user-{tree}"
        (path / "src").mkdir(parents=True, exist_ok=True)
        (path / "Cargo.toml").write_text(
            '[package]\nname = "bench-engine-user"\nversion = "0.0.0"\nedition = "2021"\n'
            f'publish = false\n\n[dependencies]\nvexil = {{ path = "{self.trees[tree] / "vexil"}" }}\n\n'
            "[workspace]\n")
        (path / "src" / "lib.rs").write_text(
            "#![allow(dead_code)]\n#[derive(vexil::Error, Debug)]\n" + corpus.typical_enum(10))
        return path

    def clean_build(self, tree, family):
        crate = self.user_crate(tree)
        target = self.dir / f"target-{tree}-{family}"
        wrapper_log = self.dir / f"log-{tree}-{family}"
        shutil.rmtree(target, ignore_errors=True)
        wrapper_log.unlink(missing_ok=True)
        env = cargo_env(0, target)
        env.update(RUSTC_WRAPPER=str(self.rustc_wrapper), CXX=str(self.cxx[family]),
                   VEXIL_BENCH_LOG=str(wrapper_log))
        sample = measure(["cargo", "check", "--offline", "--quiet", "--lib"], crate, env, "all")
        if (tree, family) not in self.archives:
            found = sorted(target.glob("debug/build/vexil-derive-*/out/libvexil_engine.a"))
            if not found:
                raise RuntimeError(f"the {tree} tree's build script left no engine archive")
            self.archives[(tree, family)] = self.dir / f"libvexil_engine-{tree}-{family}.a"
            shutil.copy(found[0], self.archives[(tree, family)])
        return Breakdown(sample, wrapper_log.read_text().splitlines())

    def compile_one_unit(self, tree, family, level):
        engine = self.trees[tree] / "vexil-derive" / "engine"
        unit = self.dir / f"one-{tree}.cc"
        unit.write_text("".join(f'#include "{p}"\n' for p in engine_sources(engine)))
        obj = self.dir / f"one-{tree}-{family}{level}.o"
        sample = measure([self.compilers[family], "-std=c++20", level, "-I", str(engine), "-c",
                          str(unit), "-o", str(obj)], self.dir, dict(os.environ), "all")
        if (tree, family, level) not in self.functions:
            symbols = subprocess.run(["nm", "--defined-only", str(obj)], capture_output=True,
                                     text=True, check=True).stdout
            self.functions[(tree, family, level)] = sum(
                1 for line in symbols.splitlines() if line.split()[1:2] in (["T"], ["t"], ["W"], ["w"]))
        return sample

    def timers(self):
        """abi_time linked with each tree's archive (from the first
        compiler's build)."""
        family = self.families[0]
        out = {}
        for tree in TREES:
            exe = self.dir / f"abi_time-{tree}"
            subprocess.run([self.compilers[family], "-std=c++20", "-O2", "-I",
                            str(self.trees[tree] / "vexil-derive" / "engine"),
                            str(BENCH / "compile-time" / "abi_time.cc"),
                            str(self.archives[(tree, family)]), "-o", str(exe)], check=True)
            out[tree] = exe
        return out

    def speed(self, rounds):
        items = [typical_item()] + [corpus.typical_enum(n) for n in SIZES]
        inputs = self.dir / "inputs.bin"
        tokens = write_inputs(inputs, items)
        timers = self.timers()
        per_tree = {tree: [] for tree in TREES}  # per round, the timer's rows

        def run(tree):
            out = subprocess.run([str(timers[tree]), str(inputs), "9" if self.quick else "15"],
                                 capture_output=True, text=True, check=True).stdout
            return [line.split() for line in out.splitlines()]

        for r in range(rounds + 1):
            for tree in (TREES if r % 2 == 0 else TREES[::-1]):
                rows = run(tree)
                if r > 0:
                    per_tree[tree].append(rows)
            log(f"engine in process: round {r}/{rounds} done")
        result = []
        for i, t in enumerate(tokens):
            row = {"tokens": t}
            for tree in TREES:
                rows = [rnd[i] for rnd in per_tree[tree]]
                row[tree] = [float(x[4]) for x in rows]
                row[tree + "_hash"] = rows[0][3]
                row[tree + "_bytes"] = int(rows[0][2])
            result.append(row)
        return result

    def measure_all(self):
        rounds = 2 if self.quick else self.run.args.engine_rounds
        variants = []
        for family in self.families:
            for tree in TREES:
                variants.append((("build", tree, family), lambda t=tree, f=family: self.clean_build(t, f)))
        for family, level in self.one_unit:
            for tree in TREES:
                variants.append((("unit", tree, family, level),
                                 lambda t=tree, f=family, o=level: self.compile_one_unit(t, f, o)))
        samples = self.run.rounds("engine compile", variants, rounds)
        speed = self.speed(3 if self.quick else 7)
        return {"samples": samples, "speed": speed, "functions": self.functions,
                "baseline": self.baseline, "commit": self.baseline_commit,
                "families": self.families, "one_unit": self.one_unit,
                "compilers": self.compilers}


def per_round(samples, key, attr):
    return [getattr(s, attr) for s in samples[key]]


def ratios(a, b):
    return [x / y if y else float("inf") for x, y in zip(a, b)]


def section(res, targets):
    s = res["samples"]
    base = f"`{res['baseline']}` ({res['commit'][:10]})"
    lines = ["## Engine and build scripts", "",
             f"The tree measured against the baseline commit {base} (`--baseline`), in the same "
             "rounds. A clean build is a cold `cargo check` of a crate holding one derive (an "
             "enum of ten variants) against each tree's `vexil`, with a wrapper (`bench/timed.py`) "
             "logging the CPU (user + sys, with children) of every rustc, build-script run and "
             "C++ compiler: the engine's compile is exactly what that tree's build script runs; "
             "a build script's run excludes it but keeps the compiler probes. The wrappers' own "
             "CPU is left out of every part.", ""]
    for family in res["families"]:
        b = {t: s[("build", t, family)] for t in TREES}
        compiler = Path(res["compilers"][family]).name
        lines += [f"### Clean build, CXX = {compiler}", ""]
        first = {t: b[t][0] for t in TREES}
        rows = [["engine compile (C++)"] + cells(b, "engine"),
                ["engine compile, wall (first start to last end)"] + cells(b, "engine_wall")]
        for part in first["current"].parts:
            rows.append([part] + cells(b, lambda x, p=part: x.parts[p]))
        rows += [["other C++ runs (probes)"] + cells(b, "cxx_other"),
                 ["whole `cargo check`, less the wrappers"] + cells(b, lambda x: x.cpu - x.overhead),
                 ["whole `cargo check`, wall"] + cells(b, "wall")]
        lines += table(["CPU s (wall where said)", "baseline", "current", "current / baseline"], rows)
        lines += ["", "Engine units: " + "; ".join(
            f"{t} {first[t].units} at `{' '.join(first[t].levels) or 'no -O flag'}`" for t in TREES), ""]
        eng = ratios(values(b["current"], "engine"), values(b["baseline"], "engine"))
        targets.append([f"engine compile as the build script does it, {compiler}: CPU current / baseline "
                        f"≤ {COMPILE_RATIO}", fmt_range(eng, 3), verdict(statistics.median(eng) <= COMPILE_RATIO)])
        if family == res["families"][0]:
            sc = ratios(values(b["current"], "scripts"), values(b["baseline"], "scripts"))
            targets.append([f"build scripts (vexil-derive's and vexil's), compile and run less the "
                            f"engine's compile, {compiler}: CPU current / baseline ≤ {SCRIPT_RATIO}",
                            fmt_range(sc, 3), verdict(statistics.median(sc) <= SCRIPT_RATIO)])
    lines += ["### The engine as one unit", "",
              "The sources build.rs compiles for the macro, `#include`d into one file and compiled "
              "with `-std=c++20 LEVEL -I engine -c` alone: a fixed reference whatever the build "
              "script does. Functions: those the object defines (`nm --defined-only`, T t W w).", ""]
    rows = []
    for family, level in res["one_unit"]:
        k = {t: ("unit", t, family, level) for t in TREES}
        cpu = {t: per_round(s, k[t], "cpu") for t in TREES}
        r = ratios(cpu["current"], cpu["baseline"])
        fn = {t: res["functions"][(t, family, level)] for t in TREES}
        rows.append([f"{Path(res['compilers'][family]).name} {level}", fmt_range(cpu["baseline"], 2),
                     fmt_range(cpu["current"], 2), fmt_range(r, 3), fn["baseline"], fn["current"],
                     f"{fn['current'] / fn['baseline']:.3f}"])
        targets.append([f"engine as one unit, {Path(res['compilers'][family]).name} {level}: CPU current / "
                        f"baseline ≤ {COMPILE_RATIO}", fmt_range(r, 3),
                        verdict(statistics.median(r) <= COMPILE_RATIO)])
    lines += table(["compiler, level", "baseline CPU s", "current CPU s", "current / baseline",
                    "baseline functions", "current functions", "current / baseline"], rows)
    lines += [""]
    lines += speed_lines(res["speed"], targets)
    return lines


def values(samples, attr):
    return [getattr(x, attr) if isinstance(attr, str) else attr(x) for x in samples]


def cells(b, attr):
    base, cur = values(b["baseline"], attr), values(b["current"], attr)
    return [fmt_range(base, 2), fmt_range(cur, 2), fmt_range(ratios(cur, base), 3)]


def speed_lines(speed, targets):
    lines = ["### In process", "",
             "`bench/compile-time/abi_time.cc` calls `vexil_derive` and `vexil_free` through the C "
             "interface alone, linked with the archive each tree's build script compiled (the "
             "first compiler above), on inputs `bench/wire.py` encodes as the bridge does: the "
             "corpus item of median size, then the typical enum at growing numbers of variants. "
             "Per call: the median over rounds (each the median of a run's rounds; the two trees' "
             "runs alternate) with min–max.", ""]
    rows = []
    names = ["typical (corpus median)"] + [f"enum of {n} variants" for n in SIZES]
    for name, row in zip(names, speed):
        med = {t: statistics.median(row[t]) for t in TREES}
        rows.append([name, row["tokens"], fmt_range([x / 1000 for x in row["baseline"]], 2),
                     fmt_range([x / 1000 for x in row["current"]], 2),
                     f"{med['baseline'] / row['tokens']:.0f}", f"{med['current'] / row['tokens']:.0f}",
                     f"{med['current'] / med['baseline']:.3f}",
                     "yes" if row["baseline_hash"] == row["current_hash"] else
                     f"no ({row['baseline_bytes']} / {row['current_bytes']} bytes)"])
    lines += table(["item", "input tokens", "baseline µs", "current µs", "baseline ns per token",
                    "current ns per token", "current / baseline", "same answer bytes"], rows)
    slopes = {}
    for t in TREES:
        a, b = speed[-2], speed[-1]
        slopes[t] = (math.log(statistics.median(b[t]) / statistics.median(a[t]))
                     / math.log(b["tokens"] / a["tokens"]))
    lines += ["", f"Slope of log time against log input tokens between the two largest enums: "
              f"baseline {slopes['baseline']:.2f}, current {slopes['current']:.2f} (1 is linear).", ""]
    typical = [x / 1000 for x in speed[0]["current"]]
    targets.append([f"engine in process, typical corpus derive ≤ {TYPICAL_US:.0f} µs (current tree)",
                    fmt_range(typical, 2) + " µs", verdict(statistics.median(typical) <= TYPICAL_US)])
    targets.append([f"engine in process, slope between the two largest enums ≤ {SLOPE} (current tree)",
                    f"{slopes['current']:.2f}", verdict(slopes["current"] <= SLOPE)])
    return lines
