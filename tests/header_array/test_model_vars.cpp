// Variable and component-list headers of model files written in both
// styles and read back.
#include <string>
#include <vector>

#include "ha_test_util.h"
#include "header_array/ha_get.h"
#include "header_array/ha_special.h"
#include "header_array/model_vars.h"

namespace {

using hatest::kUnit;

// The one file name model.sl4 serves both styles, so open() must close the unit before it makes
// the file again; the loops over "ha" and "4b" depend on that. Calling krflwt straight after the
// opening puts the style on the file ahead of the variables or lists a test writes.
class ModelVarsTest : public hatest::ArrayTest {
 protected:
  // A new model file with its style on XXWT.
  void open(std::string style) {
    services::fio::close(kUnit);
    hatest::open_new(dir.file("model.sl4"));
    header_array::krflwt("wr", kUnit, style, err);
  }
  std::vector<std::string> vcnam = {"p", "qo", "xtot"};
  // The largest count, 4, is the maximum rdvars must hand back. The component-list tests use the
  // same counts as limits: variable 1 has components 1 to 4, variable 2 just one, variable 3 has 1
  // to 3.
  std::vector<int> ncp = {4, 1, 3};
};

TEST_F(ModelVarsTest, VariablesReadBackInEitherStyle) {
  for (const std::string style : {"ha", "4b"}) {
    SCOPED_TRACE(style);
    open(style);
    header_array::wrvars(kUnit, style, 'b', 3, vcnam, ncp, err);
    ASSERT_EQ(err, "");
    services::fio::rewind(kUnit);
    std::vector<std::string> names(4);
    // Starting from -1 tells a count that was read from a slot the reader left alone. Both vectors
    // have a fourth slot, one more than the file needs.
    std::vector<int> counts(4, -1);
    int maxncp = -1, numvc = -1;
    header_array::rdvars(kUnit, 0, "", "MMNVC", maxncp, numvc, names, counts, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(numvc, 3);
    EXPECT_EQ(maxncp, 4);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(kr::rtrim(names[std::size_t(i)]), vcnam[std::size_t(i)]);
      EXPECT_EQ(counts[std::size_t(i)], ncp[std::size_t(i)]);
    }
  }
}

TEST_F(ModelVarsTest, ArgumentsLabelsAndKinds) {
  open("ha");
  // The number of arguments per variable must add up to the length of stn: 2 + 0 + 1 = 3, so
  // variable 1 owns entries 1 and 2, variable 2 none and variable 3 the last.
  const std::vector<int> nind = {2, 0, 1}, stn = {1, 2, 3};
  const std::vector<std::string> lb = {"price", "output", "total"};
  const std::vector<char> stat = {'c', 'b'};
  header_array::wrvcal(kUnit, "ha", 'c', 3, nind, stn, lb, err);
  header_array::wrvcst(kUnit, "ha", 2, stat, err);
  ASSERT_EQ(err, "");
  std::vector<int> got(5, 0);
  int rows = 0, cols = 0;
  std::string ln;
  header_array::getivn(kUnit, "VCAR", got, 1, rows, cols, ln, err);
  EXPECT_EQ(rows, 3);
  // The label stored with VCAR starts with VCSTN, not with the header's own name, and VCNA below
  // likewise carries VCNIND. The comparison is exact after trailing blanks are trimmed.
  EXPECT_EQ(kr::rtrim(ln), "VCSTN - arguments for variables (condensed only)");
  header_array::getivn(kUnit, "VCNA", got, 1, rows, cols, ln, err);
  EXPECT_EQ(kr::rtrim(ln), "VCNIND - number of arguments for variables (condensed only)");
  EXPECT_EQ(err, "");
  // Arguments beyond the list are refused before anything is written.
  const std::vector<int> short_stn = {1, 2};
  // nind still asks for three arguments but short_stn holds two. The file was opened in the other
  // style, which does not matter as long as the refusal comes before the first write.
  krtest::capture([&] { header_array::wrvcal(kUnit, "4b", 'c', 3, nind, short_stn, lb, err); });
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 110");
}

TEST_F(ModelVarsTest, KindCodeExaminedOnlyInTheArrayStyle) {
  open("4b");
  header_array::wrvars(kUnit, "4b", 'x', 3, vcnam, ncp, err);
  EXPECT_EQ(err, "");
  // The same 'x' that passed in the plain style now ends in an error. err is still empty from the
  // first call, so the message can only come from this one.
  krtest::capture([&] { header_array::wrvars(kUnit, "ha", 'x', 3, vcnam, ncp, err); });
  EXPECT_EQ(err, "E-Unexpected WhichVar:x");
}

TEST_F(ModelVarsTest, ComponentListsReadBackInEitherStyle) {
  // Variable 1: components 2 and 4 of 4; variable 2: all; variable 3: none.
  const std::vector<int> l1 = {2, 1, 0}, l2 = {2, 4};
  for (const std::string style : {"ha", "4b"}) {
    SCOPED_TRACE(style);
    open(style);
    header_array::wrptr(kUnit, "OREX", style, "Exogenous components", 3, l1, 2, l2, err);
    ASSERT_EQ(err, "");
    services::fio::rewind(kUnit);
    std::vector<int> r1(3, -1), r2(5, -1);
    int n2 = -1;
    header_array::rptrd(kUnit, "OREX", 0, "", 3, ncp, r1, n2, r2, "MMLST", err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(r1, l1);
    EXPECT_EQ(n2, 2);
    EXPECT_EQ(r2[0], 2);
    EXPECT_EQ(r2[1], 4);
  }
  // The partner header of the array style.
  open("ha");
  header_array::wrptr(kUnit, "OREX", "ha", "Exogenous components", 3, l1, 2, l2, err);
  std::vector<int> got(3);
  int rows = 0, cols = 0;
  std::string ln;
  // In the array style the list goes under a second header, the first with its last letter changed
  // to L: OREX gives OREL.
  header_array::getivn(kUnit, "OREL", got, 1, rows, cols, ln, err);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(kr::rtrim(ln), "LIST for Exogenous components");
}

TEST_F(ModelVarsTest, ListWriterChecks) {
  const std::vector<int> l1 = {1, 1, 0}, l2 = {1};
  struct Case { const char* label; std::string style, header; int n1; const char* err; };
  // A header that already ends in L would be its own partner in the array style, so it is refused
  // there. The plain style accepts the same name.
  const std::vector<Case> cases = {
      {"no variables", "ha", "OREX", 0, "E--TYPE: 1  POSITION: 120"},
      {"header ending in L, array style", "ha", "OREL", 3, "E-Headers must not agree"},
      {"header ending in L, plain style", "4b", "OREL", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    err.clear();
    open(c.style);
    krtest::capture([&] { header_array::wrptr(kUnit, c.header, c.style, "Exogenous", c.n1, l1, 1, l2, err); });
    EXPECT_EQ(err, c.err);
  }
}

TEST_F(ModelVarsTest, ListReaderChecks) {
  struct Case {
    const char* label;
    std::vector<int> l1, l2;
    const char* err;
    bool warned;
  };
  // Sizes are 4, 1 and 3 here too. For example, {2, 0, 2} needs four entries in list 2 but gets
  // two, and {0, 1, 0} with one entry lists a component of a variable that is already taken whole.
  const std::vector<Case> cases = {
      {"components out of order", {2, 0, 0}, {3, 2}, "W-Components not in increasing order", true},
      {"a repeated component", {2, 0, 0}, {2, 2}, "W-Components not in increasing order", true},
      {"component beyond the variable", {1, 0, 0}, {5}, "E--TYPE: 2  POSITION: 240", false},
      {"count beyond the variable", {5, 0, 0}, {}, "E--TYPE: 2  POSITION: 220", false},
      {"explicit list of a whole variable", {0, 1, 0}, {1}, "E--TYPE: 4  POSITION: 240", false},
      {"list 2 too short", {2, 0, 2}, {1, 2}, "E--TYPE: 4  POSITION: 230", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    krtest::reset_run_state();
    err.clear();
    open("ha");
    // wrptr is not given the variables' sizes, so it writes these lists without complaint.
    // Checking them against ncp is left to rptrd.
    header_array::wrptr(kUnit, "OREX", "ha", "Exogenous", 3, c.l1, int(c.l2.size()), c.l2, err);
    ASSERT_EQ(err, "");
    std::vector<int> r1(3), r2(4);
    int n2 = 0;
    const std::string out =
        krtest::capture([&] { header_array::rptrd(kUnit, "OREX", 1, "ha", 3, ncp, r1, n2, r2, "MMLST", err); });
    // Only the start of the message is compared, since more text may follow the position.
    EXPECT_EQ(err.substr(0, std::string(c.err).size()), c.err) << out;
    EXPECT_EQ(krtest::has(out, "are not in strictly increasing order."), c.warned) << out;
  }
}

}  // namespace
