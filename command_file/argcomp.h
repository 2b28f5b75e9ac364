// Argument lists such as x(COM,"r1") turned into the component numbers of
// the variable: each argument a subset of the declared argument set (found
// through a chain of subset relations) or one of its elements.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "command_file/arglist.h"
#include "command_file/cmchoice.h"
#include "command_file/compnum.h"
#include "services/kr_types.h"

namespace command_file {

// The sets and their recorded subset relations. Set s has size(s) elements,
// elements(elstart(s) + 1 .. elstart(s) + size(s)). Relation r says that set
// little(r) is a subset of big(r): of kind 'i' its element i is element
// i + offset(r) of big(r); of any other kind it is element
// map(mapstart(r) + i).
struct SetTable {
  int nsets = 0;
  const kr::Vec1<std::string>& names;
  const kr::Vec1<int>& size;
  const kr::Vec1<int>& elstart;
  const kr::Vec1<std::string>& elements;
  int nrel = 0;
  const kr::Vec1<int>& little;
  const kr::Vec1<int>& big;
  const kr::Vec1<char>& kind;
  const kr::Vec1<int>& offset;
  const kr::Vec1<int>& mapstart;
  const kr::Vec1<int>& map;
};

// Is set g a subset of set s (or s itself)? chain receives the relations
// that lead from g up to s, fewest first found.
bool fbsmis(const SetTable& t, int g, int s, std::vector<int>& chain);

// The element number, within the set at the top of chain, of element i of
// the set at its bottom.
int clcma1(const SetTable& t, int i, const std::vector<int>& chain, std::string& err);

// Appends to the list the component numbers of the named variable at the
// arguments of a: every combination of the named sets' elements, the first
// argument varying fastest. success 0 after a reported fault (asked again
// in recovery mode, an error otherwise).
void clcmpa(std::string_view name, const ArgList& a, const SetTable& t, const ChoiceVars& vars, const VarArgs& args,
            CompList& out, const kr::Vec1<std::string>* alt_names, int& success, std::string& err);

}  // namespace command_file
