// The seven slices of PRIVATE and of GOVT: statements 250 to 256 and 277 to
// 283.
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::Guard;
using engine::sz;

void atax_slab(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, int target, int p17) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(target), c64 = coef(64);
    for (int i3 = 1; i3 <= sz(16); ++i3)
      for (int i2 = 1; i2 <= sz(1); ++i2)
        for (int i1 = 1; i1 <= sz(2); ++i1) t.at(i1, i2, i3, 1) = c64.at(i1, p17, i2, i3);
  });
}

void s00056(const engine::FormulaArgs& a, std::string& err) { atax_slab({"S00056", "PRIVATE"}, a, err, 81, 2); }
void s00057(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00057", "PRIVATE"}, a, err, kTradReg, 81, 1, 2, 73, 74);
}
void s00058(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00058", "PRIVATE"}, a, err, kTradReg, 81, 2, 2, 31, 75);
}
void s00059(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00059", "PRIVATE", Guard::full}, a, err, kTradReg, 81, 1, 3, 76, 73);
}
void s00060(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00060", "PRIVATE", Guard::full}, a, err, kTradReg, 81, 1, 4, 77, 78);
}
void s00061(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00061", "PRIVATE", Guard::full}, a, err, kTradReg, 81, 2, 3, 79, 31);
}
void s00062(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00062", "PRIVATE", Guard::full}, a, err, kTradReg, 81, 2, 4, 80, 34);
}

void s00063(const engine::FormulaArgs& a, std::string& err) { atax_slab({"S00063", "GOVT"}, a, err, 90, 3); }
void s00064(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00064", "GOVT"}, a, err, kTradReg, 90, 1, 2, 82, 83);
}
void s00065(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00065", "GOVT"}, a, err, kTradReg, 90, 2, 2, 32, 84);
}
void s00066(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00066", "GOVT", Guard::full}, a, err, kTradReg, 90, 1, 3, 85, 82);
}
void s00067(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00067", "GOVT", Guard::full}, a, err, kTradReg, 90, 1, 4, 86, 87);
}
void s00068(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00068", "GOVT", Guard::full}, a, err, kTradReg, 90, 2, 3, 88, 32);
}
void s00069(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00069", "GOVT", Guard::full}, a, err, kTradReg, 90, 2, 4, 89, 35);
}

}  // namespace models::decomp
