// The end of the run, run in a child process whose terminal output goes to a
// file, so that its lines, the files it leaves and its exit code can be read.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>

#include "kr_test.h"
#include "lifecycle_test.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/output.h"
#include "lifecycle/report.h"
#include "services/settings.h"
#include "lifecycle/stop.h"
#include "services/units.h"

using namespace lifecycle;
using namespace services;

namespace {

class EndOfRun : public lctest::LifecycleTest {
 protected:
  krtest::TempDir dir;

  // A unit from the unit table with a new file open on it.
  int open_new(const std::string& name) {
    int unit = 0;
    krtest::open_on_new_unit(unit, name, "new");
    return unit;
  }
  // Ends the run with `err` in a child (after in_child); returns the
  // terminal lines.
  std::vector<std::string> stop(const std::string& err, int code, const std::function<void()>& in_child = {}) {
    EXPECT_EXIT(
        {
          if (!std::freopen("terminal.txt", "w", stdout)) std::_Exit(99);
          if (in_child) in_child();
          krstop(err);
        },
        ::testing::ExitedWithCode(code), "");
    return krtest::lines(krtest::read_file("terminal.txt"));
  }
};

const char* const kOk = "  (The program has completed without error.)";
const char* const kFail = "  (The program terminated with an error.)";

}  // namespace

TEST_F(EndOfRun, VerdictAndExitCode) {
  EXPECT_EQ(stop("", 0), (std::vector<std::string>{"  ", kOk, "  "}));
  EXPECT_EQ(stop("W-Only a warning", 0), (std::vector<std::string>{"  ", kOk, "  "}));
  EXPECT_EQ(stop("E-Bad", 1), (std::vector<std::string>{"  ", kFail, "  "}));
}

TEST_F(EndOfRun, WarningsAreCountedAndTheLastShown) {
  int three = 3;
  krwrn("st", three);
  std::vector<std::string> lines = stop("W-Convergence problems", 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"  ", kOk, "  (There were        3 warnings.)",
                                             "  (If you have a LOG file, search for '%%W' to see them.)",
                                             "  (The last was:", "   'Convergence problems')", "  "}));
  // The last warning is shown only when the run ends with it.
  lines = stop("", 0);
  EXPECT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "  (There were        3 warnings.)");
  krsapn('T');
  lines = stop("E-x", 1);
  EXPECT_EQ(lines[4], "  (Alternatively, search the Information file for '%%W'.)");
}

TEST_F(EndOfRun, ReportFileGetsTheStatus) {
  const std::string longerr = "E-" + std::string(100, 'x');
  struct Case {
    std::string err;
    int code;
    std::string report;
  };
  const Case cases[] = {
      {"", 0, "[Result]\nStatus = ok\n"},
      {"W-warned", 0, "[Result]\nStatus = ok\n"},
      {"E-No actions to carry out", 1, "[Result]\nStatus = error\nError = E-No actions to carry out\n"},
      {longerr, 1, "[Result]\nStatus = error\nError = " + longerr.substr(0, 92) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    krtest::reset_run_state();
    int unit = open_new("run.rpt");
    fio::write_line(unit, "[Result]");
    krsrpt(1, unit);
    stop(c.err, c.code);
    EXPECT_EQ(krtest::read_file("run.rpt"), c.report);
    fio::close(unit);
    std::filesystem::remove("run.rpt");
  }
}

TEST_F(EndOfRun, LogFileEndsWithTheEndLine) {
  struct Case {
    char setting;
    char silent;
    bool verdict_on_terminal;
  };
  const Case cases[] = {{'b', 'n', true}, {'l', 'n', true}, {'l', 's', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.setting) + c.silent);
    krtest::reset_run_state();
    int unit = open_new("run.log");
    std::string err;
    krslog(1, unit, c.setting, err);
    krrun.at(8) = c.silent;
    int one = 1;
    krwrn("st", one);
    std::vector<std::string> term = stop("", 0);
    EXPECT_EQ(std::find(term.begin(), term.end(), kOk) != term.end(), c.verdict_on_terminal);
    // The warning lines go with the verdict.
    const std::string warned = "  (There were        1 warnings.)";
    EXPECT_EQ(std::find(term.begin(), term.end(), warned) != term.end(), c.verdict_on_terminal);
    EXPECT_EQ(std::find(term.begin(), term.end(), " (Output has also been written to log file 'run.log'.)") !=
                  term.end(),
              c.verdict_on_terminal);
    std::vector<std::string> log = krtest::lines(krtest::read_file("run.log"));
    ASSERT_GE(log.size(), 3u);
    EXPECT_NE(std::find(log.begin(), log.end(), kOk), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), warned), log.end());
    EXPECT_EQ(log[log.size() - 2], "  ");
    EXPECT_TRUE(std::regex_match(log.back(),
                                 std::regex("  This run ended at \\d\\d:\\d\\d:\\d\\d on \\d\\d-[A-Z]{3}-\\d{4}")))
        << log.back();
    fio::close(unit);
    std::filesystem::remove("run.log");
  }
}

