// The programs and kr_datagen run as real processes with standard input,
// output or error closed, alone and together, on the Command-file and the
// Stored-input roads: no file of the run takes one of those descriptors, so
// that the run writes the same files as a run with its terminal open (the
// terminal's lines never in one of them), its temporary files gone, and
// ends as that run does; where /dev/null is not there to take a closed
// descriptor's place, the run ends before it opens anything, saying why on
// a descriptor still open (standard input only when it is a terminal). And
// a terminal that refuses the run's lines (a pipe closed at its other end,
// a full device, a descriptor open only for reading): the run ends with the
// system's own reason for the refusal, said once, every line in the log it
// keeps, whatever line the refusal meets.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "answers.h"
#include "clock_mask.h"
#include "cmf_edit.h"
#include "kr_test.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;

// A road through a program: the program (beside the others in the build),
// its arguments, and the example whose files the folder of the run starts
// with ("" an empty folder); `sti` the answers that make a.sti, or none.
struct Road {
  const char* what;
  const char* program;
  std::vector<std::string> args;
  const char* example;
  const std::vector<std::string>* sti;
};

const Road kRoads[] = {
    {"ledora -cmf", "ledora/ledora", {"-cmf", "run.cmf"}, "ledora", nullptr},
    {"ledora -sti", "ledora/ledora", {"-sti", "a.sti"}, "ledora", &kLedoraAnswers},
    {"decomp -cmf", "decomp/decomp", {"-cmf", "run.cmf"}, "decomp", nullptr},
    {"decomp -sti", "decomp/decomp", {"-sti", "a.sti"}, "decomp", &kDecompAnswers},
    {"kr_datagen ledora", "kr_datagen", {"ledora", "."}, "", nullptr},
    {"kr_datagen decomp", "kr_datagen", {"decomp", "."}, "", nullptr},
};

// In a child process: a mount namespace of its own whose /dev is an empty
// file system, without /dev/null. False when the system refuses it (a
// process that is not root, a system without mount namespaces).
bool empty_dev() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("none", "/dev", "tmpfs", 0, nullptr) == 0;
}

