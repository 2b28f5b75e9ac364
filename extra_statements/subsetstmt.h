// The checker of an xsubset statement: a subset relation between two sets of
// the set table, added to the subset-relation table (tables::pvinc5).
//
//   xsubset [ ( BY_ELEMENTS | BY_NUMBERS ) ] small IS SUBSET OF big
//           [ READ ELEMENT NUMBERS FROM FILE name HEADER "hd" ] ;
//
// The READ clause is required after BY_NUMBERS and refused otherwise.
#pragma once

#include <string>

#include "extra_statements/checker.h"

namespace extra_statements {

// What the checker hands back for an accepted relation.
struct SubsetFound {
  int relno = 0;             // the new relation (0 when not accepted)
  char kind = 'e';           // "e" by elements, "n" by numbers
  int fileno = 0;            // logical file of the element numbers ("n")
  std::string header = "    ";  // their header ("n")
};

// Checks the statement in hand from just after its keyword. Relation NUMSS
// + 1 receives the two set numbers as they are found (0 for a set not
// found); only a statement without error raises NUMSS. A relation between
// sets of different types (intertemporal or not), or between intertemporal
// sets whose elements are not known in the same way, is refused: no record
// could describe it. eot is 1 when the text ended before the statement did.
void fbsss(int& eot, SubsetFound& out, const RepCtx& ctx, std::string& err);

}  // namespace extra_statements