TEST_F(EndOfRun, FilesNamedForDeletionGoOnlyInTheirCase) {
  struct Case {
    const char* action;
    std::string err;
    int code;
    bool deleted;
    const char* note;
  };
  const Case cases[] = {
      {"so", "", 0, true, "(Ran ok so deleting specified file)"},
      {"so", "E-x", 1, false, nullptr},
      {"se", "E-x", 1, true, "(Ran with error so deleting specified file)"},
      {"se", "", 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + c.err);
    krtest::reset_run_state();
    int unit = open_new("del.txt");
    int flag = 1;
    std::string name = "del.txt", err;
    krdfro(c.action, flag, unit, name, err);
    std::vector<std::string> term = stop(c.err, c.code);
    EXPECT_EQ(std::filesystem::exists("del.txt"), !c.deleted);
    if (c.note) {
      EXPECT_NE(std::find(term.begin(), term.end(), std::string(" ") + c.note), term.end());
      EXPECT_NE(std::find(term.begin(), term.end(), " (Specified file is del.txt"), term.end());
    }
    fio::close(unit);
    std::filesystem::remove("del.txt");
  }
}

TEST_F(EndOfRun, StoredAnswersAreNamedAndKept) {
  int sif = open_new("stored.sif");
  krssif(1, sif);
  fio::write_line(sif, "an answer");
  std::vector<std::string> term = stop("", 0);
  EXPECT_NE(std::find(term.begin(), term.end(), " (Inputs are stored on file 'stored.sif'.)"), term.end());
  EXPECT_EQ(krtest::read_file("stored.sif"), "an answer\n");
}

TEST_F(EndOfRun, DeleteOnEndRecords) {
  int flag = 1, unit = 77;
  std::string name = "x.txt", err;
  krdfro("se", flag, unit, name, err);
  int f = 0, u = 0;
  std::string n;
  krdfro("?e", f, u, n, err);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(u, 77);
  EXPECT_EQ(n, "x.txt");
  krdfro("?o", f, u, n, err);
  EXPECT_EQ(f, 0);
  flag = 0;
  krdfro("se", flag, unit, name, err);
  krdfro("?e", f, u, n, err);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(u, -1000);
  EXPECT_EQ(n, "");
  EXPECT_EQ(err, "");
  krtest::capture([&] { krdfro("xx", f, u, n, err); });
  EXPECT_EQ(err, "E-Unexpected ACTION xx");
}

TEST_F(EndOfRun, ReportLinesNameTheFileOnAUnit) {
  int rpt = open_new("run.rpt");
  int data = open_new("data.har");
  std::string err;
  krfnrp("Data file", data, err);  // no Report file yet: nothing
  krsrpt(1, rpt);
  krfnrp("Data file", data, err);
  EXPECT_EQ(err, "");
  std::string out = krtest::capture([&] { krfnrp("Other", 200, err); });
  EXPECT_EQ(err, "E-INQUIRE ERROR");
  EXPECT_NE(out.find("   ** INQUIRE ERROR on unit number    200."), std::string::npos);
  // With an error pending the same failure is quiet.
  out = krtest::capture([&] { krfnrp("Other", 200, err); });
  EXPECT_EQ(out, "");
  fio::flush(rpt);
  EXPECT_EQ(krtest::read_file("run.rpt"), "Data file = data.har\n");
}