// The program run in `folder` with TEMP at its tmp/, each standard
// descriptor i on fds[i], or closed when fds[i] is -1, and with an empty
// /dev when `no_dev` (exit code 125 when that cannot be made); its wait
// status.
int spawn(const Road& r, const std::string& folder, const std::array<int, 3>& fds, bool no_dev = false) {
  drvtest::Exec ex(std::string(KR_MODELS_DIR) + "/" + r.program, r.args, {{"TEMP", folder + "/tmp"}});
  const pid_t pid = fork();
  if (pid == 0) {
    if (no_dev && !empty_dev()) _exit(125);
    if (chdir(folder.c_str()) != 0) _exit(126);
    for (int i = 0; i < 3; ++i)
      if (fds[std::size_t(i)] >= 0) dup2(fds[std::size_t(i)], i);
    for (int i = 0; i < 3; ++i)
      if (fds[std::size_t(i)] < 0) close(i);
    ex.exec();
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

class ClosedDescriptors : public krtest::RunTest {
 protected:
  krtest::TempDir dir;

  // A fresh folder `at` for a run of the road, with an empty tmp/.
  static void prepare(const Road& r, const std::string& at) {
    fs::remove_all(at);
    fs::create_directories(at + "/tmp");
    if (*r.example)
      for (const auto& e : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/" + r.example))
        fs::copy_file(e.path(), at + "/" + e.path().filename().string());
    if (r.sti) krtest::write_file(at + "/a.sti", "\n" + joined(*r.sti));
  }
  // Every file of the folder (tmp/ included), its clock texts masked.
  static std::map<std::string, std::string> files(const std::string& at) {
    std::map<std::string, std::string> f;
    for (const auto& e : fs::recursive_directory_iterator(at))
      if (e.is_regular_file())
        f[fs::relative(e.path(), at).string()] = masked(krtest::read_file(e.path().string()));
    return f;
  }
};

TEST_F(ClosedDescriptors, ARunWithItsTerminalClosedWritesItsFilesAsWithItOpen) {
  const std::vector<std::vector<int>> closings = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null_in, 0);
  // The runs take place in one folder, so that the lines naming it are the
  // same in every run.
  const std::string at = dir.file("run");
  for (const Road& r : kRoads) {
    SCOPED_TRACE(r.what);
    prepare(r, at);
    const int out = open(dir.file("clean.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    const int clean_status = spawn(r, at, {null_in, out, out});
    close(out);
    const std::string clean_out = krtest::read_file(dir.file("clean.txt"));
    ASSERT_TRUE(WIFEXITED(clean_status) && WEXITSTATUS(clean_status) == 0) << clean_out;
    const auto want = files(at);
    for (const std::vector<int>& closed : closings) {
      std::string which;
      std::array<int, 3> fds = {null_in, -1, -1};
      const int sink = open(dir.file("terminal.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ASSERT_GE(sink, 0);
      fds[1] = fds[2] = sink;
      for (int d : closed) {
        fds[std::size_t(d)] = -1;
        which += " " + std::to_string(d);
      }
      SCOPED_TRACE("closed:" + which);
      prepare(r, at);
      const int status = spawn(r, at, fds);
      close(sink);
      const std::string terminal = krtest::read_file(dir.file("terminal.txt"));
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "\n" << terminal;
      const auto got = files(at);
      for (const auto& [name, bytes] : want) {
        EXPECT_TRUE(got.contains(name)) << name << " not made";
        if (got.contains(name)) {
          EXPECT_TRUE(got.at(name) == bytes) << name << " differs";
        }
      }
      for (const auto& [name, bytes] : got) EXPECT_TRUE(want.contains(name)) << name << " left";
      // What reaches a terminal still open is what the clean run wrote there.
      if (fds[1] >= 0) {
        EXPECT_EQ(masked(terminal), masked(clean_out));
      }
    }
  }
  close(null_in);
}

// What standard input holds in the runs without /dev/null: a file the
// line must never be written into, although it is open for writing too.
const std::string kPrecious = "precious 1\nline 2\n";

// A terminal of the test's own (a pseudo-terminal), its bytes passed as
// written; `fd` its descriptor for the program, -1 when none can be had.
struct OwnTerminal {
  int master = -1, fd = -1;
  OwnTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    const char* name = ptsname(master);
    if (name) fd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode{};
    if (fd >= 0 && tcgetattr(fd, &mode) == 0) {
      cfmakeraw(&mode);
      tcsetattr(fd, TCSANOW, &mode);
    }
  }
  ~OwnTerminal() {
    if (fd >= 0) close(fd);
    if (master >= 0) close(master);
  }
  // What the program wrote to it.
  std::string said() const {
    std::string s;
    pollfd p{master, POLLIN, 0};
    char buffer[512];
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      s.append(buffer, std::size_t(n));
    }
    return s;
  }
};

// Without /dev/null (a mount namespace whose /dev is empty), a run started
// with standard input, output or error closed, or output and error both:
// no file can take the closed descriptor's place, so the run ends with exit
// code 1 before it opens anything, its folder and tmp/ as they were, after
// one "E-" line that names the first descriptor closed, on the first of
// standard error, output and input that is open, standard input only when
// it is a terminal: a file there, open for reading and writing, keeps its
// bytes, and nothing is said. (Such a run once went on, its terminal's
// lines in the first file it opened; later the line went over the first
// bytes of standard input's file.) Skipped where the namespace cannot be
// made.
TEST_F(ClosedDescriptors, WithoutDevNullARunWithADescriptorClosedEndsBeforeOpeningAnything) {
  const pid_t probe = fork();
  if (probe == 0) _exit(empty_dev() ? 0 : 1);
  int probed = 0;
  waitpid(probe, &probed, 0);
  if (!WIFEXITED(probed) || WEXITSTATUS(probed) != 0)
    GTEST_SKIP() << "no mount namespace with an empty /dev can be made here (it takes root)";
  const char* const names[] = {"Standard input", "Standard output", "Standard error"};
  struct Closing {
    std::vector<int> closed;
    bool terminal;  // standard input a terminal, else a file
  };
  const Closing closings[] = {{{0}, false}, {{1}, false}, {{2}, false}, {{1, 2}, false}, {{1, 2}, true}};
  const std::string at = dir.file("run");
  for (const Road& r : kRoads) {
    for (const Closing& c : closings) {
      std::string which;
      for (int d : c.closed) which += " " + std::to_string(d);
      SCOPED_TRACE(std::string(r.what) + ", closed:" + which + (c.terminal ? ", input a terminal" : ""));
      prepare(r, at);
      const auto want = files(at);
      // Each descriptor left open on a file of its own, standard input
      // open for writing too, on a file that holds lines of its own, or
      // on a terminal.
      const OwnTerminal terminal;
      if (c.terminal && terminal.fd < 0) GTEST_SKIP() << "no terminal can be made here";
      std::array<int, 3> fds{};
      std::array<std::string, 3> sinks;
      for (int i = 0; i < 3; ++i) {
        sinks[std::size_t(i)] = dir.file("fd" + std::to_string(i) + ".txt");
        krtest::write_file(sinks[std::size_t(i)], i == 0 ? kPrecious : "");
        fds[std::size_t(i)] = open(sinks[std::size_t(i)].c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fds[std::size_t(i)], 0);
      }
      if (c.terminal) {
        close(fds[0]);
        fds[0] = terminal.fd;
      }
      for (int d : c.closed) {
        close(fds[std::size_t(d)]);
        fds[std::size_t(d)] = -1;
      }
      const int status = spawn(r, at, fds, true);
      for (int i = 0; i < 3; ++i)
        if (fds[std::size_t(i)] >= 0 && !(i == 0 && c.terminal)) close(fds[std::size_t(i)]);
      std::array<std::string, 3> said;
      for (int i = 0; i < 3; ++i)
        if (fds[std::size_t(i)] >= 0) said[std::size_t(i)] = krtest::read_file(sinks[std::size_t(i)]);
      if (c.terminal) said[0] = terminal.said();
      const std::string all = said[0] + said[1] + said[2];
      ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 125) << "the namespace was not made";
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status << "\n" << all;
      const auto got = files(at);
      for (const auto& [name, bytes] : want) EXPECT_TRUE(got.contains(name) && got.at(name) == bytes) << name << " changed";
      for (const auto& [name, bytes] : got) EXPECT_TRUE(want.contains(name)) << name << " made";
      // The line, on the first open of standard error, output and input
      // (input when a terminal); none there: nothing said.
      int to = 2;
      while (to >= 0 && fds[std::size_t(to)] < 0) --to;
      if (to == 0 && !c.terminal) to = -1;
      const std::string start =
          std::string("E-") + names[c.closed[0]] + " is closed and /dev/null cannot take its place: ";
      for (int i = 0; i < 3; ++i) {
        if (i != to) {
          EXPECT_EQ(said[std::size_t(i)], i == 0 && fds[0] >= 0 && !c.terminal ? kPrecious : "")
              << "descriptor " << i;
          continue;
        }
        const std::vector<std::string> lines = krtest::lines(said[std::size_t(i)]);
        EXPECT_EQ(lines.size(), 1u) << said[std::size_t(i)];
        EXPECT_TRUE(said[std::size_t(i)].starts_with(start)) << said[std::size_t(i)];
        EXPECT_TRUE(said[std::size_t(i)].ends_with("\n")) << said[std::size_t(i)];
      }
    }
  }
}

// A terminal whose writes the system refuses, at the first line or once the
// line buffer fills: the run says the system's reason (its status and
// text), never the I/O library's own "Input/output error", and ends with
// exit code 1.
TEST_F(ClosedDescriptors, ATerminalThatRefusesTheRunsLinesGivesTheSystemsReason) {
  struct Case {
    const char* what;
    bool pipe;  // a pipe closed at its reading end, else /dev/full
    const char* status;
    const char* reason;
  };
  const Case cases[] = {
      {"a pipe no one reads", true, "(IOSTAT value is 32.)", "Broken pipe"},
      {"a full device", false, "(IOSTAT value is 28.)", "No space left on device"},
  };
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null_in, 0);
  const std::string at = dir.file("run");
  for (const Road& r : kRoads) {
    // The programs' Command files ask for the log that keeps the report.
    if (r.sti || !*r.example) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(r.what) + ", " + c.what);
      prepare(r, at);
      int fds[2] = {-1, -1};
      if (c.pipe) {
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        close(fds[0]);
      } else {
        fds[1] = open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (fds[1] < 0) GTEST_SKIP() << "no /dev/full";
      }
      const int status = spawn(r, at, {null_in, fds[1], fds[1]});
      close(fds[1]);
      const std::string log = krtest::read_file(at + "/run.log");
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status << "\n" << log;
      EXPECT_TRUE(drvtest::has_flat(log, std::string("**ERROR during write to unit *") + c.status)) << log;
      EXPECT_TRUE(krtest::has(log, "\n " + std::string(c.reason) + "\n")) << log;
      EXPECT_FALSE(drvtest::has_flat(log, "(IOSTAT value is 5.)")) << log;
      EXPECT_TRUE(krtest::has(log, drvtest::kFail)) << log;
    }
  }
  close(null_in);
}

