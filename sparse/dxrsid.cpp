/*
 * Computes b - A x by running once over the stored entries, adding each product to its equation's
 * sum and its absolute value to a second sum that later gives the scale for judging the residual.
 * The entries come from one of three stores, and the 48 form needs a reordering afterwards because
 * its entries are held in permuted positions. The residuals are then complete, and a call without
 * warn ends there, as the calls from the refinement loop do. Otherwise each equation is tested
 * against its scale, and the statistics come last.
 */
#include "sparse/dxrsid.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "services/alloc.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/message.h"
#include "sparse/shared.h"

namespace sparse {

namespace {

constexpr std::string_view kName = "DXRSID";

// Adds one entry (value a, equation position i, variable value v).
inline void add(float a, int i, float v, Vec1<double>& sum, Vec1<float>& sumabs, Vec1<float>& maxv) {
  // The product of two single-precision values is exact in double, so only the additions round.
  sum(i) += double(a) * double(v);
  sumabs(i) += std::fabs(a * v);
  if (a != 0.0f) maxv(i) = std::max(maxv(i), v);
}

// Brings the three arrays into equation order: equation i takes the value at
// position at[i], passing through r (so that the sums keep single precision).
void reorder(int n, const std::vector<int>& at, Vec1<double>& sum, Vec1<float>& sumabs, Vec1<float>& maxv,
             Vec1<float>& r) {
  // A direct copy within sum would overwrite values that a later equation still has to fetch, so
  // each array is gathered in r first and then copied back.
  for (int i = 1; i <= n; ++i) r(i) = float(sum(at[std::size_t(i)]));
  for (int i = 1; i <= n; ++i) sum(i) = r(i);
  for (int i = 1; i <= n; ++i) r(i) = sumabs(at[std::size_t(i)]);
  for (int i = 1; i <= n; ++i) sumabs(i) = r(i);
  for (int i = 1; i <= n; ++i) r(i) = maxv(at[std::size_t(i)]);
  for (int i = 1; i <= n; ++i) maxv(i) = r(i);
}

// The entries of the matrix file; false with the Error text set on a failure.
bool from_file(int n, MatrixFile& mf, const Vec1<float>& x, Vec1<double>& sum, Vec1<float>& sumabs,
               Vec1<float>& maxv, std::string& err) {
  namespace fio = services::fio;
  // The file is read from its start on every call, so repeated checks do not depend on where the
  // last one stopped.
  services::krrew(mf.unit, err);
  if (services::iserr(err)) return false;
  std::vector<unsigned char> rec;
  // With position set, the file is searched for the header and the record after it supplies the
  // entry count, which replaces mf.nz. Without it, the entries are read straight from the start of
  // the file and the caller's mf.nz must already be right.
  if (mf.position) {
    std::string buffer(mf.header.size(), ' ');
    services::posfil(mf.unit, mf.header, buffer, err);
    if (services::iserr(err)) return false;
    const int st = fio::read_record(mf.unit, rec);
    if (st < 0) return services::kreofe(mf.unit, err), false;
    if (st > 0) return services::krrerr(mf.unit, st, err), false;
    fio::RecReader rd(rec);
    // The count follows four characters of text, which are read only to get past them.
    rd.text(4);
    const int nz = rd.i32();
    if (!rd.ok()) return services::krrerr(mf.unit, fio::kShortRecord, err), false;
    mf.nz = nz;
  }
  if (mf.nz < 0) {
    services::seterr(err, "E-Matrix file entry count is negative");
    return false;
  }
  for (int k = 1; k <= mf.nz; ++k) {
    const int st = fio::read_record(mf.unit, rec);
    // A negative status is the end of the file and a positive one a read error; they are reported
    // by different routines.
    if (st < 0) return services::kreofe(mf.unit, err), false;
    if (st > 0) return services::krrerr(mf.unit, st, err), false;
    fio::RecReader rd(rec);
    const float a = rd.f32();
    const int i = rd.i32();
    const int j = rd.i32();
    if (!rd.ok()) return services::krrerr(mf.unit, fio::kShortRecord, err), false;
    // Both numbers are used as subscripts in add, so they are checked before the entry is used.
    if (i < 1 || i > n || j < 1 || j > n) {
      services::seterr(err, "E-Matrix file entry out of range");
      return false;
    }
    add(a, i, x(j), sum, sumabs, maxv);
  }
  return true;
}

}  // namespace

void dxrsid(int n, MatrixFile& mf, int warn, std::string_view name, const Factors& f, const Vec1<float>& b,
            const Vec1<float>& x, Vec1<float>& r, Vec1<double>& sum, Vec1<float>& sumabs, Vec1<float>& maxv,
            int stats, int ma48, std::string& err) {
  // The arrays are accumulated into below and hold leftovers from other uses of the work space, so
  // they must start from zero.
  for (int i = 1; i <= n; ++i) {
    sum(i) = 0.0;
    sumabs(i) = 0.0f;
    maxv(i) = 0.0f;
  }
  const Vec1<int>& keep = f.keep;
  if (ma48) {
    try {
      std::vector<int> at(std::size_t(n) + 1);
      if (!f.trans) {
        // Each column has its entries in two ranges, bounded by two tables of n + 1 starts in
        // keep. For n = 3 these are keep(13..16) and keep(17..20), and a range ends just before
        // the next start. Column j belongs to variable keep(n + j).
        for (int j = 1; j <= n; ++j) {
          const float v = x(keep(n + j));
          for (int k = keep(4 * n + j); k < keep(4 * n + j + 1); ++k) add(f.a(k), f.row(k), v, sum, sumabs, maxv);
          for (int k = keep(5 * n + 1 + j); k < keep(5 * n + 2 + j); ++k)
            add(f.a(k), f.row(k), v, sum, sumabs, maxv);
        }
        // Row numbers in the entries are positions, and equation i sits at position keep(i).
        for (int i = 1; i <= n; ++i) at[std::size_t(i)] = keep(i);
      } else {
        std::vector<int> p(std::size_t(n) + 1);
        // In the transposed case the roles change: stored rows stand for variables and columns for
        // equations. Going from a row position to its variable needs the inverse of keep(1..n); if
        // keep(1..3) is 2, 3, 1, then p[2] = 1, p[3] = 2 and p[1] = 3.
        for (int i = 1; i <= n; ++i) p[std::size_t(keep(i))] = i;
        for (int j = 1; j <= n; ++j) {
          for (int k = keep(4 * n + j); k < keep(4 * n + j + 1); ++k)
            add(f.a(k), j, x(p[std::size_t(f.row(k))]), sum, sumabs, maxv);
          for (int k = keep(5 * n + 1 + j); k < keep(5 * n + 2 + j); ++k)
            add(f.a(k), j, x(p[std::size_t(f.row(k))]), sum, sumabs, maxv);
        }
        // The sums were gathered by column position j, which belongs to equation keep(n + j).
        for (int i = 1; i <= n; ++i) at[std::size_t(keep(n + i))] = i;
      }
      // r is free as scratch space here because the residuals are not put into it until later.
      reorder(n, at, sum, sumabs, maxv, r);
    } catch (const std::bad_alloc&) {
      return services::alloc_failed(services::kStatNoMemory, kName, err);
    }
  } else if (mf.on_file) {
    if (!from_file(n, mf, x, sum, sumabs, maxv, err)) return services::peretm(kName, err);
  } else {
    // The copy begins at mf.p in both a and icn, whereas the row numbers begin at 1.
    for (int k = 1; k <= mf.nz; ++k) add(f.a(mf.p + k - 1), f.row(k), x(f.icn(mf.p + k - 1)), sum, sumabs, maxv);
  }
  // The difference is taken in double, since b and the sum nearly cancel for a good solution, and
  // is rounded only when stored.
  for (int i = 1; i <= n; ++i) r(i) = float(double(b(i)) - sum(i));
  if (!warn) return;

  // An equation is skipped when nothing in it is of any size.
  auto skipped = [&](int i) { return b(i) == 0.0f && maxv(i) <= 0.00001f; };
  int nw = 0;
  std::string eqname;
  int eqlen = 0;
  for (int i = 1; i <= n; ++i) {
    if (skipped(i)) continue;
    const float s = std::fabs(b(i)) + sumabs(i);
    const float ar = std::fabs(r(i));
    bool bad = false;
    // The smaller the terms, the larger the share of s the residual may reach: 2, 10, then 20
    // percent. With s = 5 a residual of 0.2 is over the limit of 0.1; with s = 0.5 one of 0.04 is
    // under 0.05. Below 0.00001 no warning is given.
    if (s >= 1.0f) bad = ar >= 0.02f * s;
    else if (s >= 0.01f) bad = ar >= 0.1f * s;
    else if (s >= 0.00001f) bad = ar >= 0.2f * s;
    if (!bad) continue;
    ++nw;
    if (nw == 1) {
      services::krto1("\\n %t", name, 0, err);
      if (services::iserr(err)) return services::peret(kName);
    }
    // Equations after the tenth are only counted. With 13 of them, ten are printed and the line
    // after the loop speaks of another 3.
    if (nw > 10) continue;
    kreqn1(i, eqname, eqlen, err);
    if (services::iserr(err)) return services::peret(kName);
    // The reported length is held between 0 and the real size, as a negative value turned unsigned
    // would be huge.
    const std::size_t len = std::min<std::size_t>(std::size_t(std::max(eqlen, 0)), eqname.size());
    const std::string shown = eqname.substr(0, len);
    services::krtog('t', 0, " \\%\\%WARNING. Equation %t is not satisfied %s.",
                    "\\n (Sum of its terms is %r while\\b %s is %r.)", "\\x", shown, "very accurately",
                    "sum of their absolute values", 0, 0, r(i), s, err);
    if (services::iserr(err)) return services::peret(kName);
    services::krto1(" This is serious (see section 12.6.1 of KRD-3) since it\\n%s",
                    "  means that the LHS matrix may not be really invertible.", 0, err);
    if (services::iserr(err)) return services::peret(kName);
    // A name starting with "number " identifies the equation by number alone, so the user is
    // pointed to the map that tells which one it is.
    if (shown.size() > 7) {
      int eq = 0;
      services::iccheq(shown.substr(0, 7), "number ", eq, err);
      if (services::iserr(err)) return services::peret(kName);
      if (eq == 1) {
        services::krto1(" (Look at Map produced by program Tavrel to see which \\n%s.)", "  equation this is", 0,
                        err);
        if (services::iserr(err)) return services::peret(kName);
      }
    }
    services::krwrn1();
    services::seterr(err, "W-One equation is not satisfied very accurately");
  }
  if (nw > 10) {
    services::krto1(" (\\%\\% Another %i such warnings %s.)", "for this RHS have been suppressed", nw - 10, err);
    if (services::iserr(err)) return services::peret(kName);
  }
  // The total includes the suppressed warnings and adds to what earlier calls counted.
  dxwens.count += nw;
  if (!stats) return;
  float maxr = 0.0f, sumr = 0.0f, maxratio = 0.0f, sumratio = 0.0f;
  int nr = 0;
  for (int i = 1; i <= n; ++i) {
    const float ar = std::fabs(r(i));
    maxr = std::max(maxr, ar);
    sumr += ar;
    // The residual maximum and sum above cover all equations, but the ratios leave out skipped
    // ones and those with a zero scale, so nr can be below n.
    if (skipped(i)) continue;
    const float s = std::fabs(b(i)) + sumabs(i);
    if (s == 0.0f) continue;
    const float ratio = ar / s;
    ++nr;
    maxratio = std::max(maxratio, ratio);
    sumratio += ratio;
  }
  services::krtog('t', 0, "\\n Max (absolute) residual is %r.", "\\n Sum of (absolute) residuals is %r.", "\\x", "", "",
                  "", 0, 0, maxr, sumr, err);
  if (!services::iserr(err))
    services::krtog('t', 0, " Average (absolute) residual is %r.", "\\x", "\\x", "", "", "", 0, 0, sumr / float(n),
                    0.0f, err);
  if (!services::iserr(err))
    services::krtog('t', 0, "\\n Number of residual ratios is %i.\\n Max residual ",
                    "ratio is %r.\\n Sum of residual ratios is %r.", "\\x", "", "", "", nr, 0, maxratio, sumratio, err);
  // With no ratio counted there is nothing to average, and the division by nr is avoided.
  if (!services::iserr(err) && nr >= 1)
    services::krtog('t', 0, " Average residual ratio is %r.", "\\x", "\\x", "", "", "", 0, 0, sumratio / float(nr),
                    0.0f, err);
  if (services::iserr(err)) return services::peret(kName);
}

}  // namespace sparse
