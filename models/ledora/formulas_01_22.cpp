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
using engine::share;

// Both terms are added in double and rounded once, on storing. s00002 sums these stored values, so
// it has to run after this routine.
void s00001(const FormulaArgs& args, std::string& err) {
  formula({"S00001", "VPA"}, args, err, [](FormulaWork&) {
    const FArr vpa = coef(VPA), vipa = coef(VIPA), vdpa = coef(VDPA);
    for (int r = 1; r <= sz(REG); ++r)
      for (int g = 1; g <= sz(TRAD_COMM); ++g) vpa.at(g, r) = static_cast<float>(vipa(g, r) + vdpa(g, r));
  });
}

void s00002(const FormulaArgs& args, std::string& err) {
  formula({"S00002", "PRIVEXP"}, args, err, [](FormulaWork&) {
    const FArr privexp = coef(PRIVEXP), vpa = coef(VPA);
    for (int r = 1; r <= sz(REG); ++r)
      privexp.at(r) = static_cast<float>(fsum(sz(TRAD_COMM), [&](int g) { return vpa.at(g, r); }));
  });
}

// Fills only the rows of VFA that belong to ENDW_COMM; s00004 fills those of TRAD_COMM. map turns
// a position in the small set into one in DEMD_COMM, the first index of VFA. s00006 sums over the
// whole of DEMD_COMM and so needs both routines done.
void s00003(const FormulaArgs& args, std::string& err) {
  formula({"S00003", "VFA"}, args, err, [](FormulaWork&) {
    const FArr vfa = coef(VFA), evfa = coef(EVFA);
    for (int r = 1; r <= sz(REG); ++r)
      for (int j = 1; j <= sz(PROD_COMM); ++j)
        for (int i = 1; i <= sz(ENDW_COMM); ++i) vfa.at(map(ENDW_in_DEMD, i), j, r) = evfa.at(i, j, r);
  });
}

void s00004(const FormulaArgs& args, std::string& err) {
  formula({"S00004", "VFA"}, args, err, [](FormulaWork&) {
    const FArr vfa = coef(VFA), vifa = coef(VIFA), vdfa = coef(VDFA);
    // A piece runs from first + 1 to last, so first = 0 and last = 4 give regions 1 to 4. It
    // writes only at its own values of r, which keeps pieces from storing to the same element. The
    // leading 3L makes the whole product long, so it is not formed in int.
    share(sz(REG), 3L * sz(TRAD_COMM) * sz(PROD_COMM) * sz(REG), [&](long first, long last) {
      for (int r = int(first) + 1; r <= int(last); ++r)
        for (int j = 1; j <= sz(PROD_COMM); ++j)
          for (int g = 1; g <= sz(TRAD_COMM); ++g)
            vfa.at(map(TRAD_in_DEMD, g), j, r) = static_cast<float>(vifa(g, j, r) + vdfa(g, j, r));
    });
  });
}

// Two maps in a row: a position in ENDW_COMM becomes one in DEMD_COMM, and that becomes one in
// NSAV_COMM, the first index of VOA. s00017 reads these rows back the same way.
void s00005(const FormulaArgs& args, std::string& err) {
  formula({"S00005", "VOA"}, args, err, [](FormulaWork&) {
    const FArr voa = coef(VOA), evoa = coef(EVOA);
    for (int r = 1; r <= sz(REG); ++r)
      for (int i = 1; i <= sz(ENDW_COMM); ++i) voa.at(map(DEMD_in_NSAV, map(ENDW_in_DEMD, i)), r) = evoa.at(i, r);
  });
}

void s00006(const FormulaArgs& args, std::string& err) {
  formula({"S00006", "VOA"}, args, err, [](FormulaWork&) {
    const FArr voa = coef(VOA), vfa = coef(VFA);
    each_region(long(sz(DEMD_COMM)) * sz(PROD_COMM) * sz(REG), [&](int r, std::vector<float>& inputs) {
      // Leaves one sum over the inputs i for each sector j, at inputs[j - 1]. The sums go to the
      // PROD_COMM rows of VOA, beside the ENDW_COMM rows of s00005, and must be stored before the
      // vector is used for another region.
      fsums<kChains>(inputs, sz(PROD_COMM), sz(DEMD_COMM), [&](int j, int i) { return vfa.at(i, j, r); });
      for (int j = 1; j <= sz(PROD_COMM); ++j) voa.at(map(PROD_in_NSAV, j), r) = inputs[std::size_t(j - 1)];
    });
  });
}

// Picks the CGDS_COMM rows out of the sector rows of VOA, so s00006 has to run first.
void s00007(const FormulaArgs& args, std::string& err) {
  formula({"S00007", "REGINV"}, args, err, [](FormulaWork&) {
    const FArr reginv = coef(REGINV), voa = coef(VOA);
    for (int r = 1; r <= sz(REG); ++r)
      reginv.at(r) = static_cast<float>(
          fsum(sz(CGDS_COMM), [&](int k) { return voa(map(PROD_in_NSAV, map(CGDS_in_PROD, k)), r); }));
  });
}