// The terminals that refuse a run's lines, each made for one run: a pipe
// whose reading end is closed, a full device, a file open only for reading.
enum class Refusing { pipe, full, read_only };

struct RefusingTerminal {
  int fd = -1;
  RefusingTerminal(Refusing how, const std::string& scratch) {
    if (how == Refusing::pipe) {
      int fds[2] = {-1, -1};
      if (pipe2(fds, O_CLOEXEC) == 0) {
        close(fds[0]);
        fd = fds[1];
      }
    } else if (how == Refusing::full) {
      fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else {
      krtest::write_file(scratch, "");
      fd = open(scratch.c_str(), O_RDONLY | O_CLOEXEC);
    }
  }
  ~RefusingTerminal() {
    if (fd >= 0) close(fd);
  }
};

const char* refusing_name(Refusing how) {
  return how == Refusing::pipe ? "a closed pipe" : how == Refusing::full ? "a full device" : "a read-only descriptor";
}

// The run of the road in `at` with standard input on `in`, the terminal a
// new one that refuses as `how` says, and standard error on a file of the
// test's own, whose text `said` gets; its wait status.
int spawn_refused(const Road& r, const std::string& at, int in, Refusing how, const std::string& scratch,
                  std::string& said) {
  const RefusingTerminal terminal(how, scratch + "/terminal");
  const int err = open((scratch + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (terminal.fd < 0 || err < 0) {
    ADD_FAILURE() << "no terminal or standard error for the run";
    if (err >= 0) close(err);
    return -1;
  }
  const int status = spawn(r, at, {in, terminal.fd, err});
  close(err);
  said = krtest::read_file(scratch + "/stderr.txt");
  return status;
}

// No work file of the run is left in its folder (`shown` with a failure).
void expect_no_work_file(const std::string& at, const std::string& shown) {
  for (const auto& e : fs::directory_iterator(at)) {
    const std::string n = e.path().filename().string();
    EXPECT_FALSE(n.starts_with("krxx") || n.ends_with(".exs") || n.ends_with(".el2") || n.ends_with(".inx") ||
                 n.ends_with(".rdt"))
        << n << " left\n" << shown;
  }
}

// How a run names its files: a Command file of the given name, or a
// Stored-input file whose answers name them, with or without -log r.log.
enum class Naming { cmf, sti, sti_log };

struct RefusedCase {
  const char* program;  // "ledora" or "decomp"
  Naming naming;
  Refusing how;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  static const char* const naming[] = {"-cmf", "-sti", "-sti -log"};
  *os << c.program << " " << naming[int(c.naming)] << ", " << refusing_name(c.how);
}

// The lines of a log, their clock texts masked and their trailing blanks
// dropped (as a log made from the temporary log has them).
std::vector<std::string> trimmed_lines(const std::string& log) {
  std::vector<std::string> v = krtest::lines(masked(log));
  for (std::string& l : v) l.erase(l.find_last_not_of(' ') + 1);
  return v;
}

// Each of these runs meets its terminal's refusal at another of its lines:
// the name that the run's files take (the Command file's, or the stem of
// the answers) has from 1 to 60 characters, so that the lines that name
// them grow, and wrap, across the points where the terminal's buffer is
// written out.
class RefusedTerminal : public ClosedDescriptors, public ::testing::WithParamInterface<RefusedCase> {
 protected:
  // The outputs of a run whose files take the stem.
  static std::vector<std::string> outputs(const std::string& program, const std::string& stem, Naming naming) {
    std::vector<std::string> o;
    // Without a Command file decomp asks for no Display file.
    if (program == "ledora" || naming == Naming::cmf) o.push_back(stem + ".dis");
    if (program == "ledora") {
      for (const char* s : {"-views.har", "-checks.har", "-summary.txt"}) o.push_back(stem + s);
    } else {
      o.push_back(stem + "-welfare.har");
    }
    return o;
  }
};

TEST_P(RefusedTerminal, EveryLineReachesTheLogAndTheFailureIsSaidOnce) {
  const RefusedCase c = GetParam();
  const std::string program = c.program;
  const std::string path = program + "/" + program;
  const std::string at = dir.file("run");
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null_in, 0);
  const bool with_cmf = c.naming == Naming::cmf;
  // The log the run keeps: the Command file's, -log's, or the temporary log
  // of a run that asked for none.
  const bool no_log = c.naming == Naming::sti;
  for (std::size_t length = 1; length <= 60; length += with_cmf ? 1 : 3) {
    const std::string stem(length, 'c');
    SCOPED_TRACE(program + ", " + refusing_name(c.how) + ", names of " + std::to_string(length) + " characters");
    std::vector<std::string> answers;
    if (program == "ledora")
      answers = {stem + ".dis", "sets.har", "basedata.har", stem + "-views.har", stem + "-checks.har",
                 stem + "-summary.txt"};
    else
      answers = {"sets.har", "basedata.har", "updated.har", "decomposition.har", stem + "-welfare.har"};
    std::vector<std::string> args = {"-cmf", stem + ".cmf"};
    if (!with_cmf) args = {"-sti", "a.sti"};
    if (c.naming == Naming::sti_log) args.insert(args.end(), {"-log", "r.log"});
    const Road r{c.program, path.c_str(), args, c.program, with_cmf ? nullptr : &answers};
    const std::vector<std::string> outs = outputs(program, stem, c.naming);
    const std::string log_name = with_cmf ? stem + ".log" : "r.log";
    // The folder as an earlier run left it: each output, and the log, there.
    auto ready = [&] {
      prepare(r, at);
      if (with_cmf) fs::copy_file(at + "/run.cmf", at + "/" + stem + ".cmf");
      for (const std::string& o : outs) krtest::write_file(at + "/" + o, "JUNK\n");
      if (!no_log) krtest::write_file(at + "/" + log_name, "JUNK\n");
    };
    // A run whose terminal takes every line: the log it keeps.
    ready();
    const int sink = open(dir.file("clean.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(sink, 0);
    const int clean_status = spawn(r, at, {null_in, sink, sink});
    close(sink);
    ASSERT_TRUE(WIFEXITED(clean_status) && WEXITSTATUS(clean_status) == 0)
        << krtest::read_file(dir.file("clean.txt"));
    const std::vector<std::string> clean_log =
        no_log ? std::vector<std::string>{} : trimmed_lines(krtest::read_file(at + "/" + log_name));

    ready();
    std::string said_after;
    const int status = spawn_refused(r, at, null_in, c.how, dir.path(), said_after);
    std::string log;
    std::vector<std::string> temporary;
    for (const auto& e : fs::directory_iterator(at + "/tmp")) temporary.push_back(e.path().string());
    // A run with no log, or one stopped before its log could be made over
    // the earlier one: the temporary log holds the lines the terminal did
    // not take, and stays.
    if (no_log || krtest::read_file(at + "/" + log_name) == "JUNK\n") {
      ASSERT_EQ(temporary.size(), 1u);
      log = krtest::read_file(temporary[0]);
    } else {
      EXPECT_TRUE(temporary.empty()) << temporary[0];
      log = krtest::read_file(at + "/" + log_name);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status << "\n" << log;
    // The failure, once: its report, its status and its error text.
    const std::vector<std::string> lines = trimmed_lines(log);
    auto count = [&](const std::string& part) {
      return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return krtest::has(l, part); });
    };
    EXPECT_EQ(count("**ERROR during write to unit *"), 1) << log;
    EXPECT_EQ(count("(IOSTAT value is"), 1) << log;
    EXPECT_EQ(count("(E-WRITE ERROR in KRTOW)"), 1) << log;
    EXPECT_EQ(count("(E-"), 1) << log;
    EXPECT_FALSE(krtest::has(log, "Stopping because")) << log;
    EXPECT_FALSE(krtest::has(log, "Problem in reading")) << log;
    EXPECT_TRUE(krtest::has(lines.back(), "This run ended")) << log;
    // Up to the report, the log holds what a run whose terminal took every
    // line wrote there: the line refused too.
    if (!clean_log.empty()) {
      const auto report = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return krtest::has(l, "**ERROR during write"); });
      const std::size_t before = std::size_t(report - lines.begin());
      ASSERT_LE(before, clean_log.size()) << log;
      EXPECT_TRUE(std::equal(lines.begin(), report, clean_log.begin())) << log;
    }
    // Each output is the earlier run's, or said deleted, or named as
    // retained; no work file is left.
    for (const std::string& o : outs) {
      if (!fs::exists(at + "/" + o)) {
        EXPECT_TRUE(drvtest::has_flat(log, " (Existing file '" + o + "' has been deleted.)")) << o << "\n" << log;
      } else if (krtest::read_file(at + "/" + o) != "JUNK\n") {
        EXPECT_TRUE(drvtest::has_flat(log, " (%%Information. Retained (possibly incomplete) file '" + o + "'.)"))
            << o << "\n" << log;
      }
    }
    // Standard error takes the terminal's place from the refused line on:
    // the report once, what became of each output, the verdict.
    const std::vector<std::string> after = trimmed_lines(said_after);
    EXPECT_EQ(std::count(after.begin(), after.end(), "   **ERROR during write to unit *"), 1) << said_after;
    EXPECT_EQ(std::count(after.begin(), after.end(), "  (The program terminated with an error.)"), 1) << said_after;
    const auto reported = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return krtest::has(l, "**ERROR during write"); });
    for (const std::string& l : std::vector<std::string>(reported, lines.end()))
      if (krtest::has(l, "Retained (possibly incomplete)") || krtest::has(l, "has been deleted.)"))
        EXPECT_TRUE(std::find(after.begin(), after.end(), l) != after.end()) << l << "\n" << said_after;
    expect_no_work_file(at, log);
  }
  close(null_in);
}

