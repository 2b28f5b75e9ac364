// The option statements of the Command file: each statement's setting and
// echo, the refusals, the log statements, check-on-read, initialisation and
// memory sharing.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cmf_fixture.h"
#include "command_file/optstmts.h"
#include "header_array/ha_put7.h"
#include "kr_test.h"
#include "lifecycle/register.h"
#include "services/arith.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/fio.h"
#include "lifecycle/logfile.h"
#include "lifecycle/newfiles.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/fxmnz.h"
#include "tables/memory.h"
#include "tables/stores.h"

namespace {

using namespace command_file;
using cftest::fill_store;
using cftest::has_line;

// Terminal lines begin with one blank before the text of the template.
bool shown(const std::string& out, const std::string& line) { return has_line(out, " " + line); }

// Both records that fxopcf fills, held together so that a case's setting function needs one
// argument whichever record it looks in.
struct State {
  ProgramOptions opt;
  RunOptions ro;
};

// fxopcf leaves its results in two places: the State passed to it and a number of shared records.
// The fixture puts the shared ones back around each test, and tests that loop over cases do it
// again for each case along with a new State.
class OptionStatements : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    reset_shared();
    // Must follow reset_shared, which clears krbas1 and the Command file name with it. The name is
    // needed wherever <cmf> or "log file = yes" is turned into a file name.
    services::krbas1.cmffn = "run.cmf";
  }
  void TearDown() override {
    // The shared records outlive the test object, so they are put back here as well, before the
    // base class ends its own part of the test.
    reset_shared();
    krtest::RunTest::TearDown();
  }
  // A statement whose setting lives in a further shared record needs that record added here, or
  // one case would see what another left. The State is not touched, and the arithmetic,
  // duplicate-header and log settings are put back by the tests that use them.
  static void reset_shared() {
    reset_option_state();
    fxchel.reset();
    services::krbas1.reset();
    lifecycle::krtmpl.reset();
    tables::fxincf.reset();
    tables::fxmemwf.reset();
    tables::fxma48.reset();
    header_array::ha_sparse_switches.reset();
  }

  krtest::TempDir dir;
  tables::krcm_t cm;
  State st;
  // run replaces out but does not clear err, so a test that calls it after a refusal has to empty
  // err itself.
  std::string err, out;

  // Runs the step over the statements; the program starts with no
  // temporary log in use. The first `taken` statements have been taken by
  // an earlier step.
  void run(const std::vector<std::string>& statements, const char* caller = "fx", int taken = 0) {
    fill_store(cm, statements);
    // A negative cmst entry marks a statement as taken. Flipping the signs of the first ones
    // imitates an earlier step that has dealt with them, and fxopcf should pass over them.
    for (int n = 1; n <= taken; ++n) cm.cmst(n) = -cm.cmst(n);
    // Set on each call, so whatever a test put in templog beforehand is lost; tests with a
    // temporary log use run_with_templog instead.
    st.opt.templog = 0;
    out = krtest::capture([&] { fxopcf(caller, st.opt, cm, "<program id>", st.ro, err); });
  }
};

// A yes/no statement: its two echo lines and the setting each answer leaves.
struct YesNoCase {
  // The statement's words before the "=", used as they stand to build the statement.
  const char* key;
  const char* yes_echo;
  const char* no_echo;
  // Returns one number for the setting, from the State or from a shared record; functions of the
  // second kind ignore their argument.
  std::function<int(const State&)> setting;
  // The two values differ in each case of the table, so a statement that leaves its setting alone
  // fails for at least one of the answers.
  int after_yes, after_no;
};

// The method word of the Newton settings, kept in the shared newtl record and not in the State.
int newtl3(const State&) { return newtl.w[3]; }

