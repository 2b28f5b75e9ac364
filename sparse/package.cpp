/*
 * Turns triples into factors held in a table inside this layer and solves with them later. Both
 * factorise routines go through factorise, store the result with keep_handle and write the handle
 * into the last word of their keep array. ma48c and ma28c read that word back, look the factors up
 * with find and call solve. The caller's single-precision data is widened to double on the way in
 * and solutions are rounded on the way out. Factorising must come first, and a handle is good only
 * until lu_release or lu_release_all frees it.
 */
#include "sparse/package.h"

#include <dlfcn.h>
#include <suitesparse/btf.h>
#include <suitesparse/umfpack.h>

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "services/arith.h"
#include "services/errors.h"
#include "services/message.h"

extern "C" {
// Fortran calling convention: every argument goes by pointer, scalars included, which is why the
// wrappers at the end take addresses of locals.
int isamax_(const int* n, const float* x, const int* incx);
void saxpy_(const int* n, const float* alpha, const float* x, const int* incx, float* y, const int* incy);
}

namespace sparse {

ma28h_t ma28h;
lu_store_t lu_store;

namespace {

// The package's entry points, looked up in its libraries when a
// factorisation is first asked for: a run that never factorises does not
// load the package and the libraries it needs at every start. Null when a
// library or an entry point is missing; the factorisation then fails as a
// failure inside the package.
struct Entries {
  decltype(&umfpack_di_defaults) defaults;
  decltype(&umfpack_di_triplet_to_col) triplet_to_col;
  decltype(&umfpack_di_symbolic) symbolic;
  decltype(&umfpack_di_numeric) numeric;
  decltype(&umfpack_di_free_symbolic) free_symbolic;
  decltype(&umfpack_di_free_numeric) free_numeric;
  decltype(&umfpack_di_solve) solve;
  decltype(&umfpack_di_get_numeric) get_numeric;
  decltype(&btf_maxtrans) maxtrans;
};

// A null lib gives a null entry point, so a library that did not open fails here in the same way
// as a missing name.
template <class F>
bool look_up(void* lib, const char* name, F& f) {
  f = lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
  return f != nullptr;
}

const Entries* load_entries() {
  static Entries e;
  // RTLD_NOW binds all symbols at load, so an unresolved dependency shows up here as a null handle
  // and not in the middle of a solve. The libraries are never closed, since the stored pointers
  // must stay valid for the whole run.
  void* umf = dlopen(KR_UMFPACK_SONAME, RTLD_NOW | RTLD_LOCAL);
  void* btf = dlopen(KR_BTF_SONAME, RTLD_NOW | RTLD_LOCAL);
  const bool all = look_up(umf, "umfpack_di_defaults", e.defaults) &&
                   look_up(umf, "umfpack_di_triplet_to_col", e.triplet_to_col) &&
                   look_up(umf, "umfpack_di_symbolic", e.symbolic) && look_up(umf, "umfpack_di_numeric", e.numeric) &&
                   look_up(umf, "umfpack_di_free_symbolic", e.free_symbolic) &&
                   look_up(umf, "umfpack_di_free_numeric", e.free_numeric) &&
                   look_up(umf, "umfpack_di_solve", e.solve) &&
                   look_up(umf, "umfpack_di_get_numeric", e.get_numeric) && look_up(btf, "btf_maxtrans", e.maxtrans);
  return all ? &e : nullptr;
}

const Entries* entries() {
  // The static initialiser runs once, so a null result is remembered too and a failed load is not
  // tried again.
  static const Entries* e = load_entries();
  return e;
}

// One factorisation: the matrix in compressed columns (double) and the
// package's numeric factors.
struct Lu {
  int n = 0;
  // The matrix stays beside its factors because each solve hands it to the package again, which
  // needs it for refinement.
  std::vector<int> ap, ai;
  std::vector<double> ax;
  void* numeric = nullptr;
  // The destructor owns numeric. Reading entries() unchecked is fine, as numeric is only set after
  // the entry points were found.
  ~Lu() {
    if (numeric) entries()->free_numeric(&numeric);
  }
};

// Handle h lives at index h - 1. Releasing one handle empties its slot without removing it, so the
// other handles keep their meaning. Clearing the table restarts the numbering at 1, so handles
// from before must not be used afterwards.
std::vector<std::unique_ptr<Lu>> held;

// Null for a handle out of range and also for one already released, whose slot is empty.
Lu* find(long handle) {
  if (handle < 1 || handle > long(held.size())) return nullptr;
  return held[std::size_t(handle - 1)].get();
}

// Statuses of a factorisation common to both forms.
enum class Fact { ok, structural, numerical, failure };

// Builds the compressed columns from the triples and factorises them.
// rank gets the structural rank (structural) or the number of nonzero
// pivots (numerical); pkg the package's own status on a failure.
Fact factorise(int n, int ne, const Vec1<float>& val, const Vec1<int>& row, const Vec1<int>& col,
               std::unique_ptr<Lu>& lu, int& rank, int& pkg) {
  rank = 0;
  pkg = 0;
  if (n < 1 || ne < 0) return Fact::failure;
  const Entries* umf = entries();
  if (!umf) {
    pkg = UMFPACK_ERROR_internal_error;
    return Fact::failure;
  }
  // Running out of memory in the vectors must come back as a status, so bad_alloc is caught here
  // and given the package's own out-of-memory code.
  try {
    lu = std::make_unique<Lu>();
    lu->n = n;
    // The extra element keeps the arrays from being empty when ne is 0, so that data() does not
    // hand the package a null pointer.
    std::vector<int> ti(std::size_t(ne) + 1), tj(std::size_t(ne) + 1);
    std::vector<double> tx(std::size_t(ne) + 1);
    for (int k = 1; k <= ne; ++k) {
      // Indices are checked before the shift from 1-based to 0-based. A bad one gives failure with
      // pkg still 0, since the package was not called.
      if (row(k) < 1 || row(k) > n || col(k) < 1 || col(k) > n) return Fact::failure;
      ti[std::size_t(k - 1)] = row(k) - 1;
      tj[std::size_t(k - 1)] = col(k) - 1;
      tx[std::size_t(k - 1)] = double(val(k));
    }
    lu->ap.assign(std::size_t(n) + 1, 0);
    lu->ai.assign(std::size_t(ne) + 1, 0);
    lu->ax.assign(std::size_t(ne) + 1, 0.0);
    // Repeated pairs are summed here, so the columns may hold fewer than ne entries; ap[n] has the
    // real count.
    pkg = umf->triplet_to_col(n, n, ne, ti.data(), tj.data(), tx.data(), lu->ap.data(), lu->ai.data(),
                              lu->ax.data(), nullptr);
    if (pkg != UMFPACK_OK) return Fact::failure;
    std::vector<int> match(static_cast<std::size_t>(n)), work(5 * std::size_t(n));
    double done = 0.0;
    // A maximum matching of rows to columns gives the structural rank; the 0.0 sets no work limit.
    // A 3 by 3 matrix with one empty column matches at most 2, so it is reported as structural
    // before any numeric work.
    rank = umf->maxtrans(n, n, lu->ap.data(), lu->ai.data(), 0.0, &done, match.data(), work.data());
    if (rank < n) return Fact::structural;
    double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
    umf->defaults(control);
    void* symbolic = nullptr;
    pkg = umf->symbolic(n, n, lu->ap.data(), lu->ai.data(), lu->ax.data(), &symbolic, control, info);
    if (pkg != UMFPACK_OK) return Fact::failure;
    pkg = umf->numeric(lu->ap.data(), lu->ai.data(), lu->ax.data(), symbolic, &lu->numeric, control, info);
    // The symbolic object is freed before the status is looked at, so every return below leaves
    // nothing behind.
    umf->free_symbolic(&symbolic);
    if (pkg == UMFPACK_WARNING_singular_matrix) {
      // The package still delivers factors with this warning; they stay in lu and are freed when
      // the caller drops it.
      rank = int(info[UMFPACK_UDIAG_NZ]);
      return Fact::numerical;
    }
    if (pkg != UMFPACK_OK) return Fact::failure;
    return Fact::ok;
  } catch (const std::bad_alloc&) {
    pkg = UMFPACK_ERROR_out_of_memory;
    return Fact::failure;
  }
}

long keep_handle(std::unique_ptr<Lu> lu) {
  held.push_back(std::move(lu));
  return long(held.size());
}

// One solve with the factors (sys UMFPACK_A or UMFPACK_At), refined by the
// package for up to irstep steps. Returns the package's status.
int solve(Lu& lu, int sys, int irstep, const double* b, double* x, double info[UMFPACK_INFO]) {
  double control[UMFPACK_CONTROL];
  entries()->defaults(control);
  // Replaces the package's default step count, so that 0 really means a plain solve without
  // refinement.
  control[UMFPACK_IRSTEP] = irstep < 0 ? 0 : irstep;
  return entries()->solve(sys, lu.ap.data(), lu.ai.data(), lu.ax.data(), x, b, lu.numeric, control, info);
}

}  // namespace

void lu48_factorise(int n, int ne, const Vec1<float>& val, const Vec1<int>& row, const Vec1<int>& col,
                    Vec1<float>& a, Vec1<int>& irn, int& la, Vec1<int>& keep, Vec1<int>& info,
                    std::string& which) {
  services::FpFlagsKept flags_kept;
  std::unique_ptr<Lu> lu;
  int rank = 0, pkg = 0;
  const Fact f = factorise(n, ne, val, row, col, lu, rank, pkg);
  // Only a numerical singularity belongs to the second stage; success and the other failures are
  // given as "ma48a".
  which = f == Fact::numerical ? "ma48b" : "ma48a";
  info(1) = 0;
  if (f == Fact::structural) {
    info(1) = kLuStructSingular48;
    info(10) = rank;
    return;
  }
  if (f == Fact::numerical) {
    info(1) = kLuNumSingular48;
    info(5) = rank;
    return;
  }
  if (f == Fact::failure) {
    info(1) = kLuPackageFailure;
    info(2) = pkg;
    return;
  }
  std::vector<int> p(static_cast<std::size_t>(n)), q(static_cast<std::size_t>(n));
  // Only the row and column permutations are wanted; the null arguments tell the package to skip
  // the factors themselves.
  pkg = entries()->get_numeric(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, p.data(), q.data(), nullptr,
                               nullptr, nullptr, lu->numeric);
  if (pkg != UMFPACK_OK) {
    info(1) = kLuPackageFailure;
    info(2) = pkg;
    return;
  }
  a.assign(std::size_t(ne > 0 ? ne : 1), 0.0f);
  irn.assign(std::size_t(ne > 0 ? ne : 1), 0);
  keep.assign(std::size_t(keep48_size(n)), 0);
  la = ne;
  // Row positions and factor columns.
  for (int k = 0; k < n; ++k) {
    // p lists the original row at each position, while keep needs the inverse. With p = {2, 0, 1},
    // keep(3) = 1, keep(1) = 2 and keep(2) = 3. The column list q is stored as it is, only shifted
    // to 1-based.
    keep(p[std::size_t(k)] + 1) = k + 1;
    keep(n + k + 1) = q[std::size_t(k)] + 1;
  }
  std::vector<int> colpos(std::size_t(n) + 1);  // factor column of each original column
  for (int j = 1; j <= n; ++j) colpos[std::size_t(keep(n + j))] = j;
  // Count the entries of each range per factor column, then place them.
  std::vector<int> low(std::size_t(n) + 2, 0), up(std::size_t(n) + 2, 0);
  // An entry whose row position is at least its factor column lies on or below the diagonal and
  // counts as low, otherwise as up.
  for (int k = 1; k <= ne; ++k) {
    const int j = colpos[std::size_t(col(k))];
    (keep(row(k)) >= j ? low : up)[std::size_t(j)]++;
  }
  // All low ranges come first, then all up ranges. For a full 2 by 2 matrix in natural order the
  // low starts are 1, 3 with end 4, and the up starts are 4, 4 with end 5. Each end word closes
  // the last range, so the final one is ne + 1.
  int next = 1;
  for (int j = 1; j <= n; ++j) {
    keep(4 * n + j) = next;
    next += low[std::size_t(j)];
  }
  keep(5 * n + 1) = next;
  for (int j = 1; j <= n; ++j) {
    keep(5 * n + 1 + j) = next;
    next += up[std::size_t(j)];
  }
  keep(6 * n + 2) = next;
  // Moving cursors are copies, because the start positions in keep must stay unchanged.
  std::vector<int> fill_low(std::size_t(n) + 1), fill_up(std::size_t(n) + 1);
  for (int j = 1; j <= n; ++j) {
    fill_low[std::size_t(j)] = keep(4 * n + j);
    fill_up[std::size_t(j)] = keep(5 * n + 1 + j);
  }
  // Works from the original triples, so repeated pairs stay separate entries here. The low/up test
  // must match the counting loop, or entries would run into a neighbouring range.
  for (int k = 1; k <= ne; ++k) {
    const int j = colpos[std::size_t(col(k))];
    const int pos = keep(row(k));
    const int at = pos >= j ? fill_low[std::size_t(j)]++ : fill_up[std::size_t(j)]++;
    a(at) = val(k);
    irn(at) = pos;
  }
  // Stored last, so the table only takes factors whose arrays are complete.
  keep(6 * n + 3) = int(keep_handle(std::move(lu)));
}

void lu28_factorise(int n, int ne, const Vec1<float>& val, const Vec1<int>& row, const Vec1<int>& col,
                    Vec1<float>& a, int licn, Vec1<int>& icn, Vec1<int>& irn, Vec1<int>& ikeep, int& iflag) {
  services::FpFlagsKept flags_kept;
  std::unique_ptr<Lu> lu;
  int rank = 0, pkg = 0;
  // With licn below ne the start position p would fall below 1.
  if (licn < ne) {
    iflag = kLuPackageFailure;
    return;
  }
  const Fact f = factorise(n, ne, val, row, col, lu, rank, pkg);
  iflag = f == Fact::ok ? 0 : f == Fact::structural ? -1 : f == Fact::numerical ? -2 : kLuPackageFailure;
  if (iflag != 0) return;
  a.assign(std::size_t(licn > 0 ? licn : 1), 0.0f);
  icn.assign(std::size_t(licn > 0 ? licn : 1), 0);
  irn.assign(std::size_t(ne > 0 ? ne : 1), 0);
  ikeep.assign(std::size_t(keep28_size(n)), 0);
  // The entries fill the end of the arrays: licn 10 and ne 4 give p = 7 and positions 7 to 10.
  const int p = licn - ne + 1;
  for (int k = 1; k <= ne; ++k) {
    a(p + k - 1) = val(k);
    icn(p + k - 1) = col(k);
    irn(k) = row(k);
  }
  ikeep(5 * n + 1) = int(keep_handle(std::move(lu)));
}

void ma48c(int m, int n, int trans, int job, int /*la*/, const Vec1<float>& /*a*/, const Vec1<int>& /*irn*/,
           const Vec1<int>& keep, const Vec1<float>& /*cntl*/, const Vec1<int>& icntl, const Vec1<float>& rhs,
           Vec1<float>& x, Vec1<float>& error, Vec1<float>& /*w*/, Vec1<int>& /*iw*/, Vec1<int>& info) {
  info(1) = 0;
  if (job < 1 || job > 4) {
    info(1) = kLuBadJob;
    return;
  }
  // The size is checked before the handle word is read, so a keep array that is too short counts
  // as lost factors. Factors that exist but have another order give kLuBadOrder instead.
  Lu* lu = (n >= 1 && keep.size() >= keep48_size(n)) ? find(keep(6L * n + 3)) : nullptr;
  if (m != n || !lu || lu->n != n) {
    info(1) = lu ? kLuBadOrder : kLuPackageFailure;
    return;
  }
  try {
    std::vector<double> b(static_cast<std::size_t>(n)), sol(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) b[std::size_t(i - 1)] = double(rhs(i));
    const int steps = job >= 3 ? icntl(9) : 0;
    double pinfo[UMFPACK_INFO];
    const int st = solve(*lu, trans ? UMFPACK_At : UMFPACK_A, steps, b.data(), sol.data(), pinfo);
    // A singular warning still comes with a solution, so it is accepted here.
    if (st != UMFPACK_OK && st != UMFPACK_WARNING_singular_matrix) {
      info(1) = kLuPackageFailure;
      info(2) = st;
      return;
    }
    // x is written only after a successful solve; on the earlier returns it keeps its old values.
    for (int i = 1; i <= n; ++i) x(i) = float(sol[std::size_t(i - 1)]);
    if (job >= 3) {
      const int taken = int(pinfo[UMFPACK_IR_TAKEN]);
      error(1) = float(pinfo[UMFPACK_OMEGA1]);
      error(2) = float(pinfo[UMFPACK_OMEGA2]);
      std::string err;
      services::krto1(" [Number of iterations in MA48C was %i.]", "", taken, err);
      if (services::iserr(err)) {
        info(1) = kLuPackageFailure;
        return;
      }
      // x and the error estimates are already set at this point, so the caller still gets the last
      // iterate with kLuNotConverged. The limit is about 1.5e-8.
      if (steps > 0 && taken >= steps &&
          pinfo[UMFPACK_OMEGA1] > std::sqrt(std::numeric_limits<double>::epsilon()))
        info(1) = kLuNotConverged;
    }
  } catch (const std::bad_alloc&) {
    info(1) = kLuPackageFailure;
    info(2) = UMFPACK_ERROR_out_of_memory;
  }
}

void ma28c(int n, const Vec1<float>& /*a*/, int /*licn*/, const Vec1<int>& /*icn*/, const Vec1<int>& ikeep,
           Vec1<float>& rhs, Vec1<float>& /*w*/, int mtype, int& status) {
  status = 0;
  Lu* lu = (n >= 1 && ikeep.size() >= keep28_size(n)) ? find(ikeep(5L * n + 1)) : nullptr;
  if (!lu || lu->n != n) {
    status = lu ? kLuBadOrder : kLuPackageFailure;
    return;
  }
  try {
    std::vector<double> b(static_cast<std::size_t>(n)), sol(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) b[std::size_t(i - 1)] = double(rhs(i));
    double pinfo[UMFPACK_INFO];
    // Zero steps, as refinement of the 28 form is left to the caller. rhs is both input and output
    // and is only overwritten once the solve has succeeded.
    const int st = solve(*lu, mtype == 1 ? UMFPACK_A : UMFPACK_At, 0, b.data(), sol.data(), pinfo);
    if (st != UMFPACK_OK && st != UMFPACK_WARNING_singular_matrix) {
      status = kLuPackageFailure;
      return;
    }
    for (int i = 1; i <= n; ++i) rhs(i) = float(sol[std::size_t(i - 1)]);
  } catch (const std::bad_alloc&) {
    status = kLuPackageFailure;
  }
}

void lu_release(int handle) {
  // Releasing a handle twice, or one out of range, does nothing.
  if (handle >= 1 && handle <= int(held.size())) held[std::size_t(handle - 1)].reset();
}

void lu_release_all() { held.clear(); }

int blas_isamax(int n, const float* x) {
  // The result is a 1-based index, so 0 can stand for an empty vector. For {1, -5, 3} it is 2.
  if (n < 1) return 0;
  const int one = 1;
  return isamax_(&n, x, &one);
}

void blas_saxpy(int n, float alpha, const float* x, float* y) {
  if (n < 1) return;
  const int one = 1;
  saxpy_(&n, &alpha, x, &one, y, &one);
}

}  // namespace sparse