// A log that cannot be made (its folder is not there) while the terminal
// refuses every write, met at another line of the run as the comment lines
// before the statements (0 to 14 of them, of 60 to 130 characters) move
// the run's lines across the points where the terminal's buffer is written
// out: the report of the failed opening (its status, the system's reason,
// the line that names the log) is said at most once in the temporary log
// that the run keeps, and the run ends with exit code 1. (The log was once
// opened again after any failed opening once the terminal had refused a
// write, and its report said twice.)
TEST_F(ClosedDescriptors, ALogThatCannotBeMadeIsReportedOnceWhereverTheTerminalRefuses) {
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null_in, 0);
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) {
    close(null_in);
    GTEST_SKIP() << "no /dev/full";
  }
  const std::string at = dir.file("run");
  const std::vector<std::string> report = {"(IOSTAT value is 2.)", " No such file or directory",
                                           "**UNABLE TO OPEN NEW FILE 'nodir/x.log'."};
  int reported = 0;  // runs whose kept log holds the report
  for (const Road& r : {kRoads[0], kRoads[2]}) {
    for (const std::size_t length : {60, 79, 100, 130}) {
      for (int comments = 0; comments <= 14; ++comments) {
        SCOPED_TRACE(std::string(r.what) + ", " + std::to_string(comments) + " comment lines of " +
                     std::to_string(length) + " characters");
        prepare(r, at);
        std::string cmf;
        for (int i = 0; i < comments; ++i) cmf += "!" + std::string(length - 1, 'c') + "\n";
        cmf += replaced("log file", "log file = nodir/x.log;")(krtest::read_file(at + "/run.cmf"));
        krtest::write_file(at + "/run.cmf", cmf);
        const int err = open(dir.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(err, 0);
        const int status = spawn(r, at, {null_in, full, err});
        close(err);
        std::string log;
        for (const auto& e : fs::directory_iterator(at + "/tmp")) log += krtest::read_file(e.path().string());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status << "\n" << log;
        const std::vector<std::string> lines = trimmed_lines(log);
        bool said = false;
        for (const std::string& part : report) {
          const auto n = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return part.starts_with(" ") ? l == part : krtest::has(l, part);
          });
          EXPECT_LE(n, 1) << part << "\n" << log;
          said = said || n > 0;
        }
        reported += said ? 1 : 0;
      }
    }
  }
  // The sweep reaches the opening.
  EXPECT_GT(reported, 0);
  close(full);
  close(null_in);
}

