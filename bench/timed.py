"""Runs a command and appends what it cost to the log that
`VEXIL_BENCH_LOG` names, one JSON line: where a clean build's CPU goes.

usage: timed.py KIND PROGRAM ARGS...

KIND is `rustc` (as `RUSTC_WRAPPER`), `cxx` (behind the C++ compiler a
build script runs) or `script` (a build script run). The line holds the
package cargo builds, the crate, whether the command compiles a C++ object,
its start and end (monotonic seconds) and the CPU seconds (user + sys) of
the command and all it waited for, and what the wrapper adds to that. A rustc run that builds a build script
leaves, in place of the script, a shim that runs it through this file, so
that its runs are logged too.
"""

import json
import os
import shlex
import subprocess
import sys
import time


def option(args, name):
    """The value of `name VALUE` or `name=VALUE` in args."""
    for i, a in enumerate(args):
        if a == name and i + 1 < len(args):
            return args[i + 1]
        if a.startswith(name + "="):
            return a[len(name) + 1:]
    return None


def shim_build_script(args):
    """Puts a shim in place of the build script rustc just wrote."""
    out_dir = option(args, "--out-dir")
    extra = next((a.split("=", 1)[1] for a in args if a.startswith("extra-filename=")), "")
    if out_dir is None:
        return
    script = os.path.join(out_dir, "build_script_build" + extra)
    if not os.path.isfile(script):
        return
    real = script + ".real"
    os.replace(script, real)
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nexec {shlex.quote(sys.executable)} -S {shlex.quote(os.path.abspath(__file__))} "
                f"script {shlex.quote(real)} \"$@\"\n")
    os.chmod(script, 0o755)


def overhead(measured):
    """The CPU seconds this wrapper adds to its parent's figure: all it and
    its children used, less the command's `measured` seconds."""
    t = os.times()
    return t.user + t.system + t.children_user + t.children_system - measured


def main():
    kind, cmd = sys.argv[1], sys.argv[2:]
    start = time.monotonic()
    # Inherits every descriptor: cargo's jobserver is passed as two.
    proc = subprocess.Popen(cmd, close_fds=False)
    _, status, usage = os.wait4(proc.pid, 0)
    end = time.monotonic()
    code = os.waitstatus_to_exitcode(status)
    cpu = usage.ru_utime + usage.ru_stime
    args = cmd[1:]
    crate = option(args, "--crate-name") if kind == "rustc" else None
    if kind == "rustc" and crate == "build_script_build" and code == 0:
        shim_build_script(args)
    log = os.environ.get("VEXIL_BENCH_LOG")
    if log:
        line = json.dumps({"kind": kind, "package": os.environ.get("CARGO_PKG_NAME"), "crate": crate,
                           "compiles": "-c" in args, "start": start, "end": end,
                           "opt": [a for a in args if a.startswith("-O")] if kind == "cxx" else [],
                           "cpu": cpu, "overhead": overhead(cpu)})
        with open(log, "a") as f:
            f.write(line + "\n")
    sys.exit(code)


if __name__ == "__main__":
    main()
