// The programs stopped from outside, run as real processes on their
// examples: a stop signal, a closed output pipe and a file-size limit each
// end the run like any failed run (exit code 1, an "E-" text, every output
// begun announced as possibly incomplete, no work file left), a second
// stop signal once the run has taken in the first ends it at once, and a
// stop signal ignored when the program starts leaves the run to finish.
//
// The runs write their terminal lines into a pipe that holds 4 KiB, which
// the test stops reading at a chosen line: the program then cannot get far
// (it blocks writing its next lines), so the signal always meets it at that
// point of its run, whatever the speed of the machine.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace modeltest {
namespace {

const char* const kMain = "--->  Beginning the reads, formulas (etc).";
const char* const kPrelim = "--->  Beginning the preliminary pass (aimed at sets and subsets).";

class StopRun : public ProgramRun, public ::testing::WithParamInterface<const char*> {
 protected:
  StopRun() : ProgramRun(GetParam()) {}

  drvtest::PipedRun piped;
  pid_t& pid = piped.pid;
  std::string& seen = piped.seen;  // the terminal lines read so far

  void TearDown() override {
    piped.kill_now();
    ProgramRun::TearDown();
  }

  // Starts the program on the example, its terminal lines into a small pipe;
  // fsize > 0 limits the size of the files it may write; a signal `ignored`
  // is ignored when the program starts (as nohup does with SIGHUP).
  void start(long fsize = 0, int ignored = 0, const std::vector<std::string>& args = {"-cmf", "run.cmf"}) {
    const std::string prog = std::string(KR_MODELS_DIR) + "/" + GetParam() + "/" + GetParam();
    ASSERT_TRUE(piped.start(prog, args, dir.file("tmp"), fsize, ignored));
  }
  bool read_until(const std::string& line) { return piped.read_until(line); }
  // The rest of the terminal lines, and the wait status of the program.
  int finish() { return piped.finish(); }
  // Waits until the program has taken in a signal sent to it: it no longer
  // catches that signal (its default action is back).
  bool taken_in(int sig) {
    for (int i = 0; i < 20000; ++i) {
      std::ifstream in("/proc/" + std::to_string(pid) + "/status");
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        if ((caught & (1ULL << (sig - 1))) == 0) return true;
      }
      usleep(1000);
    }
    return false;
  }

  // Waits until the program has read at least `bytes` (of any file);
  // false when it ended first.
  bool has_read(std::uint64_t bytes) {
    for (int i = 0; i < 60000; ++i) {
      std::ifstream in("/proc/" + std::to_string(pid) + "/io");
      std::string line;
      bool any = false;
      while (std::getline(in, line)) {
        if (line.rfind("rchar:", 0) != 0) continue;
        any = true;
        if (std::stoull(line.substr(6)) >= bytes) return true;
      }
      if (!any) return false;
      usleep(1000);
    }
    return false;
  }

  // What every failed run leaves: the "E-" text, each output in the
  // directory announced as possibly incomplete, no work file.
  void ended_as_failed(const std::string& log, const std::string& error) {
    EXPECT_TRUE(krtest::has(log, error)) << log;
    EXPECT_TRUE(krtest::has(log, "  (The program terminated with an error.)")) << log;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      const std::string n = e.path().filename().string();
      if (!e.is_regular_file() || n == "run.cmf" || n == "run.log" || (n.ends_with(".har") && !n.starts_with("run-")))
        continue;
      EXPECT_TRUE(krtest::has(log, " (%%Information. Retained (possibly incomplete) file '" + n + "'.)"))
          << n << "\n" << log;
    }
    EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
  }
};

// SIGINT, SIGTERM and SIGHUP in the preliminary pass and in the main pass.
TEST_P(StopRun, AStopSignalEndsTheRunLikeAFailedRun) {
  struct Case {
    int sig;
    const char* at;
    const char* error;
  };
  const Case cases[] = {{SIGINT, kPrelim, "(E-Interrupted by signal SIGINT)"},
                        {SIGTERM, kMain, "(E-Interrupted by signal SIGTERM)"},
                        {SIGHUP, kMain, "(E-Interrupted by signal SIGHUP)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    copy_example();
    seen.clear();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(read_until(c.at)) << seen;
    ASSERT_EQ(kill(pid, c.sig), 0);
    const int status = finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string log = krtest::read_file(dir.file("run.log"));
    EXPECT_TRUE(krtest::has(log, "%% This run has been interrupted by signal")) << log;
    ended_as_failed(log, c.error);
    EXPECT_TRUE(krtest::has(log.substr(log.rfind('\n', log.size() - 2)), "This run ended")) << log;
  }
}

// The same signal again once the run has taken in the first: the process
// ends at once, by that signal.
TEST_P(StopRun, ASecondStopSignalEndsTheRunAtOnce) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(read_until(kMain)) << seen;
  ASSERT_EQ(kill(pid, SIGINT), 0);
  ASSERT_TRUE(taken_in(SIGINT));
  ASSERT_EQ(kill(pid, SIGINT), 0);
  const int status = finish();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

// The terminal side closed under the run (a pipe into a program that has
// ended): the write fails and the run ends through its error path.
TEST_P(StopRun, AClosedOutputPipeEndsTheRunLikeAFailedRun) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(read_until(kMain)) << seen;
  piped.close_pipe();
  const int status = finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  ended_as_failed(krtest::read_file(dir.file("run.log")), "(E-WRITE ERROR in KRTOW)");
}

