// Shared helpers of the run-file tests: a Command file written in the test's
// directory and read into the statement store as a run reads it.
#pragma once

#include <string>
#include <vector>

#include "kr_test.h"
#include "run_files/nondata.h"
#include "tables/krcm.h"

namespace ondftest {

// Writes text to name and reads it with the counting and the storing pass
// into tables::krcm; err receives the reader's error. method_path widens the
// "method" statement to accept "path".
tables::krcm_t& load_cmf(const std::string& text, std::string& err, int method_path = 0,
                         const std::string& name = "run.cmf");

// Takes a unit from the unit table (description desc) and opens the
// unformatted file on it with the status; returns the unit, 0 when the file
// did not open.
int open_unformatted(const std::string& name, const char* status, const char* desc = "TESTUN");

// Whether the terminal output holds the line (one blank before the text).
bool shown(const std::string& out, const std::string& line);

// A run of fxondf over a Command file in a fresh directory, with the run
// state reset before and after.
class OndfTest : public krtest::RunTest {
 protected:
  // A new run in the same directory: files closed, units free, state reset.
  void fresh_run();
  void run(const std::string& cmf_text, const std::string& cmf_name = "run.cmf");
  // The same with the look ahead of the non-data files (nondata_ahead)
  // first: its lines in look_out, its error in look_err, whether it left
  // every statement as it found them in look_kept, the files it made in
  // look_files; fxondf runs only when the look passed.
  void run_after_look(const std::string& cmf_text);
  void run_with(const std::string& cmf_text, const std::string& cmf_name, bool look);
  std::string look_out, look_err;
  bool look_kept = false;
  std::vector<std::string> look_files;
  // The Auxiliary Table file of the run ("model.axt", made on first use):
  // DTXT (unless not stamped), and with full also FBFL, STFL and TSFN.
  // run() opens it and puts its unit in /fxun1/ kUnAuxTable.
  static void aux_table(bool full, bool stamped = true);
  int axt_unit = 0;

  krtest::TempDir dir;
  run_files::NonDataPlan plan;
  run_files::SolutionMethod sm;
  run_files::SolutionOverrides cl;
  run_files::RunFiles rf;
  int nwt = 0;
  std::string err, out;
};

}  // namespace ondftest
