// Writing and reading arrays of every type at a header: full and sparse
// storage, set and element labels, size and shape checks, echo lines and
// damaged files.
#include <cmath>
#include <vector>

#include "ha_test_util.h"
#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_sizes.h"
#include "header_array/ha_sparse.h"
#include "header_array/ha_write2d.h"
#include "services/pieces.h"
#include "services/settings.h"

using namespace hatest;
using namespace header_array;

namespace {

class HaArrays : public ArrayTest {};

}  // namespace

// Five arrays are written to one file and read back through different routines, once with sparse
// storage off and once with it on. The values have to come back the same both times, so a reader
// must follow the storage named on the file and not the switch. Some headers are asked for in
// lower case, which must find them as well.
TEST_F(HaArrays, EveryTypeRoundTrips) {
  const std::vector<std::string> strs = {"alpha", "beta", "gamma"};
  const std::vector<int> ints = {1, 2, 3, 4, 5, 6};
  const std::vector<float> reals = {0, 1.5f, 0, 0, -2, 0};  // 2 of 6 non-zero: sparse when allowed
  const Dims7 d = {2, 3, 1, 1, 1, 1, 1};
  const Labels2x3 lab;
  for (int whs : {0, 1}) {
    SCOPED_TRACE(whs);
    ha_sparse_switches.whs = whs;
    open_new("all.har");
    const LabelsOut L = lab.out();
    krtest::capture([&] {
      putcv(kUnit, "STRS", strs, 5, 1, 3, 5, "strings", err);
      putiv(kUnit, "INTS", ints, 1, 2, 3, "ints", err);
      putrv(kUnit, "REAL", reals, 1, 2, 3, "reals", err);
      put7r(kUnit, "RL00", reals, d, one, d, "unlabelled", 8000, 1, err);
      put7re(kUnit, "RE00", reals, d, one, d, &L, "labelled", 8000, 1, err);
    });
    close();
    ASSERT_EQ(err, "");
    auto recs = records(krtest::read_file("all.har"));
    const std::string st = whs ? "SPSE" : "FULL";
    // The three arrays before RL00 take three records each: header, descriptor and data. RL00
    // therefore has its header in record 9 and its descriptor in record 10. In a descriptor the
    // storage word follows four blanks and the two type letters, hence offset 6.
    EXPECT_EQ(text_at(recs[10], 6, 4), st);  // descriptor of RL00

    open_old("all.har");
    std::string name;
    std::vector<std::string> s(4, "????????");
    int n = 0, len = 0;
    getcvn(kUnit, "strs", s, 8, 2, n, len, name, err);
    EXPECT_EQ(n, 3);
    // Reading starts at the second string, so the first keeps its question marks. The strings were
    // stored 5 wide and the target is 8 wide: the first five characters are replaced, with "beta"
    // padded by one blank, and the last three stay.
    EXPECT_EQ(s, (std::vector<std::string>{"????????", "alpha???", "beta ???", "gamma???"}));
    std::vector<int> iv(6);
    int rows = 0, cols = 0;
    getivn(kUnit, "INTS", iv, 1, rows, cols, name, err);
    EXPECT_EQ(iv, ints);
    std::vector<int> im(12, 0);
    getisc(kUnit, "ints", im, 3, 4, 2, 2, 2, 3, name, err);
    // The 2 x 3 block goes into a 3 x 4 column-major array from row 2, column 2. Its first value
    // lands at index (2 - 1) * 3 + (2 - 1) = 4, and the first row and first column stay 0.
    EXPECT_EQ(im, (std::vector<int>{0, 0, 0, 0, 1, 2, 0, 3, 4, 0, 5, 6}));
    for (const char* h : {"REAL", "RL00", "RE00"}) {
      SCOPED_TRACE(h);
      std::vector<float> v(7, 9.0f);
      Dims7 counts{};
      LabelsIn li;
      li.list.assign(10, std::string(12, ' '));
      grvade(kUnit, h, std::span<float>(v).first(6), "RWORK", 1, counts, 7, name, li, 0, err);
      EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 6), reals);
      // REAL was written as a matrix with two sizes only; its unused dimensions come back as 1, so
      // all three headers give the same seven counts.
      EXPECT_EQ(counts, d);
      // One work value is enough because the stored and the expected shape are the same and the
      // data goes straight into a.
      std::vector<float> a(6, 9.0f), work(1);
      fgtr7c(kUnit, h, a, d, one, d, 0, name, work, 1, err);
      EXPECT_EQ(a, reals);
    }
    // The labels come back with the element list.
    LabelsIn li;
    li.list.assign(5, std::string(12, ' '));
    std::vector<float> a(6), work(1);
    fgr7ce(kUnit, "RE00", a, d, one, d, 0, name, 1, li, work, 1, err);
    close();
    EXPECT_EQ(err, "");
    EXPECT_EQ(li.acdim, 2);
    EXPECT_EQ(li.nkset, 2);
    EXPECT_EQ(li.flag_dim, 1);
    EXPECT_EQ(kr::rtrim(li.coef_name), "COEF");
    EXPECT_EQ(li.codes.substr(0, 2), "kk");
    EXPECT_EQ(li.per_dim[1], 22);
    // Element places count from 1. REG has two names, at places 1 and 2, so COM starts at 3 and
    // its three names end at 5, which is tpstel. "mfg", the second name of COM, is at place 4,
    // index 3.
    EXPECT_EQ(li.first_elt[0], 1);
    EXPECT_EQ(li.first_elt[1], 3);
    EXPECT_EQ(li.tpstel, 5);
    EXPECT_EQ(kr::rtrim(li.list[3]), "mfg");
  }
}