// A limit on the size of files: the write beyond it fails with its error.
// At 12 KiB the limit may be met by an output file or by the log; at 1 KiB
// it is met by the temporary log, whose lines reach its file only when the
// log the Command file names is made from it: that write fails, not a later
// read, and the temporary log stays the run's log, named at the end.
TEST_P(StopRun, AFileSizeLimitEndsTheRunLikeAFailedRun) {
  for (long limit : {12 * 1024L, 1024L}) {
    SCOPED_TRACE(limit);
    copy_example();
    seen.clear();
    ASSERT_NO_FATAL_FAILURE(start(limit));
    const int status = finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(krtest::has(seen, "File too large")) << seen;
    EXPECT_FALSE(krtest::has(seen, "END OF FILE")) << seen;
    if (limit == 1024L) {
      const std::string tmplog = dir.file("tmp") + "/krxx1.log";
      // The line wraps before a long name.
      EXPECT_TRUE(krtest::has(seen, " (Output has only partly been written to log file")) << seen;
      EXPECT_TRUE(krtest::has(seen, "'" + tmplog + "'.)")) << seen;
      std::filesystem::remove(tmplog);
    }
    ended_as_failed(seen, "(E-WRITE ERROR");
  }
}

// A stop signal the program was started with ignored (nohup, a background
// job of a shell without job control) does not stop the run.
TEST_P(StopRun, ASignalIgnoredAtTheStartLeavesTheRunToFinish) {
  for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    copy_example();
    seen.clear();
    ASSERT_NO_FATAL_FAILURE(start(0, sig));
    ASSERT_TRUE(read_until(kMain)) << seen;
    ASSERT_EQ(kill(pid, sig), 0);
    const int status = finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << seen;
    EXPECT_TRUE(krtest::has(seen, drvtest::kOk)) << seen;
    EXPECT_FALSE(krtest::has(seen, "interrupted")) << seen;
  }
}

// A Command file whose first line is blanks without end (256 MiB of them,
// as a damaged file may hold): a stop asked for while the reader passes
// over them ends the reading there, not once the file has been read.
TEST_P(StopRun, AStopEndsTheReadingOfADamagedCommandFile) {
  {
    std::ofstream f(dir.file("run.cmf"), std::ios::binary);
    const std::string blanks(std::size_t(1) << 20, ' ');
    for (int i = 0; i < 256; ++i) f << blanks;
    f << "\n";
    ASSERT_TRUE(f.good());
  }
  ASSERT_NO_FATAL_FAILURE(start());
  // The terminal lines reach the pipe in blocks: the run is seen at the
  // reading by what it has read, far more than anything before it reads.
  ASSERT_TRUE(has_read(std::uint64_t(16) << 20)) << seen;
  ASSERT_EQ(kill(pid, SIGINT), 0);
  const int status = finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(krtest::has(seen, "(E-Interrupted by signal SIGINT)")) << seen;
  EXPECT_TRUE(krtest::has(seen, "(ERROR RETURN FROM ROUTINE: CMRDF )")) << seen;
  EXPECT_FALSE(krtest::has(seen, "Finished reading the command file")) << seen;
  EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
}

// A Command file or a Stored-input file whose creation information does not
// end: "CREI", then 20 GiB of zero bytes without a line end (a sparse file).
// A stop asked for while the opener passes over that line ends the run as
// interrupted, each line of that once, never as a file whose creation
// information could not be read nor as one that could not be opened.
TEST_P(StopRun, AStopWhileTheCreationInformationIsReadEndsTheRunAsInterrupted) {
  const char* const options[] = {"-cmf", "-sti"};
  for (const std::string option : options) {
    SCOPED_TRACE(option);
    copy_example();
    seen.clear();
    const std::string big = "big." + option.substr(1);
    krtest::write_file(dir.file(big), "CREI");
    std::filesystem::resize_file(dir.file(big), std::uintmax_t(20) << 30);
    ASSERT_NO_FATAL_FAILURE(start(0, 0, {option, big}));
    // Far more than the run reads before it opens the file.
    const bool reading = has_read(std::uint64_t(16) << 20);
    if (!reading) piped.kill_now();
    ASSERT_TRUE(reading) << seen;
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const int status = finish();
    std::filesystem::remove(dir.file(big));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::vector<std::string> lines = krtest::lines(seen);
    const auto count = [&](const std::string& l) { return std::count(lines.begin(), lines.end(), l); };
    EXPECT_EQ(count("  %% This run has been interrupted by signal SIGTERM."), 1) << seen;
    EXPECT_EQ(count("   (E-Interrupted by signal SIGTERM)"), 1) << seen;
    EXPECT_EQ(count("   (ERROR RETURN FROM ROUTINE: RCREPW)"), 1) << seen;
    EXPECT_EQ(count(drvtest::kFail), 1) << seen;
    EXPECT_FALSE(krtest::has(seen, "Creation Information")) << seen;
    EXPECT_FALSE(krtest::has(seen, "Unable to open")) << seen;
    for (const std::string& l : lines) {
      if (krtest::has(l, "(E-")) {
        EXPECT_EQ(count(l), 1) << l << "\n" << seen;
      }
    }
    EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, StopRun, ::testing::Values("ledora", "decomp"));

}  // namespace
}  // namespace modeltest
