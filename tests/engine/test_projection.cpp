// Projection mappings: the values over a product set, when a statement is
// due, the run-time store positions of the interpreter, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/projection.h"
#include "engine_fixture.h"
#include "services/errors.h"
#include "tables/pvinc1.h"
#include "tables/sizing.h"

using enginetest::EngineTest;

namespace {

// What the program's storage received: the integer store handed over.
std::vector<int> handed;
void test_ritc(int, const kr::Vec1<int>&, int, std::span<float>, std::span<int> i, std::string&) {
  handed.assign(i.begin(), i.end());
}

// Sets A (2 elements), B (3), AXB (6, A fastest) and P5 (5); coefficient 1
// the integer MAP(AXB), coefficient 2 the integer M5(P5), coefficient 3 the
// real R(AXB), coefficient 4 the integer M2(A,B).
class ProjectionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    make_sets({{"A", 2, 'n', {"a1", "a2"}, true},
               {"B", 3, 'n', {"b1", "b2", "b3"}, true},
               {"AXB", 6, 'n', {"1", "2", "3", "4", "5", "6"}, true},
               {"P5", 5, 'n', {"1", "2", "3", "4", "5"}, true}});
    tables::fxprei.prelim = false;
    std::string err;
    tables::allcs(4, err);
    tables::allcss(5, err);
    ASSERT_EQ(err, "");
    tables::pvinc1_t& t = tables::pvinc1;
    t.NUMCS = 4;
    const int sets[] = {3, 4, 3, 1, 2};
    for (int k = 1; k <= 5; ++k) t.csstn(k) = sets[k - 1];
    struct C {
      char type;
      int nind, first;
    };
    const C cs[] = {{'i', 1, 1}, {'i', 1, 2}, {'r', 1, 3}, {'i', 2, 4}};
    for (int k = 1; k <= 4; ++k) {
      t.cstp(k) = cs[k - 1].type;
      t.csnind(k) = cs[k - 1].nind;
      t.csstnp(k) = cs[k - 1].first;
      t.cspostsim(k) = 'n';
      t.cswkst(k) = 0;
    }
    engine::fxstor.ritc = test_ritc;
    handed.clear();
  }

  // Runs one statement from a statement file; the error text.
  std::string run(std::string_view caller, const engine::ProjectionRecord& r, int due = 1,
                  const char* kind = "pm") {
    std::vector<std::vector<unsigned char>> recs;
    if (caller == "fx") recs.push_back(kind_record(kind));
    recs.push_back(engine::projection_record_bytes(r));
    recs.push_back(kind_record("xx"));  // the next statement's record
    const int unit = records_file(recs);
    std::string err;
    output_ = krtest::capture([&] { engine::fxpmp(caller, unit, due, err); });
    // The statement's records, and no more, have been read.
    std::vector<unsigned char> next;
    if (!services::iserr(err)) {
      EXPECT_EQ(services::fio::read_record(unit, next), 0);
      EXPECT_EQ(next, kind_record("xx"));
    }
    services::fio::close(unit);
    return err;
  }

  static std::vector<int> first(const std::vector<int>& v, std::size_t n) {
    return std::vector<int>(v.begin(), v.begin() + long(std::min(n, v.size())));
  }
};

