// The unit from which SET and SUBSET statements read data files, and the
// logical file open on it.
#pragma once

#include <functional>
#include <string>

namespace engine {

struct ReadUnit {
  int unit = 0;     // the reading unit
  int file = 0;     // logical file now open on it (0: none)
  int version = 1;  // actual-name version in use
  // Puts logical file lfn on the reading unit in Header Array form (its
  // actual name checked, the unit reopened), updating file and version.
  std::function<void(int lfn, ReadUnit& ru, std::string& err)> open_file;
};

// Makes logical file lfn the one open on the reading unit; the caller
// writes its traceback line on a failure.
void use_file(int lfn, ReadUnit& ru, std::string& err);

}  // namespace engine
