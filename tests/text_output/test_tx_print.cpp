// Print tables: column blocks, labels, totals, identical rows, zero
// marking and pages on files and at the terminal.
#include <string>
#include <vector>

#include "kr_test.h"
#include "ha_text_util.h"
#include "../services/input_support.h"
#include "services/fio.h"
#include "text_output/tx_print.h"

using namespace text_output;
namespace fio = services::fio;

namespace {

constexpr int kU = 70;

class TxPrint : public txtest::TextFileTest<kU> {
 protected:
  std::vector<float> r;
  std::vector<int> iv{0};
  PrintData d;
  PrintState st;
  PrintHeadings h;
  PrintNames nm;
  // A rows x cols real matrix whose element (i, j) is i + j / 10.
  void matrix(int rows, int cols) {
    r.assign(std::size_t(rows * cols), 0.0f);
    for (int j = 1; j <= cols; ++j)
      for (int i = 1; i <= rows; ++i) r[std::size_t((j - 1) * rows + i - 1)] = float(i) + float(j) / 10.0f;
    d = PrintData{};
    d.r = r;
    d.rd1 = rows;
    d.rd2 = cols;
    d.iv = iv;
    d.rows = rows;
    d.cols = cols;
    st.format = {.width = 12, .decimals = 4};
  }
  std::string print_to_file() {
    open_text("p.txt", "replace");
    err.clear();
    wr2dmt(d, st, h, nm, kU, err);
    fio::close(kU);
    return krtest::read_file("p.txt");
  }
};

}  // namespace

TEST_F(TxPrint, BlocksOfColumnsAtWidth80) {
  matrix(12, 4);
  st.layout = {.kind = 2};
  r[std::size_t(2)] = 0.0f;  // (3, 1) is an exact zero
  const std::string out = print_to_file();
  EXPECT_EQ(err, "");
  const std::vector<std::string> l = krtest::lines(out);
  ASSERT_GE(l.size(), 15u) << out;
  // w = 12: a = 4 blanks, the label in 4, b = 5 blanks; (80 - 17) / 13 = 4
  // columns a block; row labels in columns 6 to 10.
  EXPECT_EQ(l[0], " ");
  EXPECT_EQ(l[1], "  COLUMN                1            2            3            4");
  EXPECT_EQ(l[2], "  ROW");
  EXPECT_EQ(l[3], "         1             1.1000       1.2000       1.3000       1.4000");
  EXPECT_EQ(l[5], "         3             0.000*       3.2000       3.3000       3.4000");
  EXPECT_EQ(l[14], "        12            12.1000      12.2000      12.3000      12.4000");
  EXPECT_EQ(l.size(), 15u);
}

TEST_F(TxPrint, TotalsAndBlocks) {
  // Kind 1 with 8 columns: blocks 1-4 and 5-8, then the row totals alone.
  matrix(2, 8);
  st.layout = {.kind = 1};
  std::string out = print_to_file();
  EXPECT_EQ(err, "");
  EXPECT_EQ(krtest::count_of(out, "   COLUMN\n"), 2) << out;
  EXPECT_TRUE(krtest::has(out, "   TOTALS              3.2000       3.4000       3.6000       3.8000\n")) << out;
  EXPECT_TRUE(krtest::has(out, "                     ROW\n  ROW                TOTALS\n")) << out;
  EXPECT_TRUE(krtest::has(out, "   MATRIX\n   TOTAL              31.2000\n")) << out;
  // With 7 columns the last block holds the totals column, and its totals
  // line ends with the matrix total.
  matrix(2, 7);
  st.layout = {.kind = 1};
  out = print_to_file();
  EXPECT_TRUE(krtest::has(out, "  COLUMN                5            6            7         ROW\n"
                               "  ROW                                                       TOTALS\n")) << out;
  EXPECT_TRUE(krtest::has(out, "   TOTALS              4.0000       4.2000       4.4000      26.6000\n")) << out;
  EXPECT_FALSE(krtest::has(out, "MATRIX"));
  // One row: row totals only; one column: column totals only.
  matrix(1, 3);
  st.layout = {.kind = 1};
  out = print_to_file();
  EXPECT_FALSE(krtest::has(out, "COLUMN\n")) << out;
  EXPECT_TRUE(krtest::has(out, "TOTALS")) << out;
  EXPECT_EQ(st.layout.kind, 1);  // the caller's kind is restored
  matrix(3, 1);
  st.layout = {.kind = 1};
  out = print_to_file();
  EXPECT_TRUE(krtest::has(out, "   COLUMN\n   TOTALS              6.3000\n")) << out;
  // Kind 3: the row totals and the matrix total.
  matrix(2, 2);
  st.layout = {.kind = 3};
  out = print_to_file();
  EXPECT_TRUE(krtest::has(out, "         1             2.3000\n         2             4.3000\n   MATRIX\n"
                               "   TOTAL               6.6000\n")) << out;
}

