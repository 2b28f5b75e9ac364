// Arrays of up to seven dimensions shown as a series of print tables.
#include <string>
#include <vector>

#include "kr_test.h"
#include "ha_text_util.h"
#include "services/fio.h"
#include "text_output/tx_display.h"

using namespace text_output;
namespace fio = services::fio;

namespace {

constexpr int kU = 71;

// Each test fills the members through array(), adjusts them, then calls show(), which writes the
// tables to d.txt and returns the file's text, leaving any error text in err.
class TxDisplay : public txtest::TextFileTest<kU> {
 protected:
  std::vector<float> a;
  DisplayPart p;
  PrintState st;
  std::vector<std::string> title = std::vector<std::string>(4, std::string(80, ' '));
  PrintHeadings h;
  DisplayNames nm;
  // An n1 x n2 x n3 array whose element (i, j, k) is 100k + 10j + i.
  void array(int n1, int n2, int n3) {
    // The first index runs innermost, so it varies fastest in storage. The digits of a value tell
    // its place: 243 is element (3, 4, 2).
    a.clear();
    for (int k = 1; k <= n3; ++k)
      for (int j = 1; j <= n2; ++j)
        for (int i = 1; i <= n1; ++i) a.push_back(float(100 * k + 10 * j + i));
    // Drops the start, sizes and switches a test set earlier. The page settings and h.ntitle are
    // not reset here, so a test that changes them must set them again itself.
    p = DisplayPart{};
    p.r = a;
    p.rdim = {n1, n2, n3, 1, 1, 1, 1};
    // The part is the whole array until a test narrows it.
    p.psize = p.rdim;
    st.layout = {.kind = 2};
    st.format = {.width = 10, .decimals = 1};
    h.title = title;
  }
  std::string show() {
    open_text("d.txt", "replace");
    err.clear();
    wr7dmt(p, st, h, nm, kU, err);
    // Closed before the file is read back, so that the text is complete.
    fio::close(kU);
    return krtest::read_file("d.txt");
  }
};

}  // namespace

TEST_F(TxDisplay, SubmatrixHeadings) {
  array(3, 4, 2);
  std::string out = show();
  EXPECT_EQ(err, "");
  EXPECT_TRUE(krtest::has(out, "\nNext submatrix contains numbers from (1-3, 1-4, 1)\n")) << out;
  EXPECT_TRUE(krtest::has(out, "\nNext submatrix contains numbers from (1-3, 1-4, 2)\n")) << out;
  EXPECT_TRUE(krtest::has(out, "         3            113.0      123.0      133.0      143.0\n")) << out;
  EXPECT_TRUE(krtest::has(out, "         3            213.0      223.0      233.0      243.0\n")) << out;
  // The heading of each submatrix must not stay counted among the caller's titles after the call.
  EXPECT_EQ(h.ntitle, 0);
  // A part: rows 2-3 of the second matrix.
  p.psize = {2, 4, 1, 1, 1, 1, 1};
  // Start 2 with size 2 covers rows 2 to 3. Row labels and headings keep the indices of the whole
  // array, so the first row is labelled 2 and begins with 200+10+2=212.
  p.pstart = {2, 1, 2, 1, 1, 1, 1};
  out = show();
  EXPECT_TRUE(krtest::has(out, "\nNext submatrix contains numbers from (2-3, 1-4, 2)\n")) << out;
  EXPECT_TRUE(krtest::has(out, "         2            212.0")) << out;
  // A scalar: one 1 x 1 table without a heading line.
  array(1, 1, 1);
  out = show();
  EXPECT_FALSE(krtest::has(out, "Next submatrix")) << out;
  EXPECT_TRUE(krtest::has(out, "         1            111.0\n")) << out;
  // A zero size: the notice only.
  array(3, 4, 2);
  // One zero size is enough to make the part empty, even though the array itself holds data.
  p.psize[1] = 0;
  EXPECT_EQ(show(), " \n \n This array has a zero dimension and hence contains no data.\n \n");
}

