// Outputs of two runs compared byte for byte, their clock texts aside.
#pragma once

#include <regex>
#include <string>

namespace modeltest {

// The clock texts of a run (times, years, dates, durations) as "#"s.
inline std::string masked(const std::string& bytes) {
  static const std::regex clock(R"(\d\d:\d\d:\d\d|\d\d\d\d|[A-Z][a-z][a-z] +\d+|\d+ +[A-Z][a-z][a-z]|\d+\.\d+ +(s|sec|seconds))");
  std::string out;
  std::size_t at = 0;
  for (std::sregex_iterator m(bytes.begin(), bytes.end(), clock), end; m != end; ++m) {
    out.append(bytes, at, std::size_t(m->position()) - at);
    out.append(std::size_t(m->length()), '#');
    at = std::size_t(m->position() + m->length());
  }
  return out + bytes.substr(at);
}

}  // namespace modeltest
