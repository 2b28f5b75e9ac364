// Real and integer arrays and set mappings on text data files, written and
// read back on real files.
#include <vector>

#include "../header_array/ha_test_util.h"
#include "ha_text_util.h"
#include "text_output/tx_int_arrays.h"
#include "text_output/tx_real_arrays.h"
#include "services/fio.h"
#include "services/settings.h"

using namespace header_array;
using namespace text_output;
namespace fio = services::fio;

namespace {

constexpr int kU = 63;

class HaText : public txtest::TextFileTest<kU> {
 protected:
  const Dims7 one = {1, 1, 1, 1, 1, 1, 1};
  // Writes v (sizes N) in the layout to a fresh file and returns its text.
  std::string write_vec(std::vector<float> v, Dims7 N, int rank, std::string_view layout, int recl = 80,
                        const TextLabels* L = nullptr, char sep = ',') {
    open_text("out.txt", "replace");
    int done = 0;
    Dims7 n = N;
    rwr7tx("w", kU, "v", 1, rank, one, {}, one, int(v.size()), "MMVEC", v, 1, n, layout, sep, recl, L, 0, done, err);
    fio::close(kU);
    EXPECT_EQ(done, 1);
    return krtest::read_file("out.txt");
  }
  // Reads the file back with the sizes known.
  std::vector<float> read_vec(Dims7 N, int rank, int& done, int size = 0) {
    const std::int64_t total = size_product(N);
    std::vector<float> v(std::size_t(size > 0 ? size : total), -99.0f);
    open_text("out.txt", "old");
    rwr7tx("r", kU, "v", 1, rank, one, {}, one, int(v.size()), "MMVEC", v, 1, N, "row", ',', 80, nullptr, 0, done,
           err);
    fio::close(kU);
    return v;
  }
};

std::vector<float> iota(int n) {
  std::vector<float> v;
  for (int i = 1; i <= n; ++i) v.push_back(float(i) * 1.5f);
  return v;
}

}  // namespace

// The whole file of a 3 x 4 x 2 array in row order.
TEST_F(HaText, RowOrderFileOfThreeDimensions) {
  const std::string text = write_vec(iota(24), {3, 4, 2, 1, 1, 1, 1}, 3, "row");
  EXPECT_EQ(text,
            " \n"
            " ! (Entries are written one \"row\" at a time - maximum of 5 per line.)\n"
            " \n"
            " \n"
            " 3 4 2  real row_order;\n"
            " \n"
            " ! (This array is shown as 2 matrices - each of size 3x4.)\n"
            " ! The (%1, %2, 1) submatrix with %1=1-3, %2=1-4. ++++++++++++++++++++++++++++\n"
            "   1.5000000       6.0000000       10.500000       15.000000\n"
            "   3.0000000       7.5000000       12.000000       16.500000\n"
            "   4.5000000       9.0000000       13.500000       18.000000\n"
            " \n"
            " ! The (%1, %2, 2) submatrix with %1=1-3, %2=1-4. ++++++++++++++++++++++++++++\n"
            "   19.500000       24.000000       28.500000       33.000000\n"
            "   21.000000       25.500000       30.000000       34.500000\n"
            "   22.500000       27.000000       31.500000       36.000000\n"
            " \n");
}

// Every layout and shape reads back equal, including values that need the
// exponent form and repeats written by hand.
TEST_F(HaText, EveryLayoutReadsBackEqual) {
  struct Case {
    Dims7 N;
    int rank;
  } shapes[] = {{{5, 1, 1, 1, 1, 1, 1}, 1},
                {{2, 3, 1, 1, 1, 1, 1}, 2},
                {{3, 4, 2, 1, 1, 1, 1}, 3},
                {{2, 1, 2, 1, 2, 1, 2}, 7},
                {{7, 6, 1, 1, 1, 1, 1}, 2}};
  for (const char* layout : {"row", "col", "sso", "sse"}) {
    for (const Case& c : shapes) {
      const int total = int(size_product(c.N));
      std::vector<float> v = iota(total);
      v[0] = -2.5e-3f;
      v[std::size_t(total - 1)] = 123456789.0f;
      write_vec(v, c.N, c.rank, layout, 50);
      int done = 0;
      std::vector<float> back = read_vec(c.N, c.rank, done);
      EXPECT_EQ(err, "");
      EXPECT_EQ(done, 1) << layout << " rank " << c.rank;
      EXPECT_EQ(back, v) << layout << " rank " << c.rank;
    }
  }
  // Each row of a row-order file starts on a new line.
  krtest::write_file("out.txt", "3 2 ; 1 2 3\n 2*1.5\n 4 -7\n 2*-7\n");
  int done = 0;
  EXPECT_EQ(read_vec({3, 2, 1, 1, 1, 1, 1}, 2, done), (std::vector<float>{1.5f, 4, -7, 1.5f, -7, -7}));
  EXPECT_EQ(done, 1);
}

