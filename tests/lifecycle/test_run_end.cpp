// The full end-of-run sequence reached from the lower layers: the message
// formatter of the core with an error pending, and the duplicate-header
// policy of the Header Array files at the end of the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kr_test.h"
#include "lifecycle_test.h"
#include "lifecycle/stop.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/run_end.h"
#include "services/settings.h"
#include "services/units.h"

namespace {

class RunEnd : public lctest::LifecycleTest {
 protected:
  void SetUp() override {
    lctest::LifecycleTest::SetUp();
    // As start-up does.
    services::set_run_end(&lifecycle::krstop);
  }
  void TearDown() override {
    services::set_run_end(nullptr);
    lctest::LifecycleTest::TearDown();
  }
};

TEST_F(RunEnd, FormatterWithPendingErrorEndsTheRunThroughTheFullSequence) {
  krtest::TempDir dir;
  const std::string path = dir.file("out.txt");
  // The run ends with its own error text, as the Report file shows.
  int report = 0;
  krtest::open_on_new_unit(report, "run.rpt", "replace");
  std::string err;
  int w = report;
  services::krunit("w80", w, err);
  ASSERT_EQ(err, "");
  services::krsrpt(1, report);
  EXPECT_EXIT(
      {
        std::freopen(path.c_str(), "w", stdout);
        std::string e = "E-Something failed";
        services::krtog('t', 0, "%r", "\\x", "\\x", "", "", "", 0, 0, 1.0f, 0.0f, e);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(krtest::read_file("run.rpt"), "Status = error\nError = E-Fatal error at start of KRTOG\n");
}

TEST_F(RunEnd, DuplicateHeadersReportedUnderWarnPolicy) {
  krtest::TempDir dir;
  char p = 'w', o = 'y';
  std::string err;
  services::krdphs('s', p, o, 0, err);
  ASSERT_EQ(err, "");
  EXPECT_EXIT(
      {
        if (!std::freopen("terminal.txt", "w", stdout)) std::_Exit(99);
        lifecycle::krstop("");
      },
      ::testing::ExitedWithCode(0), "");
  const std::string out = krtest::read_file("terminal.txt");
  EXPECT_NE(out.find(" %%WARNING. There have been duplicate headers on at least one file."), std::string::npos)
      << out;
  EXPECT_NE(out.find("Have been duplicate headers"), std::string::npos) << "the run ends with the warning\n" << out;
}

}  // namespace