TEST_F(ProjectionTest, ValuesOfEitherFactor) {
  EXPECT_EQ(run("fx", {1, 3, 1, 2, 1}), "");
  EXPECT_EQ(krtest::lines(output_), std::vector<std::string>{" Projection mapping from \"AXB\" to \"A\""});
  EXPECT_EQ(first(handed, 6), (std::vector<int>{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(run("fx", {1, 3, 1, 2, 2}), "");
  EXPECT_EQ(krtest::lines(output_), std::vector<std::string>{" Projection mapping from \"AXB\" to \"B\""});
  EXPECT_EQ(first(handed, 6), (std::vector<int>{1, 1, 2, 2, 3, 3}));
}

TEST_F(ProjectionTest, ProductOfTheWrongSize) {
  // P5 is no product of A (2) and B (3).
  EXPECT_EQ(run("fx", {2, 4, 1, 2, 1}), "E-Set map problem");
  EXPECT_TRUE(krtest::has(output_, " Projection mapping from \"P5\" to \"A\"\n"));
  EXPECT_TRUE(handed.empty());
}

TEST_F(ProjectionTest, WhenTheStatementIsDue) {
  // Not due: the records are read and nothing changes.
  EXPECT_EQ(run("fx", {1, 3, 1, 2, 1}, 0), "");
  EXPECT_EQ(output_, "");
  EXPECT_TRUE(handed.empty());
  // The preliminary pass makes it due.
  tables::fxprei.prelim = true;
  EXPECT_EQ(run("fx", {1, 3, 1, 2, 1}, 0), "");
  EXPECT_EQ(first(handed, 6), (std::vector<int>{1, 2, 1, 2, 1, 2}));
  // A post-simulation mapping is due only in post-simulation passes 2 and 3.
  tables::pvinc1.cspostsim(1) = 'y';
  handed.clear();
  EXPECT_EQ(run("fx", {1, 3, 1, 2, 1}, 1), "");
  EXPECT_TRUE(handed.empty());
  tables::fxpostsim1.pass3 = true;
  EXPECT_EQ(run("fx", {1, 3, 1, 2, 2}, 0), "");
  EXPECT_EQ(first(handed, 6), (std::vector<int>{1, 1, 2, 2, 3, 3}));
}

TEST_F(ProjectionTest, EmptyFactorStoresNothing) {
  tables::pvinc5.ssz(2) = 0;
  tables::pvinc5.ssz(3) = 0;
  EXPECT_EQ(run("fx", {1, 3, 1, 2, 1}), "");
  EXPECT_TRUE(krtest::has(output_, "Projection mapping from"));
}

TEST_F(ProjectionTest, InterpreterPlacesTheValuesInItsStores) {
  // The preliminary pass gives the coefficient the next free block.
  std::string err;
  tables::allicm('p', 4, err);
  tables::allicmps('p', 1, err);
  ASSERT_EQ(err, "");
  tables::fxprei.prelim = true;
  tables::fxtpri.tpicm = 4;
  EXPECT_EQ(run("pv", {1, 3, 1, 2, 2}), "");
  EXPECT_EQ(tables::pvinc1.cswkst(1), 5);
  EXPECT_EQ(tables::fxtpri.tpicm, 10);
  const kr::Vec1<int>& icm = tables::pvinc4.icmem;
  ASSERT_GE(icm.size(), 10);
  std::vector<int> got;
  for (int k = 5; k <= 10; ++k) got.push_back(icm(k));
  EXPECT_EQ(got, (std::vector<int>{1, 1, 2, 2, 3, 3}));
  EXPECT_TRUE(handed.empty());  // the interpreter keeps its values in the store
  // A later pass writes at the position given.
  tables::fxprei.prelim = false;
  EXPECT_EQ(run("pv", {1, 3, 1, 2, 1}), "");
  EXPECT_EQ(tables::pvinc4.icmem(5), 1);
  EXPECT_EQ(tables::pvinc4.icmem(6), 2);
  // A post-simulation mapping goes to the post-simulation store.
  tables::pvinc1.cspostsim(1) = 'y';
  tables::pvinc1.cswkst(1) = 0;
  tables::fxpostsim1.pass2 = true;
  EXPECT_EQ(run("pv", {1, 3, 1, 2, 1}), "");
  EXPECT_EQ(tables::pvinc1.cswkst(1), 1);
  EXPECT_EQ(tables::psimmod2.tpicmps, 6);
  EXPECT_EQ(tables::psimmod2.icmemps(2), 2);
  // Without a position, outside its allocation pass.
  tables::pvinc1.cswkst(1) = 0;
  tables::fxpostsim1.pass2 = false;
  tables::fxpostsim1.pass3 = true;
  EXPECT_EQ(run("pv", {1, 3, 1, 2, 1}), "E-Expect CSWKST > 0");
}

TEST_F(ProjectionTest, Refusals) {
  struct Case {
    const char* what;
    std::string caller;
    engine::ProjectionRecord rec;
    const char* kind;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"caller", "xx", {1, 3, 1, 2, 1}, "pm", "E-Unexpected CALLER"},
      {"kind record", "fx", {1, 3, 1, 2, 1}, "ss", "E-Unexpected ACTP: ss"},
      {"real coefficient", "fx", {3, 3, 1, 2, 1}, "pm", "E-Expect CSTP=i for projection map"},
      {"two arguments", "fx", {4, 3, 1, 2, 1}, "pm", "E-Expect CSNIND=1 for projection map"},
      {"one factor twice", "fx", {1, 3, 1, 1, 1}, "pm", "E-PRODS problem"},
      {"target no factor", "fx", {1, 3, 1, 2, 4}, "pm", "E-CODPOS problem"},
      {"coefficient outside the table", "fx", {9, 3, 1, 2, 1}, "pm", "E-Unexpected coefficient number"},
      {"set outside the table", "fx", {1, 3, 1, 7, 1}, "pm", "E-Unexpected set number"},
      {"map over another set", "fx", {2, 3, 1, 2, 1}, "pm", "E-Unexpected size of projection map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.caller, c.rec, 1, c.kind), c.err);
    EXPECT_TRUE(krtest::has(output_, "(ERROR RETURN FROM ROUTINE: FXPMP)"));
    EXPECT_TRUE(handed.empty());
  }
  tables::pvinc1.cspostsim(1) = 'q';
  EXPECT_EQ(run("fx", {1, 3, 1, 2, 1}), "E-Unexpected CSPOSTSIM value: q");
  const int unit = records_file({kind_record("pm")});
  std::string err;
  krtest::capture([&] { engine::fxpmp("fx", unit, 1, err); });
  EXPECT_EQ(err, "E--END OF FILE DURING READ");
}

}  // namespace
