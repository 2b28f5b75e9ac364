// The two kinds of formula that decomp writes many times over set 1: a
// vector copied into one column of a target, and a vector that is the sum of
// two others.
#pragma once

#include <string>

#include "engine/frame.h"

namespace models::decomp {

// target(i1, #e) = operand(i1) for i1 over set 1, bit for bit. The column is
// found from the size of set 1 alone.
void column_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, int target,
                 int operand, int e);
// target(i1) = x(i1) + y(i1) for i1 over set 1, rounded once at the store.
void vector_sum(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, int target, int x,
                int y);

}  // namespace models::decomp
