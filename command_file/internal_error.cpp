/*
 * Reports an inconsistency inside the program, filling err first because the closing traceback
 * call is handed it.
 */
#include "command_file/internal_error.h"

#include "services/errors.h"

namespace command_file {

void internal_error(std::string_view routine, std::string_view text, std::string& err) {
  services::seterr(err, text);
  services::krpger(0);
  services::peretm(routine, err);
}

}  // namespace command_file
