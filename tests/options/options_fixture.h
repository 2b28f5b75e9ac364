// The fixture of the options tests: a clean run in a fresh temporary
// directory, answers given at the terminal (standard input from a file) or
// from a Stored-input file, and what the routine wrote.
#pragma once

#include <functional>
#include <string>

#include "../services/input_support.h"
#include "header_array/ha_put7.h"
#include "kr_test.h"
#include "options/basic.h"
#include "services/cmdline.h"
#include "lifecycle/report.h"

namespace optest {

class OptionsTest : public krtest::RunTest {
 protected:
  krtest::TempDir dir;

  // Runs f with these answers at the terminal; returns what it wrote.
  std::string typed(const std::string& answers, const std::function<void()>& f) {
    krtest::write_file("typed.txt", answers);
    inputtest::StdinFrom in("typed.txt");
    return krtest::capture(f);
  }
  // Runs f with these answers on a Stored-input file (non-recovery mode).
  std::string stored(const std::string& answers, const std::function<void()>& f) {
    services::krsrec(0);
    inputtest::use_stored_input(answers);
    inputtest::StdinFrom in("/dev/null");
    return krtest::capture(f);
  }
};

// The number of units of the unit table in use.
int units_in_use();

}  // namespace optest