TEST_F(HaArrays, SparseChoiceFollowsTheThreshold) {
  struct Case {
    int whs;
    Dims7 d;
    int nonzero;
    const char* storage;
  };
  // The limit is 40% non-zero, and exactly 40% is still sparse: 4 of 10 passes and 5 of 12, about
  // 41.7%, does not. An array without values counts as sparse, and with the switch off even an
  // all-zero array is stored in full.
  const std::vector<Case> cases = {
      {1, {10, 1, 1, 1, 1, 1, 1}, 4, "SPSE"},
      {1, {12, 1, 1, 1, 1, 1, 1}, 5, "FULL"},
      {1, {3, 0, 1, 1, 1, 1, 1}, 0, "SPSE"},
      {0, {10, 1, 1, 1, 1, 1, 1}, 0, "FULL"},
      {1, {10, 1, 1, 1, 1, 1, 1}, 10, "FULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.storage << c.nonzero);
    ha_sparse_switches.whs = c.whs;
    // An empty array still gets one value here, so that the vector is never empty.
    std::vector<float> a(std::size_t(std::max<std::int64_t>(size_product(c.d), 1)), 0.0f);
    // Values go to every second place from the end: 4 of them in an array of 10 land at indexes 9,
    // 7, 5 and 3. The remainder keeps the index inside the array.
    for (int k = 0; k < c.nonzero; ++k) a[std::size_t(a.size() - 1 - 2 * std::size_t(k) % a.size())] = float(k + 1);
    open_new("s.har");
    put7r(kUnit, "SPAR", a, c.d, one, c.d, "x", 8000, 0, err);
    close();
    ASSERT_EQ(err, "");
    auto recs = records(krtest::read_file("s.har"));
    EXPECT_EQ(text_at(recs[1], 6, 4), c.storage);
    if (std::string(c.storage) == "SPSE") {
      EXPECT_EQ(recs[2], Rec().t("    ").i(c.nonzero).i(4).i(4).t("", 80).b);
      const auto& ix = recs[3];
      // After four blanks an index record carries three counts, here 1 for the single record, then
      // the non-zero values in all and those in this record. The positions start at offset 16,
      // four bytes each, and have to rise strictly; for the first case they are 4, 6, 8 and 10.
      EXPECT_EQ(i32_at(ix, 4), 1);
      EXPECT_EQ(i32_at(ix, 8), c.nonzero);
      EXPECT_EQ(i32_at(ix, 12), c.nonzero);
      for (int k = 1; k < c.nonzero; ++k) EXPECT_LT(i32_at(ix, 16 + 4 * (k - 1)), i32_at(ix, 16 + 4 * k));
    }
  }
}

// The count of non-zero values behind the choice: long arrays on both sides
// of the 40% limit, a minus zero that counts as zero and a NaN that counts
// as non-zero, and a block of a larger array whose other values are all
// non-zero and must not be counted. Arrays large enough to be counted in
// parts give the same choice and count when the parts go to helper threads
// (however small the work), with the non-zero values in the first parts only
// or in all of them.
TEST_F(HaArrays, SparseChoiceCountsTheValuesOfTheBlockOnly) {
  ha_sparse_switches.whs = 1;
  const Dims7 big = {300001, 1, 1, 1, 1, 1, 1};
  struct Case {
    Dims7 D, F, d;
    int nonzero;  // non-zero values placed in the block
    float zero;   // the value of the other places of the block
    const char* storage;
  };
  // Each limit is tested from both sides. 40% of 1003 is 401.2, so 401 is sparse and 402 is full.
  // The block of 7 x 40 x 2 has 560 values, which puts the limit at exactly 224. For 300001 values
  // it is 120000.4.
  const std::vector<Case> cases = {
      {{1003, 1, 1, 1, 1, 1, 1}, one, {1003, 1, 1, 1, 1, 1, 1}, 401, 0.0f, "SPSE"},
      {{1003, 1, 1, 1, 1, 1, 1}, one, {1003, 1, 1, 1, 1, 1, 1}, 402, 0.0f, "FULL"},
      {{1003, 1, 1, 1, 1, 1, 1}, one, {1003, 1, 1, 1, 1, 1, 1}, 401, -0.0f, "SPSE"},
      {{1003, 1, 1, 1, 1, 1, 1}, one, {1003, 1, 1, 1, 1, 1, 1}, 0, std::nanf(""), "FULL"},
      {{9, 50, 3, 1, 1, 1, 1}, {2, 3, 2, 1, 1, 1, 1}, {7, 40, 2, 1, 1, 1, 1}, 224, 0.0f, "SPSE"},
      {{9, 50, 3, 1, 1, 1, 1}, {2, 3, 2, 1, 1, 1, 1}, {7, 40, 2, 1, 1, 1, 1}, 225, 0.0f, "FULL"},
      {big, one, big, 120000, 0.0f, "SPSE"},
      {big, one, big, 120001, 0.0f, "FULL"},
      {big, one, big, 150000, 0.0f, "FULL"},
      {big, one, big, 0, 2.0f, "FULL"},
  };
  // Turns sharing on for one case and restores the defaults in the destructor, so they come back
  // even when an ASSERT leaves the test early.
  struct Shared {
    explicit Shared(bool on) { if (on) services::share_setup(3, 0); }
    ~Shared() { services::share_defaults(); }
  };
  for (const bool shared : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.storage << c.nonzero << (shared ? " shared" : ""));
      const Shared sharing(shared);
      // The 5.0 remains in every place outside the block. In the 9 x 50 x 3 array that is 790 of
      // 1350 values, so a count that strayed out of the block would go over the limit and choose
      // full storage.
      std::vector<float> a(std::size_t(size_product(c.D)), 5.0f);
      std::int64_t placed = 0;
      each_in_block(c.D, c.F, c.d, [&](std::int64_t off) {
        // Ones go to every second place of the block until enough are placed. For the long array
        // 120000 of them end within the first 240000 places and leave the tail zero, while 150000
        // reach almost to the end.
        a[std::size_t(off)] = placed < 2 * c.nonzero && placed % 2 == 0 ? 1.0f : c.zero;
        ++placed;
      });
      std::int64_t nz = 0;
      each_in_block(c.D, c.F, c.d, [&](std::int64_t off) { nz += a[std::size_t(off)] != 0.0f; });
      // A minus zero compares equal to 0, so its case is checked too. With NaN or 2.0 as the
      // filler every filler place is non-zero, and the number in the case is not the true count.
      if (c.zero == 0.0f) {
        ASSERT_EQ(nz, c.nonzero);
      }
      open_new("c.har");
      put7r(kUnit, "CNT ", a, c.D, c.F, c.d, "x", 8000, 0, err);
      close();
      ASSERT_EQ(err, "");
      auto recs = records(krtest::read_file("c.har"));
      EXPECT_EQ(text_at(recs[1], 6, 4), c.storage);
      if (std::string(c.storage) == "SPSE") {
        EXPECT_EQ(i32_at(recs[2], 4), c.nonzero);
      }
    }
  }
}