// Sizes taken from the file; a section of an array ("a" holder).
TEST_F(HaText, SizesFromTheFileAndArraySections) {
  krtest::write_file("out.txt", "! comment\n 2\n 3 real\n col_order ;\n 1 2\n 3 4\n 5 6\n");
  std::vector<float> v(10, 0.0f);
  Dims7 N = one;
  int done = 0;
  open_text("out.txt", "old");
  rwr7tx("r", kU, "v", 0, 0, one, {}, one, 10, "MMVEC", v, 3, N, "row", ',', 80, nullptr, 0, done, err);
  fio::close(kU);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(N, (Dims7{2, 3, 1, 1, 1, 1, 1}));
  EXPECT_EQ(v, (std::vector<float>{0, 0, 1, 2, 3, 4, 5, 6, 0, 0}));

  // The 2 x 3 block at (2, 2) of a 4 x 5 array, written and read back into
  // a fresh array.
  const Dims7 D = {4, 5, 1, 1, 1, 1, 1}, S = {2, 2, 1, 1, 1, 1, 1};
  std::vector<float> a(20), work(6);
  for (int k = 0; k < 20; ++k) a[std::size_t(k)] = float(k + 1);
  N = {2, 3, 1, 1, 1, 1, 1};
  open_text("sec.txt", "replace");
  rwr7tx("w", kU, "a", 1, 2, D, a, S, 6, "MMVEC", work, 1, N, "row", ',', 80, nullptr, 0, done, err);
  fio::close(kU);
  EXPECT_NE(krtest::read_file("sec.txt").find("   6.0000000       10.000000       14.000000"), std::string::npos);
  std::vector<float> b(20, 0.0f);
  open_text("sec.txt", "old");
  rwr7tx("r", kU, "a", 1, 2, D, b, S, 6, "MMVEC", work, 1, N, "row", ',', 80, nullptr, 0, done, err);
  fio::close(kU);
  EXPECT_EQ(done, 1);
  for (int j = 2; j <= 4; ++j)
    for (int i = 2; i <= 3; ++i) EXPECT_EQ(b[std::size_t((j - 1) * 4 + i - 1)], a[std::size_t((j - 1) * 4 + i - 1)]);
  EXPECT_EQ(b[0], 0.0f);
}

TEST_F(HaText, SpreadsheetRecordsFollowTheRecordLength) {
  const std::vector<float> v = iota(12);
  const Dims7 N = {3, 4, 1, 1, 1, 1, 1};
  const std::string r80 = write_vec(v, N, 2, "sso", 80);
  EXPECT_NE(r80.find("\n 3,4, real spreadsheet;\n"), std::string::npos) << r80;
  EXPECT_NE(r80.find("\n   1.5000000    ,  6.0000000    ,  10.500000    ,  15.000000    ,\n"), std::string::npos) << r80;
  EXPECT_EQ(r80.find("submatrix"), std::string::npos);
  const std::string r50 = write_vec(v, N, 2, "sso", 50);
  EXPECT_NE(r50.find("\n   1.5000000    ,  6.0000000    ,  10.500000    ,\n   15.000000    ,\n"), std::string::npos)
      << r50;
  // Separator ";" and a record length of 0 (no limit): a whole row a record.
  const std::string r0 = write_vec(v, N, 2, "sso", 0, nullptr, ';');
  EXPECT_NE(r0.find("\n 3;4; real spreadsheet;\n"), std::string::npos) << r0;
  EXPECT_NE(r0.find("\n   1.5000000    ;  6.0000000    ;  10.500000    ;  15.000000    ;\n"), std::string::npos) << r0;
  // Without labels "sse" is "sso".
  EXPECT_EQ(write_vec(v, N, 2, "sse", 80), r80);
}

