// The balance checks of the data base and their sums (CHKMKTCLIMP, SURPLUS,
// VTWR_M, CHKTRANS_D, VSTT, CHKTRANS_S and the totals of their absolute
// values), and the sign coefficients that mark the negative entries of the
// data coefficients. Sums along an index that strides through storage are
// advanced together for neighbouring commodities (fsums); nested sums along
// the storage have their inner sums advanced a few at a time
// (fsum_of_sums); each sum still takes its terms in its own order.
#include <array>
#include <cmath>
#include <vector>

#include "engine/share.h"
#include "models/ledora/formulas_01_44.h"
#include "models/ledora/formulas_45_112.h"
#include "models/ledora/storage.h"

namespace models::ledora {

namespace {

using engine::FArr;
using engine::FormulaWork;
using engine::fsum;
using engine::fsum_of_sums;
using engine::fsums;
using engine::one_run;
using engine::share;
using engine::side_by_side;

// A loop over every element of a target over sets (a, b, 1), outermost first
// over 1, b, a; the regions are shared among the free cores, so body(i, j,
// i1) must write only the element (i, j, i1).
template <class Body>
void all3(Set a, Set b, Body&& body) {
  share(sz(REG), 3L * sz(a) * sz(b) * sz(REG), [&](long first, long last) {
    for (int i1 = int(first) + 1; i1 <= int(last); ++i1)
      for (int j = 1; j <= sz(b); ++j)
        for (int i = 1; i <= sz(a); ++i) body(i, j, i1);
  });
}

// A single-precision term added to a single-precision partial sum, as fsum
// adds a term given as a float (see engine::fsum): the float sum itself.
inline float add(float s, float x) { return s + x; }

// The number of margin commodities of a route: M when it is known when
// compiling (the usual three margins, for which the compiler sums several
// routes at once), else the number m of the data base.
template <int M>
constexpr int margins(int m) {
  return M > 0 ? M : m;
}

// The sum in single precision (see add) of the m margins of one route, which
// lie side by side from e.
template <int M>
float route_sum(const float* e, int m) {
  float d = 0.0f;
  for (int i3 = 0; i3 < margins<M>(m); ++i3) d = add(d, e[i3]);
  return d;
}

// The route checks o = mm - (sum of the margins v of the route), for n
// routes whose margins lie side by side.
template <int M>
void route_checks(long n, int m, const float* v, const float* mm, float* o) {
  for (long e = 0; e < n; ++e) o[e] = mm[e] - route_sum<M>(v + e * margins<M>(m), m);
}

// The total of the margins v of the routes to one destination region
// (margins, commodities, source regions, first innermost, side by side):
// nested sums, each partial sum in single precision (see add) and each sum
// taking its terms in order; the sums over the commodities of four
// neighbouring source regions are advanced together, so that they do not
// wait for one another.
template <int M>
float margins_to(const float* v, const std::array<int, 4>& route) {
  const int m = margins<M>(route[0]), nt = route[1], nr = route[2];
  const long block = long(nt) * m;
  float b = 0.0f;
  int i1 = 0;
  for (; i1 + 4 <= nr; i1 += 4) {
    const float* e = v + long(i1) * block;
    float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
    for (long k = 0; k < block; k += m) {
      c0 = add(c0, route_sum<M>(e + k, m));
      c1 = add(c1, route_sum<M>(e + block + k, m));
      c2 = add(c2, route_sum<M>(e + 2 * block + k, m));
      c3 = add(c3, route_sum<M>(e + 3 * block + k, m));
    }
    b = add(add(add(add(b, c0), c1), c2), c3);
  }
  for (; i1 < nr; ++i1) {
    const float* e = v + long(i1) * block;
    float c = 0.0f;
    for (long k = 0; k < block; k += m) c = add(c, route_sum<M>(e + k, m));
    b = add(b, c);
  }
  return b;
}

// The total of the margins v on every route (margins, commodities, source
// and destination regions, first innermost, side by side): the totals of
// the destinations (margins_to), made at once in pieces, then added in
// order, each partial sum in single precision.
template <int M>
float margins_on_routes(FormulaWork& w, const float* v, const std::array<int, 4>& route) {
  const long plane = long(route[2]) * route[1] * margins<M>(route[0]);
  std::vector<float> to(static_cast<std::size_t>(route[3]), 0.0f);
  share(w, route[3], plane * route[3], [&](long first, long last, FormulaWork&) {
    for (long j1 = first; j1 < last; ++j1) to[std::size_t(j1)] = margins_to<M>(v + j1 * plane, route);
  });
  float a = 0.0f;
  for (float b : to) a = add(a, b);
  return a;
}

// A term x - y added to a partial sum p as (x + p) - y.
double less(double x, double p, double y) { return (x + p) - y; }

// The sign marks of a row of len operand elements lying side by side: 1
// below zero, else positive zero, with no branch on the values. The ordered
// comparison raises the invalid-operation flag for a NaN, which the check
// after the loops reports.
void mark_row(long len, const float* x, float* t) {
  for (long k = 0; k < len; ++k) t[k] = x[k] < 0.0f ? 1.0f : 0.0f;
}

// A sign formula: every element of the target, first index innermost, marks
// the operand element at the same indices.
void sign(const engine::FormulaId& id, const engine::FormulaArgs& args, std::string& err, Coef operand, Coef target) {
  engine::formula(id, args, err, [&](FormulaWork& w) {
    std::array<int, 4> n{1, 1, 1, 1};
    std::size_t k = 0;
    for (int set : coefficient_sets(target)) n[k++] = sz(Set(set));
    const FArr x = coef(operand), t = coef(target);
    if (const long len = one_run(n, {&x, &t}); len >= 0) {
      const float* from = &x.at(1);
      float* to = &t.at(1);
      return share(w, len, 2 * len, [&](long a, long b, FormulaWork&) { mark_row(b - a, from + a, to + a); });
    }
    for (int d4 = 1; d4 <= n[3]; ++d4)
      for (int d3 = 1; d3 <= n[2]; ++d3)
        for (int d2 = 1; d2 <= n[1]; ++d2) mark_row(n[0], &x.at(1, d2, d3, d4), &t.at(1, d2, d3, d4));
  });
}

}  // namespace

void s00078(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00078", "CHKMKTCLIMP"}, args, err, [](FormulaWork&) {
    const FArr vifm = coef(VIFM), vipm = coef(VIPM), vigm = coef(VIGM), vims = coef(VIMS), t = coef(CHKMKTCLIMP);
    share(sz(REG), long(sz(TRAD_COMM)) * sz(REG) * (sz(REG) + sz(PROD_COMM)), [&](long first, long last) {
      std::vector<float> imports, firms;
      for (int i1 = int(first) + 1; i1 <= int(last); ++i1) {
        fsums(imports, sz(TRAD_COMM), sz(REG), [&](int i2, int j1) { return vims.at(i2, j1, i1); });
        fsums(firms, sz(TRAD_COMM), sz(PROD_COMM), [&](int i2, int i8) { return vifm.at(i2, i8, i1); });
        for (int i2 = 1; i2 <= sz(TRAD_COMM); ++i2) {
          const double s1 = imports[std::size_t(i2 - 1)];
          const double s2 = firms[std::size_t(i2 - 1)];
          t.at(i2, i1) = static_cast<float>(s1 - s2 - vipm(i2, i1) - vigm(i2, i1));
        }
      }
    });
  });
}

