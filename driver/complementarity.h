// Complementarity set-up: the closure of the condensed variables from the
// per-component state letters of the complementarities (fxcpep), and the
// switch of the run's solution settings between the approximate run (a
// one-solution Euler calculation) and the user's own accurate run (fxcppr).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace driver {

// The user's solution settings, copied by the main program before the
// first subinterval: /cpch1/ the method name (6 characters), /cpin1/ the
// number of multi-step solutions (word 1) and their step counts (words 2
// onward, steps(1..)), /cplog4/ the automatic-accuracy switch.
struct cpch1_t {
  std::string method = std::string(6, ' ');
  void reset() { services::reset_to_start(*this); }
};
extern cpch1_t cpch1;
struct cpin1_t {
  int nmstsl = 0;
  kr::Vec1<int> steps;
  void reset() { services::reset_to_start(*this); }
};
extern cpin1_t cpin1;
struct cplog4_t {
  int autoacc = 0;
  void reset() { services::reset_to_start(*this); }
};
extern cplog4_t cplog4;

// What fxcppr remembers at the "approx" call of the first subinterval and
// restores at every "accurate" call.
struct fxcppr_t {
  int ncycle = 0;
  std::int64_t total_steps = 0;
  int extrapolate = 0, dowr = 0, dods = 0;
  void reset() { services::reset_to_start(*this); }
};
extern fxcppr_t fxcppr_state;

// Resets the blocks above.
void reset_complementarity_state();

// The closure lists of the condensed variables (limit mmlist each).
struct CpClosure {
  kr::Vec1<int>& excmp;
  kr::Vec1<int>& endcmp;
  int& nexlst;
  kr::Vec1<int>& exlst;
  int& nendlst;
  kr::Vec1<int>& endlst;
  kr::Vec1<int>& shcomp;
  int& nshlst;
  kr::Vec1<int>& shlst;
};

// cpxnap ('x' exogenous, 'n' endogenous) and cpshap ('y' shocked, 'n' not)
// hold one letter per component of the ncvc condensed variables (cvcncp
// components each), one variable after another.
void fxcpep(const kr::Vec1<char>& cpxnap, const kr::Vec1<char>& cpshap, int ncvc, const kr::Vec1<int>& cvcncp,
            int mmlist, CpClosure& c, std::string& err);

// The solution settings fxcppr changes and reads.
struct CpRunSettings {
  std::string& method;        // 6 characters
  int& nmstsl;                // number of multi-step solutions
  kr::Vec1<int>& steps;       // step counts of the solutions
  int& ncycle;                // cycles of the main program's loop
  int& extrapolate;           // the extrapolation switch
  int& autoacc;               // the automatic-accuracy switch
  int& eq_without_sim;        // the model has equations and no simulation is done
  int all_steps_displays = 0; // "displays and terminal writes at all steps", as it governs displays
  int all_steps_writes = 0;   // the same option as it governs writes
  int& dowr;                  // WRITE statements are done
  int& dods;                  // DISPLAY statements are done
  int levels = 1;             // levels results (/dolevl/)
  int usoebc = 0;             // existing Equations and BCV files are used
  int nsbeg = 1;              // subintervals begun
};

// which "approx" or "accurate"; asked_steps the step count asked for the
// approximate run (used when at least 1); cplog7 the skip-accurate-run switch.
void fxcppr(std::string_view which, int asked_steps, int cplog7, CpRunSettings& s, std::string& err);

}  // namespace driver
