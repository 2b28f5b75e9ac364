// Two services of the pass loop of a simulation: the choice, before each
// pass, between the usual shocks and a Newton correction, with the number
// of further correction passes that lengthen the cycle (fxnewt); and the
// subtotal solution columns kept on the two work files ENSUN and PNSUN
// (fxceps).
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace driver {

// What fxnewt keeps between its calls: the cycle it last saw and the pass
// of its last step, with the last of the correction passes that step
// added. A correction pass belongs to its step: it adds no passes of its
// own, so every cycle ends.
struct fxnewt_t {
  int ksint = 0, kmstsl = 0;
  int step_pass = 0;        // KSTEPA of the last step
  int last_correction = 0;  // last pass of its corrections (step_pass when none)
  void reset() { services::reset_to_start(*this); }
};
extern fxnewt_t fxnewt_state;

// The pass state fxnewt reads.
struct NewtonPass {
  int extrnd = 0;       // the extrapolation cycle
  int has_equations = 0;
  int newton = 0;       // Newton's method is used
  int kstepa = 0;       // pass number within the cycle
  std::string_view method = "      ";
  int kmstsl = 0, nmstsl = 0;
  int ksint = 1, nsubint = 1;  // (nsubint is not read)
  int prelim = 0;
  int simulation = 0;
};

// choice_made, letter ('u' usual shocks, 'c' Newton correction, 'n' no
// choice) and count (further correction passes) are results; npass, the
// number of passes of the cycle, grows by count.
void fxnewt(const NewtonPass& p, int& choice_made, char& letter, int& count, int& npass, std::string& err);

// The subtotal columns: NSUBTO + 1 columns of ncomp values pass through
// pndsol (at least dpnd entries). In the first subinterval PNSUN gets zero
// columns; later ENSUN's columns are copied to it, tagged with the
// subinterval that produced them.
void fxceps(int dpnd, kr::Vec1<float>& pndsol, int ensun, int pnsun, int en_open, int pn_open, int ncomp,
            int nsubto, int autoacc, int nocopy, int ksint, std::string& err);

}  // namespace driver
