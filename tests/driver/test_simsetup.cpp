// The set and subset headers at the top of a Solution file, the reset of the
// coefficient storage tables before the preliminary pass, and the result
// store filled from the end solution, alone and at the start of
// post-simulation pass 2 before the program's own routine.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "driver/complementarity.h"
#include "driver/simpass.h"
#include "driver/simsetup.h"
#include "header_array/ha_find.h"
#include "cm_store.h"
#include "kr_test.h"
#include "tables/krcm.h"
#include "tables/memory.h"
#include "tables/verbal.h"
#include "services/fio.h"
#include "services/settings.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace {

constexpr int kUnit = 61;

class SimSetupTest : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  std::string err;
  // Two sets, REG (2, known) and SUB (1, known, in REG), one subset.
  void model(int numss) {
    tables::allst('p', 2, err);
    tables::allss('p', 1, err);
    tables::allel('p', 4, err);
    tables::allssm('p', 2, err);
    auto& m = tables::pvinc5;
    m.NUMST = 2;
    m.NUMSS = numss;
    const char* names[] = {"REG", "SUB"};
    for (int j = 1; j <= 2; ++j) {
      m.stnm(j) = std::string(names[j - 1]) + std::string(9, ' ');
      m.stlb(j) = std::string(80, ' ');
      m.stistm(j) = std::string(6, ' ');
      m.stist(j) = 0;
      m.sttp(j) = 'n';
      m.stelst(j) = 'k';
      m.stpostsim(j) = 'n';
    }
    m.ssz(1) = 2;
    m.ssz(2) = 1;
    m.elad(1) = 1;
    m.elad(2) = 3;
    tables::pvinc3.stel(1) = "r1          ";
    tables::pvinc3.stel(2) = "r2          ";
    tables::pvinc3.stel(3) = "r2          ";
    tables::pvinc3.TPSTEL = 3;
    m.ssltsn(1) = 2;
    m.ssbgsn(1) = 1;
    m.ssios(1) = 0;
    m.ssmpst(1) = 1;
    m.sspostsim(1) = 'n';
    tables::pvinc6.ssmp(1) = 2;
    tables::fxtpsi.tpssmp = numss ? 1 : 0;
    ASSERT_EQ(err, "");
  }
  void open_solution() {
    services::fio::OpenSpec s;
    s.name = dir.file("sim.sl4");
    s.form = services::fio::Form::unformatted;
    s.status = "replace";
    ASSERT_EQ(services::fio::open(kUnit, s), 0);
  }
  // The headers of the file with their long names, in file order.
  std::vector<std::pair<std::string, std::string>> headers() {
    services::fio::close(kUnit);
    services::fio::OpenSpec o;
    o.name = dir.file("sim.sl4");
    o.form = services::fio::Form::unformatted;
    o.status = "old";
    EXPECT_EQ(services::fio::open(kUnit, o), 0);
    std::vector<std::string> list(80);
    int count = 0;
    header_array::lsthd2(kUnit, 0, 80, "MAX", list, count, err);
    EXPECT_LE(count, 80);
    count = std::min(count, 80);
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < count; ++i) {
      std::string type, ln;
      int d1 = 0, d2 = 0, found = 0;
      header_array::fndarr(kUnit, list[std::size_t(i)], type, d1, d2, ln, found, err);
      EXPECT_EQ(err, "") << list[std::size_t(i)];
      out.emplace_back(list[std::size_t(i)], ln);
    }
    return out;
  }
  // Four variables: 'c' of 2 components, 'B' of 1, 'o' (skipped) and 'b'
  // of 1, with their places in the results store (1, 3 and 4) and an end
  // solution of 3 values. The table has room for six, as a model's tables
  // have room beyond the variables in use.
  void variables() {
    tables::allvc(6, err);
    auto& v = tables::pvinc1;
    v.NUMVC = 4;
    const char stat[] = {'c', 'B', 'o', 'b'};
    const int sizes[] = {2, 1, 3, 1};
    // Sizes through fxcvsiz: one argument set of the given size.
    tables::allst('p', 4, err);
    tables::allvcs(4, err);
    for (int i = 1; i <= 4; ++i) {
      v.vcstat(i) = stat[i - 1];
      tables::pvinc5.ssz(i) = sizes[i - 1];
      v.vcnind(i) = 1;
      v.vcstnp(i) = i;
      v.vcstn(i) = i;
      v.vcwkst(i) = 0;
    }
    tables::pvinc5.NUMST = 4;
    v.vcwkst(1) = 1;
    v.vcwkst(2) = 3;
    v.vcwkst(4) = 4;
    tables::pvinc5.NBNC = 3;
    tables::pvinc5.endsol = kr::Vec1<float>(3, 0.0f);
    tables::pvinc5.endsol(1) = 1.5f;
    tables::pvinc5.endsol(2) = 2.5f;
    tables::pvinc5.endsol(3) = 3.5f;
    ASSERT_EQ(err, "");
  }
  driver::SimSetupRun run() const {
    driver::SimSetupRun r;
    r.sln_unit = kUnit;
    return r;
  }
};

