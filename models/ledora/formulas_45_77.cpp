// The display coefficients DOMSALESDISP (its third piece), IMPSALESDISP and
// VALOUTPUT, the ratio SUFFICIENCY, the spread value coefficients NVFA, NVPA
// and NVGA, and the percentage rates rTO to rTMS. Sums along an index that
// strides through storage are advanced together for neighbouring
// commodities (fsums), each still in its own order.
#include <algorithm>
#include <array>
#include <vector>

#include "engine/share.h"
#include "models/ledora/formulas_01_44.h"
#include "models/ledora/formulas_45_112.h"
#include "models/ledora/storage.h"

namespace models::ledora {

namespace {

using engine::FArr;
using engine::FormulaWork;
using engine::Guard;
using engine::one_run;
using engine::share;

// i2 of TRAD_COMM taken to its position in NSAV_COMM, through TRAD_in_PROD and PROD_in_NSAV.
int to_nsav(int i2) { return map(PROD_in_NSAV, map(TRAD_in_PROD, i2)); }

// A copy of a two-index operand (TRAD_COMM, REG) into a target over TRAD_COMM and REG
// with the other dimensions fixed: place(target, i2, i1) names the element.
template <class Place>
void copy_trad_reg(const FArr& a, Place&& place) {
  for (int i1 = 1; i1 <= sz(REG); ++i1)
    for (int i2 = 1; i2 <= sz(TRAD_COMM); ++i2) place(i2, i1) = a.at(i2, i1);
}

// The difference a - b of two operands over TRAD_COMM and REG, rounded once.
template <class Place>
void diff_trad_reg(const FArr& a, const FArr& b, Place&& place) {
  for (int i1 = 1; i1 <= sz(REG); ++i1)
    for (int i2 = 1; i2 <= sz(TRAD_COMM); ++i2) place(i2, i1) = static_cast<float>(a(i2, i1) - b(i2, i1));
}

// A loop over REG, PROD_COMM and s (outermost first), with the body given.
template <class Body>
void over_prod_reg(Set s, Body&& body) {
  for (int i1 = 1; i1 <= sz(REG); ++i1)
    for (int i8 = 1; i8 <= sz(PROD_COMM); ++i8)
      for (int i = 1; i <= sz(s); ++i) body(i, i8, i1);
}

// NVFA(map(subset, i), i8, i1, d, v) = value(i, i8, i1) over REG, PROD_COMM
// and s (outermost first), s being the small set of subset: the map's
// positions are taken once and the target's row of each (i8, i1) found
// once. The regions are shared among the free cores.
template <class Value>
void spread_rows(Set s, Subset subset, Element d, Element v, Value&& value) {
  const FArr t = coef(NVFA);
  std::vector<int> to(std::size_t(std::max(sz(s), 0)));
  for (int i = 1; i <= sz(s); ++i) to[std::size_t(i - 1)] = map(subset, i) - 1;
  if (to.empty()) return;
  share(sz(REG), 3L * sz(s) * sz(PROD_COMM) * sz(REG), [&](long first, long last) {
    for (int i1 = int(first) + 1; i1 <= int(last); ++i1)
      for (int i8 = 1; i8 <= sz(PROD_COMM); ++i8) {
        float* row = &t.at(1, i8, i1, d, v);
        for (int i = 1; i <= sz(s); ++i) row[to[std::size_t(i - 1)]] = value(i, i8, i1);
      }
  });
}

// The rate 100 * ((num /z div) - 1), rounded once at the store.
float rate(FormulaWork& w, double num, double div) {
  return static_cast<float>((w.div(static_cast<float>(num), static_cast<float>(div)) - 1.0) * 100.0);
}

// The rates of a row of len elements lying side by side: t[k] = rate(w,
// x[k], y[k]) for each k, with the counts and error number that those calls
// leave, with no branch on the values (div_each). t must not overlap x or y.
void rate_row(FormulaWork& w, long len, const float* x, const float* y, float* t) {
  w.div_each(
      len, [&](long k) { return x[k]; }, [&](long k) { return y[k]; },
      [&](long k, double q) { t[k] = static_cast<float>((q - 1.0) * 100.0); });
}

// A rate routine whose numerator, divisor and target share the sets
// (first, middle, 1), with loops outermost first over 1, middle, first
// (one run when all three lie side by side).
void rate3(const engine::FormulaId& id, const engine::FormulaArgs& args, std::string& err, Coef num, Coef div,
           Coef target, Set first, Set middle) {
  engine::formula(id, args, err, [&](FormulaWork& w) {
    const FArr n = coef(num), d = coef(div), t = coef(target);
    const std::array<int, 3> size{sz(first), sz(middle), sz(REG)};
    if (const long len = one_run(size, {&n, &d, &t}); len >= 0) {
      const float *x = &n.at(1), *y = &d.at(1);
      float* o = &t.at(1);
      return share(w, len, 3 * len, [&](long a, long b, FormulaWork& p) { rate_row(p, b - a, x + a, y + a, o + a); });
    }
    share(w, size[2], 3L * size[0] * size[1] * size[2], [&](long a, long b, FormulaWork& p) {
      for (int i1 = int(a) + 1; i1 <= int(b); ++i1)
        for (int m = 1; m <= size[1]; ++m)
          rate_row(p, size[0], &n.at(1, m, i1), &d.at(1, m, i1), &t.at(1, m, i1));
    });
  });
}

// A rate routine over sets (first, 1) (one run when all three lie side by
// side).
void rate2(const engine::FormulaId& id, const engine::FormulaArgs& args, std::string& err, Coef num, Coef div,
           Coef target, Set first) {
  engine::formula(id, args, err, [&](FormulaWork& w) {
    const FArr n = coef(num), d = coef(div), t = coef(target);
    const std::array<int, 2> size{sz(first), sz(REG)};
    if (const long len = one_run(size, {&n, &d, &t}); len >= 0) return rate_row(w, len, &n.at(1), &d.at(1), &t.at(1));
    for (int i1 = 1; i1 <= size[1]; ++i1) rate_row(w, size[0], &n.at(1, i1), &d.at(1, i1), &t.at(1, i1));
  });
}

}  // namespace

void s00045(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00045", "DOMSALESDISP"}, args, err, [](FormulaWork&) {
    const FArr t = coef(DOMSALESDISP);
    copy_trad_reg(coef(VDGM), [&](int i2, int i1) -> float& { return t.at(i2, SALESAGENT_govt, i1); });
  });
}

