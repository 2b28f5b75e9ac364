// The per-pass action plan and its companions.
#include <gtest/gtest.h>

#include "engine/plan.h"
#include "engine_fixture.h"
#include "header_array/ha_write2d.h"
#include "services/debugopt.h"

using enginetest::EngineTest;
namespace fio = services::fio;

namespace {

// Decides which statements act in a pass and checks the answer as a string of y and n, one letter
// per statement. A test loads a list of statements into the global tables with model, sets the
// wanted outputs in in_ and runs plan. A wanted output switches on the statements that produce its
// coefficients, and read groups, range restrictions or a debug switch can add more. The model must
// be loaded first, because loading resets the tables. The last test calls companion functions
// directly on small vectors.
struct Stmt {
  const char* kind;
  std::vector<int> entries;
  char postsim = 'n';
};

// A model of statements over `ncs` coefficients (none kept); WRITEs write
// coefficients.
class PlanTest : public EngineTest {
 protected:
  void model(const std::vector<Stmt>& stmts, int ncs) {
    std::string err;
    tables::reset_tables();
    const int n = int(stmts.size());
    int total = 0, nwr = 0;
    for (const Stmt& s : stmts) total += int(s.entries.size());
    for (const Stmt& s : stmts) nwr += std::string(s.kind) == "wr" ? 1 : 0;
    tables::allig(n, err);
    tables::allrig(std::max(total, 1), err);
    tables::allcs(ncs, err);
    tables::allwr(std::max(nwr, 1), err);
    ASSERT_EQ(err, "");
    tables::pvinc5_t& t = tables::pvinc5;
    t.NUMIG = n;
    int pos = 0;
    for (int i = 1; i <= n; ++i) {
      const Stmt& s = stmts[std::size_t(i - 1)];
      t.igtp(i) = s.kind;
      t.igpostsim(i) = s.postsim;
      t.ncsrig(i) = int(s.entries.size());
      // The entries of all statements lie end to end in csrig, and ncsrig tells how many belong to
      // each. kChain gives 1 2 1 3 4 3 4 2 with the counts 1 2 1 2 1 1.
      for (int e : s.entries) t.csrig(++pos) = e;
    }
    for (int m = 1; m <= nwr; ++m) t.wrvltp(m) = 'c';
    tables::pvinc1.NUMCS = ncs;
    for (int k = 1; k <= ncs; ++k) {
      tables::pvinc1.cspostsim(k) = 'n';
      tables::pvinc1.csnud(k) = 'n';
    }
    tables::fxprei.word1 = 1;
  }
  std::string plan(std::string& err) {
    output_ = krtest::capture([&] { engine::fxrftd(in_, err); });
    std::string flags;
    for (int i = 1; i <= tables::pvinc5.NUMIG; ++i) flags += tables::pvinc5.doig(i);
    return flags;
  }
  std::string plan() {
    std::string err;
    const std::string f = plan(err);
    EXPECT_EQ(err, "");
    return f;
  }
  engine::PlanInput in_;
};

// 1 READ C1, 2 FORMULA C2 = f(C1), 3 READ C3, 4 FORMULA C4 = f(C3), 5
// DISPLAY C4, 6 WRITE C2.
const std::vector<Stmt> kChain = {{"rd", {1}}, {"fm", {2, 1}}, {"rd", {3}}, {"fm", {4, 3}}, {"ds", {4}}, {"wr", {2}}};

}  // namespace

