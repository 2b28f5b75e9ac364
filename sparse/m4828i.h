// One right-hand side solved with the factors of either package form and
// improved by iterative refinement, with the ill-conditioning test of the
// corrections.
#pragma once

#include <string>
#include <string_view>

#include "sparse/solvedata.h"

namespace sparse {

// Solves A x = wk.b (ma48 1: 48 form; 0: 28 form, where x holds start
// values when ma28h.start is 1). refine asks for refinement, test for the
// test of the corrections; opt elements 7, 10, 42 and 77 are flags.
void m4828i(int n, Factors& f, SolveWork& wk, Vec1<float>& x, MatrixFile& mf, std::string_view name, int test,
            int refine, int ma48, const Vec1<int>& opt, std::string& err);

// The count of bad refinement steps after one step: nothing added when one
// residual measure fell and the other stayed equal or both fell, otherwise
// one for each measure that did not fall.
int refine_nbad(int nbad, double sumres, double sumrs0, double maxres, double maxrs0);
// True when the correction d of a variable of value v is out of proportion
// to it (a sign of an ill-conditioned matrix).
bool correction_suspect(float v, float d);

// The status of a failed 28-form solve, reported and turned into an error.
void report_ma28c(int status, std::string& err);

}  // namespace sparse
