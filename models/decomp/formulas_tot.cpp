// The last slices of TRADE, BENDTAX and UENDTAX, PFACTOR, CNTendw, CNTtech
// and the terms-of-trade parts TOT (statements 321 to 393).
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::fsum;
using engine::Guard;
using engine::sz;

// TRADE at positions 3 (base) and 4 (updated) of set 18: the import tax
// rates at position 1 of set 19, the export tax rates at position 2.
void s00080(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00080", "TRADE"}, a, err, kTradRegReg, 105, 3, 1, 96);
}
void s00081(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00081", "TRADE"}, a, err, kTradRegReg, 105, 4, 1, 101);
}
void s00082(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00082", "TRADE"}, a, err, kTradRegReg, 105, 3, 2, 98);
}
void s00083(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00083", "TRADE"}, a, err, kTradRegReg, 105, 4, 2, 103);
}

// The endowment tax rates, under the strict guard.
void s00084(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00084", "BENDTAX", Guard::strict}, a, err, kEndwProdReg, 108, 2, 43, 43);
}
void s00085(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00085", "UENDTAX", Guard::strict}, a, err, kEndwProdReg, 109, 53, 49, 49);
}

// The four slices of PFACTOR.
void s00086(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00086", "PFACTOR"}, a, err, kEndwProdReg, 111, 1, 1, 107);
}
void s00087(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00087", "PFACTOR"}, a, err, kEndwProdReg, 111, 2, 1, 43, 110);
}
void s00088(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00088", "PFACTOR"}, a, err, kEndwProdReg, 111, 3, 1, 108);
}
void s00089(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00089", "PFACTOR"}, a, err, kEndwProdReg, 111, 4, 1, 109);
}

// CNTendw: the transpose of C00112, set 1 outermost.
void s00090(const engine::FormulaArgs& a, std::string& err) {
  region_transpose({"S00090", "CNTendw"}, a, err, 113, 112, 6);
}

// The four columns of CNTtech.
void s00091(const engine::FormulaArgs& a, std::string& err) { column_copy({"S00091", "CNTtech"}, a, err, 119, 115, 1); }
void s00092(const engine::FormulaArgs& a, std::string& err) { column_copy({"S00092", "CNTtech"}, a, err, 119, 116, 2); }
void s00093(const engine::FormulaArgs& a, std::string& err) { column_copy({"S00093", "CNTtech"}, a, err, 119, 117, 3); }
void s00094(const engine::FormulaArgs& a, std::string& err) { column_copy({"S00094", "CNTtech"}, a, err, 119, 118, 4); }

// TOT at position 1 of set 20: two copies and a change of sign.
void s00095(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00095", "TOT"}, a, err, kTradReg, 127, 1, 1, 124);
}
void s00096(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00096", "TOT"}, a, err, kTradReg, 127, 2, 1, 125);
}
void s00097(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00097", "TOT"}, a, err, [](engine::FormulaWork&) {
    const FArr c126 = coef(126), c127 = coef(127);
    for (int i2 = 1; i2 <= sz(1); ++i2)
      for (int i1 = 1; i1 <= sz(2); ++i1) c127.at(i1, i2, 3, 1) = -c126.at(i1, i2);
  });
}

void tot_share(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, int p15, int operand,
               bool negate) {
  engine::formula(id, a, err, [&](engine::FormulaWork& w) {
    const FArr c11 = coef(11), x = coef(operand), c127 = coef(127);
    for (int i2 = 1; i2 <= sz(1); ++i2) {
      for (int i1 = 1; i1 <= sz(2); ++i1) {
        const double product = negate ? -(x(i1, i2) * c11(i2)) : c11(i2) * x(i1, i2);
        const double total =
            fsum(sz(15), [&](int k1) { return fsum(sz(2), [&](int k2) { return c127(k2, i2, k1, 1); }); });
        c127.at(i1, i2, p15, 2) = static_cast<float>(w.div(static_cast<float>(product), static_cast<float>(total)));
      }
    }
  });
}

// TOT at position 2 of set 20: the world-price and export-price parts as
// shares of the sum of the three parts at position 1.
void s00098(const engine::FormulaArgs& a, std::string& err) {
  tot_share({"S00098", "TOT", Guard::strict}, a, err, 1, 124, false);
}
void s00099(const engine::FormulaArgs& a, std::string& err) {
  tot_share({"S00099", "TOT", Guard::strict}, a, err, 2, 125, false);
}

}  // namespace models::decomp
