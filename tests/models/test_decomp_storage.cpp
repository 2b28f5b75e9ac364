// The coefficient storage of decomp: its table against the model, numbers
// outside the table, the fixed extents, the fill, freeing and allocating
// again, and the checks made once per run.
#include <gtest/gtest.h>

#include <numeric>

#include "engine/storage.h"
#include "kr_test.h"
#include "model_tables.h"
#include "models/decomp/decomp_desc.h"
#include "models/decomp/storage.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

using krtest::has;
namespace dc = models::decomp;

namespace {

// Fixture for a run of 23 sets: coefficient storage starts empty, the free sets have size 2 and
// the fixed sets have their declared sizes. Tests change a size or the fill first and then
// allocate, since the extents and values are settled at allocation.
class DecompStorage : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    dc::decomp_c1.reset();
    std::string err;
    tables::allst('p', 23, err);
    ASSERT_EQ(err, "");
    tables::pvinc5.NUMST = 23;
    for (int s = 1; s <= 23; ++s) ssz()(s) = 2;
    // This must follow the loop that gives every set size 2; otherwise the fixed sets would keep
    // 2, and a wrong size for one of them ends in "E-Unexpected set size".
    for (const engine::FixedSet& f : dc::fixed_sets()) ssz()(f.set) = f.size;
    tables::fxincf.init = 1;
    tables::fxincf.value = 0.0f;
  }
  void TearDown() override {
    dc::decomp_c1.reset();
    krtest::RunTest::TearDown();
  }
  static kr::Vec1<int>& ssz() { return tables::pvinc5.ssz; }
  // Returns the printed text and leaves the error in err, so a test can check the two separately.
  // Sizes are read at the call, so any change to ssz() has to come before it.
  static std::string alloc(int k, std::string& err) {
    return krtest::capture([&] { dc::ssal1c(k, 23, ssz(), err); });
  }
};

TEST_F(DecompStorage, CoefficientTableIsTheModelsWithElevenFixedSets) {
  const modeltest::ModelTables t = modeltest::decomp_tables();
  ASSERT_EQ(t.coefficients.size(), std::size_t(dc::kNumCoefficients));
  int ranks[6] = {};
  for (const modeltest::CoefRow& r : t.coefficients) {
    const std::span<const int> sets = dc::coefficient_sets(r.no);
    EXPECT_EQ(std::vector<int>(sets.begin(), sets.end()), r.sets) << r.name;
    // Counts coefficients by number of sets. The five counts checked below add up to 134 (32 + 54
    // + 38 + 8 + 2), which leaves no coefficient without a set.
    ++ranks[sets.size()];
  }
  EXPECT_EQ(ranks[1], 32);
  EXPECT_EQ(ranks[2], 54);
  EXPECT_EQ(ranks[3], 38);
  EXPECT_EQ(ranks[4], 8);
  EXPECT_EQ(ranks[5], 2);
  // Sizes of sets 11 to 21 in order. Set numbers are 1-based and the vectors 0-based, so set 13 is
  // compared with sizes[2] = 8 and with d.sets[12].
  const std::vector<int> sizes = {7, 2, 8, 4, 3, 2, 3, 4, 2, 2, 3};
  const models::ModelDesc& d = models::decomp_desc();
  ASSERT_EQ(dc::fixed_sets().size(), sizes.size());
  int set = 11;
  for (const engine::FixedSet& f : dc::fixed_sets()) {
    EXPECT_EQ(f.set, set);
    EXPECT_EQ(f.size, sizes[std::size_t(set - 11)]);
    EXPECT_EQ(std::size_t(f.size), d.sets[std::size_t(set - 1)].elements.size()) << set;
    ++set;
  }
  for (const engine::MapUse& m : dc::formula_maps()) {
    const models::SubsetDesc& s = d.subsets[std::size_t(m.subset - 1)];
    EXPECT_EQ(s.small, m.small) << m.subset;
    EXPECT_EQ(s.big, m.big) << m.subset;
  }
}