void s00079(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00079", "SURPLUS"}, args, err, [](FormulaWork&) {
    const FArr save = coef(SAVE), vifa = coef(VIFA), vdfa = coef(VDFA), vipa = coef(VIPA), vdpa = coef(VDPA),
               viga = coef(VIGA), vdga = coef(VDGA), vdep = coef(VDEP), vxmd = coef(VXMD), vfm = coef(VFM),
               vifm = coef(VIFM), vdfm = coef(VDFM), vipm = coef(VIPM), vdpm = coef(VDPM), vigm = coef(VIGM),
               vdgm = coef(VDGM), vims = coef(VIMS), vxwd = coef(VXWD), viws = coef(VIWS), vpa = coef(VPA),
               vfa = coef(VFA), voa = coef(VOA), vga = coef(VGA), vom = coef(VOM), t = coef(SURPLUS);
    // The route sums of vxwd less vxmd of every commodity and region, before
    // the regions' own sums; the inner sums of the other nested sums are
    // advanced together. The regions are shared among the free cores, each
    // region's sums made whole by one.
    std::vector<float> exports;
    route_sums(exports, [&](int i, int j1, double p) { return less(route(vxwd, i, j1), p, route(vxmd, i, j1)); });
    each_region(region_elements(), [&](int i1, std::vector<float>& inner) {
      // A sum over TRAD_COMM of x(i2, i1) - y(i2, i1).
      auto diff2 = [&](const FArr& x, const FArr& y) {
        return fsum(sz(TRAD_COMM), [&](int i2, double p) { return less(x(i2, i1), p, y(i2, i1)); });
      };
      // A sum over PROD_COMM of sums over TRAD_COMM of x(i2, i8, i1) - y(i2, i8, i1).
      auto diff28 = [&](const FArr& x, const FArr& y) {
        return fsum_of_sums<kChains>(inner, sz(PROD_COMM), sz(TRAD_COMM),
                                     [&](int i8, int i2, double p) { return less(x(i2, i8, i1), p, y(i2, i8, i1)); });
      };
      const double s1 = fsum(sz(ENDW_COMM), [&](int i6) { return voa(map(DEMD_in_NSAV, map(ENDW_in_DEMD, i6)), i1); });
      const double s2 = fsum(sz(NSAV_COMM), [&](int i10, double p) { return less(vom(i10, i1), p, voa(i10, i1)); });
      const double s3 = fsum_of_sums<kChains>(inner, sz(PROD_COMM), sz(ENDW_COMM), [&](int i8, int i6, double p) {
        return less(vfa(map(ENDW_in_DEMD, i6), i8, i1), p, vfm(i6, i8, i1));
      });
      const double s4 = diff2(vipa, vipm);
      const double s5 = diff2(vdpa, vdpm);
      const double s6 = diff2(viga, vigm);
      const double s7 = diff2(vdga, vdgm);
      const double s8 = diff28(vifa, vifm);
      const double s9 = diff28(vdfa, vdfm);
      const double s10 =
          fsum(sz(TRAD_COMM), [&](int i2) { return exports[std::size_t(i2 - 1 + (i1 - 1) * sz(TRAD_COMM))]; });
      const double s11 = fsum_of_sums(inner, sz(TRAD_COMM), sz(REG), [&](int i2, int j1, double p) {
        return less(vims(i2, j1, i1), p, viws(i2, j1, i1));
      });
      const double s12 = fsum(sz(TRAD_COMM), [&](int i2, double p) { return (vpa(i2, i1) + p) + vga(i2, i1); });
      t.at(i1) = static_cast<float>(s1 - vdep(i1) + s2 + s3 + s4 + s5 + s6 + s7 + s8 + s9 + s10 + s11 - s12 - save(i1));
    });
  });
}

