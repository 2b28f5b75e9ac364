// Record blocks of seven-dimensional real arrays, blocked one-dimensional
// vectors and the two-dimensional and character block readers.
#include <numeric>
#include <vector>

#include "ha_test_util.h"
#include "header_array/ha_blocks7.h"
#include "header_array/ha_find.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_read2d.h"
#include "header_array/ha_vec1.h"

using namespace hatest;
using namespace header_array;

namespace {

class HaBlocks : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  std::string err;

  // The records of a whole array of counts d written by wr7rm to a new
  // sequential file.
  auto written(const Dims7& d, const std::vector<float>& a, int max_rec) {
    open_new("w.dat");
    wr7rm(kUnit, "seq", "    ", 0, d, a, {1, 1, 1, 1, 1, 1, 1}, d, max_rec, err);
    close();
    EXPECT_EQ(err, "");
    return records(krtest::read_file("w.dat"));
  }

  // The bytes of a file holding array a of counts d at "ARR ".
  std::string array_file(const Dims7& d, const std::vector<float>& a) {
    open_new("w.dat");
    put7r(kUnit, "ARR ", a, d, {1, 1, 1, 1, 1, 1, 1}, d, "x", 10, 0, err);
    close();
    EXPECT_EQ(err, "");
    return krtest::read_file("w.dat");
  }

  // The array at "ARR " of a file of these bytes read into an array of
  // counts D at F (-1 where nothing is read): after a search has listed the
  // file, or record by record without one.
  std::vector<float> read_back(const std::string& bytes, bool listed, const Dims7& D, const Dims7& F, std::string& e) {
    krtest::write_file("r.dat", bytes);
    open_old("r.dat");
    std::vector<float> v(std::size_t(size_product(D)), -1.0f);
    int found = 0;
    Dims7 got{};
    krtest::capture([&] {
      if (listed) {
        ps4bfs(kUnit, "ARR ", found, e);
      } else {
        services::fio::skip_record(kUnit);
      }
      services::fio::skip_record(kUnit);
      if (e.empty()) rd7rm(kUnit, "seq", "    ", 0, D, v, F, got, e);
    });
    close();
    return v;
  }
};

// Where the body of record k of a file of these records begins (after its
// leading length marker).
std::size_t body_at(const std::vector<Bytes>& recs, std::size_t k) {
  std::size_t at = 4;
  for (std::size_t j = 0; j < k; ++j) at += recs[j].size() + 8;
  return at;
}

std::vector<float> iota(std::size_t n) {
  std::vector<float> v(n);
  for (std::size_t k = 0; k < n; ++k) v[k] = float(k + 1);
  return v;
}

void open_direct(const std::string& name, int recl) {
  services::fio::OpenSpec s;
  s.name = name;
  s.form = services::fio::Form::direct;
  s.status = "replace";
  s.recl = recl;
  ASSERT_EQ(services::fio::open(kUnit, s), 0);
}

}  // namespace

TEST_F(HaBlocks, SevenDimensionalBlockingRule) {
  // V = 10 (maximum record length 14 on a sequential file): counts 4,3,2 give
  // k = 1, Q = 2 and four blocks.
  const Dims7 d = {4, 3, 2, 1, 1, 1, 1};
  const auto a = iota(24);
  auto recs = written(d, a, 14);
  ASSERT_EQ(recs.size(), 9u);
  EXPECT_EQ(recs[0], Rec().t("    ").i(9).i(7).i(4).i(3).i(2).i(1).i(1).i(1).i(1).b);
  const int runs[4][3] = {{1, 2, 1}, {3, 3, 1}, {1, 2, 2}, {3, 3, 2}};  // lo2, hi2, i3
  for (int b = 0; b < 4; ++b) {
    Rec bounds;
    bounds.t("    ").i(8 - 2 * b).i(1).i(4).i(runs[b][0]).i(runs[b][1]).i(runs[b][2]).i(runs[b][2]);
    for (int k = 0; k < 4; ++k) bounds.i(1).i(1);
    EXPECT_EQ(recs[std::size_t(1 + 2 * b)], bounds.b) << "block " << b;
    Rec vals;
    vals.t("    ").i(7 - 2 * b);
    for (int j = runs[b][0]; j <= runs[b][1]; ++j)
      for (int i = 1; i <= 4; ++i) vals.f(float(i + 4 * (j - 1) + 12 * (runs[b][2] - 1)));
    EXPECT_EQ(recs[std::size_t(2 + 2 * b)], vals.b) << "block " << b;
  }
  // Read back into a larger array at first indices (2, 1, ...): shifted by one.
  open_old("w.dat");
  const Dims7 D = {5, 3, 2, 1, 1, 1, 1};
  std::vector<float> big(30, -1.0f);
  Dims7 got{};
  rd7rm(kUnit, "seq", "    ", 0, D, big, {2, 1, 1, 1, 1, 1, 1}, got, err);
  close();
  EXPECT_EQ(err, "");
  EXPECT_EQ(got, d);
  for (int i3 = 1; i3 <= 2; ++i3)
    for (int i2 = 1; i2 <= 3; ++i2) {
      EXPECT_EQ(big[std::size_t(0 + 5 * (i2 - 1) + 15 * (i3 - 1))], -1.0f);
      for (int i1 = 1; i1 <= 4; ++i1)
        EXPECT_EQ(big[std::size_t(i1 + 5 * (i2 - 1) + 15 * (i3 - 1))], a[std::size_t(i1 - 1 + 4 * (i2 - 1) + 12 * (i3 - 1))]);
    }
}