TEST_F(TxPrint, IntegerTotalsIn64Bits) {
  iv = {2000000000, 2000000000, 7, 8};
  matrix(2, 2);
  d.dtype = 'i';
  d.iv = iv;
  d.id1 = 2;
  d.id2 = 2;
  st.layout = {.kind = 1};
  const std::string out = print_to_file();
  EXPECT_EQ(err, "");
  EXPECT_TRUE(krtest::has(out, "         1        2000000000           7  2000000007\n")) << out;
  EXPECT_TRUE(krtest::has(out, "   TOTALS         4000000000          15  4000000015\n")) << out;
}

TEST_F(TxPrint, IdenticalRowsCollapsed) {
  matrix(9, 2);
  st.layout = {.kind = 2};
  for (int i = 5; i <= 7; ++i)
    for (int j = 1; j <= 2; ++j) r[std::size_t((j - 1) * 9 + i - 1)] = r[std::size_t((j - 1) * 9 + 3)];
  r[std::size_t(8)] = r[std::size_t(7)];  // rows 8 and 9 equal in column 1 only
  std::string out = print_to_file();
  EXPECT_TRUE(krtest::has(out, "         4             4.1000       4.2000\n"
                               "                      NEXT 3 ROWS ARE IDENTICAL WITH ROW 4.\n"
                               "         8             8.1000       8.2000\n"
                               "         9             8.1000       9.2000\n"))
      << out;
  // Trailing identical rows are released before the end; with T = 0 every
  // row is printed.
  matrix(4, 1);
  st.layout = {.kind = 2};
  r = {1, 2, 2, 2};
  d.r = r;
  out = print_to_file();
  EXPECT_TRUE(krtest::has(out, "         2             2.0000\n                      NEXT 2 ROWS ARE IDENTICAL WITH ROW 2.\n"))
      << out;
  st.format.identical_rows = 0;
  out = print_to_file();
  EXPECT_EQ(krtest::count_of(out, "2.0000"), 3) << out;
  // A run shorter than T is printed row by row.
  st.format.identical_rows = 3;
  out = print_to_file();
  EXPECT_EQ(krtest::count_of(out, "2.0000"), 3) << out;
}

TEST_F(TxPrint, PagesOnAFile) {
  matrix(30, 2);
  st.layout = {.kind = 2};
  st.page = {.length = 20, .mode = 3};
  const std::vector<std::string> top = {"Page %1", "----"}, bottom = {"end of page %1"};
  const std::vector<std::string> title = {"The title"};
  h.top = top;
  h.ntop = 2;
  h.bottom = bottom;
  h.nbottom = 1;
  h.title = title;
  h.ntitle = 1;
  const std::string out = print_to_file();
  EXPECT_EQ(err, "");
  const std::vector<std::string> l = krtest::lines(out);
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[0], "\f");
  EXPECT_EQ(l[1], "Page 1");
  EXPECT_EQ(krtest::count_of(out, "\f\n"), st.page.counter);
  EXPECT_EQ(krtest::count_of(out, "end of page "), st.page.counter) << out;
  EXPECT_TRUE(krtest::has(out, "end of page 1\n\f\nPage 2\n")) << out;
  EXPECT_EQ(krtest::count_of(out, "The title"), st.page.counter);
  EXPECT_GE(st.page.counter, 3);
  // Every page holds at most the page length in lines.
  std::size_t from = 0;
  for (int p = 0; p < st.page.counter; ++p) {
    const std::size_t next = out.find("\f", from + 1);
    const std::string page = out.substr(from, next == std::string::npos ? std::string::npos : next - from);
    EXPECT_LE(int(krtest::lines(page).size()), 20) << page;
    from = next;
  }
}