std::vector<RefusedCase> refused_cases() {
  std::vector<RefusedCase> v;
  for (const char* p : {"ledora", "decomp"}) {
    for (Refusing how : {Refusing::pipe, Refusing::full, Refusing::read_only}) v.push_back({p, Naming::cmf, how});
    // A pipe that a run without a log fills may hold lines no one reads:
    // only a full device refuses every one of them.
    v.push_back({p, Naming::sti, Refusing::full});
    v.push_back({p, Naming::sti_log, Refusing::pipe});
    v.push_back({p, Naming::sti_log, Refusing::full});
  }
  return v;
}

std::string refused_case_name(const ::testing::TestParamInfo<RefusedCase>& i) {
  static const char* const naming[] = {"cmf", "sti", "stiLog"};
  static const char* const how[] = {"pipe", "full", "readOnly"};
  return std::string(i.param.program) + "_" + naming[int(i.param.naming)] + "_" + how[int(i.param.how)];
}

INSTANTIATE_TEST_SUITE_P(Programs, RefusedTerminal, ::testing::ValuesIn(refused_cases()), refused_case_name);

// The lines of the report of a terminal's refusal, from its first line to
// its error text (and the end's traceback line when the end met it), taken
// out of a log: what is left is the log of the run as a terminal that took
// its lines would have it.
std::vector<std::string> without_refusal_report(const std::vector<std::string>& lines) {
  std::vector<std::string> v;
  bool in_report = false, after = false;
  for (const std::string& l : lines) {
    if (krtest::has(l, "**ERROR during write to unit *")) in_report = true;
    const bool end_line = after && l == "   (ERROR RETURN FROM ROUTINE: KRSTOP)";
    after = false;
    if (!in_report && !end_line) v.push_back(l);
    if (in_report && krtest::has(l, "(E-WRITE ERROR in KRTOW)")) {
      in_report = false;
      after = true;
    }
  }
  return v;
}

