// TTAX, the base and updated rates of the import and export taxes, and the
// first four slices of TRADE: statements 291 to 320.
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::Guard;

void s00070(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00070", "TTAX"}, a, err, kTradRegReg, 93, 1, 1, 91);
}
void s00071(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00071", "TTAX"}, a, err, kTradRegReg, 93, 2, 1, 92);
}

// The four rates, each under the strict guard: a nonzero difference over a
// zero base ends the run once every element is computed.
void s00072(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00072", "BIMTAX", Guard::strict}, a, err, kTradRegReg, 96, 94, 95, 95);
}
void s00073(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00073", "BEXTAX", Guard::strict}, a, err, kTradRegReg, 98, 97, 39, 97);
}
void s00074(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00074", "UIMTAX", Guard::strict}, a, err, kTradRegReg, 101, 99, 100, 100);
}
void s00075(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00075", "UEXTAX", Guard::strict}, a, err, kTradRegReg, 103, 102, 40, 102);
}

// TRADE at position 1 of set 18: the two positions of TTAX, crossed over.
void s00076(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00076", "TRADE"}, a, err, kTradRegReg, 105, 1, 1, 93, 2);
}
void s00077(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00077", "TRADE"}, a, err, kTradRegReg, 105, 1, 2, 93, 1);
}
// TRADE at position 2 of set 18: the same product at both positions of set 19.
void s00078(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00078", "TRADE"}, a, err, kTradRegReg, 105, 2, 1, 39, 104);
}
void s00079(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00079", "TRADE"}, a, err, kTradRegReg, 105, 2, 2, 39, 104);
}

}  // namespace models::decomp
