// Value lines with labels, integer and character arrays, the banner for
// the GAMS reader, matrix comments and the order question.
#include <string>
#include <vector>

#include "kr_test.h"
#include "ha_text_util.h"
#include "../services/input_support.h"
#include "services/fio.h"
#include "text_output/tx_banner.h"
#include "text_output/tx_hmd.h"
#include "text_output/tx_write.h"

using namespace text_output;
namespace fio = services::fio;

namespace {

// Every test here writes to this one unit; on_file opens and closes it around each call, so a test
// never finds it still open from the call before.
constexpr int kU = 68;

// Sets: 1 REG (names known), 2 COM (numbers only), 3 IND (names known).
const std::vector<std::string> kStnm = {"REG", "COM", "IND"};
// Entry s is the 1-based place in kStel where the names of set s begin: REG starts at north, IND
// at agri. Element p of set s is at kElad[s] + p - 1, so IND element 2 is at 4 + 2 - 1 = 5,
// mining.
const std::vector<int> kElad = {1, 4, 4};
// averylongname has 13 characters, one more than a 12-character element name, so it exercises the
// cutting of long labels.
const std::vector<std::string> kStel = {"north", "south", "averylongname", "agri", "mining", "mfg"};

// Labels with a row label (code, set, position) and column labels.
RunLabels labelled(char rowcode, int rowset, int rowpos, char colcode, int colset, int usenames) {
  RunLabels rl;
  rl.labels = 1;
  rl.rowcode = rowcode;
  rl.rowset = rowset;
  rl.rowpos = rowpos;
  rl.colcode = colcode;
  rl.colset = colset;
  rl.usenames = usenames;
  return rl;
}

class TxWrite : public txtest::TextFileTest<kU> {
 protected:
  // The string has one letter per set: k marks a set whose element names are known, u one that is
  // shown by numbers.
  SetTable sets{kStnm, "kuk", kElad, kStel};
  // What f writes on a fresh file.
  std::string on_file(const std::function<void()>& f) {
    // Reopening with replace drops the text of the previous call, and clearing err first means
    // that a check of err after on_file sees the outcome of f.
    open_text("w.txt", "replace");
    err.clear();
    f();
    // The unit has to be closed before the file is read back by name.
    fio::close(kU);
    return krtest::read_file("w.txt");
  }
};

}  // namespace

TEST_F(TxWrite, LabelledRealRuns) {
  std::vector<float> a(9);
  for (int k = 0; k < 9; ++k) a[std::size_t(k)] = float(k + 1);
  // Set 2 has no known names and usenames is 0, so the row label is the bare position: code 2 and
  // position 3 give !%2=3.
  RunLabels rl = labelled('2', 2, 3, '1', 2, 0);
  // Nine values: an empty line, then label and value lines of 4, 4 and 1.
  EXPECT_EQ(on_file([&] { kroare('f', kU, a, 1, 9, 1, rl, sets, err); }),
            " \n"
            " !%1=      1              2               3               4\n"
            "   1.0000000       2.0000000       3.0000000       4.0000000     !%2=3\n"
            " !%1=      5              6               7               8\n"
            "   5.0000000       6.0000000       7.0000000       8.0000000\n"
            " !%1=      9\n"
            "   9.0000000\n");
  // Four values fit one line: no label line unless always is set.
  EXPECT_EQ(on_file([&] { kroare('f', kU, a, 1, 4, 1, rl, sets, err); }),
            "   1.0000000       2.0000000       3.0000000       4.0000000     !%2=3\n");
  // From here the same four values must get a label line. The blank colcode removes the %1=
  // prefix, and row element 3 of set 1 is the long name.
  rl.always = 1;
  rl.usenames = 1;
  rl.colset = 1;
  rl.rowset = 1;
  rl.rowpos = 3;
  rl.colcode = ' ';
  // Element names (12 characters as stored); a row name too long for the
  // end of the line is cut with "..".
  EXPECT_EQ(on_file([&] { kroare('f', kU, a, 1, 4, 1, rl, sets, err); }),
            " \n"
            " !    north          south           averylongnam    agri\n"
            "   1.0000000       2.0000000       3.0000000       4.0000000     !%2=averylong..\n");
  EXPECT_EQ(err, "");
  // Position 2 of set 3 leads to name 4 + 2 - 1 = 5, which is the mining expected in the terminal
  // text below.
  rl.rowset = 3;
  rl.rowpos = 2;
  EXPECT_EQ(on_file([&] { kroare('t', 0, a, 1, 4, 1, rl, sets, err); }), "");  // the terminal only
  // At the terminal the line is shown as built.
  const std::string out = krtest::capture([&] { kroare('t', 0, a, 1, 1, 1, rl, sets, err); });
  EXPECT_TRUE(krtest::has(out, "\n   1.0000000     !%2=mining\n")) << out;
}

