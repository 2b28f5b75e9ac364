// Files named before the run's inputs are known: the check of a name
// against the files of the run, the log, SIF and Report file made later on
// their own units, and the probe of a name at the moment it is given.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kr_test.h"
#include "lifecycle/logfile.h"
#include "lifecycle/newfiles.h"
#include "lifecycle/openfile.h"
#include "lifecycle/register.h"
#include "lifecycle_test.h"
#include "services/cmdline.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/units.h"

using namespace lifecycle;
using namespace services;

namespace {

namespace fs = std::filesystem;

class NamedLater : public lctest::LifecycleTest {
 protected:
  krtest::TempDir dir;
  std::string err;
  void SetUp() override {
    lctest::LifecycleTest::SetUp();
    fs::create_directory("tmp");
    setenv("TEMP", dir.file("tmp").c_str(), 1);
    krrun.at(kRconSilent) = 'n';
    krtest::capture([&] { krtlog("<a title>", err); });
    ASSERT_EQ(err, "");
  }
  void TearDown() override {
    unsetenv("TEMP");
    lctest::LifecycleTest::TearDown();
  }
  // A unit of the unit table with a temporary file for a SIF or Report file
  // named `name`, taken into use as the options screen does.
  int name_later(Later which, const std::string& name) {
    int unit = 0;
    krunit("new", unit, err);
    name_file_later(which, unit, name, err);
    if (which == Later::sif) krssif(1, unit);
    if (which == Later::report) krsrpt(1, unit);
    return unit;
  }
  // The temporary files left in the temporary directory, logs counted or not.
  static std::size_t temporary_files(bool logs) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator("tmp")) n += logs || e.path().extension() != ".log";
    return n;
  }
};

// The log goes on, on the temporary log's unit, into the file named; the
// lines written before it was named come as a log file receives the
// temporary log's lines, the others as written.
TEST_F(NamedLater, TheLogIsMadeOnTheSameUnitWithTheLinesSoFar) {
  const int unit = krtmpl.unit;
  krto("  before", err);
  krtowe('t', 0, 'x', "");
  name_log_later("run.log", err);
  ASSERT_EQ(err, "");
  krtowe('t', 0, 'x', "");
  krto("after", err);
  EXPECT_FALSE(fs::exists("run.log"));
  krtest::capture([&] { create_named_files(err); });
  ASSERT_EQ(err, "");
  krto("on the log itself", err);
  EXPECT_FALSE(named_later(Later::log));
  EXPECT_EQ(krruni.word(kRuniLogUnit), unit);
  EXPECT_EQ(krtmpl.unit, -1);
  EXPECT_EQ(temporary_files(true), 0u);
  fio::close(unit);
  const std::string log = krtest::read_file("run.log");
  EXPECT_TRUE(krtest::has(log, "<a title>")) << log;
  EXPECT_TRUE(krtest::has(log, "\n   before\n \n  \n after\n (Opened new file 'run.log'.)\n on the log itself\n"))
      << log;
}

// The log a statement names, made with the other files named for later:
// the temporary log's lines up to the statement, each up to its last
// non-blank character and at most 1024 long, the later ones as written,
// then the opening of the log, which goes on on the same unit. Until then
// an earlier file of its name keeps its bytes.
TEST_F(NamedLater, TheLogOfAStatementTakesTheTemporaryLogsLines) {
  const int unit = krtmpl.unit;
  const std::string tmpname = krtmpl.name;
  krto(" A line before the log file was chosen.", err);
  fio::write_line(unit, std::string(1100, 'y') + "  ");
  krtest::write_file("run.log", "an earlier log\n");
  lifecycle::name_file("log", Role::log, "Log", "run.log", false, "TEST", err);
  name_statement_log("run.log", err);
  ASSERT_EQ(err, "");
  fio::write_line(unit, "after  ");
  EXPECT_EQ(krtest::read_file("run.log"), "an earlier log\n");
  const std::string out = krtest::capture([&] { create_named_files(err); });
  ASSERT_EQ(err, "") << out;
  krto("on the log itself", err);
  EXPECT_EQ(krtmpl.unit, -1);
  EXPECT_FALSE(fs::exists(tmpname));
  fio::close(unit);
  const std::vector<std::string> log = krtest::lines(krtest::read_file("run.log"));
  ASSERT_EQ(log.size(), 13u);
  EXPECT_EQ(log[1].substr(0, 35), " This KORIMAT log file was created ");
  EXPECT_EQ(log[2], "  <a title>");
  EXPECT_EQ(log[6], "  A line before the log file was chosen.");
  EXPECT_EQ(log[7], std::string(1024, 'y'));
  EXPECT_EQ(log[8], "after  ");
  EXPECT_EQ(log[9], "  ");
  EXPECT_EQ(log[10], "   (Existing file 'run.log' has been deleted.)");
  EXPECT_EQ(log[11], " (Opened new file 'run.log'.)");
  EXPECT_EQ(log[12], " on the log itself");
}

