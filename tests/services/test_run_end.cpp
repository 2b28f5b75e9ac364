// The end of a run as the core knows it: the minimal end, and the hook through
// which start-up installs the full end-of-run sequence.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kr_test.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/output.h"
#include "services/run_end.h"

namespace {

class CoreRunEnd : public krtest::RunTest {
 protected:
  void TearDown() override {
    services::set_run_end(nullptr);
    krtest::RunTest::TearDown();
  }
};

// An installed sequence that leaves the Error text it was given in a file.
void note_and_exit(std::string err) {
  std::ofstream("ended.txt") << err;
  std::_Exit(7);
}

TEST_F(CoreRunEnd, MinimalEndWritesTheVerdictClosesFilesAndSetsTheExitCode) {
  krtest::TempDir dir;
  struct Case {
    const char* err;
    int code;
    const char* verdict;
  };
  const Case cases[] = {
      {"E-Broken", 1, "  (The program terminated with an error.)"},
      {"W-Only a warning", 0, "  (The program has completed without error.)"},
      {" ", 0, "  (The program has completed without error.)"},
  };
  for (const Case& c : cases) {
    int unit = 0;
    krtest::open_on_new_unit(unit, "data.txt", "replace");
    EXPECT_EXIT(
        {
          if (!std::freopen("terminal.txt", "w", stdout)) std::_Exit(99);
          services::krtowe('f', unit, 'x', "last line");
          services::end_run(c.err);
        },
        ::testing::ExitedWithCode(c.code), "");
    services::fio::close(unit);
    const auto out = krtest::lines(krtest::read_file("terminal.txt"));
    ASSERT_EQ(out.size(), 3u) << c.err;
    EXPECT_EQ(out[1], c.verdict);
    // The file was closed with what had been written to it.
    EXPECT_NE(krtest::read_file("data.txt").find("last line"), std::string::npos) << c.err;
  }
}

TEST_F(CoreRunEnd, FormatterEndsTheRunThroughTheInstalledSequence) {
  krtest::TempDir dir;
  EXPECT_EQ(services::run_end_step(), nullptr);
  services::set_run_end(&note_and_exit);
  EXPECT_EXIT(
      {
        if (!std::freopen("terminal.txt", "w", stdout)) std::_Exit(99);
        std::string err = "E-Something failed";
        services::krto1("Found %i items.", "", 3, err);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(krtest::read_file("ended.txt"), "E-Fatal error at start of KRTOG");
}

}  // namespace
