// The two words of the run driver's common blocks that the solve layer
// changes, and the model program's equation-name routine it calls. They sit
// here, below the run driver, so that the solve layer can reach them; the
// run driver clears both words at the start of a run and reads them at its
// end, and the program registers its routine before its passes.
#pragma once

#include <string>

#include "services/run_state.h"

namespace sparse {

// /dxwens/: equations found not satisfied very accurately over the run.
struct dxwens_t {
  int count = 0;  // word 1
  void reset() { services::reset_to_start(*this); }
};
extern dxwens_t dxwens;

// /fxsin1/: set to 1 when the left-hand-side matrix is singular.
struct fxsin1_t {
  int singular = 0;  // word 1
  void reset() { services::reset_to_start(*this); }
};
extern fxsin1_t fxsin1;

// The model program's routine that gives the name of equation eq (text and
// length), registered by the program (none until then).
using EquationNameProc = void (*)(int eq, std::string& text, int& length, std::string& err);
struct fxeqnm_t {
  EquationNameProc kreqn1 = nullptr;
  void reset() { services::reset_to_start(*this); }
};
extern fxeqnm_t fxeqnm;

// The name of equation eq (text and length) from the program's routine;
// without one, and with the routines of these programs, text and length
// keep what they held.
void kreqn1(int eq, std::string& text, int& length, std::string& err);

}  // namespace sparse
