// The set operations of an xset statement ("-" complement, UNION, "+",
// INTERSECT, "x" product, "=" equality) on operands whose elements are known at check
// time, the sizes of the new set when they are not, and the subset
// relations each operation implies. Steps of the xset checker: a failure
// writes no traceback line of the checker, which writes its own.
#pragma once

#include <string>
#include <vector>

#include "extra_statements/checker.h"

namespace extra_statements {

// Operation codes of the SET record.
constexpr int kCodeComplement = -100, kCodeUnion = -110, kCodeDisjoint = -112, kCodeIntersect = -120,
              kCodeEquality = -130, kCodeProduct = -140, kCodeRanked = -210;

// The elements of set s (szub names from elad on) read once from the
// element store (tables::pvinc3, or the element-name file when
// units1.elfun is set).
std::vector<std::string> set_elements(int s, std::string& err);
// The size names of the element store from position first on. A failed
// read ends with the read's own report and traceback line: the checker
// that asked writes its own traceback line after them.
std::vector<std::string> stored_elements(int first, int size, std::string& err);

// Operation code (above) on the known sets set1 and set2 into the new set k
// of tables::pvinc5: the elements are written at element positions total +
// 1 on (the store holds capacity positions), elad(k) = total + 1, szub(k)
// and stelst(k) "f" set, and sttp(k) taken from the operands (equality
// keeps the new set's own). Membership is
// tested without regard to case; the result keeps set1's order and
// spelling; a product (sttp "n") takes the engine's product names, and
// names it cannot make distinct are a semantic error at position pos. A "+" whose operands share elements reports each shared
// element as a semantic error at position pos (the elements are added all
// the same). Equality copies set1.
void known_operation(int code, int k, int set1, int set2, int total, int capacity, int pos, const RepCtx& ctx,
                     std::string& err);

// The size and set type of the new set k when not both operands are known:
// a size beyond the 4-byte range is a semantic error at position pos.
void unknown_operation(int code, int k, int set1, int set2, int pos, const RepCtx& ctx, std::string& err);

// The subset relations the operation implies, appended to the subset table
// with one "ss" statement entry each; relno is the last relation's number
// (unchanged when none).
void implied_relations(int code, int k, int set1, int set2, int& relno, std::string& err);

}  // namespace extra_statements