// A row longer than a record: with record length 80 a record takes
// (80 - 1) / 16 = 4 values (65 characters) and the row goes on in the next.
TEST_F(HaText, SpreadsheetRowsCutAtTheRecordLength) {
  const std::string text = write_vec(iota(12), {2, 6, 1, 1, 1, 1, 1}, 2, "sso", 80);
  EXPECT_NE(text.find("\n   1.5000000    ,  4.5000000    ,  7.5000000    ,  10.500000    ,\n"
                      "   13.500000    ,  16.500000    ,\n"
                      "   3.0000000    ,  6.0000000    ,  9.0000000    ,  12.000000    ,\n"
                      "   15.000000    ,  18.000000    ,\n"),
            std::string::npos)
      << text;
  for (const std::string& l : krtest::lines(text)) EXPECT_LE(l.size(), 80u) << l;
}

TEST_F(HaText, LabelledSpreadsheet) {
  const std::vector<std::string> stnm = {"REG", "COM"};
  const std::vector<int> elad = {1, 3};
  const std::vector<std::string> stel = {"north", "south", "food", "mfg", "svc", "oth"};
  TextLabels L;
  L.coef = "VAL";
  L.aset = {0, 1, 2, 0, 0, 0, 0, 0};
  L.sets.stnm = stnm;
  L.sets.elad = elad;
  L.sets.stel = stel;
  const std::vector<float> v = iota(8);
  const Dims7 N = {2, 4, 1, 1, 1, 1, 1};
  L.sets.stelst = "kk";
  const std::string both = write_vec(v, N, 2, "sse", 100, &L);
  EXPECT_EQ(both,
            " ! The matrix VAL(%1:%2) with %1 in REG and %2 in COM. +++++++++++++++++++++++\n"
            " VAL(REG:COM),food           ,mfg            ,svc            ,\n"
            " VAL(REG:COM),oth            ,\n"
            " north       ,  1.5000000    ,  4.5000000    ,  7.5000000    ,\n"
            "             ,  10.500000    ,\n"
            " south       ,  3.0000000    ,  6.0000000    ,  9.0000000    ,\n"
            "             ,  12.000000    ,\n"
            " \n");
  // Rows without names are numbered; columns without names have no heading.
  L.sets.stelst = "uu";
  const std::string none = write_vec(v, N, 2, "sse", 0, &L);
  EXPECT_NE(none.find("\n #1          ,  1.5000000    ,"), std::string::npos) << none;
  EXPECT_EQ(none.find("food"), std::string::npos) << none;
}

