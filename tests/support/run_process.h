// Running a program of the tests as a real process: standard input from
// /dev/null or a file, TEMP pointing at a given directory, standard output captured;
// and what the tests look for in its output.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace drvtest {

// The verdict lines that end a run.
inline constexpr const char* kOk = "  (The program has completed without error.)";
inline constexpr const char* kFail = "  (The program terminated with an error.)";

// The arguments and the environment of a program to start (the process's
// own environment with the variables of `set` replaced or added), made
// before the fork: the child of a process with other threads (a test's
// reader of a pipe) may not allocate, as another thread may hold the
// allocator's lock at the fork, so it only execs these.
struct Exec {
  std::vector<std::string> strings;
  std::vector<char*> argv, envp;
  Exec(const std::string& prog, const std::vector<std::string>& args,
       const std::vector<std::pair<std::string, std::string>>& set);
  // In the child: execs the program, else ends with exit code 127.
  [[noreturn]] void exec();
};

struct Outcome {
  std::string out;
  std::vector<std::string> lines;
  // What the program wrote to its standard error (the C library's and the
  // C++ runtime's last words, a sanitizer's report), passed on to the test's
  // own standard error as well once the program has ended.
  std::string err;
  int code = -1;
  int signal = 0;       // the signal that ended the program (code is -1 then), else 0
  long max_rss_kb = 0;  // the program's peak resident memory (its own ru_maxrss)
  double cpu_seconds = 0;  // the processor time it used, its own and the system's for it
  // With Limits::watch_start: whether the process reached the program's own
  // first step (see Limits) or ended before it, in the start of the process;
  // unknown when not watched, or where the system lets no process follow
  // the system calls of its child.
  enum class Start { unknown, ended_before, reached };
  Start start = Start::unknown;
};

// Bounds set on the program's process, 0 for none: the bytes of its address
// space (RLIMIT_AS), and the seconds after which it is ended (SIGALRM, at
// its default action in the program), a guard against a run that would
// never end, never a measure of its speed. With watch_start the program's
// system calls are followed (as a debugger does) up to its own first step:
// the look at its standard input, fcntl(0, F_GETFD), that the main program
// of these programs makes before anything else
// (services::open_standard_descriptors), which nothing before it makes in
// the start of the process (the C library's, the static objects'); then the
// program runs on unfollowed, and Outcome::start says whether it got there.
struct Limits {
  long address_space = 0;
  unsigned seconds = 0;
  bool watch_start = false;
};

// Runs prog with the arguments in the current directory, or in `folder`
// when one is given (its standard output still caught in the current one,
// so that the folder may be one that cannot be written); standard input
// from the file `input` (answers typed at the terminal), else /dev/null.
Outcome run(const std::string& prog, const std::vector<std::string>& args, const std::string& temp,
            const std::string& input = "/dev/null", const Limits& limits = {}, const std::string& folder = "");

// A program run as a process whose terminal lines go into a pipe of 4 KiB
// that the test reads as it goes: once the test stops reading, the program
// blocks writing its next lines, so that the test can act at a chosen line
// of the run whatever the speed of the machine. Standard input from
// /dev/null, TEMP pointing at a given directory. A program still running
// when the object goes is killed.
class PipedRun {
 public:
  PipedRun() = default;
  PipedRun(const PipedRun&) = delete;
  PipedRun& operator=(const PipedRun&) = delete;
  ~PipedRun() { kill_now(); }

  // Starts prog with the arguments in the current directory; fsize > 0
  // limits the size of the files it may write; a signal `ignored` is
  // ignored when it starts (as nohup does with SIGHUP), and SIGINT, SIGTERM
  // and SIGHUP otherwise start at their defaults, whatever this process was
  // started with. False when the pipe or the process could not be made.
  bool start(const std::string& prog, const std::vector<std::string>& args, const std::string& temp,
             long fsize = 0, int ignored = 0);
  // Reads terminal lines until `text` has come; false at the end of them.
  bool read_until(const std::string& text);
  // Reads terminal lines until the program has met its hold point (the line
  // "KR_HOLD point name" of services::fio::hold, when `hold` was set before
  // start) and waits until it has stopped there; false when it ended first.
  bool wait_held();
  // Continues a program stopped at its hold point.
  void resume();
  // Closes the test's end of the pipe (the program's next write fails).
  void close_pipe();
  // Whether the program is still running.
  bool running();
  // The rest of the terminal lines, and the wait status of the program.
  int finish();
  // Kills a program still running and waits for it.
  void kill_now();

  std::string hold;  // KR_HOLD of the program ("point name n"), when not empty
  pid_t pid = -1;
  int out = -1;      // the test's end of the pipe
  std::string seen;  // the terminal lines read so far
};

bool has_line(const std::vector<std::string>& lines, const std::string& l);
bool has_line_starting(const std::vector<std::string>& lines, const std::string& start);
// A message that names a path wraps onto further lines when the path is
// long, so such messages are looked for without blanks and line ends.
bool has_flat(const std::string& out, const std::string& text);
std::vector<std::string> tail(const std::vector<std::string>& lines, std::size_t n);
std::size_t files_in(const std::string& dir);

}  // namespace drvtest
