// Coefficient positions and store sizes on a small model.
#include <string>
#include <vector>

#include "services/fio.h"
#include "services/settings.h"
#include "services/alloc.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "services/debugopt.h"
#include "tables_fixture.h"

using namespace services;
using namespace tables;

namespace {

// One coefficient of the model. SetUp copies each field into the pvinc1 arrays at the
// coefficient's 1-based number. sets holds set numbers in argument order, and an empty list makes
// a scalar of one value. A wkst of -1 leaves a coefficient without a place in the normal pass but
// not in the PostSim pass.
struct Coef {
  const char* name;
  char tp, postsim, upd;
  int wkst;
  std::vector<int> sets;
};
// One variable of the model. stat decides which totals it enters: 'c' and 'b' count as solution
// columns, 'c', 'b' and 'B' get room in the simulation results, and 'o' gets none.
struct Var {
  char stat, pg;
  int lev;
  std::vector<int> sets;
};

// Flattens the lists into one run of set numbers: nind gets each length and stnp the 1-based start
// in stn. An empty list takes no entry, so its start equals that of the next list: SCALAR and
// VFLOW both start at 1. The caller must have allocated stn for the sum of the lengths.
void fill_list(const std::vector<std::vector<int>>& lists, kr::Vec1<int>& nind, kr::Vec1<int>& stnp,
               kr::Vec1<int>& stn) {
  int pos = 1;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    nind(long(i) + 1) = int(lists[i].size());
    stnp(long(i) + 1) = pos;
    for (int s : lists[i]) stn(pos++) = s;
  }
}

// Sets COM (3), REG (2), IND (4); five coefficients, four variables and one
// equation of the condensed system.
class SmallModel : public TablesTest {
 protected:
  // With set sizes 3, 2 and 4 the value counts are 1, 6, 4, 3 and 8. The expected totals in the
  // tests are sums of these, so a change here moves them.
  std::vector<Coef> coefs = {
      {"SCALAR", 'r', 'n', 'n', 0, {}},
      {"VFLOW", 'r', 'n', 'y', 0, {1, 2}},
      {"COUNT", 'i', 'n', 'n', 0, {3}},
      {"NOSTORE", 'r', 'n', 'n', -1, {1}},
      {"PSLATE", 'r', 'y', 'n', -1, {2, 3}},
  };
  // The sizes are 3, 2, 4 and 3, one set for each variable.
  std::vector<Var> vars = {{'c', 'y', 1, {1}}, {'b', 'n', 0, {2}}, {'B', 'y', 0, {3}}, {'o', 'y', 0, {1}}};

  void SetUp() override {
    TablesTest::SetUp();
    std::string err;
    // The arrays must exist before they are filled. The list sizes match the data exactly: 6 set
    // numbers for the coefficients (0+2+1+1+2), 4 for the variables and 2 for the equation. A new
    // argument in the tables needs a larger number here.
    allst('p', 3, err);
    allss('p', 3, err);
    allcs(int(coefs.size()), err);
    allcss(6, err);
    allvc(int(vars.size()), err);
    allvcs(4, err);
    alleq(1, err);
    alleqs(2, err);
    allbvc(2, err);
    ASSERT_EQ(err, "");
    pvinc5.NUMST = 3;
    pvinc5.ssz(1) = 3;
    pvinc5.ssz(2) = 2;
    pvinc5.ssz(3) = 4;
    pvinc5.NUMSS = 1;
    pvinc1_t& m = pvinc1;
    m.NUMCS = int(coefs.size());
    std::vector<std::vector<int>> cl, vl;
    for (std::size_t i = 0; i < coefs.size(); ++i) {
      const long k = long(i) + 1;
      m.csnam(k) = kr::pad(coefs[i].name, 12);
      m.cstp(k) = coefs[i].tp;
      m.cspostsim(k) = coefs[i].postsim;
      m.csiufm(k) = coefs[i].upd;
      m.cswkst(k) = coefs[i].wkst;
      cl.push_back(coefs[i].sets);
    }
    fill_list(cl, m.csnind, m.csstnp, m.csstn);
    m.NUMVC = int(vars.size());
    for (std::size_t i = 0; i < vars.size(); ++i) {
      const long k = long(i) + 1;
      m.vcnam(k) = kr::pad("v" + std::to_string(k), 15);
      m.vcstat(k) = vars[i].stat;
      m.vcpgch(k) = vars[i].pg;
      m.vclev(k) = vars[i].lev;
      vl.push_back(vars[i].sets);
    }
    fill_list(vl, m.vcnind, m.vcstnp, m.vcstn);
    m.NUMEQ = 1;
    m.eqstat(1) = 'c';
    fill_list({{1, 2}}, m.eqnind, m.eqstnp, m.eqstn);
    // fxapr3 checks the program name against its first argument: "fx" is refused under PALVIN, so
    // the tests need this name set first.
    services::krsprn("FXPROG", err);
    ASSERT_EQ(err, "");
  }
  // The positions in the coefficient stores, as after the preliminary pass.
  void place() {
    // The totals go to locals and are dropped; what later calls use is the state left in the
    // shared table groups.
    std::string err;
    bool didpre = false;
    int a = 0, b = 0, c = 0, d = 0;
    fxapr1("fx", true, didpre, a, b, c, d, 0, err);
    ASSERT_EQ(err, "");
  }
};

}  // namespace

