// Formulas of ledora from NETAXES to DOMSALESDISP. Sums keep their own
// single-precision partial sums in index order (fsum); a term that is a
// difference is added as (partial + first) - second with one rounding. Sums
// along an index that strides through storage (the partner regions of a
// route, the sectors) are advanced together for neighbouring commodities
// (fsums), each still in its own order.
#include <algorithm>
#include <array>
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
using engine::one_run;
using engine::share;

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
    const FArr vifa = coef(VIFA), vdfa = coef(VDFA), vipa = coef(VIPA), vdpa = coef(VDPA), viga = coef(VIGA),
               vdga = coef(VDGA), vxmd = coef(VXMD), vfm = coef(VFM), vifm = coef(VIFM), vdfm = coef(VDFM),
               vipm = coef(VIPM), vdpm = coef(VDPM), vigm = coef(VIGM), vdgm = coef(VDGM), vims = coef(VIMS),
               vxwd = coef(VXWD), viws = coef(VIWS), vfa = coef(VFA), voa = coef(VOA), vom = coef(VOM),
               netaxes = coef(NETAXES);
    // The route sums of exports less their value at the exporter's prices, of
    // every commodity and region, before the regions' own sums. The inner
    // sums of each nested sum are advanced together. The regions are shared
    // among the free cores, each region's sums made whole by one.
    std::vector<float> exports;
    route_sums(exports, [&](int i, int s, double part) { return part + route(vxwd, i, s) - route(vxmd, i, s); });
    each_region(region_elements(), [&](int r, std::vector<float>& inner) {
      const double t1 = sum_diff(
          sz(NSAV_COMM), [&](int a) { return vom.at(a, r); }, [&](int a) { return voa.at(a, r); });
      const double t2 = fsum_of_sums<kChains>(inner, sz(PROD_COMM), sz(ENDW_COMM), [&](int j, int a, double part) {
        return part + vfa(map(ENDW_in_DEMD, a), j, r) - vfm(a, j, r);
      });
      const double t3 = sum_diff(
          sz(TRAD_COMM), [&](int c) { return vipa.at(c, r); }, [&](int c) { return vipm.at(c, r); });
      const double t4 = sum_diff(
          sz(TRAD_COMM), [&](int c) { return vdpa.at(c, r); }, [&](int c) { return vdpm.at(c, r); });
      const double t5 = sum_diff(
          sz(TRAD_COMM), [&](int c) { return viga.at(c, r); }, [&](int c) { return vigm.at(c, r); });
      const double t6 = sum_diff(
          sz(TRAD_COMM), [&](int c) { return vdga.at(c, r); }, [&](int c) { return vdgm.at(c, r); });
      const double t7 = fsum_of_sums<kChains>(inner, sz(PROD_COMM), sz(TRAD_COMM), [&](int j, int c, double part) {
        return part + vifa(c, j, r) - vifm(c, j, r);
      });
      const double t8 = fsum_of_sums<kChains>(inner, sz(PROD_COMM), sz(TRAD_COMM), [&](int j, int c, double part) {
        return part + vdfa(c, j, r) - vdfm(c, j, r);
      });
      const double t9 =
          fsum(sz(TRAD_COMM), [&](int c) { return exports[std::size_t(c - 1 + (r - 1) * sz(TRAD_COMM))]; });
      const double t10 = fsum_of_sums(inner, sz(TRAD_COMM), sz(REG),
                                      [&](int c, int s, double part) { return part + vims(c, s, r) - viws(c, s, r); });
      netaxes.at(r) = static_cast<float>(t1 + t2 + t3 + t4 + t5 + t6 + t7 + t8 + t9 + t10);
    });
  });
}

void s00024(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00024", "GDPSRC"}, args, err, GDPSRC, GDPSRCITEM_netfactinc, NETFACTINC, false);
}
void s00025(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00025", "GDPSRC"}, args, err, GDPSRC, GDPSRCITEM_netaxes, NETAXES, false);
}
void s00026(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00026", "GDPSRC"}, args, err, GDPSRC, GDPSRCITEM_deprec, VDEP, false);
}

void s00027(const FormulaArgs& args, std::string& err) {
  formula({"S00027", "NETINV"}, args, err, [](FormulaWork&) {
    const FArr vdep = coef(VDEP), reginv = coef(REGINV), netinv = coef(NETINV);
    for (int r = 1; r <= sz(REG); ++r) netinv.at(r) = static_cast<float>(reginv(r) - vdep(r));
  });
}