void s00008(const FormulaArgs& args, std::string& err) {
  formula({"S00008", "VGA"}, args, err, [](FormulaWork&) {
    const FArr vga = coef(VGA), viga = coef(VIGA), vdga = coef(VDGA);
    for (int r = 1; r <= sz(REG); ++r)
      for (int g = 1; g <= sz(TRAD_COMM); ++g) vga.at(g, r) = static_cast<float>(viga(g, r) + vdga(g, r));
  });
}

void s00009(const FormulaArgs& args, std::string& err) {
  formula({"S00009", "GOVEXP"}, args, err, [](FormulaWork&) {
    const FArr govexp = coef(GOVEXP), vga = coef(VGA);
    for (int r = 1; r <= sz(REG); ++r)
      govexp.at(r) = static_cast<float>(fsum(sz(TRAD_COMM), [&](int g) { return vga.at(g, r); }));
  });
}

// Exports at world prices: the non-margin commodities, then the margin
// commodities with their sales to international transport added per
// commodity.
void s00010(const FormulaArgs& args, std::string& err) {
  formula({"S00010", "VEXPORTS"}, args, err, [](FormulaWork&) {
    const FArr vexports = coef(VEXPORTS), vxwd = coef(VXWD), vst = coef(VST);
    const SubsetRoutes routes(vxwd, MARG_in_TRAD, MARG_COMM);
    // The regions shared among the free cores, each piece with routes of its own.
    share(sz(REG), long(sz(TRAD_COMM)) * sz(REG) * sz(REG), [&](long first, long last) {
      // region() can overwrite the sums held in the object, so each piece works on a copy and the
      // shared routes is only read.
      SubsetRoutes mine = routes;
      std::vector<float> inner;
      for (int r = int(first) + 1; r <= int(last); ++r) {
        const double nonmargin = fsum_of_sums<kChains>(
            inner, sz(REG), sz(NMRG_COMM), [&](int s, int m) { return vxwd(map(NMRG_in_TRAD, m), r, s); });
        mine.region(r);
        // part is the running sum: each commodity adds its route sum and its VST value to it in
        // one step. mine.region(r) must come before, since mine may hold the sums of one region
        // only. VST is indexed by the position in MARG_COMM, not in TRAD_COMM.
        const double margin = fsum(
            sz(MARG_COMM), [&](int i, double part) { return part + static_cast<double>(mine.sum(i, r)) + vst(i, r); });
        vexports.at(r) = static_cast<float>(nonmargin + margin);
      }
    });
  });
}

void s00011(const FormulaArgs& args, std::string& err) {
  formula({"S00011", "VIMPORTS"}, args, err, [](FormulaWork&) {
    const FArr vimports = coef(VIMPORTS), viws = coef(VIWS);
    each_region(long(sz(TRAD_COMM)) * sz(REG) * sz(REG), [&](int r, std::vector<float>& inner) {
      vimports.at(r) = static_cast<float>(
          fsum_of_sums<kChains>(inner, sz(REG), sz(TRAD_COMM), [&](int s, int g) { return viws.at(g, s, r); }));
    });
  });
}

void route_sums(std::vector<float>& sums, const FArr& x) {
  route_sums(sums, [&](int i, int s) { return route(x, i, s); });
}

// Chooses between two ways of summing. A subset smaller than a quarter of TRAD_COMM is summed
// region by region on demand; otherwise the sums of all traded commodities are formed here once.
// With 10 traded commodities, a subset of 2 gives 8 < 10 and waits for region(), while one of 3
// gives 12 and is summed here.
SubsetRoutes::SubsetRoutes(const FArr& x, Subset sub, Set small)
    : x_(x), sub_(sub), small_(small), few_(4 * sz(small) < sz(TRAD_COMM)) {
  if (!few_) route_sums(sums_, x_);
}

// Does nothing when the constructor has already formed the sums. Otherwise it replaces those of
// the region before, so the object serves one region at a time.
void SubsetRoutes::region(int r) {
  if (few_) fsums<kChains>(sums_, sz(small_), sz(REG), [&](int i, int s) { return x_.at(map(sub_, i), r, s); });
}

// With few_ set, r is not looked at: the result belongs to the region last given to region().
// Otherwise the place is counted in the full table: with 10 traded commodities, traded position 3
// and region 2 give 3 - 1 + 10 = 12.
float SubsetRoutes::sum(int i, int r) const {
  return few_ ? sums_[std::size_t(i - 1)] : sums_[std::size_t(map(sub_, i) - 1 + (r - 1) * sz(TRAD_COMM))];
}

// Stores into column e of target only, so the five callers below each fill their own column of
// GDPEXP and leave the others alone.
void region_to_element(const engine::FormulaId& id, const FormulaArgs& args, std::string& err, Coef target,
                       Element e, Coef from, bool negate) {
  formula(id, args, err, [&](FormulaWork&) {
    const FArr to = coef(target), value = coef(from);
    for (int r = 1; r <= sz(REG); ++r) to.at(r, e) = negate ? -value.at(r) : value.at(r);
  });
}

