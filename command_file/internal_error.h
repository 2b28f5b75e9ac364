// The report of an inconsistency inside the program: the error text, the
// internal-error notice and the traceback line of the routine.
#pragma once

#include <string>
#include <string_view>

namespace command_file {

void internal_error(std::string_view routine, std::string_view text, std::string& err);

}  // namespace command_file