// A part with arguments fixed at an element: the submatrix comments, the
// row labels and the spreadsheet's labels name that element, whatever its
// position in the set.
TEST_F(HaText, FixedArgumentsAreLabelledWithTheirElement) {
  const std::vector<std::string> stnm = {"REG", "COM", "SUB"};
  const std::vector<int> elad = {1, 4, 8};
  const std::vector<std::string> stel = {"north", "south", "east", "food", "mfg", "svc", "oth", "mfg", "svc"};
  struct Case {
    const char* layout;
    std::array<int, 8> aset, aelem;
    Dims7 N;
    int rank;
    std::vector<std::string> shown, unshown;
  };
  const Case cases[] = {
      // VAL("east",COM,"svc"): one matrix, its slice and row at the fixed elements.
      {"row", {0, 1, 2, 3}, {0, 3, 0, 2}, {1, 4, 1, 1, 1, 1, 1}, 3,
       {" ! The matrix VAL(%1,%2,\"svc\") with %1 in REG and %2 in COM. ++", "!%1=east\n"}, {"north", "mfg\""}},
      // VAL(COM,"east") by columns and as a spreadsheet.
      {"col", {0, 2, 1}, {0, 0, 3}, {4, 1, 1, 1, 1, 1, 1}, 2, {"!%2=east\n"}, {"north"}},
      {"sse", {0, 2, 1}, {0, 0, 3}, {4, 1, 1, 1, 1, 1, 1}, 2, {",east           ,\n", "\n oth         ,"}, {"north"}},
      // VAL("south",COM) as a spreadsheet.
      {"sse", {0, 1, 2}, {0, 2, 0}, {1, 4, 1, 1, 1, 1, 1}, 2, {"\n south       ,  1.5000000    ,"}, {"north"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layout << " rank " << c.rank);
    TextLabels L;
    L.coef = "VAL";
    L.aset = c.aset;
    L.aelem = c.aelem;
    L.sets.stnm = stnm;
    L.sets.elad = elad;
    L.sets.stel = stel;
    L.sets.stelst = "kkk";
    const std::string text = write_vec(iota(4), c.N, c.rank, c.layout, 100, &L);
    for (const std::string& l : c.shown) EXPECT_NE(text.find(l), std::string::npos) << l << "\n" << text;
    for (const std::string& l : c.unshown) EXPECT_EQ(text.find(l), std::string::npos) << l << "\n" << text;
  }
}

TEST_F(HaText, CallerErrorsAndDataProblems) {
  std::vector<float> v(10, 1.0f);
  Dims7 N = {7, 1, 1, 1, 1, 1, 1};
  int done = 1;
  std::string out = krtest::capture([&] {
    rwr7tx("w", 0, "v", 1, 1, one, {}, one, 10, "MMVEC", v, 1, N, "sso", ',', 80, nullptr, 0, done, err);
  });
  EXPECT_EQ(err, "E - bad call to RWR7TX");
  EXPECT_NE(out.find("Terminal writes (unit 0) are not allowed for DFTOPT = 'sso'"), std::string::npos) << out;
  err.clear();
  krtest::capture([&] {
    rwr7tx("w", 0, "v", 1, 1, one, {}, one, 10, "MMVEC", v, 1, N, "xyz", ',', 80, nullptr, 0, done, err);
  });
  EXPECT_EQ(err, "E - bad call to RWR7TX");
  for (const char* avch : {"x", "a"}) {
    err.clear();
    const Dims7 S = {1, 0, 1, 1, 1, 1, 1};
    krtest::capture([&] {
      rwr7tx("w", 0, avch, 1, 1, one, v, S, 10, "MMVEC", v, 1, N, "row", ',', 80, nullptr, 0, done, err);
    });
    EXPECT_EQ(err, std::string(avch) == "x" ? "E-Unexpected AVCH" : "E-Start pos error");
  }

  // Too little room: 7 values from position 5 of a vector of 10.
  err.clear();
  open_text("out.txt", "replace");
  out = krtest::capture([&] {
    rwr7tx("w", kU, "v", 1, 1, one, {}, one, 10, "MMVEC", v, 5, N, "row", ',', 80, nullptr, 0, done, err);
  });
  fio::close(kU);
  EXPECT_EQ(err, "");
  EXPECT_EQ(done, 0);
  EXPECT_NE(out.find("the value of the parameter 'MMVEC' would need to"), std::string::npos) << out;
  EXPECT_NE(out.find("be increased from its present value of 10 to at least 11."), std::string::npos) << out;

  // Sizes on the file other than those expected, and no information at all.
  write_vec(iota(12), {3, 4, 1, 1, 1, 1, 1}, 2, "row");
  out = krtest::capture([&] { read_vec({4, 3, 1, 1, 1, 1, 1}, 2, done); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(done, 0);
  EXPECT_NE(out.find("Expecting data of size 4x3 but found data of size 3x4 on the file."), std::string::npos) << out;
  krtest::write_file("out.txt", "! only a comment\n");
  out = krtest::capture([&] { read_vec({3, 4, 1, 1, 1, 1, 1}, 2, done); });
  EXPECT_EQ(done, 0);
  EXPECT_NE(out.find("There is no \"how much data\" information on the file."), std::string::npos) << out;
  // The file ends before all values are read.
  krtest::write_file("out.txt", "3 4 ;\n 1 2 3\n");
  out = krtest::capture([&] { read_vec({3, 4, 1, 1, 1, 1, 1}, 2, done); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(done, 0);
  EXPECT_NE(out.find("Error reading from file."), std::string::npos) << out;
}

// A write that fails is an error, so that no caller can take it for success.
TEST_F(HaText, WriteFailureIsAnError) {
  if (!txtest::open_full_device(kU)) GTEST_SKIP() << "no /dev/full";
  std::vector<float> v = iota(3000);
  Dims7 N = {3000, 1, 1, 1, 1, 1, 1};
  int done = 0;
  krtest::capture([&] {
    rwr7tx("w", kU, "v", 1, 1, one, {}, one, 3000, "MMVEC", v, 1, N, "sso", ',', 80, nullptr, 0, done, err);
  });
  fio::close(kU);
  EXPECT_EQ(err.substr(0, 2), "E-") << err;
}

// Labelled row and column order: the labels are comments, so the values read
// back equal; rows without element names are labelled by position.
TEST_F(HaText, LabelledRowAndColumnOrderReadBack) {
  const std::vector<std::string> stnm = {"REG", "COM"};
  const std::vector<int> elad = {1, 3};
  const std::vector<std::string> stel = {"north", "south", "food", "mfg", "svc", "oth", "x5"};
  TextLabels L;
  L.coef = "VAL";
  L.aset = {0, 1, 2, 0, 0, 0, 0, 0};
  L.sets.stnm = stnm;
  L.sets.elad = elad;
  L.sets.stel = stel;
  L.sets.stelst = "kk";
  const std::vector<float> v = iota(10);
  const Dims7 N = {2, 5, 1, 1, 1, 1, 1};
  const std::string row = write_vec(v, N, 2, "row", 80, &L);
  EXPECT_NE(row.find(" ! The matrix VAL(%1,%2) with %1 in REG and %2 in COM. ++++"), std::string::npos) << row;
  EXPECT_NE(row.find(" !%2= food           mfg             svc             oth\n"), std::string::npos) << row;
  EXPECT_NE(row.find("   1.5000000       4.5000000       7.5000000       10.500000     !%1=north\n"), std::string::npos)
      << row;
  EXPECT_NE(row.find(" 2 5  real row_order;"), std::string::npos) << row;
  int done = 0;
  EXPECT_EQ(read_vec(N, 2, done), v);
  EXPECT_EQ(done, 1);
  L.sets.stelst = "uu";
  const std::string col = write_vec(v, N, 2, "col", 80, &L);
  EXPECT_NE(col.find("   1.5000000       3.0000000     !%2=1\n"), std::string::npos) << col;
  std::vector<float> back(10);
  Dims7 n = N;
  open_text("out.txt", "old");
  rwr7tx("r", kU, "v", 1, 2, one, {}, one, 10, "MMVEC", back, 1, n, "row", ',', 80, nullptr, 0, done, err);
  fio::close(kU);
  EXPECT_EQ(back, v);
  // Without element labels: five values to a line, no label lines; the
  // comment block still names the sets; the file reads back the same.
  L.sets.stelst = "kk";
  L.element_labels = false;
  const std::string bare = write_vec(v, N, 2, "row", 80, &L);
  EXPECT_EQ(bare.find("!%"), std::string::npos) << bare;
  EXPECT_NE(bare.find(" ! (Entries are written one \"row\" at a time - maximum of 5 per line.)"), std::string::npos)
      << bare;
  EXPECT_NE(bare.find(" ! The matrix VAL(%1,%2) with %1 in REG and %2 in COM. ++++"), std::string::npos) << bare;
  EXPECT_NE(bare.find("   1.5000000       4.5000000       7.5000000       10.500000       13.500000\n"),
            std::string::npos)
      << bare;
  EXPECT_EQ(read_vec(N, 2, done), v);
}

TEST_F(HaText, RowOrderWriteFailureIsAnError) {
  if (!txtest::open_full_device(kU)) GTEST_SKIP() << "no /dev/full";
  std::vector<float> v = iota(3000);
  Dims7 N = {30, 100, 1, 1, 1, 1, 1};
  int done = 0;
  krtest::capture([&] {
    rwr7tx("w", kU, "v", 1, 2, one, {}, one, 3000, "MMVEC", v, 1, N, "row", ',', 80, nullptr, 0, done, err);
  });
  fio::close(kU);
  EXPECT_EQ(err.substr(0, 1), "E") << err;
}
