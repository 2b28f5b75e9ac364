// BOUTAX, UVDM, UVOA, UVOM, UOUTAX, the four layers of OUTPUT and the first
// layer of ATAX: statements 155 to 198.
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::fsum;
using engine::Guard;
using engine::map;
using engine::sz;

// BOUTAX: 100 times the share of BVOM that BVOA falls short of it.
void s00028(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00028", "BOUTAX", Guard::full}, a, err, kNsavReg, 48, 46, 5, 46);
}

// UVDM: two operands, then the sum over set 8.
void s00029(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00029", "UVDM"}, a, err, [](engine::FormulaWork&) {
    const FArr c34 = coef(34), c35 = coef(35), c36 = coef(36), c50 = coef(50);
    for (int i2 = 1; i2 <= sz(1); ++i2) {
      for (int i1 = 1; i1 <= sz(2); ++i1) {
        const double s = fsum(sz(8), [&](int k1) { return c36(i1, k1, i2); });
        c50.at(i1, i2) = static_cast<float>((c34(i1, i2) + c35(i1, i2)) + s);
      }
    }
  });
}

// UVOA at the endowments' positions: a copy of UEVOA.
void s00030(const engine::FormulaArgs& a, std::string& err) { endowment_copy({"S00030", "UVOA"}, a, err, 54, 52); }

// UVOA at the produced commodities' positions: the sum over set 6 is formed
// first, then the sum over set 2, whose partial sum takes each pair of terms
// added together; the expression adds the two sums in the order written.
void s00031(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00031", "UVOA"}, a, err, [](engine::FormulaWork&) {
    const FArr c37 = coef(37), c38 = coef(38), c53 = coef(53), c54 = coef(54);
    for (int i2 = 1; i2 <= sz(1); ++i2) {
      for (int i1 = 1; i1 <= sz(8); ++i1) {
        const double endw = fsum(sz(6), [&](int k1) { return c53(k1, i1, i2); });
        const double trad = fsum(sz(2), [&](int k1) { return c37(k1, i1, i2) + c38(k1, i1, i2); });
        c54.at(map(9, i1), i2) = static_cast<float>(trad + endw);
      }
    }
  });
}

// UVOM: at the endowments' positions the sum of UVFM over set 8; at the
// traded commodities' UVDM plus the sum of UVXMD (plus UVST for the margin
// commodities); at the capital goods' UVOA's.
void s00032(const engine::FormulaArgs& a, std::string& err) { endowment_sum({"S00032", "UVOM"}, a, err, 55, 49); }
void s00033(const engine::FormulaArgs& a, std::string& err) {
  traded_output({"S00033", "UVOM"}, a, err, 1, 3, 55, 50, 40, 51);
}
void s00034(const engine::FormulaArgs& a, std::string& err) {
  traded_output({"S00034", "UVOM"}, a, err, 2, 4, 55, 50, 40, 0);
}
void s00035(const engine::FormulaArgs& a, std::string& err) { capital_copy({"S00035", "UVOM"}, a, err, 55, 54); }

// UOUTAX: as BOUTAX, on the updated values.
void s00036(const engine::FormulaArgs& a, std::string& err) {
  rate({"S00036", "UOUTAX", Guard::full}, a, err, kNsavReg, 56, 55, 54, 55);
}

// The four layers of OUTPUT.
void s00037(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00037", "OUTPUT"}, a, err, kNsavReg, 57, 1, 1, 42);
}
void s00038(const engine::FormulaArgs& a, std::string& err) {
  slice_product({"S00038", "OUTPUT"}, a, err, kNsavReg, 57, 2, 1, 46, 47);
}
void s00039(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00039", "OUTPUT"}, a, err, kNsavReg, 57, 3, 1, 48);
}
void s00040(const engine::FormulaArgs& a, std::string& err) {
  slice_copy({"S00040", "OUTPUT"}, a, err, kNsavReg, 57, 4, 1, 56);
}

// ATAX(i1, #p17, i3, #p16) = operand(i1, i3), bit for bit.
void atax_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, int operand, int p17,
               int p16) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(64), x = coef(operand);
    for (int i3 = 1; i3 <= sz(1); ++i3)
      for (int i1 = 1; i1 <= sz(2); ++i1) t.at(i1, p17, i3, p16) = x.at(i1, i3);
  });
}

void s00041(const engine::FormulaArgs& a, std::string& err) { atax_copy({"S00041", "ATAX"}, a, err, 58, 1, 1); }

}  // namespace models::decomp
