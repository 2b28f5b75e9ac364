#!/usr/bin/env python3
"""Fault injection over the example runs of both programs.

Builds the programs with KR_FAULTS into build-faults/, runs each program once
on a copy of examples/<program>/ (its Command file asking for a CVL file and
two outputs of extra statements as well, see MORE) counting its file
operations and allocations, then runs it again failing one operation at a
time and checks
each run: no signal, no hang, exit code 1 with an "E-" text, no line of
its failure said twice (an "E-" text, an I/O status, a traceback line), every input file
unchanged, and every output file left behind announced as possibly
incomplete. Each program is tried twice so: in a fresh copy of its example,
and with the outputs of an earlier clean run present, where every earlier
output must keep its bytes, be made again (whole, or announced as above),
or, when it is gone, be named as deleted (" (Existing file '...' has been
deleted.)") on the terminal or in a log the run leaves. Excepted are the log file, which records the run as far as it
went and is named at its end, and an output the run had finished before the
failure: one equal to the output of a clean run
(digits near the bytes that differ between two clean runs, the date and
time of a run, aside). A failed opening of the Command file again, to copy
its lines onto the CVL file, is no error: such a run may end cleanly with
that array missing from the CVL file (see PASSED_OVER). The error text may be an "E-" text or one of the layer's own failure
reports (or the openers' reports), which carry the I/O status instead.

    tests/faults/run_faults.py [--no-build] [--build DIR] [--spread] [--trace] [--jobs N]
                               [--terminals full,closed [--terminal-every K]] [program...]
    tests/faults/run_faults.py --signals [--no-build] [--build DIR] [--regions N] [--points N] [--jobs N] [program...]

The programs are those of build-faults/, or of the build tree --build names
(configured with KR_FAULTS, for example the sanitizer build; its other
options are kept). In a sanitizer build a leak or a memory or undefined-
behaviour error reported by a run is a finding as well: the runs check
leaks whatever ASAN_OPTIONS says.

Each kind is failed at every count up to the number the run does; with
--spread, at every count up to 50 and then at about 50 further counts spread
up to the last one. With --trace, each finding also shows where the failed
operation was asked for (the first frames of its call stack that lie outside
the file layer).

With --terminals, each program and its two folders are also run with a
terminal that refuses every line, of each kind named: "full", standard
output on /dev/full, and "closed", standard output a pipe whose reading end
is closed before the run starts. Such a run stops at its next step after
its first refused line, so its own counts are taken (a run with the terminal refused and nothing
else failed, itself checked too), and each kind is failed at every
--terminal-every-th count (every second unless said otherwise) of their spread as
above. The terminal's lines are lost: what the run said is read from its
standard error and the logs it leaves (the run's log, a temporary log it
kept). The checks are those above, a line of a failure said twice taken in
each of these on its own and a routine's traceback line only within one
traceback (the run meets two failures, the injected one and the
terminal's); and, as in every run, a work file left in the run's folder
(run.exs, run.el2, krxx*: the terminal-data file krxxN.rdt among them) is a
finding. A temporary log is the record of such a run when the run made no
log of its own. A run whose log refused its lines too before its end had
nowhere left to say anything: its error text, the "Retained" lines and the
notes of deleted files are not asked of it, and the runs so met are counted.

The signal phase (--signals) stops runs from outside instead, on a data base
the generator makes (160 regions unless --regions says otherwise), large
enough for a run to last a while: SIGINT, SIGTERM and SIGHUP are each sent at
--points moments spread over the time of a clean run from its first terminal
line (by then the program has set up its handling of signals: the time
before it, long in a sanitizer build, is spent starting the process) to its
end, the terminal pipe is closed at as many moments, and as many file-size limits spread from 1 KiB up
to the size of the largest file are set (the write that fails must be
reported, not a read that then meets the end of a file). Each run is checked
as above; a run that had ended before the stop reached it must have ended
cleanly with every output complete, and one that the signal met before it
had set up its handling of signals (a start slower than the clean run's) must have
begun nothing (no file, no terminal line). A run that a stop signal met
while it was still at work must not end as if none had come: when, after
the signal was sent, an output the run leaves (its log aside) is still
missing or not yet of a clean run's size, the run had not yet begun to end
(every such output is complete before the end of a run begins, and the end
meets any stop signal that came before it), so a clean end is a finding. A
run that ends cleanly without that evidence is counted as one the stop came
too late for: it may have begun to end (its terminal output, held in a
buffer, cannot show how far it had got), and a signal then changes nothing.
Each run of a stop signal starts with that signal at its default action,
whatever the pass was started with. As many runs are started with SIGHUP
ignored, as nohup starts them, and sent SIGHUP: each must end cleanly with
every output complete. The phase also reports how long the runs took from
the stop signal to their end.
"""
import argparse
import concurrent.futures
import os
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.join(ROOT, "build-faults")
KINDS = ["open", "read", "write", "flush", "close", "delete", "alloc"]
TIMEOUT = 120
KEPT = " (%%Information. Retained (possibly incomplete) file '{}'.)"
# The failure reports of the file openers carry the I/O status, and the
# routine that finds an opening failed ends with its traceback and its "E-"
# text ("File not opened" and its kin): "(IOSTAT value is" is such a report
# as well as the text.
ERROR_TEXTS = ["E-", "**STOP since", "** ERROR during", "%% Unable to allocate", "(IOSTAT value is"]
# The reports of the sanitizers, in a sanitizer build; a run that made one
# ends with the exit code 23, so that a report lost with a closed terminal
# pipe is still seen.
SANITIZER_TEXTS = ["ERROR: LeakSanitizer", "ERROR: AddressSanitizer", "runtime error:"]
SANITIZER_OPTIONS = {"ASAN_OPTIONS": "detect_leaks=1:exitcode=23", "UBSAN_OPTIONS": "exitcode=23"}


