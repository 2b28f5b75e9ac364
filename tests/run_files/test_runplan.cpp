// What the run will do: the plan of statement classes, the closure and
// shock statements of the Command file, subtotals and the report.
#include "ax_fixture.h"
#include "run_files/runplan.h"
#include "services/debugopt.h"
#include "services/errors.h"

namespace axtest {
namespace {

using namespace run_files;

// One row drives one run of the report: the numbers and switches go to fbcdpd in the order of the
// fields, and lines and err say what must come back. lines holds the expected " o can " and "%%
// Stopping" lines in the order they are printed, without the first blank. err is an empty string
// when the run must be accepted. Rows are positional, so a field added in the middle shifts the
// values after it in kReports.
struct Report {
  const char* name;
  int eqfile, compare, numeq, ds, wr, as, tr;
  bool l4, sim, stop;
  std::vector<std::string> lines;
  const char* err;
};

// Where eqfile equals compare the Equations file line is plain, as with 5 and 5; with eqfile 4 and
// compare 3 it gains "(for the condensed system)". With all counts zero the "no actions" line
// appears, and stop decides whether that is also an error. In the last row an Equations file is
// wanted while l4 is false, so the run is refused and not even its one DISPLAY is listed.
const Report kReports[] = {
    {"displays_and_writes", 0, 0, 0, 3, 2, 0, 0, false, false, true,
     {"     o can produce 3 DISPLAYs", "     o can carry out 2 WRITEs"}, ""},
    {"every_action", 5, 5, 5, 1, 1, 4, 2, true, true, true,
     {"     o can create the Equations file", "     o can produce 1 DISPLAYs", "     o can carry out 1 WRITEs",
      "     o can check 4 ASSERTIONs", "     o can carry out 2 TRANSFERs",
      "     o can carry out multi-step simulations"},
     ""},
    {"condensed_equations_file", 4, 3, 5, 0, 0, 0, 0, true, false, true,
     {"     o can create the Equations file (for the condensed system)"}, ""},
    {"nothing_with_stop", 0, 0, 0, 0, 0, 0, 0, false, false, true,
     {"     o can carry out no actions (as yet)", " %% Stopping because are no actions to carry out."},
     "E-No actions to carry out"},
    {"nothing_without_stop", 0, 0, 0, 0, 0, 0, 0, true, false, false, {"     o can carry out no actions (as yet)"}, ""},
    {"equations_file_without_l4", 3, 3, 3, 1, 0, 0, 0, false, false, true, {}, "E-SKPSMD problem"},
};

class Plan : public AxTest, public ::testing::WithParamInterface<Report> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Report.
// Without it a failing case is described by its raw bytes instead of its name.
void PrintTo(const Report& r, std::ostream* os) { *os << r.name; }

TEST_P(Plan, ReportsWhatTheRunCanDo) {
  const Report& r = GetParam();
  std::string err;
  const std::string out = krtest::capture(
      [&] { fbcdpd(0, r.eqfile, r.compare, r.numeq, r.ds, r.wr, r.as, r.tr, r.l4, r.sim, r.stop, err); });
  EXPECT_EQ(err, r.err) << out;
  std::vector<std::string> got;
  // Other output is passed over, so headings may change freely. A row with five blanks before the
  // "o" matches a printed line with six.
  for (const auto& l : krtest::lines(out))
    // Each line is written with one lead blank.
    if (krtest::has(l, " o can ") || krtest::has(l, "%% Stopping")) got.push_back(l.substr(1));
  // Comparing whole vectors also catches an extra action line or a changed order, which separate
  // searches would miss.
  EXPECT_EQ(got, r.lines) << out;
}

// The name becomes part of the test name, so it must be unique in the table and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Plan, ::testing::ValuesIn(kReports),
                         [](const auto& i) { return std::string(i.param.name); });

// in, opt, counts and comp are the input of fxpop; want, ds, wr and as are the flags and to-do
// counts it must leave behind, and err the error it must give.
struct Pop {
  const char* name;
  RunFlags in;
  PlanOptions opt;
  PlanCounts counts;
  bool comp;
  RunFlags want;
  int ds, wr, as;
  const char* err;
};

// The last three arguments default to off because the input rows leave them for fxpop to settle.
// In an expected row the seventh value is final_updates and the eighth echo_all, so flags(0, 1, 1,
// 0, 0, 0, 0, 1) means displays, writes and echo.
RunFlags flags(bool eq, bool ds, bool wr, bool sim, bool upd, bool as, bool fin = false, bool echo = false,
               int eqnosim = 0) {
  RunFlags f;
  f.equations = eq;
  f.displays = ds;
  f.writes = wr;
  f.simulation = sim;
  f.updates = upd;
  f.assertions = as;
  f.final_updates = fin;
  f.echo_all = echo;
  f.eq_without_sim = eqnosim;
  return f;
}

PlanOptions opts(bool neq, bool nds, bool nwr, bool nosim, bool nud, bool nas, char eaa) {
  PlanOptions o;
  o.neq = neq;
  o.nds = nds;
  o.nwr = nwr;
  o.nosim = nosim;
  o.nud = nud;
  o.nas = nas;
  o.eaa = eaa;
  return o;
}

// counts: displays now/read/to do, writes now/read/to do, assertions
// now/read/to do, transfers.
PlanCounts counts(int dn, int dr, int dt, int wn, int wr, int wt, int an, int ar, int at, int tr) {
  // The fields are filled in declaration order and are all given as int, so the compiler would not
  // notice two swapped arguments.
  return PlanCounts{dn, dr, dt, wn, wr, wt, an, ar, at, tr};
}

// In the first row 3 displays now against 2 to do raises the to-do count to 3, and nds turns the
// same input into 0. A single transfer switches writes on although the write count stays 0. With
// eaa blank, echo_all comes out on without a simulation and off with one. Dropping the simulation
// also drops updates, and sets eq_without_sim if the equations are kept.
const Pop kPops[] = {
    {"extra_displays_count", flags(0, 1, 1, 0, 0, 0), opts(0, 0, 0, 0, 0, 0, ' '), counts(3, 2, 2, 1, 1, 1, 0, 0, 0, 0),
     false, flags(0, 1, 1, 0, 0, 0, 0, 1), 3, 1, 0, ""},
    {"no_displays_even_with_extra_ones", flags(0, 1, 1, 0, 0, 0), opts(0, 1, 0, 0, 0, 0, ' '),
     counts(3, 2, 2, 1, 1, 1, 0, 0, 0, 0), false, flags(0, 0, 1, 0, 0, 0, 0, 1), 0, 1, 0, ""},
    {"a_transfer_makes_writes", flags(0, 0, 0, 0, 0, 0), opts(0, 0, 0, 0, 0, 0, 'n'),
     counts(0, 0, 0, 0, 0, 0, 0, 0, 0, 1), false, flags(0, 0, 1, 0, 0, 0, 0, 0), 0, 0, 0, ""},
    {"no_simulation_keeps_equations", flags(1, 0, 0, 1, 1, 0), opts(0, 0, 0, 1, 0, 0, ' '),
     counts(0, 0, 0, 0, 0, 0, 2, 2, 2, 0), false, flags(1, 0, 0, 0, 0, 1, 0, 1, 1), 0, 0, 2, ""},
    {"simulation_echo_only_when_asked", flags(1, 0, 0, 1, 1, 0), opts(0, 0, 0, 0, 0, 1, ' '),
     counts(0, 0, 0, 0, 0, 0, 2, 2, 2, 0), false, flags(1, 0, 0, 1, 1, 0, 1, 0), 0, 0, 0, ""},
    {"no_equations_no_simulation", flags(1, 0, 0, 1, 1, 0), opts(1, 0, 0, 0, 0, 0, 'y'),
     counts(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), false, flags(0, 0, 0, 0, 0, 0, 0, 1), 0, 0, 0, ""},
    {"complementarities_need_final_updates", flags(1, 0, 0, 1, 1, 0), opts(0, 0, 0, 0, 1, 0, ' '),
     counts(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), true, flags(1, 0, 0, 1, 1, 0, 0, 0), 0, 0, 0,
     "E-Must do final updates when are complementarities"},
};

class PlanFlags : public AxTest, public ::testing::WithParamInterface<Pop> {};

void PrintTo(const Pop& p, std::ostream* os) { *os << p.name; }

TEST_P(PlanFlags, SettleWhatIsDone) {
  const Pop& p = GetParam();
  // The table is const and fxpop changes both flags and counts, so it works on copies.
  RunFlags f = p.in;
  PlanCounts c = p.counts;
  std::string err;
  const std::string out = krtest::capture([&] { fxpop(f, p.comp, p.opt, c, err); });
  EXPECT_EQ(err, p.err) << out;
  EXPECT_EQ(f.equations, p.want.equations);
  EXPECT_EQ(f.displays, p.want.displays);
  EXPECT_EQ(f.writes, p.want.writes);
  EXPECT_EQ(f.simulation, p.want.simulation);
  EXPECT_EQ(f.updates, p.want.updates);
  EXPECT_EQ(f.assertions, p.want.assertions);
  EXPECT_EQ(f.final_updates, p.want.final_updates);
  EXPECT_EQ(f.echo_all, p.want.echo_all);
  EXPECT_EQ(f.eq_without_sim, p.want.eq_without_sim);
  EXPECT_EQ(c.ds_todo, p.ds);
  EXPECT_EQ(c.wr_todo, p.wr);
  EXPECT_EQ(c.as_todo, p.as);
  // The message belongs to the complementarity refusal, the one error in kPops; a row with another
  // error would need its own text here.
  if (*p.err) {
    EXPECT_TRUE(krtest::has(out, "%% You must do final updates for models containing Complementarity statements."))
        << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanFlags, ::testing::ValuesIn(kPops),
                         [](const auto& i) { return std::string(i.param.name); });

struct Clos {
  const char* name;
  std::vector<std::string> statements;
  int closure, shocks, levels;
};

// A swap counts as a closure just as exogenous does. A shock on its own gives 0 for all three
// results, so shocks is reported only together with a closure. levels is set by final_level or by
// "rate%" in either case of letters, while "wxyz% 3" and "5%" leave it at 0.
const Clos kClos[] = {
    {"nothing", {"method = euler ;"}, 0, 0, 0},
    {"closure_without_shock", {"exogenous p ;", "rest endogenous ;"}, 1, 0, 0},
    {"shock_without_closure", {"shock p = 1 ;"}, 0, 0, 0},
    {"closure_and_shock", {"swap p = q ;", "shock p = 1 ;"}, 1, 1, 0},
    {"closure_and_ashock", {"exogenous p ;", "ashock p = 1 ;"}, 1, 1, 0},
    {"level_statement", {"exogenous p ;", "final_level p = 3 ;"}, 1, 1, 1},
    {"rate_percent", {"exogenous p ;", "shock p = 1 ;", "shock q = RaTe% 2 ;"}, 1, 1, 1},
    {"other_percent", {"exogenous p ;", "shock p = wxyz% 3 ;", "shock q = 5% ;"}, 1, 1, 0},
};

class Closure : public AxTest, public ::testing::WithParamInterface<Clos> {};

void PrintTo(const Clos& c, std::ostream* os) { *os << c.name; }

TEST_P(Closure, IsFoundAndTheStatementsStayUnprocessed) {
  const Clos& c = GetParam();
  tables::krcm_t cm;
  fill_cmf(cm, c.statements);
  // Starting from -1 shows up a result that fxclos never sets, since 0 is a valid answer.
  int closure = -1, shocks = -1, levels = -1;
  std::string err;
  const std::string out = krtest::capture([&] { fxclos(closure, shocks, levels, cm, err); });
  EXPECT_EQ(err, "") << out;
  EXPECT_EQ(closure, c.closure);
  EXPECT_EQ(shocks, c.shocks);
  EXPECT_EQ(levels, c.levels);
  // A positive entry marks a statement not yet processed, so the search must leave each sign alone
  // for the later steps that read these statements.
  for (int n = 1; n <= cm.ncmst; ++n) EXPECT_GT(cm.cmst(n), 0) << n;
}

INSTANTIATE_TEST_SUITE_P(Cases, Closure, ::testing::ValuesIn(kClos),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(AxTest, SubtotalsAreCountedOnlyForASimulation) {
  tables::krcm_t cm;
  fill_cmf(cm, {"subtotal p = one ;", "method = euler ;", "subtotal q = two ;", "subtotal r = done ;"});
  // A negative entry marks a statement as processed. Of the three subtotal statements the last is
  // thus left out, and the count is 2.
  cm.cmst(4) = -cm.cmst(4);
  int n = -1;
  std::string err;
  fxcsbt(1, true, cm, n, err);
  EXPECT_EQ(n, 2);
  // n still holds 2 here, so the 0 proves that fxcsbt resets the count rather than leaving it
  // untouched. Either of the first two arguments being off is enough for that.
  fxcsbt(1, false, cm, n, err);
  EXPECT_EQ(n, 0);
  fxcsbt(0, true, cm, n, err);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace axtest
