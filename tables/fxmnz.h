// The left-hand-side matrix store: three parallel arrays of triplets (row,
// value, column) of sizes MMNZ, MMNZ1, MMNZ2, allocated in several attempts.
#pragma once

#include <string>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace tables {

struct fxmnz_t {
  int MMNZ = 0, MMNZ1 = 0, MMNZ2 = 0;
  int NMNZRE = 0, NMNZF1 = 0, NMNZF2 = 0, NMNZF3 = 0;
  bool allocated = false;
  kr::Vec1<int> eqrow, eqcol;
  kr::Vec1<float> eqcoef;
  void reset() { services::reset_to_start(*this); }
};
extern fxmnz_t fxmnz;

// The sparse-solver settings that the growth procedures read and change:
// the compression setting ("no ", "yes" or "few"), the growth rate ("slow",
// "medium", "fast" or "veryfast"), and whether the original solver routines
// are in use. Set by the solver option statements of the Command file.
struct fxma48_t {
  std::string compress = "no ";
  std::string increase_rate = "fast    ";
  bool use_original = false;
  void reset() { services::reset_to_start(*this); }
};
extern fxma48_t fxma48;

// Action "p" allocates; "d" frees and allocates; "e" frees and tries 1.2,
// 1.1 and 1.05 times the sizes before the sizes themselves.
void allmnz2(char action, int n1, int n2, int n3, std::string& err);
// allmnz2 with the third size equal to the second.
void allmnz(char action, int n1, int n2, std::string& err);

}  // namespace tables
