// The Command file held in memory statement by statement.
#pragma once

#include <string>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace tables {

// Statement k runs from cmch(cmst(k)) to cmch(cmen(k)); cmst(k) is made
// negative once the statement has been processed.
struct krcm_t {
  int MMCM = 0, MMCMCH = 0;
  int ncmst = 0;  // statements found by the Command-file reader
  bool allocated = false;
  kr::Vec1<int> cmst, cmen;
  kr::Vec1<char> cmch;
  void reset() { services::reset_to_start(*this); }
};
extern krcm_t krcm;

// Action "p" or "d"; nlines statements and nchars characters.
void kralcm(char action, int nlines, int nchars, std::string& err);

}  // namespace tables
