// The end of a run as the run-services core sees it. The core knows only the
// minimal end (the verdict line, every file closed, the exit code); start-up
// installs the full end-of-run sequence of the upper run services here, so
// that the message formatter, which sits in the core, ends the run through it.
// One installed function was chosen over splitting that sequence between the
// layers: the whole of it (log, Report file, files deleted at the end) belongs
// to the upper run services, and one function pointer is the smallest edge
// that keeps the bytes of the end of a run unchanged.
#pragma once

#include <string>

namespace services {

// An end-of-run sequence: it never returns.
using RunEnd = void (*)(std::string err);

// Installs the end-of-run sequence (nullptr: the minimal end again).
void set_run_end(RunEnd step);
// The sequence installed, or nullptr.
RunEnd run_end_step();

// Ends the run through the installed sequence, or else through the minimal
// end: the verdict line, every file closed, exit code 1 when the Error text
// begins with "E", else 0.
[[noreturn]] void end_run(std::string err);

// The last step of every run, once its files are closed: the process ends
// with the exit code. A harness that runs whole runs in one process (the
// whole-run fuzz targets) installs its own last step, which must not return
// (it throws back to the harness); nullptr: the process ends.
using ProcessEnd = void (*)(int code);
void set_process_end(ProcessEnd step);
ProcessEnd process_end_step();
[[noreturn]] void end_process(int code);

}  // namespace services
