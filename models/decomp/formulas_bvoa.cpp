// BVOA and WELFARE: statements 47, 48 and 66 to 73.
#include "engine/share.h"
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::fsum;

// Fills BVOA at the positions of the endowments and of the produced commodities, then assembles
// WELFARE one column at a time. The three helpers at the top serve other formula files too: each
// hands engine::formula a body that looks up its arrays by Coef and loops over REG from 1. The
// WELFARE statements differ only in operand and column, and none reads what another writes. The
// BVOA values at the capital goods' positions are read again by s00027 and s00101, so s00002 has
// to come before both.
void column_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target,
                 Coef operand, Element e) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(target), x = coef(operand);
    // Only column e is written, so the other columns of the target keep what they hold.
    for (int i1 = 1; i1 <= sz(REG); ++i1) t.at(i1, e) = x.at(i1);
  });
}

void vector_sum(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target, Coef x,
                Coef y) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(target), cx = coef(x), cy = coef(y);
    for (int i1 = 1; i1 <= sz(REG); ++i1) t.at(i1) = static_cast<float>(cx(i1) + cy(i1));
  });
}

void region_transpose(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target,
                      Coef operand, Set set) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(target), x = coef(operand);
    // The operand has to be a different array from the target: t(1, 2) is written from x(2, 1)
    // before t(2, 1) is read from x(1, 2), so a transpose in place would lose one of each pair.
    for (int i1 = 1; i1 <= sz(REG); ++i1)
      for (int j = 1; j <= sz(set); ++j) t.at(i1, j) = x.at(j, i1);
  });
}

// BVOA at the positions of NSAV_COMM that ENDW_COMM reaches through DEMD_COMM: a copy.
void s00001(const engine::FormulaArgs& a, std::string& err) { endowment_copy({"S00001", "BVOA"}, a, err, BVOA, BEVOA); }

// BVOA at the positions of NSAV_COMM that PROD_COMM reaches: the sum over ENDW_COMM,
// then the sum over TRAD_COMM of two operands, each added to the partial sum in
// turn with one rounding per element.
void s00002(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00002", "BVOA"}, a, err, [](engine::FormulaWork& w) {
    const FArr bevfa = coef(BEVFA), bvifa = coef(BVIFA), bvdfa = coef(BVDFA), bvoa = coef(BVOA);
    engine::share(w, sz(REG), sector_elements(), [&](long from, long to, engine::FormulaWork&) {
      // The range is zero-based and half open while regions count from 1: from 0 and to 3 give
      // regions 1, 2 and 3. A range writes only its own regions of bvoa.
      for (int i1 = int(from) + 1; i1 <= int(to); ++i1) {
        for (int i8 = 1; i8 <= sz(PROD_COMM); ++i8) {
          const double first = fsum(sz(ENDW_COMM), [&](int i6) { return bevfa.at(i6, i8, i1); });
          // The partial sum p is an argument so that each operand is added to it separately;
          // adding the pair together first, as s00031 does, can round differently.
          const double second =
              fsum(sz(TRAD_COMM), [&](int i2, double p) { return p + bvifa(i2, i8, i1) + bvdfa(i2, i8, i1); });
          bvoa.at(map(PROD_in_NSAV, i8), i1) = static_cast<float>(second + first);
        }
      }
    });
  });
}

// The eight columns of WELFARE, CNTallocr to EV in order.
void s00003(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00003", "WELFARE"}, a, err, WELFARE, CNTallocr, WELFCOMP_alloc);
}
void s00004(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00004", "WELFARE"}, a, err, WELFARE, CNTendwr, WELFCOMP_endw);
}
void s00005(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00005", "WELFARE"}, a, err, WELFARE, CNTtechr, WELFCOMP_tech);
}
void s00006(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00006", "WELFARE"}, a, err, WELFARE, CNTpopr, WELFCOMP_pop);
}
void s00007(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00007", "WELFARE"}, a, err, WELFARE, CNTprefr, WELFCOMP_pref);
}
void s00008(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00008", "WELFARE"}, a, err, WELFARE, CNTtotr, WELFCOMP_tot);
}
void s00009(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00009", "WELFARE"}, a, err, WELFARE, CNTinvsavr, WELFCOMP_invsave);
}
// EV is copied into the last column; it is not summed from the other seven here.
void s00010(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00010", "WELFARE"}, a, err, WELFARE, EV, WELFCOMP_total);
}

}  // namespace models::decomp