void s00046(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00046", "IMPSALESDISP"}, args, err, [](FormulaWork&) {
    const FArr vifm = coef(VIFM), t = coef(IMPSALESDISP);
    each_region(long(sz(TRAD_COMM)) * sz(PROD_COMM) * sz(REG), [&](int i1, std::vector<float>& firms) {
      engine::fsums(firms, sz(TRAD_COMM), sz(PROD_COMM), [&](int i2, int i8) { return vifm.at(i2, i8, i1); });
      for (int i2 = 1; i2 <= sz(TRAD_COMM); ++i2) t.at(i2, SALESAGENT_firms, i1) = firms[std::size_t(i2 - 1)];
    });
  });
}

void s00047(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00047", "IMPSALESDISP"}, args, err, [](FormulaWork&) {
    const FArr t = coef(IMPSALESDISP);
    copy_trad_reg(coef(VIPM), [&](int i2, int i1) -> float& { return t.at(i2, SALESAGENT_private, i1); });
  });
}

void s00048(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00048", "IMPSALESDISP"}, args, err, [](FormulaWork&) {
    const FArr t = coef(IMPSALESDISP);
    copy_trad_reg(coef(VIGM), [&](int i2, int i1) -> float& { return t.at(i2, SALESAGENT_govt, i1); });
  });
}

void s00049(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00049", "VALOUTPUT"}, args, err, [](FormulaWork&) {
    const FArr voa = coef(VOA), t = coef(VALOUTPUT);
    for (int i1 = 1; i1 <= sz(REG); ++i1)
      for (int i2 = 1; i2 <= sz(TRAD_COMM); ++i2) t.at(i2, i1, OUTVALITEM_prodval) = voa.at(to_nsav(i2), i1);
  });
}

void s00050(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00050", "VALOUTPUT"}, args, err, [](FormulaWork&) {
    const FArr voa = coef(VOA), vom = coef(VOM), t = coef(VALOUTPUT);
    for (int i1 = 1; i1 <= sz(REG); ++i1)
      for (int i2 = 1; i2 <= sz(TRAD_COMM); ++i2) {
        const int p = to_nsav(i2);
        t.at(i2, i1, OUTVALITEM_prodtax) = static_cast<float>(vom(p, i1) - voa(p, i1));
      }
  });
}

