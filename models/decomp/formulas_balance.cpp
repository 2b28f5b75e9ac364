// The import-price part of TOT, NETINV, ISBAL and CGDSCOMP: statements 393
// to 410.
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::fsum;
using engine::Guard;

// TOT at position (3, 2): the import-price part, its sign changed, as a share.
void s00100(const engine::FormulaArgs& a, std::string& err) {
  tot_share({"S00100", "TOT", Guard::strict}, a, err, TOTCOMP_importprice, CNTtotimp, true);
}

// NETINV: the output value of the capital goods less BVDEP.
void s00101(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00101", "NETINV"}, a, err, [](engine::FormulaWork&) {
    const FArr bvoa = coef(BVOA), bvdep = coef(BVDEP), netinv = coef(NETINV);
    for (int i1 = 1; i1 <= sz(REG); ++i1) {
      const double s = fsum(sz(CGDS_COMM), [&](int k1) { return bvoa(map(PROD_in_NSAV, map(CGDS_in_PROD, k1)), i1); });
      netinv.at(i1) = static_cast<float>(s - bvdep(i1));
    }
  });
}

// ISBAL: NETINV less BSAVE.
void s00102(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00102", "ISBAL"}, a, err, [](engine::FormulaWork&) {
    const FArr bsave = coef(BSAVE), netinv = coef(NETINV), isbal = coef(ISBAL);
    for (int i1 = 1; i1 <= sz(REG); ++i1) isbal.at(i1) = static_cast<float>(netinv(i1) - bsave(i1));
  });
}

// The three columns of CGDSCOMP.
void s00103(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00103", "CGDSCOMP"}, a, err, CGDSCOMP, ISBAL, CGDSITEM_isbalance);
}
void s00104(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00104", "CGDSCOMP"}, a, err, CGDSCOMP, pcgds, CGDSITEM_pcgds);
}
void s00105(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00105", "CGDSCOMP"}, a, err, CGDSCOMP, psave, CGDSITEM_psave);
}

}  // namespace models::decomp
