// The special headers that describe a Header Array file itself: XXNB (the
// blanks before each non-header record), XXWT (the file style "ha" or "4b")
// and XXPR (program and release integers).
#pragma once

#include <string>
#include <string_view>

namespace header_array {

// The suite's release integer written on XXPR.
inline constexpr int kReleaseInteger = 90020;

// action "wr" writes XXNB holding nblanks; "rd" reads it (4 when absent).
void krflnb(std::string_view action, int unit, int& nblanks, std::string& err);
// action "wr" writes XXWT holding style; "rd" rewinds and looks for XXWT
// among the first six headers ("4b" when it is not there).
void krflwt(std::string_view action, int unit, std::string& style, std::string& err);
// Writes XXPR: the program-version index and the release integer.
void krwpri(int unit, std::string& err);

}  // namespace header_array
