// Steps of the xset semantics that close a construct: the element count of
// an intertemporal element range, and the entry of an accepted set. A step
// that fails writes no traceback line of the checker: the checker (fbsst)
// writes it once.
#pragma once

#include <string>

#include "extra_statements/checker.h"

namespace extra_statements {

// An intertemporal element range "(stem[start] - stem[end])" of the new set
// k: start and end coefficient numbers (0 when none) and integer offsets;
// single when only one bracket was given (the end is then the start).
struct Intertemporal {
  int coef1 = 0, coef2 = 0;
  int off1 = 0, off2 = 0;
  bool single = false;
};

// Checks the element count of the range against the size given
// (maximum when it followed MAXIMUM) and sets the size letter, szub(k) and
// stelst(k) "i". An end before the start, or a count beyond the 4-byte
// range, is a semantic error at position pos.
void intertemporal_count(const Intertemporal& t, int k, bool maximum, char& sizeletter, int pos,
                         const RepCtx& ctx, std::string& err);

// The end ")" of the element list of the new set k: szub(k) = count, and
// when the list held a "," its names (at total + 1 on) are checked for a
// name used twice without regard to case, a semantic error at position pos.
void element_list_end(int k, int count, int total, bool had_comma, int pos, const RepCtx& ctx, std::string& err);

// The checks at the operator word of a set operation (op "-", "u", "+",
// "i", "x" or "r"): the first operand set1 (0 when unknown) must have
// element names (not for a product) and must not be intertemporal, and the
// new set must not carry the qualifier INTERTEMPORAL (intertemporal set).
// Each that fails is a semantic error at position pos.
void operator_checks(char op, int set1, bool intertemporal, int pos, const RepCtx& ctx, std::string& err);

// The name of the new set k: stored in stnm(k) (12 characters) in any
// case; one already used by sets 1 to NUMST (case and trailing blanks
// ignored) is a semantic error at position pos.
void set_name(std::string_view name, int k, int pos, const RepCtx& ctx, std::string& err);

// "k = set1 ;": the refusals of an intertemporal set1 (qualifier: the new
// set was given INTERTEMPORAL or NON_INTERTEMPORAL explicitly) or one of
// unknown elements, semantic errors at position pos; with no error in the
// pass, size letter "?", the size and type of set1 (its elements copied
// after the element total when fixed) and the implied relations.
void equality(int k, int set1, bool qualifier, int total, int capacity, int pos, char& sizeletter, int& relno,
              const RepCtx& ctx, std::string& err);

// Enters set k (NUMST grows to k): a negative size becomes 0, a set with
// fixed elements gets elad(k) = total + 1 and the total grows by its size.
void enter_set(int k, int& total);

}  // namespace extra_statements
