// The first sequencer of ledora with recording stand-ins for the executors:
// in the preliminary pass its allocations, map placements and executor calls
// in the order of the model's statements; in other passes only the calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "engine/frame.h"
#include "kr_test.h"
#include "model_tables.h"
#include "models/ledora/entry.h"
#include "models/ledora/ledora_desc.h"
#include "models/ledora/sequencers.h"
#include "models/ledora/storage.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

using krtest::has;
namespace ld = models::ledora;

namespace {

// Sizes of sets 1 to 10 in these tests (each big set holds its subsets).
constexpr int kSizes[] = {3, 4, 1, 3, 1, 2, 1, 5, 6, 7};

class LedoraM00001 : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    ld::reset_program_state();
    std::string err;
    tables::allst('p', 22, err);
    tables::allss('p', 10, err);
    tables::allssm('p', 1, err);
    ASSERT_EQ(err, "");
    tables::pvinc5_t& t = tables::pvinc5;
    t.NUMST = 22;
    t.NUMSS = 10;
    const models::ModelDesc& d = models::ledora_desc();
    for (int s = 1; s <= 10; ++s) {
      t.sspostsim(s) = 'n';
      t.ssltsn(s) = d.subsets[std::size_t(s - 1)].small;
      t.ssbgsn(s) = d.subsets[std::size_t(s - 1)].big;
    }
    for (int s = 1; s <= 22; ++s) t.ssz(s) = -1;
    tables::fxincf.init = 1;
  }
  void TearDown() override {
    ld::reset_program_state();
    krtest::RunTest::TearDown();
  }

  // Stand-ins: the SET executor sizes the set it is given, the SUBSET
  // executor fills its map with the first positions of the big set, the
  // others only record. The call numbered fail_at fails.
  engine::Executors recording() {
    engine::Executors ex;
    auto hit = [this](const std::string& what, std::string& err) {
      calls.push_back(what);
      if (++count == fail_at) err = "E-stand-in failed";
    };
    ex.set = [this, hit](int& setno, std::string& err) {
      setno = sets_done % 22 + 1;  // the set that the next record names
      sets_done = setno;
      tables::pvinc5.ssz(setno) = setno <= 10 ? kSizes[setno - 1] : fixed_size(setno);
      hit("set", err);
    };
    ex.subset = [hit](int ssno, std::string& err) {
      const tables::pvinc5_t& t = tables::pvinc5;
      if (tables::fxprei.prelim)
        for (int x = 1; x <= t.ssz(t.ssltsn(ssno)); ++x) tables::pvinc6.ssmp(t.ssmpst(ssno) + x - 1) = x;
      hit("subset " + std::to_string(ssno), err);
    };
    ex.rwd = [hit](int&, int&, std::string& err) { hit("rwd", err); };
    ex.range = [hit](int, std::string& err) { hit("range", err); };
    ex.alloc = [this, hit](int csno, std::string& err) {
      alloc_after[csno] = sets_done;
      hit("alloc", err);
    };
    return ex;
  }
  static int fixed_size(int set) {
    for (const engine::FixedSet& f : ld::fixed_sets())
      if (f.set == set) return f.size;
    return -1;
  }
  std::string run(const engine::Executors& ex, std::string& err) {
    return krtest::capture([&] { ld::m00001(ex, err); });
  }
  std::vector<std::string> executor_calls() const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c != "alloc") out.push_back(c);
    return out;
  }

  std::vector<std::string> calls;
  std::map<int, int> alloc_after;  // coefficient -> SET statements done before it
  int sets_done = 0;
  int count = 0;
  int fail_at = 0;
};

