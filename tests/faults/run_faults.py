#!/usr/bin/env python3
"""Fault injection over the example runs of both programs.

Builds the programs with KR_FAULTS into build-faults/, runs each program once
on a copy of examples/<program>/ counting its file operations and
allocations, then runs it again failing one operation at a time and checks
each run: no signal, no hang, exit code 1 with an "E-" text, every input file
unchanged, and every output file left behind announced as possibly
incomplete. Excepted are the log file, which records the run as far as it
went and is named at its end, and an output the run had finished before the
failure: one equal to the output of a clean run
(digits near the bytes that differ between two clean runs, the date and
time of a run, aside). The error text may be an "E-" text or one of the layer's own failure
reports (or the openers' reports), which carry the I/O status instead.

    tests/faults/run_faults.py [--no-build] [--spread] [--trace] [--jobs N] [program...]

Each kind is failed at every count up to the number the run does; with
--spread, at every count up to 50 and then at about 50 further counts spread
up to the last one. With --trace, each finding also shows where the failed
operation was asked for (the first frames of its call stack that lie outside
the file layer).
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.join(ROOT, "build-faults")
KINDS = ["open", "read", "write", "flush", "close", "delete", "alloc"]
TIMEOUT = 120
KEPT = " (%%Information. Retained (possibly incomplete) file '{}'.)"
# The failure reports of the file openers carry the I/O status instead of an
# "E-" text: their callers add only a traceback line ("File not opened" and
# its kin are traceback-only texts), so "(IOSTAT value is" is such a report.
ERROR_TEXTS = ["E-", "**STOP since", "** ERROR during", "%% Unable to allocate", "(IOSTAT value is"]


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DKR_FAULTS=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j4", "--target", "ledora", "decomp"], check=True,
                   stdout=subprocess.DEVNULL)


def example(prog):
    d = os.path.join(ROOT, "examples", prog)
    return {n: open(os.path.join(d, n), "rb").read() for n in sorted(os.listdir(d))}


def run(prog, fault, files, trace=False):
    """Runs prog in a fresh copy of its example; returns (code, output, dir)."""
    work = tempfile.mkdtemp(prefix="kr-fault-")
    os.mkdir(os.path.join(work, "tmp"))
    for n, b in files.items():
        with open(os.path.join(work, n), "wb") as f:
            f.write(b)
    env = dict(os.environ, TEMP=os.path.join(work, "tmp"), KR_FAULT=fault,
               KR_FAULT_OUT=os.path.join(work, "tmp", "fault-counts"))
    if trace:
        env["KR_FAULT_TRACE"] = "1"
    exe = os.path.join(BUILD, "models", prog, prog)
    try:
        p = subprocess.run([exe, "-cmf", "run.cmf"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT)
        return p.returncode, p.stdout.decode("latin-1"), work
    except subprocess.TimeoutExpired as e:
        return None, (e.stdout or b"").decode("latin-1"), work


def call_site(prog, fault, files):
    """Where the failed operation was asked for: up to four frames of its
    call stack outside the fault hook and the file layer, resolved."""
    code, out, work = run(prog, fault, files, trace=True)
    shutil.rmtree(work, ignore_errors=True)
    exe = os.path.join(BUILD, "models", prog, prog)
    addrs = re.findall(r"\(\+(0x[0-9a-f]+)\)", out.split("[fault ", 1)[-1])
    if not addrs:
        return "?"
    # A return address points after the call: look one byte back.
    res = subprocess.run(["addr2line", "-f", "-C", "-s", "-e", exe] + ["%#x" % (int(a, 16) - 1) for a in addrs],
                         stdout=subprocess.PIPE, text=True).stdout.splitlines()
    frames = []
    for fn, loc in zip(res[0::2], res[1::2]):
        if loc.startswith(("fio_faults.cpp", "fio.cpp", "alloc.h", "errors.h")) or fn.startswith("std::"):
            continue
        frames.append("%s %s" % (fn.split("(")[0], loc))
    return " <- ".join(frames[:4]) or "?"


def finished(path, ref):
    """Whether the file equals a clean run's output (masked bytes aside)."""
    if ref is None:
        return False
    b, (r, mask) = open(path, "rb").read(), ref
    digits = b"0123456789"
    return len(b) == len(r) and all(x == y or (m and x in digits and y in digits) for x, y, m in zip(b, r, mask))


def check(prog, fault, files, refs, trace=False):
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
        if code is not None and not any(t in out for t in ERROR_TEXTS):
            found.append("no error text")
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
            if code != 0 and KEPT.format(n) not in lines and not finished(os.path.join(work, n), refs.get(n)):
                found.append("output %s left without notice" % n)
        left = [n for n in os.listdir(os.path.join(work, "tmp")) if n != "fault-counts"]
        if left:
            found.append("temporary files left: " + " ".join(sorted(left)))
        if found:
            tail = "\n".join("      | " + l for l in lines[-12:])
            at = "\n      at: " + call_site(prog, fault, files) if trace else ""
            found = ["%s %s: %s%s\n%s" % (prog, fault, "; ".join(found), at, tail)]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return found


def clean(prog, files):
    """The counts of a clean run, and its outputs with the bytes that differ
    from those of a second clean run a moment later marked."""
    outs = []
    for _ in range(2):
        code, out, work = run(prog, "count", files)
        try:
            if code != 0:
                sys.exit("%s does not run cleanly without faults (exit %s):\n%s" % (prog, code, out))
            got = {}
            with open(os.path.join(work, "tmp", "fault-counts")) as f:
                for line in f:
                    k, n = line.split()
                    got[k] = int(n)
            outs.append({n: open(os.path.join(work, n), "rb").read() for n in os.listdir(work)
                         if n not in files and os.path.isfile(os.path.join(work, n))})
        finally:
            shutil.rmtree(work, ignore_errors=True)
        time.sleep(1.1)
    refs = {}
    for n, b in outs[0].items():
        other = outs[1].get(n)
        if other is not None and len(other) == len(b):
            # A date and time: digits near the bytes that changed.
            near = [False] * len(b)
            for i, (x, y) in enumerate(zip(b, other)):
                if x != y:
                    for j in range(max(0, i - 16), min(len(b), i + 17)):
                        near[j] = True
            refs[n] = (b, near)
    return got, refs


def chosen(n, spread):
    if not spread or n <= 50:
        return list(range(1, n + 1))
    step = max(1, (n - 50) // 50)
    return list(range(1, 51)) + list(range(50 + step, n, step)) + [n]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--no-build", action="store_true")
    ap.add_argument("--spread", action="store_true", help="a spread of counts beyond the first 50")
    ap.add_argument("--trace", action="store_true", help="show where each failed operation was asked for")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("programs", nargs="*", default=["ledora", "decomp"])
    a = ap.parse_args()
    if not a.no_build:
        build()
    findings, runs = [], 0
    for prog in a.programs:
        files = example(prog)
        n, refs = clean(prog, files)
        print("%s: %s" % (prog, ", ".join("%s %d" % (k, n.get(k, 0)) for k in KINDS)), flush=True)
        faults = ["%s:%d" % (k, i) for k in KINDS for i in sorted(set(chosen(n.get(k, 0), a.spread)))]
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            for f in pool.map(lambda x: check(prog, x, files, refs, a.trace), faults):
                findings += f
        runs += len(faults)
        print("%s: %d runs" % (prog, len(faults)), flush=True)
    for f in findings:
        print(f)
    print("%d runs, %d findings" % (runs, len(findings)))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
