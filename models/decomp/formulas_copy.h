// The shapes of formula that decomp writes many times over: a vector copied
// into one column of a target, a vector that is the sum of two others, the
// output values placed through the subset maps of NSAV_COMM, and the slices of
// the tax coefficients (a copy, a product divided by 100, a percentage
// change or a rate of change under the zero-divide guard).
#pragma once

#include <string>

#include "engine/frame.h"
#include "models/decomp/decomp_desc.h"
#include "models/decomp/storage.h"

namespace models::decomp {

// target(i1, #e) = operand(i1) for i1 over REG, bit for bit. The column is
// found from the size of REG alone.
void column_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target,
                 Coef operand, Element e);
// target(i1) = x(i1) + y(i1) for i1 over REG, rounded once at the store.
void vector_sum(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target, Coef x,
                Coef y);
// target(i1, j) = operand(j, i1) for i1 over REG (outermost) and j over
// the given set, bit for bit.
void region_transpose(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target,
                      Coef operand, Set set);

// Output values (NSAV_COMM, REG) at the positions that the endowments (ENDW_COMM)
// reach through ENDW_in_DEMD and DEMD_in_NSAV: a copy of operand(i6, i1), bit for bit.
void endowment_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target,
                    Coef operand);
// The same positions: SUM(i8: operand(i6, i8, i1)).
void endowment_sum(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target,
                   Coef operand);
// Output values at the positions of NSAV_COMM that subset sub (of TRAD_COMM, over
// its own set own) reaches through TRAD_in_PROD and PROD_in_NSAV: with p = map(sub, i),
// (dm(p, i1) + SUM(j1: xmd(p, i1, j1))) + st(i, i1), the last term only
// when st is given.
void traded_output(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Subset sub, Set own,
                   Coef target, Coef dm, Coef xmd, Coef st = Coef{});
// Output values at the positions that the capital goods (CGDS_COMM) reach
// through CGDS_in_PROD and PROD_in_NSAV: copied from operand at the same positions.
void capital_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target,
                  Coef operand);

// The elements read by a loop over the regions that reads two arrays over
// the traded commodities of every sector, as a formula tells engine::share
// what its work reaches.
inline long sector_elements() { return 2L * sz(TRAD_COMM) * sz(PROD_COMM) * sz(REG); }

// The free dimensions of a slice, first index fastest: sets a, b and c, or
// only a and c when b is kNoSet. The loops run c outermost, a innermost; the
// fixed positions p and q follow the free dimensions in the target (and, for
// a copy, in its source).
struct Free {
  Set a;
  Set b;
  Set c;
};
constexpr Set kNoSet{};
constexpr Free kNsavReg{NSAV_COMM, kNoSet, REG};
constexpr Free kTradReg{TRAD_COMM, kNoSet, REG};
constexpr Free kTradProdReg{TRAD_COMM, PROD_COMM, REG};
constexpr Free kTradRegReg{TRAD_COMM, REG, REG};
constexpr Free kEndwProdReg{ENDW_COMM, PROD_COMM, REG};

// The fixed position given for a dimension that an array of a slice does not
// have: its index there is 1, as beyond every array's last dimension.
constexpr Element kNoPosition{1};

// target(.., p, q) = source(.., sp, sq), bit for bit.
void slice_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, const Free& f,
                Coef target, Element p, Element q, Coef source, Element sp = kNoPosition, Element sq = kNoPosition);
// target(.., p, q) = (x(..) * y(..)) / 100, the product not rounded first.
void slice_product(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, const Free& f,
                   Coef target, Element p, Element q, Coef x, Coef y);
// target(.., p, q) = ((x(..) - base(..)) * 100) /z base(..), the numerator
// rounded once.
void slice_change(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, const Free& f,
                  Coef target, Element p, Element q, Coef x, Coef base);
// target(..) = 100 * ((x(..) - y(..)) /z base(..)), base being x or y; the
// guard form is the routine's.
void rate(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, const Free& f, Coef target,
          Coef x, Coef y, Coef base);

// ATAX(i1, #agent, i3, #origin) = operand(i1, i3) for i1 over TRAD_COMM and i3 over
// REG, bit for bit.
void atax_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef operand,
               Element agent, Element origin);
// A slab of ATAX copied into position 1 of TAXCOMP of a demand tax target:
// target(i1, i2, i3, #1) = ATAX(i1, #agent, i2, i3), i3 over IMPDOM.
void atax_slab(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target, Element agent);

// TOT(i1, i2, #part, 2) = (CNTtotr(i2) * operand(i1, i2)) /z (the sum over
// TOTCOMP of the sum over TRAD_COMM of TOT(k2, i2, k1, 1)), the product's sign
// changed (and its factors taken the other way round) when negate is set;
// the guard form is the routine's.
void tot_share(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Element part,
               Coef operand, bool negate);

}  // namespace models::decomp
