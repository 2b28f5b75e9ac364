// The tolerances of the complementarities from the Command-file statements.
#include <string>
#include <vector>

#include "cmf_fixture.h"
#include "command_file/comptol.h"
#include "kr_test.h"
#include "tables/stores.h"

namespace {

using namespace command_file;
using cftest::fill_store;
using cftest::has_line;

// Three named complementarities in the shared pvcomp store stand ready for each test, with a
// statement store of the test's own. SetUp runs once per test and not once per case, so tolerances
// set by one case are still in pvcomp when the next one starts.
class Tolerances : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    std::string e;
    tables::fxalcp('p', 3, e);
    // The names below go into records 1 to 3, so a failed allocation must stop the set-up here.
    ASSERT_EQ(e, "");
    const char* names[3] = {"C1", "Comp2", "LongComplementarity3"};
    for (int k = 1; k <= 3; ++k) {
      std::string& c = tables::pvcomp.cpchar(k);
      // The name field is 20 characters from offset 3 of the record. Padding to exactly 20 keeps
      // the record's length and whatever lies after the name in place; "LongComplementarity3"
      // fills the field with no blank left.
      c.replace(3, 20, kr::pad(names[k - 1], 20));
    }
  }
  tables::krcm_t cm;
};

TEST_F(Tolerances, StatementsSetTheTolerances) {
  const float d = 0.00002f;
  struct Case {
    std::vector<std::string> stmts;
    const char* err;
    // Element 0 belongs to complementarity 1. Refused cases leave both lists empty, so no
    // tolerance is compared; otherwise the two must have the same length, since one loop indexes
    // both.
    std::vector<float> expr, var;  // complementarities 1 to 3
    std::vector<std::string> lines;
  };
  // A named statement beats a general one whatever their order: expression 0.01 for C1 followed by
  // a general 0.001 leaves C1 at 0.01 and gives C2 and C3 0.001. The third case leaves expression
  // tolerances of 0.2 and the fourth expects the default for the first two, so fxcpbt has to write
  // the defaults afresh on each call.
  const std::vector<Case> cases = {
      {{"exogenous x ;"}, "", {d, d, d}, {d, d, d}, {}},
      {{"complementarity expression_tolerance = 0.01 C1 ;", "complementarity tolerance = 0.001 ;"},
       "",
       {0.01f, 0.001f, 0.001f},
       {0.001f, 0.001f, 0.001f},
       {}},
      {{"complementarity variable_tolerance = 1e-4 comp2 ;", "complementarity variable_tolerance = 0.5 LongComplementarity3 ;",
        "complementarity expression_tolerance = 0.2 ;"},
       "",
       {0.2f, 0.2f, 0.2f},
       {d, 1e-4f, 0.5f},
       {}},
      {{"complementarity tolerance = 0.3 longcomplementarity3 ;", "complementarity variable_tolerance = 0.7 ;"},
       "",
       {d, d, 0.3f},
       {0.7f, 0.7f, 0.3f},
       {}},
      // A general tolerance with a general expression tolerance, either order.
      {{"complementarity expression_tolerance = 0.01 ;", "complementarity tolerance = 0.001 ;"},
       "E-conflict in setting complementarity tolerance",
       {},
       {},
       {"  complementarity expression_tolerance = 0.01 ;", "  ?", "  Complementarity expression_tolerance has already been set."}},
      {{"complementarity tolerance = 0.001 ;", "complementarity expression_tolerance = 0.01 ;"},
       "E-conflict in setting complementarity tolerance", {}, {}, {}},
      {{"complementarity variable_tolerance = 1 Comp2 ;", "complementarity variable_tolerance = 2 COMP2 ;"},
       "E-conflict in setting complementarity tolerance",
       {},
       {},
       {"  Complementarity variable_tolerance for complementarity COMP2"}},
      {{"complementarity tolerance = 1 C1 ;", "complementarity expression_tolerance = 2 c1 ;"},
       "E-conflict in setting complementarity tolerance",
       {},
       {},
       {"  Complementarity expression_tolerance for complementarity c1"}},
      // The text names at most 50 characters.
      {{"complementarity expression_tolerance = 1 LongComplementarity3 ;",
        "complementarity expression_tolerance = 2 LongComplementarity3 ;"},
       "E-conflict in setting complementarity tolerance",
       {},
       {},
       {"  Complementarity expression_tolerance for complementarity LongCompl"}},
      {{"complementarity tolerance = small ;"},
       "E-real value complementarity tolerance not valid",
       {},
       {},
       {"  complementarity tolerance = small ;", "                              ?",
        "  Expected real value for complementarity tolerance"}},
      {{"complementarity tolerance = 0.1 C9 ;"},
       "E-Complementarity name not found",
       {},
       {},
       {"                                  ?", "  Complementarity name \"C9\" not in model"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stmts.front());
    fill_store(cm, c.stmts);
    std::string err;
    // A first argument of 1 says that there is a Command file to take statements from; the next
    // test passes 0.
    const std::string out = krtest::capture([&] { fxcpbt(1, cm, err); });
    EXPECT_EQ(err, c.err) << out;
    for (const auto& l : c.lines) EXPECT_TRUE(has_line(out, l)) << l << "\n" << out;
    for (std::size_t k = 0; k < c.expr.size(); ++k) {
      EXPECT_FLOAT_EQ(tables::pvcomp.cpeactol(long(k) + 1), c.expr[k]) << k + 1;
      EXPECT_FLOAT_EQ(tables::pvcomp.cpbactol(long(k) + 1), c.var[k]) << k + 1;
    }
  }
}

TEST_F(Tolerances, WithoutCommandFileEveryToleranceIsTheDefault) {
  fill_store(cm, {"complementarity tolerance = 0.5 ;"});
  std::string err;
  // The store holds a general tolerance of 0.5, so finding 0.00002 everywhere shows that the 0
  // kept fxcpbt from using it.
  fxcpbt(0, cm, err);
  EXPECT_EQ(err, "");
  for (int k = 1; k <= 3; ++k) {
    EXPECT_FLOAT_EQ(tables::pvcomp.cpeactol(k), 0.00002f);
    EXPECT_FLOAT_EQ(tables::pvcomp.cpbactol(k), 0.00002f);
  }
  // A statement that has been taken has its cmst entry negated, so a positive entry means that it
  // is still there for another step.
  EXPECT_GT(cm.cmst(1), 0);  // not read
}

}  // namespace
