// How a simulation will be solved: the solution method, the steps of each
// multi-step solution, extrapolation, subintervals, automatic accuracy and
// its parameters, the range tests of coefficient values, the scaling of the
// equations and the Newton settings. Read from the Command file, asked at
// the terminal without one; settings given on the command line come first.
#pragma once

#include <string>

#include "services/kr_types.h"
#include "tables/krcm.h"

namespace run_files {

// The solution-method settings, owned by the run driver. fxondf sets the
// defaults on entry (step_counts, max_solutions and subintervals excepted)
// and then the chosen values.
struct SolutionMethod {
  std::string method = std::string(6, ' ');  // "gragg", "euler", "midpt" or "path"
  kr::Vec1<int> step_counts;                 // steps of each multi-step solution, 1..NMSTSL
  int NMSTSL = 1;                            // number of multi-step solutions
  int max_solutions = 3;                     // upper limit of NMSTSL
  int extrapolate = 0;                       // 1 when NMSTSL is not 1
  int subintervals = 1;
  int automatic_accuracy = 0;
  int accuracy_figures = 4;
  float accuracy_percent = 80.0f;
  char accuracy_criterion = 'd';             // d data, s solution, b both
  float minimum_subinterval_length = 1.0e-6f;
  char minimum_subinterval_fails = 's';      // s stop, c continue
  char range_test_updated = 'b';             // updated and extrapolated values: u, e, b, n or w
  char range_test_initial = 'y';             // initial values: y, n or w
  int scale_equations = 0;
};

// Solution settings given on the command line, each with its given flag.
struct SolutionOverrides {
  int aa_given = 0;                          // automatic accuracy
  int figures_given = 0, figures = 0;
  int percent_given = 0;
  float percent = 0.0f;
  int criterion_given = 0;
  std::string criterion;                     // 10 characters
  int method_given = 0;
  std::string method;                        // only the first letter is used
  int steps_given = 0;
  std::string steps;                         // comma-separated list, 40 characters
  int msc_given = 0;
  std::string msc;                           // selection among the step numbers
  int subintervals_given = 0, subintervals = 0;
  int udc_given = 0;
};

// The first stage of settling the run's files: the solution-method
// settings. simulation is 1 when the run does a simulation; nwt is the NWT
// program-option flag (set to 1 when the method is Newton's). The Newton
// settings go to the shared /newtl/, /newtc/ and /newti/ blocks.
void fxondf_method(int simulation, SolutionMethod& sm, const SolutionOverrides& cl, int& nwt, tables::krcm_t& cm,
                   std::string& err);

// The "range test initial values = yes|no|warn ;" statement taken (a
// repeat, or another value, refused in fxondf_method's words), without a
// line: 'y', 'n' or 'w', ' ' when absent. fxondf_method's reading of it,
// the only statement it reads for a run without a simulation, so that the
// look ahead of the non-data files (nondata_ahead) finds its refusal first.
char initial_range_test(tables::krcm_t& cm, std::string& err);

// Refuses automatic accuracy with Newton's method, the low-memory options,
// no final updates, or the SUP or SSL choices. Called only when automatic
// accuracy is on.
void fxcaa(int newton, int l7, int interp, int l9, int l13, int final_updates, char sup, char ssl, std::string& err);

}  // namespace run_files
