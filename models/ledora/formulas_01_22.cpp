// Formulas of ledora from VPA to VOM. Sums keep their own single-precision
// partial sums in index order (fsum); right-hand sides are evaluated in
// double and stored in single precision; copies and negations move the value
// itself. Where a sum runs along an index that strides through storage (the
// regions of a route, the sectors of a purchase), the sums of neighbouring
// commodities are advanced together (fsums), each still in its own order.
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

void s00001(const FormulaArgs& args, std::string& err) {
  formula({"S00001", "VPA"}, args, err, [](FormulaWork&) {
    const FArr vpa = coef(25), vipa = coef(6), vdpa = coef(7);
    for (int r = 1; r <= sz(1); ++r)
      for (int g = 1; g <= sz(2); ++g) vpa.at(g, r) = static_cast<float>(vipa(g, r) + vdpa(g, r));
  });
}

void s00002(const FormulaArgs& args, std::string& err) {
  formula({"S00002", "PRIVEXP"}, args, err, [](FormulaWork&) {
    const FArr privexp = coef(26), vpa = coef(25);
    for (int r = 1; r <= sz(1); ++r) privexp.at(r) = static_cast<float>(fsum(sz(2), [&](int g) { return vpa(g, r); }));
  });
}

void s00003(const FormulaArgs& args, std::string& err) {
  formula({"S00003", "VFA"}, args, err, [](FormulaWork&) {
    const FArr vfa = coef(27), evfa = coef(2);
    for (int r = 1; r <= sz(1); ++r)
      for (int j = 1; j <= sz(8); ++j)
        for (int i = 1; i <= sz(6); ++i) vfa.at(map(5, i), j, r) = evfa.at(i, j, r);
  });
}

void s00004(const FormulaArgs& args, std::string& err) {
  formula({"S00004", "VFA"}, args, err, [](FormulaWork&) {
    const FArr vfa = coef(27), vifa = coef(4), vdfa = coef(5);
    for (int r = 1; r <= sz(1); ++r)
      for (int j = 1; j <= sz(8); ++j)
        for (int g = 1; g <= sz(2); ++g) vfa.at(map(6, g), j, r) = static_cast<float>(vifa(g, j, r) + vdfa(g, j, r));
  });
}

void s00005(const FormulaArgs& args, std::string& err) {
  formula({"S00005", "VOA"}, args, err, [](FormulaWork&) {
    const FArr voa = coef(28), evoa = coef(1);
    for (int r = 1; r <= sz(1); ++r)
      for (int i = 1; i <= sz(6); ++i) voa.at(map(7, map(5, i)), r) = evoa.at(i, r);
  });
}

void s00006(const FormulaArgs& args, std::string& err) {
  formula({"S00006", "VOA"}, args, err, [](FormulaWork&) {
    const FArr voa = coef(28), vfa = coef(27);
    std::vector<float> inputs;
    for (int r = 1; r <= sz(1); ++r) {
      fsums<kChains>(inputs, sz(8), sz(9), [&](int j, int i) { return vfa(i, j, r); });
      for (int j = 1; j <= sz(8); ++j) voa.at(map(9, j), r) = inputs[std::size_t(j - 1)];
    }
  });
}

void s00007(const FormulaArgs& args, std::string& err) {
  formula({"S00007", "REGINV"}, args, err, [](FormulaWork&) {
    const FArr reginv = coef(29), voa = coef(28);
    for (int r = 1; r <= sz(1); ++r)
      reginv.at(r) = static_cast<float>(fsum(sz(5), [&](int k) { return voa(map(9, map(4, k)), r); }));
  });
}

void s00008(const FormulaArgs& args, std::string& err) {
  formula({"S00008", "VGA"}, args, err, [](FormulaWork&) {
    const FArr vga = coef(30), viga = coef(8), vdga = coef(9);
    for (int r = 1; r <= sz(1); ++r)
      for (int g = 1; g <= sz(2); ++g) vga.at(g, r) = static_cast<float>(viga(g, r) + vdga(g, r));
  });
}

void s00009(const FormulaArgs& args, std::string& err) {
  formula({"S00009", "GOVEXP"}, args, err, [](FormulaWork&) {
    const FArr govexp = coef(31), vga = coef(30);
    for (int r = 1; r <= sz(1); ++r) govexp.at(r) = static_cast<float>(fsum(sz(2), [&](int g) { return vga(g, r); }));
  });
}

// Exports at world prices: the non-margin commodities, then the margin
// commodities with their sales to international transport added per
// commodity.
void s00010(const FormulaArgs& args, std::string& err) {
  formula({"S00010", "VEXPORTS"}, args, err, [](FormulaWork&) {
    const FArr vexports = coef(32), vxwd = coef(22), vst = coef(13);
    SubsetRoutes routes(vxwd, 1, 3);
    std::vector<float> inner;
    for (int r = 1; r <= sz(1); ++r) {
      const double nonmargin =
          fsum_of_sums<kChains>(inner, sz(1), sz(4), [&](int s, int m) { return vxwd(map(2, m), r, s); });
      routes.region(r);
      const double margin = fsum(sz(3), [&](int i, double part) {
        return part + static_cast<double>(routes.sum(i, r)) + vst(i, r);
      });
      vexports.at(r) = static_cast<float>(nonmargin + margin);
    }
  });
}

