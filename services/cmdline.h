// The command line: read once at start-up, its keys checked and recorded in
// the basic-run module, from which the basic options (log and Stored-input
// files), the program options (Command file) and the main program (extra
// words as program options) take what they need.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/run_state.h"

namespace services {

// Basic-run module: the command-line data, and the full path of the running
// program and the current directory.
struct krbas1_t {
  std::string cmline;  // the command line as typed (at most 1024 characters)
  // Key flags, 0 or 1. The key "los" also sets lon.
  int clsti = 0, cllog = 0, cllon = 0, clcmf = 0;
  // Names given after the keys, as typed with quotes removed (blank: none);
  // a name longer than services::kMaxFileName is refused, never cut.
  std::string logfn, stifn, cmffn;
  // Names given with "-in=" and "-out=", and extra words, in lower case, with
  // the largest number of each that the program accepts (set before start-up).
  std::vector<std::string> infn, outfn, othwd;
  int mxin = 0, mxout = 0, mxothw = 15;
  // Full path of the running program and the current directory, each with
  // a flag that is 1 once it has been obtained.
  std::string exepath, curdir;
  int exeknown = 0, dirknown = 0;
  // Arguments given to the run in place of those of the process (a harness
  // that runs whole runs in one process, such as the whole-run fuzz
  // targets); none: the process's own.
  std::optional<std::vector<std::string>> given_args;
  void reset() { services::reset_to_start(*this); }
};
extern krbas1_t krbas1;

// Longest command line that the run accepts.
constexpr std::size_t kMaxCommandLine = 1024;

// The process's command line without the program's own name: the arguments
// joined by single blanks, an argument holding a blank wrapped in double
// quotes. A line longer than 1024 characters is refused.
void krcml(std::string& line, std::string& err);

// Reads the command line (krcml) and records it (krpcmlt).
void krpcml(std::string_view progname, std::string& err);
// Checks and records a given command line; `progname` decides whether the key
// "cmf" is allowed.
void krpcmlt(std::string_view line, std::string_view progname, std::string& err);

}  // namespace services
