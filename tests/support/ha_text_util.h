// Opening text data files for the tests of the text-file routines.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "kr_test.h"
#include "services/fio.h"

namespace txtest {

// Opens a formatted file on unit: "replace" for writing, "old" for reading.
inline void open_text(int unit, const std::string& name, const char* status) {
  services::fio::OpenSpec s;
  s.name = name;
  s.form = services::fio::Form::formatted;
  s.status = status;
  ASSERT_EQ(services::fio::open(unit, s), 0) << name;
}

// Opens the always-full device for writing; false where there is none.
inline bool open_full_device(int unit) {
  services::fio::OpenSpec s;
  s.name = "/dev/full";
  s.form = services::fio::Form::formatted;
  s.status = "old";
  return services::fio::open(unit, s) == 0;
}

// The fixture of the text-file tests that work on one unit: a clean run
// state in a fresh temporary directory, an Error text, and the opener.
template <int Unit>
class TextFileTest : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  std::string err;
  void open_text(const std::string& name, const char* status) { txtest::open_text(Unit, name, status); }
};

}  // namespace txtest