TEST_F(LedoraM00001, ExecutorCallsFollowTheModelsStatements) {
  // The model's statements of the first sequencer, in step order.
  const modeltest::ModelTables t = modeltest::ledora_tables();
  std::vector<std::string> want;
  int subsets = 0;
  for (const modeltest::StepRow& r : t.steps) {
    if (r.seq != 1) continue;
    const std::string kind = t.kinds.substr(std::size_t(2 * (r.stmt - 1)), 2);
    if (kind == "st") want.push_back("set");
    else if (kind == "ss") want.push_back("subset " + std::to_string(++subsets));
    else want.push_back("rwd");
  }
  ASSERT_EQ(want.size(), 50u);
  for (bool prelim : {true, false}) {
    SCOPED_TRACE(prelim);
    calls.clear();
    tables::fxprei.prelim = prelim;
    std::string err;
    run(recording(), err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(executor_calls(), want);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "alloc"), prelim ? 82 : 0);
  }
}

TEST_F(LedoraM00001, EachCoefficientIsAllocatedRightAfterTheLastOfItsSets) {
  tables::fxprei.prelim = true;
  std::string err;
  run(recording(), err);
  ASSERT_EQ(alloc_after.size(), 82u);
  for (int k = 1; k <= 82; ++k) {
    const std::span<const int> sets = ld::coefficient_sets(k);
    const int last = sets.empty() ? 0 : *std::max_element(sets.begin(), sets.end());
    EXPECT_EQ(alloc_after[k], last) << k;
  }
  // Within one group in ascending number.
  std::vector<int> order;
  for (const engine::Step& s : ld::m00001_steps())
    if (s.kind == engine::StepKind::alloc) order.push_back(s.a);
  for (std::size_t i = 1; i < order.size(); ++i)
    if (alloc_after[order[i]] == alloc_after[order[i - 1]]) {
      EXPECT_LT(order[i - 1], order[i]);
    }
}

TEST_F(LedoraM00001, PreliminaryPassPlacesTheMapsAndAllocatesEveryCoefficient) {
  tables::fxprei.prelim = true;
  std::string err;
  run(ld::with_storage(recording()), err);
  ASSERT_EQ(err, "");
  const tables::pvinc5_t& t = tables::pvinc5;
  int next = 1;
  for (int s = 1; s <= 10; ++s) {
    EXPECT_EQ(t.ssmpst(s), next) << s;
    next += t.ssz(t.ssltsn(s));
  }
  EXPECT_EQ(tables::fxtpsi.tpssmp, next - 1);
  for (int k = 1; k <= 82; ++k) {
    EXPECT_TRUE(ld::ledora_c1.allocated[std::size_t(k)]) << k;
    EXPECT_EQ(ld::ledora_c1.ext[std::size_t(k)], ld::storage_extents(k, t.ssz)) << k;
  }
  ld::after_structure(err);
  EXPECT_EQ(err, "");

  // The next pass: the same calls, nothing placed or allocated again.
  tables::fxprei.prelim = false;
  calls.clear();
  run(ld::with_storage(recording()), err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(calls.size(), 50u);
  EXPECT_EQ(tables::fxtpsi.tpssmp, next - 1);
}

TEST_F(LedoraM00001, AnErrorInSetStatement5StopsTheSequencer) {
  tables::fxprei.prelim = true;
  // The stand-ins count every executor call but the allocations, which the
  // storage makes here.
  int n = 0, sets = 0;
  for (const engine::Step& s : ld::m00001_steps()) {
    if (s.kind != engine::StepKind::alloc) ++n;
    if (s.kind == engine::StepKind::set && ++sets == 5) break;
  }
  fail_at = n;
  std::string err;
  const std::string out = run(ld::with_storage(recording()), err);
  EXPECT_EQ(err, "E-stand-in failed");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: M00001)")) << out;
  EXPECT_EQ(sets_done, 5);
  EXPECT_TRUE(ld::ledora_c1.allocated[13]);   // after set 3
  EXPECT_FALSE(ld::ledora_c1.allocated[1]);   // after set 6
  EXPECT_FALSE(ld::ledora_c1.allocated[44]);  // after set 22
  EXPECT_EQ(calls.back(), "set");
}