void s00080(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00080", "VTWR_M"}, args, err, [](FormulaWork&) {
    const FArr vxwd = coef(VXWD), viws = coef(VIWS), t = coef(VTWR_M);
    all3(TRAD_COMM, REG,
         [&](int i2, int i1, int j1) { t.at(i2, i1, j1) = static_cast<float>(viws(i2, i1, j1) - vxwd(i2, i1, j1)); });
  });
}

void s00081(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00081", "CHKTRANS_D"}, args, err, [](FormulaWork& w) {
    const FArr vtwr = coef(VTWR), vtwr_m = coef(VTWR_M), t = coef(CHKTRANS_D);
    const std::array<int, 4> route{sz(MARG_COMM), sz(TRAD_COMM), sz(REG), sz(REG)};
    const long n = one_run(std::span(route).subspan(1), {&vtwr_m, &t});
    if (n >= 0 && side_by_side(vtwr, route) && route[0] >= 1) {
      // The arrays whole, in storage order: each sum and the difference in
      // single precision (see add).
      const float *v = &vtwr.at(1), *m = &vtwr_m.at(1);
      float* o = &t.at(1);
      return share(w, n, (route[0] + 2) * n, [&](long a, long b, FormulaWork&) {
        if (route[0] == 3) return route_checks<3>(b - a, 3, v + a * 3, m + a, o + a);
        route_checks<0>(b - a, route[0], v + a * route[0], m + a, o + a);
      });
    }
    all3(TRAD_COMM, REG, [&](int i2, int i1, int j1) {
      const double s = fsum(sz(MARG_COMM), [&](int i3) { return vtwr.at(i3, i2, i1, j1); });
      t.at(i2, i1, j1) = static_cast<float>(vtwr_m(i2, i1, j1) - s);
    });
  });
}

