// The copy entry points of the program's storage and the two copy routines.
#include <gtest/gtest.h>

#include <bit>

#include "engine/copy.h"
#include "engine_fixture.h"

using enginetest::EngineTest;

namespace {

// What the program's copy procedure was offered.
long offered_len = -1;
// Start of the span the procedure received. Comparing it with &r(5) shows that the slice is passed
// in place and not through a buffer.
const float* offered_at = nullptr;

// Fills the whole span with 9, so a span that is too long shows up as a changed neighbour of the
// slice.
void recording_ctri(int, const kr::Vec1<int>&, int, std::span<float> r, std::span<int>, std::string&) {
  offered_len = long(r.size());
  offered_at = r.data();
  for (float& v : r) v = 9.0f;
}

class CopyTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Sizes 3, 5, 0 and 8 differ, so a length taken from the wrong set shows in the results.
    make_sets({{"s3", 3, 'n', {"a", "b", "c"}, true}, {"s5", 5, 'n', {"a", "b", "c", "d", "e"}, true},
               {"e", 0, 'n', {}, true}, {"s8", 8, 'n', {"1", "2", "3", "4", "5", "6", "7", "8"}, true}});
  }
  // Coefficient k of the table: one argument over set s, type letter tp.
  void coefficient(int k, int s, char tp) {
    std::string err;
    if (!tables::pvinc1.cs_allocated) {
      tables::allcs(4, err);
      tables::allcss(4, err);
    }
    tables::pvinc1.NUMCS = 4;
    // With one argument each, place k of the set list is enough for coefficient k: csstnp(k)
    // points to it and csstn(k) holds the set.
    tables::pvinc1.csnind(k) = 1;
    tables::pvinc1.csstnp(k) = k;
    tables::pvinc1.csstn(k) = s;
    tables::pvinc1.cstp(k) = tp;
  }
};

}  // namespace

TEST_F(CopyTest, SliceIsOfferedFromItsLowerBound) {
  engine::fxstor.ctri = recording_ctri;
  kr::Vec1<float> r(12, 0.0f);
  kr::Vec1<int> i(1, 0);
  std::string err;
  // Bounds 5 and 10 are both included, so 10 - 5 + 1 = 6 places are offered and r(4) and r(11)
  // stay 0.
  engine::fxctri(4, tables::pvinc5.ssz, 7, 10, r, 5, 1, i, 1, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(offered_len, 6);
  EXPECT_EQ(offered_at, &r(5));
  EXPECT_EQ(r(4), 0.0f);
  EXPECT_EQ(r(11), 0.0f);
}

TEST_F(CopyTest, BothSlicesAreCheckedBeforeCopying) {
  engine::fxstor.ctri = recording_ctri;
  coefficient(1, 4, 'r');  // eight values
  kr::Vec1<float> r(12, 0.0f);
  kr::Vec1<int> i(2, 0);
  struct Case {
    int rlo, rup, ilo, iup;
    const char* err;
  };
  // The fourth case fails on the integer slice alone, 3 places in an array of 2, although the
  // coefficient is real. The last has exactly the 8 places needed.
  const std::vector<Case> cases = {
      {5, 10, 1, 1, "E-Copy destination too short"},  // 6 places for 8 values
      {5, 13, 1, 1, "E-Copy slice outside its array"},
      {0, 8, 1, 1, "E-Copy slice outside its array"},
      {1, 8, 1, 3, "E-Copy slice outside its array"},
      {3, 10, 1, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    offered_len = -1;
    std::string err;
    krtest::capture([&] { engine::fxctri(4, tables::pvinc5.ssz, 1, c.rup, r, c.rlo, c.iup, i, c.ilo, err); });
    EXPECT_EQ(err, c.err);
    // A length still at -1 proves that a refused copy never reached the procedure.
    EXPECT_EQ(offered_len, std::string(c.err).empty() ? 8 : -1);
  }
}

TEST_F(CopyTest, StatementValuesAreAppendedOneVectorAfterAnother) {
  std::string err;
  tables::allsmv('p', 2, err);
  ASSERT_EQ(err, "");
  // Two places count as taken, so the first vector fills 3 to 5 and the second 6 to 10. Place 7
  // then holds the second value of the second vector, an integer kept by its bits in a real.
  tables::fxsmvl.used = 2;
  for (int k = 1; k <= 3; ++k) coefficient(k, k == 1 ? 1 : k == 2 ? 2 : 3, 'i');
  enginetest::int_coefs[1] = {1, 2, 3};
  enginetest::int_coefs[2] = {4, 5, 6, 7, 8};
  enginetest::int_coefs[3] = {};
  kr::Vec1<int> pos(4, -1);
  engine::ssrsmv(1, 1, 4, tables::pvinc5.ssz, 4, pos, err);
  engine::ssrsmv(2, 2, 4, tables::pvinc5.ssz, 4, pos, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pos(1), 3);
  EXPECT_EQ(pos(2), 6);
  EXPECT_EQ(tables::fxsmvl.used, 10);
  EXPECT_EQ(std::bit_cast<int>(tables::fxsmvl.stmval(7)), 5);
  engine::ssrsmv(3, 3, 4, tables::pvinc5.ssz, 4, pos, err);
  ASSERT_EQ(err, "");
  // A vector over an empty set still uses up one place, 11.
  EXPECT_EQ(pos(3), 11);
  EXPECT_EQ(tables::fxsmvl.used, 11);

  // A failed copy leaves the position and the fill count as they were.
  engine::ssrsmv(4, 1, 4, tables::pvinc5.ssz, 4, pos, err);
  // Neither coefficient map has a number 4, so test_ctri itself reports this error.
  EXPECT_EQ(err, "E-Unexpected CSNO");
  EXPECT_EQ(pos(4), -1);
  EXPECT_EQ(tables::fxsmvl.used, 11);
}
