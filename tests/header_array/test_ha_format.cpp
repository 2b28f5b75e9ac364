// Byte layouts of arrays written on Header Array files: header, descriptor,
// string records and matrix blocks, pinned record by record.
#include <vector>

#include "ha_test_util.h"
#include "header_array/ha_find.h"
#include "header_array/ha_read2d.h"
#include "header_array/ha_write2d.h"
#include "services/settings.h"

using namespace hatest;
using namespace header_array;

namespace {

// Pins the bytes that the array writers put on a file, and reads some of the files back through
// the library's own readers. The usual path is to open a new file on kUnit, make a writer call,
// close the unit, and only then load the raw bytes and split them into records: the header is
// record 0, the descriptor record 1 and the values start at record 2. Expected records are built
// field by field with Rec, so a change of field order, width or padding shows up as a byte
// difference.
class HaFormat : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  // Shared by the calls of one test and expected to stay empty on success. A test that goes on
  // after an error must clear it or use a string of its own, or the old text would be taken for
  // the next call's result.
  std::string err;
};

// Builds the expected descriptor record. The texts take 4 + 2 + 4 + 70 bytes, so the name starts
// at 10, the number of dimensions is at 80 and the sizes follow from 84. Sizes {2, 3} thus give 2
// at 80, 2 at 84 and 3 at 88, the offsets other tests here read directly.
Rec descriptor(std::string_view type, std::string_view storage, std::string_view name, std::vector<int> dims) {
  Rec r;
  r.t("    ").t(type).t(storage).t(name, 70).i(int(dims.size()));
  for (int d : dims) r.i(d);
  return r;
}

}  // namespace

TEST_F(HaFormat, RealMatrixUnderAbcdMatchesTheGoldenImage) {
  const std::vector<float> m = {1.5f, -2.0f, 3.25f, 0.0f, 1.0e10f, -0.5f};
  open_new("out.har");
  putrm(kUnit, "ABCD", m, 2, 3, 2, 3, "Test matrix", err);
  close();
  EXPECT_EQ(err, "");
  const std::string got = krtest::read_file("out.har");
  EXPECT_EQ(records(got).size(), 3u);  // header, descriptor, one data record
  EXPECT_EQ(got, krtest::read_file(std::string(KR_TEST_DATA) + "/header_array/abcd_2r_2x3.har"));
  // And the same image built here field by field.
  Rec data;
  // After the blank text come NREC, the matrix's rows and columns, then first and last row and
  // first and last column of the rectangle held: one record, 2 x 3, rows 1 to 2, columns 1 to 3.
  data.t("    ").i(1).i(2).i(3).i(1).i(2).i(1).i(3);
  // Values go column by column, the order m already has: 1.5 and -2.0 are column 1.
  for (float v : m) data.f(v);
  EXPECT_EQ(got, frame({Rec().t("ABCD"), descriptor("2R", "FULL", "Test matrix", {2, 3}), data}));
}

