// Shared helpers of the Command-file tests: write a Command file in a
// temporary directory, open it on a unit and read it with both passes.
#pragma once

#include <string>
#include <vector>

#include "command_file/progopts.h"
#include "tables/krcm.h"
#include "kr_test.h"

namespace cftest {

struct ReadResult {
  std::string count_err;   // error text after the counting pass
  std::string store_err;   // error text after the storing pass
  int counted_statements = 0;
  int counted_chars = 0;
  std::string count_out;   // terminal output of the counting pass
  std::string store_out;   // terminal output of the storing pass
  std::vector<std::string> statements;  // stored statements, in order
};

// Opens the file on a new unit (status "old", formatted); returns the unit.
int open_cmf(const std::string& name);

// Writes the text to name, then runs the counting pass, the reallocation and
// (when counting succeeded) the storing pass on it, as a run does.
ReadResult read_cmf(const std::string& text, int method_path = 0, const std::string& name = "run.cmf");

// Fills the store directly with the given statements (already in stored form).
void fill_store(tables::krcm_t& cm, const std::vector<std::string>& statements);

// Whether the output holds exactly this line.
bool has_line(const std::string& out, const std::string& line);

// The check-on-read letters of /fxchel/ as one text: sets, elements,
// coefficients, exact ("wynn").
inline std::string letters(const command_file::fxchel_t& l) {
  return {l.sets, l.elements, l.coefficients, l.exact};
}

}  // namespace cftest
