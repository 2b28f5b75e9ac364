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
  // named `name`.
  int name_file(Later which, const std::string& name) {
    int unit = 0;
    krunit("new", unit, err);
    name_file_later(which, unit, name, err);
    return unit;
  }
  // The temporary files left in the temporary directory, logs counted or not.
  static std::size_t temporary_files(bool logs) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator("tmp")) n += logs || e.path().extension() != ".log";
    return n;
  }
  std::string refused(const std::string& kind, const std::string& name) {
    std::string e;
    const std::string out = krtest::capture([&] { refuse_file_of_run(kind, name, "TEST", e); });
    return e + (e.empty() ? "" : "|" + out);
  }
};

// The log goes on, on the temporary log's unit, into the file named; the
// lines written before it was named come as the temporary log's copy gives
// them (krplog), the others as written.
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

// A name not made yet is a file of the run by its path; once it exists, by
// the file itself; a file named later, the Command file and the
// Stored-input file of the command line are files of the run.
TEST_F(NamedLater, NamesOfFilesNamedForLaterAreFilesOfTheRun) {
  krtest::write_file("in.sti", "answers\n");
  krtest::write_file("run.cmf", "statements\n");
  krbas1.cmffn = "run.cmf";
  krbas1.stifn = "in.sti";
  name_log_later("sub/../run.log", err);
  name_file(Later::sif, "stored.sif");
  name_file(Later::report, dir.file("run.rpt"));
  ASSERT_EQ(err, "");
  struct Case {
    const char* name;
    const char* other;  // "" no clash
  };
  const std::vector<Case> cases = {
      {"run.log", "sub/../run.log"}, {"./stored.sif", "stored.sif"}, {"other.rpt", ""},
      {"in.sti", "in.sti"},          {"./run.cmf", "run.cmf"},        {"other.txt", ""},
  };
  fs::create_directory("sub");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string other;
    EXPECT_EQ(open_in_run(c.name, other), *c.other != '\0');
    if (*c.other) {
      EXPECT_EQ(other, c.other);
    }
  }
  // run.rpt was named with its full path: the same file by path as well.
  std::string other;
  EXPECT_TRUE(open_in_run(dir.file("./run.rpt"), other));
  const std::string r = refused("SIF", "stored.sif");
  EXPECT_EQ(r.substr(0, r.find('|')), "E-SIF file is same as for another file");
  EXPECT_TRUE(krtest::has(r, "  %% The name of the SIF file 'stored.sif'")) << r;
  // The lookup of the upper layers is asked too.
  set_run_file_lookup([](std::string_view name, std::string& o) {
    o = "from above";
    return name == "data.har";
  });
  EXPECT_EQ(refused("Log", "other.txt"), "");
  EXPECT_TRUE(krtest::has(refused("Log", "data.har"), "is the same file as 'from above'"));
}

// A file named later whose name has become a file of the run is refused
// when it would be made: nothing is written to that file; the log and the
// SIF stay on their temporary files, a Report file is given up.
TEST_F(NamedLater, ANameThatHasBecomeAFileOfTheRunIsRefusedWhenMade) {
  krtest::write_file("data.har", "input");
  set_run_file_lookup([](std::string_view name, std::string& o) {
    o = std::string(name);
    return name == "data.har";
  });
  const int tmp = krtmpl.unit;
  name_log_later("data.har", err);
  const int sif = name_file(Later::sif, "data.har");
  const int rpt = name_file(Later::report, "data.har");
  krsrpt(1, rpt);
  ASSERT_EQ(err, "");
  const std::string out = krtest::capture([&] { create_named_files_at_end(err); });
  EXPECT_EQ(err, "E-Log file is same as for another file") << out;
  for (const char* kind : {"Log", "SIF", "Report"})
    EXPECT_TRUE(krtest::has(out, "(E-" + std::string(kind) + " file is same as for another file)")) << out;
  EXPECT_EQ(krtest::read_file("data.har"), "input");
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
  const int sif = name_file(Later::sif, "stored.sif");
  const int rpt = name_file(Later::report, "run.rpt");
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
