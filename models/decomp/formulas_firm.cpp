// The other five slices of ATAX, the two of STAX and the seven of FIRM:
// statements 199 to 229.
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::Guard;

// Completes ATAX, whose imported slab for firms s00041 fills, then builds STAX and from it FIRM.
// ATAX holds values by commodity and region for each agent, while STAX and FIRM keep PROD_COMM as
// a further free dimension. Both STAX statements must run before s00049, which copies the whole
// array into FIRM. The remaining FIRM statements fill the other TAXCOMP positions directly from
// the BV, UV and quantity operands.
void s00042(const engine::FormulaArgs& a, std::string& err) {
  atax_copy({"S00042", "ATAX"}, a, err, CNTprivimc, AGENT_private, IMPDOM_imported);
}
void s00043(const engine::FormulaArgs& a, std::string& err) {
  atax_copy({"S00043", "ATAX"}, a, err, CNTgovimc, AGENT_govt, IMPDOM_imported);
}
void s00044(const engine::FormulaArgs& a, std::string& err) {
  atax_copy({"S00044", "ATAX"}, a, err, CNTfirmdomc, AGENT_firms, IMPDOM_domestic);
}
void s00045(const engine::FormulaArgs& a, std::string& err) {
  atax_copy({"S00045", "ATAX"}, a, err, CNTprivdomc, AGENT_private, IMPDOM_domestic);
}
void s00046(const engine::FormulaArgs& a, std::string& err) {
  atax_copy({"S00046", "ATAX"}, a, err, CNTgovdomc, AGENT_govt, IMPDOM_domestic);
}

// STAX has four dimensions: kTradProdReg supplies three and IMPDOM the fourth, so kNoPosition
// fills the unused fifth index with 1.
void s00047(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00047", "STAX"}, a, err, kTradProdReg, STAX, IMPDOM_imported, kNoPosition, CNTfirmimj);
}
void s00048(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00048", "STAX"}, a, err, kTradProdReg, STAX, IMPDOM_domestic, kNoPosition, CNTfirmdomj);
}

// FIRM at position 1 of TAXCOMP: all of STAX, both positions of IMPDOM.
void s00049(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00049", "FIRM"}, a, err, [](engine::FormulaWork&) {
    const FArr stax = coef(STAX), firm = coef(FIRM);
    // The first index runs innermost, the order Free describes as fastest; each element is copied
    // on its own, so the nesting does not affect the values.
    for (int i4 = 1; i4 <= sz(IMPDOM); ++i4)
      for (int i3 = 1; i3 <= sz(REG); ++i3)
        for (int i2 = 1; i2 <= sz(PROD_COMM); ++i2)
          for (int i1 = 1; i1 <= sz(TRAD_COMM); ++i1)
            firm.at(i1, i2, i3, i4, TAXCOMP_contrib) = stax.at(i1, i2, i3, i4);
  });
}

// FIRM has both fixed positions, IMPDOM then TAXCOMP, after its three free dimensions. BVIFM 50
// with qfm 4 stores 50 * 4 / 100 = 2.
void s00050(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00050", "FIRM"}, a, err, kTradProdReg, FIRM, IMPDOM_imported, TAXCOMP_qchange, BVIFM, qfm);
}
void s00051(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00051", "FIRM"}, a, err, kTradProdReg, FIRM, IMPDOM_domestic, TAXCOMP_qchange, BVDFM, qfd);
}
// BVIFM is the base: BVIFA 60 against BVIFM 50 gives 10 * 100 / 50 = 20.
void s00052(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00052", "FIRM", Guard::full}, a, err, kTradProdReg, FIRM, IMPDOM_imported, TAXCOMP_baserate, BVIFA,
               BVIFM);
}
void s00053(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00053", "FIRM", Guard::full}, a, err, kTradProdReg, FIRM, IMPDOM_imported, TAXCOMP_updrate, UVIFA,
               UVIFM);
}
void s00054(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00054", "FIRM", Guard::full}, a, err, kTradProdReg, FIRM, IMPDOM_domestic, TAXCOMP_baserate, BVDFA,
               BVDFM);
}
void s00055(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00055", "FIRM", Guard::full}, a, err, kTradProdReg, FIRM, IMPDOM_domestic, TAXCOMP_updrate, UVDFA,
               UVDFM);
}

}  // namespace models::decomp