// A file named later whose name has become a file of the run is refused
// when it would be made: nothing is written to that file; the log and the
// SIF stay on their temporary files, a Report file is given up.
TEST_F(NamedLater, ANameThatHasBecomeAFileOfTheRunIsRefusedWhenMade) {
  // The three are named while their names lead nowhere; then each name
  // becomes a link to the Auxiliary file, a file of the run.
  krtest::write_file("data.axt", "input");
  lifecycle::name_file("axt", Role::auxiliary, "Auxiliary", "data.axt", false, "TEST", err);
  const int tmp = krtmpl.unit;
  name_log_later("l.har", err);
  const int sif = name_later(Later::sif, "s.har");
  const int rpt = name_later(Later::report, "r.har");
  krsrpt(1, rpt);
  ASSERT_EQ(err, "");
  for (const char* link : {"l.har", "s.har", "r.har"}) fs::create_symlink("data.axt", link);
  const std::string out = krtest::capture([&] { create_named_files_at_end(err); });
  EXPECT_EQ(err, "E-Log file is same as for another file") << out;
  for (const char* kind : {"Log", "SIF", "Report"})
    EXPECT_TRUE(krtest::has(out, "(E-" + std::string(kind) + " file is same as for another file)")) << out;
  EXPECT_TRUE(krtest::has(out, "is the same file as 'data.axt', an Auxiliary file of the program.")) << out;
  EXPECT_EQ(krtest::read_file("data.axt"), "input");
  EXPECT_EQ(krtmpl.unit, tmp);
  EXPECT_TRUE(fio::connected(sif));
  EXPECT_FALSE(fio::connected(rpt));
  int flag = 1, unit = 0;
  krrpt(flag, unit, err);
  EXPECT_EQ(flag, 0);
  // Once: the end of the run does not try again.
  err.clear();
  EXPECT_EQ(krtest::capture([&] { create_named_files_at_end(err); }), "");
  EXPECT_EQ(err, "");
}

// The SIF and the Report file are made on their own units with every line
// written to them so far.
TEST_F(NamedLater, TheSifAndTheReportFileKeepTheirUnitsAndLines) {
  krtest::write_file("stored.sif", "an earlier file\n");
  const int sif = name_later(Later::sif, "stored.sif");
  const int rpt = name_later(Later::report, "run.rpt");
  ASSERT_EQ(err, "");
  krtog('f', sif, "%t", "\\x", "\\x", "bat  !  batch", "", "", 0, 0, 0.0f, 0.0f, err);
  krtog('f', sif, "%t", "\\x", "\\x", "", "", "", 0, 0, 0.0f, 0.0f, err);
  krtog('f', rpt, "%t", "\\x", "\\x", "[Result]", "", "", 0, 0, 0.0f, 0.0f, err);
  EXPECT_EQ(krtest::read_file("stored.sif"), "an earlier file\n");
  const std::string out = krtest::capture([&] { create_named_files(err); });
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(krtest::has(out, "(Existing file 'stored.sif' has been deleted.)")) << out;
  krtog('f', sif, "%t", "\\x", "\\x", "next", "", "", 0, 0, 0.0f, 0.0f, err);
  krtog('f', rpt, "%t", "\\x", "\\x", "Status = ok", "", "", 0, 0, 0.0f, 0.0f, err);
  fio::close(sif);
  fio::close(rpt);
  EXPECT_EQ(krtest::read_file("stored.sif"), "bat  !  batch\n \nnext\n");
  EXPECT_EQ(krtest::read_file("run.rpt"), "[Result]\nStatus = ok\n");
  EXPECT_EQ(temporary_files(false), 0u);
}

// The probe of a name given now for a file made later: a name that does
// not exist is tried and left absent, an existing file is left as it is, a
// name that cannot be made is explained as a failed opening.
TEST_F(NamedLater, ANameIsTriedWithoutTouchingAFile) {
  krtest::write_file("there.txt", "kept\n");
  fs::create_directory("adir");
  struct Case {
    const char* name;
    int ok;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"new.txt", 1, ""},
      {"there.txt", 1, ""},
      {"nodir/new.txt", 0, "**UNABLE TO OPEN NEW FILE 'nodir/new.txt'."},
      {"adir", 0, "**UNABLE TO OPEN NEW FILE 'adir'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int ok = -1;
    const std::string out = krtest::capture([&] { krtnew(c.name, ok, err); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(ok, c.ok) << out;
    if (*c.says) {
      EXPECT_TRUE(krtest::has(out, c.says)) << out;
    }
  }
  EXPECT_FALSE(fs::exists("new.txt"));
  EXPECT_EQ(krtest::read_file("there.txt"), "kept\n");
}

}  // namespace
