// What the run will do: which classes of statements it carries out
// (displays, writes, assertions, final updates), whether it handles the
// equations and does a simulation, whether the Command file asks for one
// (closure, shock and subtotal statements), and the report of the result;
// a run with nothing to do stops here.
#pragma once

#include <string>

#include "tables/krcm.h"

namespace run_files {

// The run flags: as read from the statement file before fxpop (L2, L1, L8,
// L5, L3, L16), what the run does after it.
struct RunFlags {
  bool equations = false, displays = false, writes = false, simulation = false, updates = false,
       assertions = false, final_updates = false, echo_all = false;
  // Set to 1 when the equations are handled without a simulation.
  int eq_without_sim = 0;
};

// The option statements that bear on the plan (true when in force), and the
// echo-all-activity letter ('y', 'n' or blank when not given).
struct PlanOptions {
  bool neq = false, nds = false, nwr = false, nosim = false, nud = false, nas = false;
  char eaa = ' ';
};

// Counts now (raised by extra statements), as read, and the "to do" counts
// (in and out).
struct PlanCounts {
  int numds = 0, numds0 = 0, ds_todo = 0;
  int numwr = 0, numwr0 = 0, wr_todo = 0;
  int numas = 0, numas0 = 0, as_todo = 0;
  int numtr = 0;
};

// Settles which displays, writes, transfers and final updates the run does,
// cutting the counts down, and sets the run's flags.
void fxpop(RunFlags& f, bool complementarities, const PlanOptions& o, PlanCounts& c, std::string& err);

// Whether the Command file holds closure statements, shock statements, and
// a shock that needs levels values. Statements looked at stay unprocessed.
void fxclos(int& closure, int& shocks, int& levels, tables::krcm_t& cm, std::string& err);

// The number of subtotal statements when a Command file is in use and a
// simulation is done, else 0.
void fxcsbt(int cmf_in_use, bool simulation, tables::krcm_t& cm, int& nsubto, std::string& err);

// One line per action the run can carry out, to the unit (0: the
// terminal); with none and the stop flag, "E-No actions to carry out".
void fbcdpd(int unit, int eqfile_count, int eq_compare, int numeq, int ds_todo, int wr_todo, int as_todo, int numtr,
            bool l4, bool simulation, bool stop, std::string& err);

}  // namespace run_files