void s00011(const FormulaArgs& args, std::string& err) {
  formula({"S00011", "VIMPORTS"}, args, err, [](FormulaWork&) {
    const FArr vimports = coef(33), viws = coef(23);
    std::vector<float> inner;
    for (int r = 1; r <= sz(1); ++r)
      vimports.at(r) =
          static_cast<float>(fsum_of_sums<kChains>(inner, sz(1), sz(2), [&](int s, int g) { return viws(g, s, r); }));
  });
}

void route_sums(std::vector<float>& sums, const FArr& x) {
  route_sums(sums, [&](int i, int s) { return route(x, i, s); });
}

SubsetRoutes::SubsetRoutes(const FArr& x, int sub, int small)
    : x_(x), sub_(sub), small_(small), few_(4 * sz(small) < sz(2)) {
  if (!few_) route_sums(sums_, x_);
}

void SubsetRoutes::region(int r) {
  if (few_) fsums<kChains>(sums_, sz(small_), sz(1), [&](int i, int s) { return x_(map(sub_, i), r, s); });
}

float SubsetRoutes::sum(int i, int r) const {
  return few_ ? sums_[std::size_t(i - 1)] : sums_[std::size_t(map(sub_, i) - 1 + (r - 1) * sz(2))];
}

void region_to_element(const engine::FormulaId& id, const FormulaArgs& args, std::string& err, int target, int e,
                       int from, bool negate) {
  formula(id, args, err, [&](FormulaWork&) {
    const FArr to = coef(target), value = coef(from);
    for (int r = 1; r <= sz(1); ++r) to.at(r, e) = negate ? -value.at(r) : value.at(r);
  });
}

void s00012(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00012", "GDPEXP"}, args, err, 34, 1, 26, false);
}
void s00013(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00013", "GDPEXP"}, args, err, 34, 2, 29, false);
}
void s00014(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00014", "GDPEXP"}, args, err, 34, 3, 31, false);
}
void s00015(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00015", "GDPEXP"}, args, err, 34, 4, 32, false);
}
void s00016(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00016", "GDPEXP"}, args, err, 34, 5, 33, true);
}

void s00017(const FormulaArgs& args, std::string& err) {
  formula({"S00017", "NETFACTINC"}, args, err, [](FormulaWork&) {
    const FArr netfactinc = coef(35), vdep = coef(11), voa = coef(28);
    for (int r = 1; r <= sz(1); ++r)
      netfactinc.at(r) = static_cast<float>(fsum(sz(6), [&](int i) { return voa(map(7, map(5, i)), r); }) - vdep(r));
  });
}

void s00018(const FormulaArgs& args, std::string& err) {
  formula({"S00018", "VDM"}, args, err, [](FormulaWork&) {
    const FArr vdm = coef(36), vdfm = coef(16), vdpm = coef(18), vdgm = coef(20);
    std::vector<float> firms;
    for (int r = 1; r <= sz(1); ++r) {
      fsums(firms, sz(2), sz(8), [&](int g, int j) { return vdfm(g, j, r); });
      for (int g = 1; g <= sz(2); ++g)
        vdm.at(g, r) = static_cast<float>(vdpm(g, r) + vdgm(g, r) + static_cast<double>(firms[std::size_t(g - 1)]));
    }
  });
}

void s00019(const FormulaArgs& args, std::string& err) {
  formula({"S00019", "VOM"}, args, err, [](FormulaWork&) {
    const FArr vom = coef(37), vfm = coef(14);
    for (int r = 1; r <= sz(1); ++r)
      for (int i = 1; i <= sz(6); ++i)
        vom.at(map(7, map(5, i)), r) = static_cast<float>(fsum(sz(8), [&](int j) { return vfm(i, j, r); }));
  });
}

namespace {

// Output value of the traded commodities of subset sub of the traded set
// (set small): domestic sales plus exports on every route, plus, for the
// margin commodities, their sales to international transport.
void traded_output(const engine::FormulaId& id, const FormulaArgs& args, std::string& err, int sub, int small,
                   bool transport) {
  formula(id, args, err, [&](FormulaWork&) {
    const FArr vom = coef(37), vxmd = coef(12), vst = coef(13), vdm = coef(36);
    SubsetRoutes routes(vxmd, sub, small);
    for (int r = 1; r <= sz(1); ++r) {
      routes.region(r);
      for (int i = 1; i <= sz(small); ++i) {
        const int c = map(sub, i);
        const double x = vdm(c, r) + static_cast<double>(routes.sum(i, r));
        vom.at(map(9, map(3, c)), r) = static_cast<float>(transport ? x + vst(i, r) : x);
      }
    }
  });
}

}  // namespace

void s00020(const FormulaArgs& args, std::string& err) { traded_output({"S00020", "VOM"}, args, err, 1, 3, true); }
void s00021(const FormulaArgs& args, std::string& err) { traded_output({"S00021", "VOM"}, args, err, 2, 4, false); }

void s00022(const FormulaArgs& args, std::string& err) {
  formula({"S00022", "VOM"}, args, err, [](FormulaWork&) {
    const FArr vom = coef(37), voa = coef(28);
    for (int r = 1; r <= sz(1); ++r)
      for (int k = 1; k <= sz(5); ++k) {
        const int a = map(9, map(4, k));
        vom.at(a, r) = voa.at(a, r);
      }
  });
}

}  // namespace models::ledora