TEST_F(EndOfRun, TemporaryCopiesStillOpenAreDeleted) {
  int copy = open_new("g3450001.tmg");
  int data = open_new("kept.har");
  std::string err, desc;
  kruni2("tempcopy", copy, desc, err);
  ASSERT_EQ(err, "");
  stop("", 0);
  EXPECT_FALSE(fio::exists("g3450001.tmg"));
  EXPECT_TRUE(fio::exists("kept.har"));
  (void)data;
}

// A file the end of the run finishes (the log, the Report file, the stored
// answers) that cannot be written or closed makes the end an error: its
// report and the verdict reach the terminal, never the failing log. A log
// whose last lines cannot be written is a failed write of the log, named,
// and the run does not say that the log holds its output; nor when the log
// failed earlier in the run.
TEST_F(EndOfRun, FilesThatCannotBeFinishedEndWithAnError) {
  struct Case {
    const char* what;
    char log;         // log setting for /dev/full ('n': no log)
    char silent;
    bool report;      // the Report file on /dev/full
    bool stored;      // the stored answers on /dev/full
    bool lost_line;   // a line already lost on the Report file, or on the log
    const char* report_line;
  };
  const Case cases[] = {
      {"log", 'b', 'n', false, false, false, "** ERROR during write to unit number"},
      {"log of a silent run", 'l', 's', false, false, false, "** ERROR during write to unit number"},
      {"log failed earlier", 'b', 'n', false, false, true, "(E-WRITE ERROR)"},
      {"log of a silent run failed earlier", 'l', 's', false, false, true, "(E-WRITE ERROR)"},
      {"Report file", 'n', 'n', true, false, false, "** ERROR during write to unit number"},
      {"stored answers", 'n', 'n', false, true, false, "** ERROR during write to unit number"},
      {"line lost earlier", 'n', 'n', true, false, true, "** ERROR during write to unit number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krtest::reset_run_state();
    int full = 0;
    krtest::open_on_new_unit(full, "/dev/full", "old");
    std::string err;
    if (c.log != 'n') krslog(1, full, c.log, err);
    krrun.at(8) = c.silent;
    if (c.report) krsrpt(1, full);
    if (c.stored) krssif(1, full);
    if (c.lost_line) {
      const std::string big(1 << 16, 'x');
      krtest::capture([&] { c.log != 'n' ? krtowe('t', 0, 'a', big) : krtowe('f', full, 'a', big); });
    }
    // Written in the child: the parent's streams are flushed before it starts.
    std::vector<std::string> term =
        stop("", 1, [&] { fio::write_line(full, "held in the stream's buffer until the close"); });
    const auto line_with = [&](const std::string& text) {
      return std::find_if(term.begin(), term.end(),
                          [&](const std::string& l) { return l.find(text) != std::string::npos; }) != term.end();
    };
    std::string shown;
    for (const std::string& l : term) shown += l + "\n";
    EXPECT_TRUE(line_with(c.report_line)) << shown;
    EXPECT_TRUE(line_with("(ERROR RETURN FROM ROUTINE: KRSTOP)"));
    EXPECT_NE(std::find(term.begin(), term.end(), kFail), term.end());
    EXPECT_EQ(std::find(term.begin(), term.end(), kOk), term.end());
    EXPECT_FALSE(line_with("Output has also been written to log file")) << shown;
    if (c.log != 'n') {
      EXPECT_EQ(term.back(), " (Output has only partly been written to log file '/dev/full'.)") << shown;
      // Reported once: where the write failed.
      EXPECT_EQ(krtest::count_of(shown, "** ERROR during write to unit number"), c.lost_line ? 0 : 1) << shown;
    }
    fio::close_all();
  }
}
