// The SET statement executor: sizes one set of the model and builds its
// element names in the element store, pass by pass.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The unit from which set elements are read and the logical file open on it.
struct SetReadFile {
  int unit = 0;     // the reading unit
  int file = 0;     // logical file now open on it (0: none)
  int version = 1;  // actual-name version in use
  // Puts logical file elfn on the reading unit in Header Array form (its
  // actual name checked, the unit reopened), updating file and version.
  std::function<void(int elfn, SetReadFile& rf, std::string& err)> open_file;
};

// Carries out the SET statement whose records come next on stunit (caller
// "fx": a kind record and the SET record; "pv": the SET record only, the
// kind record already read). setno: the set expected ("fx") or the set read
// ("pv"). fstpas: the first pass of the first solution. strict: element
// names read from a file are checked in the strict style. The set table,
// element store and subset maps are those of the run's table modules.
void fxst(std::string_view caller, int stunit, int& setno, bool fstpas, bool strict, SetReadFile& rf,
          std::string& err);

}  // namespace engine
