// Formulas of ledora from NETAXES to DOMSALESDISP. Sums keep their own
// single-precision partial sums in index order (fsum); a term that is a
// difference is added as (partial + first) - second with one rounding. Sums
// along an index that strides through storage (the partner regions of a
// route, the sectors) are advanced together for neighbouring commodities
// (fsums), each still in its own order.
#include <vector>

#include "models/ledora/formulas_01_44.h"
#include "models/ledora/storage.h"

namespace models::ledora {

using engine::FArr;
using engine::formula;
using engine::FormulaArgs;
using engine::FormulaWork;
using engine::fsum;
using engine::fsum_of_sums;
using engine::fsums;
using engine::map;
using engine::sz;

namespace {

// SUM over n of a(i) - b(i).
template <class A, class B>
double sum_diff(int n, A&& a, B&& b) {
  return fsum(n, [&](int i, double part) { return part + a(i) - b(i); });
}

}  // namespace

// Net taxes: ten sums of tax-inclusive less tax-exclusive values, each
// complete before the next, added once in double.
void s00023(const FormulaArgs& args, std::string& err) {
  formula({"S00023", "NETAXES"}, args, err, [](FormulaWork&) {
    const FArr vifa = coef(4), vdfa = coef(5), vipa = coef(6), vdpa = coef(7), viga = coef(8), vdga = coef(9),
               vxmd = coef(12), vfm = coef(14), vifm = coef(15), vdfm = coef(16), vipm = coef(17), vdpm = coef(18),
               vigm = coef(19), vdgm = coef(20), vims = coef(21), vxwd = coef(22), viws = coef(23), vfa = coef(27),
               voa = coef(28), vom = coef(37), netaxes = coef(38);
    // The route sums of exports less their value at the exporter's prices, of
    // every commodity and region, before the regions' own sums. The inner
    // sums of each nested sum are advanced together.
    std::vector<float> exports, inner;
    route_sums(exports, [&](int i, int s, double part) { return part + route(vxwd, i, s) - route(vxmd, i, s); });
    for (int r = 1; r <= sz(1); ++r) {
      const double t1 = sum_diff(
          sz(10), [&](int a) { return vom(a, r); }, [&](int a) { return voa(a, r); });
      const double t2 = fsum_of_sums<kChains>(inner, sz(8), sz(6), [&](int j, int a, double part) {
        return part + vfa(map(5, a), j, r) - vfm(a, j, r);
      });
      const double t3 = sum_diff(
          sz(2), [&](int c) { return vipa(c, r); }, [&](int c) { return vipm(c, r); });
      const double t4 = sum_diff(
          sz(2), [&](int c) { return vdpa(c, r); }, [&](int c) { return vdpm(c, r); });
      const double t5 = sum_diff(
          sz(2), [&](int c) { return viga(c, r); }, [&](int c) { return vigm(c, r); });
      const double t6 = sum_diff(
          sz(2), [&](int c) { return vdga(c, r); }, [&](int c) { return vdgm(c, r); });
      const double t7 = fsum_of_sums<kChains>(inner, sz(8), sz(2), [&](int j, int c, double part) {
        return part + vifa(c, j, r) - vifm(c, j, r);
      });
      const double t8 = fsum_of_sums<kChains>(inner, sz(8), sz(2), [&](int j, int c, double part) {
        return part + vdfa(c, j, r) - vdfm(c, j, r);
      });
      const double t9 = fsum(sz(2), [&](int c) { return exports[std::size_t(c - 1 + (r - 1) * sz(2))]; });
      const double t10 = fsum_of_sums(inner, sz(2), sz(1), [&](int c, int s, double part) {
        return part + vims(c, s, r) - viws(c, s, r);
      });
      netaxes.at(r) = static_cast<float>(t1 + t2 + t3 + t4 + t5 + t6 + t7 + t8 + t9 + t10);
    }
  });
}

void s00024(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00024", "GDPSRC"}, args, err, 39, 1, 35, false);
}
void s00025(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00025", "GDPSRC"}, args, err, 39, 2, 38, false);
}
void s00026(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00026", "GDPSRC"}, args, err, 39, 3, 11, false);
}

void s00027(const FormulaArgs& args, std::string& err) {
  formula({"S00027", "NETINV"}, args, err, [](FormulaWork&) {
    const FArr vdep = coef(11), reginv = coef(29), netinv = coef(40);
    for (int r = 1; r <= sz(1); ++r) netinv.at(r) = static_cast<float>(reginv(r) - vdep(r));
  });
}

void s00028(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00028", "CAPITALACCT"}, args, err, 41, 1, 3, false);
}
void s00029(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00029", "CAPITALACCT"}, args, err, 41, 2, 40, true);
}

namespace {

// Exports in the current account of the commodities of subset sub of the
// traded set (set small), over all destinations; the margin commodities
// (transport) have their sales to international transport first.
void current_exports(const engine::FormulaId& id, const FormulaArgs& args, std::string& err, int sub, int small,
                     bool transport) {
  formula(id, args, err, [&](FormulaWork&) {
    const FArr vst = coef(13), vxwd = coef(22), currentacct = coef(42);
    SubsetRoutes routes(vxwd, sub, small);
    for (int r = 1; r <= sz(1); ++r) {
      routes.region(r);
      for (int j = 1; j <= sz(small); ++j) {
        const float exports = routes.sum(j, r);
        currentacct.at(r, 1, map(sub, j)) =
            transport ? static_cast<float>(vst(j, r) + static_cast<double>(exports)) : exports;
      }
    }
  });
}

}  // namespace

// The current account, region first: exports of the margin commodities with
// their transport sales, then of the others, then imports negated.
void s00030(const FormulaArgs& args, std::string& err) {
  current_exports({"S00030", "CURRENTACCT"}, args, err, 1, 3, true);
}
void s00031(const FormulaArgs& args, std::string& err) {
  current_exports({"S00031", "CURRENTACCT"}, args, err, 2, 4, false);
}

void s00032(const FormulaArgs& args, std::string& err) {
  formula({"S00032", "CURRENTACCT"}, args, err, [](FormulaWork&) {
    const FArr viws = coef(23), currentacct = coef(42);
    std::vector<float> imports;
    for (int r = 1; r <= sz(1); ++r) {
      fsums(imports, sz(2), sz(1), [&](int c, int s) { return viws(c, s, r); });
      for (int c = 1; c <= sz(2); ++c)
        currentacct.at(r, 2, c) = static_cast<float>(-static_cast<double>(imports[std::size_t(c - 1)]));
    }
  });
}

namespace {

// target(c, s, d, e) = a(c, s, d), or a(c, s, d) - b(c, s, d) when b is
// given, over destination, source and commodity (outermost first).
void bilateral_element(const engine::FormulaId& id, const FormulaArgs& args, std::string& err, int target, int e, int a,
                       int b) {
  formula(id, args, err, [&](FormulaWork&) {
    const FArr to = coef(target), x = coef(a), y = coef(b > 0 ? b : a);
    for (int d = 1; d <= sz(1); ++d)
      for (int s = 1; s <= sz(1); ++s)
        for (int c = 1; c <= sz(2); ++c)
          to.at(c, s, d, e) = b > 0 ? static_cast<float>(x(c, s, d) - y(c, s, d)) : x.at(c, s, d);
  });
}

}  // namespace

void s00033(const FormulaArgs& args, std::string& err) {
  bilateral_element({"S00033", "VALEXPORTS"}, args, err, 43, 1, 12, 0);
}
void s00034(const FormulaArgs& args, std::string& err) {
  bilateral_element({"S00034", "VALEXPORTS"}, args, err, 43, 2, 22, 12);
}
void s00035(const FormulaArgs& args, std::string& err) {
  bilateral_element({"S00035", "VALIMPORTS"}, args, err, 44, 1, 23, 0);
}
void s00036(const FormulaArgs& args, std::string& err) {
  bilateral_element({"S00036", "VALIMPORTS"}, args, err, 44, 2, 21, 23);
}
void s00037(const FormulaArgs& args, std::string& err) {
  bilateral_element({"S00037", "CIFDECOMP"}, args, err, 45, 1, 22, 0);
}
void s00038(const FormulaArgs& args, std::string& err) {
  bilateral_element({"S00038", "CIFDECOMP"}, args, err, 45, 2, 23, 22);
}

void s00039(const FormulaArgs& args, std::string& err) {
  formula({"S00039", "OUTDISP"}, args, err, [](FormulaWork&) {
    const FArr outdisp = coef(46);
    for (int r = 1; r <= sz(1); ++r)
      for (int k = 1; k <= sz(16); ++k)
        for (int c = 1; c <= sz(2); ++c) outdisp.at(c, k, r) = 0.0f;
  });
}

void s00040(const FormulaArgs& args, std::string& err) {
  formula({"S00040", "OUTDISP"}, args, err, [](FormulaWork&) {
    const FArr vdm = coef(36), outdisp = coef(46);
    for (int r = 1; r <= sz(1); ++r)
      for (int c = 1; c <= sz(2); ++c) outdisp.at(c, 1, r) = vdm.at(c, r);
  });
}

void s00041(const FormulaArgs& args, std::string& err) {
  formula({"S00041", "OUTDISP"}, args, err, [](FormulaWork&) {
    const FArr vst = coef(13), outdisp = coef(46);
    for (int r = 1; r <= sz(1); ++r)
      for (int j = 1; j <= sz(3); ++j) outdisp.at(map(1, j), 2, r) = vst.at(j, r);
  });
}

void s00042(const FormulaArgs& args, std::string& err) {
  formula({"S00042", "OUTDISP"}, args, err, [](FormulaWork&) {
    const FArr vxmd = coef(12), outdisp = coef(46);
    std::vector<float> exports;
    route_sums(exports, vxmd);
    for (int r = 1; r <= sz(1); ++r)
      for (int c = 1; c <= sz(2); ++c) outdisp.at(c, 3, r) = exports[std::size_t(c - 1 + (r - 1) * sz(2))];
  });
}

// Element 3 of the sales-agent set is left to the next formula of the target.
void s00043(const FormulaArgs& args, std::string& err) {
  formula({"S00043", "DOMSALESDISP"}, args, err, [](FormulaWork&) {
    const FArr vdfm = coef(16), domsalesdisp = coef(47);
    std::vector<float> firms;
    for (int r = 1; r <= sz(1); ++r) {
      fsums(firms, sz(2), sz(8), [&](int c, int a) { return vdfm(c, a, r); });
      for (int c = 1; c <= sz(2); ++c) domsalesdisp.at(c, 1, r) = firms[std::size_t(c - 1)];
    }
  });
}

void s00044(const FormulaArgs& args, std::string& err) {
  formula({"S00044", "DOMSALESDISP"}, args, err, [](FormulaWork&) {
    const FArr vdpm = coef(18), domsalesdisp = coef(47);
    for (int r = 1; r <= sz(1); ++r)
      for (int c = 1; c <= sz(2); ++c) domsalesdisp.at(c, 2, r) = vdpm.at(c, r);
  });
}

}  // namespace models::ledora
