// The sequencer runner with recording stand-ins for the executors: the order
// of the steps, the stop at the first error, formula steps and their flags,
// zero-divide settings, and the placing of subset maps.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "engine/sequencer.h"
#include "engine_fixture.h"
#include "services/arith.h"
#include "services/stop_signals.h"

using enginetest::EngineTest;

namespace {

std::vector<std::string>* journal = nullptr;

void s_one(const engine::FormulaArgs& a, std::string&) {
  journal->push_back(std::string("s1 ") + a.flag + " " + std::to_string(a.echo) + " " +
                     std::to_string(*a.dzz) + " " + std::to_string(*a.dnz));
}
void s_two(const engine::FormulaArgs&, std::string&) { journal->push_back("s2"); }

class SequencerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    journal = &calls;
    std::string err;
    tables::allig(4, err);
    tables::allst('p', 3, err);
    tables::allss('p', 3, err);
    tables::allssm('p', 2, err);
    ASSERT_EQ(err, "");
    tables::pvinc5_t& t = tables::pvinc5;
    t.NUMIG = 4;
    for (int k = 1; k <= 4; ++k) t.doig(k) = 'y';
    t.NUMSS = 3;
    for (int s = 1; s <= 3; ++s) t.sspostsim(s) = 'n';
    // The sets formed, empty: a map reservation needs its small set formed.
    for (int s = 1; s <= 3; ++s) t.ssz(s) = 0;
  }
  void TearDown() override {
    journal = nullptr;
    EngineTest::TearDown();
  }

  // Stand-ins that record each call and set the error text fail_text at the
  // call numbered fail_at (from 1).
  engine::Executors recording() {
    auto hit = [this](const std::string& what, std::string& err) {
      calls.push_back(what);
      if (++count == fail_at) {
        err = fail_text;
        if (ex_hook) ex_hook();
      }
    };
    engine::Executors ex;
    ex.set = [hit](int& setno, std::string& err) { hit("set " + std::to_string(++setno), err); };
    ex.subset = [hit](int ssno, std::string& err) { hit("subset " + std::to_string(ssno), err); };
    ex.rwd = [hit](int& w1, int&, std::string& err) {
      w1 = 1;
      hit("rwd", err);
    };
    ex.range = [hit](int csno, std::string& err) { hit("range " + std::to_string(csno), err); };
    ex.alloc = [hit](int csno, std::string& err) { hit("alloc " + std::to_string(csno), err); };
    return ex;
  }

  std::string run(std::span<const engine::Step> steps, std::string& err) {
    return krtest::capture([&] { engine::run_sequencer("M00003", steps, recording(), own, err); });
  }

  std::vector<std::string> calls;
  int count = 0;
  int fail_at = 0;
  std::string fail_text = "E-stand-in failed";
  std::function<void()> ex_hook;  // also run at the call numbered fail_at
  engine::SeqOwn own;
};

const engine::Step kMixed[] = {
    engine::alloc_step(7),
    engine::set_step(),
    engine::subset_step(2, 1),
    engine::formula_step(2, s_one, "VPA"),
    engine::rwd_step(),
    engine::zerodiv_step(engine::kZeroByZero, 2.5f),
    engine::zerodiv_step(engine::kNonzeroByZero, -1.0f),
    engine::formula_step(4, s_one, "SURPLUS"),
    engine::range_step(65),
};

