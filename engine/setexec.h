// The SET statement executor: sizes one set of the model and builds its
// element names in the element store, pass by pass.
#pragma once

#include <string>
#include <string_view>

#include "engine/readunit.h"

namespace engine {

// Carries out the SET statement whose records come next on stunit (caller
// "fx": a kind record and the SET record; "pv": the SET record only, the
// kind record already read). setno: the set expected ("fx") or the set read
// ("pv"). fstpas: the first pass of the first solution. strict: element
// names read from a file are checked in the strict style. The set table,
// element store and subset maps are those of the run's table modules.
void fxst(std::string_view caller, int stunit, int& setno, bool fstpas, bool strict, ReadUnit& rf,
          std::string& err);

}  // namespace engine
