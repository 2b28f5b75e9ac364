/*
 * Ends a run in two replaceable steps: end_run() calls the installed sequence or, with none,
 * writes the verdict, closes the files and hands the exit code to end_process().
 */
#include "services/run_end.h"

#include <cstdio>
#include <cstdlib>

#include "services/errors.h"
#include "services/fio.h"
#include "services/output.h"
#include "services/settings.h"

namespace services {

namespace {
RunEnd installed = nullptr;
ProcessEnd process_end = nullptr;
}  // namespace

void set_run_end(RunEnd step) { installed = step; }

void set_process_end(ProcessEnd step) { process_end = step; }

ProcessEnd process_end_step() { return process_end; }

void end_process(int code) {
  // A step that did return would fall through to std::exit, so the function still never returns.
  if (process_end != nullptr) process_end(code);
  std::exit(code);
}

RunEnd run_end_step() { return installed; }

void end_run(std::string err) {
  if (installed != nullptr) installed(err);
  krsstp(1);
  krtowe('t', 0, 'x', "");
  krtowe('t', 0, 'x', iserr(err) ? " (The program terminated with an error.)" : " (The program has completed without error.)");
  krtowe('t', 0, 'x', "");
  fio::close_all();
  fio::flush(0);
  end_process(iserr(err) ? 1 : 0);
}

}  // namespace services
