// The files of a run that are not logical data files: model files, the
// Solution file, the coefficient-value files, the Extrapolation Accuracy and
// Display files, the terminal-data (RDT) and Assert Fail files and the work
// files. fxondf names and opens them once, before the passes, and records
// unit, name and open flag of each in the run-file state below, which the
// driver, the executors, the writers and the end-of-run keep-or-delete step
// read. The file flags themselves are command_file::fxlg1.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "run_files/datafiles.h"
#include "run_files/solmethod.h"
#include "services/run_state.h"
#include "tables/krcm.h"

namespace run_files {

// The words of /fxun1/, by the file whose unit each holds; the text is the
// description under which the unit is reserved.
enum Fxun1Word : int {
  kUnEquations = 1,              // "EQSUN ": Equations file
  kUnNone2 = 2,                  // -1: no file
  kUnDisplay = 3,                // "DSPUN ": Display file
  kUnNone4 = 4,                  // -1: no file
  kUnBcv = 5,                    // "BCVUN ": BCV file
  kUnAuxStatement = 8,           // Auxiliary Statement file
  kUnAuxTable = 9,               // Auxiliary Table file
  kUnCwk = 10,                   // "CWKUN ": CWK work file
  kUnSwk = 11,                   // "SWKUN ": SWK work file
  kUnSolution = 12,              // "SLNUN ": Solution file
  kUnEwk = 13,                   // "EWKUN ": EWK work file
  kUnEnvironment = 14,           // "ENVUN ": Environment file
  kUnSh = 15,                    // "SHUN  ": reserved for the run driver
  kUnUwk = 16,                   // "UWUN  ": UWK work file
  kUnDwk = 17,                   // "DWKUN ": DWK work file
  kUnExtrapolationAccuracy = 18, // "SLXUN ": Extrapolation Accuracy file
  kUnUx1 = 19,                   // "UXUN1 " to "UXUN4 ": reserved for the run driver
  kUnUx2 = 20,
  kUnUx3 = 21,
  kUnUx4 = 22,
  kUnIwk = 23,                   // "IWKUN ": IWK work file
  kUnLu = 24,                    // LU file (set by no step; the end of the run reads it)
  kUnPwk = 25,                   // "PWKUN ": PWK work file
  kUnExs = 26,                   // EXS work file of the extra statements
  kUnSbt = 27,                   // "SBTUN ": SBT work file
  kUnPn = 28,                    // "PNSUN ": PN subtotal work file
  kUnEn = 29,                    // "ENSUN ": EN subtotal work file
};

// /fxun1/: the units of the run's files (words 1 to 29 used).
struct fxun1_t {
  std::array<int, 33> w{};  // w[0] unused
  void reset() { services::reset_to_start(*this); }
};
extern fxun1_t fxun1;

// /fxslc1/: the SLC or CVL file's unit, SLC file open, SLC file closed
// complete; and the CVL file begun (made by this run) and not yet closed
// complete by its writer.
struct fxslc1_t {
  int unit = 0, open = 0, complete = 0;
  int cvl_begun = 0;
  void reset() { services::reset_to_start(*this); }
};
extern fxslc1_t fxslc1;

// /e2wk/: the E2K work file's unit, wanted, opened.
struct e2wk_t {
  int unit = 0, wanted = 1, opened = 0;
  void reset() { services::reset_to_start(*this); }
};
extern e2wk_t e2wk;

// /rdti/: the terminal-data file's unit and whether it is open.
struct rdti_t {
  int unit = 0, opened = 0;
  void reset() { services::reset_to_start(*this); }
};
extern rdti_t rdti;

// /fxaal1/ and /fxaal2/: the AAL file's name and whether it is in use.
struct fxaal_t {
  std::string name = std::string(512, ' ');
  int in_use = 0;
  void reset() { services::reset_to_start(*this); }
};
extern fxaal_t fxaal;

// The Assert Fail file: open flag, keep mark (set by the end-of-run
// summary), name and unit.
struct assert_file_t {
  int open = 0, keep = 0;
  std::string name = std::string(512, ' ');
  int unit = 0;
  void reset() { services::reset_to_start(*this); }
};
extern assert_file_t assert_file;

// Resets the run-file state above.
void reset_run_file_state();

// What the run plan tells the step, with the settings it needs.
struct NonDataPlan {
  int model_has_equations = 0;
  int model_has_displays = 0;
  int model_has_assertions = 0;
  int simulation_requested = 0;
  int can_simulate = 0;
  int new_equations_file = 0;
  int nsubto = 0;             // number of subtotal statements
  int complementarity = 0;    // the model has complementarities
  int l9 = 0;                 // code option L9: the EWK file is wanted
  int wrsvi = 0;              // write the SVI file
  int no_accurate_run = 0;    // /cplog7/ word 1
  std::string progid;         // program identification, written as creation information
  int page_width = 80;        // Display page width
  std::string caller = "fx";  // "fx" or "pv"
  // Write styles ("ha" or "4b") of the Equations file and of the
  // Solution-type files (Solution, CVL, SLC, UDC, AVC); blank ones are
  // settled here from debug option 184 and handed back.
  std::string eq_style, sol_style;
};

// The names and flags handed back to the run driver.
struct RunFiles {
  std::string eq, dsp, bcv, swk, sln, dwk, ewk, uwk, slc, cvl, udc, avc, aal;
  // The Display file named at the terminal waits to be created until the
  // data files are named and checked against it (open_display).
  int dsp_pending = 0;
  int udc_unit = 0, avc_unit = 0;
  int doslc = 0, doudc = 0, doavc = 0, wrcvl = 0;
  int write_system_coeffs = 0;  // write system-initiated coefficients to the SLC or CVL file
  int css_unit = 0, css_open = 0;
  int usoebc = 0;               // existing Equations and BCV files are used
  int bcv_name_defaulted = 0;
  std::string cdk;
  // Model identification.
  std::string model = std::string(8, ' ');
  int version = 1;
  std::string identifier = std::string(60, ' ');
};

// The Command file's name less ".cmf" when it ends so (any case) and is at
// least five characters long; otherwise blank.
std::string cmroot(std::string_view cmfname);

// Settles the solution method (fxondf_method) and names and opens the
// non-data files of the run, writing the identity headers of the new model
// and simulation files (identity.h) as each is opened. The Auxiliary Table
// file, whose headers are copied, is the unit of /fxun1/ kUnAuxTable, else the
// one recorded in fxaxf.
void fxondf(NonDataPlan& plan, SolutionMethod& sm, const SolutionOverrides& cl, int& nwt, tables::krcm_t& cm,
            RunFiles& rf, std::string& err);

// A look at what fxondf will take of the Command file, for a run without a
// simulation, before any file named for later or any output is made: every
// statement it reads and every file it names on a Command file, by its own
// readings, in its order, each refused in its words. The solution method's
// one statement ("range test initial values"); the CVL file of "CVL file =
// <name>|yes ;" with its "cvl system_coefficients" statement, and the
// Display file (when the model has DISPLAY statements), each entered in the
// register of the run's files as fxondf enters it and tried (krtnew); a
// "complementarity do_acc_run = no ;" statement, which a run without a
// simulation cannot follow. Returns the Display file's name (blank without
// a Command file or a Display file). The statements stay unprocessed.
std::string nondata_ahead(const NonDataPlan& plan, tables::krcm_t& cm, std::string& err);

// Creates the Display file named at the terminal (rf.dsp_pending), once the
// data files are named and checked against it, as fxondf creates the one
// named on the Command file; nothing when none is waiting.
void open_display(int page_width, const std::string& progid, RunFiles& rf, std::string& err);

}  // namespace run_files
