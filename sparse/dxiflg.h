// Status values of the sparse package turned into messages, advice and the
// error or warning text that the caller passes up.
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace sparse {

// caller "fx", "pv" or "dx"; whichr "ma28a", "ma48a", "ma48b" or "ma48c";
// iflag the status of the 28-form analyse; info the information array of the
// 48 form (words 1, 3, 4, 5 and 10 read); calctp "1" or "m"; val1/name1 and
// val2/name2 the two size parameters; need1/need2 the values the 28-form
// analyse needs. Sets /fxsin1/ on a singular matrix.
void dxiflg(std::string_view caller, std::string_view whichr, int iflag, const kr::Vec1<int>& info,
            std::string_view calctp, int val1, std::string_view name1, int val2, std::string_view name2,
            int need1, int need2, std::string& err);

}  // namespace sparse
