// A whole run of ledora from outside input: the command line, the Command
// file (with extra statements) and the data files, from start-up through
// both passes to the end of the run, as the program runs them.
#include <cstdint>

#include "models/ledora/entry.h"
#include "whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const driver::ProgramEntry entry = models::ledora::program_entry();
  krfuzz::run_program(entry, data, size);
  return 0;
}