// Extreme values show the field widths. Unlabelled fields are 11 wide, so -2147483648 fills its
// field and touches its neighbour; labelled fields are 12 wide and keep a blank. Five values go on
// a line, so the sixth starts a second one.
TEST_F(TxWrite, IntegersWrittenWhole) {
  // The smallest int is written as a difference because 2147483648 does not fit an int literal.
  const std::vector<int> a = {1, -1000000000, -2147483647 - 1, 2147483647, 5, 6};
  EXPECT_EQ(on_file([&] { kroaie('f', kU, a, 1, 6, 1, RunLabels{}, sets, err); }),
            "           1-1000000000-2147483648 2147483647          5\n"
            "           6\n");
  // The set table carries no set sizes, so six columns labelled from REG run past its three names
  // into agri, mining and mfg.
  RunLabels rl = labelled('r', 3, 1, 'c', 1, 1);
  EXPECT_EQ(on_file([&] { kroaie('f', kU, a, 1, 6, 1, rl, sets, err); }),
            " \n"
            " !%c=      north       south averylong..        agri      mining\n"
            "               1 -1000000000 -2147483648  2147483647           5  !%r=agri\n"
            " !%c=        mfg\n"
            "               6\n");
  // Without names the column labels of an integer run are the column numbers with a # in front.
  rl.usenames = 0;
  rl.colset = 2;
  EXPECT_TRUE(krtest::has(on_file([&] { kroaie('f', kU, a, 1, 6, 1, rl, sets, err); }),
                          " !%c=         #1          #2          #3          #4          #5\n"));
  int ok = 0;
  // The separator follows each value, including the last.
  EXPECT_EQ(on_file([&] { txwiss(kU, a, 1, 6, 1, 80, ',', ok, err); }),
            "          1,-1000000000,-2147483648,2147483647,         5,         6,\n");
  EXPECT_EQ(ok, 1);
}

// Column labels are checked even when the values fit one line and no label line would be printed.
// Set number 0 means no label, while -1 and 4 lie outside the three sets. Row position 7 of set 1
// leads to name 7 of six, and four columns of set 3 need names 4 to 7.
TEST_F(TxWrite, LabelFaults) {
  const std::vector<float> a(4, 1.0f);
  struct Case {
    int rowset, rowpos, colset, count;
    std::string err;
  } cases[] = {
      {-1, 1, 0, 1, "E-Bad SETNO"},
      {0, 1, 4, 1, "E-Bad SETNO"},
      {1, 7, 0, 1, "E-Element name out of range"},
      {0, 1, 3, 4, "E-Element name out of range"},
  };
  for (const Case& c : cases) {
    const RunLabels rl = labelled(' ', c.rowset, c.rowpos, ' ', c.colset, 1);
    err.clear();
    krtest::capture([&] { kroare('t', 0, a, 1, c.count, 1, rl, sets, err); });
    EXPECT_EQ(err, c.err) << c.rowset << c.colset;
  }
}

TEST_F(TxWrite, CharacterArrays) {
  const std::vector<std::string> s = {"alpha       ", "beta!       ", "gamma       "};
  // Starts at string 2 and cuts each string to 5 characters; the ! in the data is written as it
  // is.
  EXPECT_EQ(on_file([&] { txwcar(kU, s, 2, 2, 5, 0, "", "", err); }), " 2 strings length 5 ;\nbeta!\ngamma\n");
  // With a count of 0 only the heading is written. Each ! in the header and long name is doubled,
  // and the trailing blank of the header is kept.
  EXPECT_EQ(on_file([&] { txwcar(kU, s, 1, 0, 12, 1, "SE! ", "the names!", err); }),
            " 0 strings length 12 header \"SE!! \"  longname\n  \"the names!!\" ;\n");
  // Unit 0 is the terminal, whose lines begin with a blank.
  EXPECT_EQ(krtest::capture([&] { txwcar(0, s, 1, 2, 5, 0, "", "", err); }),
            "  2 strings length 5 ;\n alpha\n beta!\n");
  EXPECT_EQ(err, "");
  // In order: length 0, a length above the 12 characters stored, a first string before 1, a
  // negative count, and strings 2 to 4 of three.
  struct Bad {
    int first, count, length;
  } bad[] = {{1, 1, 0}, {1, 1, 13}, {0, 1, 5}, {1, -1, 5}, {2, 3, 5}};
  for (const Bad& b : bad) {
    err.clear();
    krtest::capture([&] { on_file([&] { txwcar(kU, s, b.first, b.count, b.length, 0, "", "", err); }); });
    EXPECT_EQ(err.substr(0, 1), "E") << b.first << b.count << b.length;
  }
}