TEST_F(PlanTest, OnlyWhatAWantedOutputNeedsIsDone) {
  struct Case {
    const char* what;
    void (*setup)(engine::PlanInput&);
    const char* flags;
  };
  // The display of C4 needs FORMULA 4 and READ 3, so displays alone switch on 3, 4 and 5. With the
  // boundary at 5 the display drops out, leaving WRITE 6, FORMULA 2 and READ 1. Pass 2 gives the
  // same three, since the all-steps switch is set for writes alone.
  const std::vector<Case> cases = {
      {"displays and writes", [](engine::PlanInput& in) { in.displays = in.writes = true; }, "yyyyyy"},
      {"displays only: the write's chain is skipped", [](engine::PlanInput& in) { in.displays = true; }, "nnyyyn"},
      {"nothing wanted", [](engine::PlanInput&) {}, "nnnnnn"},
      {"a display at the boundary needs its own switch",
       [](engine::PlanInput& in) {
         in.displays = in.writes = true;
         in.boundary = 5;
       },
       "yynnny"},
      {"a later pass repeats only what all-steps asks",
       [](engine::PlanInput& in) {
         in.displays = in.writes = true;
         in.kpass = 2;
         in.writes_all_steps = true;
       },
       "yynnny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model(kChain, 4);
    in_ = {};
    c.setup(in_);
    EXPECT_EQ(plan(), c.flags);
  }
}

TEST_F(PlanTest, CoefficientsWithRangeRestrictionsActInTheFirstPass) {
  model(kChain, 4);
  fio::OpenSpec s;
  s.name = dir_.file("model.axt");
  s.form = fio::Form::unformatted;
  s.status = "replace";
  ASSERT_EQ(fio::open(71, s), 0);
  // Only C2 is restricted and no output is wanted, so a y below comes from this mark: FORMULA 2
  // computes C2 and READ 1 supplies C1.
  std::vector<std::string> csrc = {"n", "y", "n", "n"};
  std::string err;
  krtest::capture([&] { header_array::putcv(71, "CSRC", csrc, 1, 1, 4, 1, "range restrictions", err); });
  ASSERT_EQ(err, "");
  fio::rewind(71);
  in_.table_unit = 71;
  in_.range_test_initial = 'y';
  EXPECT_EQ(plan(), "yynnnn");
  EXPECT_EQ(tables::pvinc1.cscalc(1), 'y');
  EXPECT_EQ(tables::pvinc1.cscalc(3), 'n');
  // Without the range test of initial values the restrictions do not count.
  fio::rewind(71);
  in_.range_test_initial = 'n';
  EXPECT_EQ(plan(), "nnnnnn");
  in_.range_test_initial = 'w';
  EXPECT_EQ(plan(), "yynnnn");
  in_.range_test_initial = 'y';
  // In a later pass the restrictions do not count.
  in_.kpass = 2;
  EXPECT_EQ(plan(), "nnnnnn");
}

TEST_F(PlanTest, ReadsOfAGroupGoTogetherAndPreliminaryReads) {
  // READs 1, 2 and 4 form group 7; only READ 4 is needed.
  model({{"rd", {1, 7}}, {"rd", {2, 7}}, {"rd", {5, -1}}, {"rd", {3, 7}}, {"ds", {3}}}, 5);
  in_.displays = true;
  EXPECT_EQ(plan(), "yynyy");
  // In the preliminary pass the READ with -1 is the one that acts, even though the display is
  // still requested.
  tables::fxprei.prelim = true;
  EXPECT_EQ(plan(), "nnynn");
}

TEST_F(PlanTest, ErrorsOfTheTables) {
  struct Case {
    std::vector<Stmt> stmts;
    bool prelim;
    int debug;
    const char* err;
  };
  // The first case joins two settings that other tests use one at a time; together they are
  // refused.
  const std::vector<Case> cases = {
      {kChain, true, services::kDebugDoAllReads, "E-PRELIM/DOALLI problem"},
      {{{"fm", {-5, 1}}}, false, 0, "E-Unexpected CSNO here"},
      {{{"zd", {1, 2}}}, false, 0, "E-NCSIV/zd problem"},
      {{{"fm", {1, 0}}, {"ds", {1}}}, false, 0, "E-Expect CSRIG positive except on PostSimPass3 or 2"},
      {{{"ds", {1, 2}}}, false, 0, "E--TYPE: 1  POSITION: 110"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    model(c.stmts, 2);
    // The debug switches are global, so each case clears them before and after its run. A debug
    // value of 0 means no switch.
    services::krdebg.reset();
    if (c.debug) services::krdebg.debg(c.debug) = 1;
    tables::fxprei.prelim = c.prelim;
    in_ = {};
    in_.displays = true;
    std::string err;
    plan(err);
    EXPECT_EQ(err, c.err);
    services::krdebg.reset();
  }
}

TEST_F(PlanTest, WithEverythingDoneEveryReadAndFormulaActs) {
  model(kChain, 4);
  services::krdebg.debg(services::kDebugDoAllReads) = 1;
  EXPECT_EQ(plan(), "yyyynn");
  services::krdebg.reset();
}

TEST(PlanCompanions, LastSetStatementsAndSetOrdinals) {
  kr::Vec1<std::string> igtp(5);
  const char* kinds[] = {"st", "ss", "rd", "st", "wr"};
  for (int i = 1; i <= 5; ++i) igtp(i) = kinds[i - 1];
  std::string kind, err;
  int ord = 0, none = 0;
  // The last set statement is statement 4, the second "st", so the ordinal is 2. From statement 5
  // none is left, which gives 1; from statement 4 it still counts, which gives 0.
  engine::fxlss(5, igtp, 5, kind, ord, none, err);
  EXPECT_EQ(kind, "st");
  EXPECT_EQ(ord, 2);
  EXPECT_EQ(none, 1);
  engine::fxlss(5, igtp, 4, kind, ord, none, err);
  EXPECT_EQ(none, 0);
  kr::Vec1<std::string> rd(2, "rd");
  engine::fxlss(2, rd, 1, kind, ord, none, err);
  EXPECT_EQ(kind, "1 ");
  EXPECT_EQ(ord, 0);

  // The WRITE to a new text file qualifies and is the last.
  kr::Vec1<int> wrfln(1, 1);
  kr::Vec1<std::string> fltyp(1, "new");
  kr::Vec1<char> flfm(1, 't');
  int number = 0;
  // For a WRITE the number is its place among all statements, 5, not its ordinal among WRITEs,
  // which would be 1.
  engine::fxlssw(5, igtp, 2, wrfln, fltyp, flfm, false, kind, number, none, err);
  EXPECT_EQ(kind, "wr");
  EXPECT_EQ(number, 5);
  EXPECT_EQ(none, 0);
  flfm(1) = 'h';
  // With 'h' the WRITE no longer qualifies and the second "st" is the answer. Unlike fxlss,
  // position 4 already reports that none is left.
  engine::fxlssw(5, igtp, 4, wrfln, fltyp, flfm, false, kind, number, none, err);
  EXPECT_EQ(kind, "st");
  EXPECT_EQ(number, 2);
  EXPECT_EQ(none, 1);
  engine::fxlssw(5, igtp, 4, wrfln, fltyp, flfm, true, kind, number, none, err);
  EXPECT_EQ(kind, "dn");
  EXPECT_EQ(number, 6);

  kr::Vec1<char> ps(3);
  ps(1) = 'n';
  ps(2) = 'y';
  ps(3) = 'n';
  // The start value -1 is no valid ordinal, so the 0 for the 'y' entry shows that it was written.
  // The 'n' entries are numbered 1 and 2 around it.
  kr::Vec1<int> ordinals(3, -1);
  engine::fxords(3, ps, ordinals, err);
  EXPECT_EQ(ordinals.raw(), (std::vector<int>{1, 0, 2}));
  ps(2) = 'x';
  krtest::capture([&] { engine::fxords(3, ps, ordinals, err); });
  EXPECT_EQ(err, "E-Unexpected STPOSTSIM: x");
}