TEST_F(DecompStorage, NumbersOutsideTheTable) {
  // Starting from a warning shows that allocation with a number just outside 1..134 neither clears
  // nor replaces err, and prints nothing.
  std::string err = "W-kept";
  for (int k : {0, 135}) {
    const std::string out = alloc(k, err);
    EXPECT_EQ(err, "W-kept");
    EXPECT_EQ(out, "");
  }
  // Unlike allocation, both copy directions report a number outside the table, and the caller's
  // buffer keeps its 3s.
  for (bool out : {true, false}) {
    std::vector<float> r(4, 3.0f);
    std::string e;
    const std::string text = krtest::capture([&] {
      if (out) dc::ssctri(23, ssz(), 135, r, {}, e);
      else dc::ssritc(23, ssz(), 135, r, {}, e);
    });
    EXPECT_EQ(e, "E-Unexpected CSNO");
    const std::string name = out ? "SSCTRI    " : "SSRITC    ";
    // A blank line, the traceback line with the padded name, the error line.
    const std::size_t at = text.find("(ERROR RETURN FROM ROUTINE: " + name + ")");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find_first_not_of(" \n"), at) << text;
    EXPECT_LT(text.find('\n'), at) << text;
    EXPECT_TRUE(has(text, "(E-Unexpected CSNO)")) << text;
    EXPECT_EQ(r, std::vector<float>(4, 3.0f));
  }
}

TEST_F(DecompStorage, FixedExtentsAndElementOrder) {
  ssz()(1) = 2;
  std::string err;
  // C00134 has three columns whatever set 21's size, first index fastest.
  alloc(134, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(dc::decomp_c1.ext[134], (std::array<int, 7>{2, 3, 1, 1, 1, 1, 1}));
  std::vector<float> in(6);
  std::iota(in.begin(), in.end(), 1.0f);
  dc::ssritc(23, ssz(), 134, in, {}, err);
  // With two rows, element (i, j) is at offset (i - 1) + 2 * (j - 1): (2, 1) is in[1] = 2 and (1,
  // 3) is in[4] = 5.
  EXPECT_EQ(dc::coef(dc::Coef(134)).at(2, 1), 2.0f);
  EXPECT_EQ(dc::coef(dc::Coef(134)).at(1, 3), 5.0f);
  // One slot more than the six elements; its -1 must survive, showing that the copy stops at the
  // coefficient's size.
  std::vector<float> out(7, -1.0f);
  dc::ssctri(23, ssz(), 134, out, {}, err);
  EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 5, 6, -1}));
  // C00072 over (2, 8, 1, 16, 18).
  ssz()(2) = 3;
  ssz()(8) = 5;
  alloc(72, err);
  // Sets 2 and 8 now differ from the default 2, so a swapped dimension would show. The unused
  // trailing extents are 1, and the product is 240 elements.
  EXPECT_EQ(dc::decomp_c1.ext[72], (std::array<int, 7>{3, 5, 2, 2, 4, 1, 1}));
  EXPECT_EQ(dc::decomp_c1.c[72].size(), 3u * 5u * 2u * 2u * 4u);
  EXPECT_EQ(err, "");
}

TEST_F(DecompStorage, FillValueOrNone) {
  struct Case {
    int init;
    float value;
  };
  for (const Case& c : {Case{1, 0.0f}, Case{1, 2.5f}, Case{0, 2.5f}}) {
    // An allocated coefficient is refused a second time, so each case needs empty storage.
    dc::decomp_c1.reset();
    tables::fxincf.init = c.init;
    tables::fxincf.value = c.value;
    std::string err;
    alloc(5, err);
    ASSERT_EQ(err, "");
    ASSERT_EQ(dc::decomp_c1.c[5].size(), 4u);
    // With init 0 only the size is checked; the contents are not to be relied on.
    if (c.init != 0) {
      EXPECT_EQ(dc::decomp_c1.c[5], engine::CoefVec(4, c.value));
    }
  }
}

