// The solution-method statements: method, steps, subintervals, automatic
// accuracy, range tests and the Newton settings, from a Command file, the
// command line or the terminal; and the automatic-accuracy check.
#include <functional>
#include <string>
#include <vector>

#include "../services/input_support.h"
#include "command_file/optstmts.h"
#include "kr_test.h"
#include "ondf_fixture.h"
#include "run_files/solmethod.h"
#include "services/settings.h"

namespace {

using namespace run_files;

using ondftest::shown;

// The settings as one line: method, NMSTSL:steps, extrapolate, subintervals,
// automatic accuracy and the two range-test letters.
std::string summary(const SolutionMethod& sm) {
  // As an example, "gragg 3:2,4,6 x1 s1 aa0 ww" is gragg with three solutions of 2, 4 and 6 steps,
  // extrapolated, in one subinterval, without automatic accuracy. The last two letters are the
  // test of updated values and then that of initial values. The blanks that pad the method are
  // trimmed so that the expected strings can be short.
  std::string s = std::string(kr::rtrim(sm.method)) + " " + std::to_string(sm.NMSTSL) + ":";
  for (int i = 1; i <= sm.NMSTSL; ++i) s += (i > 1 ? "," : "") + std::to_string(sm.step_counts(i));
  s += " x" + std::to_string(sm.extrapolate) + " s" + std::to_string(sm.subintervals) + " aa" +
       std::to_string(sm.automatic_accuracy) + " " + sm.range_test_updated + sm.range_test_initial;
  return s;
}

// The members outlive a single call, so a test that loops over cases must reset sm, cl and err
// itself; otherwise a setting or an error of one case would reach the next. run_cmf takes the
// overrides from cl and leaves its results in sm, nwt, err and out.
class SolutionMethods : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  SolutionMethod sm;
  SolutionOverrides cl;
  int nwt = 0;
  std::string err, out;

  void run_cmf(const std::string& text, int simulation = 1, int method_path = 0) {
    std::string rerr;
    tables::krcm_t& cm = ondftest::load_cmf(text, rerr, method_path);
    // A fatal assertion in a helper returns from the helper alone. The calling test goes on, with
    // out still holding the text of the previous call.
    ASSERT_EQ(rerr, "") << text;
    // Made after the statements are loaded and before they are read; the terminal test calls
    // fxondf_method without it.
    services::krscmf(1);
    out = krtest::capture([&] { fxondf_method(simulation, sm, cl, nwt, cm, err); });
  }
};

// err and lines are checked for each case, so a refused case can still state the messages it must
// print. The summary is left empty where an error is expected. method_path is handed to load_cmf
// and is 1 only for the "method = path" row.
struct Case {
  const char* cmf;
  const char* err;
  const char* summary;  // checked when the case succeeds
  std::vector<std::string> lines;
  int method_path = 0;
};