void s00012(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00012", "GDPEXP"}, args, err, GDPEXP, GDPEXPITEM_privexp, PRIVEXP, false);
}
void s00013(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00013", "GDPEXP"}, args, err, GDPEXP, GDPEXPITEM_reginv, REGINV, false);
}
void s00014(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00014", "GDPEXP"}, args, err, GDPEXP, GDPEXPITEM_govexp, GOVEXP, false);
}
void s00015(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00015", "GDPEXP"}, args, err, GDPEXP, GDPEXPITEM_exports, VEXPORTS, false);
}
// Stored with the sign turned, so that adding up the columns of GDPEXP takes VIMPORTS away from
// the rest.
void s00016(const FormulaArgs& args, std::string& err) {
  region_to_element({"S00016", "GDPEXP"}, args, err, GDPEXP, GDPEXPITEM_imports, VIMPORTS, true);
}

void s00017(const FormulaArgs& args, std::string& err) {
  formula({"S00017", "NETFACTINC"}, args, err, [](FormulaWork&) {
    const FArr netfactinc = coef(NETFACTINC), vdep = coef(VDEP), voa = coef(VOA);
    for (int r = 1; r <= sz(REG); ++r)
      netfactinc.at(r) = static_cast<float>(
          fsum(sz(ENDW_COMM), [&](int i) { return voa(map(DEMD_in_NSAV, map(ENDW_in_DEMD, i)), r); }) - vdep(r));
  });
}

void s00018(const FormulaArgs& args, std::string& err) {
  formula({"S00018", "VDM"}, args, err, [](FormulaWork&) {
    const FArr vdm = coef(VDM), vdfm = coef(VDFM), vdpm = coef(VDPM), vdgm = coef(VDGM);
    each_region(long(sz(TRAD_COMM)) * sz(PROD_COMM) * sz(REG), [&](int r, std::vector<float>& firms) {
      fsums(firms, sz(TRAD_COMM), sz(PROD_COMM), [&](int g, int j) { return vdfm.at(g, j, r); });
      for (int g = 1; g <= sz(TRAD_COMM); ++g)
        vdm.at(g, r) = static_cast<float>(vdpm(g, r) + vdgm(g, r) + static_cast<double>(firms[std::size_t(g - 1)]));
    });
  });
}

// VOM is filled in parts: the ENDW_COMM rows here, the margin and non-margin rows in s00020 and
// s00021, and the CGDS_COMM rows in s00022.
void s00019(const FormulaArgs& args, std::string& err) {
  formula({"S00019", "VOM"}, args, err, [](FormulaWork&) {
    const FArr vom = coef(VOM), vfm = coef(VFM);
    for (int r = 1; r <= sz(REG); ++r)
      for (int i = 1; i <= sz(ENDW_COMM); ++i)
        vom.at(map(DEMD_in_NSAV, map(ENDW_in_DEMD, i)), r) =
            static_cast<float>(fsum(sz(PROD_COMM), [&](int j) { return vfm.at(i, j, r); }));
  });
}

namespace {

// Output value of the traded commodities of subset sub of the traded set
// (set small): domestic sales plus exports on every route, plus, for the
// margin commodities, their sales to international transport.
void traded_output(const engine::FormulaId& id, const FormulaArgs& args, std::string& err, Subset sub, Set small,
                   bool transport) {
  formula(id, args, err, [&](FormulaWork&) {
    const FArr vom = coef(VOM), vxmd = coef(VXMD), vst = coef(VST), vdm = coef(VDM);
    SubsetRoutes routes(vxmd, sub, small);
    for (int r = 1; r <= sz(REG); ++r) {
      routes.region(r);
      for (int i = 1; i <= sz(small); ++i) {
        const int c = map(sub, i);
        const double x = vdm(c, r) + static_cast<double>(routes.sum(i, r));
        // Three positions are in play: c in TRAD_COMM for VDM, i in the small set for VST, and c
        // mapped into NSAV_COMM for VOM. VST is read only when transport is true, as i is a
        // position in MARG_COMM only then. VDM must already hold the result of s00018.
        vom.at(map(PROD_in_NSAV, map(TRAD_in_PROD, c)), r) = static_cast<float>(transport ? x + vst(i, r) : x);
      }
    }
  });
}

}  // namespace

void s00020(const FormulaArgs& args, std::string& err) {
  traded_output({"S00020", "VOM"}, args, err, MARG_in_TRAD, MARG_COMM, true);
}
void s00021(const FormulaArgs& args, std::string& err) {
  traded_output({"S00021", "VOM"}, args, err, NMRG_in_TRAD, NMRG_COMM, false);
}

void s00022(const FormulaArgs& args, std::string& err) {
  formula({"S00022", "VOM"}, args, err, [](FormulaWork&) {
    const FArr vom = coef(VOM), voa = coef(VOA);
    for (int r = 1; r <= sz(REG); ++r)
      for (int k = 1; k <= sz(CGDS_COMM); ++k) {
        // One position serves both arrays, as VOA and VOM are both indexed by NSAV_COMM. The
        // values copied are the sector sums of s00006, so that routine comes first.
        const int a = map(PROD_in_NSAV, map(CGDS_in_PROD, k));
        vom.at(a, r) = voa.at(a, r);
      }
  });
}

}  // namespace models::ledora
