// The simulation branch of the passes, run in process on small tables: the
// start of the subinterval, the complementarity runs and their subtotals,
// the debug listing of sets and maps, the steps of a pass, the redo rule,
// the closing checks and the solver's reports at the end of a run.
#include <cmath>
#include <string>
#include <vector>

#include "command_file/optstmts.h"
#include "command_file/progopts.h"
#include "driver/complementarity.h"
#include "driver/newton.h"
#include "driver/passes.h"
#include "driver/shocks.h"
#include "driver/simpass.h"
// After the driver headers: the test framework brings the signal names.
#include "bcv_fixture.h"
#include "header_array/ha_write2d.h"
#include "header_array/model_sets.h"
#include "header_array/model_vars.h"
#include "kr_test.h"
#include "run_files/nondata.h"
#include "services/fio.h"
#include "services/debugopt.h"
#include "tables/fxmnz.h"
#include "tables/memory.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace {

using driver::Exit;
using driver::fxmain;
using driver::fxpass;
using driver::simpass;
using enum run_files::Fxun1Word;
using enum command_file::Fxlg1Word;
using enum services::DebugSwitch;

// A second case within a test starts from the start-of-run state.
void reset_all() { krtest::reset_run_state(); }

// Fixture for the tests of the simulation branch. The driver keeps its state in global tables
// (fxmain, fxpass, simpass and the tables:: structures), so a test sets the words it needs, calls
// one driver step through run, and then reads the results back from the same globals.
class SimPass : public krtest::RunTest {
 protected:

  // Runs f, returning how it ended; out receives the terminal output.
  Exit run(const std::function<Exit()>& f, std::string& out) {
    // The result travels out of the capture through e, because the lambda handed to capture
    // returns nothing. On every call out is replaced, not appended to, so after a second run the
    // checks see the text of that run alone.
    Exit e = Exit::none;
    out = krtest::capture([&] { e = f(); });
    return e;
  }

  // Both flags go on together, since a simulation here is one of a model with equations. Tests
  // that loop over cases must call this after reset_all, not before it, or the start-of-run state
  // would replace the flags.
  static void simulation() {
    fxmain.flags.simulation = true;
    fxmain.flags.equations = true;
  }
};

// Compares whole lines, so leading blanks and final punctuation count. Where a line holds a number
// or wording that should not be pinned down, the tests use krtest::has, which looks for a fragment
// anywhere in the output.
bool has_line(const std::string& out, const std::string& line) {
  for (const std::string& l : krtest::lines(out))
    if (l == line) return true;
  return false;
}

}  // namespace

TEST_F(SimPass, SubintervalMessageFractionsAndRewind) {
  struct Case {
    int subintervals, aa;
    double end_before;   // end as the run set-up left it
    bool debug74, eq_without_sim;
    bool message;
    double start, length, end;
    int subintervals_after, rewind;
  };
  // Two ends on either side of the rounding limit 1 - 2^-21. With near_one, about 0.99999976, the
  // end is taken as 1.0 and one subinterval is enough. With below, about 0.99999905, the end stays
  // as it is and the subinterval count goes from 1 to 2.
  const double near_one = 1.0 - std::ldexp(1.0, -22);  // above 1 - 2^-21
  const double below = 1.0 - std::ldexp(1.0, -20);
  // Without automatic accuracy the length is 1 divided by the count, so 4 subintervals give 0.25,
  // and a single one prints no message. With it the prepared length is kept and the message
  // appears even for one subinterval. Rewind is 1 just in the automatic accuracy rows that have
  // neither the debug switch nor equations without a simulation.
  const std::vector<Case> cases = {
      {1, 0, 1.0, false, false, false, 0.0, 1.0, 1.0, 1, 0},
      {4, 0, 1.0, false, false, true, 0.0, 0.25, 0.25, 4, 0},
      {2, 1, 0.5, false, false, true, 0.0, 0.5, 0.5, 2, 1},
      {1, 1, near_one, false, false, true, 0.0, near_one, 1.0, 1, 1},
      {1, 1, below, false, false, true, 0.0, below, below, 2, 1},
      {2, 1, 0.5, true, false, true, 0.0, 0.5, 0.5, 2, 0},
      {2, 1, 0.5, false, true, true, 0.0, 0.5, 0.5, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subintervals * 100 + c.aa * 10 + (c.debug74 ? 1 : 0));
    reset_all();
    fxpass.ksint = fxpass.nsbeg = 1;
    fxmain.sm.subintervals = c.subintervals;
    fxmain.sm.automatic_accuracy = c.aa;
    fxmain.sub_start = 0.0;
    // The start is 0, so under automatic accuracy the length must equal the end that the set-up
    // left. In the other rows the full length 1.0 goes in and the call has to divide it.
    fxmain.sub_length = c.aa ? c.end_before : 1.0;
    fxmain.sub_end = c.end_before;
    if (c.eq_without_sim) fxmain.flags.equations = true;
    if (c.debug74) services::krdebg.debg(kDebugNoAccuracyEwk) = 1;
    std::string out;
    EXPECT_EQ(run([] { return driver::subinterval_start(driver::ProgramEntry{}); }, out), Exit::none);
    EXPECT_EQ(has_line(out, "  +++>  Beginning subinterval number 1."), c.message) << out;
    EXPECT_EQ(fxmain.sub_start, c.start);
    EXPECT_EQ(fxmain.sub_length, c.length);
    EXPECT_EQ(fxmain.sub_end, c.end);
    EXPECT_EQ(fxmain.sm.subintervals, c.subintervals_after);
    EXPECT_EQ(simpass.ewk_rewind, c.rewind);
  }
}

