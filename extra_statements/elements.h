// Element arguments of extra statements: a quoted element checked against
// the set its argument ranges over, and, for a set whose elements are known
// only at run time, a singleton set "S@..." of its own that must be a subset
// of that set.
#pragma once

#include <string>
#include <string_view>

#include "extra_statements/checker.h"

namespace extra_statements {

// The longest element name.
constexpr int kElementWidth = 12;

// Element name (as written between the quotes) of the set reqset. On
// return set is the set in which it counts (reqset or a singleton set) and
// element its position there; both 0 after a semantic error. Works on the
// set, subset and statement tables of tables::pvinc5 and the element store
// (tables::pvinc3 in memory, or the element-name file when units1.elfun is
// not 0; its count is pvinc3.TPSTEL either way).
void fbscen(std::string_view name, int reqset, int& element, int& set, char postsim, const RepCtx& ctx,
            std::string& err);

// Looks the element up among the elements of a set with a fixed list:
// found 1 and its position in the set.
void find_element(std::string_view name, int set, int& found, int& element, std::string& err);

}  // namespace extra_statements