TEST_F(TxPrint, LabelOffsetsAndHeadingReferences) {
  // Rows labelled from 11 and columns from 21; in the title "%1" is the page
  // number, "%2" the label of the first row, "%3" empty, "%4" and "%5" the
  // labels of the block's first and last columns.
  matrix(3, 6);
  st.layout = {.kind = 2, .first_row = 11, .first_col = 21};
  st.page = {.mode = 1};
  const std::vector<std::string> title = {"page %1 rows from %2 <%3 > columns %4 to %5"};
  h.title = title;
  h.ntitle = 1;
  const std::string out = print_to_file();
  EXPECT_EQ(err, "");
  EXPECT_TRUE(krtest::has(out, "page 1 rows from 11 < > columns 21 to 24\n")) << out;
  EXPECT_TRUE(krtest::has(out, "page 1 rows from 11 < > columns 25 to 26\n")) << out;
  EXPECT_TRUE(krtest::has(out, "  COLUMN               21           22           23           24\n")) << out;
  EXPECT_TRUE(krtest::has(out, "        13             3.1000")) << out;
  EXPECT_EQ(st.page.counter, 1);
  EXPECT_EQ(st.layout.first_row, 11);
}

TEST_F(TxPrint, PauseAtTheTerminal) {
  matrix(30, 2);
  st.layout = {.kind = 2};
  st.page = {.length = 20};
  st.pause = 1;
  const std::vector<std::string> bottom = {"bottom"};
  h.bottom = bottom;
  h.nbottom = 1;
  inputtest::use_stored_input("\nf\n");
  err.clear();
  std::string out = krtest::capture([&] { wr2dmt(d, st, h, nm, 0, err); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(st.answer, 'f');
  EXPECT_FALSE(krtest::has(out, "        30 ")) << out;
  // "n": no more pauses and no more page-bottom lines.
  inputtest::use_stored_input("n\n");
  st.page = {.length = 20};
  out = krtest::capture([&] { wr2dmt(d, st, h, nm, 0, err); });
  EXPECT_EQ(st.pause, 0);
  EXPECT_EQ(h.nbottom, 0);
  EXPECT_TRUE(krtest::has(out, "        30 ")) << out;
}

TEST_F(TxPrint, Faults) {
  matrix(3, 3);
  st.page = {.length = 15, .min_rows = 5};
  const std::vector<std::string> title(10, "t");
  h.title = title;
  h.ntitle = 10;
  print_to_file();
  EXPECT_EQ(err, "E-Page length too small");
  EXPECT_EQ(st.pstat, "E-Page length too small");
  h.ntitle = 0;
  // A page too narrow for one column is an error before anything is printed.
  st.format = {.width = 30, .decimals = 4};
  st.page = {.width = 40};
  std::string out;
  krtest::capture([&] { out = print_to_file(); });
  EXPECT_EQ(err.substr(0, 2), "E-");
  EXPECT_EQ(out, "");
  matrix(3, 3);
  d.rows = 0;
  EXPECT_EQ(print_to_file(), " \n \n This array has a zero dimension and hence contains no data.\n \n");
  matrix(3, 3);
  d.dtype = 'x';
  krtest::capture([&] { print_to_file(); });
  EXPECT_EQ(err, "E-Unexpected DTYPE");
  matrix(3, 3);
  d.rows = 4;
  krtest::capture([&] { print_to_file(); });
  EXPECT_EQ(err, "E - End positions outside real array bounds");
}

TEST_F(TxPrint, ElementNames) {
  matrix(2, 2);
  st.layout = {.kind = 2};
  const std::vector<int> elad = {1, 3};
  const std::vector<std::string> stel = {"north", "a_very_long_name", "food", "mfg"};
  nm.wanted = 1;
  nm.rowset = 1;
  nm.colset = 2;
  nm.stelst = "kk";
  nm.elad = elad;
  nm.stel = stel;
  const std::string out = print_to_file();
  EXPECT_TRUE(krtest::has(out, " No. Name            food          mfg\n")) << out;
  EXPECT_TRUE(krtest::has(out, "   1 north             1.1000")) << out;
  EXPECT_TRUE(krtest::has(out, "   2 a_very_long_      2.1000")) << out;
}