// Each row is a whole Command file, so the rows also test how statements act on each other.
// Without a method statement gragg is used. Johansen becomes euler with one step, and newton
// becomes euler with the Newton settings kept elsewhere, so the summary shows euler for both.
TEST_F(SolutionMethods, CommandFileStatements) {
  // Gragg refuses steps 2 3 as mixed even and odd, while euler accepts them. Extrapolation goes
  // with two or more solutions, and more than one subinterval needs it, except for the path
  // method. 4294967298 is 2^32 + 2 and would become 2 if cut to 32 bits, and 4294967297 would
  // become 1, so these rows prove that large numbers are refused and not wrapped. Automatic
  // accuracy alone supplies steps 2,4,6, two subintervals and the range tests "by"; given steps
  // must be three in number.
  const std::vector<Case> cases = {
      {"steps = 2 4 6 ;", "", "gragg 3:2,4,6 x1 s1 aa0 ww",
       {" (Method is gragg.)", " (Extrapolating from 2, 4 and 6-step solutions.)",
        "(Range test of updated or extrapolated values will produce warnings.)",
        "(Range test of initial values will produce warnings.)"}},
      {"method = midpoint ; steps = 3 ;", "", "midpt 1:3 x0 s1 aa0 ww", {" (Doing a single 3-step midpt solution.)"}},
      {"method = euler ; steps = 2 3 ;", "", "euler 2:2,3 x1 s1 aa0 ww", {" (Extrapolating from 2 and 3-step solutions.)"}},
      {"steps = 2 3 ;", "E-Step numbers inconsistent", "",
       {" steps = 2 3 ;", " ?", " %% For this method, all step numbers must be even or all must be odd."}},
      {"steps = 4 2 ;", "E-Step numbers not in increasing order", "", {" %% Numbers of steps must be in increasing order."}},
      {"steps = 2 2 ;", "E-Step numbers not in increasing order", "", {}},
      {"steps = 1 3 5 7 ;", "E-Too many solutions requested", "", {" %% At most 3 separate solutions are allowed."}},
      {"steps = 2 x ;", "E-integer steps expected", "", {" %% Integer number of steps expected but not found."}},
      {"steps = 4294967298 ;", "E-integer steps expected", "", {}},
      {"steps = ;", "E-No step numbers", "", {" %% No step numbers present."}},
      {"steps = 2 4 ; steps = 6 8 ;", "E-Two 'STEPS =' statements", "",
       {" %% Only one \"steps = ... ;\" statement is allowed in a Command file."}},
      {"method = gragg ;", "E-Number of steps not specified", "",
       {" %% Number of steps has not been specified.", " (Put a statement of the form", "  \"steps = ... ;\"",
        " in your Command file.)"}},
      {"steps = 2 4 ; subintervals = 3 ;", "", "gragg 2:2,4 x1 s3 aa0 ww", {" (Number of subintervals is 3.)"}},
      {"steps = 4 ; subintervals = 3 ;", "E-Subinterval/steps problem", "",
       {" %% You have specified 3 subintervals but are only", "    doing a single multi-step calculation.",
        "  You must extrapolate from 2 or 3 multi-step",
        "   calculations when you specify more than one subinterval."}},
      {"steps = 4 ; subintervals = 1 ;", "", "gragg 1:4 x0 s1 aa0 ww", {}},
      {"steps = 2 4 ; subintervals = 0 ;", "E-Subinterval number problem", "",
       {" %% Error in \"subintervals =\" statement in Command file:", "  Number of subintervals must be at least 1."}},
      {"steps = 2 4 ; subintervals = 4294967297 ;", "E-Expected integer in Command file statement", "", {}},
      {"method = path ; subintervals = 3 ;", "", "path 1:1 x0 s3 aa0 ww", {" (Number of subintervals is 3.)"}, 1},
      {"method = johansen ;", "", "euler 1:1 x0 s1 aa0 ww", {" (Using Johansen's method.)"}},
      {"method = johansen ; automatic accuracy = yes ;", "E-Johansen and auto accuracy inconsistent", "",
       {" %% Automatic accuracy cannot be used with Johansen's method"}},
      {"automatic accuracy = yes ;", "", "gragg 3:2,4,6 x1 s2 aa1 by",
       {" (Automatic accuracy testing will be done.)", "(Using default accuracy figures value of 4.)",
        "(Using default accuracy criterion DATA.)", "(Will STOP - the default - if minimum subinterval length fails.)",
        "(Will range test both updated and extrapolated values.)", "(Setting 2 subintervals initially, by default.)",
        "(Will range test initial values.)"}},
      {"automatic accuracy = yes ; steps = 2 4 ;", "E-Unexpected number of steps specified", "",
       {" %% Three different step numbers are required if", "  you specify step numbers and automatic accuracy."}},
      {"automatic accuracy = yes ; accuracy figures = 6 ; accuracy percent = 100 ; accuracy criterion = solution ;",
       "", "gragg 3:2,4,6 x1 s2 aa1 by",
       {"(Accuracy figures set at 6.)", "(Accuracy criterion is the SOLUTION.)"}},
      {"automatic accuracy = yes ; accuracy figures = 7 ;", "E-Unexpected Accuracy figures", "",
       {" %% Accuracy figures must be between 1 and 6"}},
      {"automatic accuracy = yes ; accuracy figures = 0 ;", "E-Unexpected Accuracy figures", "", {}},
      {"automatic accuracy = yes ; accuracy percent = 0 ;", "", "gragg 3:2,4,6 x1 s2 aa1 by", {}},
      {"automatic accuracy = yes ; accuracy percent = 100.5 ;", "E-Unexpected Accuracy percent", "",
       {" %% Accuracy percent must be positive and not more than 100."}},
      {"automatic accuracy = yes ; accuracy criterion = most ;", "E-Unexpected accuracy criterion", "",
       {" %% Unexpected accuracy criterion - expect 'data', 'solution' or 'both'."}},
      {"automatic accuracy = yes ; minimum subinterval length = 1e-3 ; minimum subinterval fails = continue ;", "",
       "gragg 3:2,4,6 x1 s2 aa1 by", {"(Will CONTINUE if minimum subinterval length fails.)"}},
      {"automatic accuracy = yes ; minimum subinterval fails = maybe ;", "E-Unexpected min subint fails value", "",
       {" %% Unexpected \"minimum subinterval fails =\" value -", "expect 'stop' or 'continue'."}},
      {"steps = 2 ; range test updated values = yes ;", "E-Unexpected range test upd values", "",
       {" %% Unexpected \"range test updated values =\" value.", "   Expect 'updated', 'extrapolated', 'both', 'none' or 'warn'."}},
      {"steps = 2 ; range test updated values = extrapolated ; range test initial values = yes ;", "",
       "gragg 1:2 x0 s1 aa0 ey",
       {"(Will only range test extrapolated updated values.)", "(Will range test initial values.)"}},
      {"steps = 2 ; range test initial values = no ;", "", "gragg 1:2 x0 s1 aa0 wn",
       {"(Will not range test initial values.)"}},
      {"steps = 2 ; range test initial values = both ;", "E-Unexpected range test initial values", "", {}},
      {"method = newton ; steps = 2 4 ;", "E-Newton's method and nmstsl > 1", "", {}},
      {"method = newton ; steps = 3 ;", "", "euler 1:3 x0 s1 aa0 ww",
       {" (Method is newton.", "   (Newton correction added to shocks for each euler step.)",
        "   (Using default Newton steps-per-euler of 2.)", " (Doing a single 3-step euler solution.)",
        " (Each euler step followed by 2 newton corrections,  with 4"}},
      {"newton shock = yes ; steps = 2 ;", "E - wrong method for newton shock command", "",
       {" %% For Command file statement \"newton shock =...\"     method must be newton."}},
      {"newton steps-per-euler = 2 ; steps = 2 ;", "E - wrong method for newton step-per-euler command", "", {}},
      {"newton extra-steps-at-end = 2 ; steps = 2 ;",
       "E - wrong method for \"newton extra-steps-at-end\" command", "", {}},
      {"method = newton ; newton shock = maybe ; steps = 2 ;", "E-Newton shock not = yes/no", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmf);
    // Option state is kept outside sm, in the command_file tables, so a fresh SolutionMethod is
    // not enough. Without this the Newton settings of one row could affect the next.
    command_file::reset_option_state();
    sm = SolutionMethod{};
    cl = SolutionOverrides{};
    err.clear();
    run_cmf(c.cmf, 1, c.method_path);
    EXPECT_EQ(err, c.err) << out;
    // After a refusal sm may be partly filled, so its summary is compared only on success.
    if (err.empty()) {
      EXPECT_EQ(summary(sm), c.summary);
    }
    for (const auto& l : c.lines) EXPECT_TRUE(shown(out, l)) << l << "\n" << out;
  }
}