def build():
    """The programs with KR_FAULTS (a new tree is a RelWithDebInfo build),
    with scripts/build and its KR_JOBS."""
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "build"), os.path.relpath(BUILD, ROOT), "-DKR_FAULTS=ON",
                    "--", "ledora", "decomp", "kr_datagen"], check=True, stdout=subprocess.DEVNULL)


def program_env(**more):
    """The environment of a program run: leaks checked in a sanitizer build
    (the options added after any given, which they override)."""
    env = dict(os.environ, **more)
    for name, options in SANITIZER_OPTIONS.items():
        env[name] = (env[name] + ":" if env.get(name) else "") + options
    return env


def report_start(lines):
    """The index of the first line of a sanitizer's report, or None."""
    return next((i for i, l in enumerate(lines) if any(t in l for t in SANITIZER_TEXTS)), None)


def sanitized(text):
    """A sanitizer's report in a run's output, as a finding."""
    lines = text.splitlines()
    start = report_start(lines)
    return [] if start is None else ["sanitizer report: " + lines[start].strip()]


def last_lines(text):
    """The lines of a run's output shown with a finding: the start of a
    sanitizer's report (where the memory was taken), else the last lines."""
    lines = text.splitlines()
    start = report_start(lines)
    shown = lines[-12:] if start is None else lines[start:start + 12]
    return "\n".join("      | " + l for l in shown)


# Statements added to each example's Command file, so that its runs also
# make a CVL file and the outputs of extra statements, a Header Array file
# and a text file.
MORE = {
    "ledora": 'CVL file = c.cvl ;\nxfile (new) XH "x.har" ;\nxfile (new, text) XT "x.txt" ;\n'
              'xwrite GDPEXP to file XH header "XGDP" ;\nxwrite VKB to file XT ;\n',
    "decomp": 'CVL file = c.cvl ;\nxfile (new) XH "x.har" ;\nxfile (new, text) XT "x.txt" ;\n'
              'xwrite EV to file XH header "XEV" ;\nxwrite EV to file XT ;\n',
}


def example(prog):
    d = os.path.join(ROOT, "examples", prog)
    files = {n: open(os.path.join(d, n), "rb").read() for n in sorted(os.listdir(d))}
    files["run.cmf"] += MORE.get(prog, "").encode()
    return files


# The terminals that refuse every line of a run (--terminals): standard
# output on the full device, or a pipe whose reading end is closed before
# the run starts (the run ignores SIGPIPE, so its writes fail with EPIPE).
TERMINALS = ["full", "closed"]


def refusing_terminal(kind):
    """A descriptor for standard output that refuses every write."""
    if kind == "full":
        return os.open("/dev/full", os.O_WRONLY | os.O_CLOEXEC)
    rfd, wfd = os.pipe()
    os.close(rfd)
    return wfd


