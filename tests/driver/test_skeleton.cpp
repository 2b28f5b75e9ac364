// The program skeleton run as a real process in a temporary directory: its
// terminal lines, its log file, the files it leaves behind and its exit code.
#include <filesystem>
#include <regex>

#include "kr_test.h"
#include "run_process.h"

namespace {

using drvtest::files_in;
using drvtest::has_flat;
using drvtest::has_line;
using drvtest::has_line_starting;
using drvtest::Outcome;
using drvtest::tail;

// Runs the skeleton with temp as its directory for temporary files, so a test can afterwards count
// what the process left there.
Outcome run(const std::vector<std::string>& args, const std::string& temp) {
  return drvtest::run(KR_SKELETON, args, temp);
}

// Each test gets its own directory with an empty tmp below it. Log and stored-input files are
// named relative to the current directory instead, so they never add to the count of files in
// temp.
class Skeleton : public ::testing::Test {
 protected:
  krtest::TempDir dir;
  // Initialised from dir, so dir has to stay declared above it.
  std::string temp = dir.file("tmp");
  void SetUp() override { std::filesystem::create_directory(temp); }
};

using drvtest::kOk;
using drvtest::kFail;

}  // namespace

TEST_F(Skeleton, NoArgumentsWritesStartUpLinesAndEndsCleanly) {
  Outcome r = run({}, temp);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(has_line(r.lines, " <skeleton 01-JAN-2024 (a test program of the run services)>"));
  EXPECT_TRUE(has_line(r.lines, "   This program accesses some of the routines in the KORIMAT software release"));
  EXPECT_TRUE(has_line(r.lines, " <KORIMAT  Release 9.0-002  November 2005>"));
  // The path and directory lines, each followed by an empty line, and then
  // the compiler line.
  EXPECT_TRUE(has_line_starting(r.lines, "  Full path name of running EXE is:")) << r.out;
  EXPECT_TRUE(has_line_starting(r.lines, "  Current directory is:")) << r.out;
  // The expected text joins the three lines with nothing between them, so this checks their order
  // and full paths without regard to line breaks or the empty lines.
  EXPECT_TRUE(has_flat(r.out, "Full path name of running EXE is: " + std::filesystem::canonical(KR_SKELETON).string() +
                                  "Current directory is: " + std::filesystem::current_path().string() +
                                  "Built with the C++ compiler ="))
      << r.out;
  // The compiler name differs between builds, so only its form is fixed: one word without blanks,
  // ending the line.
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\n  Built with the C\\+\\+ compiler = \\S+\n")));
  EXPECT_EQ(tail(r.lines, 3), (std::vector<std::string>{"  ", kOk, "  "}));
  // No log file was asked for: the temporary log is gone.
  EXPECT_EQ(files_in(temp), 0u);
}

TEST_F(Skeleton, CommandLineErrorsEndTheRunWithExitCodeOne) {
  std::vector<std::string> many = {"-cmf", "a.cmf"};
  // Sixteen extra words after the -cmf pair, one more than the fifteen that
  // ProgramOptionsAreAcceptedWithACommandFile expects to pass. Change the two loops together if
  // the limit moves.
  for (int i = 1; i <= 16; ++i) many.push_back("-w" + std::to_string(i));
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Most cases are refused for the words themselves. The last is well formed but names a file that
  // no test creates, and it ends with the same error as the log-only run whose log cannot be
  // opened.
  const Case cases[] = {
      {{"-cmf", "a.cmf", "-sti", "b.sti"}, "E-sti and cmf both on command line"},
      {{"-log", "x.log", "-log", "y.log"}, "E-Repeated key on command line"},
      {{"-log", "x.log", "-lon", "y.log"}, "E-log and lon both on command line"},
      {{"-in=data.har"}, "E-No -in=<filename> allowed on the Command line here"},
      {{"-out=data.har"}, "E-No -out=<filename> allowed on the Command line here"},
      {many, "E-Too many extra words on the Command line"},
      {{"-nosim"}, "E-Options on command line allowed only if also have \"-cmf\""},
      {{"-cmf"}, "E-File name missing on command line"},
      {{"-sti", "missing.sti"}, "E-Unexpected input in non-recovery mode"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.args, temp);
    SCOPED_TRACE(c.error);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has_line(r.lines, "   (" + c.error + ")")) << r.out;
    EXPECT_EQ(tail(r.lines, 3), (std::vector<std::string>{"  ", kFail, "  "}));
    // The temporary log of a failed start-up does not stay behind.
    EXPECT_EQ(files_in(temp), 0u);
  }
}

