// A program run twice in one process on its example, as the whole-run fuzz
// targets run it: the main program from start-up to the end of the run, the
// end of the process turned into a return to the test. The start of the
// second run must leave nothing of the first: every output file and the
// terminal output are the same bytes both times, clock texts aside.
//
// Built once per program (KR_PROGRAM_HEADER, KR_PROGRAM_ENTRY): a run finds
// its Auxiliary files beside the running program, so each test program has
// its own program's files beside it.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "../clock_mask.h"
#include "driver/main_program.h"
#include "kr_test.h"
#include KR_PROGRAM_HEADER
#include "services/cmdline.h"
#include "services/run_end.h"

namespace {

namespace fs = std::filesystem;

// Thrown by the end of the process: the run is over.
struct Ended {
  int code;
};
[[noreturn]] void end_by_throw(int code) { throw Ended{code}; }

using modeltest::masked;

// What one run leaves: its exit code, its terminal output and every file of
// the directory.
struct Outcome {
  int code = -1;
  std::string terminal;
  std::map<std::string, std::string> files;
};

class RunTwice : public krtest::RunTest {
 protected:
  krtest::TempDir dir;

  void TearDown() override {
    // TEMP as it was before the first run: set to its value, or unset.
    if (saved_temp_ && old_temp_) setenv("TEMP", old_temp_->c_str(), 1);
    else if (saved_temp_) unsetenv("TEMP");
    krtest::RunTest::TearDown();
  }

  // The example's files, in place of whatever the directory holds.
  void fresh_directory(const std::string& program) {
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    fs::create_directory(dir.file("tmp"));
    for (const auto& e : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/" + program))
      fs::copy_file(e.path(), dir.file(e.path().filename().string()));
  }

  // One run of the program in this process on a fresh copy of its example.
  Outcome run(const driver::ProgramEntry& entry) {
    fresh_directory(entry.root);
    if (!saved_temp_) {
      const char* t = std::getenv("TEMP");
      if (t != nullptr) old_temp_ = t;
      saved_temp_ = true;
    }
    setenv("TEMP", dir.file("tmp").c_str(), 1);
    Outcome o;
    o.terminal = krtest::capture([&] {
      services::krbas1.given_args = std::vector<std::string>{"-cmf", "run.cmf"};
      services::set_process_end(&end_by_throw);
      try {
        driver::fxprog(entry);
      } catch (const Ended& e) {
        o.code = e.code;
      }
    });
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      if (e.is_regular_file()) o.files[fs::relative(e.path(), dir.path()).string()] = krtest::read_file(e.path().string());
    return o;
  }

  void expect_same(const Outcome& first, const Outcome& second) {
    EXPECT_EQ(first.code, 0) << first.terminal;
    EXPECT_EQ(second.code, first.code);
    EXPECT_EQ(masked(second.terminal), masked(first.terminal));
    ASSERT_GT(first.files.size(), 3u);
    for (const auto& [name, bytes] : first.files) {
      const auto it = second.files.find(name);
      ASSERT_NE(it, second.files.end()) << name << " only after the first run";
      EXPECT_EQ(it->second.size(), bytes.size()) << name;
      EXPECT_TRUE(masked(it->second) == masked(bytes)) << name << " differs";
    }
    EXPECT_EQ(second.files.size(), first.files.size());
  }

 private:
  bool saved_temp_ = false;
  std::optional<std::string> old_temp_;  // unset when TEMP was not set
};

TEST_F(RunTwice, GivesTheSameOutputsTheSecondTime) {
  const driver::ProgramEntry entry = KR_PROGRAM_ENTRY();
  const Outcome first = run(entry);
  const Outcome second = run(entry);
  expect_same(first, second);
}

}  // namespace
