// Set operations of xset statements: elements of known operands, sizes of
// the others, and the subset relations they imply.
#include <string>
#include <vector>

#include "extra_statements/setops.h"
#include "services/errors.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// Computes the result of a set operation into the slot after the last entered set. known_operation
// writes real elements when both operands have them, unknown_operation only a size and a type
// letter, and implied_relations records which set lies inside which. All of them work on the
// shared tables pvinc5 (sets) and pvinc3 (element names), which SetUp fills with two known sets,
// one undefined set and one that is read.
class SetOps : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    std::string err;
    make_tables(12, 30);
    add_set("A", 'f', {"agric", "Mfg", "svces", "tpt"});  // 1
    add_set("B", 'f', {"MFG", "tpt", "mine"});            // 2
    add_set("UND", 'u', {});                               // 3
    add_set("RD", 'r', {});                                // 4
    use({"xset C = A + B ;"});
    // The result's number is one past the entered sets, 5 here. Adding a set in a test moves it,
    // so k must then be taken again.
    k = tables::pvinc5.NUMST + 1;
  }
  // Reads the result straight from the element store: szub(k) names from elad(k) on, without their
  // padding.
  std::vector<std::string> made() {
    std::vector<std::string> out;
    const auto& m = tables::pvinc5;
    for (int j = 0; j < m.szub(k); ++j) out.push_back(std::string(kr::rtrim(tables::pvinc3.stel(m.elad(k) + j))));
    return out;
  }
  int k = 0;
};

TEST_F(SetOps, KnownOperandsKeepFirstSetsOrderAndSpelling) {
  struct Case {
    int code;
    std::vector<std::string> elems;
  };
  // Names match without regard to case and the first set's spelling wins, so "MFG" of B adds
  // nothing to the union and the intersection holds "Mfg". The union lists A in its order and then
  // only "mine", the one new name.
  const std::vector<Case> cases = {
      {kCodeUnion, {"agric", "Mfg", "svces", "tpt", "mine"}},
      {kCodeIntersect, {"Mfg", "tpt"}},
      {kCodeEquality, {"agric", "Mfg", "svces", "tpt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::string err;
    // A and B fill 4 + 3 = 7 places of the store. With 7 given as used, the result starts at 8.
    const std::string out = krtest::capture([&] { known_operation(c.code, k, 1, 2, 7, 30, 9, ctx, err); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "");
    EXPECT_EQ(tables::pvinc5.elad(k), 8);
    EXPECT_EQ(tables::pvinc5.stelst(k), 'f');
    EXPECT_EQ(made(), c.elems);
  }
}

TEST_F(SetOps, ComplementOfASubset) {
  add_set("S", 'f', {"TPT", "agric"});
  k = tables::pvinc5.NUMST + 1;
  std::string err;
  // S is set 5 and takes two more places, so 9 are used and k is 6. Removing "TPT" and "agric"
  // leaves the rest in A's order.
  krtest::capture([&] { known_operation(kCodeComplement, k, 1, 5, 9, 30, 9, ctx, err); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(made(), (std::vector<std::string>{"Mfg", "svces"}));
}

TEST_F(SetOps, DisjointUnionReportsEachSharedElement) {
  std::string err;
  const std::string out = krtest::capture([&] { known_operation(kCodeDisjoint, k, 1, 2, 7, 30, 9, ctx, err); });
  EXPECT_EQ(err, "");
  EXPECT_FALSE(pflgl.noerr);
  // The report names the element as the second set spells it. Each shared element gets its own
  // report, and err stays empty because this is a fault of the statement.
  EXPECT_NE(out.find("element \"MFG\"\n    is in both of the sets whose union is being formed."), std::string::npos) << out;
  EXPECT_NE(out.find("element \"tpt\""), std::string::npos);
  EXPECT_EQ(out.find("mine\""), std::string::npos);
}

TEST_F(SetOps, ResultBeyondTheElementStoreIsRefusedBeforeWriting) {
  std::string err;
  // The union has 5 elements, and 27 + 5 = 32 passes the limit of 30. Place 28, the first it would
  // have used, must still be empty afterwards.
  krtest::capture([&] { known_operation(kCodeUnion, k, 1, 2, 27, 30, 9, ctx, err); });
  EXPECT_TRUE(services::iserr(err));
  EXPECT_EQ(tables::pvinc3.stel(28), "");
}

TEST_F(SetOps, UnknownOperandsGiveSizeAndType) {
  struct Case {
    int code, set1, set2;
    int size;
    char stelst;
  };
  // An undefined operand gives 'u' and size 0. Otherwise the letter tells the operation: the union
  // of 4 and 0 gets size 4, the intersection takes the smaller of 4 and 3, and the product has 4 *
  // 3 = 12.
  const std::vector<Case> cases = {
      {kCodeComplement, 4, 1, 0, 'C'},  {kCodeComplement, 3, 1, 0, 'u'}, {kCodeUnion, 1, 4, 4, 'U'},
      {kCodeIntersect, 1, 2, 3, 'I'},   {kCodeProduct, 1, 2, 12, 'p'},   {kCodeProduct, 3, 1, 0, 'u'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::string err;
    unknown_operation(c.code, k, c.set1, c.set2, 9, ctx, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(tables::pvinc5.szub(k), c.size);
    EXPECT_EQ(tables::pvinc5.stelst(k), c.stelst);
  }
}

TEST_F(SetOps, SizeBeyondFourBytesIsASemanticError) {
  // 100000 * 100000 is ten thousand million, far above the four-byte limit, so the product cannot
  // be formed in an int. The size is left at 0.
  tables::pvinc5.szub(4) = 100000;
  tables::pvinc5.szub(3) = 100000;
  std::string err;
  const std::string out = krtest::capture([&] { unknown_operation(kCodeProduct, k, 3, 4, 9, ctx, err); });
  EXPECT_EQ(err, "");
  EXPECT_FALSE(pflgl.noerr);
  EXPECT_NE(out.find(" The size of this set would exceed 2147483647."), std::string::npos);
  EXPECT_EQ(tables::pvinc5.szub(k), 0);
}

TEST_F(SetOps, ImpliedRelationsInOrder) {
  struct Case {
    int code;
    std::vector<std::pair<int, int>> rel;
  };
  // Each pair is the smaller set, then the larger, and 5 is the result. A complement lies inside
  // the first operand only, a union contains both, and a ranked set holds the same elements as its
  // source, hence both directions. A product implies none.
  const std::vector<Case> cases = {
      {kCodeComplement, {{5, 1}}},
      {kCodeUnion, {{1, 5}, {2, 5}}},
      {kCodeIntersect, {{5, 1}, {5, 2}}},
      {kCodeRanked, {{1, 5}, {5, 1}}},
      {kCodeProduct, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto& m = tables::pvinc5;
    // Both counters go back to 0 so that each case's relations are numbered from 1.
    m.NUMSS = 0;
    m.NUMIG = 0;
    int relno = 0;
    std::string err;
    implied_relations(c.code, 5, 1, 2, relno, err);
    EXPECT_EQ(err, "");
    ASSERT_EQ(m.NUMSS, int(c.rel.size()));
    EXPECT_EQ(relno, m.NUMSS);
    for (int r = 1; r <= m.NUMSS; ++r) {
      EXPECT_EQ(m.ssltsn(r), c.rel[r - 1].first);
      EXPECT_EQ(m.ssbgsn(r), c.rel[r - 1].second);
      EXPECT_EQ(m.igtp(r), "ss");
    }
  }
}

}  // namespace
