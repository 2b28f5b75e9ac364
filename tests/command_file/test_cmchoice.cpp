// The choice of components from the statements of the Command file.
#include <string>
#include <vector>

#include "cmf_fixture.h"
#include "command_file/cmchoice.h"
#include "choice_support.h"
#include "kr_test.h"
#include "services/settings.h"

namespace {

using namespace command_file;

using choicetest::ints;

// Variables x (6 components, two arguments), the macro y, and z (4
// components, one argument); every component eligible.
class CmfChoiceTest : public krtest::RunTest {
 protected:
  kr::Vec1<std::string> names = [] {
    kr::Vec1<std::string> n(3, "");
    n(1) = "x", n(2) = "y", n(3) = "z";
    return n;
  }();
  kr::Vec1<std::string> setnames = [] {
    kr::Vec1<std::string> n(2, "");
    n(1) = "SET", n(2) = "OTHER";
    return n;
  }();
  // vstart counts the components that come before a variable, the running sum of ncomp: x has
  // positions 1 to 6, y has 7 and z has 8 to 11. The sum, 11, is also the length of elig and
  // choice, so a change to ncomp must be carried into vstart and both lengths.
  kr::Vec1<int> ncomp = ints({6, 1, 4}), vstart = ints({0, 6, 7});
  // argsets holds set numbers one after another, and argstart says how many precede a variable's
  // own: x takes entries 1 and 2 (SET, OTHER), y none, z entry 3 (SET). The statements with sets
  // in parentheses depend on this layout.
  kr::Vec1<int> nargs = ints({2, 0, 1}), argstart = ints({0, 2, 2}), argsets = ints({1, 2, 1});
  ChoiceVars vars{3, names, ncomp, vstart};
  VarArgs args{nargs, argstart, argsets};
  // el equals ncomp, so nothing is held back from %all; defch marks y alone, which is what the
  // default 'd' gives.
  kr::Vec1<int> el = ints({6, 1, 4}), ellist = ints({0}), defch = ints({0, 1, 0}), deflist = ints({0});
  // No real count is -1, here or in chlen and total, so a first call that leaves a result unset
  // fails its comparison.
  kr::Vec1<int> ch = kr::Vec1<int>(3, -1), chlist = kr::Vec1<int>(20, 0), nominated = kr::Vec1<int>(20, 0);
  kr::Vec1<char> elig = kr::Vec1<char>(11, ' '), choice = kr::Vec1<char>(11, ' ');
  int chlen = -1;
  std::string description = std::string(20, ' ');
  std::string err, out;
  long long total = -1;

