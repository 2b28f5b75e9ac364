/*
 * Solves for one right-hand side and, if asked, improves the result by solving again for the
 * residual and adding the correction. In the loop wk.y is the solution on trial and x the last one
 * accepted, so stopping on a bad step leaves x at the earlier result. dxrsid supplies the
 * residuals, refine_nbad judges the progress and correction_suspect looks for corrections too
 * large for their variable. Progress is kept in ma28h, whose counters start afresh on each call.
 */
#include "sparse/m4828i.h"

#include <algorithm>
#include <cmath>

#include "services/errors.h"
#include "services/message.h"
#include "sparse/dxiflg.h"
#include "sparse/dxrsid.h"
#include "sparse/package.h"

namespace sparse {

namespace {

constexpr std::string_view kName = "M4828I";

// The index found counts from 1; one below 1 means there is no element, and the result is then 0.
float absmax(int n, const Vec1<float>& v) {
  const int i = blas_isamax(n, v.data());
  return i >= 1 ? std::fabs(v(i)) : 0.0f;
}

// A 48-form solve of rhs into out, its status reported; false on an error.
bool solve48(int n, Factors& f, int job, SolveWork& wk, Vec1<float>& out, std::string& err) {
  // The right-hand side is taken from wk.rhs, which the caller must fill first.
  ma48c(n, n, f.trans, job, f.la, f.a, f.irn, f.keep, f.cntl, f.icntl, wk.rhs, out, f.error, wk.w, f.iw, f.info);
  if (f.info(1) != 0) dxiflg("  ", "ma48c", 0, f.info, " ", 0, " ", 0, " ", 0, 0, err);
  return !services::iserr(err);
}

// A 28-form solve of v in place; false on an error.
bool solve28(int n, Factors& f, SolveWork& wk, Vec1<float>& v, std::string& err) {
  int status = 0;
  ma28c(n, f.a, std::min(f.licn, f.lirn), f.icn, f.keep, v, wk.w, 1, status);
  if (status != 0) report_ma28c(status, err);
  return !services::iserr(err);
}

}  // namespace

// Above 0.01 a value may change by up to 20 percent and must keep its sign: for 1, a correction of
// -0.1 passes and 0.3 is suspect. From there down to 0.00001 only a correction over twice the
// value counts, so 0.003 on 0.001 is suspect. Smaller values never are.
bool correction_suspect(float v, float d) {
  const float av = std::fabs(v);
  if (av > 0.01f) {
    const float s = v + d;
    if (s == 0.0f || (s > 0.0f) != (v > 0.0f)) return true;
    return std::fabs(s) < 0.8f * av || std::fabs(s) > 1.2f * av;
  }
  if (av > 0.00001f) return std::fabs(d) > 2.0f * av;
  return false;
}

// The count stays put if one measure falls and the other does not rise. Otherwise each measure
// that failed to fall adds 1: a lower sum with a higher maximum gives 1, and two unchanged
// measures give 2, enough to stop the loop. It never goes down.
int refine_nbad(int nbad, double sumres, double sumrs0, double maxres, double maxrs0) {
  const bool fs = sumres < sumrs0, fm = maxres < maxrs0;
  const bool es = sumres == sumrs0, em = maxres == maxrs0;
  if ((fs && em) || (fm && es) || (fs && fm)) return nbad;
  return nbad + (fs ? 0 : 1) + (fm ? 0 : 1);
}

void report_ma28c(int status, std::string& err) {
  services::krto1("\\n  After call to MA28C, IFLAG = %i.", "", status, err);
  if (services::iserr(err)) return services::peret("MA28C");
  services::seterr(err, "E--Problem detected in MA28C");
  services::peretm("MA28C", err);
}

void m4828i(int n, Factors& f, SolveWork& wk, Vec1<float>& x, MatrixFile& mf, std::string_view name, int test,
            int refine, int ma48, const Vec1<int>& opt, std::string& err) {
  ma28h.itacc = 0;
  ma28h.maxcor = 0.0f;
  int nbad = 0, nwarn = 0;
  if (ma48) {
    ma28h.itmax = f.icntl(9);
    for (int i = 1; i <= n; ++i) wk.rhs(i) = wk.b(i);
    // Job 4 leaves the refinement to the package itself, so the loop below is not used after it.
    const int job = (refine && opt(77)) ? 4 : 2;
    if (!solve48(n, f, job, wk, x, err)) return services::peret(kName);
    if (job == 4) return;
  } else if (ma28h.start != 1) {
    // Reached only when start is not 1; with start 1 this solve is left out and x is used as the
    // caller supplied it. The copy is needed because solve28 works in place.
    for (int i = 1; i <= n; ++i) x(i) = wk.b(i);
    if (!solve28(n, f, wk, x, err)) return services::peret(kName);
  }
  if (ma28h.itmax == 0 || !refine) return;

  const float xmax = absmax(n, x);
  for (int i = 1; i <= n; ++i) wk.y(i) = x(i);
  const float bmax = absmax(n, wk.b);
  double sumrs0 = 0.0, maxrs0 = 0.0;
  bool ended = false;
  // The first pass only measures the initial solution and finds a correction, hence the one extra
  // pass. With itmax 3, passes 2, 3 and 4 can accept a result, and the third acceptance ends the
  // loop.
  for (int it = 1; it <= ma28h.itmax + 1; ++it) {
    // This overwrites wk.rhs and wk.w, so a right-hand side for the next solve can be loaded only
    // afterwards.
    dxrsid(n, mf, 0, name, f, wk.b, wk.y, wk.r, wk.sum, wk.rhs, wk.w, 0, ma48, err);
    if (services::iserr(err)) return services::peret(kName);
    double sumres = 0.0, maxres = 0.0;
    for (int i = 1; i <= n; ++i) {
      const double a = std::fabs(double(wk.r(i)));
      sumres += a;
      maxres = std::max(maxres, a);
    }
    if (it >= 2) {
      nbad = refine_nbad(nbad, sumres, sumrs0, maxres, maxrs0);
      if (opt(10)) {
        services::krtog('t', 0, "ITERATION number %i. NBAD = %i.", "SUMRES = %r, SUMRS0 = %r.", "\\x", "", "", "", it,
                        nbad, float(sumres), float(sumrs0), err);
        if (!services::iserr(err))
          services::krtog('t', 0, "MAXRES = %r, MAXRS0 = %r.", "\\x", "\\x", "", "", "", 0, 0, float(maxres),
                          float(maxrs0), err);
        if (services::iserr(err)) return services::peret(kName);
      }
      // Relative size of the last correction over that of the residual: a correction of 0.01 on 10
      // and a residual of 0.000001 on 1 give 1000. The tests keep zero out of the divisions.
      if (maxres != 0.0 && xmax != 0.0f && bmax != 0.0f) {
        const float cond = float((double(ma28h.maxcor) / xmax) / (maxres / bmax));
        if (opt(7)) {
          services::krtog('t', 0, "(\"Condition\" estimate = %r.)", "\\x", "\\x", "", "", "", 0, 0, cond, 0.0f, err);
          if (services::iserr(err)) return services::peret(kName);
        }
      }
      if (nbad >= 2) {
        ended = true;
        break;
      }
    }
    sumrs0 = sumres;
    maxrs0 = maxres;
    if (it >= 2) {
      ma28h.itacc += 1;
      for (int i = 1; i <= n; ++i) x(i) = wk.y(i);
      if (ma28h.itacc == ma28h.itmax) {
        ended = true;
        break;
      }
    }
    // An exact solution needs no correction, and by now x already holds it.
    if (maxres == 0.0) {
      ended = true;
      break;
    }
    // The correction replaces the residual in r.
    if (ma48) {
      // The residual is copied because the solve writes its result into wk.r.
      for (int i = 1; i <= n; ++i) wk.rhs(i) = wk.r(i);
      if (!solve48(n, f, 2, wk, wk.r, err)) return services::peret(kName);
    } else if (!solve28(n, f, wk, wk.r, err)) {
      return services::peret(kName);
    }
    if (test) {
      for (int i = 1; i <= n; ++i) {
        const float v = wk.y(i), d = wk.r(i);
        // v is the value before the correction is added. The warnings are counted over all passes,
        // so one variable can count more than once.
        if (!correction_suspect(v, d) || !opt(42)) continue;
        ++nwarn;
        if (nwarn == 1) {
          services::krto1("\\n %t", name, 0, err);
          if (services::iserr(err)) return services::peret(kName);
        }
        if (nwarn > 10) continue;
        services::krtog('t', 0, " \\%\\%WARNING. Possible ill-conditioned LHS matrix.",
                        "\\n %s %i result is %r and correction is %r.", "\\x", "Endogenous variable", "", "", i, 0, v,
                        d, err);
        if (services::iserr(err)) return services::peret(kName);
        services::krwrn1();
        services::seterr(err, "W-Possible ill-conditioned matrix");
      }
    }
    // Kept for the next pass, where the condition estimate sets it against the residual that this
    // correction led to.
    ma28h.maxcor = absmax(n, wk.r);
    blas_saxpy(n, 1.0f, wk.r.data(), wk.y.data());
  }
  // A positive itmax ends the loop by one of the breaks above; a negative one never enters it and
  // comes here.
  if (!ended) {
    services::seterr(err, "E-Should not reach here");
    services::krpger(0);
    return services::peretm(kName, err);
  }
  if (nwarn > 10) {
    services::krto1(" (\\%\\% Another %i possible ill-condition warnings\\n%s", "  for this RHS have been suppressed.)",
                    nwarn - 10, err);
    if (services::iserr(err)) return services::peret(kName);
  }
}

}  // namespace sparse
