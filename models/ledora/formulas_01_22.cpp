// Formulas of ledora from VPA to VOM. Sums keep their own single-precision
// partial sums in index order (fsum); right-hand sides are evaluated in
// double and stored in single precision; copies and negations move the value
// itself.
#include "models/ledora/formulas_01_44.h"
#include "models/ledora/storage.h"

namespace models::ledora {

using engine::FArr;
using engine::formula;
using engine::FormulaArgs;
using engine::FormulaWork;
using engine::fsum;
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
    for (int r = 1; r <= sz(1); ++r)
      for (int j = 1; j <= sz(8); ++j)
        voa.at(map(9, j), r) = static_cast<float>(fsum(sz(9), [&](int i) { return vfa(i, j, r); }));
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
    for (int r = 1; r <= sz(1); ++r) {
      const double nonmargin =
          fsum(sz(1), [&](int s) { return fsum(sz(4), [&](int m) { return vxwd(map(2, m), r, s); }); });
      const double margin = fsum(sz(3), [&](int i, double part) {
        return part + fsum(sz(1), [&](int s) { return vxwd(map(1, i), r, s); }) + vst(i, r);
      });
      vexports.at(r) = static_cast<float>(nonmargin + margin);
    }
  });
}

void s00011(const FormulaArgs& args, std::string& err) {
  formula({"S00011", "VIMPORTS"}, args, err, [](FormulaWork&) {
    const FArr vimports = coef(33), viws = coef(23);
    for (int r = 1; r <= sz(1); ++r)
      vimports.at(r) =
          static_cast<float>(fsum(sz(1), [&](int s) { return fsum(sz(2), [&](int g) { return viws(g, s, r); }); }));
  });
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
    for (int r = 1; r <= sz(1); ++r)
      for (int g = 1; g <= sz(2); ++g)
        vdm.at(g, r) = static_cast<float>(vdpm(g, r) + vdgm(g, r) + fsum(sz(8), [&](int j) { return vdfm(g, j, r); }));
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

void s00020(const FormulaArgs& args, std::string& err) {
  formula({"S00020", "VOM"}, args, err, [](FormulaWork&) {
    const FArr vom = coef(37), vxmd = coef(12), vst = coef(13), vdm = coef(36);
    for (int r = 1; r <= sz(1); ++r)
      for (int i = 1; i <= sz(3); ++i) {
        const int c = map(1, i);
        vom.at(map(9, map(3, c)), r) =
            static_cast<float>(vdm(c, r) + fsum(sz(1), [&](int s) { return vxmd(c, r, s); }) + vst(i, r));
      }
  });
}

void s00021(const FormulaArgs& args, std::string& err) {
  formula({"S00021", "VOM"}, args, err, [](FormulaWork&) {
    const FArr vom = coef(37), vxmd = coef(12), vdm = coef(36);
    for (int r = 1; r <= sz(1); ++r)
      for (int i = 1; i <= sz(4); ++i) {
        const int c = map(2, i);
        vom.at(map(9, map(3, c)), r) =
            static_cast<float>(vdm(c, r) + fsum(sz(1), [&](int s) { return vxmd(c, r, s); }));
      }
  });
}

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
