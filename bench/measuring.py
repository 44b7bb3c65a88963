"""What every step of the build-cost benchmark measures with: a command's
wall and CPU time, and the figures' summaries."""

import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

STARTED = time.monotonic()


def log(*args):
    print(f"[{time.monotonic() - STARTED:4.0f}s]", *args, file=sys.stderr, flush=True)


# --- measuring -------------------------------------------------------------

class Sample:
    def __init__(self, wall, cpu, rss_mb):
        self.wall, self.cpu, self.rss = wall, cpu, rss_mb


def measure(cmd, cwd, env, cores):
    """Runs `cmd` and returns its Sample; raises with its output if it fails."""
    if cores != "all":
        cmd = ["taskset", "-c", ",".join(str(c) for c in range(int(cores)))] + cmd
    out = tempfile.TemporaryFile()
    start = time.monotonic()
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        out.seek(0)
        raise RuntimeError(f"{' '.join(map(str, cmd))} failed in {cwd}:\n{out.read().decode()[-4000:]}")
    return Sample(wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024)


def cargo_env(incremental, target):
    env = dict(os.environ)
    env.update(CARGO_INCREMENTAL=str(incremental), CARGO_TARGET_DIR=str(target),
               CARGO_TERM_COLOR="never")
    return env


def summary(values):
    return statistics.median(values), min(values), max(values)


def fmt_range(values, digits=2, unit=""):
    m, lo, hi = summary(values)
    return f"{m:.{digits}f}{unit} ({lo:.{digits}f}–{hi:.{digits}f})"


def paired(samples, a, b, attr, combine=None):
    """Per-round ratios of key a over key b for `attr`."""
    xs = [getattr(s, attr) for s in samples[a]]
    ys = [getattr(s, attr) for s in samples[b]]
    return [x / y for x, y in zip(xs, ys)]


def slope(xs, ys):
    """Least-squares slope of log y against log x."""
    lx = [math.log(x) for x in xs]
    ly = [math.log(max(y, 1e-12)) for y in ys]
    mx, my = sum(lx) / len(lx), sum(ly) / len(ly)
    num = sum((a - mx) * (b - my) for a, b in zip(lx, ly))
    den = sum((a - mx) ** 2 for a in lx)
    return num / den if den else float("nan")


def verdict(ok):
    return "**met**" if ok else "**not met**"


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    out += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return out
