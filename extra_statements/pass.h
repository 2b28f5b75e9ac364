// The beginning of the extra-statement pass: the checker state, the work
// files, and the refusal of extra statements in a program made without
// support for them.
#pragma once

#include <string>

#include "tables/krcm.h"

namespace extra_statements {

// Takes the INF unit from the unit table, copies the element-name file unit
// (0: none), keeps the token list in memory, sets SEMCHK, the no-errors
// flag and both Postsim letters ("n"), and opens the EXS and INF files.
void fxpbeg(int elfun, int& exsun, bool& exsopn, bool& infopn, std::string& err);

// When the program does not allow extra statements and cm holds one: the
// refusal lines, the INF file deleted, and "E-Extra statements not allowed".
void fxpnxs(bool allowed, const tables::krcm_t& cm, bool& infopn, std::string& err);

}  // namespace extra_statements
