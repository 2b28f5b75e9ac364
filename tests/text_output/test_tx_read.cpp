// Reading reals and integers from text data files and the terminal.
#include <string>
#include <vector>

#include "kr_test.h"
#include "ha_text_util.h"
#include "../services/input_support.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/settings.h"
#include "text_output/tx_read.h"

using namespace text_output;
namespace fio = services::fio;

namespace {

constexpr int kU = 67;

class TxRead : public txtest::TextFileTest<kU> {
 protected:
  std::string out;
  void SetUp() override {
    txtest::TextFileTest<kU>::SetUp();
    services::krsrec(1);
  }
  // Reads number reals with krinra from a file holding text; ok returned.
  int from_file(const std::string& text, std::vector<float>& a, int number, int start = 1, int stride = 1,
                const char* style = "kr") {
    krtest::write_file("d.txt", text);
    open_text("d.txt", "old");
    int ok = -1;
    err.clear();
    out = krtest::capture([&] { krinra(kU, style, a, start, number, stride, ok, err); });
    fio::close(kU);
    return ok;
  }
};

}  // namespace

TEST_F(TxRead, OneWord) {
  struct Case {
    std::string word;
    int ok, count;
    float value;
    std::string msg;
    int errpos;
  } cases[] = {
      {"2.5", 1, 1, 2.5f, "", 0},
      {"3*-1.5e2", 1, 3, -150.0f, "", 0},
      {"0*7.0", 1, 0, 7.0f, "", 0},
      {"1d2", 1, 1, 100.0f, "", 0},
      {"4*", 0, 0, 0, "Expecting a real number.", 2},
      {"*4", 0, 0, 0, "Expecting a (positive) integer.", 1},
      {"a*4", 0, 0, 0, "Expecting a (positive) integer.", 1},
      {"2*3*4", 0, 0, 0, "Expecting a real number.", 3},
      {"x", 0, 0, 0, "Expecting a real number.", 1},
  };
  for (const Case& c : cases) {
    int ok = -1, count = -1, errpos = 0;
    float v = 0;
    std::string msg;
    krctmr(c.word, ok, count, v, msg, errpos, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(ok, c.ok) << c.word;
    if (c.ok) {
      EXPECT_EQ(count, c.count) << c.word;
      EXPECT_EQ(v, c.value) << c.word;
    } else {
      EXPECT_EQ(msg, c.msg) << c.word;
      EXPECT_EQ(errpos, c.errpos) << c.word;
    }
  }
}

TEST_F(TxRead, RealsFromAFile) {
  std::vector<float> a(6, -1.0f);
  EXPECT_EQ(from_file("1.5, 2.5 3*0.0\n", a, 5), 1);
  EXPECT_EQ(a, (std::vector<float>{1.5f, 2.5f, 0, 0, 0, -1}));
  // Over several lines, with blank and comment lines between; a trailing comma.
  a.assign(6, -1.0f);
  EXPECT_EQ(from_file("1,\n\n! note\n 2 ! three follows\n3\n", a, 3, 2, 2), 1);
  EXPECT_EQ(a, (std::vector<float>{-1, 1, -1, 2, -1, 3}));
  // Nothing to read: no line is taken.
  EXPECT_EQ(from_file("", a, 0), 1);
  // A count of 0 stores nothing.
  a.assign(6, -1.0f);
  EXPECT_EQ(from_file("0*7 1 2\n", a, 2), 1);
  EXPECT_EQ(a[0], 1.0f);
  // The free-format style reads over lines, commas or blanks between values.
  a.assign(6, -1.0f);
  EXPECT_EQ(from_file("1,2\n3 4\n", a, 4, 1, 1, "ft"), 1);
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4, -1, -1}));
  EXPECT_EQ(from_file("1,2\n", a, 4, 1, 1, "ft"), 0);  // a failed read is not a success
  EXPECT_TRUE(krtest::has(out, "End of file reached unexpectedly while reading data from a text file.")) << out;
}

