// The programs and kr_datagen run as real processes with standard input,
// output or error closed, alone and together, on the Command-file and the
// Stored-input roads: no file of the run takes one of those descriptors, so
// that the run writes the same files as a run with its terminal open (the
// terminal's lines never in one of them), its temporary files gone, and
// ends as that run does; where /dev/null is not there to take a closed
// descriptor's place, the run ends before it opens anything, saying why on
// a descriptor still open. And a terminal that refuses the run's lines (a
// pipe closed at its other end, a full device): the run ends with the
// system's own reason for the refusal.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "answers.h"
#include "clock_mask.h"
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

// Without /dev/null (a mount namespace whose /dev is empty), a run started
// with standard input, output or error closed, or output and error both:
// no file can take the closed descriptor's place, so the run ends with exit
// code 1 before it opens anything, its folder and tmp/ as they were, after
// one "E-" line that names the first descriptor closed, on the first of
// standard error, output and input that is open. (Such a run once went on,
// its terminal's lines in the first file it opened.) Skipped where the
// namespace cannot be made.
TEST_F(ClosedDescriptors, WithoutDevNullARunWithADescriptorClosedEndsBeforeOpeningAnything) {
  const pid_t probe = fork();
  if (probe == 0) _exit(empty_dev() ? 0 : 1);
  int probed = 0;
  waitpid(probe, &probed, 0);
  if (!WIFEXITED(probed) || WEXITSTATUS(probed) != 0)
    GTEST_SKIP() << "no mount namespace with an empty /dev can be made here (it takes root)";
  const char* const names[] = {"Standard input", "Standard output", "Standard error"};
  const std::vector<std::vector<int>> closings = {{0}, {1}, {2}, {1, 2}};
  const std::string at = dir.file("run");
  for (const Road& r : kRoads) {
    for (const std::vector<int>& closed : closings) {
      std::string which;
      for (int d : closed) which += " " + std::to_string(d);
      SCOPED_TRACE(std::string(r.what) + ", closed:" + which);
      prepare(r, at);
      const auto want = files(at);
      // Each descriptor left open on a file of its own, standard input
      // open for writing too.
      std::array<int, 3> fds{};
      std::array<std::string, 3> sinks;
      for (int i = 0; i < 3; ++i) {
        sinks[std::size_t(i)] = dir.file("fd" + std::to_string(i) + ".txt");
        fds[std::size_t(i)] = open(sinks[std::size_t(i)].c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fds[std::size_t(i)], 0);
      }
      for (int d : closed) {
        close(fds[std::size_t(d)]);
        fds[std::size_t(d)] = -1;
      }
      const int status = spawn(r, at, fds, true);
      for (int fd : fds)
        if (fd >= 0) close(fd);
      std::array<std::string, 3> said;
      for (int i = 0; i < 3; ++i)
        if (fds[std::size_t(i)] >= 0) said[std::size_t(i)] = krtest::read_file(sinks[std::size_t(i)]);
      const std::string all = said[0] + said[1] + said[2];
      ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 125) << "the namespace was not made";
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status << "\n" << all;
      const auto got = files(at);
      for (const auto& [name, bytes] : want) EXPECT_TRUE(got.contains(name) && got.at(name) == bytes) << name << " changed";
      for (const auto& [name, bytes] : got) EXPECT_TRUE(want.contains(name)) << name << " made";
      // The line, on the first open of standard error, output and input.
      int to = 2;
      while (fds[std::size_t(to)] < 0) --to;
      const std::string start = std::string("E-") + names[closed[0]] + " is closed and /dev/null cannot take its place: ";
      for (int i = 0; i < 3; ++i) {
        if (i != to) {
          EXPECT_EQ(said[std::size_t(i)], "") << "descriptor " << i;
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

}  // namespace
}  // namespace modeltest