TEST_F(SequencerTest, EveryStepRunsInOrder) {
  tables::fxprei.prelim = true;
  engine::fxecho.ECHO1 = 1;
  std::string err;
  const std::string out = run(kMixed, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(calls, (std::vector<std::string>{"alloc 7", "set 1", "subset 2", "s1 y 1 0.000000 0.000000", "rwd",
                                             "s1 y 1 2.500000 -1.000000", "range 65"}));
  EXPECT_TRUE(has(out, " Formula for 'VPA'")) << out;
  EXPECT_TRUE(has(out, " Formula for 'SURPLUS'")) << out;
  // The sequencer's own words stay from call to call.
  EXPECT_EQ(own.setno, 1);
  EXPECT_EQ(own.rwd1, 1);
  calls.clear();
  tables::fxprei.prelim = false;
  run(kMixed, err);
  EXPECT_EQ(calls.front(), "set 2");  // no allocation outside the preliminary pass
}

// A stop asked for from outside ends the sequencer before its next step,
// with the stop as its error.
TEST_F(SequencerTest, AStopSignalEndsTheSequencerBeforeTheNextStep) {
  tables::fxprei.prelim = true;
  fail_at = 3;
  fail_text = "";
  services::catch_stop_signals();
  ex_hook = [] { std::raise(SIGTERM); };
  std::string err;
  const std::string out = run(kMixed, err);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_DFL);
  EXPECT_EQ(err, "E-Interrupted by signal SIGTERM");
  EXPECT_EQ(calls, (std::vector<std::string>{"alloc 7", "set 1", "subset 2"}));
  EXPECT_EQ(krtest::count_of(out, "(ERROR RETURN FROM ROUTINE: M00003)\n   (E-Interrupted by signal SIGTERM)"), 1)
      << out;
}

TEST_F(SequencerTest, AnErrorStopsTheSequencerWithItsTraceback) {
  tables::fxprei.prelim = true;
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    calls.clear();
    count = 0;
    fail_at = k;
    std::string err;
    const std::string out = run(kMixed, err);
    EXPECT_EQ(err, "E-stand-in failed");
    EXPECT_EQ(krtest::count_of(out, "(ERROR RETURN FROM ROUTINE: M00003)"), 1) << out;
    // Calls after the failing one: none (formula calls are not counted).
    int executors = 0;
    for (const std::string& c : calls) executors += c.rfind("s1", 0) == 0 ? 0 : 1;
    EXPECT_EQ(executors, k);
  }
  // A warning is no error: every step runs and the text goes on.
  calls.clear();
  count = 0;
  fail_at = 1;
  fail_text = "W-only a warning";
  std::string err;
  run(kMixed, err);
  EXPECT_EQ(err, "W-only a warning");
  EXPECT_EQ(calls.back(), "range 65");
}

TEST_F(SequencerTest, FormulaStepsFollowTheActionFlagAndTheEchoFlag) {
  struct Case {
    char flag;
    int echo;
    bool runs, logs;
  };
  const std::vector<Case> cases = {
      {'y', 1, true, true}, {'y', 0, true, false}, {'x', 1, true, false}, {'n', 1, false, false}};
  const engine::Step steps[] = {engine::formula_step(3, s_two, "VFA"), engine::rwd_step()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    calls.clear();
    tables::pvinc5.doig(3) = c.flag;
    engine::fxecho.ECHO1 = c.echo;
    std::string err;
    const std::string out = run(steps, err);
    EXPECT_EQ(calls.front() == "s2", c.runs);
    EXPECT_EQ(calls.back(), "rwd");  // statement steps run whatever the flags
    EXPECT_EQ(has(out, " Formula for 'VFA'"), c.logs) << out;
  }
}

TEST_F(SequencerTest, ZeroDivideSettingsStoreOutsidePostSimulationPasses23) {
  const engine::Step steps[] = {engine::zerodiv_step(engine::kZeroByZero, 1.5f),
                                engine::zerodiv_step(engine::kNonzeroByZero, 2.5f)};
  struct Case {
    bool pass2, pass3, stores;
  };
  for (const Case& c : std::vector<Case>{{false, false, true}, {true, false, false}, {false, true, false}}) {
    engine::pvzdi.reset();
    tables::fxpostsim1.pass2 = c.pass2;
    tables::fxpostsim1.pass3 = c.pass3;
    std::string err;
    run(steps, err);
    EXPECT_EQ(engine::pvzdi.dzz, c.stores ? 1.5f : 0.0f);
    EXPECT_EQ(engine::pvzdi.dnz, c.stores ? 2.5f : 0.0f);
  }
}