TEST_F(SmallModel, NormalAndPostSimPositions) {
  std::string err;
  bool didpre = false;
  // The value -5 cannot be a real total, so a total still at -5 was not written by the call.
  int tprcm = -5, tpicm = -5, tprcmps = -5, tpicmps = -5;
  fxapr1("fx", true, didpre, tprcm, tpicm, tprcmps, tpicmps, 5, err);
  ASSERT_EQ(err, "");
  EXPECT_TRUE(didpre);
  const pvinc1_t& m = pvinc1;
  EXPECT_EQ(tprcm, 7);  // SCALAR 1 + VFLOW 6
  EXPECT_EQ(tpicm, 4);
  EXPECT_EQ(tprcmps, -5);  // the other part's totals are left alone
  // Real and integer coefficients are placed in separate stores: SCALAR takes 1 and VFLOW 2 to 7
  // of the reals, while COUNT starts again at 1. NOSTORE goes from -1 to 0, and PSLATE keeps its
  // -1 because this pass skips PostSim coefficients.
  const int want_wkst[] = {1, 2, 1, 0, -1};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(m.cswkst(k), want_wkst[k - 1]) << k;
  for (int d = 1; d <= 7; ++d) EXPECT_EQ(m.csdim(1, d), 1);
  const int want_dim2[] = {3, 2, 1, 1, 1, 1, 1};
  for (int d = 1; d <= 7; ++d) EXPECT_EQ(m.csdim(2, d), want_dim2[d - 1]);
  EXPECT_EQ(pvinc5.ssmpst(2), 6);

  fxapr1("fx", false, didpre, tprcm, tpicm, tprcmps, tpicmps, 5, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(m.cswkst(5), 1);  // -1 does not stop a PostSim coefficient
  // PSLATE alone: 2 x 4 values.
  EXPECT_EQ(tprcmps, 8);
  EXPECT_EQ(tpicmps, 0);
  EXPECT_EQ(tprcm, 7);
  EXPECT_EQ(m.csdim(5, 2), 4);
}

TEST_F(SmallModel, UnexpectedValueTypeStopsThePositions) {
  pvinc1.cstp(3) = 'x';
  std::string err;
  bool didpre = false;
  int a = 0, b = 0, c = 0, d = 0;
  std::string out = krtest::capture([&] { fxapr1("fx", true, didpre, a, b, c, d, 0, err); });
  EXPECT_EQ(err, "E-Unexpected CSTP");
  EXPECT_TRUE(has(out, "A fatal error has occurred"));
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: FXAPR1)"));
}

TEST_F(SmallModel, SetListFromFileIsCheckedBeforeUse) {
  // Entry 2 is the second argument of VFLOW, since SCALAR adds nothing to the list.
  pvinc1.csstn(2) = 9;  // no such set
  std::string err;
  bool didpre = false;
  int a = 0, b = 0, c = 0, d = 0;
  krtest::capture([&] { fxapr1("fx", true, didpre, a, b, c, d, 0, err); });
  EXPECT_EQ(err, "E-Set number out of range");
}

