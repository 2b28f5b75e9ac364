// The checker of an xset statement: it reads the statement token by token,
// checks its meaning as it goes and, for a statement without error, enters
// the new set in the set table (tables::pvinc5).
//
//   xset [ ( INTERTEMPORAL | NON_INTERTEMPORAL ) ] name [ #information# ] body ;
//
// with the bodies SIZE n, SIZE coef, MAXIMUM SIZE n followed by SIZE coef,
// READ ELEMENTS FROM FILE ... or an intertemporal range, READ ELEMENTS FROM
// FILE ..., an element list "(a, b, c1 - c9)", an intertemporal range
// "(t[0] - t[NT + 1])", and "= set1" alone or followed by "-", UNION, "+",
// INTERSECT, "x" and a second set, or RANKED UP|DOWN BY a coefficient or
// variable.
#pragma once

#include <string>

#include "extra_statements/checker.h"
#include "extra_statements/fileclause.h"
#include "extra_statements/setrecord.h"
#include "services/kr_types.h"

namespace extra_statements {

// The coefficients the checker may name: per coefficient its name, number
// of arguments, type letter ("i" integer, "r" real), whether it is not a
// parameter and whether its values are not in memory (nonzero: true), and
// the argument sets of all coefficients one after another.
struct CoefTable {
  int capacity = 0;
  int count = 0;
  const kr::Vec1<std::string>* names = nullptr;
  const kr::Vec1<int>* nind = nullptr;
  const kr::Vec1<char>* type = nullptr;
  const kr::Vec1<int>* notparam = nullptr;
  const kr::Vec1<int>* notinmem = nullptr;
  const kr::Vec1<int>* argsets = nullptr;
};

// The variables: names, number of arguments, argument sets one after
// another.
struct VarTable {
  int capacity = 0;
  int count = 0;
  const kr::Vec1<std::string>* names = nullptr;
  const kr::Vec1<int>* nind = nullptr;
  const kr::Vec1<int>* argsets = nullptr;
};

// What the checker leaves beside the SET record's items.
struct SetFound {
  int setno = 0;          // the new set once entered
  char op = ' ';          // "c", "u", "i", "p", "r", "=" or blank
  int condition = 0;      // 1 when the set was defined by a condition
  int relno = 0;          // the last subset relation the statement recorded
  char reltype = 'e';     // "e", or "C" for a complement of sets not both known
  std::string reltext = " ";
  int relint = 0;
};

// Checks the statement in hand from just after its keyword. The elements of
// the new set go to the element store (the element-name file when
// units1.elfun is set, else tables::pvinc3, capacity positions) after the
// element total tables::pvinc3.TPSTEL, the one counter of element positions
// of the pass, which grows when the set is entered. eot is 1 when the text
// ended before the statement did. Errors in the statement are reported and
// clear the pass's no-errors flag; err is set only by an internal failure.
void fbsst(int& eot, SetStatement& st, SetFound& found, const CoefTable& coefs, const VarTable& vars,
           const FileTable& files, int capacity, const RepCtx& ctx, std::string& err);

}  // namespace extra_statements
