// The log under a limit on the size of files, the programs run as real
// processes on their examples with SIGXFSZ ignored (as a shell does): the
// write the system refuses to the log (the log file, or the temporary log
// before it) is reported where it happens, naming the file; the run ends
// with an error on the terminal, also when its output went only to the log,
// and never says that the log holds its output.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "answers.h"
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
      // The temporary log that the report named holds what fitted: it is
      // kept, and named again at the end.
      EXPECT_TRUE(drvtest::has_flat(out, "(Output has only partly been written to log file '" + name + "'.)")) << out;
      EXPECT_TRUE(std::filesystem::exists(name));
      EXPECT_LE(std::filesystem::file_size(name), std::uintmax_t(kLimit));
      std::filesystem::remove(name);
    } else {
      EXPECT_EQ(lines.back(), kPartly) << out;
      EXPECT_TRUE(std::filesystem::exists(dir.file("run.log")));
    }
    EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
  }
}

// The limit met on the lines the making of the log writes after it has
// deleted the log of an earlier run ("Existing file ... has been deleted"):
// the temporary log holds its lines in a buffer of the size of a block of
// its file system, and they reach its file when a line no longer fits. The
// Stored-input file's answers carry a comment long enough to bring that
// line to the note of the deletion, found by runs without a limit (the
// lines after the log is named are copied into it as they are). Whatever
// the limit below the size the temporary log then reaches, the log keeps
// what fitted under its name, both lines of its failure name it, and the
// run stops there, before its passes.
TEST_P(LogLimit, ALimitMetAsTheLogReplacesAnEarlierOneKeepsWhatFitted) {
  const bool ledora = std::string(GetParam()) == "ledora";
  const std::vector<std::string>& answers = ledora ? kLedoraAnswers : kDecompAnswers;
  const std::string prog = std::string(KR_MODELS_DIR) + "/" + GetParam() + "/" + GetParam();
  const std::vector<std::string> args = {"-sti", "a.sti", "-log", "x.log"};
  // The answers, the first with a comment of n characters (in lines of at
  // most 300, which the echo wraps as it does any long line).
  auto stored = [&](long n) {
    std::string text = "\n" + answers[0] + (n > 0 ? "  ! " : "");
    for (long i = 0; i < n; ++i) text += (i > 0 && i % 300 == 0) ? "\n! " : "z";
    text += "\n";
    for (std::size_t i = 1; i < answers.size(); ++i) text += answers[i] + "\n";
    krtest::write_file(dir.file("a.sti"), text);
  };
  // Where the note of the deletion lies in the log of a run without a limit:
  // from the blank line before it to the end of its line, counted from the
  // first line after the log was named.
  struct Span {
    long from = -1, to = -1;
  };
  auto measure = [&](long n) {
    stored(n);
    const drvtest::Outcome r = drvtest::run(prog, args, dir.file("tmp"));
    EXPECT_EQ(r.code, 0) << r.out;
    const std::string log = krtest::read_file(dir.file("x.log"));
    const std::string named = "  (Opening log file 'x.log')\n";
    const std::string note = "\n  \n   (Existing file 'x.log' has been deleted.)\n";
    const std::size_t begin = log.find(named), at = log.find(note);
    Span s;
    if (begin == std::string::npos || at == std::string::npos) return s;
    s.from = long(at + 1 - (begin + named.size()));
    s.to = s.from + long(note.size()) - 1;
    return s;
  };
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("tmp").c_str(), &st), 0);
  const long block = long(st.st_blksize);
  stored(0);
  ASSERT_EQ(drvtest::run(prog, args, dir.file("tmp")).code, 0);  // the earlier log
  // The comment that puts the end of a block of the temporary log in the
  // middle of the note.
  Span s = measure(0);
  ASSERT_GE(s.from, 0);
  const long edge = ((s.from + s.to) / 2 / block + 1) * block;
  long n = 0;
  for (int tries = 0; tries < 6 && !(s.from + 4 <= edge && edge + 4 < s.to); ++tries) {
    n = std::max(0L, n + edge - (s.from + s.to) / 2);
    s = measure(n);
    ASSERT_GE(s.from, 0);
  }
  ASSERT_TRUE(s.from + 4 <= edge && edge + 4 < s.to) << s.from << " " << s.to << " " << edge;

  // Limits between the temporary log's size at the block before and at the
  // block that ends in the note.
  const long then = long(krtest::read_file(dir.file("x.log")).find("  (Opening log file 'x.log')\n")) + 29;
  for (long limit : {then + edge - block + 600, then + edge - block / 2, then + edge - 100}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    stored(n);
    ASSERT_TRUE(piped.start(prog, args, dir.file("tmp"), limit, SIGXFSZ));
    const int status = piped.finish();
    const std::string out = piped.seen;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    const std::vector<std::string> lines = krtest::lines(out);
    EXPECT_TRUE(drvtest::has_line(lines, " (Output can no longer be written to log file 'x.log'.)")) << out;
    EXPECT_EQ(lines.back(), " (Output has only partly been written to log file 'x.log'.)") << out;
    EXPECT_FALSE(krtest::has(out, "--->  Beginning the preliminary pass")) << out;
    ASSERT_TRUE(std::filesystem::exists(dir.file("x.log"))) << out;
    const std::string log = krtest::read_file(dir.file("x.log"));
    EXPECT_LE(long(log.size()), limit);
    EXPECT_EQ(log.rfind(" \n This KORIMAT log file was created at ", 0), 0u);
    EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
  }
}

