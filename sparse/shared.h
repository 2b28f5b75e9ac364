// The two words of the run driver's common blocks that the solve layer
// changes, and the model program's equation-name service it calls. They sit
// here, below the run driver, so that the solve layer can reach them; the
// run driver clears both words at the start of a run and reads them at its
// end.
#pragma once

#include <string>

namespace sparse {

// /dxwens/: equations found not satisfied very accurately over the run.
struct dxwens_t {
  int count = 0;  // word 1
  void reset() { *this = dxwens_t{}; }
};
extern dxwens_t dxwens;

// /fxsin1/: set to 1 when the left-hand-side matrix is singular.
struct fxsin1_t {
  int singular = 0;  // word 1
  void reset() { *this = fxsin1_t{}; }
};
extern fxsin1_t fxsin1;

// The name of equation eq (text and length). The model programs know no
// equation names: this routine sets nothing, so text and length keep what
// they held.
void kreqn1(int eq, std::string& text, int& length, std::string& err);

}  // namespace sparse
