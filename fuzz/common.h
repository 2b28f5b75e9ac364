// What every fuzz target shares: a private working directory, quiet terminal
// output, the end of a run turned into a return to the target, and the reset
// of the library's shared state between inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace driver {
struct ProgramEntry;
}  // namespace driver

namespace krfuzz {

// Thrown by the end of a run (the formatter called with an error pending, a
// run stopped on bad input); the target catches it and takes the next input.
struct RunEnded {
  std::string err;
  int code = 1;  // the exit code of a run that ended the process
};

// Sets up the process once: a fresh private directory as the working and
// temporary directory, standard input empty, standard output discarded
// (KR_FUZZ_VERBOSE=1 keeps it).
void init();

// Gives every piece of shared state of the libraries (and of the program,
// when its entry is given) its start-of-run state through the library's one
// reset, closes every file and empties the working directory.
void reset_all(const driver::ProgramEntry* program = nullptr);

// Writes the bytes as the named file in the working directory.
void write_input(const std::string& name, const std::uint8_t* data, std::size_t size);

// Runs one input: reset, then body; an ended run is a normal outcome. The
// files of the input are closed and the state reset again afterwards.
void run_one(const std::function<void()>& body, const driver::ProgramEntry* program = nullptr);

// Takes a free unit from the unit table (0 when none is free).
int new_unit();

}  // namespace krfuzz

namespace krfuzz {

// Reads the named Command file as a run does (counting pass, store sized,
// storing pass) into tables::krcm; false when it was refused.
bool read_command_file(const std::string& name);

}  // namespace krfuzz
