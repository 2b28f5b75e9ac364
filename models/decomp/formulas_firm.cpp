// The other five slices of ATAX, the two of STAX and the seven of FIRM:
// statements 199 to 229.
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::Guard;
using engine::sz;

void s00042(const engine::FormulaArgs& a, std::string& err) { atax_copy({"S00042", "ATAX"}, a, err, 59, 2, 1); }
void s00043(const engine::FormulaArgs& a, std::string& err) { atax_copy({"S00043", "ATAX"}, a, err, 60, 3, 1); }
void s00044(const engine::FormulaArgs& a, std::string& err) { atax_copy({"S00044", "ATAX"}, a, err, 61, 1, 2); }
void s00045(const engine::FormulaArgs& a, std::string& err) { atax_copy({"S00045", "ATAX"}, a, err, 62, 2, 2); }
void s00046(const engine::FormulaArgs& a, std::string& err) { atax_copy({"S00046", "ATAX"}, a, err, 63, 3, 2); }

void s00047(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00047", "STAX"}, a, err, kTradProdReg, 67, 1, 1, 65);
}
void s00048(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00048", "STAX"}, a, err, kTradProdReg, 67, 2, 1, 66);
}

// FIRM at position 1 of set 18: all of STAX, both positions of set 16.
void s00049(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00049", "FIRM"}, a, err, [](engine::FormulaWork&) {
    const FArr c67 = coef(67), c72 = coef(72);
    for (int i4 = 1; i4 <= sz(16); ++i4)
      for (int i3 = 1; i3 <= sz(1); ++i3)
        for (int i2 = 1; i2 <= sz(8); ++i2)
          for (int i1 = 1; i1 <= sz(2); ++i1) c72.at(i1, i2, i3, i4, 1) = c67.at(i1, i2, i3, i4);
  });
}

void s00050(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00050", "FIRM"}, a, err, kTradProdReg, 72, 1, 2, 68, 69);
}
void s00051(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00051", "FIRM"}, a, err, kTradProdReg, 72, 2, 2, 33, 70);
}
void s00052(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00052", "FIRM", Guard::full}, a, err, kTradProdReg, 72, 1, 3, 3, 68);
}
void s00053(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00053", "FIRM", Guard::full}, a, err, kTradProdReg, 72, 1, 4, 37, 71);
}
void s00054(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00054", "FIRM", Guard::full}, a, err, kTradProdReg, 72, 2, 3, 4, 33);
}
void s00055(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00055", "FIRM", Guard::full}, a, err, kTradProdReg, 72, 2, 4, 38, 36);
}

}  // namespace models::decomp