  // Results come back through the fixture's own members, which result() and the tests read
  // afterwards. Nothing here clears err, so a test that goes on after an error must do it.
  void choose(std::string_view keyword, char deflt, const std::vector<std::string>& statements) {
    cftest::fill_store(tables::krcm, statements);
    // The two 20s match the lengths of chlist and nominated and must change with them.
    CmfChoice c{"endogenous", keyword, deflt, vars,    args,    setnames, 20,   "MMLIST", el,      0,
                ellist,       defch,   0,     deflist, ch,      chlen,    chlist, elig,   choice, nominated,
                20,           "MMCOMP", description};
    c.setinfo = 1;
    c.nsets = 2;
    services::krsrec(0);
    services::krscmf(1);
    out = krtest::capture([&] { cmchss(c, total, tables::krcm, err); });
  }
  // Gives the three counts, then the chlen numbers of the list; counts alone would not show that a
  // wrong component was taken.
  std::vector<int> result() const {
    std::vector<int> r = {ch(1), ch(2), ch(3)};
    for (int i = 1; i <= chlen; ++i) r.push_back(chlist(i));
    return r;
  }
};

TEST_F(CmfChoiceTest, WithoutStatementsTheDefault) {
  choose("cumulatively-retained endogenous", 'a', {});
  ASSERT_EQ(err, "");
  EXPECT_EQ(result(), std::vector<int>({6, 1, 4}));
  EXPECT_EQ(total, 11);
  EXPECT_TRUE(krtest::has(out, "  Total number (of components) chosen to\n    be cumulatively-retained endogenous is 11."))
      << out;
  // 'd' falls back on defch, 'n' on nothing, and '?' has no fallback, so a missing statement is
  // then an error.
  choose("XAC-retained", 'd', {});
  EXPECT_EQ(result(), std::vector<int>({0, 1, 0}));
  choose("XAC-retained", 'n', {});
  EXPECT_EQ(result(), std::vector<int>({0, 0, 0}));
  choose("XAC-retained", '?', {});
  EXPECT_EQ(err, "E-set not specified");
  EXPECT_TRUE(krtest::has(out, "  The endogenous variables have not been specified.")) << out;
}

TEST_F(CmfChoiceTest, ItemsOfStatements) {
  struct Case {
    std::vector<std::string> statements;
    std::vector<int> result;  // counts, then the list
  };
  // A variable taken whole adds its count but no list entries; one taken in part also lists its
  // components. So "x 3 - 5 , 6 y" gives counts 4, 1, 0 and then 3, 4, 5, 6. (SET) picks z and not
  // x, because the whole argument list must match.
  const std::vector<Case> cases = {
      {{"xac-retained x 3 - 5 , 6 y ;"}, {4, 1, 0, 3, 4, 5, 6}},
      {{"xac-retained %none ;"}, {0, 0, 0}},
      {{"xac-retained %all ;"}, {6, 1, 4}},
      {{"xac-retained %macro ;"}, {0, 1, 0}},
      {{"xac-retained %scalar z 2 ;"}, {0, 1, 1, 2}},
      {{"xac-retained x 1 ;", "xac-retained x 6 z ;"}, {2, 0, 4, 1, 6}},
      {{"xac-retained (SET) ;"}, {0, 0, 4}},
      {{"xac-retained ( SET , OTHER ) ;"}, {6, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements[0]);
    // The cases share one fixture and the global store, so what one leaves behind must go before
    // the next.
    krtest::reset_run_state();
    err.clear();
    // The default 'a' would give all 11 components; the smaller results show that statements
    // replace it and do not add to it.
    choose("XAC-retained", 'a', c.statements);
    ASSERT_EQ(err, "") << out;
    EXPECT_EQ(result(), c.result) << out;
  }
}

TEST_F(CmfChoiceTest, FaultsEndTheRun) {
  struct Case {
    std::vector<std::string> statements;
    const char* err;
    const char* line;
  };
  // %all has already taken x when x is named again, x has no component 7, and OTHER is only the
  // second argument of x, so no variable has the form (OTHER).
  const std::vector<Case> cases = {
      {{"xac-retained %all x ;"}, "E-NOTNEW > 0 after CHAI1V called.", "  Some components of 'x' have been specified more than once."},
      {{"xac-retained x 2 ;", "xac-retained x 2 ;"}, "E-NOTNEW > 0 after CHAI1V called.", "more than once."},
      {{"xac-retained %macros ;"}, "E-Unknown % command", "  Unknown % command '%macros',."},
      {{"xac-retained w ;"}, "E-Unknown variable", "  'w' is not one of the variables."},
      {{"xac-retained x 7 ;"}, "E-Unexpected input in non-recovery mode", "Component number 7 chosen is out of range."},
      {{"xac-retained x 5-3 ;"}, "E- can not find components.", "Input of the form M - N"},
      {{"xac-retained x(SET,\"a\") ;"}, "E-Set or variable info not available", "Cannot process 'x(SET,\"a\")'."},
      {{"xac-retained (OTHER) ;"}, "E-None chosen from set specification", "There are no variables of the form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements[0]);
    krtest::reset_run_state();
    err.clear();
    choose("XAC-retained", 'a', c.statements);
    EXPECT_EQ(err, c.err) << out;
    EXPECT_TRUE(krtest::has(out, c.line)) << out;
  }
}

TEST_F(CmfChoiceTest, SubtotalDescription) {
  // The total of 10 is 6 from x and 4 from z; had the second statement been taken as well, y would
  // have made it 11.
  choose("subtotal", '?', {"subtotal x z = Sectoral effects ;", "subtotal y = Other ;"});
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(description, kr::pad("Sectoral effects", 20));
  EXPECT_EQ(result(), std::vector<int>({6, 0, 4}));
  EXPECT_TRUE(krtest::has(out, " (Subtotal description is 'Sectoral effects'.)")) << out;
  EXPECT_TRUE(krtest::has(out, "be summed over is 10.")) << out;
  // One statement per call: the next call reads the second.
  choose("subtotal", '?', {"subtotal x = A description much too long for it ;"});
  EXPECT_EQ(err, "E-Subtotal too long");
  EXPECT_TRUE(krtest::has(out, "(Subtotal descriptions cannot exceed 20 characters.)")) << out;
  // The refusal of the long description is still in err and would hide what the next call reports.
  err.clear();
  choose("subtotal", '?', {"subtotal x ;"});
  EXPECT_EQ(err, "E-Unknown variable");
}

}  // namespace
