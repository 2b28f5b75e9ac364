#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "kr_test.h"
#include "lifecycle_test.h"
#include "services/fio.h"
#include "lifecycle/logfile.h"
#include "lifecycle/newfiles.h"
#include "services/message.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/units.h"

using namespace lifecycle;
using namespace services;

namespace {

// A run whose temporary directory is a fresh directory of its own.
class TemporaryLog : public lctest::LifecycleTest {
 protected:
  krtest::TempDir dir;
  std::string temp = dir.file("tmp");
  std::string saved_temp;
  bool had_temp = false;
  void SetUp() override {
    lctest::LifecycleTest::SetUp();
    std::filesystem::create_directory(temp);
    if (const char* t = std::getenv("TEMP")) {
      had_temp = true;
      saved_temp = t;
    }
    setenv("TEMP", temp.c_str(), 1);
    krrun.at(8) = 'n';
  }
  void TearDown() override {
    if (had_temp) setenv("TEMP", saved_temp.c_str(), 1);
    else unsetenv("TEMP");
    lctest::LifecycleTest::TearDown();
  }
  void open_log(std::string& err) {
    krtest::capture([&] { krtlog("<a title>", err); });
  }
};

}  // namespace

TEST_F(TemporaryLog, NeverTakesOrRemovesAnExistingFile) {
  // Another run's temporary log, or a user's file, of the first name.
  krtest::write_file(temp + "/krxx1.log", "not ours\n");
  std::string err;
  open_log(err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(krtmpl.name, temp + "/krxx2.log");
  EXPECT_EQ(krrun.at(19), 'b');
  EXPECT_EQ(krruni.word(kRuniLogUnit), krtmpl.unit);
  EXPECT_EQ(krrun.at(15), 'y');

  int state = 1;
  krtlg(state, 0, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(state, 0);
  EXPECT_EQ(krrun.at(19), 'n');
  EXPECT_FALSE(std::filesystem::exists(temp + "/krxx2.log"));
  EXPECT_EQ(krtest::read_file(temp + "/krxx1.log"), "not ours\n");
}

TEST_F(TemporaryLog, FailsWhenEveryNameIsTaken) {
  for (int i = 1; i <= 9; ++i) krtest::write_file(temp + "/krxx" + std::to_string(i) + ".log", "");
  for (int i = 10; i <= 99; ++i) krtest::write_file(temp + "/krx" + std::to_string(i) + ".log", "");
  for (int i = 100; i <= 200; ++i) krtest::write_file(temp + "/kr" + std::to_string(i) + ".log", "");
  std::string err;
  open_log(err);
  EXPECT_EQ(err, "E-Unable to open temporary log file");
  EXPECT_EQ(krrun.at(19), 'n');
}

// A temporary directory the run cannot write in: the user is told which
// file could not be made and in which directory.
TEST_F(TemporaryLog, FailureNamesTheFileAndTheDirectory) {
  std::filesystem::remove(temp);
  std::string err;
  const std::string out = krtest::capture([&] { krtlog("<a title>", err); });
  EXPECT_EQ(err, "E-Unable to open temporary log file");
  EXPECT_TRUE(krtest::has(out, "Unable to create the temporary log file '" + temp + "/krxx1.log'")) << out;
  EXPECT_TRUE(krtest::has(out, "in the directory '" + temp + "'")) << out;
  EXPECT_TRUE(krtest::has(out, "(IOSTAT value is")) << out;
}

TEST_F(TemporaryLog, CopyIntoTheLogFileStopsAtTheMarker) {
  std::string err;
  open_log(err);
  ASSERT_EQ(err, "");
  krtest::capture([&] { krto(" A line before the log file was chosen.", err); });
  // A line longer than the copy takes.
  fio::write_line(krtmpl.unit, std::string(1100, 'y'));
  int unit = 0;
  ASSERT_NO_FATAL_FAILURE(krtest::open_on_new_unit(unit, "run.log", "new"));
  const std::string tmpname = krtmpl.name;
  krplog(unit, err);
  ASSERT_EQ(err, "");
  EXPECT_FALSE(std::filesystem::exists(tmpname));
  EXPECT_EQ(krtmpl.unit, -1);
  fio::flush(unit);
  std::vector<std::string> log = krtest::lines(krtest::read_file("run.log"));
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0], " ");
  EXPECT_EQ(log[1].substr(0, 35), " This KORIMAT log file was created ");
  EXPECT_EQ(log[2], "  <a title>");
  EXPECT_EQ(log[3], " which accesses some of the routines in  the KORIMAT software release");
  EXPECT_EQ(log[4], "  <KORIMAT  Release 9.0-002  November 2005>");
  EXPECT_EQ(log[5], " ");
  EXPECT_EQ(log[6], "  A line before the log file was chosen.");
  EXPECT_EQ(log[7], std::string(1024, 'y'));
}