TEST_F(TxRead, BadLinesAreShownWithAMarker) {
  struct Case {
    std::string line;
    int number;
    // The line, the marker line and the message; every line shown starts
    // with a blank column, so the marker stands under the faulty character.
    std::string shown;
  } cases[] = {
      {"1.5,,2.5", 3, "1.5,,2.5\n     ?\n Expecting one or more real numbers.\n"},
      {",1 2", 2, " ,1 2\n ?\n Expecting one or more real numbers.\n"},
      {"1 2 3 4", 3, " 1 2 3 4\n       ?\n Expecting 3 real numbers but found (at least) 4.\n"},
      {"1 2*3*4", 3, " 1 2*3*4\n     ?\n Expecting one or more real numbers.\n"},
      {"1 4*", 3, " 1 4*\n    ?\n Expecting one or more real numbers.\n"},
      {"2000000000*1 2000000000*1", 3,
       "Expecting 3 real numbers but found (at least) 4000000000.\n"},
      // Beyond column 78 the word is shown alone.
      {std::string(80, ' ') + "1 x", 2, " x\n ?\n Expecting one or more real numbers.\n"},
  };
  for (const Case& c : cases) {
    std::vector<float> a(4, 0.0f);
    EXPECT_EQ(from_file(c.line + "\n", a, c.number), 0) << c.line;
    EXPECT_EQ(err, "");
    EXPECT_TRUE(krtest::has(out, c.shown)) << c.line << "\n" << out;
  }
  // A line of more than 500 characters, even with all its values.
  std::vector<float> a(4, 0.0f);
  EXPECT_EQ(from_file("1 2" + std::string(500, ' ') + "\n", a, 2), 1);
  EXPECT_EQ(from_file("1" + std::string(499, ' ') + "2\n", a, 2), 0);
  EXPECT_TRUE(krtest::has(out, " (Reading real data from a text file.)\n"
                               "  %% Line is too long. Line length should not exceed 500.\n"))
      << out;
  // Not in recovery mode a bad value is an error.
  services::krsrec(0);
  EXPECT_EQ(from_file("1 x\n", a, 2), -1);
  EXPECT_EQ(err, "E-Unexpected input in non-recovery mode");
}

TEST_F(TxRead, CallerFaults) {
  std::vector<float> a(4, 0.0f);
  struct Case {
    const char* style;
    int unit, start, number, stride;
    std::string err;
  } cases[] = {
      {"xx", kU, 1, 1, 1, "E-Unexpected STYLE"},
      {"ft", 0, 1, 1, 1, "E-Bad terminal STYLE"},
      {"kr", kU, 0, 1, 1, "E"},
      {"kr", kU, 1, -1, 1, "E"},
      {"kr", kU, 1, 3, 2, "E"},  // the stride takes the last value beyond the array
  };
  for (const Case& c : cases) {
    int ok = 0;
    err.clear();
    krtest::capture([&] { krinra(c.unit, c.style, a, c.start, c.number, c.stride, ok, err); });
    EXPECT_EQ(err.substr(0, c.err.size()), c.err) << c.style << c.start << c.number << c.stride;
  }
}

TEST_F(TxRead, TerminalAsksAgain) {
  inputtest::use_stored_input("1 x\n4 5\n");
  std::vector<float> a(2, 0.0f);
  int ok = 0;
  out = krtest::capture([&] { krinra(0, "kr", a, 1, 2, 1, ok, err); });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(a, (std::vector<float>{4, 5}));
  EXPECT_TRUE(krtest::has(out, " 1 x\n   ?\n Expecting one or more real numbers.\n")) << out;
  EXPECT_TRUE(krtest::has(out, " Please input the 2 numbers again.")) << out;
}