def run(prog, fault, files, trace=False, terminal=None):
    """Runs prog in a fresh copy of its example; returns (code, output, dir).
    With `terminal` (one of TERMINALS) standard output refuses every line,
    and the output is what standard error took."""
    work = tempfile.mkdtemp(prefix="kr-fault-")
    os.mkdir(os.path.join(work, "tmp"))
    for n, b in files.items():
        with open(os.path.join(work, n), "wb") as f:
            f.write(b)
    env = program_env(TEMP=os.path.join(work, "tmp"), KR_FAULT=fault,
                      KR_FAULT_OUT=os.path.join(work, "tmp", "fault-counts"))
    if trace:
        env["KR_FAULT_TRACE"] = "1"
    exe = os.path.join(BUILD, "models", prog, prog)
    out, err = (subprocess.PIPE, subprocess.STDOUT) if terminal is None else (refusing_terminal(terminal),
                                                                              subprocess.PIPE)
    try:
        p = subprocess.run([exe, "-cmf", "run.cmf"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                           stdout=out, stderr=err, timeout=TIMEOUT)
        return p.returncode, (p.stdout if terminal is None else p.stderr).decode("latin-1"), work
    except subprocess.TimeoutExpired as e:
        return None, ((e.stdout if terminal is None else e.stderr) or b"").decode("latin-1"), work
    finally:
        if terminal is not None:
            os.close(out)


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


CHUNK = 1 << 16


def differing(a, b):
    """The positions where two texts of one length differ, chunk by chunk."""
    for off in range(0, len(a), CHUNK):
        ca, cb = a[off:off + CHUNK], b[off:off + CHUNK]
        if ca != cb:
            for i, (x, y) in enumerate(zip(ca, cb)):
                if x != y:
                    yield off + i


def masked(b, other):
    """A clean run's output with the bytes near those that differ from a
    second clean run marked (a date and time), or None."""
    if other is None or len(other) != len(b):
        return None
    near = set()
    for i in differing(b, other):
        near.update(range(max(0, i - 16), min(len(b), i + 17)))
    return b, near


def finished(path, ref):
    """Whether the file equals a clean run's output (masked bytes aside)."""
    if ref is None:
        return False
    b, (r, near) = open(path, "rb").read(), ref
    digits = b"0123456789"
    return len(b) == len(r) and all(i in near and b[i] in digits and r[i] in digits for i in differing(b, r))


def ending(code, text, outputs, work, refs, retried=False, bare=None, once=False, heard=True):
    """What is wrong with the end of a run that failed: its exit, its error
    text (in text), and the outputs it left without the notice that they may
    be incomplete (unless they equal a clean run's). With `retried`, a run
    that tried its failed operation again in another way (the opening of an
    existing file to delete it is tried once more in the other form) may end
    cleanly, with every output as a clean run's. With `bare` (the outputs of
    a clean run less an array, by name: see PASSED_OVER), a run may end
    cleanly with such an output as `bare` has it and every other output as a
    clean run's. With `once` (text the terminal's alone, of a run that met
    one failure), a line of the failure said twice is a finding too: a run
    stopped from outside may meet a second failure (the log under the same
    limit on the size of files), reported as its own. With `heard` false (a
    run whose log refused its lines as its terminal did, before its end:
    it had nowhere left to say anything), its error text and the notices of
    its outputs are not asked for: a file no "Retained" line names is not
    taken for the run's.
    """
    found = []
    clean_end = code == 0 and OK in text.splitlines()
    if retried and clean_end and all(finished(os.path.join(work, n), refs.get(n)) for n in outputs):
        return found
    if bare and clean_end and any(n in bare for n in outputs) and all(
            finished(os.path.join(work, n), bare.get(n, refs.get(n))) for n in outputs):
        return found
    if code is None:
        found.append("hang (no end within %d s)" % TIMEOUT)
    elif code < 0:
        found.append("crash (signal %d)" % -code)
    elif code != 1:
        found.append("exit code %d" % code)
    if code is not None and heard and not any(t in text for t in ERROR_TEXTS):
        found.append("no error text")
    lines = text.splitlines()
    twice = said_twice(lines) if once else []
    if twice:
        found.append("said twice: " + " | ".join(twice))
    for n in outputs:
        if code != 0 and heard and KEPT.format(n) not in lines and not finished(os.path.join(work, n), refs.get(n)):
            found.append("output %s left without notice" % n)
    return found


def said_twice(lines, one_failure=True):
    """The lines of the run's one failure said more than once: its "E-"
    texts, its I/O statuses and its traceback lines, one per routine. Of a
    run that met more than one failure (`one_failure` false), each with its
    traceback, a routine's line counts twice only within one traceback: each
    begins with the line of the routine that writes its "E-" text."""
    seen, twice = set(), []
    lines = [l.strip() for l in lines]
    # Two failed writes (an output's, then the terminal's refusal) may each
    # end in the same text: it is said once for each report of one (the
    # terminal's own, or the question of a unit's, whose first line reaches
    # the terminal alone).
    write_reports = sum(1 for t in lines if t.startswith(("**ERROR during write to unit *", "?? Is the disk full?")))
    write_texts = 0
    for i, t in enumerate(lines):
        if t.startswith("(ERROR RETURN FROM ROUTINE:") and not one_failure and i + 1 < len(lines) and \
                lines[i + 1].startswith("(E-"):
            seen = {s for s in seen if not s.startswith("(ERROR RETURN FROM ROUTINE:")}
        if not one_failure and t == "(E-WRITE ERROR in KRTOW)":
            write_texts += 1
            if write_texts > write_reports and t not in twice:
                twice.append(t)
            continue
        if t.startswith(("(E-", "(IOSTAT value is", "(ERROR RETURN FROM ROUTINE:")):
            if t in seen and t not in twice:
                twice.append(t)
            seen.add(t)
    return twice


DELETED = "(Existing file '{}' has been deleted.)"

# The one failed operation a run passes over by design: the Command file
# opened again to copy its lines onto the CVL file, which then lacks them
# (the array at CMDF) and is otherwise whole.
PASSED_OVER = {"c.cvl": b"CMDF"}


def without_array(data, header):
    """A Header Array file's bytes without the array at the header: its
    header record (four bytes) and the records up to the next such one."""
    out, i, skip = [], 0, False
    while i + 4 <= len(data):
        n = int.from_bytes(data[i:i + 4], "little", signed=True)
        if n < 0 or i + 8 + n > len(data):
            return data
        record = data[i:i + 8 + n]
        if n == 4:
            skip = record[4:8] == header
        if not skip:
            out.append(record)
        i += 8 + n
    return b"".join(out) + data[i:]


# The work files of a run in its folder, which its end removes whatever
# became of the run: the checked extra statements, the element file and the
# files of temporary names (the terminal-data file krxxN.rdt among them).
WORK_FILES = re.compile(r"^(run\.exs|run\.el2|krxx.*)$")


def check(prog, fault, files, refs, trace=False, earlier=(), bare=None, terminal=None):
    """The findings of one run failing one operation. `earlier` names the
    files among `files` that an earlier run left (its outputs): each must
    keep its bytes, be made again whole or announced as possibly
    incomplete, or, when it is gone, be named as deleted on the terminal or
    in a log the run leaves. With `terminal` (one of TERMINALS) standard
    output refuses every line: what the run said is read from standard
    error and the logs it leaves, each checked for a line of a failure said
    twice on its own (the run meets two failures, the terminal's and the
    one injected, each with its own traceback)."""
    code, out, work = run(prog, fault, files, terminal=terminal)
    found = []
    try:
        def kept(n):
            path = os.path.join(work, n)
            return os.path.isfile(path) and open(path, "rb").read() == files[n]
        tmp = os.path.join(work, "tmp")
        # The logs the run left or made again (an earlier run's log that
        # kept its bytes says nothing of this run), their trailing blanks
        # dropped.
        logs = [os.path.join(d, n) for d in (work, tmp) for n in sorted(os.listdir(d))
                if n.endswith(".log") and os.path.isfile(os.path.join(d, n))
                and not (d == work and n in files and kept(n))]
        own_log = any(os.path.dirname(path) == work for path in logs)
        logs = ["\n".join(l.rstrip() for l in open(path, "rb").read().decode("latin-1").splitlines())
                for path in logs]
        text = out if terminal is None else "\n".join([out] + logs)
        outputs = [n for n in sorted(os.listdir(work))
                   if (n not in files or (n in earlier and not kept(n))) and n != "tmp" and not n.endswith(".log")
                   and not WORK_FILES.match(n)]
        opening = fault.startswith("open:")
        heard = terminal is None or any(v in text.splitlines() for v in (OK, FAILED))
        if not heard:
            with LOCK:
                UNHEARD.append((prog, fault, terminal))
        found += ending(code, text, outputs, work, refs, retried=opening and bool(earlier),
                        bare=bare if opening else None, once=terminal is None, heard=heard)
        if terminal is not None:
            twice = [t for said in [out] + logs for t in said_twice(said.splitlines(), one_failure=False)]
            if twice:
                found.append("said twice: " + " | ".join(twice))
        found += sanitized(out)
        # A refused write is the run's failure: never a file's creation
        # information found damaged, nor a message of a run in a fatal state.
        if fault.startswith(("write:", "flush:")) and "Problem in reading the" in text:
            found.append("a refused write taken for damaged creation information")
        if "Stopping because KRTOG called in a fatal error situation" in text:
            found.append("a message written with an error pending")
        said = " ".join((out + "".join(logs)).split())
        for n, b in files.items():
            path = os.path.join(work, n)
            if n in earlier:
                if not os.path.exists(path) and heard and DELETED.format(n) not in said:
                    found.append("earlier output %s deleted unsaid" % n)
            elif not os.path.exists(path):
                found.append("input %s deleted" % n)
            elif open(path, "rb").read() != b:
                found.append("input %s changed" % n)
        left = [n for n in sorted(os.listdir(work)) if WORK_FILES.match(n)]
        if left:
            found.append("work files left: " + " ".join(left))
        left = [n for n in os.listdir(tmp) if n != "fault-counts"]
        # The temporary log of a run whose terminal refused its lines and
        # that made no log of its own stays as the run's record, named at
        # the end on the terminal that refused it.
        left = [n for n in left if not named_at_end(text, os.path.join(tmp, n)) and
                not (terminal is not None and n.endswith(".log") and not own_log)]
        if left:
            found.append("temporary files left: " + " ".join(sorted(left)))
        if found:
            tail = last_lines(out if terminal is None else text)
            at = "\n      at: " + call_site(prog, fault, files) if trace else ""
            on = "" if terminal is None else " (terminal %s)" % terminal
            found = ["%s %s%s: %s%s\n%s" % (prog, fault, on, "; ".join(found), at, tail)]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return found


def named_at_end(out, path):
    """Whether the run named a temporary file at its end as the file that
    holds its log or its stored inputs (a temporary log kept as the run's log
    after the log failed before it took its name): such a file is the run's
    record, not a file left behind."""
    return "'%s'.)" % path in out


def clean_runs(prog, start, inputs, look=None):
    """Two clean runs a moment apart (start() gives the exit code, output and
    directory of one run): the outputs of the first with the bytes that
    differ from the second's (a date and time) marked, the outputs of each as
    they are, and what look(directory) found in each run."""
    outs, seen = [], []
    for _ in range(2):
        code, out, work = start()
        try:
            if code != 0:
                sys.exit("%s does not run cleanly (exit %s):\n%s" % (prog, code, out[-2000:]))
            if look:
                seen.append(look(work))
            outs.append({n: open(os.path.join(work, n), "rb").read() for n in os.listdir(work)
                         if n not in inputs and os.path.isfile(os.path.join(work, n))})
        finally:
            shutil.rmtree(work, ignore_errors=True)
        time.sleep(1.1)
    refs = {n: masked(b, outs[1].get(n)) for n, b in outs[0].items()}
    return {n: r for n, r in refs.items() if r is not None}, outs, seen


def clean(prog, files, inputs=None):
    """The counts of a clean run, its outputs with the bytes that differ
    from those of a second clean run a moment later marked, the first
    run's outputs as they are (`inputs`: the files that are no outputs), and
    the outputs of PASSED_OVER less their array, marked as the others."""
    def counts(work):
        got = {}
        with open(os.path.join(work, "tmp", "fault-counts")) as f:
            for line in f:
                k, n = line.split()
                got[k] = int(n)
        return got
    refs, outs, seen = clean_runs(prog, lambda: run(prog, "count", files), inputs or files, counts)
    bare = {n: masked(without_array(outs[0][n], h), without_array(outs[1][n], h))
            for n, h in PASSED_OVER.items() if n in outs[0] and n in outs[1]}
    return seen[-1], refs, outs[0], {n: r for n, r in bare.items() if r is not None}


def chosen(n, spread):
    if not spread or n <= 50:
        return list(range(1, n + 1))
    step = max(1, (n - 50) // 50)
    return list(range(1, 51)) + list(range(50 + step, n, step)) + [n]


STOPS = {"SIGINT": signal.SIGINT, "SIGTERM": signal.SIGTERM, "SIGHUP": signal.SIGHUP}
# Runs started with SIGHUP ignored (as by nohup) and then sent it.
NOHUP = "nohup"
OK = "  (The program has completed without error.)"
FAILED = "  (The program terminated with an error.)"
# The runs whose terminal and log both refused their lines before the end.
UNHEARD = []
LOCK = threading.Lock()


def data_base(prog, regions):
    """The generator's data base of the given size with the example's
    Command file, made once into build-faults/."""
    d = os.path.join(BUILD, "signal-data", "%s-%d" % (prog, regions))
    if not os.path.exists(os.path.join(d, "run.cmf")):
        os.makedirs(d, exist_ok=True)
        subprocess.run([os.path.join(BUILD, "models", "kr_datagen"), prog, d, "regions=%d" % regions, "traded=65"],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(ROOT, "examples", prog, "run.cmf"), d)
    return {n: os.path.join(d, n) for n in sorted(os.listdir(d))}


def run_dir(inputs):
    """A directory for one run, with links to the inputs."""
    work = tempfile.mkdtemp(prefix="kr-signal-")
    os.mkdir(os.path.join(work, "tmp"))
    for n, path in inputs.items():
        try:
            os.link(path, os.path.join(work, n))
        except OSError:
            shutil.copy(path, os.path.join(work, n))
    return work


def stopped_run(prog, inputs, kind, at, first_line=None, work=None, look=None):
    """Runs prog on links to the inputs (in `work`, else in a new directory)
    and stops it: a signal after `at` seconds, the terminal pipe closed after
    `at` seconds, or a file-size limit of `at` bytes; or, under nohup, sends
    it the SIGHUP it ignores after `at` seconds. Returns (code, output, dir,
    seconds from the signal to the end or None, what look(dir) found right
    after the signal was sent, else None); the seconds from the start to the
    first terminal output are added to the list first_line when it is
    given."""
    if work is None:
        work = run_dir(inputs)
    env = program_env(TEMP=os.path.join(work, "tmp"))
    env.pop("KR_FAULT", None)
    limit = None
    if kind == "fsize":
        limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (at, at))
    elif kind == NOHUP:
        limit = lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN)
    elif kind in STOPS:
        # The run is to catch the signal: one the pass was started with
        # ignored (under nohup, say) would be ignored by the run as well.
        limit = lambda: signal.signal(STOPS[kind], signal.SIG_DFL)
    rfd, wfd = os.pipe()
    exe = os.path.join(BUILD, "models", prog, prog)
    p = subprocess.Popen([exe, "-cmf", "run.cmf"], cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=wfd,
                         stderr=subprocess.STDOUT, preexec_fn=limit)
    os.close(wfd)
    out = []
    started = time.monotonic()
    deadline = started + (at if kind == "pipe" else TIMEOUT)

    def read():
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([rfd], [], [], left)[0]:
                break
            b = os.read(rfd, 1 << 16)
            if not b:
                break
            if not out and first_line is not None:
                first_line.append(time.monotonic() - started)
            out.append(b)
        os.close(rfd)

    reader = threading.Thread(target=read)
    reader.start()
    took = seen = None
    try:
        if kind in STOPS or kind == NOHUP:
            time.sleep(at)
            t0 = time.monotonic()
            if p.poll() is None:
                p.send_signal(STOPS.get(kind, signal.SIGHUP))
                # What the run's files show now, after the signal was sent,
                # it showed when the signal came or had got no further.
                if look is not None:
                    seen = look(work)
                p.wait(TIMEOUT)
                took = time.monotonic() - t0
        p.wait(TIMEOUT)
        code = p.returncode
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        code = None
    reader.join()
    return code, b"".join(out).decode("latin-1"), work, took, seen


