// The extra-statement pass: the checker state, the work files, the walk
// over the Command file's extra statements, and the refusal of extra
// statements in a program made without support for them.
#pragma once

#include <string>

#include "services/run_state.h"
#include "tables/krcm.h"

namespace extra_statements {

// What the run driver keeps of the pass for the passes of the calculation:
// whether the EXS file holds records to read back. (Its unit and opened
// flag are the run's file words 26.)
struct exsrun_t {
  bool has_records = false;
  void reset() { services::reset_to_start(*this); }
};
extern exsrun_t exsrun;

// Takes the INF unit from the unit table, copies the element-name file unit
// (0: none), keeps the token list in memory, sets SEMCHK, the no-errors
// flag and both Postsim letters ("n"), and opens the EXS and INF files.
// It is the first step of the pass: on a failure it writes no traceback
// line of its own, which is the pass's (fxpeac) to write.
void fxpbeg(int elfun, int& exsun, bool& exsopn, bool& infopn, std::string& err);

// When the program does not allow extra statements and cm holds one: the
// refusal lines, the INF file deleted, and "E-Extra statements not allowed".
void fxpnxs(bool allowed, const tables::krcm_t& cm, bool& infopn, std::string& err);

// The pass. Walks the statements of cm in order and hands each extra
// statement to its driver, which checks it, enters it in the tables
// (tables::pvinc5; the statement table gets one entry per statement) and
// writes its records to the EXS file. Errors in statements are reported and
// counted; the pass then stops the run once, at its end, with "E-Errors
// found in "extra" statements on Command file". exsopn and exshas must be
// false on entry; exsun, exsopn and exshas tell the caller where the EXS
// file is, that it is open, and whether it holds records (then it is
// positioned at its start). ndisp is the number of DISPLAY statements, in
// (the model's) and out (with the extra ones). elfun is the unit of the
// element-name file; new elements go after tables::pvinc3.TPSTEL.
void fxpeac(int& exsun, bool& exsopn, bool& exshas, bool allowed, const tables::krcm_t& cm, int elfun, int& ndisp,
            std::string& err);

}  // namespace extra_statements
