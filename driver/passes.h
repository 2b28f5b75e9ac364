// The calculation of a run: its subinterval, cycles and passes. In every
// pass the action plan is settled, the program's statement sequencers run in
// order with the driver's executors, the extra statements of the Command
// file are read back from the EXS work file, and the data files are closed
// for the next pass. After the preliminary pass the stores are sized and
// allocated.
#pragma once

#include <string>

#include "driver/main_program.h"
#include "engine/range.h"
#include "engine/readunit.h"
#include "engine/rwdexec.h"
#include "engine/sequencer.h"
#include "services/run_state.h"
#include "tables/memory.h"
#include "tables/sizing.h"

namespace driver {

// The loop state of the calculation and the run state the executors see.
struct PassState {
  int ksint = 1;      // current subinterval (always 1)
  int nsbeg = 0;      // subintervals begun
  int kmstsl = 1;     // current cycle (multi-step solution), from 1
  int ncycle = 1;     // cycles of the subinterval
  int counter = 0;    // pass counter of the cycle (-1 before the preliminary pass)
  int kstepa = 0;     // pass number shown in messages; 0 in the preliminary pass
  int npass = 1;      // passes of the current cycle
  int npass_copy = 1; // its copy for the messages
  int steps = 1;      // steps of the current cycle
  int fstpas = 0, fststp = 0, latpas = 0;
  int rdfsno = 1, wrfsno = 1;
  int echo = 0;
  int extrnd = 0, xpass = 0, plankp = 0;
  std::string lstxkd = "1 ";  // the last extra statement executed: kind and number
  int lstxno = 0;
  float cpu_cycle = 0.0f, cpu_statements = 0.0f, cpu_closed = 0.0f;
  engine::RangeRun range;   // rngok lives here
  engine::ReadUnit rf;      // the reading unit of SET and SUBSET statements
  engine::RwdRun rwd;       // settings of the READ, WRITE and DISPLAY executor
  engine::OpenFiles open;   // logical files open on the data units
  void reset() { services::reset_to_start(*this); }
};
extern PassState fxpass;

// The solution-method settings that the range checks read: automatic
// accuracy, the minimum subinterval length with what its failure does, and
// the range-test letters.
void range_settings(const run_files::SolutionMethod& sm, engine::RangeRun& run);

// The executors handed to the sequencers, on top of the program's own
// (storage) hooks.
engine::Executors pass_executors(const ProgramEntry& entry);

// The subinterval, its cycles and their passes; returns how it ended.
Exit run_passes(const ProgramEntry& entry);

// The extra statements of the Command file, read back from the EXS work
// file (unit of /fxun1/ kUnExs) up to its "dn" record.
Exit extra_statements(std::string& err);

// The sizing and allocation after the preliminary pass.
Exit size_after_prelim(const ProgramEntry& entry);
// Its allocation of the shock, solution and simulation stores, from the
// sizes the sizing routines returned: each at its size when the run
// simulates (the shock and end-solution stores also with shock
// statements) and at 1 otherwise; a store shared through a work file at 1.
Exit simulation_stores(bool sim, bool shocks, const tables::apr3_out& a3, int mmnrow, int mmncol, int mmcomp);

// The input of the total-memory report from the matrix-store sizes.
tables::tmem_in tmem_input();

}  // namespace driver
