// The option statements of the Command file: fxopcf looks each one up in the
// stored Command file in a fixed order, changes the run setting it names and
// echoes its effect in parentheses. An absent statement leaves its setting
// as the program-options step or the run driver gave it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "command_file/progopts.h"
#include "services/run_state.h"
#include "tables/krcm.h"

namespace command_file {

// The words of /newtl/, by the Newton setting each holds.
enum NewtlWord : int {
  kNewtlInUse = 1,      // Newton corrections in use
  kNewtlOption = 2,     // the NWT program option chosen
  kNewtlStatement = 3,  // the "NWT = yes ;" statement given
  kNewtlMethod = 4,     // Newton's method chosen by "method = newton"
};

// /newtl/: the Newton switches, by NewtlWord.
struct newtl_t {
  std::array<int, 5> w{};  // w[0] unused
  void reset() { services::reset_to_start(*this); }
};
extern newtl_t newtl;

// /newtc/: "c" the Newton correction is added to the shocks of each Euler
// step, "u" the usual shocks.
struct newtc_t {
  char c = 'c';
  void reset() { services::reset_to_start(*this); }
};
extern newtc_t newtc;

// The words of /newti/.
enum NewtiWord : int {
  kNewtiStepsPerEuler = 1,  // Newton steps added to each Euler step
  kNewtiExtraSteps = 2,     // further Newton steps after the final step
};

// /newti/: the Newton step counts, by NewtiWord.
struct newti_t {
  std::array<int, 3> w{0, 2, 4};
  void reset() { services::reset_to_start(*this); }
};
extern newti_t newti;

// /newtr/: the Newton residual above which equations are reported.
struct newtr_t {
  float r = 0.0f;
  void reset() { services::reset_to_start(*this); }
};
extern newtr_t newtr;

// The words of /newtrptlog/: when Newton errors are reported.
enum NewtrptlogWord : int {
  kNewtReportStart = 1,         // at the start of the simulation
  kNewtReportSubintervals = 2,  // after each subinterval
  kNewtReportEnd = 3,           // after the simulation
  kNewtReportAll = 4,           // at all stages
  kNewtReportDriver = 5,        // the run driver's own word, set by nothing here
};

// /newtrptlog/: the Newton-error report switches, by NewtrptlogWord.
struct newtrptlog_t {
  std::array<int, 6> w{0, 1, 0, 0, 0, 0};
  // Every report switch, from kNewtReportStart to kNewtReportAll, set to on.
  void set_all(int on) {
    for (int i = kNewtReportStart; i <= kNewtReportAll; ++i) w[std::size_t(i)] = on;
  }
  void reset() { services::reset_to_start(*this); }
};
extern newtrptlog_t newtrptlog;

// /fxmkow/: select Markowitz pivots in the sparse solver.
struct fxmkow_t {
  int w = 0;
  void reset() { services::reset_to_start(*this); }
};
extern fxmkow_t fxmkow;

// Module fxbas1: the assertion letter that the option statements set, "y"
// (failures fatal), "w" (warn) or "n" (ignore); the limit of failed
// assertions shown in full and their count, and the Header Array file that
// receives the values involved in failed assertions (read by the end-of-run
// summary).
struct fxbas1_t {
  char assertions = 'y';
  int assert_limit = 0, assert_count = 0;
  std::string assert_values_file = std::string(512, ' ');
  void reset() { services::reset_to_start(*this); }
};
extern fxbas1_t fxbas1;

// Resets the shared settings above to their start values.
void reset_option_state();

// The run settings that the run driver presets and hands to fxopcf (start
// values as the driver gives them).
struct RunOptions {
  char ssl = 'n', sup = 'n';       // SSL and SUP letters
  int shock_none_exog_ok = 0;      // /sh0x/ word 1
  int levels_results = 1;          // levels results on the Solution file
  int cif_given = 0;               // closure information file given
  std::string cif_name = std::string(512, ' ');
  int svi_given = 0;               // SVI file given
  std::string svi_name = std::string(512, ' ');
  int randomize = 1;
  int own_style = 1;               // set elements read in the program's own style (0: flexible)
  // Complementarities.
  int cp_approx_run = 1;           // do the approximate run
  int cp_report_changes = 1;       // report state changes
  int cp_euler_steps = -1;         // Euler steps of the approximate run (-1: not given)
  int cp_redo_steps = 1;           // /cplog5/ word 1
  float cp_redo_min_fraction = 0.005f;
  int cp_state_errors_fatal = 1;   // /cplog6/ word 1
  int cp_skip_acc_run = 0;         // /cplog7/ word 1
  char cp_approx_subtotal = ' ';   // approximate solution as a subtotal: f, l, n or blank
  int cp_subtotals_approx = 1;     // /cplog8/ word 1: subtotals on the approximate run
  int auto_shocks = 1;             // apply automatic shocks
  int solve_modified = 0;          // /orsng/ word 2
  int offer_cs_share = 1;          // the program offers memory sharing for coefficients
  int lu_transpose = 0;            // LU decompose the transpose
  int skip_postsim = 0;
};

// The value of the single statement "key = value ;" (word valword), taken
// through cmpsc: found 1 when present; text is the word, trailing blanks
// removed (at most width characters), i or r the number for kinds "i" and "r".
struct StatementValue {
  int found = 0;
  std::string text;
  int i = 0;
  float r = 0.0f;
};
StatementValue statement_value(std::string_view key, char kind, int valword, std::size_t width, tables::krcm_t& cm,
                               std::string& err);

// Interprets the option statements. caller is "fx" or "pv"; progid is the
// program identification written in a new log's banner.
void fxopcf(std::string_view caller, ProgramOptions& opt, tables::krcm_t& cm, std::string_view progid,
            RunOptions& ro, std::string& err);

}  // namespace command_file