TEST_F(TxWrite, BannerForTheGamsReader) {
  EXPECT_EQ(on_file([&] { txtbgf("top", kU, err); }),
            "*\n* In what follows, any part of a line beginning with !\n* is treated as a comment.\n"
            "* [This is the KORIMAT comment style.]\n*\n \n$offeolcom\n$eolcom !\n \n");
  // Only top is accepted as an action. on_file clears err before the call, so the error is still
  // there to check afterwards.
  krtest::capture([&] { on_file([&] { txtbgf("end", kU, err); }); });
  EXPECT_EQ(err, "E-Unexpected ACTION");
}

TEST_F(TxWrite, MatrixComments) {
  const std::vector<std::string> stnm = {"SETA", "SETB", "SETC"};
  // With no names known, the fixed third argument appears as the number 3 and not as an element
  // name.
  SetTable named{stnm, "uuu", kElad, kStel};
  // Slot 0 of aset and aelem is unused, so argument k is at index k. Arguments 1 and 2 vary, and
  // the third is held at element 3.
  std::vector<int> aset = {0, 1, 2, 3, 0, 0, 0, 0};
  std::vector<int> aelem = {0, 0, 0, 3, 0, 0, 0, 0};
  const int shown[2] = {1, 2}, shsz[2] = {3, 4};
  std::string cs;
  int cslen = 0;
  EXPECT_EQ(on_file([&] { txsmhd(1, kU, 3, 1, "XY", ',', aset, aelem, shown, shsz, named, 80, cs, cslen, err); }),
            " ! The matrix XY(%1,%2,3) with %1 in SETA and %2 in SETB. ++++++++++++++++++++\n");
  EXPECT_EQ(cs, "XY(SETA,SETB,3)");
  EXPECT_EQ(aelem[1], 0);
  // The arguments are reset because the call writes into aelem: without names it marks a varying
  // argument with -1, where the call with names left 0.
  aelem = {0, 0, 0, 3, 0, 0, 0, 0};
  EXPECT_EQ(on_file([&] { txsmhd(1, kU, 3, 0, "XY", ',', aset, aelem, shown, shsz, named, 80, cs, cslen, err); }),
            " ! The (%1, %2, 3) submatrix with %1=1-3, %2=1-4. ++++++++++++++++++++++++++++\n");
  EXPECT_EQ(aelem[1], -1);
  // Nothing written without show; the coefficient text only.
  EXPECT_EQ(on_file([&] { txsmhd(0, kU, 3, 1, "XY", ',', aset, aelem, shown, shsz, named, 80, cs, cslen, err); }), "");
  EXPECT_EQ(cs, "XY(SETA,SETB,3)");
  // XY(SETA,SETB,3) has 15 characters; cslen counts the text without any padding.
  EXPECT_EQ(cslen, 15);
  // A long name moves the rest to a line of its own.
  const std::string longc(40, 'Q');
  const std::string text =
      on_file([&] { txsmhd(1, kU, 3, 1, longc, ',', aset, aelem, shown, shsz, named, 80, cs, cslen, err); });
  EXPECT_EQ(krtest::lines(text).size(), 2u) << text;
  // The first case names set 7 of three; the second gives 5 characters of room to a text that
  // needs 15.
  struct Bad {
    std::vector<int> aset;
    int usenames;
    std::size_t cap;
    std::string err;
  } bad[] = {
      {{0, 1, 7, 3, 0, 0, 0, 0}, 1, 80, "E-Bad SETNO"},
      {{0, 1, 2, 3, 0, 0, 0, 0}, 1, 5, "E-CSEXP too short"},
  };
  for (const Bad& b : bad) {
    err.clear();
    krtest::capture([&] { txsmhd(0, kU, 3, b.usenames, "XY", ',', b.aset, aelem, shown, shsz, named, b.cap, cs, cslen, err); });
    EXPECT_EQ(err, b.err);
  }
}

TEST_F(TxWrite, OrderOfTypedData) {
  std::string order;
  // One dimension leaves nothing to choose, so the answer is col before any input has been stored.
  txortr(1, order, err);
  EXPECT_EQ(order, "col");
  // An empty answer means row, and letters are accepted in either case.
  inputtest::use_stored_input("\nc\nR\n");
  const char* want[] = {"row", "col", "row"};
  for (const char* w : want) {
    krtest::capture([&] { txortr(2, order, err); });
    EXPECT_EQ(order, w);
  }
  EXPECT_EQ(err, "");
}
