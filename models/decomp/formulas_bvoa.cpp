// BVOA and WELFARE: statements 47, 48 and 66 to 73.
#include "models/decomp/formulas.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::fsum;
using engine::map;
using engine::sz;

void column_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, int target,
                 int operand, int e) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(target), x = coef(operand);
    for (int i1 = 1; i1 <= sz(1); ++i1) t.at(i1, e) = x.at(i1);
  });
}

void vector_sum(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, int target, int x,
                int y) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(target), cx = coef(x), cy = coef(y);
    for (int i1 = 1; i1 <= sz(1); ++i1) t.at(i1) = static_cast<float>(cx(i1) + cy(i1));
  });
}

void region_transpose(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, int target,
                      int operand, int set) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(target), x = coef(operand);
    for (int i1 = 1; i1 <= sz(1); ++i1)
      for (int j = 1; j <= sz(set); ++j) t.at(i1, j) = x.at(j, i1);
  });
}

// BVOA at the positions of set 10 that set 6 reaches through set 9: a copy.
void s00001(const engine::FormulaArgs& a, std::string& err) { endowment_copy({"S00001", "BVOA"}, a, err, 5, 1); }

// BVOA at the positions of set 10 that set 8 reaches: the sum over set 6,
// then the sum over set 2 of two operands, each added to the partial sum in
// turn with one rounding per element.
void s00002(const engine::FormulaArgs& a, std::string& err) {
  engine::formula({"S00002", "BVOA"}, a, err, [](engine::FormulaWork&) {
    const FArr c2 = coef(2), c3 = coef(3), c4 = coef(4), c5 = coef(5);
    for (int i1 = 1; i1 <= sz(1); ++i1) {
      for (int i8 = 1; i8 <= sz(8); ++i8) {
        const double first = fsum(sz(6), [&](int i6) { return c2(i6, i8, i1); });
        const double second = fsum(sz(2), [&](int i2, double p) { return p + c3(i2, i8, i1) + c4(i2, i8, i1); });
        c5.at(map(9, i8), i1) = static_cast<float>(second + first);
      }
    }
  });
}

// The eight columns of WELFARE, C00006 to C00013 in order.
void s00003(const engine::FormulaArgs& a, std::string& err) { column_copy({"S00003", "WELFARE"}, a, err, 14, 6, 1); }
void s00004(const engine::FormulaArgs& a, std::string& err) { column_copy({"S00004", "WELFARE"}, a, err, 14, 7, 2); }
void s00005(const engine::FormulaArgs& a, std::string& err) { column_copy({"S00005", "WELFARE"}, a, err, 14, 8, 3); }
void s00006(const engine::FormulaArgs& a, std::string& err) { column_copy({"S00006", "WELFARE"}, a, err, 14, 9, 4); }
void s00007(const engine::FormulaArgs& a, std::string& err) { column_copy({"S00007", "WELFARE"}, a, err, 14, 10, 5); }
void s00008(const engine::FormulaArgs& a, std::string& err) { column_copy({"S00008", "WELFARE"}, a, err, 14, 11, 6); }
void s00009(const engine::FormulaArgs& a, std::string& err) { column_copy({"S00009", "WELFARE"}, a, err, 14, 12, 7); }
void s00010(const engine::FormulaArgs& a, std::string& err) { column_copy({"S00010", "WELFARE"}, a, err, 14, 13, 8); }

}  // namespace models::decomp
