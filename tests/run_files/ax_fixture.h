// Small model descriptions and the steps that load their Auxiliary files
// the way a run does, for the tests of the run-file readers.
#pragma once

#include <string>

#include "kr_test.h"
#include "run_files/auxfiles.h"
#include "run_files/ax_model.h"

namespace axtest {

// A small model: two logical files, three sets (two with fixed elements),
// one subset, three coefficients, a READ, two WRITEs, a DISPLAY, a SET, a
// SUBSET and a range check.
run_files::AxModel small_model();

// The same with variables, equations (L2, L5) and two complementarities.
run_files::AxModel model_with_equations();

// Units of the two files opened old.
struct Opened {
  int axs = 0, axt = 0;
};
Opened open_aux(const std::string& root);

// Allocates the tables at the counts of h, as the run driver does.
void allocate_tables(const run_files::fxaxs_t& h, std::string& err);

// Opens, reads the header records, allocates, checks the dates and reads
// both table groups; err holds the first error. Output is captured in out.
struct Loaded {
  Opened u;
  run_files::fxaxs_t h;
  std::string err, out, time;
};
Loaded load(const std::string& root);

// The fixture: a clean run state in a temporary directory.
class AxTest : public krtest::RunTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  krtest::TempDir dir;
};

}  // namespace axtest