// A run whose step fails of its own accord (a damaged data base, an input
// that is not there) while the terminal refuses a line of its messages,
// whichever line that is: no fatal stop, the step's own failure said in
// the log as a terminal that took its lines has it (the report of the
// refusal aside, once), its work files gone, exit code 1, and standard
// error holding the run's last words.
TEST_F(ClosedDescriptors, AStepThatFailsWhileTheTerminalRefusesSaysItsOwnFailure) {
  struct Case {
    const char* what;
    const char* example;
    bool cmf;                // named by a Command file of the stem's name, else answers with -log x.log
    const char* own_error;   // the step's own failure
  };
  const Case cases[] = {
      {"decomp, a damaged data base", "decomp", true, "(E-File not opened)"},
      {"decomp, an input not there", "decomp", false, "(E-Unexpected input in non-recovery mode)"},
      {"ledora, an input not there", "ledora", false, "(E-Unexpected input in non-recovery mode)"},
  };
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null_in, 0);
  const std::string at = dir.file("run");
  for (const Case& c : cases) {
    const std::string program = c.example;
    const std::string path = program + "/" + program;
    for (std::size_t length = 1; length <= 60; length += 1) {
      const std::string stem(length, 'c');
      std::vector<std::string> answers;
      if (program == "ledora")
        answers = {"y.dis", "sets.har", stem + ".har", "y-views.har", "y-checks.har", "y-summary.txt"};
      else
        answers = {"sets.har", "basedata.har", stem + ".har", "decomposition.har", "y-welfare.har"};
      const std::vector<std::string> args =
          c.cmf ? std::vector<std::string>{"-cmf", stem + ".cmf"} : std::vector<std::string>{"-sti", "a.sti", "-log", "x.log"};
      const Road r{c.what, path.c_str(), args, c.example, c.cmf ? nullptr : &answers};
      const std::string log_name = c.cmf ? stem + ".log" : "x.log";
      auto ready = [&] {
        prepare(r, at);
        if (!c.cmf) return;
        fs::copy_file(at + "/run.cmf", at + "/" + stem + ".cmf");
        const std::string base = krtest::read_file(at + "/basedata.har");
        krtest::write_file(at + "/basedata.har", base.substr(0, 9000));
      };
      ready();
      const int sink = open(dir.file("clean.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ASSERT_GE(sink, 0);
      const int clean_status = spawn(r, at, {null_in, sink, sink});
      close(sink);
      ASSERT_TRUE(WIFEXITED(clean_status) && WEXITSTATUS(clean_status) == 1) << krtest::read_file(dir.file("clean.txt"));
      const std::vector<std::string> clean_log = trimmed_lines(krtest::read_file(at + "/" + log_name));
      ASSERT_TRUE(std::count(clean_log.begin(), clean_log.end(), std::string("   ") + c.own_error) == 1)
          << krtest::read_file(at + "/" + log_name);
      for (Refusing how : {Refusing::full, Refusing::pipe, Refusing::read_only}) {
        SCOPED_TRACE(std::string(c.what) + ", " + refusing_name(how) + ", names of " + std::to_string(length) +
                     " characters");
        ready();
        std::string said_after;
        const int status = spawn_refused(r, at, null_in, how, dir.path(), said_after);
        const std::string log = krtest::read_file(at + "/" + log_name);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status << "\n" << log;
        EXPECT_FALSE(krtest::has(log, "Stopping because")) << log;
        const std::vector<std::string> lines = trimmed_lines(log);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "   **ERROR during write to unit *"), 1) << log;
        EXPECT_EQ(without_refusal_report(lines), clean_log) << log;
        // The run's last words on standard error: the verdict, and the
        // step's own failure when the refusal came before it.
        EXPECT_TRUE(krtest::has(said_after, "(The program terminated with an error.)")) << said_after;
        const auto report = std::find(lines.begin(), lines.end(), "   **ERROR during write to unit *");
        if (std::find(report, lines.end(), std::string("   ") + c.own_error) != lines.end())
          EXPECT_TRUE(krtest::has(said_after, c.own_error)) << said_after;
        expect_no_work_file(at, log);
        EXPECT_TRUE(fs::is_empty(at + "/tmp")) << log;
      }
    }
  }
  close(null_in);
}

