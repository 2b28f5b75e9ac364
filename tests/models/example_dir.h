// A temporary directory that holds a copy of a program's example, and the
// program run there as a real process (what the tests look for in such a
// run is in run_checks.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kr_test.h"
#include "run_process.h"
#include "run_checks.h"

namespace modeltest {

class ExampleDir : public krtest::RunTest {
 protected:
  krtest::TempDir dir;

  // The files of the program's example (those `keep` takes, every one
  // without it) in place of whatever the directory holds, beside an empty
  // tmp/ for the run's temporary files.
  void example(const std::string& program, const std::function<bool(const std::filesystem::path&)>& keep = nullptr) {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    fs::create_directory(dir.file("tmp"));
    for (const auto& e : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/" + program))
      if (!keep || keep(e.path())) fs::copy_file(e.path(), dir.file(e.path().filename().string()));
  }
  // The program run in the directory (or in its folder `folder`) with the
  // arguments, its standard input taken from the file `input`, within the
  // limits.
  drvtest::Outcome run(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input = "/dev/null", const drvtest::Limits& limits = {},
                       const std::string& folder = "") {
    return drvtest::run(std::string(KR_MODELS_DIR) + "/" + program + "/" + program, args, dir.file("tmp"), input,
                        limits, folder);
  }
  // Every file of the directory and its bytes (tmp/ left out).
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> f;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.is_regular_file()) f[e.path().filename().string()] = krtest::read_file(e.path().string());
    return f;
  }
};

}  // namespace modeltest
