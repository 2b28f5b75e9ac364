#!/usr/bin/env python3
"""Fault injection over the example runs of both programs.

Builds the programs with KR_FAULTS into build-faults/, runs each program once
on a copy of examples/<program>/ counting its file operations and
allocations, then runs it again failing one operation at a time and checks
each run: no signal, no hang, exit code 1 with an "E-" text, every input file
unchanged, and every output file left behind announced as possibly
incomplete (the log file and the Display file, which record the run as far
as it went and are named at its end, excepted).

    tests/faults/run_faults.py [--no-build] [--all] [--jobs N] [program...]

Without --all, each kind is failed at every count up to 50 and then at a
spread of about 50 further counts up to the last one.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.join(ROOT, "build-faults")
KINDS = ["open", "read", "write", "flush", "close", "delete", "alloc"]
TIMEOUT = 120
KEPT = " (%%Information. Retained (possibly incomplete) file '{}'.)"


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DKR_FAULTS=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j4", "--target", "ledora", "decomp"], check=True,
                   stdout=subprocess.DEVNULL)


def example(prog):
    d = os.path.join(ROOT, "examples", prog)
    return {n: open(os.path.join(d, n), "rb").read() for n in sorted(os.listdir(d))}


def run(prog, fault, files):
    """Runs prog in a fresh copy of its example; returns (code, output, dir)."""
    work = tempfile.mkdtemp(prefix="kr-fault-")
    os.mkdir(os.path.join(work, "tmp"))
    for n, b in files.items():
        with open(os.path.join(work, n), "wb") as f:
            f.write(b)
    env = dict(os.environ, TEMP=os.path.join(work, "tmp"), KR_FAULT=fault,
               KR_FAULT_OUT=os.path.join(work, "tmp", "fault-counts"))
    exe = os.path.join(BUILD, "models", prog, prog)
    try:
        p = subprocess.run([exe, "-cmf", "run.cmf"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT)
        return p.returncode, p.stdout.decode("latin-1"), work
    except subprocess.TimeoutExpired as e:
        return None, (e.stdout or b"").decode("latin-1"), work


def check(prog, fault, files):
    """The findings of one run failing one operation."""
    code, out, work = run(prog, fault, files)
    found = []
    try:
        if code is None:
            found.append("hang (no end within %d s)" % TIMEOUT)
        elif code < 0:
            found.append("crash (signal %d)" % -code)
        elif code != 1:
            found.append("exit code %d" % code)
        if code is not None and "E-" not in out:
            found.append('no "E-" text')
        for n, b in files.items():
            path = os.path.join(work, n)
            if not os.path.exists(path):
                found.append("input %s deleted" % n)
            elif open(path, "rb").read() != b:
                found.append("input %s changed" % n)
        lines = out.splitlines()
        for n in sorted(os.listdir(work)):
            if n in files or n == "tmp" or n.endswith(".log"):
                continue
            if n.endswith(".dis") and " (Display file is '%s'.)" % n in lines:
                continue
            if code != 0 and KEPT.format(n) not in lines:
                found.append("output %s left without notice" % n)
        left = [n for n in os.listdir(os.path.join(work, "tmp")) if n != "fault-counts"]
        if left:
            found.append("temporary files left: " + " ".join(sorted(left)))
        if found:
            tail = "\n".join("      | " + l for l in lines[-12:])
            found = ["%s %s: %s\n%s" % (prog, fault, "; ".join(found), tail)]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return found


def counts(prog, files):
    code, out, work = run(prog, "count", files)
    try:
        if code != 0:
            sys.exit("%s does not run cleanly without faults (exit %s):\n%s" % (prog, code, out))
        got = {}
        with open(os.path.join(work, "tmp", "fault-counts")) as f:
            for line in f:
                k, n = line.split()
                got[k] = int(n)
        return got
    finally:
        shutil.rmtree(work, ignore_errors=True)


def chosen(n, every):
    if every or n <= 50:
        return list(range(1, n + 1))
    step = max(1, (n - 50) // 50)
    return list(range(1, 51)) + list(range(50 + step, n, step)) + [n]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--no-build", action="store_true")
    ap.add_argument("--all", action="store_true", help="every count of every kind")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("programs", nargs="*", default=["ledora", "decomp"])
    a = ap.parse_args()
    if not a.no_build:
        build()
    findings, runs = [], 0
    for prog in a.programs:
        files = example(prog)
        n = counts(prog, files)
        print("%s: %s" % (prog, ", ".join("%s %d" % (k, n.get(k, 0)) for k in KINDS)), flush=True)
        faults = ["%s:%d" % (k, i) for k in KINDS for i in sorted(set(chosen(n.get(k, 0), a.all)))]
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            for f in pool.map(lambda x: check(prog, x, files), faults):
                findings += f
        runs += len(faults)
        print("%s: %d runs" % (prog, len(faults)), flush=True)
    for f in findings:
        print(f)
    print("%d runs, %d findings" % (runs, len(findings)))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