// Many settings say the opposite of their keyword, so "yes" often leaves 0: NIR = yes turns
// iterative_refinement off, and M28 = yes clears ma48. DWS packs two flags into one number, 11
// when both are on, so that setting just one would show as 10 or 1. TWC turns its word into 1 or 0
// and gives -1 for any other word, which matches neither answer.
const std::vector<YesNoCase>& yes_no_cases() {
  static const std::vector<YesNoCase> cases = {
      {"simulation", "Doing a simulation", "Not doing a simulation", [](const State& s) { return s.opt.nsm; }, 0, 1},
      {"NIR", "Not doing iterative refinement of solutions", "Doing iterative refinement of solutions",
       [](const State& s) { return s.opt.iterative_refinement; }, 0, 1},
      {"CPU", "Reporting CPU times", "Not reporting CPU times", [](const State& s) { return s.opt.cpu; }, 1, 0},
      {"NRP", "Not reusing pivots", "Reusing pivots", [](const State& s) { return s.opt.reuse_pivots; }, 0, 1},
      {"NWE", "Not warning how well equations are solved", "Warning how well equations are solved",
       [](const State& s) { return s.opt.warn_equations; }, 0, 1},
      {"IZ1", "Ignoring zero coefficients on step 1", "Not ignoring zero coefficients on step 1",
       [](const State& s) { return s.opt.iz1; }, 0, 1},
      {"KZ2", "Keeping zero coefficients on steps 2,3 etc", "Not keeping zero coefficients on steps 2,3 etc",
       [](const State& s) { return s.opt.kz2; }, 1, 0},
      {"DWS", "Doing displays and writes to terminal at all steps",
       "Not doing displays and writes to terminal at all steps",
       [](const State& s) { return s.opt.dws1 * 10 + s.opt.dws2; }, 11, 0},
      {"TWC", "Writes to the terminal will be in column order", "Writes to the terminal will be in row order",
       [](const State& s) { return s.opt.twc == "col" ? 1 : s.opt.twc == "row" ? 0 : -1; }, 1, 0},
      {"NEQ", "Doing no equations", "Doing equations", [](const State& s) { return s.opt.neq; }, 1, 0},
      {"NDS", "Doing no displays", "Doing displays", [](const State& s) { return s.opt.nds; }, 1, 0},
      {"NWR", "Doing no writes", "Doing writes", [](const State& s) { return s.opt.nwr; }, 1, 0},
      {"NUD", "Not doing the final updates", "Doing the final updates", [](const State& s) { return s.opt.nud; }, 1,
       0},
      {"NAS", "Doing no assertions", "Doing assertions", [](const State& s) { return s.opt.nas; }, 1, 0},
      {"DPN", "New page will be started on display file only when needed",
       "New page will be started on display file for each coefficient",
       [](const State& s) { return s.opt.new_page_each; }, 0, 1},
      {"D1C", "Will display 1-dimensional arrays as columns", "Will display 1-dimensional arrays as rows",
       [](const State& s) { return s.opt.rows_1d; }, 0, 1},
      {"DOI", "\"Identical\" row messages will be suppressed in displays",
       "\"Identical\" row messages will be shown in displays", [](const State& s) { return s.opt.doi; }, 1, 0},
      {"NEL", "No element labels will be written on text files", "Element labels will be written on text files",
       [](const State& s) { return s.opt.nel; }, 1, 0},
      {"M28", "Using MA28 routines (rather than MA48)", "Using MA48 routines (rather than MA28)",
       [](const State& s) { return s.opt.ma48; }, 0, 1},
      {"NWT", "Using Newtons method", "Not using Newtons method", newtl3, 1, 0},
      {"SUI", "Saving updated formula(initial) data", "Not saving updated formula(initial) data",
       [](const State& s) { return s.opt.sui; }, 1, 0},
      {"statements to shock variable with none exogenous are ok",
       "\"Shock <x> = select from ..\" ok even if <x> has none exogenous",
       "\"Shock <x> = select from ..\" not ok if <x> has none exogenous",
       [](const State& s) { return s.ro.shock_none_exog_ok; }, 1, 0},
      {"levels results", "Will put levels results on Solution file", "Will not put levels results on Solution file",
       [](const State& s) { return s.ro.levels_results; }, 1, 0},
      {"randomize", "Randomizing at the start", "Not randomizing at the start",
       [](const State& s) { return s.ro.randomize; }, 1, 0},
      {"complementarity do_approx_run", "Will do approx run for complementarities",
       "Will not do approx run for complementarities", [](const State& s) { return s.ro.cp_approx_run; }, 1, 0},
      {"complementarity report_state_changes", "Will report state changes for complementarities",
       "Not reporting state changes for complementarities", [](const State& s) { return s.ro.cp_report_changes; }, 1,
       0},
      {"complementarity redo_steps", "Will redo steps if state changes during approx run",
       "Will not redo steps if state changes during approx run", [](const State& s) { return s.ro.cp_redo_steps; }, 1,
       0},
      {"complementarity do_acc_run", "Will do accurate run for complementarities",
       "Will not do accurate run for complementarities", [](const State& s) { return s.ro.cp_skip_acc_run; }, 0, 1},
      {"auto_shocks", "Will appply any automatic shocks", "Will not appply any automatic shocks",
       [](const State& s) { return s.ro.auto_shocks; }, 1, 0},
      {"structurally singular solve modified equations", "Will solve modified equations if structurally singular",
       "Will not solve modified equations if structurally singular",
       [](const State& s) { return s.ro.solve_modified; }, 1, 0},
      {"Markowitz pivots in MA48", "Will select Markowitz pivots in MA48", "Will not select Markowitz pivots in MA48",
       [](const State&) { return fxmkow.w; }, 1, 0},
      {"ma48 use_original", "Will use original version of MA48 routines",
       "Will not use original version of MA48 routines",
       [](const State&) { return tables::fxma48.use_original ? 1 : 0; }, 1, 0},
      {"LU decompose transpose", "Will LU decompose transpose of LHS Matrix",
       "Will LU decompose the usual LHS Matrix (not its transpose)", [](const State& s) { return s.ro.lu_transpose; },
       1, 0},
      {"postsim", "Will do postsim processing", "Will NOT do postsim processing",
       [](const State& s) { return s.ro.skip_postsim; }, 0, 1},
      {"WHS", "Writing Header arrays Sparsely", "Not Writing Header arrays Sparsely",
       [](const State&) { return header_array::ha_sparse_switches.whs; }, 1, 0},
      {"ESH", "Echoing Sparse Header Reads and Writes", "Not Echoing Sparse Header Reads and Writes",
       [](const State&) { return header_array::ha_sparse_switches.esh; }, 1, 0},
  };
  return cases;
}

TEST_F(OptionStatements, EveryYesNoStatementSetsItsSettingAndEchoes) {
  for (const auto& c : yes_no_cases()) {
    // The capitals in "NO" check that the case of an answer does not matter, and "maybe" that each
    // statement refuses a third answer.
    for (const char* answer : {"yes", "NO", "maybe"}) {
      SCOPED_TRACE(std::string(c.key) + " = " + answer);
      // Each answer starts from the same state; otherwise a value left by "yes" could pass for the
      // work of the next statement.
      reset_shared();
      services::krbas1.cmffn = "run.cmf";
      st = State{};
      err.clear();
      run({std::string(c.key) + " = " + answer + " ;"});
      if (std::string(answer) == "maybe") {
        // The refusal quotes the answer, so the same text is expected for all keys.
        EXPECT_EQ(err, "E-Unexpected option maybe in Command file statement");
        continue;
      }
      ASSERT_EQ(err, "") << out;
      const bool yes = answer[0] == 'y';
      EXPECT_TRUE(shown(out, std::string(" (") + (yes ? c.yes_echo : c.no_echo) + ".)")) << out;
      EXPECT_EQ(c.setting(st), yes ? c.after_yes : c.after_no);
      // The sign of the entry is what tells later steps that the statement has been dealt with.
      EXPECT_GT(0, cm.cmst(1));  // marked processed
    }
  }
}

