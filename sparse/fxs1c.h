// Solving the factorised system for every column of one set of right-hand
// sides (the subtotal columns, then the cumulative column), and the
// up-to-three sets of cumulative solutions.
#pragma once

#include <string>
#include <string_view>

#include "sparse/solvedata.h"

namespace sparse {

// The switches of a solve (true when not 0).
struct SolveFlags {
  int refine = 0;  // iterative refinement
  int resid = 0;   // residual check
  int ma48 = 1;    // 1: 48 form, 0: 28 form
  int cpu = 0;     // CPU-time report
  int scale = 0;   // the matrix was scaled by rs and cs
};

// Solves columns 1..nsubt+1 of the set at cols (column-major, leading
// dimension ld, rows 1..n used); each column is replaced by its solution
// (of the unscaled system when scaling is on).
void fxs1c(int n, int ld, int nsubt, float* cols, const SolveFlags& fl, const Vec1<int>& opt,
           const Vec1<float>& rs, const Vec1<float>& cs, Factors& f, SolveWork& wk, MatrixFile& mf,
           std::string& err);

// The residual check of the unscaled system: the matrix entries and b are
// divided by their scale factors, the check made, and the entries scaled
// back (b stays divided).
void dxrsos(int n, MatrixFile& mf, int warn, std::string_view name, Factors& f, Vec1<float>& b,
            const Vec1<float>& x, Vec1<float>& r, Vec1<double>& sum, Vec1<float>& sumabs, Vec1<float>& maxv,
            int stats, int ma48, const Vec1<float>& rs, const Vec1<float>& cs, std::string& err);

// Up to three sets of cumulative solutions: set1 (ld1 x nsubtmax+1) and
// planes 2 and 3 of set23 (ld2 x nsubtmax+1 x 3). Set 2 is solved when
// ctl1 and ctl2 are both 1 and nsets >= 2, set 3 when both are 1 and
// nsets >= 3.
void fxs3c(int n, int nsubt, int nsubtmax, kr::Arr<float>& set1, kr::Arr<float>& set23, int nsets, int ctl1,
           int ctl2, const SolveFlags& fl, const Vec1<int>& opt, const Vec1<float>& rs, const Vec1<float>& cs,
           Factors& f, SolveWork& wk, MatrixFile& mf, std::string& err);

}  // namespace sparse
