// An element range of an xset element list, "a08 - a11": the names after
// the first one up to the last one, made from their common stem and numbers
// and stored as the next elements of the new set. Like the checker's other
// steps it writes no traceback line of the checker on a failure.
#pragma once

#include <string>
#include <string_view>

#include "extra_statements/checker.h"

namespace extra_statements {

// Stores the names that follow p up to q at element positions total + count
// + 1 on (count grows by their number). The element store is the
// element-name file when units1.elfun is set, else tables::pvinc3; it may
// hold capacity positions. A range that does not make sense is a semantic
// error reported at position pos (the "-") and stores nothing.
void element_range(std::string_view p, std::string_view q, int pos, const RepCtx& ctx, int total, int capacity,
                   int& count, std::string& err);

}  // namespace extra_statements
