// The import-price part of TOT, NETINV, ISBAL and CGDSCOMP: statements 393
// to 410.
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::fsum;
using engine::Guard;
using engine::map;
using engine::sz;

// TOT at position (3, 2): the import-price part, its sign changed, as a share.
void s00100(const engine::FormulaArgs& a, std::string& err) {
  tot_share({"S00100", "TOT", Guard::strict}, a, err, 3, 126, true);
}

// NETINV: the output value of the capital goods less C00129.
void s00101(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00101", "NETINV"}, a, err, [](engine::FormulaWork&) {
    const FArr c5 = coef(5), c129 = coef(129), c130 = coef(130);
    for (int i1 = 1; i1 <= sz(1); ++i1) {
      const double s = fsum(sz(5), [&](int k1) { return c5(map(9, map(4, k1)), i1); });
      c130.at(i1) = static_cast<float>(s - c129(i1));
    }
  });
}

// ISBAL: NETINV less C00128.
void s00102(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00102", "ISBAL"}, a, err, [](engine::FormulaWork&) {
    const FArr c128 = coef(128), c130 = coef(130), c131 = coef(131);
    for (int i1 = 1; i1 <= sz(1); ++i1) c131.at(i1) = static_cast<float>(c130(i1) - c128(i1));
  });
}

// The three columns of CGDSCOMP.
void s00103(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00103", "CGDSCOMP"}, a, err, 134, 131, 1);
}
void s00104(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00104", "CGDSCOMP"}, a, err, 134, 132, 2);
}
void s00105(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00105", "CGDSCOMP"}, a, err, 134, 133, 3);
}

}  // namespace models::decomp
