// The EXS and INF work files of the extra-statement pass: their names, the
// quiet opening, and the end of the pass with and without errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extra_statements/checker.h"
#include "extra_statements/workfiles.h"
#include "kr_test.h"
#include "services/cmdline.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"

namespace {

namespace fio = services::fio;
using namespace extra_statements;

// Exercises fxpebg and fxpend, which open the EXS and INF work files and end the pass, on real
// files in a temporary directory. A test calls open first, since that sets the flags, err and the
// EXS unit which header, next_record and fxpend then use. What fxpend does depends on its flag for
// records written and on pflgl.noerr. EXS stays open after it, so the tests can read the records
// back.
class WorkFiles : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    std::string err;
    services::krunit("new", infun, err);
    ASSERT_EQ(err, "");
  }
  // Opens both files for a Command file of this name; the terminal output
  // of the opening goes to shown.
  void open(const std::string& cmf) {
    // fxpebg finds the Command file name in this global, not in an argument. err is left for the
    // caller to check, because one test needs the opening to fail.
    services::krbas1.cmffn = cmf;
    shown = krtest::capture([&] { fxpebg(exsun, exsopn, infun, infopn, err); });
  }
  void header(const char* kind) {
    fio::RecWriter w;
    w.text("    ");
    w.text(kind);
    ASSERT_EQ(fio::write_record(exsun, w.b), 0);
  }
  std::string next_record() {
    std::vector<unsigned char> rec;
    if (fio::read_record(exsun, rec) != 0) return "<none>";
    return std::string(rec.begin(), rec.end());
  }

  krtest::TempDir dir;
  int exsun = 0, infun = 0;
  bool exsopn = false, infopn = false;
  std::string err, shown;
};

TEST_F(WorkFiles, NamesBesideCommandFileOrTemporary) {
  // A name beside the Command file needs a stem before a cmf extension, in either case:
  // "sub/run.cmf  " loses its trailing blanks and gives sub/run.inx, while ".cmf" has no stem and
  // gets a temporary name.
  struct Case {
    const char* cmf;
    const char* suffix;
    const char* name;  // nullptr: a temporary name
  } cases[] = {
      {"job.CMF", ".exs", "job.exs"},
      {"sub/run.cmf  ", ".inx", "sub/run.inx"},
      {"a.Cmf", ".exs", "a.exs"},
      {".cmf", ".exs", nullptr},
      {"job.txt", ".inx", nullptr},
      {"", ".exs", nullptr},
  };
  for (const auto& c : cases) {
    std::string name, e;
    fxwfnm(c.cmf, c.suffix, name, e);
    ASSERT_EQ(e, "") << c.cmf;
    if (c.name != nullptr) {
      EXPECT_EQ(name, c.name) << c.cmf;
    } else {
      EXPECT_EQ(name.substr(0, 2), "kr") << c.cmf;
      EXPECT_EQ(name.substr(name.size() - 4), c.suffix) << c.cmf;
      EXPECT_FALSE(std::filesystem::exists(name)) << c.cmf;
    }
  }
}

TEST_F(WorkFiles, OpensQuietlyReplacesOldFilesAndRestoresEcho) {
  // Both settings are tried, so an opening that ended by forcing echo on or off would fail in one
  // pass.
  for (int echo : {1, 0}) {
    reset_checker_state();
    // Starts false so that the check below proves the opening itself sets it to true.
    pflgl.noerr = false;
    krtest::write_file("job.exs", "old");
    krtest::write_file("job.inx", "old");
    services::krsefo(echo);
    open("job.cmf");
    ASSERT_EQ(err, "");
    EXPECT_TRUE(exsopn);
    EXPECT_TRUE(infopn);
    // The old files are replaced with their notices, but no opening is echoed.
    EXPECT_EQ(shown.find("Opened"), std::string::npos) << shown;
    EXPECT_NE(shown.find("(Existing file 'job.inx' has been deleted.)"), std::string::npos) << shown;
    EXPECT_TRUE(pflgl.semchk);
    EXPECT_TRUE(pflgl.noerr);
    int now = -1;
    services::krefo(now, err);
    EXPECT_EQ(now, echo);
    EXPECT_EQ(std::filesystem::file_size("job.exs"), 0u);
    fxpend(exsun, false, infun, infopn, err);
    ASSERT_EQ(err, "");
    // fxpend leaves EXS open, so it is closed here before the next pass replaces the file.
    fio::close(exsun);
  }
}

TEST_F(WorkFiles, EndWithRecordsAddsEndRecordAndRewinds) {
  open("job.cmf");
  ASSERT_EQ(err, "");
  header("st");
  fxpend(exsun, true, infun, infopn, err);
  ASSERT_EQ(err, "");
  EXPECT_FALSE(infopn);
  EXPECT_FALSE(std::filesystem::exists("job.inx"));
  // No rewind is needed before reading: fxpend has put EXS back at its first record after adding
  // "dn".
  EXPECT_EQ(next_record(), "    st");
  EXPECT_EQ(next_record(), "    dn");
  EXPECT_EQ(next_record(), "<none>");
}

TEST_F(WorkFiles, EndWithoutRecordsLeavesFileEmpty) {
  open("job.cmf");
  ASSERT_EQ(err, "");
  fxpend(exsun, false, infun, infopn, err);
  ASSERT_EQ(err, "");
  EXPECT_FALSE(std::filesystem::exists("job.inx"));
  EXPECT_EQ(std::filesystem::file_size("job.exs"), 0u);
}

TEST_F(WorkFiles, ErrorsInStatementsStopAfterDeletingInf) {
  open("job.cmf");
  ASSERT_EQ(err, "");
  header("st");
  pflgl.noerr = false;
  shown = krtest::capture([&] { fxpend(exsun, true, infun, infopn, err); });
  EXPECT_EQ(err, "E-Errors found in \"extra\" statements on Command file");
  EXPECT_NE(shown.find("  %% Stopping because errors have been found in\n"
                       "   the \"extra\" FENRO-like statements on the Command file."),
            std::string::npos)
      << shown;
  EXPECT_FALSE(std::filesystem::exists("job.inx"));
  // Rewound by hand so that reading starts at the first record; the absence of "dn" shows that the
  // pass stopped without adding the end record.
  fio::rewind(exsun);
  EXPECT_EQ(next_record(), "    st");
  EXPECT_EQ(next_record(), "<none>");
}

TEST_F(WorkFiles, OpenFailureStops) {
  services::krsefo(1);
  // EXS would be nodir/job.exs, in a directory that does not exist, so the opening fails; echo
  // must still come back as 1.
  open("nodir/job.cmf");
  EXPECT_EQ(err, "E-Unable to open EXS file");
  EXPECT_FALSE(exsopn);
  EXPECT_FALSE(infopn);
  int now = -1;
  std::string e;
  services::krefo(now, e);
  EXPECT_EQ(now, 1);
}

}  // namespace
