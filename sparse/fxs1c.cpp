/*
 * Takes sets of right-hand sides through a factorisation that already exists, replacing each
 * column by its solution. For a scaled problem fxs3c multiplies the columns by the row factors,
 * fxs1c solves and checks in scaled terms, and only then multiplies the solution by the column
 * factors. If statistics are wanted, dxrsos repeats the check on the original problem by changing
 * the stored matrix for a moment. The factors, work arrays and matrix-file data are shared by all
 * columns and sets, so the solves must run one after another.
 */
#include "sparse/fxs1c.h"

#include <algorithm>
#include <new>
#include <vector>

#include "services/alloc.h"
#include "services/arith.h"
#include "services/clock.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"
#include "sparse/dxrsid.h"
#include "sparse/m4828i.h"

namespace sparse {

namespace {

constexpr std::string_view kName = "FXS1C";

void cpu_line(std::string_view tmpl, float seconds, std::string& err) {
  services::krtog('t', 0, tmpl, "\\x", "\\x", "", "", "", 0, 0, seconds, 0.0f, err);
}

// Calls op(entry, product of its row and column factor) for every entry of
// the unfactorised matrix held in memory (entries on a matrix file are not
// touched); eq_of_pos gives the equation of each row position of the 48 form.
template <class Op>
void each_entry(int n, const MatrixFile& mf, Factors& f, int ma48, const Vec1<float>& rs, const Vec1<float>& cs,
                const std::vector<int>& eq_of_pos, Op op) {
  if (ma48) {
    const Vec1<int>& keep = f.keep;
    for (int j = 1; j <= n; ++j) {
      // The column factor belongs to the variable keep(n + j), not to column position j.
      const float c = cs(keep(n + j));
      for (int k = keep(4 * n + j); k < keep(4 * n + j + 1); ++k) op(f.a(k), c * rs(eq_of_pos[std::size_t(f.row(k))]));
      for (int k = keep(5 * n + 1 + j); k < keep(5 * n + 2 + j); ++k)
        op(f.a(k), c * rs(eq_of_pos[std::size_t(f.row(k))]));
    }
  } else if (!mf.on_file) {
    for (int k = 1; k <= mf.nz; ++k) op(f.a(mf.p + k - 1), cs(f.icn(mf.p + k - 1)) * rs(f.row(k)));
  }
}

}  // namespace

// Goes over the entries three times: to save them, to divide out the scaling, and to put them back
// once the check has succeeded. It expects x to be the solution of the original system already.
void dxrsos(int n, MatrixFile& mf, int warn, std::string_view name, Factors& f, Vec1<float>& b,
            const Vec1<float>& x, Vec1<float>& r, Vec1<double>& sum, Vec1<float>& sumabs, Vec1<float>& maxv,
            int stats, int ma48, const Vec1<float>& rs, const Vec1<float>& cs, std::string& err) {
  constexpr std::string_view kOwn = "DXRSOS";
  // Row positions of the 48 form belong to equations through KEEP(1..N);
  // the row factors are those of the equations.
  std::vector<int> eq_of_pos;
  std::vector<float> kept;  // the entries as they were, put back afterwards
  try {
    eq_of_pos.assign(std::size_t(n) + 1, 0);
    // Turns the equation-to-position table round, because the entries carry positions; element 0
    // is unused.
    if (ma48)
      for (int i = 1; i <= n; ++i) eq_of_pos[std::size_t(f.keep(i))] = i;
    // The copy is taken before anything is changed, so running out of memory here leaves the
    // matrix as it was. For a matrix on file nothing is visited and kept stays empty.
    each_entry(n, mf, f, ma48, rs, cs, eq_of_pos, [&](float& a, float) { kept.push_back(a); });
  } catch (const std::bad_alloc&) {
    return services::alloc_failed(services::kStatNoMemory, kOwn, err);
  }
  // If 3 was stored as 24 under row factor 2 and column factor 4, 24 / 8 gives back 3. A
  // right-hand side of 15 was scaled by the row factor alone to 30, so b is divided by that only.
  each_entry(n, mf, f, ma48, rs, cs, eq_of_pos, [](float& a, float s) { a /= s; });
  for (int i = 1; i <= n; ++i) b(i) /= rs(i);
  services::krto("\\n [Above relates to scaled problem, below to original.]", err);
  if (!services::iserr(err)) dxrsid(n, mf, warn, name, f, b, x, r, sum, sumabs, maxv, stats, ma48, err);
  if (services::iserr(err)) return services::peret(kOwn);
  // Restoring the kept values rather than multiplying back leaves the
  // matrix exactly as it was.
  std::size_t next = 0;
  // The values carry no subscripts, so this depends on each_entry visiting the entries in the same
  // order as when they were saved.
  each_entry(n, mf, f, ma48, rs, cs, eq_of_pos, [&](float& a, float) { a = kept[next++]; });
}

void fxs1c(int n, int ld, int nsubt, float* cols, const SolveFlags& fl, const Vec1<int>& opt,
           const Vec1<float>& rs, const Vec1<float>& cs, Factors& f, SolveWork& wk, MatrixFile& mf,
           std::string& err) {
  float t0 = 0.0f, t1 = 0.0f;
  services::krcpu(t0, err);
  if (services::iserr(err)) return services::peret(kName);
  // Work goes on in a copy, so the header and the changes of position stay local. Only the entry
  // count, which a read of the matrix file may replace, is handed back by done, on the error
  // returns inside the loop as well.
  MatrixFile m = mf;
  m.header = "LIW ";
  // At least one element is kept even when n is 0.
  Vec1<float> x(std::size_t(n > 0 ? n : 1));
  auto done = [&] { mf.nz = m.nz; };
  for (int j = 1; j <= nsubt + 1; ++j) {
    float* col = cols + std::size_t(j - 1) * std::size_t(ld);
    std::string name;
    if (j <= nsubt) {
      std::string digits(10, ' ');
      int nd = 0;
      services::krpitc(j, digits, nd, err);
      if (services::iserr(err)) return done(), services::peret(kName);
      name = "Subtotal number " + digits.substr(0, std::size_t(nd));
    } else {
      name = "Cumulative solution";
    }
    name = kr::pad(name, 64);
    services::kraprw(kr::pad("before calculating " + name, 132), " ", err);
    if (services::iserr(err)) return done(), services::peret(kName);
    for (int i = 1; i <= n; ++i) {
      // The column holds the negative of the right-hand side, so its sign is turned before the
      // solve. wk.b keeps that right-hand side for the residual checks, while the column is
      // overwritten by the solution.
      col[i - 1] = -col[i - 1];
      wk.b(i) = col[i - 1];
    }
    // The status of every solve has been reported by m4828i already.
    m4828i(n, f, wk, x, m, name, fl.resid, fl.refine, fl.ma48, opt, err);
    for (int i = 1; i <= n; ++i) col[i - 1] = x(i);
    if (services::iserr(err)) return done(), services::peret(kName);
    services::krcpu(t1, err);
    // With no subtotals each stage is timed by itself. Otherwise t0 is left at its first value,
    // and one figure for all the columns is printed at the end.
    if (!services::iserr(err) && fl.cpu && nsubt == 0)
      cpu_line(" [CPU time for MA48C/MA28I is %r seconds.]", t1 - t0, err);
    if (services::iserr(err)) return done(), services::peret(kName);
    if (fl.resid) {
      if (nsubt == 0) services::krcpu(t0, err);
      // The check has to find the matrix on the file by its header, so position is forced on for
      // this call and then put back for the next column's solve.
      const int keep_pos = m.position;
      m.position = 1;
      // wk.rhs and wk.w serve here as the work arrays for the absolute sums and the maxima, so
      // their contents from the solve are lost.
      if (!services::iserr(err))
        dxrsid(n, m, 1, name, f, wk.b, x, wk.r, wk.sum, wk.rhs, wk.w, opt(10), fl.ma48, err);
      m.position = keep_pos;
      if (!services::iserr(err)) services::krcpu(t1, err);
      if (!services::iserr(err) && fl.cpu && nsubt == 0)
        cpu_line(" [CPU time for solution accuracy check is %r seconds.]", t1 - t0, err);
      if (services::iserr(err)) return done(), services::peret(kName);
    }
    // This must follow the check above, which compares x with the scaled matrix and wk.b. With a
    // column factor of 4, a scaled result of 1.25 becomes 5.
    if (fl.scale) {
      for (int i = 1; i <= n; ++i) {
        x(i) *= cs(i);
        col[i - 1] = x(i);
      }
      // dxrsos divides wk.b by the row factors, which does no harm to later columns because each
      // one fills wk.b afresh.
      if (fl.resid && opt(10)) {
        dxrsos(n, m, 1, kr::pad("Cumulative solution", 64), f, wk.b, x, wk.r, wk.sum, wk.rhs, wk.w, opt(10),
               fl.ma48, rs, cs, err);
        if (services::iserr(err)) return done(), services::peret(kName);
      }
    }
    services::kraprw(kr::pad("while calculating " + name, 132), " ", err);
    if (services::iserr(err)) return done(), services::peret(kName);
  }
  done();
  services::krcpu(t1, err);
  if (!services::iserr(err) && fl.cpu && nsubt > 0)
    cpu_line(" [CPU time for solving all RH sides is %r seconds.]", t1 - t0, err);
  if (services::iserr(err)) return services::peret(kName);
}

void fxs3c(int n, int nsubt, int nsubtmax, kr::Arr<float>& set1, kr::Arr<float>& set23, int nsets, int ctl1,
           int ctl2, const SolveFlags& fl, const Vec1<int>& opt, const Vec1<float>& rs, const Vec1<float>& cs,
           Factors& f, SolveWork& wk, MatrixFile& mf, std::string& err) {
  constexpr std::string_view kOwn = "FXS3C";
  // The arrays must hold the rows and columns asked for.
  services::tstlei(nsubt, nsubtmax, "E13 101", err);
  if (!services::iserr(err)) services::tstlei(n, int(set1.extent(1)), "E13 102", err);
  if (!services::iserr(err)) services::tstlei(nsubt + 1, int(set1.extent(2)), "E13 103", err);
  // Without these conditions set23 is neither checked nor touched.
  const bool more = ctl1 == 1 && ctl2 == 1 && nsets >= 2;
  if (!services::iserr(err) && more) {
    services::tstlei(n, int(set23.extent(1)), "E13 104", err);
    if (!services::iserr(err)) services::tstlei(nsubt + 1, int(set23.extent(2)), "E13 105", err);
    // At most three sets are solved, so a larger nsets asks for no more planes.
    if (!services::iserr(err)) services::tstlei(std::min(nsets, 3), int(set23.extent(3)), "E13 106", err);
  }
  if (services::iserr(err)) return services::peret(kOwn);
  // Scales every column of a set, the cumulative one included, before solving. Each set is scaled
  // on its own just before its turn, so a failure leaves the later sets as they were given.
  auto solve_set = [&](float* cols, int ld, std::string_view done) {
    if (fl.scale)
      for (int j = 0; j <= nsubt; ++j)
        for (int i = 1; i <= n; ++i) cols[std::size_t(j) * std::size_t(ld) + std::size_t(i - 1)] *= rs(i);
    fxs1c(n, ld, nsubt, cols, fl, opt, rs, cs, f, wk, mf, err);
    if (!services::iserr(err)) services::krto(done, err);
    return !services::iserr(err);
  };
  if (!solve_set(&set1(1, 1), int(set1.extent(1)), " (Cumulative solution obtained.)")) return services::peret(kOwn);
  if (!more) return;
  // Plane 1 of set23 is passed over, since the first set lives in set1; plane numbers thus match
  // set numbers.
  if (!solve_set(&set23(1, 1, 2), int(set23.extent(1)), " (Second cumulative solution obtained.)"))
    return services::peret(kOwn);
  if (nsets < 3) return;
  if (!solve_set(&set23(1, 1, 3), int(set23.extent(1)), " (Third cumulative solution obtained.)"))
    return services::peret(kOwn);
}

}  // namespace sparse
