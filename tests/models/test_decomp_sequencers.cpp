// The first two sequencers of decomp with recording stand-ins for the
// executors and the program's real storage and formulas: their steps against
// the model's statements, the allocations and map placements of the
// preliminary pass, the calls of every pass, the zero-divide setting, and the
// checks made once per run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <map>

#include "decomp_fixture.h"
#include "model_tables.h"
#include "models/decomp/formulas.h"

using krtest::has;

namespace {

using decomptest::DecompRun;
using decomptest::set_size;
namespace dc = models::decomp;

class DecompSequencers : public DecompRun {
 protected:
  // Stand-ins: the SET executor sizes the set it is given, the SUBSET
  // executor writes the subset's map where the reservation placed it, the
  // READ/WRITE/DISPLAY executor records; allocations go to the real storage.
  // The executor call numbered fail_at fails; a hook may run at each call.
  engine::Executors recording() {
    engine::Executors ex;
    auto hit = [this](const std::string& what, std::string& err) {
      calls.push_back(what);
      if (hook) hook(what);
      if (++count == fail_at) err = "E-stand-in failed";
    };
    ex.set = [this, hit](int& setno, std::string& err) {
      setno = sets_done % set_cycle + 1;
      sets_done = setno;
      if (tables::fxprei.prelim && setno != unformed) tables::pvinc5.ssz(setno) = set_size(setno);
      hit("set", err);
    };
    ex.subset = [this, hit](int ssno, std::string& err) {
      if (tables::fxprei.prelim) {
        const std::vector<int>& m = maps[std::size_t(ssno - 1)];
        for (std::size_t x = 0; x < m.size(); ++x)
          tables::pvinc6.ssmp(tables::pvinc5.ssmpst(ssno) + int(x)) = m[x];
      }
      hit("subset " + std::to_string(ssno), err);
    };
    ex.rwd = [hit](int&, int&, std::string& err) { hit("rwd", err); };
    ex.range = [hit](int csno, std::string& err) { hit("range " + std::to_string(csno), err); };
    ex = dc::with_storage(ex);
    auto alloc = ex.alloc;
    ex.alloc = [this, alloc](int csno, std::string& err) {
      allocs.push_back(csno);
      alloc_after[csno] = sets_done;
      alloc(csno, err);
    };
    return ex;
  }
  std::string run1(std::string& err) {
    return krtest::capture([&] { dc::m00001(recording(), err); });
  }
  std::string run2(std::string& err) {
    return krtest::capture([&] { dc::m00002(recording(), err); });
  }
  std::string run3(std::string& err) {
    return krtest::capture([&] { dc::m00003(recording(), err); });
  }
  std::string run4(std::string& err) {
    return krtest::capture([&] { dc::m00004(recording(), err); });
  }
  std::string run5(std::string& err) {
    return krtest::capture([&] { dc::m00005(recording(), err); });
  }
  std::string run6(std::string& err) {
    return krtest::capture([&] { dc::m00006(recording(), err); });
  }
  long calls_of(const std::string& what) const { return std::count(calls.begin(), calls.end(), what); }

