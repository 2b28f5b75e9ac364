// The per-pass action plan: which statements are carried out in the coming
// pass, found by walking the statements backwards from the wanted outputs;
// and the small searches for the last SET/SUBSET statement and the ordinals
// of the sets.
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace engine {

// What the driver and the Auxiliary Statement file decide for the plan.
struct PlanInput {
  int table_unit = 0;                  // Auxiliary Table file (header "CSRC")
  int kpass = 1, kmstsl = 1, ksint = 1;  // pass, multi-step solution, subinterval
  bool writes = false, displays = false, assertions = false;
  bool writes_all_steps = false, displays_all_steps = false;
  bool simulation = false, equations = false, startup_sim = false;
  bool other1 = false, other2 = false;  // the two further driver switches of the update rule
  int boundary = 0;                     // statements up to it need the two switches below
  bool displays_to_b = false, writes_to_b = false;
  bool all_n = false, all_p = false;  // all-coefficients switches
  int bound_l = 0;                    // coefficient bound
  bool all_count = false;             // use the number of coefficients instead of bound_l
  bool levels = false;                // levels values wanted
  char assertions_letter = 'y';       // "y", "w" or "n"
  // The range test of initial values, "y", "w" or "n": unless "n", the first
  // pass reads the coefficients with range restrictions from table_unit.
  char range_test_initial = 'n';
};

// Sets doig(1..NUMIG) and cscalc(1..NUMCS) for the coming pass.
void fxrftd(const PlanInput& in, std::string& err);

// The last SET or SUBSET statement: its kind ("1 " when none) and ordinal
// among statements of that kind; nonefromb 1 when none is numbered b or more.
void fxlss(int n, const kr::Vec1<std::string>& igtp, int b, std::string& lastkind, int& ordinal, int& nonefromb,
           std::string& err);

// The same counting also WRITEs to the terminal or to a new text file (their
// number is the statement number); done switch: "dn" and n + 1.
void fxlssw(int n, const kr::Vec1<std::string>& igtp, int b, const kr::Vec1<int>& wrfln,
            const kr::Vec1<std::string>& fltyp, const kr::Vec1<char>& flfm, bool done, std::string& lastkind,
            int& number, int& noneafterb, std::string& err);

// Ordinals of the sets that are not post-simulation sets (0 for those).
void fxords(int count, const kr::Vec1<char>& stpostsim, kr::Vec1<int>& ordinals, std::string& err);

}  // namespace engine