TEST_F(Skeleton, ProgramOptionsAreAcceptedWithACommandFile) {
  std::vector<std::string> args = {"-cmf", "a.cmf"};
  // Fifteen is the largest accepted number of extra words. No a.cmf is created here, and the run
  // must still end with exit code 0.
  for (int i = 1; i <= 15; ++i) args.push_back("-w" + std::to_string(i));
  Outcome r = run(args, temp);
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(Skeleton, LogFileHoldsTheWholeRunFromItsBanner) {
  Outcome r = run({"-log", "run.log"}, temp);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(has_line(r.lines, " (Output has also been written to log file 'run.log'.)"));
  std::vector<std::string> log = krtest::lines(krtest::read_file("run.log"));
  // Stops the test here if the log is short, because the fixed indexes below and begin() + 3 need
  // those lines to exist.
  ASSERT_GT(log.size(), 10u);
  EXPECT_EQ(log[0], " ");
  // The whole line must match, but time and date are checked only by their digits and capitals, as
  // they change with each run.
  EXPECT_TRUE(std::regex_match(
      log[1], std::regex(" This KORIMAT log file was created at \\d\\d:\\d\\d:\\d\\d on \\d\\d-[A-Z]{3}-\\d{4} by the program")));
  EXPECT_EQ(log[2], "  <skeleton 01-JAN-2024 (a test program of the run services)>");
  EXPECT_EQ(log[3], " which accesses some of the routines in  the KORIMAT software release");
  EXPECT_EQ(log[4], "  <KORIMAT  Release 9.0-002  November 2005>");
  EXPECT_TRUE(has_line(log, "  (Processing command line options.)"));
  // The command-line options are applied before the banner.
  const auto options = std::find(log.begin(), log.end(), "  (Processing command line options.)");
  // Starts past the log's own heading, where the program line at index 2 has one more leading
  // blank than the banner sought here.
  const auto banner =
      std::find(log.begin() + 3, log.end(), " <skeleton 01-JAN-2024 (a test program of the run services)>");
  // A missing options line gives end(), which is never before the banner, so only the banner needs
  // its own test against end().
  EXPECT_TRUE(options < banner && banner != log.end());
  EXPECT_TRUE(has_line(log, " Sending output to a log file (and the terminal)"));
  EXPECT_TRUE(has_line(log, kOk));
  EXPECT_FALSE(has_line(log, "$$$XYXYXY$$$"));
  // Matching the last line means nothing may be written to the log after the closing time stamp.
  EXPECT_TRUE(std::regex_match(log.back(),
                               std::regex("  This run ended at \\d\\d:\\d\\d:\\d\\d on \\d\\d-[A-Z]{3}-\\d{4}")));
  EXPECT_EQ(files_in(temp), 0u);
}

TEST_F(Skeleton, LogOnlyKeepsVerdictOnTerminalUnlessSilent) {
  Outcome lon = run({"-lon", "run.log"}, temp);
  EXPECT_EQ(lon.code, 0);
  // With -lon the release line goes only to the log, while the verdict and the log's name still
  // reach the terminal.
  EXPECT_FALSE(has_line(lon.lines, " <KORIMAT  Release 9.0-002  November 2005>"));
  EXPECT_TRUE(has_line(lon.lines, kOk));
  EXPECT_TRUE(has_line(lon.lines, " (Output has also been written to log file 'run.log'.)"));
  std::vector<std::string> log = krtest::lines(krtest::read_file("run.log"));
  EXPECT_TRUE(has_line(log, " <KORIMAT  Release 9.0-002  November 2005>"));
  EXPECT_TRUE(has_line(log, kOk));

  Outcome los = run({"-los", "quiet.log"}, temp);
  EXPECT_EQ(los.code, 0);
  // With -los even the verdict stays off the terminal, so the exit code and the log are the only
  // signs of how the run ended.
  EXPECT_EQ(los.out, "");
  std::vector<std::string> qlog = krtest::lines(krtest::read_file("quiet.log"));
  EXPECT_TRUE(has_line(qlog, " Sending output just to a log file"));
  EXPECT_TRUE(has_line(qlog, kOk));
  // Both runs share temp, so this one count covers the temporary logs of each.
  EXPECT_EQ(files_in(temp), 0u);
}

TEST_F(Skeleton, QuotedArgumentWithBlankNamesOneFile) {
  // The name must reach the program as a single argument; split at the blank, it would not produce
  // a file called "my run.log".
  Outcome r = run({"-log", "my run.log"}, temp);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(std::filesystem::exists("my run.log"));
}

TEST_F(Skeleton, StoredInputFileIsOpened) {
  krtest::write_file("in.sti", "bat\n");
  Outcome r = run({"-sti", "in.sti"}, temp);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has_line(r.lines, "  (Opening Stored-input file 'in.sti')"));
  EXPECT_TRUE(has_line(r.lines, " Taking inputs from a Stored-input file"));
  // Taking inputs from the file must leave its contents unchanged.
  EXPECT_EQ(krtest::read_file("in.sti"), "bat\n");
  EXPECT_EQ(files_in(temp), 0u);
}

TEST_F(Skeleton, LogFileThatCannotBeOpened) {
  // With the terminal kept, the run goes on without a log file.
  Outcome r = run({"-log", "nodir/run.log"}, temp);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has_line(r.lines, "  **UNABLE TO OPEN NEW FILE 'nodir/run.log'."));
  EXPECT_TRUE(has_line(r.lines, " (Not sending output to a log file)"));
  // The temporary log is removed even though no named log could take its place.
  EXPECT_EQ(files_in(temp), 0u);

  // Output only to the log: the run ends; what it wrote is in the temporary
  // log, which stays and is named at the terminal.
  r = run({"-los", "nodir/run.log"}, temp);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(has_line(r.lines, kFail));
  // Here the temporary log is the only record of the run, so it is kept, unlike in the other
  // failed start-ups.
  const std::string kept = temp + "/krxx1.log";
  EXPECT_TRUE(has_line_starting(r.lines, " (Output has also been written to log file")) << r.out;
  // Compared without line breaks, since the full path makes this message long.
  EXPECT_TRUE(has_flat(r.out, "(Output has also been written to log file '" + kept + "'.)")) << r.out;
  std::string log = krtest::read_file(kept);
  EXPECT_NE(log.find("UNABLE TO OPEN NEW FILE"), std::string::npos);
  EXPECT_NE(log.find("(E-Unexpected input in non-recovery mode)"), std::string::npos);
  // The closing stamp shows that the kept log runs to the end of the failed run and does not break
  // off at the error.
  EXPECT_NE(log.find("This run ended"), std::string::npos);
}