TEST_F(SolutionMethods, NewtonSettings) {
  run_cmf("method = newton ; newton shock = no ; newton steps-per-euler = 3 ; newton extra-steps-at-end = 0 ; "
          "steps = 5 ;");
  ASSERT_EQ(err, "") << out;
  // These settings are stored in the shared command_file tables and not in sm. "newton shock = no"
  // gives 'u', and the 3 and the 0 are the steps per euler and the extra steps at the end. The 3
  // differs from the default of 2, so it must have been read from the statement.
  EXPECT_EQ(command_file::newtc.c, 'u');
  EXPECT_EQ(command_file::newti.w[1], 3);
  EXPECT_EQ(command_file::newti.w[2], 0);
  EXPECT_EQ(command_file::newtl.w[4], 1);
  EXPECT_EQ(command_file::newtl.w[1], 0);
  EXPECT_EQ(nwt, 1);
  // With the NWT option or statement as well, Newton's method is refused.
  command_file::reset_option_state();
  // Set after the reset, which could otherwise undo it, and before the statements are read, so
  // that method=newton finds it already on.
  command_file::newtl.w[3] = 1;
  err.clear();
  run_cmf("method = newton ; steps = 5 ;");
  EXPECT_EQ(err, "E-NWT not needed with method=newton");
}

