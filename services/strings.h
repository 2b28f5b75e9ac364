// Fixed-length strings: significant length, case translation, integers as text.
#pragma once

#include <string>
#include <string_view>

namespace services {

// Significant length: the position of the last non-blank character; an
// all-blank text gives 1, a text of length 0 gives 0.
int fbsll(std::string_view text);
// Translates text in place: kind "UPPER"/"upper" or "LOWER"/"lower".
void fbtrcs(std::string& text, std::string_view kind, std::string& err);
// A value >= 0 as left-justified digits in a field of chars.size()
// characters; nchars receives the number of digits.
void krpitc(long long value, std::string& chars, int& nchars, std::string& err);
// As krpitc for any sign.
void kraitc(long long value, std::string& chars, int& nchars, std::string& err);
// The digits of an integer (with "-" when negative).
std::string itoc(long long value);

}  // namespace services
