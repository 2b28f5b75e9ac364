// A model program run as a real process on a copy of its example: the
// build's program beside its Auxiliary files, the example's data base and
// Command file in a temporary directory.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "ha_read.h"
#include "kr_test.h"
#include "run_process.h"

namespace modeltest {

class ProgramRun : public krtest::RunTest {
 protected:
  explicit ProgramRun(std::string program) : program_(std::move(program)) {}

  krtest::TempDir dir;
  std::string err;

  void SetUp() override {
    krtest::RunTest::SetUp();
    std::filesystem::create_directory(dir.file("tmp"));
    copy_example();
  }
  // The example's files, in place of whatever the directory holds.
  void copy_example() {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.is_regular_file()) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/" + program_))
      fs::copy_file(e.path(), dir.file(e.path().filename().string()));
  }
  drvtest::Outcome run() {
    return drvtest::run(std::string(KR_MODELS_DIR) + "/" + program_ + "/" + program_, {"-cmf", "run.cmf"},
                        dir.file("tmp"));
  }
  Arr get(const std::string& file, const std::string& header) {
    err.clear();
    Arr a = read_real(dir.file(file), header, err);
    EXPECT_EQ(err, "") << file << " " << header;
    return a;
  }

 private:
  std::string program_;
};

}  // namespace modeltest
