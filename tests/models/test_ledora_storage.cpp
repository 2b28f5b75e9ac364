// The coefficient storage of ledora: allocation and fill, copies out and in by
// number in element order, the checks of the copies, freeing, and allocation
// by kind. (The stub routines of both programs: test_program_stubs.cpp.)
#include <gtest/gtest.h>

#include <numeric>

#include "engine/storage.h"
#include "kr_test.h"
#include "model_tables.h"
#include "models/ledora/ledora_desc.h"
#include "models/ledora/storage.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

using krtest::has;
namespace ld = models::ledora;

namespace {

// Exercises the global coefficient store ledora_c1 through its allocate, copy-out, copy-in and
// free routines, with 22 sets whose sizes sit in tables::pvinc5.ssz. The fixture gives the ten
// variable sets two elements each and takes the rest from fixed_sets(), so a test changes a size
// in ssz() and then allocates. Copies pass values through a flat float vector and report through
// an error string, while the text printed on failure is captured for checking. Because the store
// and size tables are globals, the store is reset before and after each test.
class LedoraStorage : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    ld::ledora_c1.reset();
    std::string err;
    tables::allst('p', 22, err);
    ASSERT_EQ(err, "");
    tables::pvinc5.NUMST = 22;
    for (int s = 1; s <= 10; ++s) ssz()(s) = 2;
    for (const engine::FixedSet& f : ld::fixed_sets()) ssz()(f.set) = f.size;
    tables::fxincf.init = 1;
    tables::fxincf.value = 0.0f;
  }
  void TearDown() override {
    ld::ledora_c1.reset();
    krtest::RunTest::TearDown();
  }
  static kr::Vec1<int>& ssz() { return tables::pvinc5.ssz; }
  static std::string alloc(int k, std::string& err) {
    // Returns the printed text, while the outcome arrives in err. ssz() is read at the call, so
    // size changes must come before it.
    return krtest::capture([&] { ld::ssal1c(k, 22, ssz(), err); });
  }
};

TEST_F(LedoraStorage, CoefficientTableIsTheModelsAndTheFixedSizesAreItsFixedSets) {
  const modeltest::ModelTables t = modeltest::ledora_tables();
  ASSERT_EQ(t.coefficients.size(), std::size_t(ld::kNumCoefficients));
  for (const modeltest::CoefRow& r : t.coefficients) {
    const std::span<const int> sets = ld::coefficient_sets(r.no);
    EXPECT_EQ(std::vector<int>(sets.begin(), sets.end()), r.sets) << r.name;
  }
  const models::ModelDesc& d = models::ledora_desc();
  ASSERT_EQ(ld::fixed_sets().size(), 12u);
  // The fixed sets must be numbered without gaps from 11 to 22, directly after the ten sets that
  // SetUp sizes at 2.
  int set = 11;
  for (const engine::FixedSet& f : ld::fixed_sets()) {
    EXPECT_EQ(f.set, set++);
    EXPECT_EQ(std::size_t(f.size), d.sets[std::size_t(f.set - 1)].elements.size()) << f.set;
  }
  // The maps the formulas read are subsets of the model between those sets.
  for (const engine::MapUse& m : ld::formula_maps()) {
    const models::SubsetDesc& s = d.subsets[std::size_t(m.subset - 1)];
    EXPECT_EQ(s.small, m.small) << m.subset;
    EXPECT_EQ(s.big, m.big) << m.subset;
  }
}

