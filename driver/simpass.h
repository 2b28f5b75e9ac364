// The simulation branch of the passes: the start of the subinterval
// (message, fractions, EWK rewind, the complementarity runs and the
// subtotals they carry), the steps of a pass that only a simulation (or a
// debug listing) takes, the set tables read back from an existing BCV file,
// the coefficient-value files, the end of a cycle (redo rule, shock check),
// the sizing of reused Equations and BCV files, and the reports of the end
// of a run that only a simulation makes. run_passes and normal_end call
// them; without a simulation most of them do nothing.
#pragma once

#include <array>
#include <string>

#include "driver/main_program.h"
#include "engine/sequencer.h"
#include "services/run_state.h"

namespace driver {

// The words of /cplog1/: which run of a complementarity simulation is under way.
enum Cplog1Word : int {
  kCpAccurateRun = 1,  // the accurate run (nothing goes on the SLC or CVL file)
  kCpApproxRun = 2,    // the approximate run
};

// The values of /cpdbl2/: the progress of an approximate run that redoes steps.
enum Cpdbl2Value : int {
  kCpStepFraction = 1,   // the fraction of the run that one step makes
  kCpDone = 2,           // the fraction done so far
  kCpDoneAfterNext = 3,  // the fraction done after the next step
};

// The words of /cplog9/: a switch of the current step and its value at the
// previous step.
enum Cplog9Word : int {
  kCpThisStep = 1,
  kCpPreviousStep = 2,
};

// The words of /delnewtl/.
enum DelnewtlWord : int {
  kDelNewtonFound = 1,      // the model's Newton variable was found (kept as newton_found)
  kDelNewtonReportNow = 2,  // Newton errors are reported in this pass
};

// State of the simulation branch kept by the main program.
struct simpass_t {
  std::array<int, 3> cplog1{};       // /cplog1/, by Cplog1Word
  int cplog2 = 0;                    // /cplog2/ word 2: the approximate run redoes steps
  std::array<double, 4> cpdbl2{};    // /cpdbl2/, by Cpdbl2Value
  double done_seen = -1.0;           // the done fraction at the previous end of a pass
  double cpdbl3 = 0.0;               // /cpdbl3/ value 1
  std::array<int, 3> cplog9{};       // /cplog9/, by Cplog9Word
  int nsubto_saved = 0;              // /fxsubt1/ word 1: the subtotal count of the user's run
  std::array<int, 2> subtotal_files_saved{};  // /fxlg1/ kLgPn and kLgEn as the run set-up left them
  int saved = 0;                     // the copies above are taken
  std::array<int, 3> delnewtl{};     // /delnewtl/, by DelnewtlWord
  int ewk_rewind = 0;                // the EWK work file is rewound in the coming passes
  int fxpf1_13 = 0;                  // /fxpf1/ word 13: lets the check of the shock set-up pass
  int szendn = 0, shdone = 0;        // the two flags a generated program never sets
  // The last SET or SUBSET statement (fxlss) and the last SET, SUBSET or
  // qualifying WRITE (fxlssw), found in the first main pass.
  std::string lss_kind = "1 ", lssw_kind = "1 ";
  int lss_ordinal = 0, lss_none = 0, lssw_number = 0, lssw_none = 0;
  // The closure of the condensed variables (lengths of the lists).
  int nexlst = 0, nendlst = 0, nshlst = 0;
  int mmcomp = 1;                    // largest condensed or backsolved variable
  // The sparse solver's figures read at the end of the run: CPU times
  // available, seconds spent reallocating the matrix store and in
  // compressions, the reallocation count, the minimum sizes that would have
  // sufficed (/dxnz2/ words 1 to 3), structurally singular (/orsng/ word 1).
  int cpu_known = 0;
  float realloc_seconds = 0.0f, compress_seconds = 0.0f;
  int reallocations = 0;
  std::array<int, 4> dxnz2{};
  int orsng = 0;
  int nwnz3 = 0;                     // /nwnz/ word 3: the nonzero store was sized from an Equations file
  void reset() { services::reset_to_start(*this); }
};
extern simpass_t simpass;

// Whether a simulation is done in this run.
bool simulating();

// Once before the cycles: the subinterval message, its fractions, the EWK
// rewind switch and the complementarity runs with their subtotals.
Exit subinterval_start(const ProgramEntry& entry);

// At the start of a cycle: the step fraction of an approximate run that
// redoes steps.
void cycle_start();

// At the start of post-simulation pass 2 (and in no other pass): the
// results store from the end-of-step solution (fxetsp), then the program's
// ssvfts with "F", the number of variables, their status letters, the size
// of the store and the store; an error from either ends the pass.
Exit postsim_results(const ProgramEntry& entry);

// The listing of sets and subset maps of debug option 141, at the start of
// the pass after the first main pass (FSTPAS still holds 1).
Exit debug_listing();

// The steps of a pass after its message and echo settings: EWK rewind,
// /cplog9/, usual shocks or a Newton correction, the redo message, Newton
// error reports, the subtotal refusals, the condensed variables of a
// complementarity run and the subtotal columns. plan_kept is PLANKP.
Exit simulation_steps(bool prelim, int& plan_kept);

// With reused Equations and BCV files, in the preliminary and the first
// main pass: the set and subset tables read back from the BCV file; taken
// true when the pass takes them from there (the sequencers are then not
// called).
Exit bcv_read_back(bool prelim, bool& taken);

// The last SET and SUBSET statements, in the first main pass of
// a model with equations or closure statements.
Exit last_set_statements();

// The checks of the first main pass of a model with equations.
Exit simulation_checks();

// The CVL and SLC files after the first main pass, the
// temporary UDC file after the extra pass; cycle_ends when the extra pass
// ends the cycle.
Exit coefficient_value_files(bool& cycle_ends);

// Whether the next pass of the cycle starts. An approximate run
// that redoes steps goes on while it has not reached the end; a pass that
// did not move it on stops the run, so the cycle always ends.
Exit next_pass_due(bool& due);

// The shock check at the end of a cycle of a simulation, outside the
// extrapolation cycle.
Exit cycle_shock_check();

// The end of the sizing after the preliminary pass with reused Equations
// and BCV files: every coefficient allocated, the Equations file's counts
// checked against the model's and the nonzero store allocated.
Exit reused_files_sizing(const ProgramEntry& entry, int mmnrow, int mmncol);

// The reports of the normal end that come from the sparse solver and the
// shock check: advice on compressions and on the sizes of the matrix store,
// the stop when the matrix was structurally singular, and the report of a
// failed shock check.
Exit solver_advice();
Exit singular_check();
Exit shock_report();

}  // namespace driver