void s00082(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00082", "VSTT"}, args, err, [](FormulaWork&) {
    const FArr t = coef(VSTT);
    for (int i1 = 1; i1 <= sz(REG); ++i1)
      for (int i2 = 1; i2 <= sz(TRAD_COMM); ++i2) t.at(i2, i1) = 0.0f;
  });
}

void s00083(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00083", "VSTT"}, args, err, [](FormulaWork&) {
    const FArr vst = coef(VST), t = coef(VSTT);
    for (int i1 = 1; i1 <= sz(REG); ++i1)
      for (int i3 = 1; i3 <= sz(MARG_COMM); ++i3) t.at(map(MARG_in_TRAD, i3), i1) = vst.at(i3, i1);
  });
}

void s00084(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00084", "CHKTRANS_S"}, args, err, [](FormulaWork& w) {
    const FArr vtwr = coef(VTWR), vstt = coef(VSTT), t = coef(CHKTRANS_S);
    const std::array<int, 4> route{sz(MARG_COMM), sz(TRAD_COMM), sz(REG), sz(REG)};
    if (side_by_side(vtwr, route) && route[0] >= 1 && route[1] >= 1 && route[2] >= 1) {
      // The nested sums over VTWR whole.
      const float a = route[0] == 3 ? margins_on_routes<3>(w, &vtwr.at(1), route)
                                    : margins_on_routes<0>(w, &vtwr.at(1), route);
      const double bs =
          fsum(sz(REG), [&](int i1) { return fsum(sz(TRAD_COMM), [&](int i2) { return vstt.at(i2, i1); }); });
      t.at(1) = static_cast<float>(static_cast<double>(a) - bs);
      return;
    }
    const double a = fsum(sz(REG), [&](int j1) {
      return fsum(sz(REG), [&](int i1) {
        return fsum(sz(TRAD_COMM),
                    [&](int i2) { return fsum(sz(MARG_COMM), [&](int i3) { return vtwr.at(i3, i2, i1, j1); }); });
      });
    });
    const double b = fsum(sz(REG), [&](int i1) { return fsum(sz(TRAD_COMM), [&](int i2) { return vstt.at(i2, i1); }); });
    t.at(1) = static_cast<float>(a - b);
  });
}

void s00085(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00085", "SUMTRANS_S"}, args, err,
                  [](FormulaWork&) { coef(SUMTRANS_S).at(1) = static_cast<float>(std::fabs(coef(CHKTRANS_S)(1))); });
}

void s00086(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00086", "SUMTRANS_D"}, args, err, [](FormulaWork&) {
    const FArr chktrans_d = coef(CHKTRANS_D);
    // The inner sum of each j1 made whole by one thread, the regions shared
    // among the free cores; then the outer sum over them in order.
    std::vector<double> plane(std::size_t(std::max(sz(REG), 0)));
    each_region(long(sz(TRAD_COMM)) * sz(REG) * sz(REG), [&](int j1, std::vector<float>& inner) {
      plane[std::size_t(j1 - 1)] = fsum_of_sums<kChains>(
          inner, sz(REG), sz(TRAD_COMM), [&](int i1, int i2) { return std::fabs(chktrans_d.at(i2, i1, j1)); });
    });
    coef(SUMTRANS_D).at(1) = static_cast<float>(fsum(sz(REG), [&](int j1) { return plane[std::size_t(j1 - 1)]; }));
  });
}

void s00087(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00087", "SUMSURPLUS"}, args, err, [](FormulaWork&) {
    const FArr surplus = coef(SURPLUS);
    coef(SUMSURPLUS).at(1) = static_cast<float>(fsum(sz(REG), [&](int i1) { return std::fabs(surplus.at(i1)); }));
  });
}

