// Helpers of the line-reading tests: text files open on units, standard
// input taken from a file, and a fixture that runs each test in a fresh
// temporary directory.
#pragma once

#include <cstdio>
#include <string>

#include "kr_test.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"

namespace inputtest {

// Writes the bytes to a file and opens it (formatted, read-write) on a unit
// handed out by the unit table.
inline int open_text(const std::string& name, const std::string& bytes) {
  krtest::write_file(name, bytes);
  int unit = 0;
  std::string err;
  services::krunit("new", unit, err);
  EXPECT_EQ(err, "");
  services::fio::OpenSpec spec;
  spec.name = name;
  spec.status = "old";
  EXPECT_EQ(services::fio::open(unit, spec), 0);
  return unit;
}

// Takes answers from a Stored-input file holding these bytes (mode "u" or
// "a"); returns its unit.
inline int use_stored_input(const std::string& bytes, char mode = 'u', const std::string& name = "answers.sti") {
  int unit = open_text(name, bytes);
  std::string err;
  services::krssti(mode, unit, err);
  EXPECT_EQ(err, "");
  return unit;
}

// Starts the run afresh as a batch run (a bad answer is not asked for
// again) that takes its answers from a Stored-input file holding these bytes.
inline void batch_run_with_answers(const std::string& bytes) {
  krtest::reset_run_state();
  services::krsrec(0);
  use_stored_input(bytes);
}

// Standard input read from a path (a file, or a directory to make every read
// fail) for the life of the object; afterwards it reads from /dev/null.
class StdinFrom {
 public:
  explicit StdinFrom(const std::string& path) { EXPECT_NE(std::freopen(path.c_str(), "r", stdin), nullptr); }
  ~StdinFrom() {
    std::freopen("/dev/null", "r", stdin);
    std::clearerr(stdin);
  }
};

// A clean run state in a fresh temporary directory.
class InputTest : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
};

}  // namespace inputtest
