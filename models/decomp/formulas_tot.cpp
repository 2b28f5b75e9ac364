// The last slices of TRADE, BENDTAX and UENDTAX, PFACTOR, CNTendw, CNTtech
// and the terms-of-trade parts TOT (statements 321 to 393).
#include "engine/share.h"
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::fsum;
using engine::Guard;

// TRADE at positions 3 (base) and 4 (updated) of TAXCOMP: the import tax
// rates at position 1 of TRADEDIR, the export tax rates at position 2.
void s00080(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00080", "TRADE"}, a, err, kTradRegReg, TRADE, TAXCOMP_baserate, TRADEDIR_imports, BIMTAX);
}
void s00081(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00081", "TRADE"}, a, err, kTradRegReg, TRADE, TAXCOMP_updrate, TRADEDIR_imports, UIMTAX);
}
void s00082(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00082", "TRADE"}, a, err, kTradRegReg, TRADE, TAXCOMP_baserate, TRADEDIR_exports, BEXTAX);
}
void s00083(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00083", "TRADE"}, a, err, kTradRegReg, TRADE, TAXCOMP_updrate, TRADEDIR_exports, UEXTAX);
}

// The endowment tax rates, under the strict guard.
void s00084(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00084", "BENDTAX", Guard::strict}, a, err, kEndwProdReg, BENDTAX, BEVFA, BVFM, BVFM);
}
void s00085(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00085", "UENDTAX", Guard::strict}, a, err, kEndwProdReg, UENDTAX, UEVFA, UVFM, UVFM);
}

// The four slices of PFACTOR.
void s00086(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00086", "PFACTOR"}, a, err, kEndwProdReg, PFACTOR, TAXCOMP_contrib, kNoPosition, CNTfactaxj);
}
void s00087(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00087", "PFACTOR"}, a, err, kEndwProdReg, PFACTOR, TAXCOMP_qchange, kNoPosition, BVFM, qfe);
}
void s00088(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00088", "PFACTOR"}, a, err, kEndwProdReg, PFACTOR, TAXCOMP_baserate, kNoPosition, BENDTAX);
}
void s00089(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00089", "PFACTOR"}, a, err, kEndwProdReg, PFACTOR, TAXCOMP_updrate, kNoPosition, UENDTAX);
}

// CNTendw: the transpose of CNTendwe, REG outermost.
void s00090(const engine::FormulaArgs& a, std::string& err) {
  region_transpose({"S00090", "CNTendw"}, a, err, CNTendw, CNTendwe, ENDW_COMM);
}

// The four columns of CNTtech.
void s00091(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00091", "CNTtech"}, a, err, CNTtech, CNTtechout, TECHTYPE_outputaug);
}
void s00092(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00092", "CNTtech"}, a, err, CNTtech, CNTtechinp, TECHTYPE_inputaug);
}
void s00093(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00093", "CNTtech"}, a, err, CNTtech, CNTtechmrg, TECHTYPE_marginaug);
}
void s00094(const engine::FormulaArgs& a, std::string& err) {
  column_copy({"S00094", "CNTtech"}, a, err, CNTtech, CNTtechimp, TECHTYPE_importaug);
}

// TOT at position 1 of TOTSCALE: two copies and a change of sign.
void s00095(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00095", "TOT"}, a, err, kTradReg, TOT, TOTCOMP_worldprice, TOTSCALE_raw, CNTtotwld);
}
void s00096(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00096", "TOT"}, a, err, kTradReg, TOT, TOTCOMP_exportprice, TOTSCALE_raw, CNTtotexp);
}
void s00097(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00097", "TOT"}, a, err, [](engine::FormulaWork&) {
    const FArr cnttotimp = coef(CNTtotimp), tot = coef(TOT);
    for (int i2 = 1; i2 <= sz(REG); ++i2)
      for (int i1 = 1; i1 <= sz(TRAD_COMM); ++i1)
        tot.at(i1, i2, TOTCOMP_importprice, TOTSCALE_raw) = -cnttotimp.at(i1, i2);
  });
}

void tot_share(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Element part,
               Coef operand, bool negate) {
  engine::formula(id, a, err, [&](engine::FormulaWork& w) {
    const FArr cnttotr = coef(CNTtotr), x = coef(operand), tot = coef(TOT);
    // The total of a region reads only the raw parts, which the loop does not
    // write: it is made once for the region's commodities (the same value
    // the formula gives for each).
    engine::share(w, sz(REG), 4L * sz(TRAD_COMM) * sz(REG), [&](long from, long to, engine::FormulaWork& pw) {
      for (int i2 = int(from) + 1; i2 <= int(to); ++i2) {
        const double total = fsum(sz(TOTCOMP), [&](int k1) {
          return fsum(sz(TRAD_COMM), [&](int k2) { return tot.at(k2, i2, k1, TOTSCALE_raw); });
        });
        for (int i1 = 1; i1 <= sz(TRAD_COMM); ++i1) {
          const double product = negate ? -(x(i1, i2) * cnttotr(i2)) : cnttotr(i2) * x(i1, i2);
          tot.at(i1, i2, part, TOTSCALE_scaled) =
              static_cast<float>(pw.div(static_cast<float>(product), static_cast<float>(total)));
        }
      }
    });
  });
}

// TOT at position 2 of TOTSCALE: the world-price and export-price parts as
// shares of the sum of the three parts at position 1.
void s00098(const engine::FormulaArgs& a, std::string& err) {
  tot_share({"S00098", "TOT", Guard::strict}, a, err, TOTCOMP_worldprice, CNTtotwld, false);
}
void s00099(const engine::FormulaArgs& a, std::string& err) {
  tot_share({"S00099", "TOT", Guard::strict}, a, err, TOTCOMP_exportprice, CNTtotexp, false);
}

}  // namespace models::decomp