std::string padded(std::string s) {
  s.resize(70, ' ');
  return s;
}

TEST_F(SimSetupTest, SetHeadersInOrderWithTheirLongNames) {
  model(1);
  open_solution();
  services::krseha("local", err);
  krtest::capture([&] { driver::fxssim("juststss", 0, 'n', 0, 0, run(), err); });
  ASSERT_EQ(err, "");
  // Called again in the same run, the headers are written again.
  krtest::capture([&] { driver::fxssim("juststss", 0, 'n', 0, 0, run(), err); });
  ASSERT_EQ(err, "");
  std::string echo(5, ' ');
  services::kreha(echo, err);
  EXPECT_EQ(echo, "local");
  const std::vector<std::pair<std::string, std::string>> want = {
      {"STNM", "STNAM(NUMST) - names of the sets"},
      {"SSZ ", "SSZ(NUMST) - sizes of the sets"},
      {"STLB", "STLB(NUMST) - labelling information for the sets"},
      {"SIST", "STIST - intertemporal set start positions"},
      {"STIM", "STISTM - intertemporal set element stems"},
      {"ELST", "STELST(NUMST) - whether sets have known elements (k means known)"},
      {"STEL", "STEL array"},
      {"ELAD", "ELAD array"},
      {"STTP", "STTP(NUMST) - set types (n=nonintertemporal, i=intertemporal)"},
      {"SSLS", "SSLTSN(NUMSS) - Subsets. Small set numbers"},
      {"SSBS", "SSBGSN(NUMSS) - Subsets. Big set numbers"},
      {"SSIO", "SSIOS(NUMSS) - Subsets. Offsets when sets are intertemporal"},
      {"SSMS", "SSMPST(NUMSS) - Start position in SSMP of subset mappings"},
      {"SSMP", "SSMP(NSSMP) - Values of subset mappings - starts at header SSMS"},
  };
  const auto got = headers();
  ASSERT_EQ(got.size(), 2 * want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, want[i % want.size()].first);
    EXPECT_EQ(got[i].second, padded(want[i % want.size()].second)) << want[i % want.size()].first;
  }
}

TEST_F(SimSetupTest, NoSubsetsStillWritesTheSubsetHeaders) {
  model(0);
  open_solution();
  krtest::capture([&] { driver::fxssim("juststss", 0, 'n', 0, 0, run(), err); });
  ASSERT_EQ(err, "");
  const auto got = headers();
  ASSERT_EQ(got.size(), 14u);
  EXPECT_EQ(got[9].first, "SSLS");
}

TEST_F(SimSetupTest, ActionInCapitalsIsRefused) {
  model(1);
  open_solution();
  const std::string out = krtest::capture([&] { driver::fxssim("JUSTSTSS", 0, 'n', 0, 0, run(), err); });
  EXPECT_EQ(err, "E-Unexpected ACTION:JUSTSTSS");
  EXPECT_TRUE(krtest::has(out, "A fatal error has occurred while running this program."));
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FXSSIM)"));
}