TEST_F(OptionStatements, AbsentStatementsLeaveTheStartValues) {
  // 123 and 7 are values that no default would give, so finding them afterwards shows that fxopcf
  // does not write its own start values over those of the caller.
  st.opt.page_width = 123;
  st.ro.randomize = 7;
  run({"exogenous x ;"});
  ASSERT_EQ(err, "");
  // Echoes belong to statements, so a run without option statements writes nothing at all.
  EXPECT_EQ(out, "");
  EXPECT_EQ(st.opt.page_width, 123);
  EXPECT_EQ(st.ro.randomize, 7);
  EXPECT_EQ(st.opt.nsm, 0);
  EXPECT_EQ(fxbas1.assertions, 'y');
  EXPECT_EQ(st.ro.cp_subtotals_approx, 1);  // follows the approximate-run flag
  // These words have a fixed length and are compared with their blanks: three characters for
  // compress, eight for increase_rate.
  EXPECT_EQ(tables::fxma48.compress, "no ");
  EXPECT_EQ(tables::fxma48.increase_rate, "fast    ");
  EXPECT_EQ(cftest::letters(fxchel), "wfnn");  // letters 1 to 3 "y" become "f"
  // A statement that is not an option stays unmarked for the step that handles it.
  EXPECT_GT(cm.cmst(1), 0);
}

// A statement with a value: its echo or refusal and the setting it leaves.
struct ValueCase {
  std::vector<std::string> stmts;
  const char* err;
  std::vector<std::string> lines;
  // Gives the setting as text, so that numbers, letters and names can all be compared in one way,
  // and two settings can be joined in one string.
  std::function<std::string(const State&)> setting;
  const char* expect;
};

