// The second sequencer of ledora with stand-ins for the READ, WRITE and
// DISPLAY executor: its steps against the model's statements, the action
// flags and the echo of each formula, and the stop on an error.
#include <gtest/gtest.h>

#include "engine/frame.h"
#include "kr_test.h"
#include "model_tables.h"
#include "models/ledora/entry.h"
#include "models/ledora/m00002.h"
#include "models/ledora/sequencers.h"
#include "models/ledora/storage.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

using krtest::has;
namespace ld = models::ledora;

namespace {

class LedoraM00002 : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    ld::reset_program_state();
    std::string err;
    tables::allig(330, err);
    tables::allst('p', 22, err);
    tables::allss('p', 10, err);
    tables::allssm('p', 32, err);
    ASSERT_EQ(err, "");
    tables::pvinc5_t& t = tables::pvinc5;
    t.NUMIG = 330;
    t.NUMST = 22;
    t.NUMSS = 10;
    for (int k = 1; k <= 330; ++k) t.doig(k) = 'y';
    // Two regions, three traded commodities (one margin), one capital good,
    // one endowment, and the sets that hold them; each map places its
    // elements first.
    const int sizes[] = {2, 3, 1, 2, 1, 1, 1, 4, 4, 5};
    for (int s = 1; s <= 10; ++s) t.ssz(s) = sizes[s - 1];
    for (const engine::FixedSet& f : ld::fixed_sets()) t.ssz(f.set) = f.size;
    const int small[] = {3, 4, 2, 5, 6, 2, 9, 5, 8, 7};
    int next = 1;
    for (int s = 1; s <= 10; ++s) {
      t.ssmpst(s) = next;
      for (int x = 1; x <= t.ssz(small[s - 1]); ++x) tables::pvinc6.ssmp(next++) = x;
    }
    for (int k = 1; k <= ld::kNumCoefficients; ++k) {
      std::size_t n = 1;
      for (int s : ld::coefficient_sets(k)) n *= std::size_t(t.ssz(s));
      ld::ledora_c1.c[std::size_t(k)].assign(n, float(k));
      ld::ledora_c1.allocated[std::size_t(k)] = true;
    }
  }
  void TearDown() override {
    ld::reset_program_state();
    krtest::RunTest::TearDown();
  }
  engine::Executors stand_ins() {
    engine::Executors ex;
    ex.rwd = [this](int&, int&, std::string& err) {
      if (++rwd_calls == fail_at) err = "E-stand-in failed";
    };
    return ex;
  }
  std::string run(std::string& err) {
    return krtest::capture([&] { ld::m00002(stand_ins(), err); });
  }
  static const engine::CoefVec& c(int k) { return ld::ledora_c1.c[std::size_t(k)]; }

  int rwd_calls = 0;
  int fail_at = 0;
};

TEST_F(LedoraM00002, StepsAreTheModelsStatementsInOrder) {
  const modeltest::ModelTables t = modeltest::ledora_tables();
  std::vector<std::pair<int, int>> want;  // statement (0 for READ/WRITE/DISPLAY), formula target
  for (const modeltest::StepRow& r : t.steps)
    if (r.seq == 2) {
      const std::string kind = t.kinds.substr(std::size_t(2 * (r.stmt - 1)), 2);
      int target = 0;
      for (const modeltest::FormulaRow& f : t.formulas)
        if (f.stmt == r.stmt) target = f.target;
      want.emplace_back(kind == "fm" ? r.stmt : 0, target);
    }
  const std::span<const engine::Step> steps = ld::m00002_steps();
  ASSERT_EQ(steps.size(), want.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i + 1);
    if (want[i].first == 0) {
      EXPECT_EQ(steps[i].kind, engine::StepKind::rwd);
      continue;
    }
    ASSERT_EQ(steps[i].kind, engine::StepKind::formula);
    EXPECT_EQ(steps[i].a, want[i].first);
    EXPECT_EQ(steps[i].target, t.coefficients[std::size_t(want[i].second - 1)].name);
  }
}

TEST_F(LedoraM00002, ActionFlagsDecideWhatRunsAndWhatIsEchoed) {
  engine::fxecho.ECHO1 = 1;
  tables::pvinc5_t& t = tables::pvinc5;
  t.doig(89) = 'n';   // PRIVEXP: skipped
  t.doig(99) = 'N';   // VGA: run without its echo
  t.doig(101) = ' ';  // GOVEXP: likewise
  std::string err;
  const std::string out = run(err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(rwd_calls, 6);
  EXPECT_TRUE(has(out, " Formula for 'VPA'")) << out;
  EXPECT_TRUE(has(out, " Formula for 'DOMSALESDISP'")) << out;
  EXPECT_FALSE(has(out, "PRIVEXP")) << out;
  EXPECT_FALSE(has(out, "'VGA'")) << out;
  EXPECT_FALSE(has(out, "GOVEXP")) << out;
  EXPECT_EQ(c(25)[0], 6.0f + 7.0f);        // VPA ran
  EXPECT_EQ(c(26)[0], 26.0f);              // PRIVEXP kept its value
  EXPECT_EQ(c(30)[0], 8.0f + 9.0f);        // VGA ran
  EXPECT_EQ(c(31)[0], 3 * (8.0f + 9.0f));  // GOVEXP ran
  EXPECT_EQ(c(34)[0], 26.0f);              // GDPEXP(1, 1) read PRIVEXP as it was
  EXPECT_EQ(c(47)[2 * 3], 47.0f);          // DOMSALESDISP(1, 3, 1) left alone
  // Echo lines in the order of the statements: VOA before REGINV.
  EXPECT_LT(out.find("'VOA'"), out.find("'REGINV'"));

  // With the echo switch off nothing is written.
  engine::fxecho.ECHO1 = 0;
  EXPECT_EQ(run(err), "");
  EXPECT_EQ(err, "");
}

TEST_F(LedoraM00002, AnErrorInTheThirdReadWriteOrDisplayStopsIt) {
  engine::fxecho.ECHO1 = 1;
  fail_at = 3;
  std::string err;
  const std::string out = run(err);
  EXPECT_EQ(err, "E-stand-in failed");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: M00002)")) << out;
  EXPECT_FALSE(has(out, "Formula for")) << out;
  EXPECT_EQ(rwd_calls, 3);
  EXPECT_EQ(c(25)[0], 25.0f);  // no formula ran
}

}  // namespace