 public:
  std::vector<std::vector<int>> maps = decomptest::default_maps();
  std::vector<std::string> calls;
  std::vector<int> allocs;
  std::map<int, int> alloc_after;
  std::function<void(const std::string&)> hook;
  int sets_done = 0;
  int set_cycle = 21;
  int count = 0;
  int fail_at = 0;
  int unformed = 0;
};

// The kind of step each statement of the model needs.
std::string kind_of(const modeltest::ModelTables& t, int stmt) {
  const std::string k = t.kinds.substr(std::size_t(2 * (stmt - 1)), 2);
  if (k == "st") return "set";
  if (k == "ss") return "subset";
  if (k == "fm") return "formula";
  if (k == "zd") return "zerodiv";
  return "rwd";
}

std::string kind_of(const engine::Step& s) {
  switch (s.kind) {
    case engine::StepKind::set: return "set";
    case engine::StepKind::subset: return "subset";
    case engine::StepKind::formula: return "formula";
    case engine::StepKind::zerodiv: return "zerodiv";
    default: return "rwd";
  }
}

TEST_F(DecompSequencers, StepsFollowTheModelsStatements) {
  const modeltest::ModelTables t = modeltest::decomp_tables();
  const auto& routines = decomptest::kAllRoutines;
  const std::span<const engine::Step> all[] = {dc::m00001_steps(), dc::m00002_steps(), dc::m00003_steps(),
                                               dc::m00004_steps(), dc::m00005_steps(), dc::m00006_steps()};
  const std::size_t counts[] = {50, 51, 52, 52, 50, 12};
  for (int seq : {1, 2, 3, 4, 5, 6}) {
    std::vector<engine::Step> steps;
    for (const engine::Step& s : all[seq - 1])
      if (s.kind != engine::StepKind::alloc && s.kind != engine::StepKind::range) steps.push_back(s);
    std::vector<modeltest::StepRow> rows;
    for (const modeltest::StepRow& r : t.steps)
      if (r.seq == seq) rows.push_back(r);
    ASSERT_EQ(steps.size(), rows.size()) << seq;
    ASSERT_EQ(steps.size(), counts[seq - 1]);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(kind_of(steps[i]), kind_of(t, rows[i].stmt)) << seq << " step " << i + 1;
      if (steps[i].kind == engine::StepKind::formula) {
        EXPECT_EQ(steps[i].a, rows[i].stmt);
      }
    }
    for (const modeltest::FormulaRow& f : t.formulas) {
      if (f.seq != seq) continue;
      // The tables count the fifth sequencer's allocation as a step, the
      // first sequencer's allocations not.
      const std::size_t extra = seq == 5 && f.step > 35 ? 1 : 0;
      const engine::Step& s = steps[std::size_t(f.step - 1) - extra];
      EXPECT_EQ(s.a, f.stmt) << f.routine;
      EXPECT_EQ(s.routine, routines[f.routine - 1]) << f.routine;
      EXPECT_EQ(s.target, t.coefficients[std::size_t(f.target - 1)].name) << f.routine;
    }
  }
}

TEST_F(DecompSequencers, PreliminaryPassFormsAllocatesAndPlacesMaps) {
  tables::fxprei.prelim = true;
  tables::fxtpsi.tpssmp = 3;  // three entries given out before
  std::string err;
  const std::string out = run1(err);
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(calls_of("set"), 21);
  EXPECT_EQ(calls_of("rwd"), 12);
  for (int s = 1; s <= 11; ++s) EXPECT_EQ(calls_of("subset " + std::to_string(s)), 1) << s;
  // 133 allocations, ascending within each SET statement's group, each right
  // after the SET statement of the last of its sets; all but C00121.
  ASSERT_EQ(allocs.size(), 133u);
  EXPECT_EQ(std::find(allocs.begin(), allocs.end(), 121), allocs.end());
  const modeltest::ModelTables t = modeltest::decomp_tables();
  for (std::size_t i = 0; i < allocs.size(); ++i) {
    const int k = allocs[i];
    const std::vector<int>& sets = t.coefficients[std::size_t(k - 1)].sets;
    EXPECT_EQ(alloc_after[k], *std::max_element(sets.begin(), sets.end())) << k;
    if (i > 0 && alloc_after[allocs[i - 1]] == alloc_after[k]) {
      EXPECT_LT(allocs[i - 1], k);
    }
    EXPECT_TRUE(dc::decomp_c1.allocated[std::size_t(k)]);
  }
  // Maps one after another from the fourth entry, each as long as its own set.
  const int starts[] = {4, 5, 7, 10, 11, 13, 16, 21, 22, 26, 27};
  for (int s = 1; s <= 11; ++s) EXPECT_EQ(tables::pvinc5.ssmpst(s), starts[s - 1]) << s;
  EXPECT_EQ(tables::fxtpsi.tpssmp, 28);
  EXPECT_GE(tables::pvinc6.DSSMP, 28);
  // The formulas ran on the maps: BVOA from both, four WELFARE columns.
  EXPECT_EQ(coef(5).at(map(7, map(5, 1)), 1), 0.0f);  // C00001 is still the fill
  EXPECT_EQ(dc::decomp_c1.c[14], engine::CoefVec(16, 0.0f));
}

