// The variables a Solution file describes: the condensed ones (action 'c')
// or the condensed and backsolved ones (action 'b'), picked out of the
// variable tables as compact lists (numbers of arguments, argument sets,
// names padded to 80 characters, status letters) for the headers "VCNA",
// "VCAR", "VCLB" and, for action 'b', "VCST".
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace run_files {

struct VariableLists {
  int count = 0;                  // variables selected
  kr::Vec1<int> nind;             // arguments of each
  kr::Vec1<int> stn;              // their argument sets, one after the other (at least one entry)
  int nstn = 0;                   // entries of stn in use
  kr::Vec1<std::string> names;    // 80 characters each
  kr::Vec1<char> status;          // 'c' or 'b'
};

// Builds the lists. With ordinal nonzero every argument set is replaced by
// its ordinal among the sets that are not post-simulation sets (stpostsim
// 'y'); a post-simulation set becomes 0.
void fxwcva_lists(char action, int numvc, const kr::Vec1<char>& vcstat, const kr::Vec1<int>& vcnind,
                  const kr::Vec1<int>& vcstn, const kr::Vec1<std::string>& vcnam, int ordinal, int numst,
                  const kr::Vec1<char>& stpostsim, VariableLists& out, std::string& err);

// Writes the lists on the Solution file on unit in its style ("ha" or
// "4b"): "VCNA", "VCAR" and "VCLB", and for action 'b' also "VCST".
void fxwcva(char action, int unit, std::string_view style, int numvc, const kr::Vec1<char>& vcstat,
            const kr::Vec1<int>& vcnind, const kr::Vec1<int>& vcstn, const kr::Vec1<std::string>& vcnam, int ordinal,
            int numst, const kr::Vec1<char>& stpostsim, std::string& err);

}  // namespace run_files
