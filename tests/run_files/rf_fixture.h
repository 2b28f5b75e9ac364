// Shared helpers of the run-file tests: a Command file written in the test's
// directory and read into the statement store as a run reads it.
#pragma once

#include <string>

#include "tables/krcm.h"

namespace rftest {

// Writes text to name and reads it with the counting and the storing pass
// into tables::krcm; err receives the reader's error. method_path widens the
// "method" statement to accept "path".
tables::krcm_t& load_cmf(const std::string& text, std::string& err, int method_path = 0,
                         const std::string& name = "run.cmf");

}  // namespace rftest