TEST_F(TxRead, ArraysByRowsColumnsAndSpreadsheet) {
  // A 3 x 2 x 2 array whose element (i, j, k) is 100k + 10j + i.
  std::vector<float> want;
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 3; ++i) want.push_back(float(100 * k + 10 * j + i));
  struct Case {
    std::string order, text;
  } cases[] = {
      {"row", "111 121\n112 122\n113 123\n211 221\n212 222\n213 223\n"},
      {"col", "111 112 113\n121 122 123\n211 2*212\n221 222 223\n"},
      {"sso", "111,121,\n112,121\n113 ,123, 9\n211,221\n212,222\n213,223\n"},
  };
  cases[1].text = "111 112 113\n121 122 123\n211 212 213\n221 222 223\n";
  cases[2].text = "111,121,\n112,122\n113 ,123, 9\n211,221\n212,222\n213,223\n";
  for (const Case& c : cases) {
    krtest::write_file("a.txt", c.text);
    open_text("a.txt", "old");
    std::vector<float> v(14, 0.0f);
    int ok = 0;
    err.clear();
    out = krtest::capture([&] { r7rvtx(kU, c.order, 3, {3, 2, 2, 1, 1, 1, 1}, v, 2, ',', ok, err); });
    fio::close(kU);
    EXPECT_EQ(ok, 1) << c.order << out;
    EXPECT_EQ(std::vector<float>(v.begin() + 1, v.end() - 1), want) << c.order;
  }
  // A zero size reads nothing, without touching the unit.
  std::vector<float> v(2, 0.0f);
  int ok = 0;
  r7rvtx(kU, "row", 2, {3, 0, 1, 1, 1, 1, 1}, v, 1, ',', ok, err);
  EXPECT_EQ(ok, 1);
  // The section must fit before anything is read.
  krtest::capture([&] { r7rvtx(kU, "row", 2, {3, 4, 1, 1, 1, 1, 1}, v, 1, ',', ok, err); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(err.substr(0, 1), "E");
  err.clear();
  std::vector<float> w(12, 0.0f);
  krtest::capture([&] { r7rvtx(kU, "xyz", 2, {3, 4, 1, 1, 1, 1, 1}, w, 1, ',', ok, err); });
  EXPECT_EQ(err, "E- Bad value of data format option DFTOPT on file");
}

TEST_F(TxRead, TerminalPromptsForEachColumnOrRow) {
  inputtest::use_stored_input("1 2 3\n4 5 6\n");
  std::vector<float> v(6, 0.0f);
  int ok = 0;
  out = krtest::capture([&] { r7rvtx(0, "col", 2, {3, 2, 1, 1, 1, 1, 1}, v, 1, ',', ok, err); });
  EXPECT_EQ(ok, 1);
  EXPECT_TRUE(krtest::has(out, " Please input the (1-3, 2) entries.")) << out;
  inputtest::use_stored_input("1 4\n2 5\n3 6\n");
  std::vector<float> r(6, 0.0f);
  out = krtest::capture([&] { r7rvtx(0, "sso", 2, {3, 2, 1, 1, 1, 1, 1}, r, 1, ',', ok, err); });
  EXPECT_EQ(r, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(krtest::has(out, " Please input the (3, 1-2) entries.")) << out;
}

TEST_F(TxRead, IntegerBlocks) {
  struct Case {
    int rows, cols, flndim, flsz1, flsz2;
    std::string order, text;
    std::vector<int> block;  // the 3 x 3 matrix afterwards, column-major
    int ok;
  } cases[] = {
      // A vector on the file fills a column or a row of the block.
      {3, 1, 1, 3, 1, "row", "1 2 3\n", {1, 2, 3, 0, 0, 0, 0, 0, 0}, 1},
      {1, 3, 1, 3, 1, "sso", "1,2,3\n", {1, 0, 0, 2, 0, 0, 3, 0, 0}, 1},
      {2, 3, 2, 2, 3, "row", "1 2 3\n4 5 6\n", {1, 4, 0, 2, 5, 0, 3, 6, 0}, 1},
      {2, 3, 2, 2, 3, "col", "1 4\n2 5\n3 6\n", {1, 4, 0, 2, 5, 0, 3, 6, 0}, 1},
      // A 1 x 3 row written by a file in row order: one value a line.
      {1, 3, 2, 3, 1, "row", "1\n2\n3\n", {1, 0, 0, 2, 0, 0, 3, 0, 0}, 1},
      {3, 1, 2, 1, 3, "col", "1\n2\n3\n", {1, 2, 3, 0, 0, 0, 0, 0, 0}, 1},
      {3, 1, 2, 1, 3, "sso", "1,2,3\n", {1, 2, 3, 0, 0, 0, 0, 0, 0}, 1},
      // A 2 x 3 block from a file that says 3 x 2 reads nothing, and says so.
      {2, 3, 2, 3, 2, "row", "1 2 3 4 5 6\n", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      // The file ends early.
      {2, 3, 2, 2, 3, "row", "1 2 3\n", {1, 0, 0, 2, 0, 0, 3, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    krtest::write_file("i.txt", c.text);
    open_text("i.txt", "old");
    kr::Vec1<int> m(9, 0);
    int ok = 1;
    err.clear();
    out = krtest::capture(
        [&] { r2iatx(kU, 3, 3, m, 1, 1, c.rows, c.cols, c.flndim, c.flsz1, c.flsz2, c.order, ok, err); });
    fio::close(kU);
    EXPECT_EQ(err, "") << c.text;
    EXPECT_EQ(ok, c.ok) << c.text << out;
    EXPECT_EQ(m.raw(), c.block) << c.text << c.order;
  }
  struct Bad {
    int row1, rows, flndim, flsz1, flsz2;
    std::string order, err;
  } bad[] = {
      {1, 2, 2, 2, 2, "abc", "E-Unexpected DFTOPT"},
      {3, 2, 2, 2, 2, "row", "E-Not enough room in array"},
      {1, 2, 1, 2, 2, "row", "E-Unexpected FLSZ2"},
      {1, 2, 1, 5, 1, "row", "E-FLSZ1 problem"},
  };
  for (const Bad& b : bad) {
    kr::Vec1<int> m(9, 0);
    int ok = 1;
    err.clear();
    krtest::capture([&] { r2iatx(kU, 3, 3, m, b.row1, 1, b.rows, 2, b.flndim, b.flsz1, b.flsz2, b.order, ok, err); });
    EXPECT_EQ(err, b.err);
  }
}
