// The end-of-run sequence.
#pragma once

#include <string>

namespace services {

// Ends the run: summary lines, verdict, log and Report-file lines, exit code.
[[noreturn]] void krstop(std::string err);

}  // namespace services