// The spans of a box: together they are the box's offsets in column-major
// order, each of consecutive offsets, and no span ends where the next one
// begins; a box is one span exactly when its offsets follow one another.
TEST_F(HaBlocks, SpansOfABoxAreItsOffsetsInOrder) {
  struct Case {
    Dims7 D, lo, hi;
  };
  const std::vector<Case> cases = {
      {{4, 3, 2, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, {4, 3, 2, 1, 1, 1, 1}},  // the whole array
      {{4, 3, 2, 1, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1}, {4, 3, 2, 1, 1, 1, 1}},  // whole first dimension only
      {{4, 3, 2, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1}, {3, 3, 2, 1, 1, 1, 1}},  // part of the first dimension
      {{4, 1, 5, 1, 2, 1, 1}, {1, 1, 2, 1, 1, 1, 1}, {4, 1, 4, 1, 2, 1, 1}},  // dimensions of one index between
      {{4, 3, 5, 1, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1}, {4, 2, 5, 1, 1, 1, 1}},  // one index of a longer dimension
      {{1, 1, 6, 1, 1, 1, 7}, {1, 1, 6, 1, 1, 1, 2}, {1, 1, 6, 1, 1, 1, 5}},  // one value apart: runs of one
      {{2, 2, 2, 2, 2, 2, 2}, {1, 1, 1, 1, 1, 1, 2}, {2, 2, 2, 2, 2, 2, 2}},  // all seven, the last half
      {{2, 2, 2, 2, 2, 2, 2}, {2, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2}},  // every other value
      {{3, 3, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1, 1}, {1, 3, 1, 1, 1, 1, 1}},  // empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo[0] << c.lo[1] << c.lo[2] << "-" << c.hi[0] << c.hi[1] << c.hi[2]);
    const auto st = strides(c.D);
    const std::int64_t base = 5;
    std::vector<std::int64_t> want;  // every offset, the last dimension outermost
    Dims7 i = c.lo;
    bool empty = false;
    for (int k = 0; k < 7; ++k) empty = empty || c.hi[std::size_t(k)] < c.lo[std::size_t(k)];
    while (!empty) {
      std::int64_t off = base;
      for (int k = 0; k < 7; ++k) off += std::int64_t(i[std::size_t(k)] - 1) * st[std::size_t(k)];
      want.push_back(off);
      int k = 0;
      while (k < 7 && i[std::size_t(k)] == c.hi[std::size_t(k)]) i[std::size_t(k)] = c.lo[std::size_t(k)], ++k;
      if (k == 7) break;
      ++i[std::size_t(k)];
    }
    std::vector<std::int64_t> got;
    std::int64_t spans = 0, end = -1;
    each_span_in_box(c.lo, c.hi, base, st, [&](std::int64_t off, std::int64_t len) {
      EXPECT_GT(len, 0);
      EXPECT_NE(off, end);  // a span that goes on where the last one ended is not whole
      for (std::int64_t j = 0; j < len; ++j) got.push_back(off + j);
      end = off + len;
      ++spans;
    });
    EXPECT_EQ(got, want);
    bool consecutive = !want.empty();
    for (std::size_t k = 1; k < want.size(); ++k) consecutive = consecutive && want[k] == want[k - 1] + 1;
    const BoxSpans b = box_spans(c.lo, c.hi, base, st);
    EXPECT_EQ(box_is_one_span(b, c.lo, c.hi), consecutive);
    EXPECT_EQ(spans == 1, consecutive);
    if (!want.empty()) {
      EXPECT_EQ(b.first, want[0]);
    }
  }
}

// A block of a larger array goes to the file as the same bytes as the same
// values held as an array of their own, whether the values of a record lie
// in one span of the larger array or in many (short and long, held and
// copied); read back into the larger array, listed or record by record, they
// land at their places and nothing else changes.
TEST_F(HaBlocks, BlocksOfALargerArrayKeepTheirBytes) {
  struct Case {
    Dims7 D, F, d;
    int max_rec;
  };
  const std::vector<Case> cases = {
      {{9, 7, 3, 1, 1, 1, 1}, {2, 3, 2, 1, 1, 1, 1}, {6, 4, 2, 1, 1, 1, 1}, 60},          // short spans
      {{1500, 4, 3, 1, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1}, {1500, 2, 3, 1, 1, 1, 1}, 8000},  // two spans a record
      {{1500, 4, 3, 1, 1, 1, 1}, {3, 1, 2, 1, 1, 1, 1}, {1490, 4, 2, 1, 1, 1, 1}, 12000}, // eight in one record
      {{40, 30, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, {40, 30, 1, 1, 1, 1, 1}, 500},     // the whole array
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d[0] << "x" << c.d[1] << "x" << c.d[2]);
    const auto big = iota(std::size_t(size_product(c.D)));
    std::vector<float> own;
    each_in_block(c.D, c.F, c.d, [&](std::int64_t off) { own.push_back(big[std::size_t(off)]); });
    open_new("own.dat");
    wr7rm(kUnit, "seq", "    ", 0, c.d, own, {1, 1, 1, 1, 1, 1, 1}, c.d, c.max_rec, err);
    close();
    open_new("part.dat");
    wr7rm(kUnit, "seq", "    ", 0, c.D, big, c.F, c.d, c.max_rec, err);
    close();
    ASSERT_EQ(err, "");
    const std::string part = krtest::read_file("part.dat");
    EXPECT_EQ(part, krtest::read_file("own.dat"));

    // The same records behind a header, read back into the larger array.
    const std::string file = krtest::framed("ARR ") + krtest::framed(std::string(112, ' ')) + part;
    std::vector<float> want(big.size(), -1.0f);
    each_in_block(c.D, c.F, c.d, [&](std::int64_t off) { want[std::size_t(off)] = big[std::size_t(off)]; });
    for (bool listed : {true, false}) {
      std::string e;
      EXPECT_EQ(read_back(file, listed, c.D, c.F, e), want) << listed;
      EXPECT_EQ(e, "") << listed;
    }
  }
}

// Long value records (4,400 bytes each, more of them than one gathering
// write of the record layer takes) have the same bytes as short ones: the
// first record, then per column a bounds record and the column's values.
TEST_F(HaBlocks, LongValueRecordsKeepTheirBytes) {
  const Dims7 d = {1100, 600, 1, 1, 1, 1, 1};
  const auto a = iota(1100 * 600);
  auto recs = written(d, a, 1104);
  ASSERT_EQ(recs.size(), 1201u);
  EXPECT_EQ(recs[0], Rec().t("    ").i(1201).i(7).i(1100).i(600).i(1).i(1).i(1).i(1).i(1).b);
  for (int b = 0; b < 600; ++b) {
    Rec bounds;
    bounds.t("    ").i(1200 - 2 * b).i(1).i(1100).i(b + 1).i(b + 1);
    for (int k = 0; k < 5; ++k) bounds.i(1).i(1);
    ASSERT_EQ(recs[std::size_t(1 + 2 * b)], bounds.b) << "block " << b;
    Rec vals;
    vals.t("    ").i(1199 - 2 * b);
    for (int i = 0; i < 1100; ++i) vals.f(a[std::size_t(1100 * b + i)]);
    ASSERT_EQ(recs[std::size_t(2 + 2 * b)], vals.b) << "block " << b;
  }
  open_old("w.dat");
  std::vector<float> back(a.size());
  Dims7 got{};
  rd7rm(kUnit, "seq", "    ", 0, d, back, {1, 1, 1, 1, 1, 1, 1}, got, err);
  close();
  EXPECT_EQ(err, "");
  EXPECT_EQ(back, a);
}

// After a search has listed the file, the blocks are read together from
// what the listing found; without one they are read record by record. Both
// ways give the same values and the same error for every altered byte of
// the blocks, into the whole array and into a block of a larger one.
TEST_F(HaBlocks, ListedBlocksReadAsBlocksReadOneByOne) {
  const Dims7 d = {6, 5, 1, 1, 1, 1, 1};
  const auto a = iota(30);
  const std::string good = array_file(d, a);
  ASSERT_EQ(err, "");
  const std::size_t blocks_from = records(good)[0].size() + records(good)[1].size() + 16;
  struct Into {
    Dims7 D, F;
  };
  for (const Into& into : {Into{d, {1, 1, 1, 1, 1, 1, 1}}, Into{{8, 6, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1, 1}}}) {
    auto read = [&](const std::string& bytes, bool listed, std::string& e) {
      const std::vector<float> v = read_back(bytes, listed, into.D, into.F, e);
      return std::string(reinterpret_cast<const char*>(v.data()), 4 * v.size());  // NaNs compared too
    };
    std::string e1, e2;
    EXPECT_EQ(read(good, true, e1), read(good, false, e2));
    EXPECT_EQ(e1, "");
    EXPECT_EQ(e2, "");
    for (std::size_t pos = blocks_from; pos < good.size(); ++pos) {
      for (unsigned char b : {0x00, 0x02, 0x07, 0xff}) {
        std::string bad = good;
        if ((unsigned char)bad[pos] == b) continue;
        bad[pos] = char(b);
        SCOPED_TRACE(testing::Message() << pos << " " << int(b));
        e1.clear();
        e2.clear();
        const auto v1 = read(bad, true, e1);
        EXPECT_EQ(v1, read(bad, false, e2));
        EXPECT_EQ(e1, e2);
      }
    }
  }
}

// Bounds of a block far outside the array (the lower bound near the least
// integer, the upper 1): listed or read record by record, the same error,
// and no count is formed from them.
TEST_F(HaBlocks, BoundsFarOutsideTheArrayAreRefusedBothWays) {
  const Dims7 d = {6, 5, 1, 1, 1, 1, 1};
  const auto a = iota(30);
  const std::string good = array_file(d, a);
  ASSERT_EQ(err, "");
  const auto recs = records(good);
  // The first bounds record follows the header, the descriptor and the
  // array's first record; its lower bound of the second dimension.
  const std::size_t at = body_at(recs, 3);
  std::string bad = good;
  bad.replace(at + 16, 4, krtest::le32(0x80000001u));
  std::string e1, e2;
  read_back(bad, true, d, {1, 1, 1, 1, 1, 1, 1}, e1);
  read_back(bad, false, d, {1, 1, 1, 1, 1, 1, 1}, e2);
  EXPECT_NE(e1, "");
  EXPECT_EQ(e1, e2);
}

// An array of several megabytes, read with helper threads: listed or read
// record by record, the values and the error for a damaged marker late in
// the file are the same.
TEST_F(HaBlocks, LargeArraysReadAsBlocksReadOneByOne) {
  const Dims7 d = {2600, 1000, 1, 1, 1, 1, 1};
  const auto a = iota(2600 * 1000);
  const std::string good = array_file(d, a);
  ASSERT_EQ(err, "");
  ASSERT_GT(good.size(), std::size_t(10) << 20);
  const Dims7 one = {1, 1, 1, 1, 1, 1, 1};
  auto read = [&](const std::string& bytes, bool listed, std::string& e) { return read_back(bytes, listed, d, one, e); };
  std::string e1, e2;
  EXPECT_EQ(read(good, true, e1), a);
  EXPECT_EQ(read(good, false, e2), a);
  EXPECT_EQ(e1, "");
  EXPECT_EQ(e2, "");
  // The leading marker of a value record three quarters into the file.
  const auto recs = records(good);
  const std::size_t pos = body_at(recs, recs.size() * 3 / 4) - 4;
  std::string bad = good;
  bad[pos + 1] = char(bad[pos + 1] ^ 0x01);
  e1.clear();
  e2.clear();
  read(bad, true, e1);
  read(bad, false, e2);
  EXPECT_NE(e1, "");
  EXPECT_EQ(e1, e2);
}

TEST_F(HaBlocks, SevenDimensionalRoundTrips) {
  struct Case {
    Dims7 d;
    int max_rec;
    std::size_t seq_records;
  };
  const std::vector<Case> cases = {
      {{3, 4, 1, 1, 1, 1, 1}, 8000, 3},    // one block
      {{0, 4, 2, 1, 1, 1, 1}, 8000, 3},    // empty: one block, no values
      {{25, 2, 1, 1, 1, 1, 1}, 14, 13},    // V < d1: runs of the first dimension
      {{2, 2, 2, 2, 2, 2, 2}, 20, 17},     // all seven used, blocks of 16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_rec);
    const auto a = iota(std::size_t(size_product(c.d)));
    open_new("s.dat");
    wr7rm(kUnit, "seq", "    ", 0, c.d, a, {1, 1, 1, 1, 1, 1, 1}, c.d, c.max_rec, err);
    close();
    ASSERT_EQ(err, "");
    EXPECT_EQ(records(krtest::read_file("s.dat")).size(), c.seq_records);
    open_old("s.dat");
    std::vector<float> v(a.size() + 3, -7.0f);
    Dims7 got{};
    rd7rb1(kUnit, "    ", v, 3, got, err);
    close();
    ASSERT_EQ(err, "");
    EXPECT_EQ(got, c.d);
    EXPECT_EQ(std::vector<float>(v.begin() + 2, v.begin() + 2 + long(a.size())), a);
    EXPECT_EQ(v[1], -7.0f);

    // Direct access: the same blocking with 16 more values of overhead.
    open_direct("d.dat", 4 * (c.max_rec + 16));
    wr7rm(kUnit, "dir", "", 5, c.d, a, {1, 1, 1, 1, 1, 1, 1}, c.d, c.max_rec + 16, err);
    ASSERT_EQ(err, "");
    std::vector<float> w(a.size() + 1, -7.0f);
    Dims7 D = c.d;
    for (int& x : D) x = std::max(x, 1);
    D[0] = std::max(c.d[0], 1);
    w.resize(std::size_t(size_product(D)), -7.0f);
    rd7rm(kUnit, "dir", "", 5, D, w, {1, 1, 1, 1, 1, 1, 1}, got, err);
    close();
    ASSERT_EQ(err, "");
    EXPECT_EQ(got, c.d);
    if (!a.empty()) {
      EXPECT_EQ(std::vector<float>(w.begin(), w.begin() + long(a.size())), a);
    }
  }
}

TEST_F(HaBlocks, SevenDimensionalFailures) {
  const Dims7 d = {2, 2, 1, 1, 1, 1, 1}, one = {1, 1, 1, 1, 1, 1, 1};
  const auto a = iota(4);
  open_new("f.dat");
  krtest::capture([&] { wr7rm(kUnit, "seq", "    ", 0, d, a, one, d, 4, err); });
  EXPECT_EQ(err, "E-MMRECL too small");
  err.clear();
  krtest::capture([&] { wr7rm(kUnit, "xyz", "    ", 0, d, a, one, d, 100, err); });
  EXPECT_EQ(err, "E-Unexpected access type");
  close();
  open_direct("g.dat", 400);
  err.clear();
  krtest::capture([&] { wr7rm(kUnit, "dir", "", 1, d, a, one, d, 20, err); });
  EXPECT_EQ(err, "E-MMRECL too small");
  close();

  // Not enough room: one more stored row than the array has.
  open_new("r.dat");
  err.clear();
  wr7rm(kUnit, "seq", "    ", 0, d, a, one, d, 100, err);
  close();
  open_old("r.dat");
  std::vector<float> small(2, -1.0f);
  Dims7 got{};
  std::string out = krtest::capture(
      [&] { rd7rm(kUnit, "seq", "    ", 0, {1, 2, 1, 1, 1, 1, 1}, small, one, got, err); });
  EXPECT_EQ(err, "E-Not enough room in array");
  EXPECT_NE(out.find(" Data size is:       2      2      1      1      1      1      1."), std::string::npos);
  EXPECT_EQ(small, std::vector<float>(2, -1.0f));
  close();
  open_old("r.dat");
  err.clear();
  std::vector<float> four(4);
  krtest::capture([&] { rd7rm(kUnit, "seq", "        ", 0, d, four, one, got, err); });
  EXPECT_EQ(err, "E-Expected blanks not found");
  close();
}

// Damaged record blocks: the reader fails with an "E-" text and stores
// nothing outside the array.
TEST_F(HaBlocks, DamagedSevenDimensionalFiles) {
  auto first = [](int nrec, int dim, Dims7 d) {
    Rec r;
    r.t("    ").i(nrec).i(dim);
    for (int x : d) r.i(x);
    return r;
  };
  auto bounds = [](int nrec, std::array<int, 14> b) {
    Rec r;
    r.t("    ").i(nrec);
    for (int x : b) r.i(x);
    return r;
  };
  auto vals = [](int nrec, int n) {
    Rec r;
    r.t("    ").i(nrec);
    for (int k = 0; k < n; ++k) r.f(9.0f);
    return r;
  };
  const Dims7 d = {2, 2, 1, 1, 1, 1, 1};
  const std::array<int, 14> whole = {1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  struct Case {
    const char* what;
    std::vector<Rec> recs;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"dim 3", {first(3, 3, d)}, "E-Unexpected value of DIM"},
      {"dim 9", {first(3, 9, d)}, "E-DIM out of range"},
      {"bounds beyond the counts", {first(3, 7, d), bounds(2, {1, 3, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), vals(1, 6)},
       "E-Block bounds not as expected"},
      {"bounds below one", {first(3, 7, d), bounds(2, {0, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), vals(1, 6)},
       "E-Block bounds not as expected"},
      {"a block missing", {first(3, 7, d), bounds(2, {1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), vals(1, 2)},
       "E-Block bounds not as expected"},
      {"countdown broken", {first(3, 7, d), bounds(1, whole), vals(1, 4)}, "E-NREC not as expected"},
      {"too few values", {first(3, 7, d), bounds(2, whole), vals(1, 3)}, "E--READ ERROR"},
      {"truncated", {first(3, 7, d), bounds(2, whole)}, "E--END OF FILE DURING READ"},
      {"negative count", {first(3, 7, {-2, -2, 1, 1, 1, 1, 1})}, "E-Negative size on file"},
      {"huge counts", {first(3, 7, {65536, 65536, 65536, 1, 1, 1, 1})}, "E-Not enough room in array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int reader = 0; reader < 2; ++reader) {
      open_image("x.dat", c.recs);
      std::vector<float> v(5, -1.0f);
      Dims7 got{};
      std::string e;
      krtest::capture([&] {
        if (reader == 0) rd7rm(kUnit, "seq", "    ", 0, {2, 2, 1, 1, 1, 1, 1}, std::span<float>(v).first(4),
                               {1, 1, 1, 1, 1, 1, 1}, got, e);
        else rd7rb1(kUnit, "    ", std::span<float>(v).first(4), 1, got, e);
      });
      close();
      EXPECT_EQ(e, c.err) << "reader " << reader;
      EXPECT_EQ(v[4], -1.0f);
    }
  }
}

// An empty array whose other sizes multiply far past 64 bits: nothing is
// placed, with or without an empty block on the file.
TEST_F(HaBlocks, EmptyArrayWithHugeSizes) {
  const int big = 2147483647;
  Rec first;
  first.t("    ").i(3).i(7);
  for (int x : {big, big, big, big, big, big, 0}) first.i(x);
  Rec bounds;
  bounds.t("    ").i(2);
  for (int k = 0; k < 6; ++k) bounds.i(1).i(big);
  bounds.i(1).i(0);
  Rec none;
  none.t("    ").i(1);
  Rec only = first;
  only.b[4] = 1;  // the countdown of a file without blocks
  for (const auto& recs : {std::vector<Rec>{only}, std::vector<Rec>{first, bounds, none}}) {
    open_image("e.dat", recs);
    std::vector<float> v(3, -1.0f);
    Dims7 got{};
    krtest::capture([&] { rd7rb1(kUnit, "    ", v, 1, got, err); });
    close();
    EXPECT_EQ(err, "");
    EXPECT_EQ(got, (Dims7{big, big, big, big, big, big, 0}));
    EXPECT_EQ(v, std::vector<float>(3, -1.0f));
  }
}

TEST_F(HaBlocks, BlockedVectorsSplitAndReadBack) {
  // Work-file reals: 7997 per record.
  for (int n : {0, 7997, 7998}) {
    SCOPED_TRACE(n);
    const auto a = iota(std::size_t(n));
    open_new("v.dat");
    wr1r1(kUnit, a, 1, n, 8000, err);
    close();
    ASSERT_EQ(err, "");
    auto recs = records(krtest::read_file("v.dat"));
    ASSERT_EQ(recs.size(), n == 7998 ? 2u : 1u);
    EXPECT_EQ(i32_at(recs[0], 0), int(recs.size()));
    EXPECT_EQ(i32_at(recs[0], 4), n);
    EXPECT_EQ(i32_at(recs[0], 8), std::min(n, 7997));
    open_old("v.dat");
    std::vector<float> back(std::max<std::size_t>(a.size(), 1), -1.0f);
    int total = -1;
    rd1r1(kUnit, back, 1, total, err);
    close();
    ASSERT_EQ(err, "");
    EXPECT_EQ(total, n);
    if (n > 0) {
      EXPECT_EQ(back, a);
    }
  }
  // Leading-text strings: (30000 - 4) / 6 = 4999 per record.
  std::vector<std::string> s(5000);
  for (std::size_t k = 0; k < s.size(); ++k) s[k] = std::to_string(k);
  open_new("c.dat");
  wr1c1b(kUnit, s, 6, 1, 5000, 30000, "    ", err);
  wr1i1b(kUnit, std::vector<int>{4, 5, 6}, 1, 3, 8000, "    ", err);
  close();
  ASSERT_EQ(err, "");
  auto recs = records(krtest::read_file("c.dat"));
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(i32_at(recs[0], 12), 4999);
  EXPECT_EQ(i32_at(recs[1], 12), 1);
  open_old("c.dat");
  std::vector<std::string> back(5000);
  std::vector<int> ints(3);
  int total = 0;
  r1c1bd(kUnit, back, 6, "MMNST", 1, total, "    ", err);
  EXPECT_EQ(back[4999], "4999  ");
  r1i1bd(kUnit, ints, "MMNXX", 1, total, "    ", err);
  EXPECT_EQ(ints, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(err, "");
  krtest::capture([&] { rd1i1b(kUnit, ints, 1, total, "    ", err); });  // a third read meets the end
  EXPECT_EQ(err, "E--END OF FILE DURING READ");
  close();
}

TEST_F(HaBlocks, BlockedVectorFailures) {
  open_new("w.dat");
  std::vector<int> v = {1, 2, 3};
  wr1i1(kUnit, v, 0, 0, 8000, err);  // start not checked for count 0
  EXPECT_EQ(err, "");
  krtest::capture([&] { wr1i1(kUnit, v, 0, 1, 8000, err); });
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 110");
  err.clear();
  krtest::capture([&] { wr1i1(kUnit, v, 1, -1, 8000, err); });
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 130");
  err.clear();
  wr1i1(kUnit, v, 1, 3, 8000, err);
  close();

  // Reading into too small a vector stores what fits, then fails.
  struct Case {
    int reader;  // 0 work file, 1 leading text, 2 named
    std::size_t size;
    const char* err;
  };
  for (const Case& c : std::vector<Case>{{0, 2, "E--TYPE: 3  POSITION: 240"},
                                         {2, 2, "E-Parameter value problem"},
                                         {0, 0, "E--TYPE: 1  POSITION: 120"}}) {
    SCOPED_TRACE(c.err);
    open_old("w.dat");
    int total = 0;
    std::string e;
    std::vector<int> small(c.size, 0);
    std::vector<int> one(1, -1);
    rd1i1(kUnit, one, 1, total, e);  // the empty vector first
    EXPECT_EQ(total, 0);
    EXPECT_EQ(one[0], -1);
    krtest::capture([&] {
      if (c.reader == 0) rd1i1(kUnit, small, 1, total, e);
      else r1i1bd(kUnit, small, "MMSHK", 1, total, "", e);
    });
    close();
    EXPECT_EQ(e, c.err);
    if (c.size == 2) {
      EXPECT_EQ(small, (std::vector<int>{1, 2}));
    }
  }
  // A wrong leading text.
  open_new("l.dat");
  wr1i1b(kUnit, v, 1, 3, 8000, "  x ", err);
  close();
  open_old("l.dat");
  int total = 0;
  std::vector<int> back(3);
  krtest::capture([&] { rd1i1b(kUnit, back, 1, total, "    ", err); });
  close();
  EXPECT_EQ(err, "E--TYPE: 2  POSITION: 225");
}

TEST_F(HaBlocks, TwoDimensionalReaderChecks) {
  auto rec = [](std::string_view lead, std::array<int, 7> h, int nvals) {
    Rec r;
    r.t(lead);
    for (int x : h) r.i(x);
    for (int k = 0; k < nvals; ++k) r.i(100 + k);
    return r;
  };
  // A 3 x 2 matrix in two records of one column each.
  const std::vector<Rec> good = {rec("    ", {2, 3, 2, 1, 3, 1, 1}, 3), rec("    ", {1, 3, 2, 1, 3, 2, 2}, 3)};
  open_image("m.dat", good);
  std::vector<int> v(6, -1);
  int rows = 0, cols = 0;
  xr2i1b(kUnit, v, 1, rows, cols, "    ", err);
  close();
  EXPECT_EQ(err, "");
  EXPECT_EQ(v, (std::vector<int>{100, 101, 102, 100, 101, 102}));
  // Into a declared 4 x 3 matrix at (2, 2).
  open_image("m.dat", good);
  std::vector<int> m(12, -1);
  xr2i2b(kUnit, m, 4, 3, 2, 2, rows, cols, "    ", err);
  close();
  EXPECT_EQ(err, "");
  EXPECT_EQ(m, (std::vector<int>{-1, -1, -1, -1, -1, 100, 101, 102, -1, 100, 101, 102}));

  struct Case {
    const char* what;
    std::vector<Rec> recs;
    int start;
    const char* lead;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"start 2", good, 2, "    ", "E--TYPE: 3  POSITION: 310"},
      {"eight blanks", good, 1, "        ", "E--TYPE: 2  POSITION: 205"},
      {"countdown", {rec("    ", {2, 3, 2, 1, 3, 1, 1}, 3), rec("    ", {2, 3, 2, 1, 3, 2, 2}, 3)}, 1, "    ",
       "E--TYPE: 2  POSITION: 210"},
      {"rows change", {rec("    ", {2, 3, 2, 1, 3, 1, 1}, 3), rec("    ", {1, 2, 3, 1, 2, 2, 2}, 2)}, 1, "    ",
       "E--TYPE: 3  POSITION: 330"},
      {"missing values", {rec("    ", {1, 3, 2, 1, 3, 1, 1}, 3)}, 1, "    ", "E--TYPE: 4  POSITION: 360"},
      {"last row beyond", {rec("    ", {1, 3, 2, 1, 4, 1, 2}, 8)}, 1, "    ", "E--TYPE: 2  POSITION: 260"},
      {"negative extent", {rec("    ", {1, -5, 1, 1, -5, 1, 1}, 0)}, 1, "    ", "E--TYPE: 2  POSITION: 240"},
      {"short record", {rec("    ", {1, 3, 2, 1, 3, 1, 2}, 5)}, 1, "    ", "E--READ ERROR"},
      {"huge", {rec("    ", {1, 2000000000, 2000000000, 1, 2000000000, 1, 2000000000}, 0)}, 1, "    ",
       "E--TYPE: 3  POSITION: 310"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_image("m.dat", c.recs);
    std::vector<int> w(7, -1);
    std::string e;
    krtest::capture([&] { xr2i1b(kUnit, std::span<int>(w).first(6), c.start, rows, cols, c.lead, e); });
    close();
    EXPECT_EQ(e, c.err);
    EXPECT_EQ(w[6], -1);
  }
}

TEST_F(HaBlocks, CharacterReaderChecks) {
  auto rec = [](int nrec, int total, int n, std::string_view s) {
    return Rec().t("    ").i(nrec).i(total).i(n).t(s);
  };
  std::vector<std::string> v(3, "zzzzzz");
  int n = 0;
  open_image("c.dat", {rec(2, 3, 2, "abcdef"), rec(1, 3, 1, "ghi")});
  xmrcbd(kUnit, v, " V", 6, 1, 3, n, "    ", err);
  close();
  EXPECT_EQ(err, "");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(v, (std::vector<std::string>{"abczzz", "defzzz", "ghizzz"}));

  struct Case {
    const char* what;
    std::vector<Rec> recs;
    int len;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"too long", {rec(1, 1, 1, "abcdefgh")}, 8, "E-ATTEMPT TO READ TOO MANY CHARACTERS"},
      {"room", {rec(1, 4, 4, "aaabbbcccddd")}, 3, "E-Parameter value problem"},
      {"more than total", {rec(1, 1, 2, "aaabbb")}, 3, "E--TYPE: 1  POSITION: 220"},
      {"counted", {rec(1, 3, 2, "aaabbb")}, 3, "E--TYPE: 4  POSITION: 260"},
      {"countdown", {rec(2, 3, 2, "aaabbb"), rec(2, 3, 1, "ccc")}, 3, "E--TYPE: 2  POSITION: 230"},
      {"short", {rec(1, 3, 3, "aaabbb")}, 3, "E--READ ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_image("c.dat", c.recs);
    std::vector<std::string> w(4, "zzzzzz");
    std::string e;
    krtest::capture([&] { xmrcbd(kUnit, std::span<std::string>(w).first(3), " V", 6, 1, c.len, n, "    ", e); });
    close();
    EXPECT_EQ(e, c.err);
    EXPECT_EQ(w[3], "zzzzzz");
  }
}