TEST_F(SmallModel, CondensedSystemSizes) {
  std::string err;
  int rows = -1, cols = -1, big = -1;
  fxapr2("fx", false, rows, cols, big, err);
  EXPECT_EQ(rows + cols + big, 0);
  fxapr2("fx", true, rows, cols, big, err);
  ASSERT_EQ(err, "");
  // The equation runs over sets 1 and 2, giving 3 x 2 rows; the columns are the 3 of v1, the one
  // 'c' variable.
  EXPECT_EQ(rows, 6);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(big, 3);
  EXPECT_EQ(pvinc1.vcdim(3, 1), 4);
  EXPECT_EQ(pvinc1.vcdim(3, 2), 1);
}

TEST_F(SmallModel, UpdatedAndSimulationResultStores) {
  std::string err;
  apr3_out out;
  // A nonzero start shows that the call clears the totals even when it has nothing to size.
  out.tpucm = 99;
  std::string text = krtest::capture([&] { fxapr3("fx", true, true, true, false, false, 6, out, err); });
  ASSERT_EQ(err, "");
  EXPECT_EQ(out.tpucm + out.xsmres + out.xbncol + out.xmcndr + out.xrcow, 0);
  EXPECT_EQ(text, "");

  // Without the positions the real and integer store sizes below would not be there to report.
  place();
  services::krdebg.debg(kDebugSizingFigures) = 1;
  text = krtest::capture([&] { fxapr3("fx", true, true, true, true, false, 6, out, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(text, " DRCMEM=7, DICMEM=4")) << text;
  EXPECT_TRUE(has(text, " DUCMEM=6, DSMRES=9"));
  // The sum of the four stores: 7 + 4 + 6 + 9.
  EXPECT_TRUE(has(text, " TMEM=26"));
  const pvinc1_t& m = pvinc1;
  EXPECT_EQ(out.tpucm, 6);
  // v1, v2 and v3 take 3 + 2 + 4 values.
  EXPECT_EQ(out.xsmres, 9);
  EXPECT_EQ(out.xbncol, 5);   // "c" and "b"
  EXPECT_EQ(out.xmcndr, 8);   // rows + "b"
  EXPECT_EQ(out.xrcow, 6);
  // Each start is the one before plus that variable's size: 1, 1+3, 4+2. v4 has no place, and the
  // entry after the last variable holds the next free position, 9+1.
  const int want_vcwkst[] = {1, 4, 6, 0, 10};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(m.vcwkst(k), want_vcwkst[k - 1]) << k;
  EXPECT_EQ(m.dwkpos(2), 1);
  EXPECT_EQ(m.dwkpos(1), 0);
}

TEST_F(SmallModel, UpdatedStoreRulesAndProgramName) {
  std::string err;
  apr3_out out;
  std::string text = krtest::capture([&] { fxapr3("fx", true, true, true, true, true, 0, out, err); });
  EXPECT_EQ(err, "E-Expect UCSHM to be false");
  err.clear();
  services::krsprn("PALVIN", err);
  text = krtest::capture([&] { fxapr3("fx", true, true, true, true, false, 0, out, err); });
  EXPECT_EQ(err, "E-Unexpected PRNAME PALVIN  ");
  EXPECT_TRUE(has(text, "A fatal error has occurred"));
  // The interpreter also places the updated coefficients.
  err.clear();
  fxapr3("pv", true, true, true, true, false, 0, out, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pvinc1.ucwkst(2), 1);
  EXPECT_EQ(pvinc1.ucwkst(1), 0);
  // The entry after the last coefficient holds the total, 6, not the next free position as vcwkst
  // does.
  EXPECT_EQ(pvinc1.ucwkst(6), 6);
  err.clear();
  text = krtest::capture([&] { fxapr3("pv", true, false, true, true, false, 0, out, err); });
  EXPECT_EQ(err, "E-Expect DIDPRE to be true here");
}

TEST_F(SmallModel, ReportFileGetsTheTotals) {
  krtest::TempDir dir;
  services::fio::OpenSpec spec;
  spec.name = dir.file("run.rpt");
  spec.status = "new";
  ASSERT_EQ(services::fio::open(77, spec), 0);
  services::krsrpt(1, 77);
  place();
  std::string err;
  apr3_out out;
  fxapr3("fx", true, true, false, true, false, 0, out, err);
  ASSERT_EQ(err, "");
  // Closed before reading, so that all the lines are on the file.
  services::fio::close(77);
  EXPECT_EQ(krtest::read_file(dir.file("run.rpt")),
            "TPRCM = 7\nTPICM = 4\nTPUCM = 6\nXSMRES = 9\nTMEM = 26\n");
}

TEST_F(SmallModel, ComponentCountsAndVariableLists) {
  std::string err;
  pvinc1_t& m = pvinc1;
  m.vcpgch(1) = 'y';
  m.vcpgch(2) = 'n';
  fxobsz(m.MMNVC, m.NUMVC, m.vcnind, m.vcstn, m.vcpgch, pvinc5.ssz, m.ncp, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(m.ncp(1), 3);
  EXPECT_EQ(m.ncp(2), 0);
  EXPECT_EQ(m.ncp(3), 4);  // the position moved past the skipped object
  m.ncp(2) = 2;
  // The number of variables the list must yield: action 'b' takes v1 and v2, which makes 2.
  m.KBVC = 2;
  fxcvc('b', err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(m.bvcnam(2), kr::pad("v2", 15));
  EXPECT_EQ(m.bvcncp(1), 3);
  int tlval = -1;
  fxlevc(tlval, err);
  ASSERT_EQ(err, "");
  // The size of v1, the one variable with a nonzero level.
  EXPECT_EQ(tlval, 3);
  EXPECT_EQ(m.vclvc1(1), 'y');
  EXPECT_EQ(m.vclvc1(2), 'n');

  m.vcpgch(4) = '?';
  std::string text = krtest::capture([&] { fxobsz(4, 4, m.vcnind, m.vcstn, m.vcpgch, pvinc5.ssz, m.ncp, err); });
  EXPECT_EQ(err, "E-Unexpected OBINCH");
  err.clear();
  text = krtest::capture([&] { fxcvc('c', err); });  // one variable, KBVC 2
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 100");
  err.clear();
  text = krtest::capture([&] { fxcvc('x', err); });
  EXPECT_EQ(err, "E-Unexpected ACTION");
}

TEST_F(SmallModel, RecordCountOfALargeCoefficient) {
  // Arguments of sizes 100, 5 and 3 with 180 values a record.
  pvinc5.ssz(1) = 100;
  pvinc5.ssz(2) = 5;
  // VFLOW's list starts at entry 1, so a third argument reads entry 3, which belongs to COUNT.
  // Both then share set 3.
  pvinc1.csnind(2) = 3;
  pvinc1.csstn(3) = 3;
  pvinc5.ssz(3) = 3;
  std::string err;
  // Two columns of 100 do not fit in 180 values, so each of the 5 x 3 columns takes a record; 15
  // and one more make 16. The scalar likewise gives 1 + 1.
  EXPECT_EQ(fxcsmr(2, err), 16);
  EXPECT_EQ(fxcsmr(1, err), 2);
  EXPECT_EQ(err, "");
}

TEST_F(SmallModel, SizeOfAVariableOutsideTheCondensedModel) {
  std::string err;
  int size = 0;
  // v4 has status 'o', so its number is in range but it is still refused.
  std::string out = krtest::capture([&] { fxcvsiz("vc", 4, size, err); });
  EXPECT_EQ(err, "E-Bad variable number");
  EXPECT_TRUE(has(out, "Variable v4 number 4 not in condensed model or backsolved for"));
  struct Case {
    const char* kind;
    int n;
    const char* err;
  };
  // Numbers just below and just above the valid range, then an unknown kind.
  for (Case c : {Case{"cs", 0, "E - csno out of range"}, Case{"vc", 5, "E - vcno out of range"},
                 Case{"xx", 1, "E-bad csvctp (cs/vc)"}}) {
    err.clear();
    krtest::capture([&] { fxcvsiz(c.kind, c.n, size, err); });
    EXPECT_EQ(err, c.err);
  }
}