def at_work(work, refs):
    """An output of a clean run (its log aside) that the run in work has
    not yet made, or not yet written to its full size, as (name, what is
    seen), or None. Every such output is complete before the end of a run
    begins: the run was still at work when this was seen, and at any moment
    before."""
    for n in sorted(refs):
        if n.endswith(".log"):
            continue
        try:
            size = os.stat(os.path.join(work, n)).st_size
        except FileNotFoundError:
            return n, "%s not yet made" % n
        if size != len(refs[n][0]):
            return n, "%s at %d of its %d bytes" % (n, size, len(refs[n][0]))
    return None


def check_stopped(prog, kind, at, inputs, stats, refs, work):
    """The findings of one run stopped from outside, in the directory work;
    all but its links to the inputs are removed afterwards."""
    code, out, work, took, seen = stopped_run(prog, inputs, kind, at, work=work,
                                              look=lambda w: at_work(w, refs) if kind in STOPS else None)
    found = []
    try:
        log = os.path.join(work, "run.log")
        text = out + "\n" + (open(log, encoding="latin-1").read() if os.path.exists(log) else "")
        lines = text.splitlines()
        outputs = [n for n in sorted(os.listdir(work)) if n not in inputs and n != "tmp" and not n.endswith(".log")]
        complete = code == 0 and OK in lines and all(finished(os.path.join(work, n), refs.get(n)) for n in outputs)
        if kind == NOHUP:
            if not complete:
                found.append("a run under nohup did not finish cleanly after SIGHUP (exit %s)" % code)
        elif complete and seen is not None and seen[0] in outputs:
            # The signal reached the run while it was at work (the output
            # seen unfinished then is complete now), and the run went on as
            # if none had come.
            found.append("%s sent while the run was at work (%s), yet the run completed without error" %
                         (kind, seen[1]))
        elif complete:
            with LOCK:
                stats["ended first"] += 1  # the stop came too late to be seen to have met the run at work
                stats["first by kind"][kind] = stats["first by kind"].get(kind, 0) + 1
        elif kind in STOPS and code == -STOPS[kind] and not outputs and not out and \
                not os.listdir(os.path.join(work, "tmp")):
            # The signal came before the program had set up its handling (it
            # had begun nothing): the signal's default action.
            with LOCK:
                stats["before handling"] += 1
        else:
            if seen is not None:
                with LOCK:
                    stats["at work"] += 1
            found += ending(code, text, outputs, work, refs)
            if kind == "fsize" and "END OF FILE" in text:
                found.append("a write beyond the limit reported as the end of a file read")
            if took is not None:
                with LOCK:
                    stats["took"].append((took, "%s %s at %s s" % (prog, kind, at)))
        found += sanitized(out)
        for n, path in inputs.items():
            a, b = os.stat(path), os.path.join(work, n)
            if not os.path.exists(b):
                found.append("input %s deleted" % n)
            elif (os.stat(b).st_size, os.stat(b).st_mtime_ns) != (a.st_size, a.st_mtime_ns):
                found.append("input %s changed" % n)
        left = [n for n in os.listdir(os.path.join(work, "tmp")) if not named_at_end(text, os.path.join(work, "tmp", n))]
        if left:
            found.append("temporary files left: " + " ".join(sorted(left)))
        if found:
            tail = last_lines(out)
            found = ["%s %s at %s: %s\n%s" % (prog, kind, at, "; ".join(found), tail)]
    finally:
        for n in os.listdir(work):
            if n not in inputs:
                path = os.path.join(work, n)
                shutil.rmtree(path, ignore_errors=True) if os.path.isdir(path) else os.remove(path)
    return found