TEST_F(LedoraM00001, AMapThatFormulasCannotUseStopsTheRunAfterThePreliminaryPass) {
  tables::fxprei.prelim = true;
  std::string err;
  run(ld::with_storage(recording()), err);
  ASSERT_EQ(err, "");
  const tables::pvinc5_t& t = tables::pvinc5;
  tables::pvinc6.ssmp(t.ssmpst(7) + 1) = t.ssz(10) + 1;  // past the end of NSAV_COMM
  const std::string out = krtest::capture([&] { ld::after_structure(err); });
  EXPECT_EQ(err, "E-Subset map not usable");
  EXPECT_TRUE(has(out, "The map of subset number 7 holds a position outside its big set")) << out;
}

}  // namespace

namespace {

// A formula routine as the program's are written: a copy through a subset
// map, and a strict guarded rate.
void s_copy(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00003", "VFA"}, args, err, [](engine::FormulaWork&) {
    const engine::FArr vfa = ld::coef(ld::Coef(27)), evfa = ld::coef(ld::Coef(2));
    for (int r = 1; r <= engine::sz(1); ++r)
      for (int j = 1; j <= engine::sz(8); ++j)
        for (int i = 1; i <= engine::sz(6); ++i) vfa.at(engine::map(5, i), j, r) = evfa.at(i, j, r);
  });
}
void s_rate(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00068", "rTO", engine::Guard::strict}, args, err, [](engine::FormulaWork& w) {
    const engine::FArr rto = ld::coef(ld::Coef(54)), voa = ld::coef(ld::Coef(28)), vom = ld::coef(ld::Coef(37));
    for (int r = 1; r <= engine::sz(1); ++r)
      for (int i = 1; i <= engine::sz(10); ++i)
        rto.at(i, r) = 100.0 * w.div(voa(i, r) - vom(i, r), vom(i, r));
  });
}

TEST_F(LedoraM00001, FormulaRoutinesWorkOnTheStorageInPlace) {
  tables::fxprei.prelim = true;
  std::string err;
  run(ld::with_storage(recording()), err);
  ASSERT_EQ(err, "");
  const tables::pvinc5_t& t = tables::pvinc5;
  // Subset 5 (set 6, two elements) at positions 2 and 5 of set 9.
  tables::pvinc6.ssmp(t.ssmpst(5)) = 2;
  tables::pvinc6.ssmp(t.ssmpst(5) + 1) = 5;
  ld::after_structure(err);
  ASSERT_EQ(err, "");
  engine::CoefVec& evfa = ld::ledora_c1.c[2];
  std::iota(evfa.begin(), evfa.end(), 1.0f);
  engine::CoefVec& vfa = ld::ledora_c1.c[27];
  std::fill(vfa.begin(), vfa.end(), -1.0f);
  s_copy(engine::FormulaArgs{'y', 1}, err);
  EXPECT_EQ(err, "");
  // VFA(2, 1, 1) = EVFA(1, 1, 1), VFA(5, 1, 1) = EVFA(2, 1, 1); the rest kept.
  EXPECT_EQ(vfa[1], 1.0f);
  EXPECT_EQ(vfa[4], 2.0f);
  EXPECT_EQ(vfa[0], -1.0f);
  EXPECT_EQ(vfa[6 + 1], 3.0f);  // j = 2
  EXPECT_EQ(std::count(vfa.begin(), vfa.end(), -1.0f), long(vfa.size() - evfa.size()));

  std::fill(ld::ledora_c1.c[28].begin(), ld::ledora_c1.c[28].end(), 3.0f);
  std::fill(ld::ledora_c1.c[37].begin(), ld::ledora_c1.c[37].end(), 2.0f);
  ld::ledora_c1.c[37][4] = 0.0f;
  const std::string out = krtest::capture([&] { s_rate(engine::FormulaArgs{'y', 1}, err); });
  EXPECT_EQ(err, "E-Unexpected division of nonzero by zero");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: S00068)")) << out;
  EXPECT_EQ(ld::ledora_c1.c[54][0], 50.0f);
  EXPECT_EQ(ld::ledora_c1.c[54][4], 100.0f);  // the quotient 1 where the guard failed
}

}  // namespace
