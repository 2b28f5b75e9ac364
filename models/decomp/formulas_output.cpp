// BOUTAX, UVDM, UVOA, UVOM, UOUTAX, the four layers of OUTPUT and the first
// layer of ATAX: statements 155 to 198.
#include "engine/share.h"
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::fsum;
using engine::Guard;

// BOUTAX: 100 times the share of BVOM that BVOA falls short of it.
void s00028(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00028", "BOUTAX", Guard::full}, a, err, kNsavReg, BOUTAX, BVOM, BVOA, BVOM);
}

// UVDM: two operands, then the sum over PROD_COMM.
void s00029(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00029", "UVDM"}, a, err, [](engine::FormulaWork& w) {
    const FArr uvdpm = coef(UVDPM), uvdgm = coef(UVDGM), uvdfm = coef(UVDFM), uvdm = coef(UVDM);
    engine::share(w, sz(REG), sector_elements() / 2, [&](long from, long to, engine::FormulaWork&) {
      for (int i2 = int(from) + 1; i2 <= int(to); ++i2) {
        for (int i1 = 1; i1 <= sz(TRAD_COMM); ++i1) {
          const double s = fsum(sz(PROD_COMM), [&](int k1) { return uvdfm.at(i1, k1, i2); });
          uvdm.at(i1, i2) = static_cast<float>((uvdpm(i1, i2) + uvdgm(i1, i2)) + s);
        }
      }
    });
  });
}

// UVOA at the endowments' positions: a copy of UEVOA.
void s00030(const engine::FormulaArgs& a, std::string& err) { endowment_copy({"S00030", "UVOA"}, a, err, UVOA, UEVOA); }

// UVOA at the produced commodities' positions: the sum over ENDW_COMM is formed
// first, then the sum over TRAD_COMM, whose partial sum takes each pair of terms
// added together; the expression adds the two sums in the order written.
void s00031(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00031", "UVOA"}, a, err, [](engine::FormulaWork& w) {
    const FArr uvifa = coef(UVIFA), uvdfa = coef(UVDFA), uevfa = coef(UEVFA), uvoa = coef(UVOA);
    engine::share(w, sz(REG), sector_elements(), [&](long from, long to, engine::FormulaWork&) {
      for (int i2 = int(from) + 1; i2 <= int(to); ++i2) {
        for (int i1 = 1; i1 <= sz(PROD_COMM); ++i1) {
          const double endw = fsum(sz(ENDW_COMM), [&](int k1) { return uevfa.at(k1, i1, i2); });
          const double trad = fsum(sz(TRAD_COMM), [&](int k1) { return uvifa(k1, i1, i2) + uvdfa(k1, i1, i2); });
          uvoa.at(map(PROD_in_NSAV, i1), i2) = static_cast<float>(trad + endw);
        }
      }
    });
  });
}

// UVOM: at the endowments' positions the sum of UVFM over PROD_COMM; at the
// traded commodities' UVDM plus the sum of UVXMD (plus UVST for the margin
// commodities); at the capital goods' UVOA's.
void s00032(const engine::FormulaArgs& a, std::string& err) { endowment_sum({"S00032", "UVOM"}, a, err, UVOM, UVFM); }
void s00033(const engine::FormulaArgs& a, std::string& err) {
  traded_output({"S00033", "UVOM"}, a, err, MARG_in_TRAD, MARG_COMM, UVOM, UVDM, UVXMD, UVST);
}
void s00034(const engine::FormulaArgs& a, std::string& err) {
  traded_output({"S00034", "UVOM"}, a, err, NMRG_in_TRAD, NMRG_COMM, UVOM, UVDM, UVXMD);
}
void s00035(const engine::FormulaArgs& a, std::string& err) { capital_copy({"S00035", "UVOM"}, a, err, UVOM, UVOA); }

// UOUTAX: as BOUTAX, on the updated values.
void s00036(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00036", "UOUTAX", Guard::full}, a, err, kNsavReg, UOUTAX, UVOM, UVOA, UVOM);
}

// The four layers of OUTPUT.
void s00037(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00037", "OUTPUT"}, a, err, kNsavReg, OUTPUT, TAXCOMP_contrib, kNoPosition, OTAX);
}
void s00038(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00038", "OUTPUT"}, a, err, kNsavReg, OUTPUT, TAXCOMP_qchange, kNoPosition, BVOM, qo);
}
void s00039(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00039", "OUTPUT"}, a, err, kNsavReg, OUTPUT, TAXCOMP_baserate, kNoPosition, BOUTAX);
}
void s00040(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00040", "OUTPUT"}, a, err, kNsavReg, OUTPUT, TAXCOMP_updrate, kNoPosition, UOUTAX);
}

// ATAX(i1, #agent, i3, #origin) = operand(i1, i3), bit for bit.
void atax_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef operand,
               Element agent, Element origin) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(ATAX), x = coef(operand);
    for (int i3 = 1; i3 <= sz(REG); ++i3)
      for (int i1 = 1; i1 <= sz(TRAD_COMM); ++i1) t.at(i1, agent, i3, origin) = x.at(i1, i3);
  });
}

void s00041(const engine::FormulaArgs& a, std::string& err) {
  atax_copy({"S00041", "ATAX"}, a, err, CNTfirmimc, AGENT_firms, IMPDOM_imported);
}

}  // namespace models::decomp
