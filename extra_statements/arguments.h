// The argument list after the coefficient (or variable) of an extra WRITE
// or DISPLAY: each argument checked against the object's declared sets,
// whether the whole object or a part is meant, and the argument tokens.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "extra_statements/checker.h"
#include "extra_statements/quantifiers.h"

namespace extra_statements {

// The most arguments an object has.
constexpr int kMaxArgs = 7;

// Argument counts and argument sets of coefficients and variables: the sets
// of object n are list(start(n)) ... list(start(n) + count(n) - 1).
struct ArgTables {
  const kr::Vec1<int>* csnind = nullptr;
  const kr::Vec1<int>* csstnp = nullptr;
  const kr::Vec1<int>* csstn = nullptr;
  const kr::Vec1<int>* vcnind = nullptr;
  const kr::Vec1<int>* vcstnp = nullptr;
  const kr::Vec1<int>* vcstn = nullptr;
};

// What an argument list gave.
struct ArgList {
  int eoi = 0;    // the statement ended inside the list
  int stop = 0;   // the statement must end (syntax error, or a bad character met)
  int nargs = 0;  // arguments read (0 without a list)
  std::array<int, kMaxArgs> num{};  // index number or element number
  std::array<char, kMaxArgs> kind{};  // "i" index, "e" element
  char wtype = ' ';  // "a" the whole object, "s" a part of it
};

// Reads the list (when the next token is "(") after object objno of kind
// objkind ("c" coefficient, "v" variable, " " unknown) in a statement with
// code "wr" or "ds". Element arguments go through fbscen, so singleton sets
// may be added to the tables of tables::pvinc5.
void fbsga(std::string_view code, int objno, char objkind, ArgList& r, const ArgTables& at, IndexTable& indices,
           ActiveIndices& active, TokenList& tl, const RepCtx& ctx, std::string& err);

}  // namespace extra_statements
