// Sizes of coefficients and variables, and the number of pieces in which a
// coefficient is read.
#include <gtest/gtest.h>

#include <climits>

#include "engine_fixture.h"
#include "tables/sizing.h"

using enginetest::EngineTest;

namespace {

// Coefficient 1 over the sets given (set k has size sizes[k-1]).
class SizesTest : public EngineTest {
 protected:
  // Rebuilds the tables from nothing, so no sizes are left over from the previous case. An empty
  // list describes a scalar: the set counts become 0, while one slot is still allocated for the
  // sets and for the set list.
  void coefficient(const std::vector<int>& sizes) {
    std::string err;
    tables::reset_tables();
    tables::allst('p', std::max(int(sizes.size()), 1), err);
    tables::allcs(1, err);
    tables::allcss(std::max(int(sizes.size()), 1), err);
    tables::allvc(1, err);
    tables::allvcs(1, err);
    ASSERT_EQ(err, "");
    tables::pvinc5.NUMST = int(sizes.size());
    tables::pvinc1.NUMCS = 1;
    tables::pvinc1.NUMVC = 1;
    tables::pvinc1.csnind(1) = int(sizes.size());
    tables::pvinc1.csstnp(1) = 1;
    tables::pvinc1.vcnam(1) = kr::pad("xv", 15);
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      tables::pvinc5.ssz(long(k) + 1) = sizes[k];
      tables::pvinc1.csstn(long(k) + 1) = int(k) + 1;
    }
  }
};

}  // namespace

TEST_F(SizesTest, ReadPieces) {
  struct Case {
    std::vector<int> sizes;
    int result;
  };
  // 180 and 181 stand on either side of a step, where the result goes from 2 to 3; {12, 15}, also
  // 180 elements, gives 2 again. The result depends on shape and not on the product alone: {400,
  // 0} gives 1 and {5, 0, 400} gives 2, though neither holds an element.
  const std::vector<Case> cases = {
      {{}, 2},           {{10, 30, 4}, 9}, {{180}, 2},     {{12, 15}, 2},  {{181}, 3},
      {{400, 3}, 10},    {{400, 0}, 1},    {{5, 0, 400}, 2}, {{90, 3}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.sizes));
    coefficient(c.sizes);
    std::string err;
    EXPECT_EQ(tables::fxcsmr(1, err), c.result);
    EXPECT_EQ(err, "");
  }
}

TEST_F(SizesTest, SizesAreProductsAndBadOnesAreRefused) {
  struct Case {
    std::vector<int> sizes;
    const char* kind;
    char vcstat;
    int size;
    const char* err;
  };
  // {-2, -3} has the positive product 6, so a check of the product alone would let it through.
  // 70000 * 70000 is 4,900,000,000, beyond a 32-bit int. The -9 in the refused rows is not
  // compared.
  const std::vector<Case> cases = {
      {{}, "cs", 'c', 1, ""},
      {{3, 0, 5}, "cs", 'c', 0, ""},
      {{3, 4}, "vc", 'b', 12, ""},
      {{3, 4}, "vc", 'B', 12, ""},
      {{3, -1}, "cs", 'c', -9, "E-Set size should not be negative"},
      {{-2, -3}, "cs", 'c', -9, "E-Set size should not be negative"},
      {{70000, 70000}, "cs", 'c', -9, "E-Array size exceeds the largest integer"},
      {{3}, "vc", 'o', -9, "E-Bad variable number"},
      {{3}, "vc", 's', -9, "E-Bad variable number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    coefficient(c.sizes);
    // The variable gets the same sets as the coefficient, so one list of sizes serves both the
    // "cs" and the "vc" rows.
    tables::pvinc1.vcnind(1) = tables::pvinc1.csnind(1);
    tables::pvinc1.vcstnp(1) = 1;
    tables::pvinc1.vcstn = tables::pvinc1.csstn;
    tables::pvinc1.vcstat(1) = c.vcstat;
    std::string err;
    int size = -9;
    const std::string out = krtest::capture([&] { tables::fxcvsiz(c.kind, 1, size, err); });
    EXPECT_EQ(err, c.err);
    if (std::string(c.err).empty()) {
      EXPECT_EQ(size, c.size);
    } else {
      EXPECT_TRUE(has(out, "ERROR RETURN FROM ROUTINE: FXCVSIZ")) << out;
    }
    if (c.vcstat == 'o' || c.vcstat == 's') {
      EXPECT_TRUE(has(out, "Variable xv")) << out;
      EXPECT_TRUE(has(out, "number 1 not in condensed model or backsolved for")) << out;
    }
  }
}
