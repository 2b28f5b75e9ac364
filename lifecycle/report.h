// The Report file's label lines and the files to delete at the end of a run.
#pragma once

#include <string>
#include <string_view>

#include "services/run_state.h"

namespace lifecycle {

// Names of the delete-if-run-ok and delete-if-error files (their flags are
// KRRCON(20:20) and (22:22), their units /krruni/ kRuniDeleteIfOkUnit and
// kRuniDeleteIfErrorUnit).
struct krdfrn_t {
  std::string okname, errname;
  void reset() { services::reset_to_start(*this); }
};
extern krdfrn_t krdfrn;

// "so"/"se" record the delete-if-run-ok / delete-if-error file (flag zero:
// none); "?o"/"?e" return flag, unit and name.
void krdfro(std::string_view action, int& flag, int& unit, std::string& name, std::string& err);
// Writes "label = name of the file on unit" to the Report file, when one is
// being written.
void krfnrp(std::string_view label, int unit, std::string& err);

}  // namespace lifecycle
