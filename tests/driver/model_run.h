// The test model program run as a real process: copied into a temporary
// directory beside the Auxiliary files the run-files writer makes for it,
// with its input file and a Command file.
#pragma once

#include <string>
#include <vector>

#include "../run_files/ax_fixture.h"
#include "run_files/ax_model.h"
#include "run_process.h"

namespace drvtest {

// The small model of the run-files tests: REG and MAR have fixed elements,
// COM between them takes its elements from header "H2" of the input, so the
// read set is placed before the fixed set that follows it in the element
// store. The sequencer of the test program follows its statements.
run_files::AxModel drvtest_model();

class ModelRun : public axtest::AxTest {
 protected:
  std::string temp;
  std::string prog;

  void SetUp() override;
  // The input of the small model: the names of COM (header "H2") and the
  // values of V1(COM,REG) (header "VAL1", 4 x 3).
  void write_input(const std::vector<float>& v1);
  void write_model(const run_files::AxModel& m);
  Outcome run(const std::vector<std::string>& args);
  // A run with the Command file run.cmf holding text.
  Outcome run_cmf(const std::string& text, std::vector<std::string> extra = {});
};

}  // namespace drvtest
