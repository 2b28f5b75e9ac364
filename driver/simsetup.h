// Simulation set-up: the top of the Solution file (fxssim: the variables,
// the closure and shocks, the verbal description, the model's sets and
// subsets), the reset of the per-coefficient storage tables before the
// preliminary pass (fxbpre), and the result store filled from the end
// solution (fxetsp).
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace driver {

// What fxssim keeps between its calls: how many times the top of the
// Solution file has been written.
struct fxssim_t {
  int tops = 0;
  // The number of endogenous components of the condensed and backsolved
  // variables, stored by the last "all" or "notstss".
  long long total_endogenous = 0;
  void reset() { services::reset_to_start(*this); }
};
extern fxssim_t fxssim_state;

// The run settings fxssim reads besides the model tables.
struct SimSetupRun {
  int sln_unit = 0;                    // the Solution file
  int swk_unit = 0;                    // the SWK work file
  std::string style = "ha";            // the run's file style: "ha" or "4b"
  // What "all" and "notstss" read besides.
  int cplog1_1 = 0, cplog1_2 = 0;      // /cplog1/ words 1 and 2
  int cplog2 = 0;                      // /cplog2/ word 2
  int scshm = 0;                       // the low-memory switch of pvinc1
  int svx = 0;                         // program option "svx": XAC-retained chosen at the terminal
  float u_parameter = 0.0f;            // the sparse solver's U parameter
  int nsubto_total = 0;                // /fxsubt1/ word 1
  std::string model = std::string(8, ' ');  // model identification for MODL
  int version = 1;
  std::string identifier = std::string(60, ' ');
  std::string method = std::string(6, ' ');  // for the verbal description
  kr::Vec1<int> steps;
  int subintervals = 1, automatic_accuracy = 0;
};

// action "all", "notstss" or "juststss" (only the set and subset headers).
// shkwrk, sup and dscsrc are read by "all" and "notstss" only.
void fxssim(std::string_view action, int shkwrk, char sup, int unused, int dscsrc, const SimSetupRun& run,
            std::string& err);

// Before the preliminary pass: both coefficient-store totals 0, cswkst 0 for
// a coefficient whose cssmch letter is 'y' and -1 otherwise, the argument
// sizes of each coefficient not yet known (-1) with the unused slots 1, the
// set-element total 0 and every subset's map start 0.
void fxbpre(int& tprcm, int& tpicm, int mmncs, int numcs, const kr::Vec1<char>& cssmch, kr::Vec1<int>& cswkst,
            const kr::Vec1<int>& csnind, kr::Arr<int>& csdim, int& tpssmp, int mmnss, int numss,
            kr::Vec1<int>& ssmpst, std::string& err);

// simres(e ..) from endsol(f ..), variable by variable: condensed ('c') and
// backsolved ('b') variables take their end solution, 'B' variables zeros;
// vcwkst(v) must say where each one starts.
void fxetsp(int mmnvc, int numvc, const kr::Vec1<char>& vcstat, const kr::Vec1<int>& vcwkst, int nendsol,
            const kr::Vec1<float>& endsol, int nsimres, kr::Vec1<float>& simres, std::string& err);

}  // namespace driver
