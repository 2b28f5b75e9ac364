// Model names in extra statements: sets, coefficients and variables found by
// name, the Postsim flags of sets, subset relations and coefficients, and
// whether one set is a subset of another through chains of subset relations.
#pragma once

#include <string>
#include <string_view>

#include "extra_statements/checker.h"
#include "services/kr_types.h"

namespace extra_statements {

// A table of names: capacity, entries in use and the names.
struct NameTable {
  int capacity = 0;
  int count = 0;
  const kr::Vec1<std::string>* names = nullptr;
};

// Postsim flags of a set, a subset relation and a coefficient: the table's
// letter for a number above 0, "n" otherwise.
void fbsstp(int set, char& flag);
void fbsssp(int rel, char& flag);
void fbscsp(int coef, char& flag);

// Set number of a set name (0 when unknown: a semantic error and " Unknown
// set."). With store set, store(storepos) receives the number, or -1. In a
// statement that is not a Postsim one (postsim "n") a Postsim set is a
// semantic error. The reports point at the reading position.
void fbsmst(std::string_view name, const RepCtx& ctx, const NameTable& sets, int store, int storepos,
            kr::Vec1<int>& storearr, char postsim, int& set, std::string& err);

// A name among the coefficients, then among the variables: kind "c" or "v"
// and its number (found 1), or kind " " and 0 (found 0). flag is the
// coefficient's Postsim flag, blank otherwise.
void fbsmcv(std::string_view name, int& found, char& kind, int& number, const NameTable& coefs,
            const NameTable& vars, char& flag, std::string& err);

// Whether set a is set b or a subset of it through a chain of the nrel
// relations (ssltsn(r) is a subset of ssbgsn(r)); with skip set, Postsim
// relations are ignored. depth is the length of the chain found, whose
// relation numbers stay in path(base+1 .. base+depth), from a to b; the path
// may not pass capacity (named capname).
void fbsmis(int a, int b, int skip, int nrel, const kr::Vec1<int>& ssltsn, const kr::Vec1<int>& ssbgsn, int& is,
            int& depth, int capacity, std::string_view capname, int base, kr::Vec1<int>& path, std::string& err);

}  // namespace extra_statements