TEST_F(OptionStatements, ValueStatements) {
  auto width = [](const State& s) { return std::to_string(s.opt.page_width); };
  auto length = [](const State& s) { return std::to_string(s.opt.page_length); };
  auto decimals = [](const State& s) { return std::to_string(s.opt.decimals); };
  // For cases where just the error and the lines matter: it gives an empty string, which matches
  // an empty expect.
  auto none = [](const State&) { return std::string(); };
  // Joins words 1 to 4 into one string. "all" gives 1111, while "subinterval" gives 1110, the last
  // word staying off.
  auto report_words = [](const State&) {
    std::string s;
    for (int i = 1; i <= 4; ++i) s += std::to_string(newtrptlog.w[std::size_t(i)]);
    return s;
  };
  // The cases keep a pointer into this string, so it must live as long as the table does. The same
  // goes for given256 below.
  const std::string nonrec = "E-Unexpected input in non-recovery mode";
  // The flag comes first and then the name without its trailing blanks. "<cmf>-c.cls" with the
  // Command file run.cmf therefore reads "1run-c.cls", and a refused name reads "0".
  auto cif = [](const State& s) { return std::to_string(s.ro.cif_given) + std::string(kr::rtrim(s.ro.cif_name)); };
  auto svi = [](const State& s) { return std::to_string(s.ro.svi_given) + std::string(kr::rtrim(s.ro.svi_name)); };
  // Names of the length of the field a statement's name is read into, and
  // one longer: refused, never cut.
  const std::string name256(256, 'c'), given256 = "1" + name256;
  const std::vector<std::string> too_long = {" %% The file name given for the SVI file is too long.",
                                             "  (It can have at most 256 characters.)"};
  // Limits are tried on both sides: widths 70 and 200 pass, 69 and 201 do not. The width
  // 4294967496 is 2 to the power 32 plus 200, so if it wrapped it would become the valid width 200
  // and go unnoticed. A value of -1 for the decimals is refused as no integer, not as out of
  // range. The fraction 0.9 is echoed as 0.89999998 because it is held in single precision. An
  // assertions statement other than "no" also puts nas back to 0 after NAS = yes.
  const std::vector<ValueCase> cases = {
      {{"display width = 200 ;"}, "", {" (Display file width set to 200.)"}, width, "200"},
      {{"display width = 70 ;"}, "", {" (Display file width set to 70.)"}, width, "70"},
      {{"display width = 201 ;"}, nonrec.c_str(), {" %% Display width must be between 70 and 200."}, width, "80"},
      {{"display width = 69 ;"}, nonrec.c_str(), {" %% Display width must be between 70 and 200."}, width, "80"},
      // Beyond the 4-byte range: refused as not an integer, never wrapped.
      {{"display width = 4294967496 ;"}, "E-Expected integer in Command file statement", {}, width, "80"},
      {{"display length = 20 ;"}, "", {" (Display file length set to 20.)"}, length, "20"},
      {{"display length = 19 ;"}, nonrec.c_str(), {" %% Display length must be at least 20."}, length, "58"},
      {{"display decimals = 0 ;"}, "", {" (0 figures after decimal place in display files.)"}, decimals, "0"},
      {{"display decimals = 11 ;"}, nonrec.c_str(), {" %% Display decimals must be between 0 and 10."}, decimals,
       "6"},
      {{"display decimals = -1 ;"}, "E-Expected integer in Command file statement", {}, decimals, "6"},
      {{"RQF = 5 ;"}, "", {" (Requiring 5 figures accuracy.)"}, [](const State& s) { return std::to_string(s.opt.rqf); },
       "5"},
      {{"RQF = five ;"}, "E-Expected integer in Command file statement", {}, none, ""},
      {{"EAA = yes ;"}, "", {" (Echoing all activity.)"}, [](const State& s) { return std::string(1, s.opt.eaa); },
       "y"},
      {{"EAA = no ;"}, "", {" (Not echoing all activity.)"}, [](const State& s) { return std::string(1, s.opt.eaa); },
       "n"},
      {{"assertions = warn ;"}, "", {"(Will only warn about assertion failures.)"},
       [](const State& s) { return std::string(1, fxbas1.assertions) + std::to_string(s.opt.nas); }, "w0"},
      {{"NAS = yes ;", "assertions = no ;"}, "", {"(Will ignore any assertion failures.)"},
       [](const State& s) { return std::string(1, fxbas1.assertions) + std::to_string(s.opt.nas); }, "n1"},
      {{"NAS = yes ;", "assertions = YES ;"}, "", {"(Assertion failures will be treated as fatal.)"},
       [](const State& s) { return std::string(1, fxbas1.assertions) + std::to_string(s.opt.nas); }, "y0"},
      {{"NAS = yes ;"}, "", {}, [](const State&) { return std::string(1, fxbas1.assertions); }, "n"},
      {{"assertions = often ;"}, "E-Unexpected option often in Command file statement", {}, none, ""},
      {{"SSL = last ;", "SUP = all ;"}, "", {},
       [](const State& s) { return std::string{s.ro.ssl, s.ro.sup}; }, "la"},
      {{"SSL = some ;"}, "E-Unexpected option some in Command file statement", {}, none, ""},
      {{"report Newton min_error = 0.5 ;"}, "", {"(Will only report equations where Newton residual exceeds 0.50000000.)"},
       [](const State&) { return std::to_string(newtr.r) + std::to_string(newtrptlog.w[1]); }, "0.5000001"},
      {{"report Newton min_error = big ;"}, "E-Expected real number in Command file statement", {}, none, ""},
      {{"report Newton errors = all ;"}, "", {"(Report Newton errors at all stages)"},
       report_words,
       "1111"},
      {{"report Newton errors = subinterval ;"}, "", {"(Report Newton errors after each subinterval)"},
       report_words,
       "1110"},
      {{"report Newton errors = none ;"}, "", {"(Do not report Newton errors)"},
       [](const State&) { return std::to_string(newtrptlog.w[1]); }, "0"},
      {{"report Newton errors = x ;"}, "E-Unexpected option x in Command file statement", {}, none, ""},
      {{"closure information file = <cmf>-c.cls ;"}, "", {}, cif, "1run-c.cls"},
      {{"SVI file = \"a b.svi\" ;"}, "", {}, svi, "1a b.svi"},
      {{"closure information file = " + name256 + " ;"}, "", {}, cif, given256.c_str()},
      {{"SVI file = " + name256 + "s ;"}, "E-File name too long", too_long, svi, "0"},
      {{"duplicate headers = keep ;"}, "", {"(Duplicate headers on any file are a fatal error.", " A new file with them will be KEPT.)"},
       [](const State&) {
         char p = ' ', o = ' ';
         std::string e;
         // The '?' asks for the policy in force, which comes back in p. The blank that p starts
         // with would show that nothing was returned.
         services::krdphs('?', p, o, 0, e);
         return std::string(1, p);
       },
       "k"},
      {{"duplicate headers = ignore ;"}, "",
       {"(Duplicate headers on any file are not a fatal error.", " They will be ignored - not even a warning  will be issued.)"},
       none, ""},
      {{"duplicate headers = never ;"}, "E-Unexpected option never in Command file statement", {}, none, ""},
      {{"set elements read style = flexible ;"}, "", {"(Will check set elements read using flexible style syntax.)"},
       [](const State& s) { return std::to_string(s.ro.own_style); }, "0"},
      {{"set elements read style = FENRO ;"}, "", {"(Will check set elements read using FENRO style syntax.)"},
       [](const State& s) { return std::to_string(s.ro.own_style); }, "1"},
      {{"complementarity steps_approx_run = 3 ;"}, "", {" (Approximate run will use 3 Euler steps.)"},
       [](const State& s) { return std::to_string(s.ro.cp_euler_steps); }, "3"},
      {{"complementarity steps_approx_run = 0 ;"}, "E-Must be at least 1 Euler step in approx run", {}, none, ""},
      {{"complementarity redo_step_min_fraction = 0.9 ;"}, "",
       {"(Complmentarities: redo_step_min_fraction set at 0.89999998.)"}, none, ""},
      {{"complementarity redo_step_min_fraction = 0 ;"}, "", {},
       [](const State& s) { return std::to_string(s.ro.cp_redo_min_fraction); }, "0.000000"},
      {{"complementarity redo_step_min_fraction = 0.95 ;"}, "E-Unexpected redo_step_min_fraction",
       {" %% redo_step_min_fraction value must be between zero and 0.9."}, none, ""},
      {{"complementarity redo_step_min_fraction = -0.1 ;"}, "E-Unexpected redo_step_min_fraction", {}, none, ""},
      {{"complementarity state/bound_error = warn ;"}, "",
       {"(State/bound errors for complementarities will not be fatal.)"},
       [](const State& s) { return std::to_string(s.ro.cp_state_errors_fatal); }, "0"},
      {{"complementarity subtotals = ACCURATE ;"}, "", {" (Subtotals will be calculated on accurate run.)"},
       [](const State& s) { return std::to_string(s.ro.cp_subtotals_approx); }, "0"},
      {{"complementarity do_approx_run = no ;"}, "", {},
       [](const State& s) { return std::to_string(s.ro.cp_subtotals_approx); }, "0"},
      {{"complementarity subtotals = both ;"}, nonrec.c_str(),
       {" %% Invalid statement \"COMPLEMENTARITY SUBTOTALS = both\"",
        "   [Should be \"APPROXIMATE\" or \"ACCURATE\" after \"=\".]"},
       none, ""},
      {{"complementarity approx_as_subtot = yes ;"}, "", {" (Approximate solution will be first subtotal.)"},
       [](const State& s) { return std::string(1, s.ro.cp_approx_subtotal); }, "f"},
      {{"complementarity approx_as_subtot = last ;"}, "", {" (Approximate solution will be last subtotal.)"},
       [](const State& s) { return std::string(1, s.ro.cp_approx_subtotal); }, "l"},
      {{"ma48 compress = fast ;"}, "", {"(Will do only a FEW compressions in MA48A.)"},
       [](const State&) { return tables::fxma48.compress; }, "few"},
      {{"ma48 compress = no ;"}, "", {"(Will NOT do compressions in MA48A.)"},
       [](const State&) { return tables::fxma48.compress; }, "no "},
      {{"ma48 increase_mmnz = few ;"}, "", {"(Will increase MMNZ fast in MA48.)"},
       [](const State&) { return tables::fxma48.increase_rate; }, "fast    "},
      {{"ma48 increase_mmnz = slow ;"}, "", {"(Will increase MMNZ slowly in MA48.)"},
       [](const State&) { return tables::fxma48.increase_rate; }, "slow    "},
      {{"ma48 increase_mmnz = yes ;"}, "E-Unexpected option yes in Command file statement", {}, none, ""},
      {{"arithmetic problems = warn ;"}, "", {" (Arithmetic problems will not be fatal.)"},
       [](const State&) { return std::to_string(services::krapr.fatal); }, "0"},
      {{"arithmetic problems = fatal ;"}, "", {" (Arithmetic problems will be fatal.)"},
       [](const State&) { return std::to_string(services::krapr.fatal); }, "1"},
      {{"arithmetic problems = often ;"}, "E-Unexpected option often in Command file statement", {}, none, ""},
      {{"NSC = yes ;"}, "E-NSC/NSE statements no longer available",
       {" %% The statements \"NSC = yes|no ;\" and \"NSE = yes|no ;\"", "  are no longer available. See section 14.4 of KRD-3."},
       none, ""},
      {{"NSE = no ;"}, "E-NSC/NSE statements no longer available", {}, none, ""},
      {{"CPU = yes ;", "CPU = no ;"}, "E-Repeated command not allowed here", {}, none, ""},
  };
  for (const auto& c : cases) {
    // The first statement names the case, so cases that begin with the same statement are told
    // apart by the output shown.
    SCOPED_TRACE(c.stmts.front());
    reset_shared();
    services::krbas1.cmffn = "run.cmf";
    // Run settings and the arithmetic policy are not part of reset_shared, yet some of these
    // statements change them, so they are put back here.
    services::krrun.reset();
    services::krapr.reset();
    char policy = 'd', occurred = 'n';
    // The duplicate-header policy is reached through krdphs alone: 's' sets it, here back to 'd'
    // with no duplicates met so far. Without this a "keep" or "ignore" case would carry over into
    // the next one.
    services::krdphs('s', policy, occurred, 0, err);
    st = State{};
    // Comes after the krdphs call, which is also given err, so that each case starts with it
    // empty.
    err.clear();
    run(c.stmts);
    EXPECT_EQ(err, c.err) << out;
    for (const auto& l : c.lines) EXPECT_TRUE(shown(out, l)) << l << "\n" << out;
    // Also done after a refusal, where it shows that the bad value was not stored.
    EXPECT_EQ(c.setting(st), c.expect);
  }
}