// Each override has a value and a matching "given" flag, and a case sets both. The overrides are
// laid over the Command file statements, so the same rules apply to them: a command line value of
// 0 subintervals gives the same error as the statement does.
TEST_F(SolutionMethods, CommandLineOverrides) {
  struct ClCase {
    const char* cmf;
    std::function<void(SolutionOverrides&)> set;
    const char* err;
    const char* summary;
    std::vector<std::string> lines;
  };
  // The digits of msc are positions in the list of steps, not step counts. With steps 2 4 6, "13"
  // picks the first and third and gives 2 and 6, while "3" gives a single 6-step solution and so
  // turns extrapolation off. With steps 2 4 there is no third position and "13" is refused. Steps
  // from the command line replace those of the Command file, so 8 gives way to 2,4,6.
  const std::vector<ClCase> cases = {
      {"steps = 8 ;", [](SolutionOverrides& o) { o.steps_given = 1; o.steps = "2,4,6"; }, "",
       "gragg 3:2,4,6 x1 s1 aa0 ww", {" [Steps set as 2,4,6 (from command line).]"}},
      {"", [](SolutionOverrides& o) { o.steps_given = 1; o.steps = "1,3,5,7"; },
       "E-Expect up to 3 integers after \"-steps=\" on command line", "", {}},
      {"", [](SolutionOverrides& o) { o.steps_given = 1; o.steps = "2,x"; },
       "E-Expect up to 3 integers after \"-steps=\" on command line", "", {}},
      {"steps = 2 4 6 ;", [](SolutionOverrides& o) { o.msc_given = 1; o.msc = "13"; }, "",
       "gragg 2:2,6 x1 s1 aa0 ww", {" [Doing 2 and 6-step solutions (from command line).]"}},
      {"steps = 2 4 6 ;", [](SolutionOverrides& o) { o.msc_given = 1; o.msc = "3"; }, "",
       "gragg 1:6 x0 s1 aa0 ww", {" [Doing a single 6-step solution (from command line).]"}},
      {"steps = 2 4 6 ;", [](SolutionOverrides& o) { o.msc_given = 1; o.msc = "4"; },
       "E-Unexpected value after \"msc=\" on command line:4", "", {}},
      {"steps = 2 4 6 ;", [](SolutionOverrides& o) { o.msc_given = 1; o.msc = " "; },
       "E-No values after -msc= on command line", "", {}},
      // A selection of a step number that is not known is refused.
      {"steps = 2 4 ;", [](SolutionOverrides& o) { o.msc_given = 1; o.msc = "13"; },
       "E-Unexpected value after \"msc=\" on command line:13", "", {}},
      {"steps = 2 ;", [](SolutionOverrides& o) { o.msc_given = 1; o.msc = "2"; },
       "E-Unexpected value after \"msc=\" on command line:2", "", {}},
      {"method = gragg ; steps = 2 ;", [](SolutionOverrides& o) { o.method_given = 1; o.method = "Euler"; }, "",
       "euler 1:2 x0 s1 aa0 ww", {"[Method is \"Euler\" (command line)]"}},
      {"steps = 2 4 ;", [](SolutionOverrides& o) { o.subintervals_given = 1; o.subintervals = 5; }, "",
       "gragg 2:2,4 x1 s5 aa0 ww", {"[Using 5 subintervals (command line)]"}},
      {"steps = 2 4 ;", [](SolutionOverrides& o) { o.subintervals_given = 1; o.subintervals = 0; },
       "E-Subinterval number problem", "", {}},
      {"automatic accuracy = no ;",
       [](SolutionOverrides& o) {
         // The command line wins over "automatic accuracy = no" in the Command file. As no steps
         // are given, the defaults 2,4,6 and two subintervals follow from switching it on here.
         o.aa_given = 1;
         o.figures_given = 1;
         o.figures = 5;
         o.percent_given = 1;
         o.percent = 90.0f;
         o.criterion_given = 1;
         o.criterion = "BOTH";
       },
       "", "gragg 3:2,4,6 x1 s2 aa1 by",
       {"[Doing automatic accuracy (command line)]", "[Automatic accuracy figures set to 5 (command line).]",
        "[Automatic accuracy criterion set to BOTH (command line).]",
        "(Accuracy criterion is both DATA and the SOLUTION.)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmf);
    sm = SolutionMethod{};
    cl = SolutionOverrides{};
    // Must follow the reset of cl, which would wipe the overrides, and come before run_cmf, which
    // uses them.
    c.set(cl);
    err.clear();
    run_cmf(c.cmf);
    EXPECT_EQ(err, c.err) << out;
    if (err.empty()) {
      EXPECT_EQ(summary(sm), c.summary);
    }
    for (const auto& l : c.lines) EXPECT_TRUE(shown(out, l)) << l << "\n" << out;
  }
  // These look at sm as the last row of the table left it, so the automatic accuracy row has to
  // stay last. "BOTH" is stored as the single letter 'b'.
  EXPECT_EQ(sm.accuracy_figures, 5);
  EXPECT_FLOAT_EQ(sm.accuracy_percent, 90.0f);
  EXPECT_EQ(sm.accuracy_criterion, 'b');
}

TEST_F(SolutionMethods, WithoutSimulationOnlyTheInitialRangeTestIsRead) {
  // The steps are deliberately in falling order, which a simulation refuses. That no error comes
  // back shows that the statement is not examined when the simulation argument is 0.
  run_cmf("steps = 4 2 ; method = euler ;", 0);
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(sm.range_test_initial, 'w');
  EXPECT_TRUE(shown(out, "(Range test of initial values will produce warnings.)")) << out;
  // One line of output means that neither the method nor the steps were reported.
  EXPECT_EQ(krtest::lines(out).size(), 1u) << out;
  EXPECT_GT(tables::krcm.cmst(1), 0);  // "steps =" left unprocessed
  sm = SolutionMethod{};
  run_cmf("range test initial values = yes ;", 0);
  EXPECT_EQ(sm.range_test_initial, 'y');
  EXPECT_TRUE(shown(out, "(Will range test initial values.)")) << out;
}

// The answers are read in turn: method, extrapolate or single, number of solutions, step counts. A
// blank method gives gragg and a blank second answer means extrapolate. After "s" a single step
// count follows, and "j" ends the dialogue at once. Settings made here have 'b' for updated
// values, where a Command file without a range test statement gives 'w'.
TEST_F(SolutionMethods, TerminalDialogue) {
  struct TermCase {
    const char* answers;
    int recovery;
    const char* err;
    const char* summary;
    std::vector<std::string> lines;
  };
  // With recovery 0 a wrong answer ends the run with an error. With 1 the questions start again at
  // extrapolate or single, not at the method: after "4 2" is refused the next answers are "e", "2"
  // and "2 4", and the gragg chosen first still holds.
  const std::vector<TermCase> cases = {
      {"\n\n3\n2 4 6\n", 0, "", "gragg 3:2,4,6 x1 s1 aa0 bw", {" Which method?  Johansen [j], Euler [e], midpoint [m],"}},
      {"e\ns\n5\n", 0, "", "euler 1:5 x0 s1 aa0 bw", {" How many steps ?"}},
      {"j\n", 0, "", "euler 1:1 x0 s1 aa0 bw", {}},
      {"m\ne\n2\n2 3\n", 0, "E-Unexpected input in non-recovery mode", "",
       {" For this method, all must be even or all must be odd."}},
      {"e\ne\n2\n4 2\n", 0, "E-Unexpected input in non-recovery mode", "", {" Numbers of steps must be in increasing order."}},
      {"g\ne\n2\n4 2\ne\n2\n2 4\n", 1, "", "gragg 2:2,4 x1 s1 aa0 bw", {"  Please enter the information again."}},
      {"e\ne\n2\n0 2\ne\n2\n1 2\n", 1, "", "euler 2:1,2 x1 s1 aa0 bw", {" Each answer must be at least one."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    // Comes before the recovery setting and the stored answers, so that both are made on fresh
    // state and are not undone by the reset.
    krtest::reset_run_state();
    services::krsrec(c.recovery);
    inputtest::use_stored_input(c.answers);
    sm = SolutionMethod{};
    err.clear();
    // An empty statement table, so the settings can come only from the answers; cl keeps its
    // defaults throughout this test.
    tables::krcm_t cm;
    out = krtest::capture([&] { fxondf_method(1, sm, cl, nwt, cm, err); });
    EXPECT_EQ(err, c.err) << out;
    if (err.empty()) {
      EXPECT_EQ(summary(sm), c.summary);
    }
    for (const auto& l : c.lines) EXPECT_TRUE(shown(out, l)) << l << "\n" << out;
  }
}

TEST(AutomaticAccuracyCheck, RefusesWhatItCannotBeUsedWith) {
  struct C {
    int newton, l7, interp, l9, l13, final_updates;
    char sup, ssl;
    const char* err;
  };
  // The first row is the accepted combination. The second breaks two rules, since final updates
  // are also off with sup 'a' as in the fifth row, and shows that Newton is reported first. l13
  // and interp each lead to the low memory error on their own. In the last row ssl 'l' is enough
  // for a refusal although final updates are on.
  const std::vector<C> cases = {
      {0, 0, 0, 0, 0, 1, 'n', 'n', ""},
      {1, 1, 0, 0, 0, 0, 'a', 'n', "E-Aut acc and Newton incompatible"},
      {0, 0, 0, 0, 1, 0, 'n', 'n', "E-Aut acc and low memory options incompatible"},
      {0, 0, 1, 0, 0, 1, 'n', 'n', "E-Aut acc and low memory options incompatible"},
      {0, 0, 0, 0, 0, 0, 'a', 'n', "E-Aut acc and NUD incompatible"},
      {0, 0, 0, 0, 0, 1, 'n', 'l', "E-Aut acc and SUP,SSL incompatible"},
  };
  for (const auto& c : cases) {
    krtest::reset_run_state();
    std::string err;
    const std::string out =
        krtest::capture([&] { fxcaa(c.newton, c.l7, c.interp, c.l9, c.l13, c.final_updates, c.sup, c.ssl, err); });
    EXPECT_EQ(err, c.err) << out;
  }
}

}  // namespace
