// The SET record of an accepted xset statement on the EXS work file: the
// kind record "st" and one body record of 20 items, read back in every pass
// by the set executor.
#pragma once

#include <string>

#include "services/kr_types.h"

namespace extra_statements {

// What the SET statement checker found for the new set beyond the set
// table: how its size is known, where its elements are read from, its set
// operation (a code pair and two operands) or intertemporal range, and the
// stem field.
struct SetStatement {
  char sizeletter = 'u';  // "f", "c", "e", "i", "?", "C", "U", "I", "p" or "u"
  int fileno = 0;         // logical file of READ ELEMENTS FROM FILE
  std::string header = "    ";
  int sizecoef = 0;       // coefficient of SIZE coefficient-name
  int code1 = -1, code2 = -1;
  int op1 = 0, op2 = 0;
  std::string stem = "      ";
};

// The operation letter of a code pair: "c", "u", "i", "=", "p", "r", or
// blank when the codes differ or name no operation.
char operation_letter(int code1, int code2);

// Writes the two records of set k. With codegen set (never in these
// programs) the code-writing branch is refused.
void fbcdst(int unit, int k, char postsim, const kr::Vec1<std::string>& stnm, const kr::Vec1<int>& szub,
            const kr::Vec1<char>& stelst, const kr::Vec1<char>& sttp, const SetStatement& s, bool codegen,
            std::string& err);

}  // namespace extra_statements