TEST_F(TxDisplay, PageModeOfASeries) {
  array(2, 2, 3);
  st.page = {.mode = 3};
  const std::vector<std::string> bottom = {"bottom"};
  h.bottom = bottom;
  h.nbottom = 1;
  std::string out = show();
  // The first table starts a page, the last ends it; one page in all.
  EXPECT_EQ(krtest::count_of(out, "\f"), 1) << out;
  EXPECT_EQ(krtest::count_of(out, "bottom"), 1) << out;
  // The caller's mode must be back after the series, whatever the single tables were printed with.
  EXPECT_EQ(st.page.mode, 3);
  EXPECT_EQ(st.page.counter, 1);
  // A single table with mode 2 is ended with a page end as well.
  array(2, 2, 1);
  st.page = {.mode = 2};
  out = show();
  EXPECT_EQ(krtest::count_of(out, "bottom"), 1) << out;
}

TEST_F(TxDisplay, FaultsLeaveTheTitleCount) {
  array(3, 4, 2);
  // Title lines of 60 characters are refused, where the 80 of the fixture are accepted.
  const std::vector<std::string> shortt(2, std::string(60, ' '));
  h.title = shortt;
  h.ntitle = 1;
  show();
  EXPECT_EQ(err, "E-Matrix headers too short");
  EXPECT_EQ(h.ntitle, 1);
  // The only title line is already taken, as ntitle is still 1, so no room is left for the
  // submatrix heading.
  const std::vector<std::string> full(1, std::string(80, ' '));
  h.title = full;
  st.pstat.clear();
  show();
  EXPECT_EQ(err, "E-Too many matrix headers already defined");
  EXPECT_EQ(h.ntitle, 1);
  array(3, 4, 2);
  h.ntitle = 0;
  // Rows 2 to 4 are asked of an array with 3 rows, since the size is still 3.
  p.pstart[0] = 2;
  show();
  EXPECT_EQ(err, "E-Check failure on inputs");
  array(3, 4, 2);
  p.usewk = 0;
  p.psize[2] = 1;
  krtest::capture([&] { show(); });
  EXPECT_EQ(err, "E-USEWK problem");
}

TEST_F(TxDisplay, VectorAsOneRow) {
  array(5, 1, 1);
  p.psize = {3, 1, 1, 1, 1, 1, 1};
  p.pstart = {2, 1, 1, 1, 1, 1, 1};
  // Lays the vector out across the page. Elements 2 to 4 of 111 to 115 give the one row 112, 113,
  // 114.
  p.mdo1 = 1;
  const std::string out = show();
  EXPECT_EQ(err, "");
  // One row labelled with the part's first index, columns from 1.
  EXPECT_TRUE(krtest::has(out, "  COLUMN               1          2          3\n")) << out;
  EXPECT_TRUE(krtest::has(out, "         2            112.0      113.0      114.0\n")) << out;
}

TEST_F(TxDisplay, HeadingsWithNames) {
  array(2, 3, 2);
  const kr::Vec1<std::string> stnm(std::size_t(3), std::string(12, ' '));
  kr::Vec1<std::string> names = stnm;
  names(1) = "REG";
  names(2) = "COM";
  names(3) = "TIME";
  kr::Vec1<char> kinds(3, 'k');
  // First name of each set within stel: set 1 has names 1-2, set 2 names 3-5 and set 3 names 6-7,
  // matching the array sizes 2, 3 and 2.
  kr::Vec1<int> elad(3, 1);
  elad(2) = 3;
  elad(3) = 6;
  kr::Vec1<std::string> stel(7, "");
  const char* el[] = {"north", "south", "food", "mfg", "svc", "y1", "y2"};
  for (int i = 0; i < 7; ++i) stel(i + 1) = el[i];
  nm.wanted = 1;
  nm.cname = "VAL";
  nm.aset = {1, 2, 3, 0, 0, 0, 0};
  // nm keeps pointers to these local tables, so show() must be called before the test returns.
  nm.stnm = &names;
  nm.stelst = &kinds;
  nm.elad = &elad;
  nm.stel = &stel;
  p.narg = 3;
  const std::string out = show();
  EXPECT_EQ(err, "");
  // A dimension shown in full appears by its set name, a fixed one by its element: index 2 of TIME
  // is name 6+2-1=7, "y2".
  EXPECT_TRUE(krtest::has(out, " Next submatrix contains numbers from VAL(REG,COM,\"y2\") part, which are\n"
                               "  positions (1-2, 1-3, 2) of VAL(REG,COM,TIME).\n"))
      << out;
  // The columns carry the names of the second set and the rows those of the first.
  EXPECT_TRUE(krtest::has(out, " No. Name           food        mfg        svc\n")) << out;
  EXPECT_TRUE(krtest::has(out, "   1 north")) << out;
}