TEST_F(HaFormat, GoldenFileIsReadBack) {
  open_old(std::string(KR_TEST_DATA) + "/header_array/abcd_2r_2x3.har");
  std::string type, name;
  int d1 = 0, d2 = 0, found = 0;
  fndarr(kUnit, "abcd", type, d1, d2, name, found, err);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(type, "2R");
  EXPECT_EQ(kr::rtrim(name), "Test matrix");
  std::string storage;
  int ndim = 0;
  std::array<int, 7> dims{};
  // The order matters: the search leaves the unit at the descriptor, and this call must consume it
  // before the values can be read.
  rdr2ha(kUnit, type, storage, 7, ndim, dims, name, err);
  std::vector<float> v(6);
  int rows = 0, cols = 0;
  xr2r1b(kUnit, v, 1, rows, cols, "    ", err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(v, (std::vector<float>{1.5f, -2.0f, 3.25f, 0.0f, 1.0e10f, -0.5f}));
}

// Matrix blocks of large matrices: records, their NREC and their rectangles.
TEST_F(HaFormat, MatrixBlocksSplitByRowsAndColumns) {
  struct Case {
    int rows, cols;
    std::vector<std::array<int, 7>> heads;  // NREC, NR, NC, r1, r2, c1, c2
  };
  // A record here holds at most 7991 values. With 7992 rows a column is itself cut, into rows 1 to
  // 7991 and row 7992. With 3995 rows two whole columns fit (7990 values) but three do not, so 5
  // columns go as 2, 2 and 1. An empty matrix still gets one record, its last row or column 0
  // marking the empty range.
  const std::vector<Case> cases = {
      {7991, 3, {{3, 7991, 3, 1, 7991, 1, 1}, {2, 7991, 3, 1, 7991, 2, 2}, {1, 7991, 3, 1, 7991, 3, 3}}},
      {7992, 1, {{2, 7992, 1, 1, 7991, 1, 1}, {1, 7992, 1, 7992, 7992, 1, 1}}},
      {3995, 5, {{3, 3995, 5, 1, 3995, 1, 2}, {2, 3995, 5, 1, 3995, 3, 4}, {1, 3995, 5, 1, 3995, 5, 5}}},
      {0, 5, {{1, 0, 5, 1, 0, 1, 5}}},
      {4, 0, {{1, 4, 0, 1, 4, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << "x" << c.cols);
    err.clear();
    // The extra element keeps the vector non-empty when rows or columns are 0.
    std::vector<int> v(std::size_t(c.rows) * c.cols + 1);
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = int(k);
    open_new("m.har");
    putiv(kUnit, "MATR", v, 1, c.rows, c.cols, "m", err);
    close();
    ASSERT_EQ(err, "");
    auto recs = records(krtest::read_file("m.har"));
    ASSERT_EQ(recs.size(), 2 + c.heads.size());
    for (std::size_t r = 0; r < c.heads.size(); ++r) {
      const auto& b = recs[2 + r];
      const auto& h = c.heads[r];
      EXPECT_EQ(text_at(b, 0, 4), "    ");
      for (int k = 0; k < 7; ++k) EXPECT_EQ(i32_at(b, 4 + 4 * k), h[std::size_t(k)]) << "record " << r;
      // Inclusive bounds, so an empty range such as 1 to 0 gives 0 and the record is just its 32
      // bytes of head.
      std::size_t n = std::size_t(h[4] - h[3] + 1) * std::size_t(h[6] - h[5] + 1);
      EXPECT_EQ(b.size(), 32 + 4 * n);
      if (n > 0) {
        // For 3995 x 5, the second record starts at column 3, row 1: (3 - 1) * 3995 + 1 - 1 =
        // 7990.
        EXPECT_EQ(i32_at(b, 32), (h[5] - 1) * c.rows + h[3] - 1);  // first value of the rectangle (v[k] = k)
      }
    }
    // Read back whole.
    open_old("m.har");
    // Filled with -1 and one longer than v because reading starts at position 2, which checks that
    // the start argument is honoured: v[k] must land in back[k + 1].
    std::vector<int> back(v.size() + 1, -1);
    std::string type, storage, name;
    int ndim = 0, rows = -1, cols = -1, found = 0;
    std::array<int, 7> d{};
    ps4bfs(kUnit, "matr", found, err);
    rdr2ha(kUnit, type, storage, 7, ndim, d, name, err);
    xr2i1b(kUnit, back, 2, rows, cols, "    ", err);
    close();
    EXPECT_EQ(err, "");
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(cols, c.cols);
    // Stops before v's extra last element, which was never written to the file.
    for (std::size_t k = 0; k + 1 < v.size(); ++k) ASSERT_EQ(back[k + 1], v[k]);
  }
}

TEST_F(HaFormat, StringRecordsHoldAsManyStringsAsFit) {
  std::vector<std::string> s(12000);
  for (std::size_t k = 0; k < s.size(); ++k) s[k] = "s" + std::to_string(k);
  open_new("c.har");
  putcv(kUnit, "STRS", s, 12, 1, 12000, 12, "strings", err);
  close();
  ASSERT_EQ(err, "");
  auto recs = records(krtest::read_file("c.har"));
  ASSERT_EQ(recs.size(), 2u + 5u);
  // Four full records take 4 * 2499 = 9996 strings, leaving 2004 for the fifth.
  const int counts[5] = {2499, 2499, 2499, 2499, 2004};
  for (int r = 0; r < 5; ++r) {
    const auto& b = recs[std::size_t(2 + r)];
    // NREC counts down to 1 in the last record, while the total at 8 is repeated in each record
    // and the count at 12 is that record's own.
    EXPECT_EQ(i32_at(b, 4), 5 - r);
    EXPECT_EQ(i32_at(b, 8), 12000);
    EXPECT_EQ(i32_at(b, 12), counts[r]);
    EXPECT_EQ(b.size(), 16u + 12u * std::size_t(counts[r]));
  }
  // The first record holds s0 to s2498, so the second opens with s2499, padded with blanks to 12.
  EXPECT_EQ(text_at(recs[3], 16, 12), "s2499       ");
}

TEST_F(HaFormat, EmptyCharacterArrayIsOneRecord) {
  std::vector<std::string> s(3, "abc");
  open_new("c.har");
  putcv(kUnit, "NONE", s, 8, 1, 0, 5, "nothing", err);
  close();
  ASSERT_EQ(err, "");
  EXPECT_EQ(krtest::read_file("c.har"),
            frame({Rec().t("NONE"), descriptor("1C", "FULL", "nothing", {0, 5}), Rec().t("    ").i(1).i(0).i(0)}));
}

TEST_F(HaFormat, StringsAreCutToTheirLength) {
  std::vector<std::string> s = {"abcdefgh", "xy"};
  open_new("c.har");
  putcv(kUnit, "CUTS", s, 8, 1, 2, 3, "cut", err);
  close();
  auto recs = records(krtest::read_file("c.har"));
  ASSERT_EQ(recs.size(), 3u);
  // Each string takes exactly 3 characters with no separator: the first is cut to "abc", the
  // second padded to "xy ".
  EXPECT_EQ(text_at(recs[2], 16, 6), "abcxy ");
}

TEST_F(HaFormat, BlockOfDeclaredMatrixIsWritten) {
  // 4 x 3 declared matrix, block of 2 x 2 at (2, 2).
  std::vector<float> m(12);
  for (int k = 0; k < 12; ++k) m[std::size_t(k)] = float(k + 1);
  open_new("b.har");
  putrs(kUnit, "BLCK", m, 4, 3, 2, 2, 2, 2, "block", err);
  close();
  ASSERT_EQ(err, "");
  auto recs = records(krtest::read_file("b.har"));
  ASSERT_EQ(recs.size(), 3u);
  Rec data;
  // Column 2 of the declared matrix is 5 to 8 and column 3 is 9 to 12, so rows 2 and 3 give 6, 7,
  // 10, 11. The sizes and bounds written are those of the block, 1 to 2 each way, not its place in
  // the declared matrix.
  data.t("    ").i(1).i(2).i(2).i(1).i(2).i(1).i(2).f(6).f(7).f(10).f(11);
  EXPECT_EQ(recs[2], data.b);
}

TEST_F(HaFormat, EchoLinesOfThePlainWriters) {
  std::string w = "on";
  services::krseha(w, err);
  std::vector<int> v = {1, 2, 3, 4, 5, 6};
  std::vector<std::string> s = {"ab", "cd"};
  open_new("e.har");
  std::string out = krtest::capture([&] {
    putiv(kUnit, "IMAT", v, 1, 3, 2, "i", err);
    putcv(kUnit, "CHRS", s, 2, 1, 2, 2, "c", err);
    putiv(kUnit, "xxab", v, 1, 1, 1, "special: no echo", err);
  });
  close();
  EXPECT_EQ(err, "");
  // Exactly two lines: the third array is written without one, since a header starting with XX is
  // special even in lower case.
  EXPECT_EQ(krtest::lines(out), (std::vector<std::string>{
                                    "   (Integer matrix with 3 rows and 2 columns written. Header 'IMAT')",
                                    "   (2 character strings, each of length 2 written. Header 'CHRS')"}));
}

// Every argument is checked before the header record is written.
TEST_F(HaFormat, RefusedCallsWriteNothing) {
  std::vector<int> v(10, 1);
  std::vector<std::string> s(2, "ab");
  struct Case {
    const char* what;
    std::function<void(std::string&)> call;
    const char* err;
  };
  // Each call breaks one limit. Starting at 6, 3 x 2 values would need elements up to 6 + 6 - 1 =
  // 11 of 10; the block outside would reach row 4 + 3 - 1 = 6 of 5.
  const std::vector<Case> cases = {
      {"start too far", [&](std::string& e) { putiv(kUnit, "ABCD", v, 6, 3, 2, "x", e); },
       "E--TYPE: 1  POSITION: 140"},
      {"length 0", [&](std::string& e) { putcv(kUnit, "ABCD", s, 2, 1, 2, 0, "x", e); }, "E--TYPE: 1  POSITION: 110"},
      {"length above element", [&](std::string& e) { putcv(kUnit, "ABCD", s, 2, 1, 2, 3, "x", e); },
       "E--TYPE: 1  POSITION: 120"},
      {"too many strings", [&](std::string& e) { putcv(kUnit, "ABCD", s, 2, 1, 3, 2, "x", e); },
       "E--TYPE: 1  POSITION: 140"},
      {"block outside", [&](std::string& e) { putis(kUnit, "ABCD", v, 5, 2, 4, 1, 3, 1, "x", e); },
       "E--TYPE: 1  POSITION: 170"},
      {"negative rows", [&](std::string& e) { putrm(kUnit, "ABCD", {}, 0, 0, -1, 2, "x", e); },
       "E--TYPE: 1  POSITION: 150"},
      {"blank header", [&](std::string& e) { putiv(kUnit, "    ", v, 1, 1, 1, "x", e); }, "E-INVALID HEADER"},
      {"short header", [&](std::string& e) { putiv(kUnit, "ABC", v, 1, 1, 1, "x", e); },
       "E-UNEXPECTED HEADER LENGTH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string e;
    open_new("r.har");
    krtest::capture([&] { c.call(e); });
    close();
    EXPECT_EQ(e, c.err);
    // A header record left behind by a refused call would be an array without descriptor or
    // values, so the file must stay empty.
    EXPECT_EQ(krtest::read_file("r.har"), "");
  }
}

TEST_F(HaFormat, PutiDoesTheVectorExample) {
  std::vector<int> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  open_new("v.har");
  putiv(kUnit, "VECT", v, 5, 3, 2, "x", err);
  close();
  ASSERT_EQ(err, "");
  auto recs = records(krtest::read_file("v.har"));
  Rec data;
  // Start 5 is 1-based, so the 3 x 2 = 6 values are elements 5 to 10, ending exactly at the
  // vector's end. The bounds still count from 1.
  data.t("    ").i(1).i(3).i(2).i(1).i(3).i(1).i(2).i(5).i(6).i(7).i(8).i(9).i(10);
  EXPECT_EQ(recs[2], data.b);
}

TEST_F(HaFormat, LongStringIsCutIntoPieces) {
  std::string text(2500, 'q');
  open_new("p.har");
  // 2500 characters in pieces of 1000 need 3 strings, written as a character array of sizes {3,
  // 1000}.
  putcsha(text, kUnit, "LONG", "long text", 1000, err);
  close();
  ASSERT_EQ(err, "");
  auto recs = records(krtest::read_file("p.har"));
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(i32_at(recs[1], 80), 2);
  EXPECT_EQ(i32_at(recs[1], 84), 3);
  EXPECT_EQ(i32_at(recs[1], 88), 1000);
  // The last piece starts after two pieces of 1000 and holds the remaining 500 characters, filled
  // up with blanks.
  EXPECT_EQ(text_at(recs[2], 16 + 2000, 1000), std::string(500, 'q') + std::string(500, ' '));

  open_new("p.har");
  // One character over 10 pieces of 1000 calls for an eleventh, which is refused.
  krtest::capture([&] { putcsha(std::string(10001, 'q'), kUnit, "LONG", "x", 1000, err); });
  close();
  EXPECT_EQ(err, "E-LocalMaxNumStrings is too small");
}