// A run at a terminal of its own that closes at the run's first question,
// as a dropped connection closes it: the hang-up stops the run, and the
// terminal that then refuses the lines of its end is the stop's own
// consequence, said nowhere. The log holds the stop, once, as the one
// failure.
TEST_F(ClosedDescriptors, AHangUpIsTheRunsOneFailure) {
  for (const char* program : {"ledora", "decomp"}) {
    SCOPED_TRACE(program);
    const std::string at = dir.file(std::string("hup-") + program);
    fs::create_directories(at + "/tmp");
    OwnTerminal terminal;
    if (terminal.fd < 0) GTEST_SKIP() << "no pseudo-terminal can be had here";
    drvtest::Exec ex(std::string(KR_MODELS_DIR) + "/" + program + "/" + program, {"-log", "x.log"},
                     {{"TEMP", at + "/tmp"}});
    const pid_t pid = fork();
    if (pid == 0) {
      // The terminal becomes the controlling terminal of a session of the
      // run's own, so that its closing hangs the run up.
      if (setsid() < 0 || ioctl(terminal.fd, TIOCSCTTY, 0) != 0 || chdir(at.c_str()) != 0) _exit(126);
      signal(SIGHUP, SIG_DFL);
      for (int i = 0; i < 3; ++i) dup2(terminal.fd, i);
      ex.exec();
    }
    close(terminal.fd);
    terminal.fd = -1;
    // Up to the first question, then the terminal goes.
    std::string said;
    for (int waited = 0; waited < 600 && !krtest::has(said, "Your selection >"); ++waited) {
      pollfd p{terminal.master, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        char buffer[4096];
        const ssize_t n = read(terminal.master, buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, std::size_t(n));
      }
    }
    EXPECT_TRUE(krtest::has(said, "Your selection >")) << said;
    close(terminal.master);
    terminal.master = -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string log = krtest::read_file(at + "/x.log");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status << "\n" << log;
    const std::vector<std::string> lines = trimmed_lines(log);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   (E-Interrupted by signal SIGHUP)"), 1) << log;
    EXPECT_FALSE(krtest::has(log, "**ERROR during write to unit *")) << log;
    EXPECT_FALSE(krtest::has(log, "Input/output error")) << log;
    EXPECT_FALSE(krtest::has(log, "(E-WRITE ERROR")) << log;
    EXPECT_TRUE(krtest::has(log, drvtest::kFail)) << log;
    EXPECT_TRUE(!lines.empty() && krtest::has(lines.back(), "This run ended")) << log;
  }
}