void s00051(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00051", "SUFFICIENCY", Guard::full}, args, err, [](FormulaWork& w) {
    const FArr vims = coef(VIMS), vdm = coef(VDM), vom = coef(VOM), t = coef(SUFFICIENCY);
    each_region(w, long(sz(TRAD_COMM)) * sz(REG) * sz(REG),
                [&](int i1, std::vector<float>& imports, FormulaWork& piece) {
                  engine::fsums(imports, sz(TRAD_COMM), sz(REG), [&](int i2, int j1) { return vims.at(i2, j1, i1); });
                  for (int i2 = 1; i2 <= sz(TRAD_COMM); ++i2) {
                    const double sum = imports[std::size_t(i2 - 1)];
                    const float num = vom.at(to_nsav(i2), i1);
                    const float div = static_cast<float>(vdm(i2, i1) + sum);
                    t.at(i2, i1) = static_cast<float>(piece.div(num, div));
                  }
                });
  });
}

// NVFA: at the ENDW_in_DEMD positions of DEMD_COMM (from ENDW_COMM) and the TRAD_in_DEMD
// positions (from TRAD_COMM); the TRAD_in_DEMD statements run later, so their values
// stand where a position is named by both.
void s00052(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00052", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr a = coef(VFM);
    spread_rows(ENDW_COMM, ENDW_in_DEMD, DOMIMP_domestic, VALCOMP_mktvalue, [&](int i6, int i8, int i1) {
      return a.at(i6, i8, i1);
    });
  });
}

void s00053(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00053", "NVFA"}, args, err, [](FormulaWork&) {
    spread_rows(ENDW_COMM, ENDW_in_DEMD, DOMIMP_imported, VALCOMP_mktvalue, [](int, int, int) { return 0.0f; });
  });
}

void s00054(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00054", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr a = coef(VDFM);
    spread_rows(TRAD_COMM, TRAD_in_DEMD, DOMIMP_domestic, VALCOMP_mktvalue, [&](int i2, int i8, int i1) {
      return a.at(i2, i8, i1);
    });
  });
}

void s00055(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00055", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr a = coef(VIFM);
    spread_rows(TRAD_COMM, TRAD_in_DEMD, DOMIMP_imported, VALCOMP_mktvalue, [&](int i2, int i8, int i1) {
      return a.at(i2, i8, i1);
    });
  });
}

void s00056(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00056", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr a = coef(EVFA), b = coef(VFM);
    spread_rows(ENDW_COMM, ENDW_in_DEMD, DOMIMP_domestic, VALCOMP_taxes, [&](int i6, int i8, int i1) {
      return static_cast<float>(a(i6, i8, i1) - b(i6, i8, i1));
    });
  });
}

void s00057(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00057", "NVFA"}, args, err, [](FormulaWork&) {
    spread_rows(ENDW_COMM, ENDW_in_DEMD, DOMIMP_imported, VALCOMP_taxes, [](int, int, int) { return 0.0f; });
  });
}

void s00058(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00058", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr a = coef(VDFA), b = coef(VDFM);
    spread_rows(TRAD_COMM, TRAD_in_DEMD, DOMIMP_domestic, VALCOMP_taxes, [&](int i2, int i8, int i1) {
      return static_cast<float>(a(i2, i8, i1) - b(i2, i8, i1));
    });
  });
}

void s00059(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00059", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr a = coef(VIFA), b = coef(VIFM);
    spread_rows(TRAD_COMM, TRAD_in_DEMD, DOMIMP_imported, VALCOMP_taxes, [&](int i2, int i8, int i1) {
      return static_cast<float>(a(i2, i8, i1) - b(i2, i8, i1));
    });
  });
}

// NVPA and NVGA: (DOMIMP, VALCOMP) = (#1, #1) the partner of the first term,
// (#2, #1) that of the second, (#1, #2) and (#2, #2) each term less its
// partner.
namespace {

void spread_copy(const engine::FormulaId& id, const engine::FormulaArgs& args, std::string& err, Coef src,
                 Coef target, Element origin) {
  engine::formula(id, args, err, [&](FormulaWork&) {
    const FArr t = coef(target);
    copy_trad_reg(coef(src), [&](int i2, int i1) -> float& { return t.at(i2, i1, origin, VALCOMP_mktvalue); });
  });
}

void spread_diff(const engine::FormulaId& id, const engine::FormulaArgs& args, std::string& err, Coef a, Coef b,
                 Coef target, Element origin) {
  engine::formula(id, args, err, [&](FormulaWork&) {
    const FArr t = coef(target);
    diff_trad_reg(coef(a), coef(b), [&](int i2, int i1) -> float& { return t.at(i2, i1, origin, VALCOMP_taxes); });
  });
}

}  // namespace

