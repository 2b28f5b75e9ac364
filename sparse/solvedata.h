// The data that the solve layer passes from its entry down to the residual
// check unchanged: the factor data and arrays of the package, the matrix
// file, and the work vectors of one system.
#pragma once

#include <string>

#include "services/kr_types.h"

namespace sparse {

using kr::Vec1;

// The factor data and control and information arrays of the package (see
// package.h for the layout of each form).
struct Factors {
  Vec1<float> a;        // value array
  Vec1<int> icn;        // column-index array (28 form)
  Vec1<int> irn;        // integer array holding the row-index array
  long irn_start = 1;   // position in irn of the row-index array's first word
  Vec1<int> keep;       // KEEP (48 form) or the keep array (28 form)
  int la = 0;           // length of A (48 form)
  int licn = 0;         // the two array lengths of the 28 form
  int lirn = 0;
  Vec1<float> cntl = Vec1<float>(10);
  Vec1<int> icntl = Vec1<int>(20);
  Vec1<float> error = Vec1<float>(3);
  Vec1<int> iw;
  Vec1<int> info = Vec1<int>(20);
  int trans = 0;        // transpose flag
  // Word k of the row-index array.
  int row(long k) const { return irn(irn_start + k - 1); }
};

// The unfactorised matrix as the 28 form keeps it: in A and ICN from
// position p with NZ entries, or on a file.
struct MatrixFile {
  int p = 1;                    // start position in A and ICN
  int nz = 0;                   // entry count (read back from a positioned file)
  int on_file = 0;              // the entries are on the file, not in memory
  int unit = 0;                 // unit of the matrix file
  int position = 0;             // look for the header before the count record
  std::string header = "    ";  // 4 characters
};

// Work vectors of one system, all of length N.
struct SolveWork {
  Vec1<float> b, r, y, w, rhs;
  Vec1<double> sum;
  explicit SolveWork(int n) : b(n), r(n), y(n), w(n), rhs(n), sum(n) {}
};

}  // namespace sparse