TEST_F(LedoraStorage, AllocateFillAndCopyInElementOrder) {
  // Set 6 gives the rows of coefficient 1 and set 1 its columns. Unequal sizes, 3 by 2, make a
  // swapped dimension or a wrong element order show up.
  ssz()(6) = 3;
  ssz()(1) = 2;
  std::string err;
  alloc(1, err);
  ASSERT_EQ(err, "");
  std::vector<float> r(8, -1.0f);
  ld::ssctri(22, ssz(), 1, r, {}, err);
  // Six values are copied, 3 x 2. The last two slots keep -1, so the copy stops at the
  // coefficient's size even when the vector is longer.
  EXPECT_EQ(r, (std::vector<float>{0, 0, 0, 0, 0, 0, -1, -1}));
  // In: (1,1), (2,1), (3,1), (1,2), (2,2), (3,2); the formulas see the same.
  std::iota(r.begin(), r.end(), 1.0f);
  ld::ssritc(22, ssz(), 1, r, {}, err);
  EXPECT_EQ(ld::coef(ld::Coef(1))(3, 1), 3.0);
  // The first index runs fastest: element (1,2) follows the three rows of column 1, so it takes
  // the fourth value of 1, 2, 3 and so on.
  EXPECT_EQ(ld::coef(ld::Coef(1))(1, 2), 4.0);
  std::vector<float> back(6, 0.0f);
  ld::ssctri(22, ssz(), 1, back, {}, err);
  EXPECT_EQ(back, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(err, "");

  // A single value moves one value; the fill value is set bit for bit.
  tables::fxincf.value = 1.5f;
  alloc(70, err);
  std::vector<float> one(3, 9.0f);
  ld::ssctri(22, ssz(), 70, one, {}, err);
  EXPECT_EQ(one, (std::vector<float>{1.5f, 9.0f, 9.0f}));
  // The fixed dimension: C00034 has 5 columns.
  alloc(34, err);
  EXPECT_EQ(ld::ledora_c1.c[34].size(), 2u * 5u);
  // C00051 has 2 x 2 in its last two dimensions.
  alloc(51, err);
  // The unused dimensions, sixth and seventh, have extent 1, so the product of all seven is still
  // the number of values, 32.
  EXPECT_EQ(ld::ledora_c1.ext[51], (std::array<int, 7>{2, 2, 2, 2, 2, 1, 1}));
  // With the fill off nothing is asked of the values; the size is right.
  tables::fxincf.init = 0;
  alloc(3, err);
  EXPECT_EQ(ld::ledora_c1.c[3].size(), 2u);
  EXPECT_EQ(err, "");
}

TEST_F(LedoraStorage, AnEmptySetGivesEmptyCoefficientsThatCopyNothing) {
  ssz()(2) = 0;
  std::string err;
  alloc(6, err);
  ASSERT_EQ(err, "");
  EXPECT_TRUE(ld::ledora_c1.c[6].empty());
  std::vector<float> r(2, 7.0f);
  ld::ssctri(22, ssz(), 6, r, {}, err);
  ld::ssritc(22, ssz(), 6, r, {}, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(r, (std::vector<float>{7.0f, 7.0f}));
}

TEST_F(LedoraStorage, CopiesRefuseWhatWouldGoPastAnArray) {
  std::string err;
  alloc(3, err);
  struct Case {
    const char* what;
    int csno;
    // The length of the caller's vector. Coefficient 3 holds two values, so 4 is ample and 1 is
    // too short.
    std::size_t room;
    std::function<void()> spoil;
    // Compared as a prefix, so a bare "E" accepts any error text that begins with that letter.
    const char* err;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"number 0", 0, 4, [] {}, "E-Unexpected CSNO", "SSCTRI    "},
      {"number 83", 83, 4, [] {}, "E-Unexpected CSNO", "SSCTRI    "},
      {"not allocated", 10, 4, [] {}, "E-Coefficient not allocated", "SSCTRI    "},
      {"set size changed since allocation", 3, 4, [] { ssz()(1) = 3; }, "E-Coefficient sets have changed size",
       "SSCTRI    "},
      {"short memory", 3, 1, [] {}, "E", "SSCTRI    "},
      {"negative set size", 3, 4, [] { ssz()(1) = -1; }, "E", "SSCTRI    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    for (bool out : {true, false}) {
      // The 4s differ from the zeros the coefficient was filled with, so even a partial copy in
      // either direction would change one side.
      std::vector<float> r(c.room, 4.0f);
      std::string e;
      const std::string text = krtest::capture([&] {
        if (out) ld::ssctri(22, ssz(), c.csno, r, {}, e);
        else ld::ssritc(22, ssz(), c.csno, r, {}, e);
      });
      EXPECT_EQ(e.substr(0, std::string(c.err).size()), c.err);
      const std::string name = out ? c.name : "SSRITC    ";
      EXPECT_TRUE(has(text, "(ERROR RETURN FROM ROUTINE: " + name + ")")) << text;
      EXPECT_EQ(r, std::vector<float>(c.room, 4.0f));
      EXPECT_EQ(ld::ledora_c1.c[3], engine::CoefVec(2, 0.0f));
    }
    // Puts back the size coefficient 3 was allocated with; otherwise a spoiled size would carry
    // over into the next case.
    ssz()(1) = 2;
  }
}

TEST_F(LedoraStorage, AllocationFailuresAndFixedSetSizes) {
  std::string err;
  alloc(3, err);
  // Allocating a number that is already allocated is an error, reported as insufficient memory;
  // ssdaac has to free it first.
  std::string out = alloc(3, err);
  EXPECT_EQ(err, "E-Insufficient memory");
  EXPECT_TRUE(has(out, "Unable to allocate sufficient memory.")) << out;
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: SSAL1C    )")) << out;

  // A fixed set with another size in this run stops before the allocation.
  err.clear();
  ssz()(11) = 4;
  out = alloc(34, err);
  EXPECT_EQ(err, "E-Unexpected set size");
  EXPECT_FALSE(ld::ledora_c1.allocated[34]);
  err.clear();
  // The same size check also runs here, with no allocation involved.
  ld::after_structure(err);
  EXPECT_EQ(err, "E-Unexpected set size");
}