void s00060(const engine::FormulaArgs& args, std::string& err) {
  spread_copy({"S00060", "NVPA"}, args, err, VDPM, NVPA, DOMIMP_domestic);
}
void s00061(const engine::FormulaArgs& args, std::string& err) {
  spread_copy({"S00061", "NVPA"}, args, err, VIPM, NVPA, DOMIMP_imported);
}
void s00062(const engine::FormulaArgs& args, std::string& err) {
  spread_diff({"S00062", "NVPA"}, args, err, VDPA, VDPM, NVPA, DOMIMP_domestic);
}
void s00063(const engine::FormulaArgs& args, std::string& err) {
  spread_diff({"S00063", "NVPA"}, args, err, VIPA, VIPM, NVPA, DOMIMP_imported);
}
void s00064(const engine::FormulaArgs& args, std::string& err) {
  spread_copy({"S00064", "NVGA"}, args, err, VDGM, NVGA, DOMIMP_domestic);
}
void s00065(const engine::FormulaArgs& args, std::string& err) {
  spread_copy({"S00065", "NVGA"}, args, err, VIGM, NVGA, DOMIMP_imported);
}
void s00066(const engine::FormulaArgs& args, std::string& err) {
  spread_diff({"S00066", "NVGA"}, args, err, VDGA, VDGM, NVGA, DOMIMP_domestic);
}
void s00067(const engine::FormulaArgs& args, std::string& err) {
  spread_diff({"S00067", "NVGA"}, args, err, VIGA, VIGM, NVGA, DOMIMP_imported);
}

// The rates: a nonzero over zero is an arithmetic error; zero over zero
// takes the default the sequencer set (1).
void s00068(const engine::FormulaArgs& args, std::string& err) {
  rate2({"S00068", "rTO", Guard::strict}, args, err, VOA, VOM, rTO, NSAV_COMM);
}

void s00069(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00069", "rTF", Guard::strict}, args, err, [](FormulaWork& w) {
    const FArr vfm = coef(VFM), vfa = coef(VFA), t = coef(rTF);
    over_prod_reg(ENDW_COMM, [&](int i6, int i8, int i1) {
      t.at(i6, i8, i1) = rate(w, vfa(map(ENDW_in_DEMD, i6), i8, i1), vfm(i6, i8, i1));
    });
  });
}

void s00070(const engine::FormulaArgs& args, std::string& err) {
  rate2({"S00070", "rTPD", Guard::strict}, args, err, VDPA, VDPM, rTPD, TRAD_COMM);
}
void s00071(const engine::FormulaArgs& args, std::string& err) {
  rate2({"S00071", "rTPI", Guard::strict}, args, err, VIPA, VIPM, rTPI, TRAD_COMM);
}
void s00072(const engine::FormulaArgs& args, std::string& err) {
  rate2({"S00072", "rTGD", Guard::strict}, args, err, VDGA, VDGM, rTGD, TRAD_COMM);
}
void s00073(const engine::FormulaArgs& args, std::string& err) {
  rate2({"S00073", "rTGI", Guard::strict}, args, err, VIGA, VIGM, rTGI, TRAD_COMM);
}
void s00074(const engine::FormulaArgs& args, std::string& err) {
  rate3({"S00074", "rTFD", Guard::strict}, args, err, VDFA, VDFM, rTFD, TRAD_COMM, PROD_COMM);
}
void s00075(const engine::FormulaArgs& args, std::string& err) {
  rate3({"S00075", "rTFI", Guard::strict}, args, err, VIFA, VIFM, rTFI, TRAD_COMM, PROD_COMM);
}
void s00076(const engine::FormulaArgs& args, std::string& err) {
  rate3({"S00076", "rTXS", Guard::strict}, args, err, VXMD, VXWD, rTXS, TRAD_COMM, REG);
}
void s00077(const engine::FormulaArgs& args, std::string& err) {
  rate3({"S00077", "rTMS", Guard::strict}, args, err, VIMS, VIWS, rTMS, TRAD_COMM, REG);
}

}  // namespace models::ledora