TEST_F(DecompSequencers, LaterPassesOnlyReadStatementsAndRunFormulas) {
  tables::fxprei.prelim = true;
  std::string err;
  run1(err);
  ASSERT_EQ(err, "");
  fill_values();
  const int nssmp = tables::fxtpsi.tpssmp;
  calls.clear();
  allocs.clear();
  tables::fxprei.prelim = false;
  engine::fxecho.ECHO1 = 1;
  tables::pvinc5.doig(66) = 'n';
  const float column5 = coef(14).at(1, 5);
  const std::string out = run1(err);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(allocs.empty());
  EXPECT_EQ(tables::fxtpsi.tpssmp, nssmp);
  EXPECT_EQ(calls_of("set"), 21);
  EXPECT_EQ(calls_of("rwd"), 12);
  EXPECT_EQ(calls.size(), 21u + 11u + 12u);
  EXPECT_EQ(krtest::count_of(out, " Formula for 'BVOA'"), 2) << out;
  EXPECT_EQ(krtest::count_of(out, " Formula for 'WELFARE'"), 3) << out;
  EXPECT_NE(coef(14).at(1, 1), coef(6).at(1));  // statement 66 skipped
  EXPECT_EQ(coef(14).at(2, 4), coef(9).at(2));
  EXPECT_EQ(coef(14).at(1, 5), column5);  // statement 70 belongs to the second sequencer
}

TEST_F(DecompSequencers, SecondSequencerCallsAndZeroDivideSetting) {
  form_all();
  engine::pvzdi.dzz = 3.0f;
  engine::pvzdi.dnz = 5.0f;
  for (int k = 1; k <= 160; ++k) tables::pvinc5.doig(k) = 'n';
  engine::fxecho.ECHO1 = 1;
  const std::vector<float> before = values(46);
  std::string err;
  std::string out = run2(err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(calls_of("rwd"), 29);
  EXPECT_EQ(calls.size(), 29u);
  EXPECT_FALSE(has(out, "Formula for")) << out;
  EXPECT_EQ(values(46), before);
  EXPECT_EQ(engine::pvzdi.dzz, 3.0f);
  EXPECT_EQ(engine::pvzdi.dnz, 0.0f);
  // In post-simulation pass 2 the setting stores nothing.
  engine::pvzdi.dnz = 5.0f;
  tables::fxpostsim1.pass2 = true;
  run2(err);
  EXPECT_EQ(engine::pvzdi.dnz, 5.0f);
  tables::fxpostsim1.pass2 = false;
  // Flags 'y' with the echo off: every formula, no log line.
  for (int k = 1; k <= 160; ++k) tables::pvinc5.doig(k) = 'y';
  engine::fxecho.ECHO1 = 0;
  out = run2(err);
  EXPECT_EQ(err, "");
  EXPECT_FALSE(has(out, "Formula for")) << out;
  EXPECT_EQ(coef(46).at(map(9, map(4, 1)), 1), coef(5).at(map(9, map(4, 1)), 1));
  EXPECT_EQ(coef(30).at(2, 3), coef(21).at(2));
}

TEST_F(DecompSequencers, AnErrorInTheSeventhStepStopsTheSecondSequencer) {
  form_all();
  engine::pvzdi.dnz = 5.0f;
  const std::vector<float> ir = values(21);
  // The second READ leaves an overflow pending: the check that opens s00011
  // finds it.
  hook = [this](const std::string&) {
    if (calls.size() == 2) std::feraiseexcept(FE_OVERFLOW);
  };
  std::string err;
  const std::string out = run2(err);
  EXPECT_EQ(err.substr(0, 22), "E-Arithmetic problem -") << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: S00011)")) << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: M00002)")) << out;
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(values(21), ir);
  EXPECT_EQ(engine::pvzdi.dnz, 5.0f);
}

