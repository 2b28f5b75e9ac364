// Minimal conversion helpers that the Command-file routines use, kept here
// until the run services provide them.
#pragma once

#include <string>
#include <string_view>

namespace command_file::local {

// Digits only (no sign) before trailing blanks.
void krctip(std::string_view text, int& valid, int& value, std::string& err);
// Optional sign, digits with at most one ".", optional exponent E/e/D/d.
void krchtr(std::string_view text, int& valid, float& value, std::string& err);

}  // namespace command_file::local


namespace command_file::local {

// Removes surrounding double quotes from a name (only when the closing quote
// is followed by blanks alone).
void kromq(std::string& name, std::string& err);

}  // namespace command_file::local
