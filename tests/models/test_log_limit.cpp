// The log under a limit on the size of files, the programs run as real
// processes on their examples with SIGXFSZ ignored (as a shell does): the
// write the system refuses to the log (the log file, or the temporary log
// before it) is reported where it happens, naming the file; the run ends
// with an error on the terminal, also when its output went only to the log,
// and never says that the log holds its output.
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace modeltest {
namespace {

constexpr long kLimit = 8 * 1024;
const char* const kRefused = "** ERROR during write to unit number";
const char* const kNoLonger = "(Output can no longer be written to log file '";
const char* const kClaim = "Output has also been written to log file";
const char* const kPartly = " (Output has only partly been written to log file 'run.log'.)";
const char* const kRunError = "(ERROR RETURN FROM ROUTINE: FXPROG)";

class LogLimit : public ProgramRun, public ::testing::WithParamInterface<const char*> {
 protected:
  LogLimit() : ProgramRun(GetParam()) {}

  drvtest::PipedRun piped;

  void TearDown() override {
    piped.kill_now();
    ProgramRun::TearDown();
  }

  // The example's Command file, without its log-file statement unless
  // `log_line`, and with `comments` comment lines after it, which the run
  // echoes while it reads them.
  void command_file(bool log_line, int comments) {
    std::string cmf;
    for (const std::string& l : krtest::lines(krtest::read_file(dir.file("run.cmf"))))
      if (log_line || l.rfind("log file", 0) != 0) cmf += l + "\n";
    for (int i = 1; i <= comments; ++i)
      cmf += "! Comment line " + std::to_string(i) + " of a Command file long enough to fill the log.\n";
    krtest::write_file(dir.file("run.cmf"), cmf);
  }
  // Runs the program under the limit; its terminal lines and exit code.
  std::string run_limited(const std::vector<std::string>& extra, int& code) {
    std::vector<std::string> args = {"-cmf", "run.cmf"};
    args.insert(args.end(), extra.begin(), extra.end());
    const std::string prog = std::string(KR_MODELS_DIR) + "/" + GetParam() + "/" + GetParam();
    EXPECT_TRUE(piped.start(prog, args, dir.file("tmp"), kLimit, SIGXFSZ));
    const int status = piped.finish();
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return piped.seen;
  }
};

TEST_P(LogLimit, ARefusedLogWriteIsReportedAndTheRunFails) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool log_line;    // the example's log-file statement kept
    int comments;     // comment lines added to the Command file
    bool temporary;   // the limit meets the temporary log, before the log file is chosen
  };
  const Case cases[] = {
      // Wherever the limit meets the log: at its end or during the run.
      {"the example's log file", {}, true, 0, false},
      {"log only, the example's statements", {"-los", "run.log"}, false, 0, false},
      // The limit met while the Command file is read.
      {"log file of the command line", {"-log", "run.log"}, false, 300, false},
      {"log only", {"-lon", "run.log"}, false, 300, false},
      {"log only, silent", {"-los", "run.log"}, false, 300, false},
      {"temporary log", {}, true, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    copy_example();
    command_file(c.log_line, c.comments);
    int code = -1;
    const std::string out = run_limited(c.args, code);
    EXPECT_EQ(code, 1) << out;
    const std::vector<std::string> lines = krtest::lines(out);

    // The report where the write failed, naming the file.
    const std::size_t refused = out.find(kRefused);
    ASSERT_NE(refused, std::string::npos) << out;
    EXPECT_TRUE(krtest::has(out, "File too large")) << out;
    const std::string name = c.temporary ? dir.file("tmp") + "/krxx1.log" : "run.log";
    EXPECT_TRUE(drvtest::has_flat(out.substr(refused), kNoLonger + name + "'.)")) << out;
    if (c.comments > 0) {
      // While the Command file was read: before the run's error path.
      EXPECT_LT(refused, out.find(kRunError)) << out;
      EXPECT_FALSE(krtest::has(out, "Comment line " + std::to_string(c.comments) + " ")) << out;
    }

    // The end: an error on the terminal, after the report, and no claim
    // that the log holds the output.
    EXPECT_TRUE(krtest::has(out, "(E-WRITE ERROR")) << out;
    EXPECT_TRUE(drvtest::has_line(lines, drvtest::kFail)) << out;
    EXPECT_FALSE(drvtest::has_line(lines, drvtest::kOk)) << out;
    EXPECT_LT(refused, out.find(drvtest::kFail)) << out;
    EXPECT_FALSE(krtest::has(out, kClaim)) << out;
    if (c.temporary) {
      EXPECT_FALSE(krtest::has(out, "only partly")) << out;
    } else {
      EXPECT_EQ(lines.back(), kPartly) << out;
      EXPECT_TRUE(std::filesystem::exists(dir.file("run.log")));
    }
    EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, LogLimit, ::testing::Values("ledora", "decomp"));

}  // namespace
}  // namespace modeltest
