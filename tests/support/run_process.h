// Running a program of the tests as a real process: standard input from
// /dev/null, TEMP pointing at a given directory, standard output captured;
// and what the tests look for in its output.
#pragma once

#include <string>
#include <vector>

namespace drvtest {

// The verdict lines that end a run.
inline constexpr const char* kOk = "  (The program has completed without error.)";
inline constexpr const char* kFail = "  (The program terminated with an error.)";

struct Outcome {
  std::string out;
  std::vector<std::string> lines;
  int code = -1;
};

// Runs prog with the arguments in the current directory.
Outcome run(const std::string& prog, const std::vector<std::string>& args, const std::string& temp);

bool has_line(const std::vector<std::string>& lines, const std::string& l);
bool has_line_starting(const std::vector<std::string>& lines, const std::string& start);
// A message that names a path wraps onto further lines when the path is
// long, so such messages are looked for without blanks and line ends.
bool has_flat(const std::string& out, const std::string& text);
std::vector<std::string> tail(const std::vector<std::string>& lines, std::size_t n);
std::size_t files_in(const std::string& dir);

}  // namespace drvtest
