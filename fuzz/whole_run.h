// Whole runs of a model program in the fuzzing process: the main program
// from start-up to the end of the run, on a command line and files taken from
// the input, with the end of the run turned into a return to the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/main_program.h"

namespace krfuzz {

// An input of a whole run: the command line on its first line (words
// separated by blanks), then each file as a line "@@ <name>" followed by
// its bytes up to the next such line.
struct RunInput {
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;
};

// False when the input does not hold a run this harness may carry out: a
// file name that is not a plain name in the working directory, or a name
// that could reach outside it (a "/" or "\" on the command line or in a file
// the command line names, the Command or Stored-input file, which name the
// run's other files).
bool parse_run_input(const std::uint8_t* data, std::size_t size, RunInput& in);
std::string run_input_bytes(const RunInput& in);

// Runs the program's main program on the input in the private directory;
// the program's own state (its coefficients and sequencers) is given its
// start through the entry's reset before the run and after it.
void run_program(const driver::ProgramEntry& entry, const std::uint8_t* data, std::size_t size);

}  // namespace krfuzz
