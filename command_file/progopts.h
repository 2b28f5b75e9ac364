// The program-options step: the options a run of a generated program (caller
// "fx") or of the interpreter (caller "pv") takes before the Command file is
// read, chosen on the program-options screen or, with "-cmf" on the command
// line, fixed at once; choosing a Command file opens it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "services/run_state.h"

namespace command_file {

// The words of /fxlg1/: the open flag of each run file (1 = the file is
// open and the end of the run keeps or deletes it), and the completion
// flags the end of the run reads.
enum Fxlg1Word : int {
  kLgAuxStatement = 1,                   // Auxiliary Statement file open
  kLgAuxTable = 2,                       // Auxiliary Table file open
  kLgBcv = 3,                            // BCV file open (new or existing)
  kLgCwk = 4,                            // CWK work file open
  kLgDisplay = 5,                        // Display file open
  kLgDwk = 6,                            // DWK work file open
  kLgEquations = 7,                      // Equations file open (new or existing)
  kLgEwk = 8,                            // EWK work file open
  kLgIwk = 9,                            // IWK work file open
  kLgSolution = 10,                      // Solution file open
  kLgExtrapolationAccuracy = 11,         // Extrapolation Accuracy file open
  kLgSwk = 14,                           // SWK work file open
  kLgUwk = 15,                           // UWK work file open
  kLgEnvironment = 16,                   // Environment file open
  kLgLu = 17,                            // LU file open
  kLgBcvComplete = 18,                   // the new BCV file is complete
  kLgDisplayInUse = 19,                  // the Display file is in use
  kLgEquationsComplete = 20,             // the Equations file is complete (preset from existing files used)
  kLgSolutionComplete = 21,              // the Solution file is complete
  kLgExtrapolationAccuracyComplete = 22, // the Extrapolation Accuracy file is complete
  kLgPwk = 25,                           // PWK work file open
  kLgExs = 26,                           // EXS work file open
  kLgSbt = 27,                           // SBT work file open
  kLgPn = 28,                            // PN subtotal work file open
  kLgEn = 29,                            // EN subtotal work file open
  kLgWords = 32,                         // words in the block
};

// /fxlg1/: the file flags of a run, 29 of 32 words used.
struct fxlg1_t {
  std::array<int, kLgWords + 1> w{};  // w[0] unused
  void reset() { services::reset_to_start(*this); }
};
extern fxlg1_t fxlg1;

// /fxchel/: the check-on-read letters, how a READ treats labelling on the
// file that differs from the model's. sets, elements, coefficients: "f" (or
// "y" until the option statements are applied) the difference is fatal, "w"
// a warning, "n" not checked; exact: "y" fixed elements and sets of one
// element are compared too, "n" not.
struct fxchel_t {
  char sets = 'w';
  char elements = 'y';
  char coefficients = 'n';
  char exact = 'n';
  void reset() { services::reset_to_start(*this); }
};
extern fxchel_t fxchel;

// The program-option settings handed back to the run driver, in the order
// the step lists them, with their start values.
struct ProgramOptions {
  int runflag1 = 1, runflag2 = 0;  // two run flags this step presets
  int rqf = 0;                     // figures of accuracy required (0 = default)
  int iz1 = 0;                     // keep zero coefficients in step 1
  int kz2 = 0;                     // keep zero coefficients in steps 2, 3, ...
  int cmf = 0;                     // a Command file is in use
  int cmfunit = 0;                 // its unit
  int cpu = 0;                     // report CPU times
  int svx = 0;                     // select variables on the SLX file
  int reuse_pivots = 1;
  int iterative_refinement = 1;
  int page_width = 80, page_length = 58, decimals = 6;  // displays
  int dws1 = 0, dws2 = 0;          // displays and terminal writes at all steps
  std::string twc = "row";         // order of terminal writes
  int warn_equations = 1;          // warn how well the equations are solved
  int subintervals = 1;
  std::string progid = std::string(70, ' ');  // program identification (input)
  std::string axs_name = std::string(512, ' '), axt_name = std::string(512, ' ');
  int endflag1 = 0;                // set to 1 before return
  int new_page_each = 0;           // each displayed coefficient starts a new page
  int doi = 0;                     // suppress "Identical" row messages
  int rows_1d = 1;                 // one-dimensional arrays shown as rows
  int nel = 0;                     // no element labels on text files
  int endflag2 = 0;                // set to 0 before return
  int neq = 0, nds = 0, nwr = 0, nud = 0, nsm = 0;
  char eaa = ' ';                  // echo all activity: "y", "n" or blank
  int ma48 = 1;                    // use the MA48 routines
  int templog = 1;                 // a temporary log is still in use
  int basic_flag = 0;
  int nas = 0, nwt = 0, sui = 0;
};

// Clears all file flags of /fxlg1/ (the first call of a run).
void fxipfl();

// The program-options step. It reads of the command line (module krbas1)
// whether -cmf, -sti, -log or -lon was given and the Command-file name, and
// stores there the name typed at the prompt.
void fxcop(std::string_view caller, ProgramOptions& opt, std::string& err);

}  // namespace command_file