TEST_F(DecompStorage, AnEmptySetAllocatesNothingAndCopiesNothing) {
  // The extent of 0 makes the product 0. The coefficient still counts as allocated, so the copies
  // below succeed without touching the buffer.
  ssz()(1) = 0;
  std::string err;
  alloc(134, err);
  ASSERT_EQ(err, "");
  EXPECT_TRUE(dc::decomp_c1.allocated[134]);
  EXPECT_TRUE(dc::decomp_c1.c[134].empty());
  std::vector<float> r(2, 7.0f);
  dc::ssctri(23, ssz(), 134, r, {}, err);
  dc::ssritc(23, ssz(), 134, r, {}, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(r, (std::vector<float>{7.0f, 7.0f}));
}

TEST_F(DecompStorage, FreeTwiceThenAllocateAgainFreshAndFilled) {
  std::string err;
  // Freeing with nothing allocated is not an error.
  dc::ssdaac(err);
  EXPECT_EQ(err, "");
  tables::fxincf.value = 2.5f;
  alloc(14, err);
  // A value other than the fill of 2.5 tells kept contents from refilled ones.
  dc::coef(dc::Coef(14)).at(1, 1) = 9.0f;
  // Allocated already: refused, the values kept.
  std::string out = alloc(14, err);
  EXPECT_EQ(err, "E-Insufficient memory");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: SSAL1C    )")) << out;
  EXPECT_EQ(dc::coef(dc::Coef(14)).at(1, 1), 9.0f);
  err.clear();
  dc::ssdaac(err);
  dc::ssdaac(err);
  EXPECT_EQ(err, "");
  EXPECT_FALSE(dc::decomp_c1.allocated[14]);
  alloc(14, err);
  EXPECT_EQ(dc::decomp_c1.c[14], engine::CoefVec(16, 2.5f));
  // A copy of a freed coefficient is refused, not made.
  dc::ssdaac(err);
  std::vector<float> r(16, 1.0f);
  out = krtest::capture([&] { dc::ssctri(23, ssz(), 14, r, {}, err); });
  EXPECT_EQ(err, "E-Coefficient not allocated");
  EXPECT_EQ(r, std::vector<float>(16, 1.0f));
}

TEST_F(DecompStorage, AllocateByFlagsAndCheckOnce) {
  std::string err;
  kr::Vec1<char> flags(134, 'y');
  dc::ssalac(134, flags, 23, ssz(), err);
  EXPECT_EQ(err, "");
  for (int k = 1; k <= 134; ++k) EXPECT_FALSE(dc::decomp_c1.allocated[std::size_t(k)]);
  // The flag 'n' selects a coefficient for allocation, while 'y' passes it over, as the loop above
  // shows for all 134.
  flags(121) = 'n';
  flags(3) = 'n';
  dc::ssalac(134, flags, 23, ssz(), err);
  EXPECT_TRUE(dc::decomp_c1.allocated[121]);
  EXPECT_TRUE(dc::decomp_c1.allocated[3]);
  EXPECT_EQ(err, "");
  // Through the engine by number.
  dc::register_storage();
  std::vector<float> v(8);
  std::iota(v.begin(), v.end(), 1.0f);
  engine::ssritc(23, ssz(), 3, v, {}, err);
  // Starts as zeros, so equality with 1 to 8 requires both copies to have reached coefficient 3.
  std::vector<float> back(8);
  engine::ssctri(23, ssz(), 3, back, {}, err);
  EXPECT_EQ(back, v);
  EXPECT_EQ(err, "");

  // A fixed set with another size in the run is found before formulas run.
  ssz()(13) = 9;
  std::string out = krtest::capture([&] { dc::after_structure(err); });
  EXPECT_EQ(err, "E-Unexpected set size");
  // Cleared so that the next error can only come from the allocation itself, which must also
  // refuse while set 13 has size 9 instead of 8.
  err.clear();
  out = alloc(14, err);
  EXPECT_EQ(err, "E-Unexpected set size");
  EXPECT_FALSE(dc::decomp_c1.allocated[14]);
}

}  // namespace