TEST_F(OptionStatements, NwtNoClearsOnlyTheMethodWord) {
  // The words are set by hand so that it can be seen which of them the statement clears.
  newtl.w[1] = newtl.w[2] = newtl.w[3] = 1;
  st.opt.nwt = 1;
  run({"NWT = no ;"});
  ASSERT_EQ(err, "");
  EXPECT_EQ(newtl.w[3], 0);
  EXPECT_EQ(newtl.w[1], 1);
  EXPECT_EQ(newtl.w[2], 1);
  // NWT = no leaves the option itself at 1 as well: it changes the method word and nothing else
  // looked at here.
  EXPECT_EQ(st.opt.nwt, 1);
  // Clears the ones set by hand above, so that those found after NWT = yes come from the
  // statement.
  newtl.reset();
  st = State{};
  run({"NWT = yes ;"});
  EXPECT_EQ(newtl.w[1], 1);
  // NWT = yes also turns on the first word of the Newton report, although no report statement was
  // given.
  EXPECT_EQ(newtrptlog.w[1], 1);
  EXPECT_EQ(st.opt.nwt, 1);
}

TEST_F(OptionStatements, CheckOnRead) {
  struct Case {
    std::vector<std::string> stmts;
    const char* err;
    // One letter each for sets, elements, coefficients and exact, in that order; null where the
    // statements are refused and the letters are not looked at.
    const char* letters;
  };
  // The fourth case shows the order of the letters: sets = no, elements = warn and coefficients =
  // yes give n, w, f, and exact stays n. "yes" is held as f for the first three but as y for
  // exact. The "all" statement covers just the first three letters, which is why it may stand
  // beside an "exact" one but not beside a "sets" one.
  const std::vector<Case> cases = {
      {{}, "", "wfnn"},
      {{"check-on-read all = yes ;"}, "", "fffn"},
      {{"check-on-read all = warn ;", "check-on-read exact = yes ;"}, "", "wwwy"},
      {{"check-on-read sets = no ;", "check-on-read elements = warn ;", "check-on-read coefficients = yes ;"}, "",
       "nwfn"},
      {{"check-on-read all = no ;", "check-on-read sets = yes ;"}, "E:Check-on-read problem", nullptr},
      {{"check-on-read exact = warn ;"}, "E-Unexpected check-on-read statement", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stmts.empty() ? "none" : c.stmts.front());
    // The letters are shared and fxopcf works from those it finds, so they go back to their start
    // values for each case.
    fxchel.reset();
    err.clear();
    std::vector<std::string> stmts = c.stmts;
    // Gives the first case, which has no statement of its own, something in the store. It is not a
    // check-on-read statement and changes no letter.
    stmts.push_back("exogenous x ;");
    run(stmts);
    EXPECT_EQ(err, c.err) << out;
    if (c.letters != nullptr) {
      EXPECT_EQ(cftest::letters(fxchel), c.letters);
    }
  }
  // The table checks the error code of this conflict; it is run once more for the two lines that
  // explain it.
  fxchel.reset();
  err.clear();
  run({"check-on-read all = no ;", "check-on-read sets = yes ;"});
  EXPECT_TRUE(shown(out, " %% Since is a \"check-on-read all\" statement,")) << out;
  EXPECT_TRUE(shown(out, "  cannot have any \"check-on-read coeff|sets|elem\" ones.")) << out;
}

