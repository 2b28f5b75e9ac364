// Range checks of coefficient values: the check records of the statement
// file, and the test of every value against its bound.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run_files/stmt_records.h"

namespace engine {

// The run state a range check reads and changes.
struct RangeRun {
  int kpass = 1, kmstsl = 1, ksint = 1;  // pass counter, multi-step solution, subintervals begun
  bool aa = false;                       // automatic accuracy
  bool pass3 = false;                    // post-simulation pass 3
  double sublen = 1.0;                   // length of this subinterval as a fraction of the run
  float minsub = 0.0f;                   // minimum subinterval length
  char minfails = 's';                   // "s" stop, "c" continue at the minimum length
  // The range-test letters of the Command file. Updated and extrapolated
  // values: "u" updated only, "e" extrapolated only, "b" both, "n" no test,
  // "w" warnings only. Initial values: "y" test, "n" no test, "w" warnings
  // only.
  char range_test_updated = 'u';
  char range_test_initial = 'y';
  int rngok = 1;                         // cleared when a failure must stop the run
  int subok = 1;                         // cleared when the subinterval must be redone
};

// The range-check record read back (its bytes are written by
// run_files/stmt_records.h): "" when it is whole, else the internal error
// of a record cut short or of an argument count outside 0 to 7.
std::string_view range_check_parse(const std::vector<unsigned char>& bytes, run_files::RangeCheckRecord& r);

// Reads the next range-check record from unit (caller "fx": after its kind
// record "cv"), decides whether the check is due (from the pass and the
// range-test letters of run) and checks the values:
// "fx" the coefficient's own array, "pv" the real store (the coefficient's
// values from its store position).
void fxpcuv(std::string_view caller, int unit, std::span<const float> values, RangeRun& run, std::string& err);

// Tests every value of a coefficient (extents d) against the bound: op
// "GE", "GT", "LE" or "LT"; when "s" initial, "u" updated, "e" extrapolated
// values. sets: the argument sets (0 beyond the coefficient's arguments).
void fxcuv(std::string_view op, std::string_view bound, std::string_view name, int csno, char when,
           const std::array<int, 7>& d, const std::array<int, 7>& sets, std::span<const float> values, RangeRun& run,
           std::string& err);

}  // namespace engine