TEST_F(DecompSequencers, FirstSequencerStopsAtTheFirstError) {
  struct Case {
    const char* what;
    std::function<void(DecompSequencers&)> spoil;
    const char* err;
    std::size_t calls;
  };
  const std::vector<Case> cases = {
      // The third executor call (SET 3) fails: no later allocation or call.
      {"executor", [](DecompSequencers& f) { f.fail_at = 3; }, "E-stand-in failed", 3},
      // Set 3 not formed when subset 1's map is reserved.
      {"unformed set", [](DecompSequencers& f) { f.unformed = 3; }, "E-Subset map of a set not formed", 3},
      // A map with a position outside its big set: found once, before BVOA.
      {"bad map", [](DecompSequencers& f) { f.maps[8] = {1, 2, 3, 9}; }, "E-Subset map not usable", 32},
      // A fixed set of another size: found at its coefficient's allocation.
      {"fixed set", [](DecompSequencers& f) { f.unformed = 13; tables::pvinc5.ssz(13) = 5; },
       "E-Unexpected set size", 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    calls.clear();
    allocs.clear();
    alloc_after.clear();
    maps = decomptest::default_maps();
    count = fail_at = unformed = sets_done = 0;
    tables::fxprei.prelim = true;
    c.spoil(*this);
    std::string err;
    const std::string out = run1(err);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(krtest::count_of(out, "(ERROR RETURN FROM ROUTINE: M00001)"), 1) << out;
    EXPECT_EQ(calls.size(), c.calls);
    if (dc::decomp_c1.allocated[5]) {
      EXPECT_EQ(dc::decomp_c1.c[5], engine::CoefVec(12, 0.0f));
    }
  }
}

// The third and fourth sequencers: their READ, WRITE and DISPLAY calls, log
// lines, formulas and zero-divide settings in every kind of pass.
TEST_F(DecompSequencers, ThirdAndFourthSequencersCallsAndLogLines) {
  struct Case {
    int seq;
    long rwd;
    std::vector<std::pair<std::string, int>> logs;
  };
  const Case cases[] = {
      {3, 22, {{"BOUTAX", 1}, {"UVDM", 1}, {"UVOA", 2}, {"UVOM", 4}, {"UOUTAX", 1}, {"OUTPUT", 4}, {"ATAX", 6},
               {"STAX", 2}, {"FIRM", 7}}},
      {4, 26, {{"PRIVATE", 7}, {"GOVT", 7}, {"TTAX", 2}, {"BIMTAX", 1}, {"BEXTAX", 1}, {"UIMTAX", 1},
               {"UEXTAX", 1}, {"TRADE", 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seq);
    TearDown();
    SetUp();
    form_all();
    calls.clear();
    // Every flag 'n': only the executor calls and the zero-divide settings.
    for (int k = 1; k <= 411; ++k) tables::pvinc5.doig(k) = 'n';
    engine::fxecho.ECHO1 = 1;
    engine::pvzdi.dnz = 5.0f;
    const std::vector<float> firm = values(72), trade = values(105);
    std::string err;
    std::string out = c.seq == 3 ? run3(err) : run4(err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(calls_of("rwd"), c.rwd);
    EXPECT_EQ(long(calls.size()), c.rwd);
    EXPECT_FALSE(has(out, "Formula for")) << out;
    EXPECT_EQ(values(72), firm);
    EXPECT_EQ(values(105), trade);
    EXPECT_EQ(engine::pvzdi.dnz, 0.0f);
    // Every flag 'y', the echo on: one log line per formula, the executor
    // called the same number of times, the tax slices recomputed.
    for (int k = 1; k <= tables::pvinc5.doig.size(); ++k) tables::pvinc5.doig(k) = 'y';
    calls.clear();
    out = c.seq == 3 ? run3(err) : run4(err);
    EXPECT_EQ(err, "") << out;
    EXPECT_EQ(calls_of("rwd"), c.rwd);
    int formulas = 0;
    for (const auto& [name, n] : c.logs) {
      EXPECT_EQ(krtest::count_of(out, " Formula for '" + name + "'\n"), n) << name << out;
      formulas += n;
    }
    EXPECT_EQ(krtest::count_of(out, " Formula for '"), formulas);
    EXPECT_EQ(formulas, c.seq == 3 ? 28 : 24);
    if (c.seq == 3) {
      EXPECT_NE(values(72), firm);
    } else {
      EXPECT_NE(values(105), trade);
    }
    // The echo off: the same work without log lines.
    engine::fxecho.ECHO1 = 0;
    out = c.seq == 3 ? run3(err) : run4(err);
    EXPECT_EQ(err, "");
    EXPECT_FALSE(has(out, "Formula for")) << out;
  }
}

TEST_F(DecompSequencers, ZeroDivideSettingsBeforeTheGuardedFormulas) {
  // UOUTAX and PRIVATE's change at (1,3) each meet one nonzero divided by
  // zero; in an ordinary pass the setting before them makes the default 0,
  // in the second and third post-simulation passes the default stands.
  form_all();
  coef(55).at(1, 1) = 0.0f;
  coef(73).at(1, 1) = 0.0f;
  // UVOM is left as it is: only UOUTAX and OUTPUT's last layer run of the
  // third sequencer's formulas.
  for (int k = 155; k <= 229; ++k) tables::pvinc5.doig(k) = k == 177 || k == 183 ? 'y' : 'n';
  for (int pass : {0, 2, 3}) {
    SCOPED_TRACE(pass);
    tables::fxpostsim1.pass2 = pass == 2;
    tables::fxpostsim1.pass3 = pass == 3;
    engine::pvzdi.dnz = 5.0f;
    std::string err;
    run3(err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(coef(56).at(1, 1), pass == 0 ? 0.0f : 500.0f);
    EXPECT_EQ(coef(57).at(1, 1, 4), coef(56).at(1, 1));
    engine::pvzdi.dnz = 7.0f;
    run4(err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(coef(81).at(1, 1, 1, 3), pass == 0 ? 0.0f : 7.0f);
    EXPECT_EQ(engine::pvzdi.dnz, pass == 0 ? 0.0f : 7.0f);
  }
}

TEST_F(DecompSequencers, ThirdAndFourthSequencersStopAtTheFirstError) {
  form_all();
  // A pending overflow makes the first formula of the third sequencer fail:
  // not even the READ after it is done.
  const std::vector<float> boutax = values(48);
  std::feraiseexcept(FE_OVERFLOW);
  std::string err;
  std::string out = run3(err);
  EXPECT_EQ(err.substr(0, 22), "E-Arithmetic problem -") << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: S00028)")) << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: M00003)")) << out;
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(values(48), boutax);
  // The fourth sequencer's seventh executor call (position 15) fails: after
  // the first zero-divide setting, before the second; no GOVT formula runs.
  err.clear();
  calls.clear();
  count = 0;
  fail_at = 7;
  engine::pvzdi.dnz = 5.0f;
  hook = [](const std::string&) { engine::pvzdi.dnz = 9.0f; };
  const std::vector<float> govt = values(90), priv = values(81);
  out = run4(err);
  EXPECT_EQ(err, "E-stand-in failed");
  EXPECT_EQ(krtest::count_of(out, "(ERROR RETURN FROM ROUTINE: M00004)"), 1) << out;
  EXPECT_EQ(calls.size(), 7u);
  EXPECT_EQ(engine::pvzdi.dnz, 9.0f);
  EXPECT_NE(values(81), priv);
  EXPECT_EQ(values(90), govt);
  // A strict-guard failure in BIMTAX ends the fourth sequencer there.
  err.clear();
  calls.clear();
  count = fail_at = 0;
  hook = nullptr;
  coef(94).at(1, 1, 1) = 1.0f;
  coef(95).at(1, 1, 1) = 0.0f;
  const std::vector<float> bextax = values(98);
  out = run4(err);
  EXPECT_EQ(err, "E-Unexpected division of nonzero by zero");
  const std::size_t s72 = out.find("(ERROR RETURN FROM ROUTINE: S00072)");
  ASSERT_NE(s72, std::string::npos) << out;
  EXPECT_GT(out.find("(ERROR RETURN FROM ROUTINE: M00004)"), s72) << out;
  EXPECT_EQ(calls.size(), 21u);
  EXPECT_EQ(values(98), bextax);
}

// The fifth sequencer's late group: sets 22 and 23, C00121 allocated once,
// the maps of subsets 12 and 13 placed in the preliminary pass only.
TEST_F(DecompSequencers, FifthSequencerLateGroup) {
  form_all();
  tables::pvinc5_t& t = tables::pvinc5;
  dc::decomp_c1.allocated[121] = false;
  dc::decomp_c1.c[121].clear();
  t.ssz(22) = t.ssz(23) = -1;
  set_cycle = 23;
  sets_done = 21;
  maps.resize(13);
  maps[11] = {1, 2, 3, 4, 5};
  maps[12] = {6, 7};
  tables::fxtpsi.tpssmp = 20;
  tables::fxprei.prelim = true;
  engine::fxecho.ECHO1 = 1;
  std::string err;
  std::string out = run5(err);
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(calls_of("rwd"), 26);
  EXPECT_EQ(calls_of("set"), 2);
  EXPECT_EQ(calls_of("subset 12"), 1);
  EXPECT_EQ(calls_of("subset 13"), 1);
  // SET 22, SET 23, C00121, subset 12, subset 13, in that order, between
  // the 17th and the 18th READ/WRITE/DISPLAY call.
  const std::vector<std::string> late(calls.begin() + 17, calls.begin() + 21);
  EXPECT_EQ(late, (std::vector<std::string>{"set", "set", "subset 12", "subset 13"}));
  EXPECT_EQ(allocs, std::vector<int>{121});
  EXPECT_EQ(alloc_after[121], 23);
  EXPECT_TRUE(dc::decomp_c1.allocated[121]);
  EXPECT_EQ(t.ssmpst(12), 21);
  EXPECT_EQ(t.ssmpst(13), 26);
  EXPECT_EQ(tables::fxtpsi.tpssmp, 27);
  EXPECT_GE(tables::pvinc6.DSSMP, 27);
  EXPECT_EQ(tables::pvinc6.ssmp(26), 6);
  EXPECT_EQ(krtest::count_of(out, " Formula for '"), 20) << out;
  EXPECT_EQ(krtest::count_of(out, " Formula for 'TOT'"), 5) << out;
  // A later pass: no allocation, no new place, the SUBSET statements still
  // called; every flag 'n': no formula, no log line.
  for (int k = 1; k <= 411; ++k) t.doig(k) = 'n';
  tables::fxprei.prelim = false;
  calls.clear();
  allocs.clear();
  const std::vector<float> tot = values(127);
  out = run5(err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(calls.size(), 30u);
  EXPECT_EQ(calls_of("subset 12") + calls_of("subset 13"), 2);
  EXPECT_TRUE(allocs.empty());
  EXPECT_EQ(tables::fxtpsi.tpssmp, 27);
  EXPECT_EQ(values(127), tot);
  EXPECT_FALSE(has(out, "Formula for")) << out;
}

TEST_F(DecompSequencers, FifthSequencerEmptySetAndFailingSet) {
  form_all();
  tables::pvinc5_t& t = tables::pvinc5;
  dc::decomp_c1.allocated[121] = false;
  set_cycle = 23;
  sets_done = 21;
  maps.resize(13);
  maps[11] = {1, 2, 3, 4, 5};
  tables::fxtpsi.tpssmp = 20;
  tables::fxprei.prelim = true;
  // Set 22 empty: subset 13 gets the next place, the count stays, and the
  // store has room for one entry there.
  hook = [](const std::string& what) {
    if (what == "set" && tables::pvinc5.ssz(22) == 2) tables::pvinc5.ssz(22) = 0;
  };
  std::string err;
  std::string out = run5(err);
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(t.ssz(22), 0);
  EXPECT_EQ(t.ssmpst(13), 26);
  EXPECT_EQ(tables::fxtpsi.tpssmp, 25);
  EXPECT_GE(tables::pvinc6.DSSMP, 26);
  // The first SET statement fails: nothing after it.
  TearDown();
  SetUp();
  form_all();
  dc::decomp_c1.allocated[121] = false;
  set_cycle = 23;
  sets_done = 21;
  calls.clear();
  allocs.clear();
  count = 0;
  hook = nullptr;
  fail_at = 18;
  tables::fxprei.prelim = true;
  const std::vector<float> tot = values(127);
  out = run5(err);
  EXPECT_EQ(err, "E-stand-in failed");
  EXPECT_EQ(krtest::count_of(out, "(ERROR RETURN FROM ROUTINE: M00005)"), 1) << out;
  EXPECT_EQ(calls.size(), 18u);
  EXPECT_TRUE(allocs.empty());
  EXPECT_EQ(values(127), tot);
}

TEST_F(DecompSequencers, SixthSequencerEndsWithTheRangeCheck) {
  form_all();
  engine::fxecho.ECHO1 = 1;
  std::string err;
  std::string out = run6(err);
  EXPECT_EQ(err, "") << out;
  EXPECT_EQ(calls, (std::vector<std::string>{"rwd", "rwd", "rwd", "rwd", "rwd", "rwd", "range 129"}));
  EXPECT_EQ(krtest::count_of(out, " Formula for 'CGDSCOMP'"), 3) << out;
  EXPECT_EQ(krtest::count_of(out, " Formula for '"), 6) << out;
  EXPECT_TRUE(same_bits(coef(134).at(2, 1), coef(131).at(2)));
  // Every flag 'n': the executor calls and the range check only.
  for (int k = 1; k <= 411; ++k) tables::pvinc5.doig(k) = 'n';
  calls.clear();
  const std::vector<float> netinv = values(130);
  coef(129).at(1) = 1.0f;
  out = run6(err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(calls.size(), 7u);
  EXPECT_EQ(values(130), netinv);
  EXPECT_FALSE(has(out, "Formula for")) << out;
  // An error of the range check comes back with the sequencer's line.
  calls.clear();
  count = 0;
  fail_at = 7;
  out = run6(err);
  EXPECT_EQ(err, "E-stand-in failed");
  EXPECT_EQ(krtest::count_of(out, "(ERROR RETURN FROM ROUTINE: M00006)"), 1) << out;
  // A zero sum under a nonzero numerator in the first formula: nothing after.
  for (int k = 1; k <= 411; ++k) tables::pvinc5.doig(k) = 'y';
  calls.clear();
  err.clear();
  count = fail_at = 0;
  for (int k1 = 1; k1 <= 3; ++k1)
    for (int k2 = 1; k2 <= 3; ++k2) coef(127).at(k2, 1, k1, 1) = 0.0f;
  out = run6(err);
  EXPECT_EQ(err, "E-Unexpected division of nonzero by zero");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: S00100)")) << out;
  EXPECT_TRUE(calls.empty());
}

}  // namespace