// Runs that keep no log, their terminal gone after its first lines (as
// `| head -3` leaves it), and a file-size limit that cuts the log and the
// terminal's file alike: standard error takes the terminal's place, so the
// report of the refusal, what became of the outputs and the verdict reach
// the user there, once.
TEST_F(ClosedDescriptors, ARefusedTerminalsLastWordsGoToStandardError) {
  struct Case {
    const char* what;
    const char* program;
    bool cmf;         // a Command file without its log statement, else answers without -log
    long file_limit;  // a file-size limit in bytes (the terminal a file), else a pipe read for 3 lines
  };
  const Case cases[] = {
      {"ledora -cmf without a log, | head -3", "ledora", true, 0},
      {"decomp -cmf without a log, | head -3", "decomp", true, 0},
      {"ledora -sti without -log, | head -3", "ledora", false, 0},
      {"ledora -cmf, a file-size limit of 6000 bytes", "ledora", true, 6000},
      {"decomp -cmf, a file-size limit of 6000 bytes", "decomp", true, 6000},
  };
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null_in, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string program = c.program;
    const std::string at = dir.file(program + (c.cmf ? "-cmf" : "-sti") + std::to_string(c.file_limit));
    fs::create_directories(at + "/tmp");
    // A data base large enough that the run outlasts the terminal's first lines.
    ASSERT_EQ(std::system((std::string(KR_MODELS_DIR) + "/kr_datagen " + program + " " + at + " regions=160 >/dev/null").c_str()), 0);
    std::string cmf = krtest::read_file(std::string(KR_EXAMPLES_DIR) + "/" + program + "/run.cmf");
    if (c.file_limit == 0) {
      std::string kept;
      for (const std::string& l : krtest::lines(cmf))
        if (!l.starts_with("log file")) kept += l + "\n";
      cmf = kept;
    }
    krtest::write_file(at + "/run.cmf", cmf);
    std::vector<std::string> answers;
    if (program == "ledora")
      answers = {"y.dis", "sets.har", "basedata.har", "y-views.har", "y-checks.har", "y-summary.txt"};
    krtest::write_file(at + "/a.sti", "\n" + joined(answers));
    const std::vector<std::string> args =
        c.cmf ? std::vector<std::string>{"-cmf", "run.cmf"} : std::vector<std::string>{"-sti", "a.sti"};
    drvtest::Exec ex(std::string(KR_MODELS_DIR) + "/" + program + "/" + program, args, {{"TEMP", at + "/tmp"}});
    const int err = open((at + "/../e.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(err, 0);
    int out[2] = {-1, -1};
    if (c.file_limit > 0) {
      out[1] = open((at + "/term.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } else {
      ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    }
    ASSERT_GE(out[1], 0);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(at.c_str()) != 0) _exit(126);
      if (c.file_limit > 0) {
        const rlimit limit{rlim_t(c.file_limit), rlim_t(c.file_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      dup2(null_in, 0);
      dup2(out[1], 1);
      dup2(err, 2);
      ex.exec();
    }
    close(out[1]);
    close(err);
    if (out[0] >= 0) {
      // Three lines, then the reader goes.
      char ch = 0;
      int lines = 0;
      while (lines < 3 && read(out[0], &ch, 1) == 1) lines += ch == '\n';
      close(out[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string said = krtest::read_file(at + "/../e.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status << "\n" << said;
    const std::vector<std::string> l = trimmed_lines(said);
    EXPECT_EQ(std::count(l.begin(), l.end(), "   **ERROR during write to unit *"), 1) << said;
    EXPECT_EQ(std::count(l.begin(), l.end(), "  (The program terminated with an error.)"), 1) << said;
    EXPECT_FALSE(krtest::has(said, "Stopping because")) << said;
    // An output begun is named as retained, or deleted, on standard error.
    expect_no_work_file(at, said);
    for (const std::string& line : l)
      if (krtest::has(line, "Retained (possibly incomplete) file '")) {
        const std::size_t from = line.find('\'') + 1;
        EXPECT_TRUE(fs::exists(at + "/" + line.substr(from, line.rfind('\'') - from))) << line;
      }
  }
  close(null_in);
}

}  // namespace
}  // namespace modeltest