void s00028(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00028", "CAPITALACCT"}, args, err, CAPITALACCT, CAPACCTITEM_saving, SAVE, false);
}
void s00029(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00029", "CAPITALACCT"}, args, err, CAPITALACCT, CAPACCTITEM_netinv, NETINV, true);
}

namespace {

// Exports in the current account of the commodities of subset sub of the
// traded set (set small), over all destinations; the margin commodities
// (transport) have their sales to international transport first.
void current_exports(const engine::FormulaId& id, const FormulaArgs& args, std::string& err, Subset sub, Set small,
                     bool transport) {
  formula(id, args, err, [&](FormulaWork&) {
    const FArr vst = coef(VST), vxwd = coef(VXWD), currentacct = coef(CURRENTACCT);
    SubsetRoutes routes(vxwd, sub, small);
    for (int r = 1; r <= sz(REG); ++r) {
      routes.region(r);
      for (int j = 1; j <= sz(small); ++j) {
        const float exports = routes.sum(j, r);
        currentacct.at(r, CURACCTITEM_exports, map(sub, j)) =
            transport ? static_cast<float>(vst(j, r) + static_cast<double>(exports)) : exports;
      }
    }
  });
}

}  // namespace

// The current account, region first: exports of the margin commodities with
// their transport sales, then of the others, then imports negated.
void s00030(const FormulaArgs& args, std::string& err) {
  current_exports({"S00030", "CURRENTACCT"}, args, err, MARG_in_TRAD, MARG_COMM, true);
}
void s00031(const FormulaArgs& args, std::string& err) {
  current_exports({"S00031", "CURRENTACCT"}, args, err, NMRG_in_TRAD, NMRG_COMM, false);
}

void s00032(const FormulaArgs& args, std::string& err) {
  formula({"S00032", "CURRENTACCT"}, args, err, [](FormulaWork&) {
    const FArr viws = coef(VIWS), currentacct = coef(CURRENTACCT);
    each_region(long(sz(TRAD_COMM)) * sz(REG) * sz(REG), [&](int r, std::vector<float>& imports) {
      fsums(imports, sz(TRAD_COMM), sz(REG), [&](int c, int s) { return viws.at(c, s, r); });
      for (int c = 1; c <= sz(TRAD_COMM); ++c)
        currentacct.at(r, CURACCTITEM_imports, c) =
            static_cast<float>(-static_cast<double>(imports[std::size_t(c - 1)]));
    });
  });
}

namespace {

// target(c, s, d, e) = a(c, s, d), or a(c, s, d) - b(c, s, d) when b is
// given, over destination, source and commodity (outermost first).
void bilateral_element(const engine::FormulaId& id, const FormulaArgs& args, std::string& err, Coef target, Element e,
                       Coef a, Coef b = Coef{}) {
  formula(id, args, err, [&](FormulaWork&) {
    const FArr to = coef(target), x = coef(a), y = coef(b > 0 ? b : a);
    const std::array<int, 3> route{sz(TRAD_COMM), sz(REG), sz(REG)};
    if (const long n = one_run(route, {&to, &x, &y}); n >= 0) {
      // The element e of every route is one run of the target.
      if (n == 0) return;
      const float *p = &x.at(1), *q = &y.at(1);
      float* o = &to.at(1, 1, 1, e);
      share(n, 3 * n, [&](long first, long last) {
        if (b > 0)
          for (long k = first; k < last; ++k)
            o[k] = static_cast<float>(static_cast<double>(p[k]) - static_cast<double>(q[k]));
        else
          std::copy(p + first, p + last, o + first);
      });
      return;
    }
    for (int d = 1; d <= sz(REG); ++d)
      for (int s = 1; s <= sz(REG); ++s)
        for (int c = 1; c <= sz(TRAD_COMM); ++c)
          to.at(c, s, d, e) = b > 0 ? static_cast<float>(x(c, s, d) - y(c, s, d)) : x.at(c, s, d);
  });
}

}  // namespace

