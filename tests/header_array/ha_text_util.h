// Opening text data files for the tests of the text-file routines.
#pragma once

#include <string>

#include <gtest/gtest.h>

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

}  // namespace txtest
