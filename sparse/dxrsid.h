// The residual check of a solution of the linear system: residuals, the
// warnings about equations not satisfied very accurately, and statistics.
#pragma once

#include <string>
#include <string_view>

#include "sparse/solvedata.h"

namespace sparse {

// Residual r = b - A x of solution x, with the matrix taken from the 48
// form (ma48 set; transposed when f.trans is set), the matrix file or the
// 28-form copy in memory. sum, sumabs and maxv are work arrays of length n.
// With warn set, equations not satisfied very accurately are warned about
// and counted in /dxwens/; with stats also set, residual statistics follow.
void dxrsid(int n, MatrixFile& mf, int warn, std::string_view name, const Factors& f, const Vec1<float>& b,
            const Vec1<float>& x, Vec1<float>& r, Vec1<double>& sum, Vec1<float>& sumabs, Vec1<float>& maxv,
            int stats, int ma48, std::string& err);

}  // namespace sparse