void s00088(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00088", "SUMMKTCLIMP"}, args, err, [](FormulaWork&) {
    const FArr chkmktclimp = coef(CHKMKTCLIMP);
    coef(SUMMKTCLIMP).at(1) = static_cast<float>(fsum(
        sz(REG), [&](int i1) { return fsum(sz(TRAD_COMM), [&](int i2) { return std::fabs(chkmktclimp.at(i2, i1)); }); }));
  });
}

void s00089(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00089", "SUMIMBALS"}, args, err, [](FormulaWork&) {
    coef(SUMIMBALS).at(1) =
        static_cast<float>(coef(SUMTRANS_S)(1) + coef(SUMTRANS_D)(1) + coef(SUMSURPLUS)(1) + coef(SUMMKTCLIMP)(1));
  });
}

void s00090(const engine::FormulaArgs& a, std::string& e) { sign({"S00090", "SIGNER"}, a, e, EVOA, SIGNER); }
void s00091(const engine::FormulaArgs& a, std::string& e) { sign({"S00091", "SIGNEPR"}, a, e, EVFA, SIGNEPR); }
void s00092(const engine::FormulaArgs& a, std::string& e) { sign({"S00092", "SIGNTPR"}, a, e, VIFA, SIGNTPR); }
void s00093(const engine::FormulaArgs& a, std::string& e) { sign({"S00093", "SIGNTPR"}, a, e, VDFA, SIGNTPR); }
void s00094(const engine::FormulaArgs& a, std::string& e) { sign({"S00094", "SIGNTR"}, a, e, VIPA, SIGNTR); }
void s00095(const engine::FormulaArgs& a, std::string& e) { sign({"S00095", "SIGNTR"}, a, e, VDPA, SIGNTR); }
void s00096(const engine::FormulaArgs& a, std::string& e) { sign({"S00096", "SIGNTR"}, a, e, VIGA, SIGNTR); }
void s00097(const engine::FormulaArgs& a, std::string& e) { sign({"S00097", "SIGNTR"}, a, e, VDGA, SIGNTR); }
void s00098(const engine::FormulaArgs& a, std::string& e) { sign({"S00098", "SIGNR"}, a, e, VKB, SIGNR); }
void s00099(const engine::FormulaArgs& a, std::string& e) { sign({"S00099", "SIGNR"}, a, e, VDEP, SIGNR); }
void s00100(const engine::FormulaArgs& a, std::string& e) { sign({"S00100", "SIGNTRR"}, a, e, VXMD, SIGNTRR); }
void s00101(const engine::FormulaArgs& a, std::string& e) { sign({"S00101", "SIGNMR"}, a, e, VST, SIGNMR); }
void s00102(const engine::FormulaArgs& a, std::string& e) { sign({"S00102", "SIGNMTRR"}, a, e, VTWR, SIGNMTRR); }
void s00103(const engine::FormulaArgs& a, std::string& e) { sign({"S00103", "SIGNEPR"}, a, e, VFM, SIGNEPR); }
void s00104(const engine::FormulaArgs& a, std::string& e) { sign({"S00104", "SIGNTPR"}, a, e, VIFM, SIGNTPR); }
void s00105(const engine::FormulaArgs& a, std::string& e) { sign({"S00105", "SIGNTPR"}, a, e, VDFM, SIGNTPR); }
void s00106(const engine::FormulaArgs& a, std::string& e) { sign({"S00106", "SIGNTR"}, a, e, VIPM, SIGNTR); }
void s00107(const engine::FormulaArgs& a, std::string& e) { sign({"S00107", "SIGNTR"}, a, e, VDPM, SIGNTR); }
void s00108(const engine::FormulaArgs& a, std::string& e) { sign({"S00108", "SIGNTR"}, a, e, VIGM, SIGNTR); }
void s00109(const engine::FormulaArgs& a, std::string& e) { sign({"S00109", "SIGNTR"}, a, e, VDGM, SIGNTR); }
void s00110(const engine::FormulaArgs& a, std::string& e) { sign({"S00110", "SIGNTRR"}, a, e, VIMS, SIGNTRR); }
void s00111(const engine::FormulaArgs& a, std::string& e) { sign({"S00111", "SIGNTRR"}, a, e, VXWD, SIGNTRR); }
void s00112(const engine::FormulaArgs& a, std::string& e) { sign({"S00112", "SIGNTRR"}, a, e, VIWS, SIGNTRR); }

}  // namespace models::ledora
