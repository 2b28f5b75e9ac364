// The program-options step: presets, selections at the prompt, opening the
// Command file from the command line or the prompt, and its failures.
#include <string>
#include <vector>

#include "../services/input_support.h"
#include "cmf_fixture.h"
#include "command_file/progopts.h"
#include "command_file/reader.h"
#include "kr_test.h"
#include "services/cmdline.h"
#include "services/debugopt.h"
#include "services/fio.h"
#include "services/settings.h"
#include "lifecycle/stop.h"
#include "services/units.h"
#include "tables/krcm.h"

namespace {

using namespace command_file;
using cftest::has_line;

// Runs the program-options step, fxcop, on scripted terminal answers and checks the captured
// screen text, the ProgramOptions fields and shared state such as krbas1, krdebg and fxchel. An
// answer string holds one reply per line; an empty line at the main prompt ends the selections.
// Failure comes back as a non-empty error string, so most tests look at it first. Because settings
// outlive a call, tests that loop over several runs reset the state before each one.
class ProgOpts : public krtest::RunTest {
 protected:
  krtest::TempDir dir;

  struct Run {
    ProgramOptions opt;
    std::string err, out;
  };
  // The step with the given answers at the terminal.
  Run run(const std::string& answers, const char* caller = "fx") {
    // The answers must be on disk before StdinFrom names the file, and "in" stays in scope until
    // the step has returned.
    krtest::write_file("answers.txt", answers);
    inputtest::StdinFrom in("answers.txt");
    Run r;
    r.out = krtest::capture([&] { fxcop(caller, r.opt, r.err); });
    return r;
  }
};

TEST_F(ProgOpts, CommandLineCmfOpensTheFileAndTheRunReadsIt) {
  krtest::write_file("base.cmf", "exo x ;\nfile input=base.har ;\n");
  // The file is preset through krbas1 and the answers are empty, so a step that still prompted
  // would meet the end of input and return an error.
  services::krbas1.clcmf = 1;
  services::krbas1.cmffn = "base.cmf";
  auto r = run("");
  ASSERT_EQ(r.err, "") << r.out;
  EXPECT_EQ(r.opt.cmf, 1);
  EXPECT_TRUE(services::fio::connected(r.opt.cmfunit));
  std::string desc;
  // A copy is passed, so the unit number the reader needs below stays as the step left it.
  int unit = r.opt.cmfunit;
  services::kruni2("desc", unit, desc, r.err);
  EXPECT_EQ(desc, "CMDFUN");
  EXPECT_EQ(r.out.find("Your selection >"), std::string::npos);  // no prompt
  EXPECT_EQ(krtest::count_of(r.out, "FENRO-GENERATED PROGRAM OPTIONS"), 1);  // the screen, once
  EXPECT_TRUE(has_line(r.out, "  (Taking inputs from a command file.)")) << r.out;
  int flag = 0;
  services::krcmdf(flag, r.err);
  EXPECT_EQ(flag, 1);
  // flag still holds 1 from the check above, so the 0 expected next must be written by this call.
  services::krrec(flag, r.err);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(r.opt.endflag1, 1);

  // The reader takes the file from the unit opened here.
  kr::Vec1<int> debg(services::kDebugSwitches, 0);
  std::string err;
  tables::krcm.reset();
  tables::kralcm('p', 1, 1, err);
  // Two passes over the same unit: this one, with 1 as third argument, sets ncmst and cmst(1),
  // which then size the 'd' allocation that the second pass fills. The allocation therefore has to
  // sit between the passes.
  fxrcmf(r.opt.cmfunit, tables::krcm, 1, debg, err);
  tables::kralcm('d', tables::krcm.ncmst, tables::krcm.cmst(1), err);
  krtest::capture([&] { fxrcmf(r.opt.cmfunit, tables::krcm, 0, debg, err); });
  ASSERT_EQ(err, "");
  // The stored text is not a copy of the file: "exo" is completed to "exogenous", blanks surround
  // "=", and the statements follow each other without a line break.
  EXPECT_EQ(std::string(tables::krcm.cmch.begin(), tables::krcm.cmch.end()), "exogenous x ;file input = base.har ;");
  EXPECT_FALSE(services::fio::connected(r.opt.cmfunit));  // closed after the storing pass
}

TEST_F(ProgOpts, MissingCommandFileEndsTheRun) {
  services::krbas1.clcmf = 1;
  services::krbas1.cmffn = "missing.cmf";
  auto r = run("");
  EXPECT_EQ(r.err, "E-Unable to open Command file");
  EXPECT_TRUE(has_line(r.out, "  **UNABLE TO OPEN FILE 'missing.cmf'.")) << r.out;
  EXPECT_TRUE(has_line(r.out, "   (ERROR RETURN FROM ROUTINE: FXCOP )"));
  services::krssil(0);
  services::krsrpt(0, 0);
  // The exit happens in a child process, so the test program survives krstop; the empty pattern
  // accepts whatever is written to stderr.
  EXPECT_EXIT(lifecycle::krstop(r.err), testing::ExitedWithCode(1), "");
}

TEST_F(ProgOpts, SelectionsAtThePrompt) {
  // Some codes take the next line as their value: "rqf" takes -3, "ssi" takes 4 and "nax" takes
  // "other". "CPU and more" shows that case and trailing words do not matter, and a leading "-"
  // deselects.
  auto r = run("CPU and more\n-nrp\nrqf\n-3\ncrw\nssi\n4\nm28\nnax\nother\n-eaa\n/\n?cr\n\n");
  ASSERT_EQ(r.err, "") << r.out;
  const ProgramOptions& o = r.opt;
  EXPECT_EQ(o.cpu, 1);
  EXPECT_EQ(o.reuse_pivots, 1);
  // The answer was -3, yet the field ends as 0.
  EXPECT_EQ(o.rqf, 0);
  EXPECT_EQ(o.subintervals, 4);
  EXPECT_EQ(o.ma48, 0);
  EXPECT_EQ(o.eaa, 'n');
  EXPECT_EQ(kr::rtrim(o.axs_name), "other");
  // The single answer "other" sets both the AXS and the AXT name.
  EXPECT_EQ(kr::rtrim(o.axt_name), "other");
  EXPECT_EQ(o.cmf, 0);
  // Without selections the letters are "wynn", as NoSelectionKeepsTheStartValues checks, so the
  // second and third have changed here.
  EXPECT_EQ(cftest::letters(fxchel), "wwwn");
  for (const char* l : {" Reporting CPU times", " Reusing pivots", " Default figures of accuracy changed",
                        " Check-on-read discrepancies generate warnings", " More than one subinterval",
                        " Will use MA28 routines to solve equations", " Names for AXS/T files changed",
                        " Not echoing all activity", "  There are several options related to how check-on-read",
                        "     CRF       Check-on-read discrepancies are fatal"})
    EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
}

// The "-->" marks of the screen follow the flag options: the start screen,
// then the screen redrawn by "/" after selections and deselections.
TEST_F(ProgOpts, ScreenMarksTheOptionsInEffect) {
  auto r = run("-iz1\nkz2\nnrp\nnir\n-nir\nnwe\nm28\nnwt\ncpu\n-cpu\n/\n\n");
  ASSERT_EQ(r.err, "") << r.out;
  std::vector<std::string> marked[2];
  // Starting at -1 skips text before the first heading; each heading then moves on to the next
  // screen, giving index 0 for the start screen and 1 for the redrawn one.
  int screen = -1;
  for (const auto& l : krtest::lines(r.out)) {
    if (l.find("FENRO-GENERATED PROGRAM OPTIONS") != std::string::npos) ++screen;
    if (screen < 0 || screen >= 2) continue;
    // Without this skip the legend would add a false code "ind", cut from "indicates".
    if (l.find("( --> indicates") != std::string::npos) continue;  // the legend
    // A line can carry several marks, so the search resumes after each hit; p + 4 steps over "-->
    // " and the next three characters are the code.
    for (auto p = l.find("--> "); p != std::string::npos; p = l.find("--> ", p + 1))
      marked[screen].push_back(l.substr(p + 4, 3));
  }
  ASSERT_EQ(screen, 1) << r.out;
  EXPECT_EQ(marked[0], std::vector<std::string>({"IZ1"})) << r.out;
  // The order is that of the screen, not of selection: kz2 was typed before nrp. NIR and CPU are
  // absent because each was selected and then deselected.
  EXPECT_EQ(marked[1], std::vector<std::string>({"NRP", "KZ2", "NWE", "M28", "NWT"})) << r.out;
  // The field is 1 while the IZ1 mark is gone, so 1 goes with not ignoring zero coefficients.
  EXPECT_EQ(r.opt.iz1, 1);
  EXPECT_EQ(r.opt.iterative_refinement, 1);
  EXPECT_EQ(r.opt.warn_equations, 0);
  for (const char* l : {" Not ignoring zero coefficients in step 1", " Doing iterative refinement",
                        " Warnings will not be given re how well equations are solved",
                        " Will use Newton's method to solve equations", " Not reporting CPU times"})
    EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
}

// "??" pages through the help; "n" at the second pause stops it.
TEST_F(ProgOpts, HelpForOneOptionOrForAll) {
  auto r = run("?cpu\n??\n\nn\n\n");
  ASSERT_EQ(r.err, "") << r.out;
  EXPECT_EQ(krtest::count_of(r.out, " CPU  Report CPU times "), 2) << r.out;  // "?cpu", then "??"
  EXPECT_EQ(krtest::count_of(r.out, " EAA  Echo all activity "), 1) << r.out;
  EXPECT_EQ(krtest::count_of(r.out, " NAX  Name AXS/T files "), 0) << r.out;
}

TEST_F(ProgOpts, NoSelectionKeepsTheStartValues) {
  auto r = run("\n");
  ASSERT_EQ(r.err, "");
  ProgramOptions start;
  EXPECT_EQ(r.opt.cmf, 0);
  EXPECT_EQ(r.opt.reuse_pivots, start.reuse_pivots);
  EXPECT_EQ(r.opt.iterative_refinement, 1);
  EXPECT_EQ(r.opt.page_width, 80);
  EXPECT_EQ(r.opt.page_length, 58);
  EXPECT_EQ(r.opt.ma48, 1);
  EXPECT_EQ(r.opt.warn_equations, 1);
  EXPECT_EQ(r.opt.eaa, ' ');
  EXPECT_EQ(cftest::letters(fxchel), "wynn");
}

TEST_F(ProgOpts, CommandFileChosenAtThePromptThatCannotBeOpened) {
  krtest::write_file("good.cmf", "exo x ;\n");
  // Refusing another name with "n" returns to the options prompt instead of failing the step, so
  // "cmf" can be tried again. No closing empty line is needed once a file has opened.
  auto r = run("cmf\nmissing.cmf\nn\ncmf\ngood.cmf\n");
  ASSERT_EQ(r.err, "") << r.out;
  EXPECT_TRUE(has_line(r.out, "  Do you wish to enter a different file name?    [Y/n]")) << r.out;
  EXPECT_TRUE(has_line(r.out, "   (Not attempting again to open the file.)"));
  EXPECT_TRUE(has_line(r.out, " Unable to open command file"));
  EXPECT_EQ(r.opt.cmf, 1);
  EXPECT_EQ(services::krbas1.cmffn, "good.cmf");
  EXPECT_TRUE(services::fio::connected(r.opt.cmfunit));
}

// Opening the Command file leaves the creation echo as it found it.
TEST_F(ProgOpts, CreationEchoKeptWhenTheCommandFileOpens) {
  krtest::write_file("good.cmf", "exo x ;\n");
  // Both values are tried, so a step that forced the echo either on or off would fail one round.
  for (int echo : {0, 1}) {
    SCOPED_TRACE(echo);
    krtest::reset_run_state();
    services::krseci(echo);
    auto r = run("cmf\ngood.cmf\n");
    ASSERT_EQ(r.err, "") << r.out;
    // -1 is neither echo value, so a match proves that kreci filled it in.
    int now = -1;
    services::kreci(now, r.err);
    EXPECT_EQ(now, echo);
  }
}

TEST_F(ProgOpts, RefusedCodes) {
  struct Case {
    const char* answers;
    const char* caller;
    int sti;
    const char* err;
    const char* line;
  };
  // At the terminal an invalid code only prints its message and the prompt returns, so err stays
  // empty. With stored input the same refusal ends the step. "nax" is refused for caller "pv",
  // though "fx" accepts it in SelectionsAtThePrompt.
  const std::vector<Case> cases = {
      {"-deb\n-cr\n\n", "fx", 0, "", "  Invalid option code"},
      {"nax\n\n", "pv", 0, "", "  Invalid option code"},
      {"xyz\n", "fx", 1, "E-Unexpected input in non-recovery mode", "  Invalid option code"},
      {"nse\n", "fx", 0, "E-Options NSC/NSE no longer available", "  %% The options NSC and NSE are no longer available."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    krtest::reset_run_state();
    // Clears the clsti set by a stored-input case, so that the next case reads the terminal again.
    services::krbas1.reset();
    Run r;
    if (c.sti) {
      inputtest::use_stored_input(c.answers);
      services::krbas1.clsti = 1;
      r.out = krtest::capture([&] { fxcop(c.caller, r.opt, r.err); });
    } else {
      r = run(c.answers, c.caller);
    }
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(has_line(r.out, c.line)) << r.out;
  }
  ProgramOptions o;
  std::string err;
  krtest::capture([&] { fxcop("xx", o, err); });
  EXPECT_EQ(err, "E-Unexpected CALLER");
}

// Basic options, the display sub-screen and the debug numbers chosen on the
// program-options screen.
TEST_F(ProgOpts, BasicDisplayAndDebugOptionsOnTheScreen) {
  // "dto" opens the sub-screen, where "dpw" takes 120, and the first empty line returns to the
  // program screen. After "deb", the line "3 7" switches on debug numbers 3 and 7.
  auto r = run("bpr\n-bat\ndto\ndpw\n120\n-dpn\nnel\n\ndeb\n2\n3 7\n\n");
  ASSERT_EQ(r.err, "") << r.out;
  for (const char* l : {" Brief prompts", " Not running in batch", " Display page width changed to 120",
                        " Debug options selected", "               DISPLAY/TERMINAL/TEXT FILE OPTIONS"})
    EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
  // The program screen again after the sub-screen.
  EXPECT_EQ(krtest::count_of(r.out, "FENRO-GENERATED PROGRAM OPTIONS"), 2) << r.out;
  EXPECT_EQ(r.opt.page_width, 120);
  EXPECT_EQ(r.opt.page_length, 58);
  EXPECT_EQ(r.opt.new_page_each, 1);
  EXPECT_EQ(r.opt.nel, 1);
  EXPECT_EQ(services::krdebg.debg(3), 1);
  EXPECT_EQ(services::krdebg.debg(7), 1);
  EXPECT_EQ(services::krdebg.debg(4), 0);
  // Starting from 1 makes the expected 0 evidence that krfprt reported the brief setting.
  int full = 1;
  services::krfprt(full, r.err);
  EXPECT_EQ(full, 0);  // brief prompts in effect after the step
}

// A basic option turned down in batch, help asked for a withdrawn option,
// and the end of the input at the prompt: each ends the step with an error.
TEST_F(ProgOpts, FailuresOnTheScreen) {
  struct Case {
    const char* answers;
    const char* err;
  };
  // Once "bat" is chosen, an invalid code is an error instead of a fresh prompt. The last two
  // cases lack the closing empty line, so the next read meets the end of the input.
  const std::vector<Case> cases = {
      {"bat\nxyz\n", "E-Unexpected input in non-recovery mode"},
      {"bat\nklgx\n-dro\n", "E-Unexpected input in non-recovery mode"},
      {"?nsc\n", "E-Options NSC/NSE no longer available"},
      {"cpu\n", "E--END OF FILE DURING READ"},
      {"?\n", "E--END OF FILE DURING READ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    krtest::reset_run_state();
    auto r = run(c.answers);
    EXPECT_EQ(r.err, c.err) << r.out;
    EXPECT_TRUE(has_line(r.out, "   (ERROR RETURN FROM ROUTINE: FXCOP )")) << r.out;
  }
}

TEST_F(ProgOpts, FileFlagsClearedAtTheStart) {
  // Two words are set first, so that the clearing has something to undo.
  fxlg1.w[kLgDisplay] = 1;
  fxlg1.w[kLgEn] = 1;
  fxipfl();
  // The flag words are counted from 1 to kLgWords inclusive; element 0 is not checked.
  for (int i = 1; i <= kLgWords; ++i) EXPECT_EQ(fxlg1.w[std::size_t(i)], 0);
}

}  // namespace