// Both spellings, "initialise" and "initialize", are one statement to the program, so one of each
// counts as giving it twice.
TEST_F(OptionStatements, InitialiseCoefficients) {
  struct Case {
    std::vector<std::string> stmts;
    const char* err;
    const char* line;
    // The flag and value expected afterwards. In refused cases they are the start values 1 and 0,
    // so the first of two conflicting statements must not have been applied either.
    int init;
    float value;
  };
  const std::vector<Case> cases = {
      {{"initialise coefficients = yes ;"}, "", " (Will initialise all coefficients to zero.)", 1, 0.0f},
      {{"initialize coefficients = NO ;"}, "", " (Will not initialise coefficients.)", 0, 0.0f},
      {{"initialise coefficients = 1.5 ;"}, "", " (Will initialise all coefficients to 1.5.)", 1, 1.5f},
      {{"initialise coefficients = lots ;"}, "E-Unexpected input in non-recovery mode",
       "  since \"lots\" does not represent a real number.", 1, 0.0f},
      {{"initialise coefficients = 1 ;", "initialize coefficients = 2 ;"}, "E-Unexpected input in non-recovery mode",
       " \"INITIALIZE COEFFICIENTS =\" cannot both occur.", 1, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stmts.front());
    // Starting with the flag at 1 makes the change by "NO" visible, and the value of 0 does the
    // same for 1.5.
    tables::fxincf.init = 1;
    tables::fxincf.value = 0.0f;
    err.clear();
    run(c.stmts);
    EXPECT_EQ(err, c.err) << out;
    EXPECT_TRUE(shown(out, c.line)) << out;
    EXPECT_EQ(tables::fxincf.init, c.init);
    // An exact comparison holds here, since 0 and 1.5 have no rounding error in single precision.
    EXPECT_EQ(tables::fxincf.value, c.value);
  }
}