// A temporary log that the system refused a write to cannot be copied
// whole: krplog reports the write error, not an internal one.
TEST_F(TemporaryLog, AFailedTemporaryLogIsNotCopiedByKrplog) {
  std::string err;
  open_log(err);
  ASSERT_EQ(err, "");
  krtest::capture([&] { log_write_failed(krtmpl.unit, ENOSPC, err); });
  ASSERT_EQ(err, "E-WRITE ERROR");
  err.clear();
  int unit = 0;
  ASSERT_NO_FATAL_FAILURE(krtest::open_on_new_unit(unit, "run.log", "new"));
  const std::string out = krtest::capture([&] { krplog(unit, err); });
  EXPECT_EQ(err, "E-WRITE ERROR");
  EXPECT_FALSE(krtest::has(out, "internal program error")) << out;
}

TEST_F(TemporaryLog, SettingMustMatchTheSilentChoice) {
  std::string err;
  std::string out = krtest::capture([&] { krplog(70, err); });
  EXPECT_EQ(err, "E-Unexpected TLOGCH");
  EXPECT_NE(out.find("internal program error"), std::string::npos);

  err.clear();
  int state = 1;
  out = krtest::capture([&] { krtlg(state, 0, err); });
  EXPECT_EQ(err, "E-Unexpected TLOGCH");
  EXPECT_NE(out.find("internal program error"), std::string::npos);
}

TEST_F(TemporaryLog, KeptTemporaryLogStaysTheLog) {
  std::string err;
  open_log(err);
  int state = 1;
  krtlg(state, 1, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(krrun.at(19), 'b');
  EXPECT_EQ(krtmpl.kept, 1);
  EXPECT_TRUE(std::filesystem::exists(krtmpl.name));
}

TEST_F(TemporaryLog, LogFileGoesOnRecordInTheReportFile) {
  std::string err;
  open_log(err);
  int rpt = 0;
  ASSERT_NO_FATAL_FAILURE(krtest::open_on_new_unit(rpt, "run.rpt", "new"));
  krsrpt(1, rpt);
  int state = 1;
  krtlg(state, 1, err);
  EXPECT_EQ(err, "");
  fio::flush(rpt);
  EXPECT_EQ(krtest::read_file("run.rpt"), "Log file = " + krtmpl.name + "\n");
}

// A temporary log that the system refused a write to has been reported and
// is out of use: no log file is made from it (a write error, not an
// internal one; an earlier file of the log's name keeps its bytes), and
// when no log file is chosen it is removed as usual.
TEST_F(TemporaryLog, ATemporaryLogThatFailedIsNotCopied) {
  std::string err;
  open_log(err);
  ASSERT_EQ(err, "");
  const std::string tmpname = krtmpl.name;
  krtest::capture([&] { log_write_failed(krtmpl.unit, ENOSPC, err); });
  ASSERT_EQ(err, "E-WRITE ERROR");
  ASSERT_EQ(krrun.at(19), 'n');

  err.clear();
  krtest::write_file("run.log", "an earlier log\n");
  std::string out = krtest::capture([&] { name_statement_log("run.log", err); });
  EXPECT_EQ(err, "E-WRITE ERROR");
  EXPECT_FALSE(krtest::has(out, "internal program error")) << out;
  EXPECT_EQ(krtest::read_file("run.log"), "an earlier log\n");
  // Nor later, when the files named for later are made.
  err.clear();
  krtest::capture([&] { create_named_files(err); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(krtest::read_file("run.log"), "an earlier log\n");

  err.clear();
  int state = 1;
  out = krtest::capture([&] { krtlg(state, 0, err); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(state, 0);
  EXPECT_FALSE(std::filesystem::exists(tmpname));
  EXPECT_FALSE(log_failure().open);
  EXPECT_EQ(log_failure().status, ENOSPC);
}
