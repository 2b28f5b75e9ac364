// The main program that every model program runs: start-up and the Command
// file, the run set-up, the passes, the end of the run and its error exits.
// A program supplies its own entry points (its identification, its
// statement sequencers and its small routines) and calls fxprog from main;
// fxprog never returns: every run ends in the end-of-run sequence with exit
// code 0 or 1.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command_file/optstmts.h"
#include "command_file/progopts.h"
#include "engine/sequencer.h"
#include "extra_statements/counting.h"
#include "run_files/auxfiles.h"
#include "run_files/closefiles.h"
#include "run_files/nondata.h"
#include "run_files/runplan.h"
#include "run_files/solmethod.h"
#include "services/kr_types.h"
#include "services/run_state.h"

namespace driver {

// One statement sequencer of a program: it runs its statements with the
// executors the passes give it; the pass state is in the table modules.
using Sequencer = void (*)(const engine::Executors& ex, std::string& err);

// What a program gives the main program.
struct ProgramEntry {
  std::string root;            // program name without extension, e.g. "ledora"
  std::string identification;  // "<name date (a FENRO-generated program)>", 70 characters at most
  std::string created;         // creation time, as written on its Auxiliary files (40 characters)
  std::vector<Sequencer> sequencers;          // in the order each pass calls them
  // The program's small routines the passes call: ssdauc in the set-up of a
  // subinterval when memory is shared; ssvfts at the start of
  // post-simulation pass 2, after the results store is filled, with "F",
  // the number of variables, their status letters, the size of the results
  // store and the store (none: not called).
  std::function<void(std::string&)> ssdauc;
  std::function<void(char code, int nvar, const kr::Vec1<char>& vcstat, int nsim, std::span<float> simres,
                     std::string& err)>
      ssvfts;
  // The program's storage: adds the allocation step to the driver's
  // executors (none: the executors as they are).
  std::function<engine::Executors(engine::Executors)> storage;
  // The values of coefficient csno, for its range checks (none: a range
  // check is an internal error).
  std::function<std::span<const float>(int csno)> values;
  // Gives the program's own state (its coefficients, its sequencers' words
  // and the copy procedures it registers) its start-of-run state; the reset
  // of every layer (reset_run) calls it last (none: the program keeps none).
  std::function<void()> reset;
};

// The command-line program options (words given after "-cmf <file>").
struct CommandLineOptions {
  int si = 0, si_subintervals = 0;
  int meth = 0;
  std::string meth_value = std::string(6, ' ');
  int shm = 0, aa = 0;
  int ap = 0;
  float ap_value = 0.0f;
  int af = 0, af_value = 0;
  int ac = 0;
  std::string ac_value = std::string(10, ' ');
  int aaflsi = 0, aaflsi_value = 0, aaflsia = 0, aaflsia_value = 0, aafllast = 0;
  int csifludexsi = 0, csifludexsi_value = 0;
  int csiflud = 0, csiflud_ksint = 0, csiflud_kmstsl = 0;
  int tr = 0, m28 = 0, nosim = 0, nps = 0, udc = 0;
  int steps = 0;
  std::string steps_value = std::string(40, ' ');
  int msc = 0;
  std::string msc_value = std::string(6, ' ');
};

// The most extra words the main program takes from the command line.
constexpr int kLocalDimOtherWords = 15;

// Reads the extra words of the command line (services::krbas1) as program
// options, applying them in order and setting the debug switches asked
// for; the first refusal ends with its "E-" text (own error, no traceback).
void program_options(CommandLineOptions& cl, std::string& err);

// The program options that bear on what the run will do.
run_files::PlanOptions plan_options(const command_file::ProgramOptions& opt);

// The command-line settings that stand in place of solution-method
// statements of the Command file.
run_files::SolutionOverrides solution_overrides(const CommandLineOptions& o);

// The main program's own state, kept for the whole run.
struct MainState {
  std::string err;                 // the run's error text
  std::string caller = "fx";       // caller code
  std::string root, root2;         // program file root and its copy (512 characters)
  CommandLineOptions cl;
  extra_statements::ExtraCounts extra;
  run_files::fxaxs_t ax;           // the model's counts and flags as read
  int numst0 = 0, numss0 = 0;      // copies of the model's own counts
  bool simulation0 = false;
  command_file::ProgramOptions opt;
  command_file::RunOptions ro;
  run_files::SolutionMethod sm;
  run_files::RunFiles files;
  run_files::RunFlags flags;
  run_files::PlanCounts counts;
  run_files::CloseRun close;
  // Write styles of the Equations file and of the Solution-type files:
  // "ha", or "4b" under debug option 184.
  std::string eq_style = "ha", sol_style = "ha";
  int cpflag = 1;                  // complementarity processing
  int cpflag_copy = 1;
  float cpu_start = 0.0f;
  std::string axt_time = std::string(40, ' ');
  // Start-up bookkeeping.
  int log_reported = 0;
  int templog = 1, keep_templog = 0;
  int file_tables_ready = 0;
  int el2un = 0;                   // the element file's unit
  int closure = 0, shocks = 0, shock_levels = 0;
  int outer_loops = 1;             // cycles of the subinterval
  int newton_found = 0, newton_var = -1;
  int dolevl = 1;                  // levels results
  char approx_subtotal = ' ';      // the approximate-run subtotal choice
  int nsubto = 0;
  std::array<int, 3> start_mmnz{};  // first sizes of the matrix store ("start with" statements)
  int nondata_closed = 0;          // the non-data files have had their last step
  double sub_start = 0.0, sub_length = 1.0, sub_end = 1.0;
  void reset() { services::reset_to_start(*this); }
};
extern MainState fxmain;

// Whether the flags of the Auxiliary Statement file contradict a program
// of this library: a model with equations must come with the translator's
// marks L10 and L11 set and L6, L14 and L15 clear, and no model may ask for
// the low-memory layout L7, which keeps coefficients out of the run-time
// stores.
bool flags_inconsistent(const run_files::fxaxs_t& h);

// The three ways out of the main program after a failure.
enum class Exit { none, callee, own, internal };

// The sections of the main program, in the order fxprog runs them; each
// returns how it ended. They work on fxmain.
Exit startup(const ProgramEntry& entry);
Exit run_setup(const ProgramEntry& entry);
// The end of the run: the normal end after the passes, or the error exit.
[[noreturn]] void normal_end();
[[noreturn]] void error_exit(Exit how);

// The main program: start-up, run set-up, passes, end of run. An
// allocation that fails anywhere in the run (std::bad_alloc, on the
// program's thread or thrown again there from a helper's piece of work)
// ends the run through the error exit with the allocation report, "E-Insufficient
// memory", once the unwinding has given back the memory of every frame it
// left.
[[noreturn]] void fxprog(const ProgramEntry& entry);
// The same with the program's entry made by `make` once the failed
// allocations are caught: a program's main calls this, so that an entry
// that finds no memory for itself ends as such a run does too.
[[noreturn]] void fxprog(ProgramEntry (*make)());

}  // namespace driver
