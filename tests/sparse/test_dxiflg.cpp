// Status values of the sparse package turned into messages and error texts.
#include <string>
#include <vector>

#include "sparse/dxiflg.h"
#include "sparse_test.h"

namespace {

using krtest::capture;
using krtest::has;

// One call of dxiflg with its inputs and what it must leave behind: error text, printed lines,
// singular mark and warning count. The status is read from iflag for ma28a and from info(1) for
// the 48 routines, so a row fills in the one its routine uses and leaves the other at 0.
struct FlagCase {
  const char* label;
  const char* caller;
  const char* whichr;
  // In the status -5 row "m" adds the note that later steps may need more memory. A blank is
  // refused for ma48a but passes for ma48c.
  const char* calctp;
  int iflag;
  // Words not listed are 0. Besides the status in word 1, the rows use word 10 for the structural
  // rank, word 5 for the numerical rank, and words 3 and 4 for the size that ma48a and ma48b need.
  std::vector<std::pair<int, int>> info;  // (word, value)
  // Present and needed sizes, LICN before LIRN. The ma28a messages quote them, as in "from its
  // present value of 10 to 30"; in the 48 rows the needed size comes from info, so 900 is shown
  // although need1 is 0.
  int val1, val2, need1, need2;
  const char* err;                        // expected Error text ("" unchanged)
  // Each entry must equal a whole output line, less the blank that begins it. The entries of
  // absent are looked for anywhere in the output, so a fragment is enough there.
  std::vector<const char*> shown;         // lines expected in the output
  std::vector<const char*> absent;        // texts that must not appear
  // 1 for a structurally or numerically singular matrix, 0 for the other rows, memory shortage
  // included.
  int singular;                           // /fxsin1/ afterwards
  int warn_up;                            // warnings added
};

// A status has a meaning only together with its routine: -1 is a structurally singular matrix from
// ma28a but just another problem from ma48a, where -4 is the singular one. Among the ma28a
// shortages -5 asks for LICN alone, while -6 can ask for both sizes. When the present sizes
// already equal the needed ones, as with 30 and 40, the memory heading is left out but the error
// text stays the same.
const std::vector<FlagCase> kCases = {
    {"no problem, every code", "  ", "ma48c", " ", 0, {{1, 0}}, 0, 0, 0, 0, "", {}, {"%%"}, 0, 0},
    {"status 0 of the analyse", "fx", "ma28a", "1", 0, {}, 0, 0, 0, 0, "", {}, {"%%"}, 0, 0},
    {"unexpected routine", "fx", "ma99x", "1", 0, {}, 0, 0, 0, 0, "E-Unexpected WHICHR", {" This is probably the result of an internal program error."}, {}, 0, 0},
    {"blank calculation type", "  ", "ma48a", " ", 0, {{1, -4}}, 0, 0, 0, 0, "E-Unexpected CALCTP", {}, {}, 0, 0},
    {"unknown caller", "zz", "ma48b", "m", 0, {{1, 2}}, 0, 0, 0, 0, "E-Unexpected CALLER", {}, {}, 0, 0},
    {"structural, analyse 28", "fx", "ma28a", "1", -1, {}, 0, 0, 0, 0, "E-LHS structurally singular",
     {"  %% Left-hand-side matrix is STRUCTURALLY singular.",
      "   This indicates that either the exogenous/endogenous split is not",
      "    appropriate or else there is an error in the model implementation."},
     {"Structural rank"}, 1, 0},
    {"structural, analyse 48", "pv", "ma48a", "m", 0, {{1, -4}, {10, 7}}, 0, 0, 0, 0, "E-LHS structurally singular",
     {"   (Structural rank is 7.)"}, {}, 1, 0},
    {"numerical, analyse 28", "dx", "ma28a", "1", -2, {}, 0, 0, 0, 0, "E-LHS numerically singular",
     {"  %% Left-hand-side matrix is NUMERICALLY singular."}, {"Numerical rank"}, 1, 0},
    {"numerical, factorise 48", "fx", "ma48b", "1", 0, {{1, 2}, {5, 9}}, 0, 0, 0, 0, "E-LHS numerically singular",
     {"  (Numerical rank seems to be 9.)"}, {}, 1, 0},
    {"numerical, analyse 48", "fx", "ma48a", "1", 0, {{1, 2}, {5, 4}}, 0, 0, 0, 0, "E-LHS numerically singular",
     {"  (Numerical rank seems to be 4.)"}, {}, 1, 0},
    {"memory one parameter, analyse 28, multi-step", "fx", "ma28a", "m", -5, {}, 100, 0, 250, 0,
     "E-Must increase LICN",
     {"  %% Not enough memory has been allocated to carry out",
      "    the LU decomposition of the left-hand-side matrix.",
      "    (IFLAG returned from MA28A has the value -5.)", "  The parameter LICN must be increased",
      "   from its present value of 100 to 250.",
      "  (Increasing to this value will ensure completion of the LU decomposition",
      "   for the current step of your multi-step calculation, but it may need to",
      "   be more for subsequent steps.)", "  You should edit this FENRO-generated program to make this change or",
      "   rerun FENRO and choose Code option CDM to set the desired values.",
      "  In either case you must then recompile and relink", "   the program before running it again."},
     {}, 0, 0},
    {"memory one parameter, factorise 48, interpreter", "pv", "ma48b", "1", 0, {{1, -3}, {4, 900}}, 50, 60, 0, 0,
     "E-Must increase LICN",
     {"    (INFO(1) returned from MA48B has the value -3.)", "  The parameters LIRN and LICN",
      "   must be increased from their present value to 900."},
     {"multi-step", "FENRO-generated"}, 0, 0},
    {"memory two parameters, analyse 28, both short", "fx", "ma28a", "1", -6, {}, 10, 20, 30, 40,
     "E-Must increase LICN and/or LIRN",
     {"   (IFLAG returned from MA28A has the value -6.)", "   from its present value of 10 to 30.",
      "  However the value 30 may not be large enough to ensure completion of",
      "   the LU decomposition, so we suggest using a larger value if possible.",
      "  The parameter LIRN must be increased", "   from its present value of 20 to 40.",
      "  However the value 40 may not be large enough to ensure completion of"},
     {}, 0, 0},
    {"memory two parameters, analyse 28, neither short", "fx", "ma28a", "1", -3, {}, 30, 40, 30, 40,
     "E-Must increase LICN and/or LIRN", {"  You should edit this FENRO-generated program to make this change or"}, {"Not enough memory"}, 0, 0},
    {"memory two parameters, analyse 48", "dx", "ma48a", "1", 0, {{1, -3}, {3, 777}}, 0, 0, 0, 0,
     "E-Must increase LICN and/or LIRN",
     {"   (INFO(1) returned from MA48A has the value -3.)", "  The parameters LIRN and LICN",
      "   must be increased from their present value to 777.",
      "  However the value 777 may not be large enough to ensure completion of"},
     {"FENRO"}, 0, 0},
    {"other analyse-28 status", "fx", "ma28a", "1", 3, {}, 0, 0, 0, 0, "E--Problem detected in MA28A",
     {"  After call to MA28A, IFLAG = 3."}, {}, 0, 0},
    {"other analyse-48 status", "fx", "ma48a", "1", 0, {{1, -1}}, 0, 0, 0, 0, "E--Problem detected in MA48A/MA48B",
     {"  After call to ma48a, INFO(1) = -1."}, {}, 0, 0},
    {"other factorise-48 status", "fx", "ma48b", "1", 0, {{1, 1}}, 0, 0, 0, 0, "E--Problem detected in MA48A/MA48B",
     {"  After call to ma48b, INFO(1) = 1."}, {}, 0, 0},
    {"refinement not converged", "  ", "ma48c", " ", 0, {{1, -8}}, 0, 0, 0, 0,
     "W-Iterative refinement in MA48C did not converge",
     {" %%WARNING. Iterative refinement in MA48C has not converged.", "   The LHS matrix may be very ill-conditioned."},
     {"ERROR RETURN"}, 0, 1},
    {"other solve status", "  ", "ma48c", " ", 0, {{1, -10}}, 0, 0, 0, 0, "E--Problem detected in MA48C",
     {"  After call to MA48C, INFO(1) = -10.", "  (ERROR RETURN FROM ROUTINE: DXIFLG)"}, {}, 0, 0},
};

class FlagTest : public sparsetest::SolveTest {};

TEST_F(FlagTest, EveryStatusRow) {
  for (const FlagCase& c : kCases) {
    SCOPED_TRACE(c.label);
    // SetUp runs once for the whole table, so each row puts the solver and run state back itself.
    // Otherwise a singular mark or a warning from one row would be counted in the next.
    clear();
    krtest::reset_run_state();
    kr::Vec1<int> info(20, 0);
    for (auto [w, v] : c.info) info(w) = v;
    std::string err;
    const std::string out = capture([&] {
      sparse::dxiflg(c.caller, c.whichr, c.iflag, info, c.calctp, c.val1, "LICN", c.val2, "LIRN", c.need1, c.need2, err);
    });
    EXPECT_EQ(err, c.err);
    const auto lines = krtest::lines(out);
    for (const char* s : c.shown) {
      bool found = false;
      for (const auto& l : lines) found = found || l == std::string(" ") + s;  // terminal lines begin with a blank
      EXPECT_TRUE(found) << "missing line: " << s << "\n" << out;
    }
    for (const char* s : c.absent) EXPECT_FALSE(has(out, s)) << s << "\n" << out;
    EXPECT_EQ(sparse::fxsin1.singular, c.singular);
    EXPECT_EQ(warnings(), c.warn_up);
  }
}

TEST_F(FlagTest, ComposedTextOfLongNamesFillsSeventyCharacters) {
  kr::Vec1<int> info(20, 0);
  struct Names { std::string first, second, expected; };
  const std::string n54(54, 'A');
  // The error text holds 70 characters and "E-Must increase " takes 16, which leaves 54. A
  // 54-letter name fills them; 50 letters leave room for " and" alone; 40 letters and " and/or "
  // leave 6 for the second name.
  const std::vector<Names> cases = {
      {n54, "LIRN", "E-Must increase " + n54},
      {std::string(50, 'B'), "LIRN", "E-Must increase " + std::string(50, 'B') + " and"},
      {std::string(40, 'C'), std::string(30, 'D'), "E-Must increase " + std::string(40, 'C') + " and/or " +
                                                      std::string(6, 'D')},
  };
  for (const auto& c : cases) {
    std::string err;
    // Status -4 of ma28a also gives the text that joins both names, and it does so although the
    // present and needed sizes are all 5.
    capture([&] { sparse::dxiflg("pv", "ma28a", -4, info, "1", 5, c.first, 5, c.second, 5, 5, err); });
    EXPECT_EQ(err, c.expected);
  }
}

TEST_F(FlagTest, TwoNonConvergedCallsWarnTwice) {
  kr::Vec1<int> info(20, 0);
  info(1) = -8;
  std::string err;
  const std::string out = capture([&] {
    sparse::dxiflg(" ", "ma48c", 0, info, " ", 0, " ", 0, " ", 0, 0, err);
    // err still holds the W text of the first call here, and the warning is given all the same:
    // such a text does not silence a later call.
    sparse::dxiflg(" ", "ma48c", 0, info, " ", 0, " ", 0, " ", 0, 0, err);
  });
  EXPECT_EQ(krtest::count_of(out, "has not converged"), 2);
  EXPECT_EQ(warnings(), 2);
}

}  // namespace