// A limit below the first lines of the log, met as the log is named: the
// failure names the log the user gave, not the temporary log that held the
// lines meanwhile, and an earlier file of the log's name keeps its bytes.
TEST_P(LogLimit, ALimitBelowTheFirstLinesNamesTheLog) {
  const std::string prog = std::string(KR_MODELS_DIR) + "/" + GetParam() + "/" + GetParam();
  const std::vector<std::string>& answers = std::string(GetParam()) == "ledora" ? kLedoraAnswers : kDecompAnswers;
  std::string stored = "\n";
  for (const std::string& a : answers) stored += a + "\n";
  krtest::write_file(dir.file("a.sti"), stored);
  krtest::write_file(dir.file("x.log"), "an earlier log\n");
  ASSERT_TRUE(piped.start(prog, {"-sti", "a.sti", "-log", "x.log"}, dir.file("tmp"), 1, SIGXFSZ));
  const int status = piped.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << piped.seen;
  EXPECT_TRUE(drvtest::has_line(krtest::lines(piped.seen), " (Output can no longer be written to log file 'x.log'.)"))
      << piped.seen;
  EXPECT_FALSE(krtest::has(piped.seen, "krxx")) << piped.seen;
  EXPECT_EQ(krtest::read_file(dir.file("x.log")), "an earlier log\n");
  EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u);
}

// The log of a run whose lines go to the log alone (the log chosen on the
// options screen, -lon, -los), an earlier log of its name present, under
// every limit across the band where the limit meets the log's own lines as
// it is made (the note of the earlier log's deletion and of its opening): a
// log is always kept, under its name with what fitted or, when the limit
// came before the log took its name, as the temporary log with the earlier
// log keeping its bytes; each file the run names as holding its log is
// there, and no temporary file is left unnamed.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kBandStep = 6;  // runs of the sanitizer build are slow: fewer limits
#else
constexpr long kBandStep = 2;
#endif
TEST_P(LogLimit, EveryLimitAcrossTheLogsOwnLinesKeepsALog) {
  const bool ledora = std::string(GetParam()) == "ledora";
  const std::vector<std::string>& answers = ledora ? kLedoraAnswers : kDecompAnswers;
  const std::string prog = std::string(KR_MODELS_DIR) + "/" + GetParam() + "/" + GetParam();
  struct Road {
    const char* what;
    std::vector<std::string> args;
    std::string stored;
  };
  const Road roads[] = {{"log only on the options screen", {"-sti", "a.sti"}, "log\nl\nx.log\n\n" + joined(answers)},
                        {"-lon", {"-lon", "x.log", "-sti", "a.sti"}, "\n" + joined(answers)},
                        {"-los", {"-los", "x.log", "-sti", "a.sti"}, "\n" + joined(answers)}};
  const std::regex named(R"(\((Output has only partly been|Output has also been|Output can no longer be) written to log file\s+'([^']+)'\.\))");
  for (const Road& r : roads) {
    SCOPED_TRACE(r.what);
    copy_example();
    krtest::write_file(dir.file("a.sti"), r.stored);
    ASSERT_EQ(drvtest::run(prog, r.args, dir.file("tmp")).code, 0);
    ASSERT_EQ(drvtest::run(prog, r.args, dir.file("tmp")).code, 0);
    const std::string earlier = krtest::read_file(dir.file("x.log"));
    const std::size_t note = earlier.find("(Existing file 'x.log' has been deleted.)");
    ASSERT_NE(note, std::string::npos) << earlier;
    for (long limit = long(note) - 30; limit <= long(note) + 90; limit += kBandStep) {
      SCOPED_TRACE("limit " + std::to_string(limit));
      krtest::write_file(dir.file("x.log"), earlier);
      for (const auto& e : std::filesystem::directory_iterator(dir.file("tmp"))) std::filesystem::remove(e.path());
      ASSERT_TRUE(piped.start(prog, r.args, dir.file("tmp"), limit, SIGXFSZ));
      const int status = piped.finish();
      const std::string out = piped.seen;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
      ASSERT_TRUE(std::filesystem::exists(dir.file("x.log"))) << out;
      const std::string log = krtest::read_file(dir.file("x.log"));
      std::string flat;  // the lines joined, each run of blanks and line ends one blank
      for (char c : out)
        if ((c != ' ' && c != '\n') || (!flat.empty() && flat.back() != ' ')) flat.push_back(c == '\n' ? ' ' : c);
      std::vector<std::string> logs;
      for (std::sregex_iterator m(flat.begin(), flat.end(), named), end; m != end; ++m) logs.push_back((*m)[2].str());
      ASSERT_FALSE(logs.empty()) << out;
      const std::string last = logs.back();
      if (log == earlier) {
        // The temporary log stands for the log: named at the end, holding
        // what fitted.
        EXPECT_NE(last, "x.log") << out;
        EXPECT_TRUE(std::filesystem::exists(last)) << out;
        if (std::filesystem::exists(last)) {
          EXPECT_LE(long(std::filesystem::file_size(last)), limit);
        }
      } else {
        EXPECT_EQ(last, "x.log") << out;
        EXPECT_LE(long(log.size()), limit);
        EXPECT_EQ(log.rfind(" \n This KORIMAT log file was created at ", 0), 0u);
      }
      for (const auto& e : std::filesystem::directory_iterator(dir.file("tmp")))
        EXPECT_TRUE(drvtest::has_flat(out, "'" + e.path().string() + "'")) << e.path() << "\n" << out;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, LogLimit, ::testing::Values("ledora", "decomp"));

}  // namespace
}  // namespace modeltest
