// Implementation constants asked for by key.
#pragma once

#include <string>
#include <string_view>

namespace services {

// The integer constant of a key; an unknown key is an internal error.
void krbnf1(std::string_view key, int& value, std::string& err);
// `text` is a field of its given length; it receives the constant cut to that
// length, and `length` the constant's full length.
void krbnfc(std::string_view key, std::string& text, int& length, std::string& err);

}  // namespace services
