// The seven slices of PRIVATE and of GOVT: statements 250 to 256 and 277 to
// 283.
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::Guard;

// Fills PRIVATE and GOVT, two targets of the same shape, with seven statements each. The first
// copies both IMPDOM positions of the agent's ATAX slab into TAXCOMP_contrib, so the atax_copy
// statements for that agent must have run before it. The others each fill one IMPDOM and TAXCOMP
// position: a product divided by 100, then percentage changes on the BV operands for the base rate
// and on the UV operands for the updated rate.
void atax_slab(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target,
               Element agent) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(target), atax = coef(ATAX);
    for (int i3 = 1; i3 <= sz(IMPDOM); ++i3)
      for (int i2 = 1; i2 <= sz(REG); ++i2)
        for (int i1 = 1; i1 <= sz(TRAD_COMM); ++i1) t.at(i1, i2, i3, TAXCOMP_contrib) = atax.at(i1, agent, i2, i3);
  });
}

void s00056(const engine::FormulaArgs& a, std::string& err) {
  atax_slab({"S00056", "PRIVATE"}, a, err, PRIVATE, AGENT_private);
}
// kTradReg leaves the commodity and the region free, and the two fixed positions follow them. With
// BVIPM 200 and qpm 5 the stored value is 200 * 5 / 100 = 10.
void s00057(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00057", "PRIVATE"}, a, err, kTradReg, PRIVATE, IMPDOM_imported, TAXCOMP_qchange, BVIPM, qpm);
}
void s00058(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00058", "PRIVATE"}, a, err, kTradReg, PRIVATE, IMPDOM_domestic, TAXCOMP_qchange, BVDPM, qpd);
}
// The last operand is both subtracted and divided by, so the order matters: BVIPA 110 over BVIPM
// 100 gives 10, but swapped they would give about -9.09. Guard::full covers the division by that
// base.
void s00059(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00059", "PRIVATE", Guard::full}, a, err, kTradReg, PRIVATE, IMPDOM_imported, TAXCOMP_baserate, BVIPA,
               BVIPM);
}
// The same formula on the UV pair: UVIPA 126 over UVIPM 120 gives 6 * 100 / 120 = 5.
void s00060(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00060", "PRIVATE", Guard::full}, a, err, kTradReg, PRIVATE, IMPDOM_imported, TAXCOMP_updrate, UVIPA,
               UVIPM);
}
void s00061(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00061", "PRIVATE", Guard::full}, a, err, kTradReg, PRIVATE, IMPDOM_domestic, TAXCOMP_baserate, BVDPA,
               BVDPM);
}
void s00062(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00062", "PRIVATE", Guard::full}, a, err, kTradReg, PRIVATE, IMPDOM_domestic, TAXCOMP_updrate, UVDPA,
               UVDPM);
}

// Reads the slab that s00043 and s00046 fill, one for each position of IMPDOM.
void s00063(const engine::FormulaArgs& a, std::string& err) { atax_slab({"S00063", "GOVT"}, a, err, GOVT, AGENT_govt); }
void s00064(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00064", "GOVT"}, a, err, kTradReg, GOVT, IMPDOM_imported, TAXCOMP_qchange, BVIGM, qgm);
}
void s00065(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00065", "GOVT"}, a, err, kTradReg, GOVT, IMPDOM_domestic, TAXCOMP_qchange, BVDGM, qgd);
}
void s00066(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00066", "GOVT", Guard::full}, a, err, kTradReg, GOVT, IMPDOM_imported, TAXCOMP_baserate, BVIGA,
               BVIGM);
}
void s00067(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00067", "GOVT", Guard::full}, a, err, kTradReg, GOVT, IMPDOM_imported, TAXCOMP_updrate, UVIGA, UVIGM);
}
void s00068(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00068", "GOVT", Guard::full}, a, err, kTradReg, GOVT, IMPDOM_domestic, TAXCOMP_baserate, BVDGA,
               BVDGM);
}
void s00069(const engine::FormulaArgs& a, std::string& err) {
  slice_change({"S00069", "GOVT", Guard::full}, a, err, kTradReg, GOVT, IMPDOM_domestic, TAXCOMP_updrate, UVDGA, UVDGM);
}

}  // namespace models::decomp
