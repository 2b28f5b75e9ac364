// TTAX, the base and updated rates of the import and export taxes, and the
// first four slices of TRADE: statements 291 to 320.
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::Guard;

void s00070(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00070", "TTAX"}, a, err, kTradRegReg, TTAX, TRADETAX_exporttax, kNoPosition, CNTexptaxrs);
}
void s00071(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00071", "TTAX"}, a, err, kTradRegReg, TTAX, TRADETAX_importtax, kNoPosition, CNTimptaxrs);
}

// The four rates, each under the strict guard: a nonzero difference over a
// zero base ends the run once every element is computed.
void s00072(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00072", "BIMTAX", Guard::strict}, a, err, kTradRegReg, BIMTAX, BVIMS, BVIWS, BVIWS);
}
void s00073(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00073", "BEXTAX", Guard::strict}, a, err, kTradRegReg, BEXTAX, BVXWD, BVXMD, BVXWD);
}
void s00074(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00074", "UIMTAX", Guard::strict}, a, err, kTradRegReg, UIMTAX, UVIMS, UVIWS, UVIWS);
}
void s00075(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00075", "UEXTAX", Guard::strict}, a, err, kTradRegReg, UEXTAX, UVXWD, UVXMD, UVXWD);
}

// TRADE at position 1 of TAXCOMP: the two positions of TTAX, crossed over.
void s00076(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00076", "TRADE"}, a, err, kTradRegReg, TRADE, TAXCOMP_contrib, TRADEDIR_imports, TTAX,
             TRADETAX_importtax);
}
void s00077(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00077", "TRADE"}, a, err, kTradRegReg, TRADE, TAXCOMP_contrib, TRADEDIR_exports, TTAX,
             TRADETAX_exporttax);
}
// TRADE at position 2 of TAXCOMP: the same product at both positions of TRADEDIR.
void s00078(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00078", "TRADE"}, a, err, kTradRegReg, TRADE, TAXCOMP_qchange, TRADEDIR_imports, BVXMD, qxs);
}
void s00079(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00079", "TRADE"}, a, err, kTradRegReg, TRADE, TAXCOMP_qchange, TRADEDIR_exports, BVXMD, qxs);
}

}  // namespace models::decomp