def signal_phase(a):
    findings, runs = [], 0
    stats = {"ended first": 0, "first by kind": {}, "before handling": 0, "at work": 0, "took": []}
    for prog in a.programs:
        inputs = data_base(prog, a.regions)
        # Two clean runs: their time, and their outputs with the bytes that
        # differ between them (a date and time) marked.
        times, first_lines = [], []

        def timed():
            t0 = time.monotonic()
            code, out, work, _, _ = stopped_run(prog, inputs, "none", 0, first_lines)
            times.append(time.monotonic() - t0)
            return code, out, work
        refs, outs, _ = clean_runs(prog, timed, inputs)
        first = outs[0]
        length = min(times)
        begin = min(first_lines + [length])
        biggest = max(len(b) for b in first.values())
        # From the first terminal line (a signal before the program has set
        # up its handling has the signal's default action) to the end.
        moments = [round(begin + (length - begin) * i / a.points, 3) for i in range(a.points)]
        sizes = sorted({int(1024 * (biggest / 1024) ** (i / max(1, a.points - 1))) for i in range(a.points)})
        runs_here = [(k, t) for k in list(STOPS) + [NOHUP] for t in moments] + [("pipe", t) for t in moments] + \
                    [("fsize", n) for n in sizes]
        print("%s: %d regions, a clean run takes %.2f s (its first line at %.2f s), largest file %d bytes" %
              (prog, a.regions, length, begin, biggest), flush=True)
        # Every run's links to the inputs are made before the first run
        # starts and removed after the last has ended: a name linked to a
        # file or removed moves the change time of its inode, which a run
        # that has the file open takes for a write when a link made and one
        # removed meanwhile leave the number of its names as it was.
        dirs = [run_dir(inputs) for _ in runs_here]
        try:
            with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
                for f in pool.map(lambda r: check_stopped(prog, r[0][0], r[0][1], inputs, stats, refs, r[1]),
                                  zip(runs_here, dirs)):
                    findings += f
        finally:
            for d in dirs:
                shutil.rmtree(d, ignore_errors=True)
        runs += len(runs_here)
        print("%s: %d runs" % (prog, len(runs_here)), flush=True)
    for f in findings:
        print(f)
    took = sorted(stats["took"])
    if took:
        print("from the stop signal to the end of the run: median %.3f s, longest %.3f s (%d runs; the longest: %s)" %
              (took[len(took) // 2][0], took[-1][0], len(took), ", ".join("%s %.3f s" % (w, t) for t, w in took[-3:])))
    print("%d runs (%d met by a stop signal while at work; %d ended cleanly, the stop too late for them: %s; "
          "%d were stopped before they had set up their handling of signals), %d findings" %
          (runs, stats["at work"], stats["ended first"],
           ", ".join("%s %d" % kv for kv in sorted(stats["first by kind"].items())),
           stats["before handling"], len(findings)))
    return 1 if findings else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--no-build", action="store_true")
    ap.add_argument("--build", metavar="DIR", help="the build tree of the programs (default build-faults)")
    ap.add_argument("--spread", action="store_true", help="a spread of counts beyond the first 50")
    ap.add_argument("--trace", action="store_true", help="show where each failed operation was asked for")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--signals", action="store_true", help="the signal phase: runs stopped from outside")
    ap.add_argument("--regions", type=int, default=160, help="regions of the signal phase's data base")
    ap.add_argument("--points", type=int, default=20, help="moments (and size limits) of the signal phase")
    ap.add_argument("--terminals", default="", metavar="KINDS",
                    help="also run with standard output refusing every line: a comma-separated list of %s" %
                    ", ".join(TERMINALS))
    ap.add_argument("--terminal-every", type=int, default=2, metavar="K",
                    help="with --terminals, every K-th count of each kind's spread (default 2)")
    ap.add_argument("programs", nargs="*", default=["ledora", "decomp"])
    a = ap.parse_args()
    a.terminals = [t for t in a.terminals.split(",") if t]
    bad = [t for t in a.terminals if t not in TERMINALS]
    if bad or a.terminal_every < 1:
        ap.error("--terminals takes %s; --terminal-every a count of 1 or more" % ", ".join(TERMINALS))
    if a.build:
        global BUILD
        BUILD = os.path.abspath(a.build)
    if not a.no_build:
        build()
    if a.signals:
        return signal_phase(a)
    findings, runs = [], 0
    refused, took = {t: [] for t in a.terminals}, {}
    for prog in a.programs:
        inputs = example(prog)
        _, _, outputs, _ = clean(prog, inputs)
        # Each program twice: in a fresh copy of its example, and with the
        # outputs of an earlier run present (their deletions must be said).
        for what, files in (("", inputs), (" with earlier outputs", dict(inputs, **outputs))):
            earlier = set(files) - set(inputs)
            n, refs, _, bare = clean(prog, files, inputs)
            print("%s%s: %s" % (prog, what, ", ".join("%s %d" % (k, n.get(k, 0)) for k in KINDS)), flush=True)
            faults = ["%s:%d" % (k, i) for k in KINDS for i in sorted(set(chosen(n.get(k, 0), a.spread)))]
            with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
                for f in pool.map(lambda x: check(prog, x, files, refs, a.trace, earlier, bare), faults):
                    findings += f
            runs += len(faults)
            print("%s%s: %d runs" % (prog, what, len(faults)), flush=True)
            for terminal in a.terminals:
                started = time.monotonic()
                # The counts of a run whose terminal refuses its lines (it
                # ends at the first refused line), each kind failed at every
                # --terminal-every-th count of its spread, and the run with
                # no other failure.
                _, _, work = run(prog, "count", files, terminal=terminal)
                try:
                    with open(os.path.join(work, "tmp", "fault-counts")) as f:
                        m = {k: int(v) for k, v in (line.split() for line in f)}
                finally:
                    shutil.rmtree(work, ignore_errors=True)
                faults = ["count"] + ["%s:%d" % (k, i) for k in KINDS
                                      for i in sorted(set(chosen(m.get(k, 0), True)))[::a.terminal_every]]
                with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
                    for f in pool.map(lambda x: check(prog, x, files, refs, a.trace, earlier, bare, terminal), faults):
                        refused[terminal] += f
                runs += len(faults)
                took[terminal] = took.get(terminal, 0) + time.monotonic() - started
                print("%s%s, terminal %s: %s; %d runs" % (prog, what, terminal, ", ".join(
                    "%s %d" % (k, m.get(k, 0)) for k in KINDS), len(faults)), flush=True)
    for f in findings + [f for t in a.terminals for f in refused[t]]:
        print(f)
    for t in a.terminals:
        print("terminal %s: %d findings (%s) in %.0f s; %d runs had their log refused as well, "
              "with nowhere left to say anything" %
              (t, len(refused[t]), ", ".join("%s %d" % kv for kv in sorted(finding_kinds(refused[t]).items())) or
               "none", took.get(t, 0), sum(1 for u in UNHEARD if u[2] == t)))
    findings += [f for t in a.terminals for f in refused[t]]
    print("%d runs, %d findings" % (runs, len(findings)))
    return 1 if findings else 0


def finding_kinds(findings):
    """How many runs had each kind of finding (a file's name aside)."""
    kinds = {}
    for f in findings:
        for part in set(re.sub(r"^(earlier )?output \S+ ", r"\1output ", p).split(":")[0]
                        for p in f.split("\n", 1)[0].split(": ", 1)[1].split("; ")):
            kinds[part] = kinds.get(part, 0) + 1
    return kinds


if __name__ == "__main__":
    sys.exit(main())
