// The verbal description of a simulation: taken from the Command-file
// statement "verbal description = ... ;" (dxvdcf) or typed at the terminal
// (vbdsc) into tables::verbal_description, then completed by vbdsce with a
// line naming the solution method and, when there is room, lines naming the
// Command file.
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"
#include "tables/krcm.h"

namespace run_files {

// The solution method as the description reports it.
struct MethodLine {
  std::string method;        // method name
  int nsteps = 0;            // number of step counts
  kr::Vec1<int> steps;       // step counts 1..nsteps
  int subintervals = 1;
  int automatic_accuracy = 0;
};

// Lines typed at the terminal up to "**end".
void vbdsc(const MethodLine& m, std::string& err);
// The description from the Command file.
void dxvdcf(tables::krcm_t& cm, const MethodLine& m, std::string& err);
// Appends the method line and, when a Command file is in use and there is
// room, the Command-file lines.
void vbdsce(int numdes, int& curnum, kr::Vec1<std::string>& desc, const MethodLine& m, std::string& err);

}  // namespace run_files