TEST_F(OptionStatements, ShareMemory) {
  struct Case {
    std::vector<std::string> stmts;
    // Goes into offer_cs_share before the call. With 0, "share_memory yes" still shares memory but
    // leaves the coefficients out.
    int offer;
    const char* caller;
    const char* err;
    const char* line;
    // Whether memory is shared at all, and whether the coefficients are shared with it; the second
    // is 0 wherever the first is.
    int master, coefshare;
    const char* compress;
    const char* rate;
  };
  // Sharing changes the defaults of the solver from "no " and "fast" to "yes" and "medium", but
  // ma48 statements still win: with "compress = no" and "veryfast" those two are kept. The
  // statement is accepted with or without "=". A refusal leaves sharing off and the solver words
  // as they were. The last case fails for caller "pv" with an offer of 0 although its statement
  // asks for no sharing.
  const std::vector<Case> cases = {
      {{"share_memory yes ;"}, 1, "fx", "", " [Sharing memory.]", 1, 1, "yes", "medium  "},
      {{"share_memory = yes ;", "share_memory no_coeff ;"}, 1, "fx", "", " [Sharing memory, but coefficients do not.]",
       1, 0, "yes", "medium  "},
      {{"share_memory yes ;", "ma48 compress = no ;", "ma48 increase_mmnz = veryfast ;"}, 1, "fx", "",
       "(Will NOT do compressions in MA48A.)", 1, 1, "no ", "veryfast"},
      {{"share_memory yes ;"}, 0, "fx", "", " [Sharing memory, but coefficients do not.]", 1, 0, "yes", "medium  "},
      {{"share_memory yes ;", "share_memory nz ;"}, 1, "fx", "",
       "(Will increase MMNZ at a medium rate in MA48 since are sharing memory.)", 1, 1, "yes", "medium  "},
      {{"share_memory yes ;", "share_memory no ;"}, 1, "fx", "E-Problem with share_memory statements",
       "%% Statements \"share_memory yes ;\" and \"share_memory no ;\" not both allowed.", 0, 0, "no ", "fast    "},
      {{"share_memory no ;"}, 0, "pv", "E-OFFER_CSSHM problem in PALVIN", nullptr, 0, 0, "no ", "fast    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stmts.front() + " " + c.caller);
    reset_shared();
    st = State{};
    // Follows the new State, which would otherwise wipe the offer out.
    st.ro.offer_cs_share = c.offer;
    err.clear();
    run(c.stmts, c.caller);
    EXPECT_EQ(err, c.err) << out;
    // A null line means that no particular output is expected.
    if (c.line != nullptr) {
      EXPECT_TRUE(shown(out, c.line)) << out;
    }
    EXPECT_EQ(tables::fxmemwf.master, c.master);
    EXPECT_EQ(tables::fxmemwf.coefshare, c.coefshare);
    EXPECT_EQ(tables::fxma48.compress, c.compress);
    EXPECT_EQ(tables::fxma48.increase_rate, c.rate);
  }
  // Without sharing the solver words keep their start values.
  reset_shared();
  run({"exogenous x ;"});
  EXPECT_EQ(tables::fxma48.compress, "no ");
}

TEST_F(OptionStatements, UnknownCallerIsAnInternalError) {
  run({"CPU = yes ;"}, "zz");
  EXPECT_EQ(err, "E-Unexpected CALLER");
  // The CPU statement is valid but stays unmarked: an unknown caller is refused before any
  // statement is taken.
  EXPECT_GT(cm.cmst(1), 0);
}

// The log statements, with a temporary log that holds the run's output so
// far, in a temporary directory of the test's own.
class LogStatements : public OptionStatements {
 protected:
  // Built from dir, a member of the base class and so already constructed at this point.
  std::string temp = dir.file("tmp");
  void SetUp() override {
    OptionStatements::SetUp();
    // The directory has to be there before a temporary log is started in it, and TEMP is what
    // leads the program to it. The base SetUp runs before both.
    std::filesystem::create_directory(temp);
    setenv("TEMP", temp.c_str(), 1);
    // Refusals sets this again for each case, because reset_settings is called there.
    services::krrun.at(8) = 'n';
  }
  void TearDown() override {
    unsetenv("TEMP");
    OptionStatements::TearDown();
  }
  // Leaves one known line in the temporary log, so that a test can tell whether the earlier output
  // is carried over into the log that replaces it.
  void start_temporary_log() {
    std::string e;
    krtest::capture([&] { lifecycle::krtlog("<program id>", e); });
    ASSERT_EQ(e, "");
    krtest::capture([&] { services::krto(" Before the log statement.", e); });
  }
  // Takes a new unit and gives it back at once, so asking changes nothing. Called before and after
  // a run it shows a unit that was left taken: the number would then be higher.
  static int lowest_free_unit() {
    int unit = 0;
    std::string e;
    services::krunit("new", unit, e);
    services::krunit("end", unit, e);
    return unit;
  }
  // The counterpart of run for when a temporary log is in use: templog is 1, and the files named
  // for later are made straight away. Call start_temporary_log first. An err left from before is
  // not cleared.
  void run_with_templog(const std::vector<std::string>& statements, const std::string& cmf) {
    services::krbas1.cmffn = cmf;
    fill_store(cm, statements);
    st.opt.templog = 1;
    out = krtest::capture([&] { fxopcf("fx", st.opt, cm, "<program id>", st.ro, err); });
    made_later();
  }
  // The files named for later made, as the run makes them once every name
  // of the Command file is looked at.
  void made_later() {
    // Skipped after a refusal, when no file may be made. Its output is added to that of fxopcf, so
    // the tests search the text of both steps together.
    if (!services::iserr(err)) out += krtest::capture([&] { lifecycle::create_named_files(err); });
  }
};

// The statement names the log for later: made with the other files named
// for later, not when the statement is taken.
TEST_F(LogStatements, YesNamesTheLogAfterTheCommandFileAndTakesTheTemporaryLog) {
  start_temporary_log();
  // Name and unit are noted now, because the log statement ends the temporary log and they are
  // needed afterwards to check what became of it.
  const std::string tmpname = lifecycle::krtmpl.name;
  const int tmpunit = lifecycle::krtmpl.unit;
  // An earlier log under the final name. Finding its text unchanged after fxopcf proves that the
  // statement alone does not touch the file; it is replaced in the later step.
  krtest::write_file("run.log", "an earlier log\n");
  services::krbas1.cmffn = "run.cmf";
  fill_store(cm, {"log file = yes ;", "CPU = yes ;"});
  st.opt.templog = 1;
  // Called directly and not through run_with_templog, since the checks below look at the state
  // between naming the log and making it.
  out = krtest::capture([&] { fxopcf("fx", st.opt, cm, "<program id>", st.ro, err); });
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(krtest::read_file("run.log"), "an earlier log\n");
  EXPECT_TRUE(lifecycle::named_later(lifecycle::Later::log));
  made_later();
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(shown(out, " (Writing output to log file, and also to the terminal.)")) << out;
  // The caller learns from this that the temporary log is no longer in use.
  EXPECT_EQ(st.opt.templog, 0);
  EXPECT_FALSE(std::filesystem::exists(tmpname));
  // Neither start value is a real answer, so krlog must fill in both.
  char letter = '?';
  int unit = -1;
  services::krlog(letter, unit, err);
  // The letter b stands for output to the log and the terminal, as "log file" asks; "log only"
  // gives l instead.
  EXPECT_EQ(letter, 'b');
  // The log goes on on the unit of the temporary log.
  EXPECT_EQ(unit, tmpunit);
  // The log is still open, so lines may wait in a buffer and be missing when the file is read by
  // name.
  services::fio::flush(unit);
  const std::string log = krtest::read_file("run.log");
  EXPECT_TRUE(krtest::has(log, " This KORIMAT log file was created ")) << log;
  // The line was written with one blank in front and has two in the log.
  EXPECT_TRUE(krtest::has(log, "  Before the log statement.\n")) << log;
  // What follows the switch goes on into the log.
  EXPECT_TRUE(krtest::has(log, " (Reporting CPU times.)\n")) << log;
  // The name made up from the Command file's name is also kept for the rest of the run.
  EXPECT_EQ(services::krbas1.logfn, "run.log");
}

TEST_F(LogStatements, CmfInTheNameStandsForTheCommandFileStem) {
  start_temporary_log();
  // The ending is recognised in capitals too: job.CMF gives the stem "job", and so job-out.log.
  run_with_templog({"log only = <cmf>-out.log ;"}, "job.CMF");
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(std::filesystem::exists("job-out.log"));
  char letter = '?';
  int unit = -1;
  services::krlog(letter, unit, err);
  EXPECT_EQ(letter, 'l');
}

TEST_F(LogStatements, Refusals) {
  // Where the log already in use came from, if there is one: none (the
  // temporary log is in use), -log on the command line, or the options screen.
  enum Open { kNone, kCommandLine, kOptionsScreen };
  // The last of the statements is the log statement to be refused; any before it are there to
  // conflict with it or to be mistaken for it.
  struct Case {
    std::vector<std::string> stmts;
    const char* cmf;
    Open log_active;
    const char* err;
    std::vector<std::string> lines;
  };
  // A Command file called just "cmf" has no stem and counts as not ending in ".CMF". The long name
  // is 247 letters plus the 13 characters of "/keep.txt.log", 260 in all. Cut at 256 it would end
  // in "/keep.txt", the name of a different file, so it has to be refused whole.
  const std::vector<Case> cases = {
      {{"log file = yes ;"}, "run.txt", kNone, "E-\"Log=yes\" problem",
       {" %% \"log file = yes ;\" statement not allowed", "    because Command file name does not end with \".CMF\"."}},
      {{"log only = YES ;"}, "cmf", kNone, "E-\"Log=yes\" problem", {" %% \"log only = yes ;\" statement not allowed"}},
      {{"log file = a.log ;", "log only = b.log ;"}, "run.cmf", kNone, "E-Unexpected input in non-recovery mode",
       {" \"LOG FILE =\" and \"LOG ONLY =\" cannot both occur."}},
      // The refusal names the statement as the store holds it, not another
      // one taken before it, and where the log in use came from.
      {{"file input = in.har ;", "log file = a.log ;"}, "run.cmf", kCommandLine, "E-Log command invalid",
       {" %% LOG file command invalid since a log file is already open..",
        "  \"log file = a.log ;\" is refused: the log named on the command line is in use."}},
      {{"Log Only = b.log ;"}, "run.cmf", kOptionsScreen, "E-Log command invalid",
       {" %% LOG file command invalid since a log file is already open..",
        "  \"Log Only = b.log ;\" is refused: the log from the options screen is in use."}},
      {{"log file = <cmf>.log ;"}, "run.txt", kNone, "E-<cmf> replacement not allowed here", {}},
      // A name longer than the field it is read into, never cut to the
      // name of another file.
      {{"log only = " + std::string(247, 'f') + "/keep.txt.log ;"}, "run.cmf", kNone, "E-File name too long",
       {" %% The file name given for the log file is too long.", "  (It can have at most 256 characters.)"}},
      {{"log file = nodir/a.log ;"}, "run.cmf", kNone, "E-Unable to open log file", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stmts.back() + " with " + c.cmf);
    lifecycle::krtmpl.reset();
    // Clears the log settings of the case before; the two settings made next would be lost if they
    // came earlier.
    services::reset_settings();
    services::krrun.at(8) = 'n';
    // This flag is what tells a log named on the command line from one chosen on the options
    // screen, and the refusal says which it was.
    services::krbas1.cllog = c.log_active == kCommandLine ? 1 : 0;
    err.clear();
    st = State{};
    if (c.log_active != kNone) {
      // A log is open: no temporary log any more.
      int unit = 0;
      // Two cases open this file as "new", which needs that there is no such file yet, so the one
      // left by the first has to go.
      std::filesystem::remove("cl.log");
      krtest::open_on_new_unit(unit, "cl.log", "new");
      // Enters the open file as the run's log with output to the terminal as well, which is the
      // state the statement must be refused in.
      services::krslog(1, unit, 'b', err);
    } else {
      start_temporary_log();
    }
    // Measured after the existing log or the temporary one has taken its unit, so just the units
    // taken by the statement itself can make a difference.
    const int lowest = lowest_free_unit();
    if (c.log_active != kNone) {
      services::krbas1.cmffn = c.cmf;
      // All statements but the last count as taken by an earlier step. With "file input" first and
      // "log file" second, one is marked, and the refusal has to quote the second.
      run(c.stmts, "fx", int(c.stmts.size()) - 1);
    } else {
      run_with_templog(c.stmts, c.cmf);
    }
    EXPECT_EQ(err, c.err) << out;
    for (const auto& l : c.lines) EXPECT_TRUE(shown(out, l)) << l << "\n" << out;
    // None of the refused statements may leave its file behind, even where a.log was a good name.
    EXPECT_FALSE(std::filesystem::exists("a.log"));
    // No unit stays taken for a log that was not opened.
    EXPECT_EQ(lowest_free_unit(), lowest);
    // Logs and units are put back to nothing, so that each case finds the same units free as the
    // first did.
    services::fio::close_all();
    services::krunits.reset();
  }
}

TEST_F(LogStatements, WithoutTemporaryLogTheNewLogGetsItsOwnBanner) {
  // run sets templog to 0, so there is no earlier output to take over and the new log has to begin
  // with a banner of its own.
  run({"log file = own.log ;"});
  made_later();
  ASSERT_EQ(err, "") << out;
  char letter = '?';
  int unit = -1;
  services::krlog(letter, unit, err);
  services::fio::flush(unit);
  const auto log = krtest::lines(krtest::read_file("own.log"));
  // Stops the test on a short log, since lines up to index 4 are read below.
  ASSERT_GE(log.size(), 5u);
  // The text compared is exactly 35 characters long; the rest of that line is left out of the
  // check.
  EXPECT_EQ(log[1].substr(0, 35), " This KORIMAT log file was created ");
  EXPECT_EQ(log[2], "  <program id>");
  EXPECT_EQ(log[4], "  <KORIMAT  Release 9.0-002  November 2005>");
}

}  // namespace

namespace {

// The log statement's file is checked against the files of the run: an
// input named by then (the data files' naming enters it as one) is
// refused, and nothing is made.
TEST_F(LogStatements, LogThatIsAFileTheRunReadsIsRefused) {
  krtest::write_file("in.har", "data");
  start_temporary_log();
  const int lowest = lowest_free_unit();
  // Enters in.har as a file the run reads. This has to happen before the log statement is taken,
  // because the log's name is checked against the names known by then.
  lifecycle::name_file("data:INPUT", lifecycle::Role::input, "Data", "in.har", false, "TEST", err);
  ASSERT_EQ(err, "");
  // "./in.har" and "in.har" are spelled differently but are one file, so comparing the names as
  // text would not be enough to refuse it.
  run_with_templog({"file input = in.har ;", "log file = ./in.har ;"}, "run.cmf");
  EXPECT_EQ(err, "E-Log file is same as for another file") << out;
  EXPECT_TRUE(shown(out, "  is the same file as 'in.har', which the run reads.")) << out;
  // The data must come through unchanged: opening the log on this file would have destroyed the
  // run's input.
  EXPECT_EQ(krtest::read_file("in.har"), "data");
  EXPECT_EQ(lowest_free_unit(), lowest);
}

}  // namespace