// The sparse records of a block hold the same positions and values as a
// plain walk of the block gives: runs of zeros longer and shorter than the
// eight values passed over at once, values at their edges, a minus zero, a
// NaN and a block inside a larger array, and non-zero values enough for
// several index records, a record filling up in the middle of eight values;
// a count of non-zero values that is one off either way is refused.
TEST_F(HaArrays, SparseRecordsOfABlockListEveryNonZeroValue) {
  struct Case {
    Dims7 D, F, d;
    int period;  // the pattern of values repeats after this many
  };
  const std::vector<Case> cases = {
      {{37, 6, 2, 1, 1, 1, 1}, {3, 2, 1, 1, 1, 1, 1}, {33, 4, 2, 1, 1, 1, 1}, 41},
      {{1001, 30, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1}, {999, 30, 1, 1, 1, 1, 1}, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    // The previous case ends with a refused call that leaves its message in err.
    err.clear();
    const Dims7 &D = c.D, &F = c.F, &d = c.d;
    std::vector<float> a(std::size_t(size_product(D)), 9.0f);
    std::int64_t k = 0;
    each_in_block(D, F, d, [&](std::int64_t off) {
      const std::int64_t r = k++ % c.period;
      // k has already moved on when it is used as the value, so a non-zero value equals its
      // 1-based position in the block. With period 11 only the remainders 3, 7 and 8 can occur,
      // and the minus zero at 20 appears only with period 41.
      a[std::size_t(off)] = r == 7 || r == 8 || r == 16 || r == 30 || r == 3 ? float(k) : r == 20 ? -0.0f : 0.0f;
    });
    a[std::size_t(first_offset(F, strides(D)))] = std::nanf("");  // the block's first value
    std::vector<int> pos;
    std::vector<float> val;
    int p = 0;
    // The reference list is made one value at a time. Positions count from 1 within the block and
    // not within the array around it, and the NaN is kept because it compares unequal to 0.
    each_in_block(D, F, d, [&](std::int64_t off) {
      ++p;
      if (a[std::size_t(off)] != 0.0f) pos.push_back(p), val.push_back(a[std::size_t(off)]);
    });
    ASSERT_GT(pos.size(), 20u);
    open_new("want.har");
    write_sparse(kUnit, pos, val, "TEST", err);
    close();
    ASSERT_EQ(err, "");
    open_new("got.har");
    wr7rsp(kUnit, D, a, F, d, int(pos.size()), err);
    close();
    ASSERT_EQ(err, "");
    const std::string want = krtest::read_file("want.har");
    // Comparing file bytes also covers the NaN, which would never be equal to itself as a float.
    EXPECT_EQ(krtest::read_file("got.har"), want);
    // One leading record plus the index records of up to 3996 entries. The second case has 8174
    // non-zero values, so 8174 / 3996 = 2 gives 4 records: the leading one and index records of
    // 3996, 3996 and 182 entries. The formula holds as neither case has an exact multiple of 3996.
    EXPECT_EQ(records(want).size(), pos.size() / 3996 + 2);
    for (int off : {-1, 1}) {
      err.clear();
      open_new("bad.har");
      krtest::capture([&] { wr7rsp(kUnit, D, a, F, d, int(pos.size()) + off, err); });
      close();
      EXPECT_EQ(err, "E-Bad NUMNZThisHA count") << off;
      EXPECT_EQ(krtest::read_file("bad.har"), "") << off;  // refused before anything is written
    }
  }
}

TEST_F(HaArrays, IndexRecordsHoldUpTo3996Entries) {
  // These sizes sit at the edge of a record: 3996 values fill one exactly, 3997 need a second one
  // holding a single entry, and 7993 = 2 * 3996 + 1 need a third, again with one entry.
  for (int n : {3996, 3997, 7993}) {
    std::vector<int> pos(static_cast<std::size_t>(n));
    std::vector<float> val(std::size_t(n), 1.0f);
    for (int k = 0; k < n; ++k) pos[std::size_t(k)] = k + 1;
    open_new("i.har");
    wr1irb(kUnit, pos, val, 1, n, err);
    close();
    auto recs = records(krtest::read_file("i.har"));
    // wr1irb writes index records only, without the leading record of a sparse array, so the
    // number of records is the number of parts.
    EXPECT_EQ(recs.size(), std::size_t((n - 1) / 3996 + 1)) << n;
    EXPECT_EQ(i32_at(recs.back(), 12), n - 3996 * int(recs.size() - 1));
  }
}

TEST_F(HaArrays, EchoLines) {
  const std::vector<float> a(12, 1.0f);
  const Dims7 d = {3, 4, 1, 1, 1, 1, 1};
  open_new("e.har");
  std::string out = krtest::capture([&] {
    put7r(kUnit, "ABCD", a, d, one, d, "x", 8000, 1, err);
    put7r(kUnit, "XXAB", a, d, one, d, "x", 8000, 1, err);
    // Trailing sizes of 1 are left out of the text, so 5 x 1 x 1 is shown as 5. When all sizes are
    // 1, as in the next call, a single 1 remains.
    const int dims[3] = {5, 1, 1};
    rprwhs("w", "i", 3, dims, 0, "", 78, err);
    const int all1[2] = {1, 1};
    rprwhs("r", "r", 2, all1, 1, "hd01", 78, err);
  });
  close();
  EXPECT_EQ(err, "");
  EXPECT_EQ(krtest::lines(out), (std::vector<std::string>{" (Written real array, size 3x4, header 'ABCD'.)",
                                                         " (Written real array, size 3x4, header 'XXAB'.)",
                                                         " (Written integer array, size 5.)",
                                                         " (Read real array, size 1, header 'hd01'.)"}));
  std::string off = "off";
  services::krseha(off, err);
  // With the echo off the arguments are not examined: an unknown type letter and 99 dimensions
  // with an empty size list give neither output nor an error.
  out = krtest::capture([&] { rprwhs("w", "x", 99, {}, 0, "", 78, err); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

TEST_F(HaArrays, LabelledWriterMergesSetsAndChecksFirst) {
  // Two "k" dimensions with REG and reg write one group of names.
  Labels2x3 lab;
  lab.sets = {"REG", "reg"};
  // Both dimensions start at element 1 and so share "north" and "south". Set names that differ
  // only in case count as one set.
  lab.elad = {1, 1};
  std::vector<float> a(4, 1.0f);
  const Dims7 d = {2, 2, 1, 1, 1, 1, 1};
  LabelsOut L = lab.out();
  open_new("l.har");
  put7re(kUnit, "LABS", a, d, one, d, &L, "x", 8000, 0, err);
  close();
  ASSERT_EQ(err, "");
  auto recs = records(krtest::read_file("l.har"));
  // Record 2 holds the labels and record 3 the names. A second group of names would come before
  // the data and push it out of record 4, which is checked below.
  EXPECT_EQ(i32_at(recs[2], 4), 1);  // NKSET
  EXPECT_EQ(i32_at(recs[3], 8), 2);  // one group of two names follows
  EXPECT_EQ(text_at(recs[4], 0, 4), "    ");
  EXPECT_EQ(i32_at(recs[4], 4), 3);  // then the data blocks

  struct Case {
    const char* what;
    LabelsOut L;
    Dims7 d;
    const char* err;
  };
  LabelsOut bad_elad = lab.out();
  bad_elad.codes = "ke";
  // A named vector, as are beyond and the members of lab, because LabelsOut refers to the caller's
  // data and these have to live until the cases have run.
  std::vector<int> elad0 = {1, 0};
  bad_elad.elad = elad0;
  LabelsOut bad_acdim = lab.out();
  bad_acdim.acdim = 8;
  LabelsOut bad_code = lab.out();
  bad_code.codes = "kx";
  LabelsOut bad_dim = lab.out();
  bad_dim.acdim = 1;
  // A new set of labels is needed here because the sets and element places of lab were changed
  // above.
  const Labels2x3 fresh;
  LabelsOut long_set = fresh.out();
  const std::vector<int> beyond = {1, 5};
  long_set.elad = beyond;
  // Each case breaks one rule. Element places count from 1, so 0 is refused. One labelled
  // dimension cannot describe a 2 x 2 block. COM has three names, and starting at place 5 they
  // would reach place 7 in a list of five.
  const std::vector<Case> cases = {
      {"ELAD 0", bad_elad, d, "E-Unexpected ELAD"},
      {"ACDIM 8", bad_acdim, d, "E-Unexpected ACDIM"},
      {"code x", bad_code, d, "E-Unexpected STELST x"},
      {"flag-dim", bad_dim, d, "E-ACDIM,ARDIM problem"},
      {"names beyond the list", long_set, {2, 3, 1, 1, 1, 1, 1}, "E--TYPE: 1  POSITION: 140"},
      {"negative count", lab.out(), {2, -1, 1, 1, 1, 1, 1}, "E-Block outside the array"},
  };
  std::vector<float> big(6, 1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string e;
    open_new("b.har");
    krtest::capture([&] { put7re(kUnit, "BADL", big, {2, 3, 1, 1, 1, 1, 1}, one, c.d, &c.L, "x", 8000, 0, e); });
    close();
    EXPECT_EQ(e, c.err);
    // An empty file shows that labels and block are checked before the first record, so a refused
    // call leaves no half-written array behind.
    EXPECT_EQ(krtest::read_file("b.har"), "");  // nothing written
  }
}

TEST_F(HaArrays, ShapesAndSizesAtReading) {
  // A stored 10 x 1 x 5 array.
  std::vector<float> a(50);
  for (int k = 0; k < 50; ++k) a[std::size_t(k)] = float(k + 1);
  const Dims7 s = {10, 1, 5, 1, 1, 1, 1};
  for (int whs : {0, 1}) {
    SCOPED_TRACE(whs);
    ha_sparse_switches.whs = whs;
    // The second pass keeps only 1 to 5 of the 50 values. That is 10%, well under the limit, so
    // the array is stored sparse.
    if (whs) std::fill(a.begin() + 5, a.end(), 0.0f);
    open_new("s.har");
    put7r(kUnit, "SHAP", a, s, one, s, "x", 8000, 0, err);
    close();
    open_old("s.har");
    std::string name;
    // Expected 10 x 5: matches, another shape, goes through the work vector.
    std::vector<float> b(50, -1.0f), work(52, 0.0f);
    // Sizes of 1 are ignored in the comparison, so 10 x 5 fits a stored 10 x 1 x 5. The data
    // passes through the work vector from place 3, and its 52 places leave exactly the 50 that are
    // needed.
    fgtr7c(kUnit, "SHAP", b, {10, 5, 1, 1, 1, 1, 1}, one, {10, 5, 1, 1, 1, 1, 1}, 0, name, work, 3, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(b, a);
    // Work vector too small.
    std::vector<float> small(51);
    if (!whs) {
      krtest::capture([&] {
        fgtr7c(kUnit, "SHAP", b, {10, 5, 1, 1, 1, 1, 1}, one, {10, 5, 1, 1, 1, 1, 1}, 0, name, small, 3, err);
      });
      EXPECT_EQ(err, "E-DWORK too small");
      err.clear();
    }
    // Expected 10 x 1 x 5: same shape, read directly; no work vector needed.
    std::vector<float> c(60, -1.0f), none;
    // The target is 12 x 1 x 5 and the block starts at row 3, so the first stored value lands at
    // index 2 and the rows before it keep their -1.
    fgtr7c(kUnit, "SHAP", c, {12, 1, 5, 1, 1, 1, 1}, {3, 1, 1, 1, 1, 1, 1}, s, 0, name, none, 1, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(c[2], a[0]);
    EXPECT_EQ(c[0], -1.0f);
    // Expected 5 x 10: the message names both sizes.
    std::string out = krtest::capture(
        [&] { fgtr7c(kUnit, "SHAP", b, {5, 10, 1, 1, 1, 1, 1}, one, {5, 10, 1, 1, 1, 1, 1}, 0, name, work, 1, err); });
    EXPECT_EQ(err, "E-Unexpected amount of data");
    EXPECT_NE(out.find("Expecting data of size 5x10 but found data of size 10x1x5x1x1x1x1"), std::string::npos) << out;
    err.clear();
    // A vector one element too small for the whole array.
    std::vector<float> v(49);
    // The whole array needs 50 values and v has 49. The parameter name given by the caller is
    // repeated in the message.
    Dims7 counts{};
    out = krtest::capture([&] { gtrvad(kUnit, "SHAP", v, "RWORK", 1, counts, 7, name, 0, err); });
    EXPECT_EQ(err, "E-Parameter value problem");
    EXPECT_NE(out.find("Parameter problem with 'RWORK'"), std::string::npos);
    err.clear();
    close();
  }
}

TEST_F(HaArrays, TypeChecksAtReading) {
  const std::vector<float> r = {1, 2};
  const std::vector<int> i = {1, 2};
  open_new("t.har");
  krtest::capture([&] {
    putrv(kUnit, "REAL", r, 1, 2, 1, "r", err);
    putiv(kUnit, "INTS", i, 1, 2, 1, "i", err);
  });
  close();
  open_old("t.har");
  std::string name;
  std::vector<int> iv(2);
  std::vector<float> rv(2), work(2);
  std::vector<std::string> sv(2);
  int rows = 0, cols = 0, n = 0, len = 0;
  Dims7 counts{};
  struct Case {
    const char* what;
    std::function<void(std::string&)> call;
    const char* msg;
    const char* err;
  };
  // Each call asks for something the file cannot give, and both the returned error and the printed
  // explanation are checked. In the last one, two integers read into a vector from place 2 need
  // places 2 and 3, so the message asks for a length of at least 3 while iv has 2. Two readers may
  // word the same type error differently, so the texts are kept per case.
  const std::vector<Case> cases = {
      {"real as integer", [&](std::string& e) { getivn(kUnit, "REAL", iv, 1, rows, cols, name, e); },
       "Expected integer data, found real data", "E-Unexpected data type and storage method"},
      {"integer as real", [&](std::string& e) { gtrvad(kUnit, "INTS", rv, "V", 1, counts, 7, name, 0, e); },
       "Expected real data, found integer data", "E--UNEXPECTED DATA TYPE"},
      {"integer as real block",
       [&](std::string& e) { fgtr7c(kUnit, "INTS", rv, {2, 1, 1, 1, 1, 1, 1}, one, {2, 1, 1, 1, 1, 1, 1}, 0, name, work, 1, e); },
       "Expected real data, found integer data", "E-Unexpected data type and storage method"},
      {"integer as strings", [&](std::string& e) { getcvn(kUnit, "INTS", sv, 4, 1, n, len, name, e); },
       "Expected character data, found integer data", "E-Unexpected data type and storage method"},
      {"size mismatch", [&](std::string& e) { std::vector<int> m(9); getimc(kUnit, "INTS", m, 3, 3, 3, 1, name, e); },
       "This does not match the specified size of", "E-SIZES DO NOT MATCH"},
      {"absent", [&](std::string& e) { getivn(kUnit, "NONE", iv, 1, rows, cols, name, e); },
       "There is no header 'NONE' on the file.", "E-HEADER NOT FOUND"},
      {"no room", [&](std::string& e) { getivn(kUnit, "INTS", iv, 2, rows, cols, name, e); },
       "vector in (ii) to at least 3.", "E-INSUFFICIENT MEMORY TO READ DATA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new string for each case, so that an earlier error cannot pass for the result of this
    // call.
    std::string e;
    std::string out = krtest::capture([&] { c.call(e); });
    EXPECT_EQ(e, c.err);
    EXPECT_NE(out.find(c.msg), std::string::npos) << out;
  }
  close();
}

TEST_F(HaArrays, SizeTexts) {
  std::string t;
  int len = 0;
  // Only the first three sizes count, so the 9s after them must not show. With 0 dimensions, as in
  // the next call, the text is a plain 1.
  krcxsz(3, {3, 4, 2, 9, 9, 9, 9}, t, len, err);
  EXPECT_EQ(t, "3x4x2");
  krcxsz(0, one, t, len, err);
  EXPECT_EQ(t, "1");
  // A count of -1 asks krcxsz2 to find the number of dimensions itself and hand it back. The last
  // size above 1 is the third, so the inner 1 stays in the text; when all sizes are 1 the answer
  // is one dimension.
  int count = -1;
  krcxsz2(count, {5, 1, 3, 1, 1, 1, 1}, t, len, err);
  EXPECT_EQ(t, "5x1x3");
  EXPECT_EQ(count, 3);
  count = -1;
  krcxsz2(count, one, t, len, err);
  EXPECT_EQ(t, "1");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(err, "");
  // An array has at most seven dimensions, so 8 is refused.
  krtest::capture([&] { krcxsz(8, one, t, len, err); });
  EXPECT_EQ(err, "E-ACDIM is out of range");
  err.clear();
  int match = 0, exact = 0;
  Dims7 found = {3, 4, 7, 7, 7, 7, 7};
  // Without the 1, the expected 3 x 1 x 4 equals the 3 x 4 found, which is a match but not an
  // exact one. Only two dimensions are given as found, so the 7s after them are not compared.
  krchmd({3, 1, 4, 1, 1, 1, 1}, 2, found, match, exact, err);
  EXPECT_EQ(match, 1);
  EXPECT_EQ(exact, 0);
  found = {4, 3, 1, 1, 1, 1, 1};
  // The same sizes in another order do not match, and the reason is printed.
  std::string out = krtest::capture([&] { krchmd({3, 4, 1, 1, 1, 1, 1}, 2, found, match, exact, err); });
  EXPECT_EQ(match, 0);
  EXPECT_EQ(krtest::lines(out).back(), "  Expecting data of size 3x4 but found data of size 4x3 on the file.");
}

// Damaged labelled sparse arrays, built from the fixture's records.
TEST_F(HaArrays, DamagedSparseAndLabelRecords) {
  const std::string fixture = krtest::read_file(std::string(KR_TEST_DATA) + "/header_array/several.har");
  const auto base = records(fixture);
  // The cases below replace records by their number, so the layout of the fixture must not change.
  ASSERT_EQ(base.size(), 16u);
  // Returns all records of the fixture with the one at place at replaced by r. A place past the
  // end, such as 99, replaces nothing and gives the fixture as it is.
  auto with = [&](std::size_t at, const Rec& r) {
    std::vector<Rec> recs;
    for (std::size_t k = 0; k < base.size(); ++k) recs.push_back(Rec{k == at ? r.b : base[k]});
    return recs;
  };
  // Builds a label record with the given number of dimensions and of element names. At most three
  // set names and codes are written, whatever acdim says, so a count of 8 promises more than the
  // record holds.
  auto label = [](int acdim, int nelt) {
    Rec r;
    r.t("    ").i(2).i(1).i(acdim).t("COEF", 12).i(1);
    for (int k = 0; k < std::max(acdim, 0) && k < 3; ++k) r.t("SET", 12);
    r.t("kke", std::size_t(std::max(std::min(acdim, 3), 0))).i(0).i(0).i(0).i(nelt).t("only", 12);
    return r;
  };
  const Rec index_ok = Rec().t("    ").i(1).i(2).i(2).i(2).i(5).f(4).f(-1);
  {  // the fixture reads as it is
    open_image("f.har", with(99, Rec()));
    std::vector<float> v(6, 7.0f);
    Dims7 counts{};
    std::string name;
    LabelsIn li;
    li.list.assign(6, "");
    grvade(kUnit, "LAB1", v, "V", 1, counts, 7, name, li, 0, err);
    close();
    EXPECT_EQ(err, "");
    // The two stored entries sit at positions 2 and 5 and every other place is set to 0, replacing
    // the 7 it held.
    EXPECT_EQ(v, (std::vector<float>{0, 4, 0, 0, -1, 0}));
    EXPECT_EQ(kr::rtrim(li.list[5]), "only");
    // Places count from 1, so place 6 is the name at index 5 of the list, checked on the line
    // above.
    EXPECT_EQ(li.first_elt[2], 6);
    (void)index_ok;
  }
  struct Case {
    const char* what;
    std::size_t at;
    Rec rec;
    const char* err;
  };
  // Record 14 holds the count of non-zero values, 15 the index entries, 11 the labels and 12 a
  // group of names. A count of 7 is more than the 6 places of the array, whereas 6 would fit the
  // array but not the two entries that follow. Positions must rise and stay within 1 to 6, so 5
  // before 2 and a 7 are both refused. An entry takes 8 bytes, 4 for its position and 4 for its
  // value, so the length of an index record must agree with its own count.
  const std::vector<Case> cases = {
      {"NNZ above the array size", 14, Rec().t("    ").i(7).i(4).i(4).t("", 80), "E-Bad NUMNZThisHA count on file"},
      {"NNZ huge", 14, Rec().t("    ").i(2000000000).i(4).i(4).t("", 80), "E-Bad NUMNZThisHA count on file"},
      {"NNZ beyond the rest of the file", 14, Rec().t("    ").i(6).i(4).i(4).t("", 80),
       "E-Bad NUMNZThisHA count on file"},
      {"KIND_REAL 8", 14, Rec().t("    ").i(2).i(4).i(8).t("", 80), "E - Wrong KIND_REAL on file"},
      {"positions out of order", 15, Rec().t("    ").i(1).i(2).i(2).i(5).i(2).f(4).f(-1),
       "E-Have not used all NumNZThisHA values"},
      {"position out of range", 15, Rec().t("    ").i(1).i(2).i(2).i(2).i(7).f(4).f(-1),
       "E-Have not used all NumNZThisHA values"},
      {"fewer entries than NNZ", 15, Rec().t("    ").i(1).i(2).i(1).i(2).f(4), "E--TYPE: 4  POSITION: 260"},
      {"truncated index record", 15, Rec().t("    ").i(1).i(2).i(2).i(2).i(5).f(4), "E-Read error"},
      // A record holding more than its counts give: its values would be
      // read from the places of its positions.
      {"two entries counted as one", 15, Rec().t("    ").i(1).i(1).i(1).i(2).i(5).f(4).f(-1),
       "E-Have not used all NumNZThisHA values"},
      {"bytes after the entries", 15, Rec().t("    ").i(1).i(2).i(2).i(2).i(5).f(4).f(-1).t("xy"),
       "E-Have not used all NumNZThisHA values"},
      {"entries in a record counted empty", 15, Rec().t("    ").i(1).i(0).i(0).i(2).f(4),
       "E-Have not used all NumNZThisHA values"},
      {"ACDIM 8", 11, label(8, 1), "E-ACDIM problem"},
      {"NELT 9", 11, label(3, 9), "E-NELTRD problem"},
      {"group of 3 names for 2", 12, Rec().t("    ").i(1).i(3).i(3).t("a", 12).t("b", 12).t("c", 12),
       "E-Size problem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both ways of reading a labelled array, as a vector and as a block, must refuse the same
    // damage with the same text. The image is written and opened again for each, so both start at
    // the beginning of the file.
    for (int reader = 0; reader < 2; ++reader) {
      open_image("f.har", with(c.at, c.rec));
      // The vectors are one longer than the spans handed over. The seventh value of v is checked
      // after the call, so a write past the six places allowed would be noticed.
      std::vector<float> v(7, 7.0f), work(7, 7.0f);
      Dims7 counts{};
      std::string name, e;
      LabelsIn li;
      li.list.assign(6, "");
      krtest::capture([&] {
        if (reader == 0) grvade(kUnit, "LAB1", std::span<float>(v).first(6), "V", 1, counts, 7, name, li, 0, e);
        else fgr7ce(kUnit, "LAB1", std::span<float>(v).first(6), {2, 3, 1, 1, 1, 1, 1}, one, {2, 3, 1, 1, 1, 1, 1},
                    0, name, 1, li, std::span<float>(work).first(6), 1, e);
      });
      close();
      EXPECT_EQ(e, c.err) << "reader " << reader;
      EXPECT_EQ(v[6], 7.0f);
    }
  }
}

// A dimension of 0 on the file and one of 1 expected (or the reverse) pass
// the size comparison, which looks only at sizes above 1; the amounts of
// data still differ, so the read is refused rather than filled from the
// work vector.
TEST_F(HaArrays, ZeroAndOneSizedDimensionsAreNotTheSameAmount) {
  struct Case {
    const char* what;
    Dims7 stored, expected;
    int whs;
  };
  const std::vector<Case> cases = {
      {"0 stored, 1 expected, full", {5, 0, 1, 1, 1, 1, 1}, {5, 1, 1, 1, 1, 1, 1}, 0},
      {"0 stored, 1 expected, sparse", {5, 0, 1, 1, 1, 1, 1}, {5, 1, 1, 1, 1, 1, 1}, 1},
      {"1 stored, 0 expected, full", {5, 1, 1, 1, 1, 1, 1}, {5, 0, 1, 1, 1, 1, 1}, 0},
      {"1 stored, 0 expected, sparse", {5, 1, 1, 1, 1, 1, 1}, {5, 0, 1, 1, 1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ha_sparse_switches.whs = c.whs;
    Dims7 D = c.stored;
    // The array around the block needs real sizes, so a stored 0 becomes 1 here. The block counts
    // passed to put7r still have the 0, which is how an empty array gets onto the file.
    for (int& x : D) x = std::max(x, 1);
    // With all values zero, the five-value array is stored sparse whenever the switch is on.
    const std::vector<float> a(5, 0.0f);
    open_new("z.har");
    put7r(kUnit, "ZERO", a, D, one, c.stored, "z", 8000, 0, err);
    close();
    ASSERT_EQ(err, "");
    open_old("z.har");
    std::string name;
    // The target and the work vector hold different values, so a target filled from the work
    // vector would show -2 where -1 is expected.
    std::vector<float> b(5, -1.0f), work(1, -2.0f);
    const Dims7 bd = {5, 1, 1, 1, 1, 1, 1};
    const std::string out =
        krtest::capture([&] { fgtr7c(kUnit, "ZERO", b, bd, one, c.expected, 0, name, work, 1, err); });
    close();
    EXPECT_EQ(err, "E-Unexpected amount of data");
    EXPECT_NE(out.find("Amount of data at header 'ZERO' is not as expected."), std::string::npos) << out;
    EXPECT_EQ(b, std::vector<float>(5, -1.0f));
    err.clear();
  }
}

// A "2R" matrix stored "SPSE" is never written here; read from a file it is
// refused by every real reader instead of being left unread.
TEST_F(HaArrays, SparseRealMatrixIsRefused) {
  // Built by hand as a 2 x 3 matrix with the single value 5 at position 2. The storage word in the
  // descriptor does not go with type "2R", and the refusal must be about that word.
  const std::vector<Rec> recs = {
      Rec().t("SP2R"),
      Rec().t("    ").t("2R").t("SPSE").t("sparse matrix", 70).i(2).i(2).i(3),
      Rec().t("    ").i(1).i(4).i(4).t("", 80),
      Rec().t("    ").i(1).i(1).i(1).i(2).f(5.0f),
  };
  const Dims7 d = {2, 3, 1, 1, 1, 1, 1};
  std::vector<float> v(6, -1.0f), work(6, -1.0f);
  std::string name;
  Dims7 counts{};
  const std::vector<std::function<void(std::string&)>> readers = {
      [&](std::string& e) { gtrvad(kUnit, "SP2R", v, "V", 1, counts, 7, name, 0, e); },
      [&](std::string& e) { fgtr7c(kUnit, "SP2R", v, d, one, d, 0, name, work, 1, e); },
  };
  for (std::size_t k = 0; k < readers.size(); ++k) {
    SCOPED_TRACE(k);
    // Written and opened again for each reader, so that the second does not depend on where the
    // first stopped.
    open_image("sp.har", recs);
    std::string e;
    krtest::capture([&] { readers[k](e); });
    close();
    // Only the start of the error is compared, since rfind with position 0 matches nowhere else.
    // The target must keep its -1 values, so a caller cannot take unread data for a result.
    EXPECT_EQ(e.rfind("E-UNEXPECTED STORAGE METHOD", 0), 0u) << e;
    EXPECT_EQ(v, std::vector<float>(6, -1.0f));
  }
}
