// Quantifiers of extra statements, "(ALL, i, SET)": the look-ahead that
// tells whether one starts, the reading and checking of one, and the
// activation of its index.
#pragma once

#include <string>
#include <string_view>

#include "extra_statements/checker.h"
#include "extra_statements/lookups.h"
#include "extra_statements/toklist.h"

namespace extra_statements {

// Every index name met in the extra statements, numbered by position.
struct IndexTable {
  int capacity = 0;
  int count = 0;
  kr::Vec1<std::string> names;  // 12 characters
};

// The indices of the quantifiers of the statement in hand (capacity named
// "MMINSK"): name, index number and set number per entry.
struct ActiveIndices {
  int capacity = 0;
  int count = 0;
  kr::Vec1<std::string> names;
  kr::Vec1<int> number, set;
};

// A token list with its unit (0: in memory), capacity (MMREC) and count.
struct TokenList {
  int unit = 0;
  int capacity = 0;
  int count = 0;
  TokenArray tk;
};

// What one quantifier gave.
struct Quantifier {
  std::string index;  // index name as written
  std::string set;    // set name as written
  int setno = 0;
  int cond = 0;       // 1 when ":" closed it
  int indexno = 0;
};

// Looks at the next n (1 to 3) tokens: isq 1 when they are "(", "ALL", ","
// in turn. emet 1 when a token in which an error was found was met.
void fbsiq(int n, int& emet, int& isq, const RepCtx& ctx, std::string& err);

// Reads one quantifier of a statement with code "wr" or "ds". eoi 1 when the
// statement ended inside it, errflag 1 when a token did not fit.
void fbsgq(std::string_view code, int& eoi, int& errflag, Quantifier& q, IndexTable& indices,
           ActiveIndices& active, const NameTable& sets, TokenList& tl, const RepCtx& ctx, std::string& err);

// Activates an index name for the statement in hand; indexno is its number
// in the index table (added there when new).
void fbsmix(std::string_view name, const RepCtx& ctx, int& indexno, IndexTable& indices, ActiveIndices& active,
            std::string& err);

}  // namespace extra_statements
