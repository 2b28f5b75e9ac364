// Output lines: every line for the terminal, the log file or a text unit
// leaves through one of the two line writers here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace services {

// Plain writer of last resort: never fails, no width check.
// dest "t" terminal part, "f" unit part, "u" terminal for unit 0 else unit;
// kind "x" one leading blank, "a" the text alone.
// A failed write to a unit (the log file or another file, not the terminal)
// is not reported here, where reporting could write to the failing unit
// again: the first one is remembered for the end of the run.
void krtowe(char dest, int unit, char kind, std::string_view line);
// The first write of krtowe to a unit that failed: its unit and I/O status
// (status 0: none since the start of the run).
struct LostWrite {
  int unit = 0;
  int status = 0;
};
// The first failed write of krtowe since the start of the run, and its clearing.
LostWrite krtowe_lost();
void reset_krtowe_lost();
// Checking writer used by the message formatter (dest "t", "f", "u", "b").
void krtow(char dest, int unit, char kind, std::string_view line, std::string& err);
// Record width of a unit from the unit table.
void krwide(int unit, int& width, std::string& err);
// Writes elements first..first+n-1 of a text array (1-based), one message each.
void krtoac(char dest, int unit, const std::vector<std::string>& lines, int first, int n,
            std::string& err);
// Two empty lines on the terminal before a terminal read.
void krcpmt(std::string& err);

}  // namespace services
