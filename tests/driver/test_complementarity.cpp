// The closure from the state letters of the complementarities and the
// switch between the approximate and the accurate run.
#include <string>

#include "driver/complementarity.h"
#include "kr_test.h"

namespace {

class ComplementarityTest : public krtest::RunTest {
 protected:
  std::string err;
  // Room for three variables and ten components, counted from 1. The -1 fill shows whether a
  // variable without components is really set to 0.
  kr::Vec1<int> excmp{3, -1}, endcmp{3, -1}, shcomp{3, -1}, exlst{10, 0}, endlst{10, 0}, shlst{10, 0};
  int nex = -1, nend = -1, nsh = -1;
  driver::CpClosure closure() { return {excmp, endcmp, nex, exlst, nend, endlst, shcomp, nsh, shlst}; }
};

kr::Vec1<char> letters(const std::string& s) {
  kr::Vec1<char> v(s.size(), ' ');
  for (std::size_t i = 0; i < s.size(); ++i) v(long(i + 1)) = s[i];
  return v;
}

TEST_F(ComplementarityTest, ClosureFromTheStateLetters) {
  // Three variables of 3, 0 and 2 components.
  kr::Vec1<int> ncp(3, 0);
  ncp(1) = 3;
  ncp(3) = 2;
  auto c = closure();
  // Components are numbered through the variables in order: 1 to 3 belong to the first variable,
  // none to the second, and 4 and 5 to the third. Each string therefore needs 3 + 0 + 2 = 5
  // letters.
  driver::fxcpep(letters("xnxnn"), letters("ynnyy"), 3, ncp, 10, c, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(excmp(1), 2);
  EXPECT_EQ(endcmp(1), 1);
  EXPECT_EQ(excmp(2), 0);  // no components: nothing anywhere
  EXPECT_EQ(endcmp(2), 0);
  EXPECT_EQ(excmp(3), 0);
  EXPECT_EQ(endcmp(3), 2);
  EXPECT_EQ(nex, 2);  // components 1 and 3 of the first variable
  EXPECT_EQ(exlst(1), 1);
  EXPECT_EQ(exlst(2), 3);
  // Only component 2 is listed. Both components of the third variable are 'n' too, but a variable
  // that is wholly in one state appears in its count alone.
  EXPECT_EQ(nend, 1);
  EXPECT_EQ(endlst(1), 2);
  EXPECT_EQ(shcomp(1), 1);
  EXPECT_EQ(shcomp(3), 2);
  // The same holds for 'y': the first variable has one of three and is listed, the third has both
  // and is not.
  EXPECT_EQ(nsh, 1);
  EXPECT_EQ(shlst(1), 1);
  // Letters in capitals are refused.
  std::string out = krtest::capture([&] { driver::fxcpep(letters("Xnxnn"), letters("ynnyy"), 3, ncp, 10, c, err); });
  EXPECT_EQ(err, "E-Unexpected CPXNAP character X");
  EXPECT_TRUE(krtest::has(out, "A fatal error has occurred"));
  err.clear();
  // The first string is valid this time, so the refusal comes from the second.
  krtest::capture([&] { driver::fxcpep(letters("xnxnn"), letters("ynnYy"), 3, ncp, 10, c, err); });
  EXPECT_EQ(err, "E-Unexpected CPSHAP character Y");
}

struct UserRun {
  std::string method = "gragg ";
  int nmstsl = 3, ncycle = 4, extrapolate = 1, autoacc = 1, eqnosim = 1, dowr = 1, dods = 1;
  kr::Vec1<int> steps{3, 0};
  UserRun() {
    steps(1) = 2;
    steps(2) = 4;
    steps(3) = 6;
  }
  // The tests read the results from the UserRun itself, so it must outlive the view made from it.
  driver::CpRunSettings view() {
    return driver::CpRunSettings{method, nmstsl, steps, ncycle, extrapolate, autoacc, eqnosim, 0, 0, dowr, dods};
  }
};

TEST_F(ComplementarityTest, ApproximateThenAccurateRun) {
  UserRun r;
  auto s = r.view();
  driver::cpch1.method = "gragg ";
  driver::cpin1.nmstsl = 3;
  driver::cpin1.steps = r.steps;
  driver::cplog4.autoacc = 1;
  std::string out = krtest::capture([&] { driver::fxcppr("approx", 0, 0, s, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(krtest::has(out, " ===> Beginning approximate complementarity run (12-step Euler)."));
  EXPECT_EQ(r.method, "euler ");
  EXPECT_EQ(r.nmstsl, 1);
  EXPECT_EQ(r.ncycle, 1);
  // A step count of 0 gives the default of 12; the later call with 5 gets 5.
  EXPECT_EQ(r.steps(1), 12);
  EXPECT_EQ(r.autoacc, 0);
  EXPECT_EQ(r.extrapolate, 0);
  EXPECT_EQ(r.dowr, 0);
  EXPECT_EQ(r.dods, 0);
  // A later subinterval does not overwrite what was remembered.
  s.nsbeg = 2;
  krtest::capture([&] { driver::fxcppr("approx", 5, 1, s, err); });
  EXPECT_EQ(r.steps(1), 5);
  out = krtest::capture([&] { driver::fxcppr("accurate", 0, 0, s, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(krtest::has(out, " ===> Beginning accurate complementarity calculation."));
  // The second approximate call started from the values "euler " and 1 left by the first. Had it
  // remembered those, they would come back here in place of "gragg " and 3.
  EXPECT_EQ(r.method, "gragg ");
  EXPECT_EQ(r.nmstsl, 3);
  EXPECT_EQ(r.steps(1), 2);
  EXPECT_EQ(r.ncycle, 4);
  EXPECT_EQ(r.extrapolate, 1);
  EXPECT_EQ(r.autoacc, 1);
  EXPECT_EQ(r.dowr, 1);
  // This one is not restored: the user had 1, and the accurate run sets it to 0.
  EXPECT_EQ(r.eqnosim, 0);
}

TEST_F(ComplementarityTest, RefusalsOfTheApproximateRun) {
  UserRun r;
  auto s = r.view();
  s.usoebc = 1;
  std::string out = krtest::capture([&] { driver::fxcppr("approx", 0, 0, s, err); });
  EXPECT_EQ(err, "E-Using old Eq/BCV not allowed with complementarities");
  EXPECT_TRUE(krtest::has(out, "%% Cannot use existing Equations and BCV file"));
  err.clear();
  // Taken back so that the levels setting is the only reason left for a refusal.
  s.usoebc = 0;
  s.levels = 0;
  out = krtest::capture([&] { driver::fxcppr("approx", 0, 0, s, err); });
  EXPECT_EQ(err, "E-Ignoring levels results not allowed with complementarities");
  EXPECT_TRUE(krtest::has(out, "Remove \"levels results = no ;\" statement from CMF file."));
  err.clear();
  // The word is matched with its case, and err names it although levels is still 0.
  krtest::capture([&] { driver::fxcppr("Approx", 0, 0, s, err); });
  EXPECT_EQ(err, "E-Unexpected WHICH");
}

}  // namespace
