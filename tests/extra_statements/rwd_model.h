// A small model for the xwrite and xdisplay tests: sets, coefficients,
// a variable and logical files in the tables the checker and the record
// writer read.
#pragma once

#include <string>
#include <vector>

#include "extra_statements/quantifiers.h"
#include "extra_statements/toklist.h"
#include "xs_fixture.h"

namespace xstest {

// Sets: 1 COM (agric, mfg, svces), 2 REG (eu, usa), 3 SUBC (agric, mfg) a
// subset of COM through relation 1, 4 UNK with unknown elements, 5 ONE
// (mfg) a subset of COM through relation 2, 6 TIME intertemporal.
// Coefficients: 1 X(COM,REG), 2 MAP(COM) a mapping from COM to REG, 3
// INT3(COM,REG,COM) integer, 4 NOVAL(COM) without values, 5 SOME(COM) with
// some values, 6 BIG of 8 arguments, 7 PS(COM) a Postsim coefficient, 8
// UMAP(COM) a mapping to UNK, 9 OFF(COM) not in memory, 10 S0 scalar.
// Variable 1 v(COM). Files: 1 OUT new Header Array, 2 TXT new text, 3 IN old
// Header Array, 4 OUT2 new Header Array, 5 GMS new GAMS.
class RwdModel : public XsTest {
 protected:
  void SetUp() override;
  // The tokens of the list from record first to last, each "kind value" or
  // "kind text" ("op" tokens as their word).
  std::vector<std::string> tokens(int first, int last);

  extra_statements::IndexTable indices;
  extra_statements::ActiveIndices active;
  extra_statements::TokenList tl;
};

}  // namespace xstest
