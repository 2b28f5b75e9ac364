// The CNT coefficients, OTAX, BVDM and BVOM: statements 78 to 150.
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::fsum;
using engine::sz;

// CNTalldemd: the transpose of C00015, set 1 outermost.
void s00011(const engine::FormulaArgs& a, std::string& err) {
  region_transpose({"S00011", "CNTalldemd"}, a, err, 16, 15, 9);
}

void s00012(const engine::FormulaArgs& a, std::string& err) { vector_sum({"S00012", "CNTallir"}, a, err, 21, 19, 20); }
void s00013(const engine::FormulaArgs& a, std::string& err) { vector_sum({"S00013", "CNTallpr"}, a, err, 24, 22, 23); }
void s00014(const engine::FormulaArgs& a, std::string& err) { vector_sum({"S00014", "CNTallgr"}, a, err, 27, 25, 26); }

// The seven columns of CNTalleffkr.
void s00015(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00015", "CNTalleffkr"}, a, err, 30, 18, 1);
}
void s00016(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00016", "CNTalleffkr"}, a, err, 30, 17, 2);
}
void s00017(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00017", "CNTalleffkr"}, a, err, 30, 21, 3);
}
void s00018(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00018", "CNTalleffkr"}, a, err, 30, 24, 4);
}
void s00019(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00019", "CNTalleffkr"}, a, err, 30, 27, 5);
}
void s00020(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00020", "CNTalleffkr"}, a, err, 30, 28, 6);
}
void s00021(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00021", "CNTalleffkr"}, a, err, 30, 29, 7);
}

// OTAX: a copy of C00041.
void s00022(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00022", "OTAX"}, a, err, [](engine::FormulaWork&) {
    const FArr c41 = coef(41), c42 = coef(42);
    for (int i1 = 1; i1 <= sz(1); ++i1)
      for (int i10 = 1; i10 <= sz(10); ++i10) c42.at(i10, i1) = c41.at(i10, i1);
  });
}

// BVDM: two operands and a sum over set 8, left to right.
void s00023(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00023", "BVDM"}, a, err, [](engine::FormulaWork&) {
    const FArr c31 = coef(31), c32 = coef(32), c33 = coef(33), c44 = coef(44);
    for (int i1 = 1; i1 <= sz(1); ++i1) {
      for (int i2 = 1; i2 <= sz(2); ++i2) {
        const double s = fsum(sz(8), [&](int i8) { return c33(i2, i8, i1); });
        c44.at(i2, i1) = static_cast<float>(c31(i2, i1) + c32(i2, i1) + s);
      }
    }
  });
}

// BVOM: at the positions of set 10 that set 6 reaches through set 9; that
// the traded commodities reach, BVDM plus the sum over the third dimension
// of C00039 (plus C00045 for the margin commodities); that set 5 reaches,
// BVOA's.
void s00024(const engine::FormulaArgs& a, std::string& err) { endowment_sum({"S00024", "BVOM"}, a, err, 46, 43); }
void s00025(const engine::FormulaArgs& a, std::string& err) {
  traded_output({"S00025", "BVOM"}, a, err, 1, 3, 46, 44, 39, 45);
}
void s00026(const engine::FormulaArgs& a, std::string& err) {
  traded_output({"S00026", "BVOM"}, a, err, 2, 4, 46, 44, 39, 0);
}
void s00027(const engine::FormulaArgs& a, std::string& err) { capital_copy({"S00027", "BVOM"}, a, err, 46, 5); }

}  // namespace models::decomp