// The program's routine for a shared updated-coefficient store is called
// once at the start of a subinterval, only when the coefficients share
// memory, and an error it sets ends the set-up.
TEST_F(SimPass, SharedCoefficientStoreCallsTheProgramsRoutine) {
  struct Case {
    int coefshare;
    bool fails;
    int calls;
    Exit exit;
  };
  // The first two rows differ in coefshare alone, which shows that this word decides whether the
  // routine is called. The third makes the routine fail: it is still called once, and its error
  // text turns the result into Exit::callee.
  for (const Case& c : {Case{0, false, 0, Exit::none}, Case{1, false, 1, Exit::none}, Case{1, true, 1, Exit::callee}}) {
    SCOPED_TRACE(c.coefshare * 10 + (c.fails ? 1 : 0));
    reset_all();
    fxpass.ksint = fxpass.nsbeg = 1;
    fxmain.sm.subintervals = 1;
    tables::fxtpri.runtcs = true;
    tables::fxmemwf.coefshare = c.coefshare;
    int calls = 0;
    driver::ProgramEntry entry;
    // The routine reports failure by filling err rather than by a return value. It captures calls
    // and c by reference, which holds because entry is built and used within one turn of the loop.
    entry.ssdauc = [&](std::string& err) {
      ++calls;
      if (c.fails) err = "E-Store not shared";
    };
    std::string out;
    EXPECT_EQ(run([&] { return driver::subinterval_start(entry); }, out), c.exit);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(SimPass, ComplementarityRunsCarryTheSubtotalsOfTheirRun) {
  struct Case {
    int subtotals_on_approx;  // /cplog8/
    int approx_nsubto, accurate_nsubto;
  };
  // The two subtotals belong to exactly one of the two runs. With the word at 0 the approximate
  // run has 0 and the accurate run gets the 2 back; with 1 the approximate run has 2 and the
  // accurate run drops to 0.
  for (const Case& c : {Case{0, 0, 2}, Case{1, 2, 0}}) {
    SCOPED_TRACE(c.subtotals_on_approx);
    reset_all();
    simulation();
    fxmain.ax.NUMCP = 1;
    fxmain.sm.method = "gragg ";
    fxmain.sm.NMSTSL = 3;
    fxmain.sm.step_counts = kr::Vec1<int>(3, 0);
    // The approximate run takes as many Euler steps as all the user's step counts together: 2 + 4
    // + 6 = 12, the number expected in the message below.
    fxmain.sm.step_counts(1) = 2;
    fxmain.sm.step_counts(2) = 4;
    fxmain.sm.step_counts(3) = 6;
    fxmain.outer_loops = 4;
    fxmain.nsubto = 2;
    fxmain.ro.cp_subtotals_approx = c.subtotals_on_approx;
    // Both words start at 1 so that a 0 afterwards proves the step cleared them. The approximate
    // run is checked through kLgPn and the accurate run through kLgEn, each following whether that
    // run has subtotals.
    command_file::fxlg1.w[kLgPn] = command_file::fxlg1.w[kLgEn] = 1;
    fxpass.ksint = fxpass.nsbeg = 1;
    std::string out;
    // The approximate run first.
    EXPECT_EQ(run([] { return driver::subinterval_start(driver::ProgramEntry{}); }, out), Exit::none) << fxmain.err;
    EXPECT_TRUE(has_line(out, "  ===> Beginning approximate complementarity run (12-step Euler).")) << out;
    EXPECT_EQ(simpass.cplog1[2], 1);
    EXPECT_EQ(simpass.cplog1[1], 0);
    EXPECT_EQ(simpass.cplog2, 1);
    EXPECT_EQ(fxmain.sm.method, "euler ");
    EXPECT_EQ(fxmain.outer_loops, 1);
    EXPECT_EQ(fxmain.nsubto, c.approx_nsubto);
    EXPECT_EQ(tables::pvinc5.NSUBTO, c.approx_nsubto);
    EXPECT_EQ(command_file::fxlg1.w[kLgPn], c.approx_nsubto > 0 ? 1 : 0);
    // The user's settings are kept for the accurate run.
    EXPECT_EQ(driver::cpch1.method, "gragg ");
    // The working values have by now been changed to a one-loop Euler run, so these copies are
    // where the user's method and number of solutions survive. The count of 3 matches the three
    // step counts set above.
    EXPECT_EQ(driver::cpin1.nmstsl, 3);
    // Then the accurate one.
    EXPECT_EQ(run([] { return driver::subinterval_start(driver::ProgramEntry{}); }, out), Exit::none);
    // The second call is the same as the first and there is no reset between them: it finds
    // cplog1[2] set by the approximate run and moves on to the accurate one. A reset here would
    // start another approximate run.
    EXPECT_EQ(simpass.cplog1[2], 0);
    EXPECT_EQ(simpass.cplog1[1], 1);
    EXPECT_EQ(fxmain.nsubto, c.accurate_nsubto);
    EXPECT_EQ(command_file::fxlg1.w[kLgEn], c.accurate_nsubto > 0 ? 1 : 0);
  }
}

TEST_F(SimPass, ApproximateRunWithoutRedoUnderDebug182) {
  simulation();
  fxmain.ax.NUMCP = 1;
  fxmain.sm.method = "euler ";
  fxmain.sm.step_counts = kr::Vec1<int>(1, 4);
  // This switch turns the redo rule off: the approximate run starts with cplog2 at 0, and entries
  // 2 and 3 of cpdbl2 are cleared from 0.5 and 0.75. Entry 1 is not touched, which the next checks
  // rely on.
  services::krdebg.debg(kDebugZeroCpdbl2) = 1;
  simpass.cpdbl2 = {0.0, 0.5, 0.5, 0.75};
  std::string out;
  EXPECT_EQ(run([] { return driver::subinterval_start(driver::ProgramEntry{}); }, out), Exit::none);
  EXPECT_EQ(simpass.cplog2, 0);
  EXPECT_EQ(simpass.cpdbl2[2], 0.0);
  EXPECT_EQ(simpass.cpdbl2[3], 0.0);
  // Without the redo rule the cycle start leaves the fractions alone.
  fxpass.steps = 4;
  // With 4 steps a step covers 1/4 = 0.25 of the run. While cplog2 is 0 the old 0.5 must stay;
  // once cplog2 is 1 the same call writes 0.25 to both cpdbl2[1] and cpdbl3.
  driver::cycle_start();
  EXPECT_EQ(simpass.cpdbl2[1], 0.5);
  simpass.cplog2 = 1;
  driver::cycle_start();
  EXPECT_EQ(simpass.cpdbl2[1], 0.25);
  EXPECT_EQ(simpass.cpdbl3, 0.25);
}

namespace {

// Two sets A (a1, a2) and B (a1, a2, b3) with their elements known, and A
// a subset of B.
void two_sets() {
  // The tables count from 1. Element names of all sets lie end to end in stel, and elad gives the
  // place of a set's first one: A has 2 names from place 1, so B starts at 3 and its 3 names end
  // at place 5, the value of TPSTEL.
  auto& t = tables::pvinc5;
  t.NUMST = t.MMNST = 2;
  t.ssz = kr::Vec1<int>(2, 0);
  t.ssz(1) = 2;
  t.ssz(2) = 3;
  t.stelst = kr::Vec1<char>(2, 'k');
  t.stnm = kr::Vec1<std::string>(2, std::string(12, ' '));
  t.stnm(1) = "A";
  t.stnm(2) = "B";
  t.elad = kr::Vec1<int>(2, 0);
  t.elad(1) = 1;
  t.elad(2) = 3;
  auto& el = tables::pvinc3;
  el.TPSTEL = 5;
  el.stel = kr::Vec1<std::string>(5, "");
  const char* names[] = {"a1", "a2", "a1", "a2", "b3"};
  for (int k = 1; k <= 5; ++k) el.stel(k) = names[k - 1];
  t.NUMSS = t.MMNSS = 1;
  // Set 1 is the subset and set 2 the larger set. The map in ssmp begins at place 1 and gives, for
  // each element of A, its position within B, not its place in stel: a1 is 1 and a2 is 2.
  t.ssltsn = kr::Vec1<int>(1, 1);
  t.ssbgsn = kr::Vec1<int>(1, 2);
  t.ssmpst = kr::Vec1<int>(2, 1);
  tables::pvinc6.ssmp = kr::Vec1<int>(2, 0);
  tables::pvinc6.ssmp(1) = 1;
  tables::pvinc6.ssmp(2) = 2;
  tables::fxtpsi.tpssmp = 2;
}

}  // namespace

TEST_F(SimPass, DebugListingOfSetsAndMaps) {
  two_sets();
  std::string out;
  // Off without the switch, and off while FSTPAS is clear.
  fxpass.fstpas = 1;
  EXPECT_EQ(run(driver::debug_listing, out), Exit::none);
  EXPECT_EQ(out, "");
  // The switch and fstpas are tried one at a time before both are on, so that each is shown to
  // suppress the listing by itself.
  services::krdebg.debg(kDebugSetCounts) = 1;
  fxpass.fstpas = 0;
  EXPECT_EQ(run(driver::debug_listing, out), Exit::none);
  EXPECT_EQ(out, "");
  fxpass.fstpas = 1;
  EXPECT_EQ(run(driver::debug_listing, out), Exit::none) << fxmain.err;
  const std::vector<std::string> expected = {
      "  NUMST=2, NUMSS=1",        "  TPSTEL=5, NSSMP=2",
      " I=1, STNM(I)=\"A\", ELAD(I)=1", " J=1, STEL(TMPI1)=\"a1\"",
      " J=2, STEL(TMPI1)=\"a2\"",     " I=2, STNM(I)=\"B\", ELAD(I)=3",
      " J=1, STEL(TMPI1)=\"a1\"",     " J=2, STEL(TMPI1)=\"a2\"",
      " J=3, STEL(TMPI1)=\"b3\"",     " Subset mapping from A to B",
      " This is subset mapping 1. SSMPST=1", " J=1, SSMP(TMPI1)=1",
      " J=2, SSMP(TMPI1)=2",
  };
  EXPECT_EQ(krtest::lines(out), expected) << out;

  // An element address past the element names is never used.
  tables::pvinc5.elad(2) = 4;
  // With B starting at 4 its three names would need places 4, 5 and 6, while the table ends at 5.
  // The call must stop with an internal error instead of reading the sixth name.
  EXPECT_EQ(run(driver::debug_listing, out), Exit::internal);
  EXPECT_EQ(fxmain.err, "E-Unexpected ELAD");
}

TEST_F(SimPass, SubtotalsRefusedWithReusedFilesAndNewton) {
  struct Case {
    int nsubto, usoebc, newton;
    Exit exit;
    const char* error;
  };
  // The third row has both conflicts, and the one about reused files is the one reported, so that
  // check comes first. The fourth row shows that reused files and Newton's method are accepted
  // together when there are no subtotals.
  const std::vector<Case> cases = {
      {1, 1, 0, Exit::own, "E-Subtotals and reusing old Eq file not compatible"},
      {1, 0, 1, Exit::own, "E-Subtotals and Newton's method not compatible"},
      {1, 1, 1, Exit::own, "E-Subtotals and reusing old Eq file not compatible"},
      {0, 1, 1, Exit::none, ""},
      {1, 0, 0, Exit::none, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nsubto * 100 + c.usoebc * 10 + c.newton);
    reset_all();
    tables::pvinc5.NSUBTO = c.nsubto;
    fxmain.files.usoebc = c.usoebc;
    fxmain.opt.nwt = c.newton;
    fxpass.kstepa = 1;
    int kept = 1;
    std::string out;
    EXPECT_EQ(run([&] { return driver::simulation_steps(false, kept); }, out), c.exit);
    EXPECT_EQ(fxmain.err, c.error);
  }
}

TEST_F(SimPass, NewtonVariableComputedWhenItsErrorsAreReported) {
  auto& p1 = tables::pvinc1;
  p1.NUMVC = 2;
  // The mark x is neither y nor n, so a variable that the step did not touch can be told from one
  // it decided about. In the same way NewtErr starts at 7 so that the cleared third entry shows.
  p1.smnd = kr::Vec1<char>(2, 'x');
  fxmain.newton_found = 1;
  fxmain.newton_var = 2;
  tables::pvinc5.NewtErr = kr::Vec1<float>(3, 7.0f);
  fxpass.ksint = fxpass.kmstsl = fxpass.kstepa = 1;
  int kept = 1;
  std::string out;
  // Reported at the start (newtrptlog word 1 is on from the start).
  EXPECT_EQ(run([&] { return driver::simulation_steps(false, kept); }, out), Exit::none) << fxmain.err;
  EXPECT_EQ(simpass.delnewtl[2], 1);
  EXPECT_EQ(p1.smnd(2), 'y');
  EXPECT_EQ(p1.smnd(1), 'x');
  EXPECT_EQ(tables::pvinc5.NewtErr(3), 0.0f);
  // Not in the second pass.
  fxpass.kstepa = 2;
  EXPECT_EQ(run([&] { return driver::simulation_steps(false, kept); }, out), Exit::none);
  EXPECT_EQ(simpass.delnewtl[2], 0);
  EXPECT_EQ(p1.smnd(2), 'n');
  // At all stages.
  command_file::newtrptlog.w[4] = 1;
  // The pass number is still 2 here, so the change from n back to y comes from the switch just set
  // and not from the pass.
  EXPECT_EQ(run([&] { return driver::simulation_steps(false, kept); }, out), Exit::none);
  EXPECT_EQ(p1.smnd(2), 'y');
  // A variable number outside the table is left alone.
  fxmain.newton_var = 3;
  // The table holds 2 variables and newton_var is now 3. The step must check the number before it
  // marks anything, since the mark would fall outside smnd.
  EXPECT_EQ(run([&] { return driver::simulation_steps(false, kept); }, out), Exit::none);
}

TEST_F(SimPass, ComplementarityFirstPassComputesTheCondensedVariablesThatMove) {
  auto& p1 = tables::pvinc1;
  p1.NUMVC = 4;
  p1.smnd = kr::Vec1<char>(4, 'x');
  p1.vcstat = kr::Vec1<char>(4, 'c');
  p1.vcstat(2) = 'o';
  // Condensed variables 1..3: all exogenous unshocked, one endogenous, all
  // exogenous but shocked.
  p1.cvcncp = kr::Vec1<int>(3, 3);
  p1.excmp = kr::Vec1<int>(3, 3);
  p1.excmp(2) = 2;
  p1.shcomp = kr::Vec1<int>(3, 0);
  p1.shcomp(3) = 1;
  fxmain.ax.NUMCP = 1;
  simpass.cplog1[1] = 1;
  fxpass.kstepa = fxpass.kmstsl = fxpass.ksint = 1;
  fxpass.fstpas = 1;
  int kept = 1;
  std::string out;
  EXPECT_EQ(run([&] { return driver::simulation_steps(false, kept); }, out), Exit::none) << fxmain.err;
  EXPECT_EQ(std::string(p1.smnd.begin(), p1.smnd.end()), "nnyy");
  // The step sets kept to 0 when it rewrites the marks. The caller sets it to 1 beforehand, and in
  // the second pass, where the marks are left alone, it stays 1.
  EXPECT_EQ(kept, 0);
  // Only in the first pass of the first cycle.
  p1.smnd = kr::Vec1<char>(4, 'x');
  kept = 1;
  fxpass.kstepa = 2;
  EXPECT_EQ(run([&] { return driver::simulation_steps(false, kept); }, out), Exit::none);
  EXPECT_EQ(p1.smnd(1), 'x');
  EXPECT_EQ(kept, 1);
  // A condensed variable beyond the condensed tables is refused.
  fxpass.kstepa = 1;
  // Variable 2 now takes a condensed number too, which makes variable 4 the fourth condensed
  // variable, while the condensed tables hold three entries. The lookup has to be refused before
  // it reads past them.
  p1.vcstat(2) = 'c';
  EXPECT_EQ(run([&] { return driver::simulation_steps(false, kept); }, out), Exit::internal);
  EXPECT_EQ(fxmain.err, "E-Unexpected condensed variable");
}

TEST_F(SimPass, RedoMessageAndPassSwitches) {
  simpass.cplog2 = 1;
  simpass.cpdbl2 = {0.0, 0.25, 0.5, 0.75};
  // Entry 1 is on beforehand and entry 2 off. After the pass the two have changed places, so the
  // checks catch both a word not passed on and one not cleared.
  simpass.cplog9 = {0, 1, 0};
  fxpass.kstepa = 2;
  int kept = 1;
  std::string out;
  EXPECT_EQ(run([&] { return driver::simulation_steps(false, kept); }, out), Exit::none);
  EXPECT_TRUE(krtest::has(out, "Have completed")) << out;
  EXPECT_TRUE(krtest::has(out, "If do not redo this next step, will have done")) << out;
  EXPECT_TRUE(krtest::has(out, "by the end of this next step.")) << out;
  EXPECT_EQ(simpass.cplog9[2], 1);
  EXPECT_EQ(simpass.cplog9[1], 0);
  // No message in the first pass.
  fxpass.kstepa = 1;
  EXPECT_EQ(run([&] { return driver::simulation_steps(false, kept); }, out), Exit::none);
  EXPECT_EQ(out, "");
}

TEST_F(SimPass, RedoRuleEndsTheCycle) {
  bool due = false;
  // Without the redo rule: the passes of the cycle.
  fxpass.counter = 1;
  fxpass.npass = 2;
  // The counter is compared with npass: after pass 1 of 2 another is due, and after pass 2 the
  // cycle ends.
  EXPECT_EQ(driver::next_pass_due(due), Exit::none);
  EXPECT_TRUE(due);
  fxpass.counter = 2;
  EXPECT_EQ(driver::next_pass_due(due), Exit::none);
  EXPECT_FALSE(due);
  // With it: while the approximate run has not reached the end.
  simpass.cplog2 = 1;
  fxpass.npass_copy = 2;
  fxpass.xpass = 1;
  fxpass.counter = 2;
  // The counter has reached the 2 planned passes but the run has covered just 0.25, so the plan
  // grows to 3 and xpass is cleared. At counter 3 with 0.5 covered it grows again, to 4.
  simpass.cpdbl2[2] = 0.25;
  EXPECT_EQ(driver::next_pass_due(due), Exit::none);
  EXPECT_TRUE(due);
  EXPECT_EQ(fxpass.npass_copy, 3);
  EXPECT_EQ(fxpass.xpass, 0);
  fxpass.counter = 3;
  simpass.cpdbl2[2] = 0.5;
  EXPECT_EQ(driver::next_pass_due(due), Exit::none);
  EXPECT_TRUE(due);
  EXPECT_EQ(fxpass.npass_copy, 4);
  // The counter is 3 and the plan is 4, so a pass would still be left by count. The cycle ends all
  // the same, because under the redo rule the covered fraction decides.
  simpass.cpdbl2[2] = 1.0;
  EXPECT_EQ(driver::next_pass_due(due), Exit::none);
  EXPECT_FALSE(due);
  // A pass that leaves the run where it was stops it.
  simpass.done_seen = -1.0;
  simpass.cpdbl2[2] = 0.5;
  EXPECT_EQ(driver::next_pass_due(due), Exit::none);
  EXPECT_EQ(driver::next_pass_due(due), Exit::internal);
  EXPECT_EQ(fxmain.err, "E-Approximate run does not move on");
}

TEST_F(SimPass, FirstMainPassChecksOfAModelWithEquations) {
  struct Case {
    bool equations, simulation;
    int szendn, shdone, word13;
    Exit exit;
    const char* error;
  };
  // A model without equations is not checked at all. With equations szendn must be set, simulation
  // or not. A simulation also needs shdone or word 13, and either one is enough; without a
  // simulation both may be 0.
  const std::vector<Case> cases = {
      {false, false, 0, 0, 0, Exit::none, ""},
      {true, false, 0, 0, 0, Exit::internal, "E-Expect SZENDN  true"},
      {true, true, 0, 1, 1, Exit::internal, "E-Expect SZENDN  true"},
      {true, true, 1, 0, 0, Exit::internal, "E-Expect SHDONE true"},
      {true, true, 1, 0, 1, Exit::none, ""},
      {true, true, 1, 1, 0, Exit::none, ""},
      {true, false, 1, 0, 0, Exit::none, ""},
  };
  for (const Case& c : cases) {
    reset_all();
    fxmain.flags.equations = c.equations;
    fxmain.flags.simulation = c.simulation;
    simpass.szendn = c.szendn;
    simpass.shdone = c.shdone;
    simpass.fxpf1_13 = c.word13;
    EXPECT_EQ(driver::simulation_checks(), c.exit);
    EXPECT_EQ(fxmain.err, c.error);
  }
}

TEST_F(SimPass, CompressionsAdviceOnlyAbove150Seconds) {
  std::string out;
  simpass.cpu_known = 1;
  // The limit itself gives no advice, so the comparison is strict. The next value, 150.5, is exact
  // in binary, which keeps the printed 150.50000 free of rounding.
  simpass.compress_seconds = 150.0f;
  EXPECT_EQ(run(driver::solver_advice, out), Exit::none);
  EXPECT_EQ(out, "");
  simpass.compress_seconds = 150.5f;
  EXPECT_EQ(run(driver::solver_advice, out), Exit::none);
  EXPECT_TRUE(has_line(out, "  Total CPU time for compressions in MA48A was about 150.50000 seconds.")) << out;
  EXPECT_TRUE(has_line(out, "   You might like to consider not allowing compressions")) << out;
  EXPECT_TRUE(has_line(out, "    {though larger values of MMNZ may then be needed).")) << out;
  EXPECT_TRUE(has_line(out, "   [See the section in KRD-5 about compressions in MA48.]")) << out;
  // Without a simulation nothing about the matrix sizes.
  EXPECT_FALSE(krtest::has(out, "MMNZ=")) << out;
  // No CPU times: no advice.
  simpass.cpu_known = 0;
  EXPECT_EQ(run(driver::solver_advice, out), Exit::none);
  EXPECT_EQ(out, "");
}

TEST_F(SimPass, MatrixSizeAdviceOfASimulation) {
  struct Case {
    int ma48;
    const char* compress;
    int reallocations;
    float seconds;
    int cpu_known, debug178;
    const char* sizes;
    bool reset_line, advice, added;
  };
  // The advice follows the count of reallocations, and the sentence on added time has its own
  // conditions. Without the debug switch 200 seconds is too little and 250 enough; with it 0.5 is
  // enough but 0 is not. The last row repeats the 250 seconds with CPU times unknown: the advice
  // stays and the time is dropped.
  const std::vector<Case> cases = {
      {1, "no ", 0, 0.0f, 1, 0, "    MMNZ=100, MMNZ1=200, MMNZ2=300.)", false, false, false},
      {0, "yes", 0, 0.0f, 1, 0, "    MMNZ=100, MMNZ1=200, MMNZ2=200.)", true, false, false},
      {1, "no ", 2, 0.0f, 1, 1, "    MMNZ=100, MMNZ1=200, MMNZ2=300.)", false, true, false},
      {1, "no ", 2, 0.5f, 1, 1, "    MMNZ=100, MMNZ1=200, MMNZ2=300.)", false, true, true},
      {1, "no ", 2, 200.0f, 1, 0, "    MMNZ=100, MMNZ1=200, MMNZ2=300.)", false, true, false},
      {1, "no ", 2, 250.0f, 1, 0, "    MMNZ=100, MMNZ1=200, MMNZ2=300.)", false, true, true},
      {1, "no ", 2, 250.0f, 0, 0, "    MMNZ=100, MMNZ1=200, MMNZ2=300.)", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.compress) + std::to_string(c.reallocations) + " " + std::to_string(c.seconds));
    reset_all();
    simulation();
    fxmain.opt.ma48 = c.ma48;
    tables::fxma48.compress = c.compress;
    // Entry 0 is a filler, as the sizes are read from entries 1 to 3. Distinct values show which
    // entry is printed: the second row expects 200 for MMNZ2, the value of entry 2, where the
    // others expect 300 from entry 3.
    simpass.dxnz2 = {0, 100, 200, 300};
    simpass.reallocations = c.reallocations;
    simpass.realloc_seconds = c.seconds;
    simpass.cpu_known = c.cpu_known;
    services::krdebg.debg(kDebugReallocTime) = c.debug178;
    std::string out;
    EXPECT_EQ(run(driver::solver_advice, out), Exit::none) << fxmain.err;
    EXPECT_TRUE(has_line(out, "  (Minimum values for successful completion seem to be:")) << out;
    EXPECT_TRUE(has_line(out, c.sizes)) << out;
    EXPECT_EQ(has_line(out, "   (But if you reset these parameters,"), c.reset_line) << out;
    EXPECT_EQ(krtest::has(out, "ADVICE. During this run MMNZ,MMNZ1 were"), c.advice) << out;
    EXPECT_EQ(krtest::has(out, "These reallocations added about"), c.added) << out;
    if (c.advice) {
      EXPECT_TRUE(has_line(out, "       reallocated 2 times. This may have")) << out;
      EXPECT_TRUE(has_line(out, "     statement of the form \"start with mmnz = <value> ;\"")) << out;
      EXPECT_TRUE(has_line(out, "   [Be guided by the minimum values shown just above.]")) << out;
    }
  }
}

TEST_F(SimPass, StructurallySingularStopsTheRun) {
  std::string out;
  EXPECT_EQ(run(driver::singular_check, out), Exit::none);
  EXPECT_EQ(out, "");
  // The explanation is printed before the run ends with the program's own error, so both the text
  // and the error are checked after one call.
  simpass.orsng = 1;
  EXPECT_EQ(run(driver::singular_check, out), Exit::own);
  EXPECT_EQ(fxmain.err, "E-LHS Structurally Singular");
  for (const char* line : {"  %% LHS Matrix was structurally singular and have",
                           "    modified one or more equations in order to solve the model.",
                           "   [See section 15.2 of KRD-3.]", "   Check the LOG file to see the details.",
                           "   Keep this in mind when looking at the simulation", "    results and updated data."})
    EXPECT_TRUE(has_line(out, line)) << line << "\n" << out;
}

TEST_F(SimPass, FailedShockCheckReportedAtTheEnd) {
  std::string out;
  EXPECT_EQ(run(driver::shock_report, out), Exit::none);
  EXPECT_EQ(out, "");
  auto& c = driver::shsolcheck;
  c.failed = 1;
  c.size = 2.5f;
  c.count = 3;
  // The stored lines are printed with a blank in front, which is why the expected texts below
  // begin with one. The empty second line must not stop the third from being shown.
  c.lines = {"First line", "", "Third line", "", ""};
  EXPECT_EQ(run(driver::shock_report, out), Exit::internal);
  EXPECT_EQ(fxmain.err, "E-Shock/Solution check problem");
  for (const char* line : {" First line", " Third line", " There were a total of 3 such errors during the run.",
                           " The information above relates to the first of these.",
                           " Sorry, the above probably indicates a bug in this program."})
    EXPECT_TRUE(has_line(out, line)) << line << "\n" << out;
  EXPECT_TRUE(krtest::has(out, "[Size of error is")) << out;
  // One error: no total.
  fxmain.err.clear();
  // The sentence with the total is for counts above 1. The check still ends the run with an
  // internal error for a single one.
  c.count = 1;
  EXPECT_EQ(run(driver::shock_report, out), Exit::internal);
  EXPECT_FALSE(krtest::has(out, "There were a total of")) << out;
}

TEST_F(SimPass, BcvReadBackOnlyWithReusedFilesBeforeTheSizing) {
  bool taken = true;
  std::string out;
  // Not asked for.
  fxpass.kstepa = fxpass.kmstsl = 1;
  EXPECT_EQ(run([&] { return driver::bcv_read_back(true, taken); }, out), Exit::none);
  EXPECT_FALSE(taken);
  // Asked for, but the sizing has run: the pass still skips the sequencers.
  fxmain.files.usoebc = 1;
  // No BCV file is written in this test. The call must still report taken, since that word tells
  // the caller to skip the sequencers whether or not anything was read.
  tables::fxprei.didpre = true;
  EXPECT_EQ(run([&] { return driver::bcv_read_back(false, taken); }, out), Exit::none);
  EXPECT_TRUE(taken);
  // Later passes run as usual.
  fxpass.kstepa = 2;
  EXPECT_EQ(run([&] { return driver::bcv_read_back(false, taken); }, out), Exit::none);
  EXPECT_FALSE(taken);
}

TEST_F(SimPass, NothingAtTheEndOfACycleWithoutASimulation) {
  std::string out;
  EXPECT_EQ(run(driver::cycle_shock_check, out), Exit::none);
  simulation();
  // Even in a simulation the check passes silently when extrnd is set, so this covers a second way
  // out besides the missing simulation.
  fxpass.extrnd = 1;
  EXPECT_EQ(run(driver::cycle_shock_check, out), Exit::none);
  EXPECT_EQ(out, "");
  // Reused files are sized only when asked for.
  EXPECT_EQ(run([] { return driver::reused_files_sizing(driver::ProgramEntry{}, 0, 0); }, out), Exit::none);
}

namespace {

// The model's set tables before the read-back: nsets sets and nsubsets
// subsets, with room for no more.
void model_tables(int nsets, int nsubsets) {
  // One error text serves all four allocations and is checked once at the end. A failed ASSERT
  // leaves only this helper, not the test that called it, and the counts below would then stay
  // unset.
  std::string err;
  tables::allst('p', nsets, err);
  tables::allss('p', nsubsets, err);
  tables::allssm('p', 1, err);
  tables::allel('p', 1, err);
  ASSERT_EQ(err, "");
  tables::pvinc5.NUMST = nsets;
  tables::pvinc5.NUMSS = nsubsets;
}

}  // namespace

TEST_F(SimPass, BcvReadBackFillsTheSetTablesFromTheFile) {
  krtest::TempDir dir;
  bcvtest::Bcv().write(dir.file("m.bcv"));
  run_files::fxun1.w[kUnBcv] = bcvtest::kUnit;
  model_tables(2, 0);
  fxmain.files.usoebc = 1;
  bool taken = false;
  std::string out;
  EXPECT_EQ(run([&] { return driver::bcv_read_back(true, taken); }, out), Exit::none) << fxmain.err << out;
  EXPECT_TRUE(taken);
  const auto& t = tables::pvinc5;
  // The tables had room for 2 sets and the file brings 3, so they must have been enlarged on the
  // way. The sets have 2, 3 and 1 elements, which puts the third at 1 + 2 + 3 - 1 + 1 = 6 and
  // makes place 5 the last name of the second set.
  EXPECT_EQ(t.NUMST, 3);
  EXPECT_GE(t.MMNST, 3);
  EXPECT_EQ(t.NUMSS, 1);
  EXPECT_EQ(tables::fxtpsi.tpssmp, 1);
  EXPECT_EQ(t.ssz(1), 2);
  EXPECT_EQ(t.ssz(2), 3);
  EXPECT_EQ(t.ssz(3), 1);
  EXPECT_EQ(kr::rtrim(t.stnm(2)), "COM");
  // The one subset is set 3 within set 2. It has a single element, so the map has length 1, and
  // its entry 2 means the second element of the larger set.
  EXPECT_EQ(t.ssltsn(1), 3);
  EXPECT_EQ(t.ssbgsn(1), 2);
  EXPECT_EQ(tables::pvinc6.ssmp(1), 2);
  EXPECT_EQ(t.elad(3), 6);
  EXPECT_EQ(kr::rtrim(tables::pvinc3.stel(5)), "c3");
  services::fio::close(bcvtest::kUnit);
}

TEST_F(SimPass, BcvReadBackRefusesAFileWithFewerSets) {
  krtest::TempDir dir;
  bcvtest::Bcv().write(dir.file("m.bcv"));
  run_files::fxun1.w[kUnBcv] = bcvtest::kUnit;
  // Four sets are expected while the file written here holds three. The read-back may add sets to
  // the model but not lose any, and after the refusal the model's count is still 4.
  model_tables(4, 0);
  fxmain.files.usoebc = 1;
  bool taken = false;
  std::string out;
  EXPECT_EQ(run([&] { return driver::bcv_read_back(true, taken); }, out), Exit::callee);
  EXPECT_EQ(fxmain.err, "E-Incompatible BCV file") << out;
  EXPECT_EQ(tables::pvinc5.NUMST, 4);
  services::fio::close(bcvtest::kUnit);
}

namespace {

// A small Equations file ("ha" style) of one condensed variable of two
// components, nrow rows, three nonzeros and two columns, on unit 61.
void equations_file(const std::string& name, int nrow) {
  const int unit = bcvtest::kUnit;
  bcvtest::write_file(name, [&](std::string& err) {
    const std::vector<std::string> vcnam = {"x"}, vclb = {"x"}, stnm = {"COM"}, stlb = {"goods"};
    const std::vector<int> ncp = {2}, nind = {0}, stn = {}, ssz = {2};
    const std::vector<char> post = {'n'};
    krtest::capture([&] {
      header_array::wrvars(unit, "ha", 'c', 1, vcnam, ncp, err);
      header_array::wrvcal(unit, "ha", 'c', 1, nind, stn, vclb, err);
      header_array::wrsts(unit, "ha", 1, stnm, ssz, stlb, {}, post, err);
      header_array::putiv(unit, "NROW", std::vector<int>{nrow}, 1, 1, 1, "rows", err);
      header_array::putiv(unit, "NONZ", std::vector<int>{1, 2, 3}, 1, 3, 1, "nonzeros", err);
      // The pointers count from 1 and the last is one past the end. Column 1 holds 2 - 1 = 1
      // nonzero and column 2 holds 4 - 2 = 2, which together are the three entries of NONZ.
      header_array::putiv(unit, "CPTR", std::vector<int>{1, 2, 4}, 1, 3, 1, "columns", err);
      header_array::putcv(unit, "EQNM", std::vector<std::string>{"E_x"}, 15, 1, 1, 15, "equations", err);
      header_array::putiv(unit, "EQAR", std::vector<int>{1}, 1, 1, 1, "arguments", err);
    });
  });
  run_files::fxun1.w[kUnEquations] = unit;
}

}  // namespace

TEST_F(SimPass, ReusedEquationsFileSizesTheNonzeroStore) {
  krtest::TempDir dir;
  std::vector<int> allocated;
  driver::ProgramEntry entry;
  // The hook replaces just the alloc executor and hands the others back unchanged. Recording the
  // numbers shows which coefficients were asked for, and in what order, without allocating them.
  entry.storage = [&](engine::Executors ex) {
    ex.alloc = [&](int csno, std::string&) { allocated.push_back(csno); };
    return ex;
  };
  tables::pvinc1.NUMCS = 2;
  fxmain.files.usoebc = 1;
  fxmain.ax.NCVC = 1;
  struct Case {
    int nrow, mmnrow, mmncol;
    Exit exit;
    const char* error;
    int mmnz;
  };
  // The file has 2 columns throughout. Row one fails on 6 rows against 7, row two on 2 columns
  // against 3, and the last agrees and takes its 3 nonzeros as MMNZ. The coefficients are
  // allocated in the failing rows too, but the nonzero store is not.
  const std::vector<Case> cases = {
      {6, 7, 2, Exit::own, "E-Eq file not compatible with Auxiliary files", 0},  // rows differ
      {7, 7, 3, Exit::own, "E-Eq file not compatible with Auxiliary files", 0},  // columns differ
      {7, 7, 2, Exit::none, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nrow * 100 + c.mmncol);
    // These three are cleared by hand because reset_all would also wipe NUMCS, NCVC and usoebc,
    // which were set once before the loop.
    tables::fxmnz.reset();
    fxmain.err.clear();
    allocated.clear();
    equations_file(dir.file("m.eq4"), c.nrow);
    std::string out;
    EXPECT_EQ(run([&] { return driver::reused_files_sizing(entry, c.mmnrow, c.mmncol); }, out), c.exit) << out;
    EXPECT_EQ(fxmain.err, c.error) << out;
    EXPECT_EQ(allocated, (std::vector<int>{1, 2}));
    EXPECT_EQ(tables::fxmnz.MMNZ, c.mmnz);
    EXPECT_EQ(tables::fxmnz.allocated, c.mmnz > 0);
    if (c.exit != Exit::none) {
      EXPECT_TRUE(has_line(out, "  Is count mismatch between some features of the")) << out;
      EXPECT_TRUE(has_line(out, "   Equations file being used and the Auxiliary files.")) << out;
    } else {
      EXPECT_EQ(simpass.dxnz2[1], 3);
      EXPECT_EQ(simpass.dxnz2[2], 3);
      EXPECT_EQ(simpass.nwnz3, 1);
    }
  }
  services::fio::close(bcvtest::kUnit);
}

// After the preliminary pass the solution vectors take the size of the end
// solution and the simulation vectors the row count of the left-hand side;
// without a simulation every store has size 1.
TEST_F(SimPass, SimulationStoresTakeTheSolutionLengthAndTheRowCount) {
  struct Case {
    bool sim;
    std::string method;
    int cplog1_2;        // the approximate complementarity run
    long solution, rows, last_solutions, rcow;
  };
  // The last solutions are kept in full, 7 long, for gragg and shrink to 1 for euler. The rcow
  // store needs its full 9 for gragg and also for euler in an approximate complementarity run;
  // otherwise it is 1.
  const Case cases[] = {
      {true, "gragg ", 0, 7, 5, 7, 9},
      {true, "euler ", 0, 7, 5, 1, 1},
      {true, "euler ", 1, 7, 5, 1, 9},
      {false, "gragg ", 0, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + (c.sim ? "sim" : "") + std::to_string(c.cplog1_2));
    reset_all();
    tables::pvinc8.reset();
    tables::fxmemwf.reset();
    fxmain.sm.method = c.method;
    fxmain.sm.subintervals = 2;
    simpass.cplog1[2] = c.cplog1_2;
    tables::apr3_out a3;
    // The three sizes differ from one another and from the 5 rows, so a store given the wrong one
    // is noticed. The 9 in xrcow is the length expected of rcow.
    a3.xbncol = 6;
    a3.xsmres = 3;
    a3.xrcow = 9;
    std::string err;
    // The run set-up allocated the stores that are sized again here.
    tables::pvinc7.reset();
    tables::simres0.reset();
    // These start at size 1, so any larger length found afterwards comes from the call under test.
    // The row vectors are allocated here for a simulation alone, which is why rhs is expected to
    // be empty without one.
    tables::allucm('p', 1, err);
    tables::allcow('p', 1, err);
    if (c.sim) tables::allmnr(5, err);
    ASSERT_EQ(err, "");
    std::string out;
    EXPECT_EQ(run([&] { return driver::simulation_stores(c.sim, c.sim, a3, 4, 3, 2); }, out), Exit::none)
        << fxmain.err << out;
    const auto& p5 = tables::pvinc5;
    EXPECT_EQ(long(p5.fulsol.size()), c.solution);
    EXPECT_EQ(long(p5.endsol.size()), c.solution);
    EXPECT_EQ(long(p5.lstsol.extent(1)), c.last_solutions);
    EXPECT_EQ(long(p5.itrefy.size()), c.rows);
    EXPECT_EQ(long(p5.rhs.size()), c.sim ? c.rows : 0);
    EXPECT_EQ(long(tables::pvinc8.rcow.size()), c.rcow);
  }
}
