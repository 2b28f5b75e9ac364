// The sparse LU package under the solve layer: factorisation and solves of a
// square sparse system, in two forms ("48" and "28"), done by UMFPACK in
// double precision on the single-precision data of the run.
//
// What the solve layer relies on, and what this layer guarantees:
//
// Factorising (done once before any solve; the solve layer never calls it):
// - lu48_factorise takes the matrix as N, NE and NE triples (value, row,
//   column; rows and columns 1..N; repeated pairs are summed) and fills
//     A(1..NE), ROW(1..NE): the original entries, column by column in the
//       order of the factor columns, ROW holding the row *position* in the
//       permuted order. LA is set to NE.
//     KEEP(1..N): the position of original row i in the permuted order.
//     KEEP(N+1..2N): the original column of factor column j.
//     KEEP(2N+1..4N): not used (0).
//     KEEP(4N+1..5N+1) and KEEP(5N+2..6N+2): two sets of start positions.
//       The entries of factor column j lie at KEEP(4N+j)..KEEP(4N+j+1)-1 and
//       at KEEP(5N+1+j)..KEEP(5N+2+j)-1 (the first range holds the entries
//       on and below the diagonal of the permuted matrix, the second those
//       above it).
//     KEEP(6N+3): the handle of the factors held by this layer.
//   KEEP needs 6N+3 words. INFO(1) is the status: 0 success, -4 the matrix
//   is structurally singular (INFO(10) its structural rank; the step to
//   report is "ma48a"), 2 numerically singular (INFO(5) the numerical rank;
//   the step to report is "ma48b"), -10 a failure inside the package (out
//   of memory, say; INFO(2) holds the package's own status). which receives
//   the step whose status INFO(1) is.
// - lu28_factorise takes the same triples and fills, with p = LICN - NE + 1:
//   A(p..p+NE-1) and ICN(p..p+NE-1) the values and columns, IRN(1..NE) the
//   rows, in the order given (the copy the residual check reads); the
//   positions before p are not used. The keep array needs 5N+1 words; word
//   5N+1 is the handle. IFLAG: 0 success, -1 structurally singular, -2
//   numerically singular, -10 a failure inside the package.
//
// Solving (the calls of the solve layer):
// - ma48c(M, N, TRANS, JOB, LA, A, ROW, KEEP, CNTL, ICNTL, RHS, X, ERROR, W,
//   IW, INFO) solves A x = RHS (TRANS 0) or the transposed system (TRANS not
//   0) with the factors named by KEEP. JOB 1 and 2: one solve. JOB 3 and 4:
//   the package refines the solution itself, at most ICNTL(9) steps,
//   writes " [Number of iterations in MA48C was %i.]", ERROR(1..2) the two
//   backward-error estimates; INFO(1) = -8 when the refinement used every
//   step and the backward error is still above the square root of the
//   double-precision epsilon. X receives the solution rounded to single
//   precision; RHS, A, ROW, CNTL, W and IW are not read or changed.
//   INFO(1): 0 success, -8 as above, -1 M or N wrong for the factors, -6
//   JOB outside 1..4, -10 a failure inside the package (out of memory, lost
//   factors; INFO(2) its own status). It never stops the process.
// - ma28c(N, A, LICN, ICN, IKEEP, RHS, W, MTYPE, status) overwrites RHS with
//   the solution of A x = RHS (MTYPE 1) or of the transposed system
//   (otherwise). status: 0, or -1/-10 as INFO(1) of ma48c.
// - The refinement words of the 28 form live in ma28h (the words the solve
//   layer reads and sets); nothing here changes them.
// - lu_release frees the factors named by a handle; lu_release_all (and
//   lu_store.reset()) frees all of them.
#pragma once

#include <string>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace sparse {

using kr::Vec1;

// The four words of the refinement common block of the 28 form that the
// solve layer uses.
struct ma28h_t {
  float maxcor = 0.0f;  // word 5: largest absolute correction of the last refinement step
  int itmax = 0;        // word 9: refinement limit
  int itacc = 0;        // word 10: number of refinement steps accepted
  int start = 0;        // word 12: 1 when x already holds start values
  void reset() { services::reset_to_start(*this); }
};
extern ma28h_t ma28h;

// Statuses of the layer beyond the ones of each form.
constexpr int kLuBadOrder = -1;         // order wrong for the factors
constexpr int kLuBadJob = -6;           // JOB outside 1..4
constexpr int kLuNotConverged = -8;     // refinement did not converge
constexpr int kLuStructSingular48 = -4; // structurally singular (48 form)
constexpr int kLuNumSingular48 = 2;     // numerically singular (48 form)
constexpr int kLuPackageFailure = -10;  // failure inside the package

// Number of words of KEEP (48 form) and of the keep array (28 form).
inline long keep48_size(int n) { return 6L * n + 3; }
inline long keep28_size(int n) { return 5L * n + 1; }

// Factorises the matrix given as ne triples in the 48 form (a, irn and keep as
// described above, the factors held under a handle in keep); info(1) is 0 or a
// status, and which names the stage that gave it.
void lu48_factorise(int n, int ne, const Vec1<float>& val, const Vec1<int>& row, const Vec1<int>& col,
                    Vec1<float>& a, Vec1<int>& irn, int& la, Vec1<int>& keep, Vec1<int>& info,
                    std::string& which);
// The same in the 28 form (entries placed in a, icn and irn, the handle in
// ikeep); iflag 0, -1 structurally or -2 numerically singular, or a status.
void lu28_factorise(int n, int ne, const Vec1<float>& val, const Vec1<int>& row, const Vec1<int>& col,
                    Vec1<float>& a, int licn, Vec1<int>& icn, Vec1<int>& irn, Vec1<int>& ikeep,
                    int& iflag);

// Solves with the factors of keep (the transposed system when trans is set)
// for rhs into x; jobs 3 and 4 refine up to icntl(9) steps and give the error
// estimates; info(1) is 0 or a status.
void ma48c(int m, int n, int trans, int job, int la, const Vec1<float>& a, const Vec1<int>& irn,
           const Vec1<int>& keep, const Vec1<float>& cntl, const Vec1<int>& icntl, const Vec1<float>& rhs,
           Vec1<float>& x, Vec1<float>& error, Vec1<float>& w, Vec1<int>& iw, Vec1<int>& info);
// Solves with the factors of ikeep (mtype 1 the system, else its transpose),
// rhs becoming the solution; status 0 or a status of this layer.
void ma28c(int n, const Vec1<float>& a, int licn, const Vec1<int>& icn, const Vec1<int>& ikeep,
           Vec1<float>& rhs, Vec1<float>& w, int mtype, int& status);

// Frees the factors of one handle, or of every handle.
void lu_release(int handle);
void lu_release_all();

// The factors held by the layer, by handle; reset() frees them all.
struct lu_store_t {
  void reset() { lu_release_all(); }
};
extern lu_store_t lu_store;

// The part of BLAS the solve layer uses (single precision).
int blas_isamax(int n, const float* x);
void blas_saxpy(int n, float alpha, const float* x, float* y);

}  // namespace sparse
