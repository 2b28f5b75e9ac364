// A model program run as a real process on a copy of its example: the
// build's program beside its Auxiliary files, the example's data base and
// Command file in a temporary directory.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "../run_files/ax_fixture.h"
#include "ha_read.h"
#include "header_array/ha_write2d.h"
#include "kr_test.h"
#include "lifecycle/openfile.h"
#include "run_process.h"
#include "services/fio.h"
#include "services/units.h"

namespace modeltest {

// Runs the program as a process on a copy of its example in dir, with the
// lines `extra` added to its Command file; spoil, when given, changes the
// copy first.
inline drvtest::Outcome run_example(const krtest::TempDir& dir, const std::string& program, const std::string& extra,
                                    const std::function<void()>& spoil = nullptr) {
  std::filesystem::create_directory(dir.file("tmp"));
  for (const auto& e : std::filesystem::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/" + program))
    std::filesystem::copy_file(e.path(), dir.file(e.path().filename().string()));
  if (spoil) spoil();
  krtest::write_file(dir.file("run.cmf"), krtest::read_file(dir.file("run.cmf")) + extra);
  return drvtest::run(std::string(KR_MODELS_DIR) + "/" + program + "/" + program, {"-cmf", "run.cmf"},
                      dir.file("tmp"));
}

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
  // The header of basedata.har replaced by a real matrix of the same shape.
  void replace_matrix(const std::string& header, const std::vector<float>& v, int rows, int cols) {
    replace_with(header, [&](int unit, std::string& e) {
      header_array::putrm(unit, kr::pad(header, 4), v, rows, cols, rows, cols, "changed", e);
    });
  }
  // The header of basedata.har replaced by what put writes.
  void replace_with(const std::string& header, const std::function<void(int, std::string&)>& put) {
    const std::string with = dir.file("with.har");
    int unit = 0, ok = 0;
    std::string e;
    services::krunit("new", unit, e);
    lifecycle::opflpn(unit, with, "new", "header", ok, e);
    krtest::capture([&] { put(unit, e); });
    services::fio::close(unit);
    services::krunit("end", unit, e);
    ASSERT_EQ(e, "");
    axtest::replace_header(dir.file("basedata.har"), kr::pad(header, 4), with);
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