TEST_F(SimSetupTest, StorageTablesResetBeforeThePreliminaryPass) {
  kr::Vec1<char> cssmch(3, 'n');
  cssmch(2) = 'y';
  kr::Vec1<int> cswkst(3, 9), csnind(3, 0), ssmpst(2, 7);
  csnind(1) = 7;
  csnind(2) = 0;
  csnind(3) = 2;
  kr::Arr<int> csdim(3, 7, 5);
  int tprcm = 4, tpicm = 5, tpssmp = 6;
  driver::fxbpre(tprcm, tpicm, 3, 3, cssmch, cswkst, csnind, csdim, tpssmp, 2, 2, ssmpst, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(tprcm, 0);
  EXPECT_EQ(tpicm, 0);
  EXPECT_EQ(tpssmp, 0);
  EXPECT_EQ(cswkst(1), -1);
  EXPECT_EQ(cswkst(2), 0);
  for (int d = 1; d <= 7; ++d) {
    EXPECT_EQ(csdim(1, d), -1);  // seven arguments: no slot at 1
    EXPECT_EQ(csdim(2, d), 1);   // a scalar: every slot 1
    EXPECT_EQ(csdim(3, d), d <= 2 ? -1 : 1);
  }
  EXPECT_EQ(ssmpst(1), 0);
  EXPECT_EQ(ssmpst(2), 0);
}

TEST_F(SimSetupTest, ResultStoreFromTheEndSolution) {
  variables();
  auto& v = tables::pvinc1;
  kr::Vec1<int> vcwkst = v.vcwkst;
  kr::Vec1<float> endsol = tables::pvinc5.endsol, simres(4, -1.0f);
  driver::fxetsp(4, 4, v.vcstat, vcwkst, 3, endsol, 4, simres, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(simres(1), 1.5f);
  EXPECT_EQ(simres(2), 2.5f);
  EXPECT_EQ(simres(3), 0.0f);  // the 'B' variable; the solution position stays
  EXPECT_EQ(simres(4), 3.5f);
  vcwkst(4) = 5;
  krtest::capture([&] { driver::fxetsp(4, 4, v.vcstat, vcwkst, 3, endsol, 4, simres, err); });
  EXPECT_EQ(err, "E-VCWKST/SimResStart problem");
}

// At the start of post-simulation pass 2 the results store is filled from
// the end solution, and then the program's ssvfts is called with "F", the
// number of variables, their status letters, the size of the store and the
// store. An error text beginning "E" from either ends the pass (ssvfts is
// not reached after a failed fill); a warning does not. In any other pass
// neither happens.
TEST_F(SimSetupTest, PostsimPassTwoFillsTheResultsThenCallsTheProgram) {
  variables();
  auto& r = tables::simres0;
  r.DSMRES = 4;
  struct Case {
    const char* name;
    bool pass2;
    int bad_start;         // a wrong store position for the last variable (0: none)
    const char* returned;  // the text ssvfts returns
    int calls;
    driver::Exit exit;
    const char* err;
  };
  const Case cases[] = {
      {"other pass", false, 0, "", 0, driver::Exit::none, ""},
      {"pass 2", true, 0, "", 1, driver::Exit::none, ""},
      {"warning", true, 0, "W-Noted", 1, driver::Exit::none, "W-Noted"},
      {"error", true, 0, "E-Results refused", 1, driver::Exit::callee, "E-Results refused"},
      {"fill fails", true, 5, "", 0, driver::Exit::callee, "E-VCWKST/SimResStart problem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.simres.assign(4, -1.0f);
    tables::pvinc1.vcwkst(4) = c.bad_start ? c.bad_start : 4;
    tables::fxpostsim1.pass2 = c.pass2;
    driver::fxmain.err.clear();
    int calls = 0;
    driver::ProgramEntry entry;
    entry.ssvfts = [&](char code, int nvar, const kr::Vec1<char>& vcstat, int nsim, std::span<float> simres,
                       std::string& e) {
      ++calls;
      EXPECT_EQ(code, 'F');
      EXPECT_EQ(nvar, 4);
      EXPECT_EQ(&vcstat, &tables::pvinc1.vcstat);
      EXPECT_EQ(nsim, 4);
      EXPECT_EQ(simres.data(), r.simres.data());
      EXPECT_EQ(simres.size(), 4u);
      // The store is already filled.
      EXPECT_EQ(std::vector<float>(simres.begin(), simres.end()), (std::vector<float>{1.5f, 2.5f, 0.0f, 3.5f}));
      e = c.returned;
    };
    driver::Exit exit = driver::Exit::none;
    krtest::capture([&] { exit = driver::postsim_results(entry); });
    EXPECT_EQ(exit, c.exit);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(driver::fxmain.err, c.err);
    if (!c.pass2) {
      EXPECT_EQ(r.simres.raw(), std::vector<float>(4, -1.0f));
    }
  }
}

// A simulation model: x condensed (2 components over REG, the first
// exogenous and shocked) and y backsolved (1 component).
class SolutionTopTest : public SimSetupTest {
 protected:
  void simulation() {
    model(1);
    tables::allvc(2, err);
    tables::allvcs(2, err);
    tables::allcvc(1, err);
    tables::allbvc(2, err);
    tables::allbvs(2, err);
    tables::allmli(10, err);
    tables::allsh(4, err);
    ASSERT_EQ(err, "");
    auto& v = tables::pvinc1;
    v.NUMVC = 2;
    v.KBVC = 2;
    const char* names[] = {"x", "y"};
    for (int i = 1; i <= 2; ++i) {
      v.vcnam(i) = std::string(names[i - 1]) + std::string(14, ' ');
      v.vclb(i) = std::string(80, ' ');
      v.vctp(i) = 'p';
      v.bvcnam(i) = v.vcnam(i);
    }
    v.vcstat(1) = 'c';
    v.vcstat(2) = 'b';
    v.vcnind(1) = 1;
    v.vcnind(2) = 0;
    v.vcstnp(1) = 1;
    v.vcstnp(2) = 2;
    v.vcstn(1) = 1;
    v.bvcncp(1) = 2;
    v.bvcncp(2) = 1;
    v.cvcncp(1) = 2;
    v.excmp(1) = 1;
    v.endcmp(1) = 1;
    v.shcomp(1) = 1;
    auto& m = tables::pvinc5;
    m.exlst(1) = 1;
    m.endlst(1) = 2;
    m.shlst(1) = 1;
    m.shock(1) = 0.5f;
    tables::fxmemwf.text = dir.file("run.cnd");
    tables::fxmemwf.text.resize(512, ' ');
    krtest::fill_store(tables::krcm, {"verbal description = A test run ;"});
    services::krscmf(1);
    services::krsrec(0);
  }
  std::string top(std::string_view action) {
    return krtest::capture([&] { driver::fxssim(action, 0, 'n', 0, 0, run(), err); });
  }
};

TEST_F(SolutionTopTest, AllWritesTheWholeTopOnce) {
  simulation();
  open_solution();
  const std::string out = top("all");
  ASSERT_EQ(err, "") << out;
  std::vector<std::string> names;
  for (const auto& h : headers()) names.push_back(h.first);
  const std::vector<std::string> want = {"VCNM", "VCNI", "VCSP", "VCSN", "VCS0", "VCT0", "VCL0", "MODL", "VDSC",
                                         "VARS", "VNCP", "OREX", "OREL", "ORND", "ORNL", "UVAL", "SHCK", "SHCL",
                                         "PSHK", "SHOC", "CINA", "CMND", "CMNL", "STNM", "SSZ ", "STLB", "SIST",
                                         "STIM", "ELST", "STEL", "ELAD", "STTP", "SSLS", "SSBS", "SSIO", "SSMS",
                                         "SSMP", "VCNA", "VCAR", "VCLB", "VCST"};
  EXPECT_EQ(names, want) << out;
  EXPECT_TRUE(krtest::has(out, " CUMULATIVELY-RETAINED ENDOGENOUS")) << out;
  EXPECT_TRUE(services::fio::exists(dir.file("run.cnd")));
  EXPECT_EQ(tables::fxmemwf.word1, 1);
  EXPECT_EQ(tables::fxmemwf.word2, 0);
  EXPECT_EQ(tables::pvinc1.smnd(1), 'y');
  EXPECT_EQ(tables::pvinc1.smnd(2), 'n');
  EXPECT_EQ(driver::fxssim_state.total_endogenous, 2);
  // A second top in the same run is refused, whichever action asks.
  for (const char* action : {"all", "notstss"}) {
    err.clear();
    krtest::fill_store(tables::krcm, {"verbal description = Again ;"});
    const std::string again = top(action);
    EXPECT_EQ(err, "E-Top of Solution file written twice") << action;
    EXPECT_TRUE(krtest::has(again, "A fatal error has occurred"));
  }
}

// With three multi-step solutions the XAC-retained components (by default
// the endogenous ones) go to the CND work file too.
TEST_F(SolutionTopTest, ThreeSolutionsKeepTheXacRetainedList) {
  simulation();
  open_solution();
  driver::cpin1.nmstsl = 3;
  const std::string out = top("all");
  driver::reset_complementarity_state();
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(tables::fxmemwf.word2, 1);
  services::fio::close(kUnit);
  services::fio::OpenSpec o;
  o.name = dir.file("run.cnd");
  o.form = services::fio::Form::unformatted;
  o.status = "old";
  ASSERT_EQ(services::fio::open(kUnit, o), 0);
  std::vector<std::string> list(10);
  int count = 0;
  header_array::lsthd2(kUnit, 0, 10, "MAX", list, count, err);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(list[0], "CMND");
  EXPECT_EQ(list[2], "SLXR");
}

TEST_F(SolutionTopTest, NotstssLeavesOutTheSetHeaders) {
  simulation();
  open_solution();
  const std::string out = top("notstss");
  ASSERT_EQ(err, "") << out;
  std::vector<std::string> names;
  for (const auto& h : headers()) names.push_back(h.first);
  EXPECT_EQ(std::count(names.begin(), names.end(), "STNM"), 0);
  EXPECT_EQ(names.back(), "VCST");
}

}  // namespace