TEST_F(LedoraStorage, FreeAndAllocateByKind) {
  std::string err;
  ld::ssdaac(err);
  // Freeing again with nothing allocated is not an error.
  ld::ssdaac(err);
  EXPECT_EQ(err, "");
  kr::Vec1<char> post(82, 'n');
  // A 'y' makes ssalac pass over that number: 5 stays unallocated while the other 81 are
  // allocated.
  post(5) = 'y';
  // With a count of 0 the flags are not acted on, and coefficient 1 stays unallocated despite its
  // 'n'.
  ld::ssalac(0, post, 22, ssz(), err);
  EXPECT_FALSE(ld::ledora_c1.allocated[1]);
  ld::ssalac(82, post, 22, ssz(), err);
  EXPECT_EQ(err, "");
  for (int k = 1; k <= 82; ++k) EXPECT_EQ(ld::ledora_c1.allocated[std::size_t(k)], k != 5) << k;
  ld::ssdaac(err);
  for (int k = 1; k <= 82; ++k) EXPECT_FALSE(ld::ledora_c1.allocated[std::size_t(k)]);
  // Stops at the first failure, keeping those before it.
  alloc(3, err);
  // Numbers are taken in ascending order: 1 and 2 succeed, 3 is already allocated and fails, and 4
  // is never reached.
  const std::string out = krtest::capture([&] { ld::ssalac(82, post, 22, ssz(), err); });
  EXPECT_EQ(err, "E-Insufficient memory");
  EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: SSALAC)")) << out;
  EXPECT_TRUE(ld::ledora_c1.allocated[2]);
  EXPECT_FALSE(ld::ledora_c1.allocated[4]);
}

TEST_F(LedoraStorage, TheEngineReachesCoefficientsByNumberThroughTheRegisteredCopies) {
  // Must come before the engine:: calls below, which take the same arguments as the ld:: ones and
  // reach this model's store through the registration.
  ld::register_storage();
  std::string err;
  alloc(26, err);
  std::vector<float> r = {2.5f, -1.0f};
  engine::ssritc(22, ssz(), 26, r, {}, err);
  std::vector<float> back(2);
  engine::ssctri(22, ssz(), 26, back, {}, err);
  EXPECT_EQ(back, r);
  EXPECT_EQ(err, "");
}

}  // namespace
