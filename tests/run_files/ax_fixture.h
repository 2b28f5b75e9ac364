// Small model descriptions and the steps that load their Auxiliary files
// the way a run does, for the tests of the run-file readers.
#pragma once

#include <string>
#include <vector>

#include "kr_test.h"
#include "run_files/auxfiles.h"
#include "run_files/ax_model.h"
#include "tables/krcm.h"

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

// The records of an unformatted file (bytes between the length markers),
// and the file made again from records.
std::vector<std::string> records_of(const std::string& path);
void write_records(const std::string& path, const std::vector<std::string>& recs);

// On a Header Array file: the records from the header record of `header`
// up to the next header record are dropped, and with `with` non-empty,
// the records of the arrays on that file take their place.
void replace_header(const std::string& path, const std::string& header, const std::string& with = "");

// A Header Array file of one integer vector, or of strings of length len.
std::string ints_file(const std::string& name, const std::string& header, const std::vector<int>& v);
std::string strings_file(const std::string& name, const std::string& header, const std::vector<std::string>& v,
                         int len);

// The small model's Auxiliary files written and loaded, with the set sizes
// a pass gives (REG 3, COM 4, MAR 2), no elements known, and every
// coefficient held in memory and not a post-simulation one.
Loaded load_small_sized();

// A clean run state again within a test (files closed, units free).
void restart_run();

// Fills the Command-file store with statements, one per entry.
void fill_cmf(tables::krcm_t& cm, const std::vector<std::string>& statements);

// The fixture: a clean run state in a temporary directory.
class AxTest : public krtest::RunTest {
 protected:
  void SetUp() override;
  krtest::TempDir dir;
};

}  // namespace axtest
