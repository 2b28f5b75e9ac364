// The statement tables of both programs as their formula and sequencer code
// must see them, kept apart from the descriptions: the kind of every
// statement, each formula routine's statement, target and sequencer step,
// each coefficient's argument sets, and every sequencer step in order. The
// tests compare the descriptions with them; the tests of the formula
// routines and sequencers compare their code with the same rows.
#pragma once

#include <string>
#include <vector>

#include "models/description/model_desc.h"

namespace modeltest {

struct FormulaRow {
  int routine, stmt, target, seq, step;
};
struct CoefRow {
  int no;
  const char* name;
  std::vector<int> sets;
};
struct StepRow {
  int seq, step, stmt;
};

struct ModelTables {
  std::string kinds;  // two letters per statement, in statement order
  std::vector<FormulaRow> formulas;
  std::vector<CoefRow> coefficients;
  std::vector<StepRow> steps;  // every statement with a sequencer step, in order
};

ModelTables ledora_tables();
ModelTables decomp_tables();

// Where the description and the tables differ, one line each.
std::vector<std::string> differences(const models::ModelDesc& d, const ModelTables& t);

}  // namespace modeltest