TEST_F(SequencerTest, SubsetMapsArePlacedOnceInTheirPass) {
  tables::pvinc5_t& t = tables::pvinc5;
  t.ssz(1) = 3;
  t.ssz(2) = 0;
  t.ssz(3) = 4;
  t.sspostsim(3) = 'y';
  tables::fxtpsi.tpssmp = 1;  // one entry given out already
  const engine::Step steps[] = {engine::subset_step(1, 1), engine::subset_step(2, 2), engine::subset_step(3, 3)};
  std::string err;

  // Another pass: nothing placed, every subset executed.
  run(steps, err);
  EXPECT_EQ(calls, (std::vector<std::string>{"subset 1", "subset 2", "subset 3"}));
  EXPECT_EQ(t.ssmpst(1), -9653);

  // The preliminary pass: the ordinary subsets, the empty one with no entries.
  tables::fxprei.prelim = true;
  run(steps, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(t.ssmpst(1), 2);
  EXPECT_EQ(t.ssmpst(2), 5);
  EXPECT_EQ(t.ssmpst(3), -9653);  // post-simulation subset: not now
  EXPECT_EQ(tables::fxtpsi.tpssmp, 4);
  EXPECT_GE(tables::pvinc6.DSSMP, 5);  // the empty subset still asked for one entry more
  // Already placed: not again.
  run(steps, err);
  EXPECT_EQ(t.ssmpst(2), 5);
  EXPECT_EQ(tables::fxtpsi.tpssmp, 4);

  // Post-simulation pass 2: only the post-simulation subset.
  tables::fxprei.prelim = false;
  tables::fxpostsim1.pass2 = true;
  t.ssmpst(1) = -9653;
  run(steps, err);
  EXPECT_EQ(t.ssmpst(1), -9653);
  EXPECT_EQ(t.ssmpst(3), 5);
  EXPECT_EQ(tables::fxtpsi.tpssmp, 8);
  EXPECT_GE(tables::pvinc6.DSSMP, 8);

  // A small set not yet formed is an internal error: nothing is placed and
  // the count in use does not go down.
  tables::fxpostsim1.pass2 = false;
  tables::fxprei.prelim = true;
  t.ssz(1) = -1;
  calls.clear();
  const std::string out = run(steps, err);
  EXPECT_EQ(err, "E-Subset map of a set not formed");
  EXPECT_EQ(krtest::count_of(out, "(ERROR RETURN FROM ROUTINE: M00003)"), 1) << out;
  EXPECT_EQ(t.ssmpst(1), -9653);
  EXPECT_EQ(tables::fxtpsi.tpssmp, 8);
  EXPECT_TRUE(calls.empty());
}

TEST_F(SequencerTest, StepsOutsideTheTablesAreInternalErrors) {
  const engine::Step formula[] = {engine::formula_step(9, s_two, "VFA")};
  const engine::Step subset[] = {engine::subset_step(7, 1)};
  tables::fxprei.prelim = true;
  for (auto steps : {std::span<const engine::Step>(formula), std::span<const engine::Step>(subset)}) {
    std::string err;
    const std::string out = run(steps, err);
    EXPECT_EQ(err.substr(0, 13), "E-Unexpected ");
    EXPECT_EQ(krtest::count_of(out, "(ERROR RETURN FROM ROUTINE: M00003)"), 1) << out;
    EXPECT_TRUE(calls.empty());
  }
  // An executor the driver did not give.
  engine::Executors none;
  std::string err;
  const std::string out =
      krtest::capture([&] { engine::run_sequencer("M00003", kMixed, none, own, err); });
  EXPECT_EQ(err, "E-No executor for a sequencer step");
  EXPECT_EQ(krtest::count_of(out, "(ERROR RETURN FROM ROUTINE: M00003)"), 1) << out;
}

}  // namespace
