#include "run_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "kr_test.h"

namespace drvtest {

namespace {

// In a child about to exec: each signal of `sigs` at its default action and
// let through. A test program started with a signal ignored (under nohup,
// from a background shell) would otherwise pass that on across exec, and
// the program would never see the signal the test sends it.
void signals_at_default(std::initializer_list<int> sigs) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : sigs) {
    signal(sig, SIG_DFL);
    sigaddset(&set, sig);
  }
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}


// Follows the system calls of the child `pid`, stopped (`status`) as a
// child that asked to be followed, at its exec or by a signal as it
// execs, up to the first step of the program's own (see
// Limits::watch_start), and lets it go there: true. False when it ended
// first, its wait status and resources then in `status` and `use`. The
// signals it gets meanwhile (its alarm, its own abort) are passed on.
bool follow_to_start(pid_t pid, int& status, struct rusage& use) {
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int pass = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
  for (;;) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, pass);
    if (wait4(pid, &status, 0, &use) != pid || !WIFSTOPPED(status)) return false;
    pass = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pass = WSTOPSIG(status);
      continue;
    }
    struct __ptrace_syscall_info call {};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call) > 0 && call.op == PTRACE_SYSCALL_INFO_ENTRY &&
        call.entry.nr == SYS_fcntl && call.entry.args[0] == 0 && call.entry.args[1] == F_GETFD) {
      ptrace(PTRACE_DETACH, pid, nullptr, 0);
      return true;
    }
  }
}

}  // namespace

Exec::Exec(const std::string& prog, const std::vector<std::string>& args,
           const std::vector<std::pair<std::string, std::string>>& set) {
  strings.push_back(prog);
  strings.insert(strings.end(), args.begin(), args.end());
  const std::size_t nargs = strings.size();
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view v(*e);
    const bool replaced = std::any_of(set.begin(), set.end(), [&](const auto& kv) {
      return v.size() > kv.first.size() && v.substr(0, kv.first.size()) == kv.first && v[kv.first.size()] == '=';
    });
    if (!replaced) strings.emplace_back(v);
  }
  for (const auto& [key, value] : set) strings.push_back(key + "=" + value);
  for (std::size_t i = 0; i < strings.size(); ++i) (i < nargs ? argv : envp).push_back(strings[i].data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
}

void Exec::exec() {
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

Outcome run(const std::string& prog, const std::vector<std::string>& args, const std::string& temp,
            const std::string& input, const Limits& limits, const std::string& folder) {
  const std::string outfile = "stdout.txt", errfile = "stderr.txt";
  Exec ex(prog, args, {{"TEMP", temp}});
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(input.c_str(), O_RDONLY);
    if (in < 0) _exit(126);
    int out = open(outfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int errors = open(errfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    if (errors >= 0) dup2(errors, 2);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    if (limits.address_space > 0) {
      struct rlimit r {};
      r.rlim_cur = r.rlim_max = rlim_t(limits.address_space);
      setrlimit(RLIMIT_AS, &r);
    }
    if (limits.seconds > 0) {
      signals_at_default({SIGALRM});
      alarm(limits.seconds);
    }
    // Followed from its exec on, where the system allows it.
    if (limits.watch_start) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ex.exec();
  }
  int status = 0;
  struct rusage use {};
  wait4(pid, &status, 0, &use);
  Outcome r;
  // A child followed stops at its exec; one the system does not let be
  // followed has run its course.
  if (limits.watch_start && WIFSTOPPED(status)) {
    const bool reached = follow_to_start(pid, status, use);
    r.start = reached ? Outcome::Start::reached : Outcome::Start::ended_before;
    if (reached) wait4(pid, &status, 0, &use);
  }
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.max_rss_kb = use.ru_maxrss;
  r.cpu_seconds = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                  double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  r.out = krtest::read_file(outfile);
  r.lines = krtest::lines(r.out);
  std::filesystem::remove(outfile);
  if (std::filesystem::exists(errfile)) {
    r.err = krtest::read_file(errfile);
    std::filesystem::remove(errfile);
    std::fputs(r.err.c_str(), stderr);
  }
  return r;
}

bool PipedRun::start(const std::string& prog, const std::vector<std::string>& args, const std::string& temp,
                     long fsize, int ignored) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  fcntl(fds[0], F_SETPIPE_SZ, 4096);
  std::vector<std::pair<std::string, std::string>> set = {{"TEMP", temp}};
  if (!hold.empty()) set.emplace_back("KR_HOLD", hold);
  Exec ex(prog, args, set);
  pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(fds[1], 1);
    if (fsize > 0) {
      struct rlimit r {};
      r.rlim_cur = r.rlim_max = rlim_t(fsize);
      setrlimit(RLIMIT_FSIZE, &r);
    }
    signals_at_default({SIGINT, SIGTERM, SIGHUP});
    if (ignored != 0) signal(ignored, SIG_IGN);
    ex.exec();
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return false;
  }
  out = fds[0];
  seen.clear();
  return true;
}

bool PipedRun::read_until(const std::string& text) {
  char buf[512];
  while (seen.find(text) == std::string::npos) {
    const ssize_t n = out >= 0 ? read(out, buf, sizeof buf) : 0;
    if (n <= 0) return false;
    seen.append(buf, std::size_t(n));
  }
  return true;
}

bool PipedRun::wait_held() {
  if (!read_until("KR_HOLD ") || pid <= 0) return false;
  int status = 0;
  return waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
}

void PipedRun::resume() {
  if (pid > 0) kill(pid, SIGCONT);
}

void PipedRun::close_pipe() {
  if (out >= 0) close(out);
  out = -1;
}

bool PipedRun::running() { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

int PipedRun::finish() {
  read_until("\x01 never");
  close_pipe();
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  pid = -1;
  return status;
}

void PipedRun::kill_now() {
  close_pipe();
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

bool has_line(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

bool has_line_starting(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

namespace {
std::string flat(const std::string& text) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\n') s.push_back(c);
  return s;
}
}  // namespace

bool has_flat(const std::string& out, const std::string& text) {
  return flat(out).find(flat(text)) != std::string::npos;
}

std::vector<std::string> tail(const std::vector<std::string>& lines, std::size_t n) {
  return std::vector<std::string>(lines.end() - long(std::min(n, lines.size())), lines.end());
}

std::size_t files_in(const std::string& dir) {
  std::size_t n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++n;
  return n;
}

}  // namespace drvtest