void s00033(const FormulaArgs& args, std::string& err) {
  bilateral_element({"S00033", "VALEXPORTS"}, args, err, VALEXPORTS, EXPVALITEM_mktvalue, VXMD);
}
void s00034(const FormulaArgs& args, std::string& err) {
  bilateral_element({"S00034", "VALEXPORTS"}, args, err, VALEXPORTS, EXPVALITEM_exptax, VXWD, VXMD);
}
void s00035(const FormulaArgs& args, std::string& err) {
  bilateral_element({"S00035", "VALIMPORTS"}, args, err, VALIMPORTS, IMPVALITEM_cifvalue, VIWS);
}
void s00036(const FormulaArgs& args, std::string& err) {
  bilateral_element({"S00036", "VALIMPORTS"}, args, err, VALIMPORTS, IMPVALITEM_tariff, VIMS, VIWS);
}
void s00037(const FormulaArgs& args, std::string& err) {
  bilateral_element({"S00037", "CIFDECOMP"}, args, err, CIFDECOMP, CIFITEM_fobvalue, VXWD);
}
void s00038(const FormulaArgs& args, std::string& err) {
  bilateral_element({"S00038", "CIFDECOMP"}, args, err, CIFDECOMP, CIFITEM_margins, VIWS, VXWD);
}

void s00039(const FormulaArgs& args, std::string& err) {
  formula({"S00039", "OUTDISP"}, args, err, [](FormulaWork&) {
    const FArr outdisp = coef(OUTDISP);
    for (int r = 1; r <= sz(REG); ++r)
      for (int k = 1; k <= sz(OUTDISPITEM); ++k)
        for (int c = 1; c <= sz(TRAD_COMM); ++c) outdisp.at(c, k, r) = 0.0f;
  });
}

void s00040(const FormulaArgs& args, std::string& err) {
  formula({"S00040", "OUTDISP"}, args, err, [](FormulaWork&) {
    const FArr vdm = coef(VDM), outdisp = coef(OUTDISP);
    for (int r = 1; r <= sz(REG); ++r)
      for (int c = 1; c <= sz(TRAD_COMM); ++c) outdisp.at(c, OUTDISPITEM_domsales, r) = vdm.at(c, r);
  });
}

void s00041(const FormulaArgs& args, std::string& err) {
  formula({"S00041", "OUTDISP"}, args, err, [](FormulaWork&) {
    const FArr vst = coef(VST), outdisp = coef(OUTDISP);
    for (int r = 1; r <= sz(REG); ++r)
      for (int j = 1; j <= sz(MARG_COMM); ++j)
        outdisp.at(map(MARG_in_TRAD, j), OUTDISPITEM_intltrans, r) = vst.at(j, r);
  });
}

void s00042(const FormulaArgs& args, std::string& err) {
  formula({"S00042", "OUTDISP"}, args, err, [](FormulaWork&) {
    const FArr vxmd = coef(VXMD), outdisp = coef(OUTDISP);
    std::vector<float> exports;
    route_sums(exports, vxmd);
    for (int r = 1; r <= sz(REG); ++r)
      for (int c = 1; c <= sz(TRAD_COMM); ++c)
        outdisp.at(c, OUTDISPITEM_exports, r) = exports[std::size_t(c - 1 + (r - 1) * sz(TRAD_COMM))];
  });
}

// Element 3 of the sales-agent set is left to the next formula of the target.
void s00043(const FormulaArgs& args, std::string& err) {
  formula({"S00043", "DOMSALESDISP"}, args, err, [](FormulaWork&) {
    const FArr vdfm = coef(VDFM), domsalesdisp = coef(DOMSALESDISP);
    each_region(long(sz(TRAD_COMM)) * sz(PROD_COMM) * sz(REG), [&](int r, std::vector<float>& firms) {
      fsums(firms, sz(TRAD_COMM), sz(PROD_COMM), [&](int c, int a) { return vdfm.at(c, a, r); });
      for (int c = 1; c <= sz(TRAD_COMM); ++c) domsalesdisp.at(c, SALESAGENT_firms, r) = firms[std::size_t(c - 1)];
    });
  });
}

void s00044(const FormulaArgs& args, std::string& err) {
  formula({"S00044", "DOMSALESDISP"}, args, err, [](FormulaWork&) {
    const FArr vdpm = coef(VDPM), domsalesdisp = coef(DOMSALESDISP);
    for (int r = 1; r <= sz(REG); ++r)
      for (int c = 1; c <= sz(TRAD_COMM); ++c) domsalesdisp.at(c, SALESAGENT_private, r) = vdpm.at(c, r);
  });
}

}  // namespace models::ledora
