// Arithmetic problems: the processor's floating-point exception flags are read
// and cleared around each formula; a problem found is reported with where it
// happened, counted, and made an error or a warning as the run chose.
#pragma once

#include <cfenv>
#include <string>
#include <string_view>

#include "services/run_state.h"

namespace services {

// The arithmetic-problem record of the run.
struct krapr_t {
  int fatal = 1;  // 1: problems are errors; 0: warnings
  int count = 0;  // problems found by krapw2 during the run
  void reset() { services::reset_to_start(*this); }
};
extern krapr_t krapr;

// The choice of the Command-file statement "arithmetic problems = fatal|warn ;"
// (1 fatal, 0 warn).
void krsapf(int fatal);

// Reads the overflow, division-by-zero and invalid-operation flags (and clears
// every flag when clear is 1). found is 1 when any of the three is raised;
// text gets the problem text, blank-padded or cut to text.size().
void kraprb(int clear, int& found, std::string& text, std::string& err);
// Checks and clears the flags; reports and records a problem in rec. result
// is 1 when the problem is an error.
void krapw2(std::string_view where1, std::string_view where2, krapr_t& rec, int& result,
            std::string& err);
// krapw2 with the run's record.
void kraprw(std::string_view where1, std::string_view where2, std::string& err);

// Keeps numeric work outside formulas from leaving flags behind: the flags as
// they were when the guard was made are restored when it goes.
class FpFlagsKept {
 public:
  FpFlagsKept() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
  ~FpFlagsKept() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
  FpFlagsKept(const FpFlagsKept&) = delete;
  FpFlagsKept& operator=(const FpFlagsKept&) = delete;

 private:
  std::fexcept_t saved_{};
};

}  // namespace services
