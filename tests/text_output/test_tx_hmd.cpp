// The "how much data" information read from real files, and the value
// writers of text data files.
#include <vector>

#include "kr_test.h"
#include "ha_text_util.h"
#include "services/kr_types.h"
#include "services/fio.h"
#include "text_output/tx_hmd.h"
#include "text_output/tx_write.h"

using namespace text_output;
namespace fio = services::fio;

namespace {

// Runs the reader and writer of the information that states an array's sizes, type and order, and
// then the writers of the values, against real files on unit 65. A reading test puts a text in a
// file, lets txhmdf parse it and compares the fields it hands back with the expected ones. A
// writing test sends output to the unit, closes it and compares the file's text, blanks included.
// The calls share the fixture's err string, so it must be cleared before a call whose error is
// judged on its own.
constexpr int kU = 65;

class TxHmd : public txtest::TextFileTest<kU> {
 protected:
  // Holds what one txhmdf call returned, together with the captured terminal output and the line
  // that followed the information, so that tests can check them after the unit is closed.
  struct Parsed {
    Dims7 sz{};
    int ndim = 0, nohmd = 0, good = 0;
    std::string order, header, long_name, out, rest;
  };
  Parsed parse(const std::string& text, char type) {
    krtest::write_file("h.txt", text);
    open_text("h.txt", "old");
    Parsed p;
    err.clear();
    p.out = krtest::capture(
        [&] { txhmdf(kU, p.sz, p.ndim, type, p.order, p.nohmd, p.good, p.header, p.long_name, err); });
    // Read before the close, from the same unit, to show where the parser left the file. Whatever
    // it had not consumed comes back in rest.
    fio::read_line(kU, p.rest);
    fio::close(kU);
    return p;
  }
};

}  // namespace

TEST_F(TxHmd, GoodInformation) {
  // Sizes fill sz from the front and the unused places stay 1. The information may run over
  // several lines: "3", a comment, "4 real", a blank line and ";" together give 3x4. A text that
  // names no order yields "row", and one that names no type is accepted as real. For strings the
  // length becomes the second size, so 10 strings of length 12 give {10, 12}.
  struct Case {
    std::string text;
    char type;
    int ndim;
    Dims7 sz;
    std::string order;
  } cases[] = {
      {"3\n! comment\n 4 real\n\n;\n", 'r', 2, {3, 4, 1, 1, 1, 1, 1}, "row"},
      {"3 4 ; 1 2 3\n9 9\n", 'r', 2, {3, 4, 1, 1, 1, 1, 1}, "row"},
      {"2,3,4, REAL Col_Order HEADER \"ab\" longname \"a ; long, name\" ;\n", 'r', 3, {2, 3, 4, 1, 1, 1, 1}, "col"},
      {"10 strings length 12 ;\n", 'c', 2, {10, 12, 1, 1, 1, 1, 1}, "row"},
      {"5 6 integer spreadsheet coefficient X(REG,COM) ;\n", 'i', 2, {5, 6, 1, 1, 1, 1, 1}, "sso"},
      {"1 real longname \"" + std::string(70, 'L') + "\" ;\n", 'r', 1, {1, 1, 1, 1, 1, 1, 1}, "row"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.text, c.type);
    EXPECT_EQ(err, "") << c.text;
    EXPECT_EQ(p.good, 1) << c.text << p.out;
    EXPECT_EQ(p.nohmd, 0);
    EXPECT_EQ(p.ndim, c.ndim) << c.text;
    EXPECT_EQ(p.sz, c.sz) << c.text;
    EXPECT_EQ(p.order, c.order) << c.text;
  }
  // The semicolon ends the information and the remainder of its line is dropped: "1 2 3" is
  // skipped and the next read returns "9 9".
  Parsed p = parse("3 4 ; 1 2 3\n9 9\n", 'r');
  EXPECT_EQ(p.rest, "9 9");
  // The semicolon and comma inside the quotes belong to the long name and do not end the
  // information. The header comes back padded to four characters, so "ab" becomes "ab" and two
  // blanks.
  p = parse("2,3,4, REAL Col_Order HEADER \"ab\" longname \"a ; long, name\" ;\n", 'r');
  EXPECT_EQ(p.header, "ab  ");
  EXPECT_EQ(kr::rtrim(p.long_name), "a ; long, name");
}

TEST_F(TxHmd, FaultyInformation) {
  // The length cases go one past their limits: five header characters against 4, and 71 long name
  // characters against 70, where the good cases accept exactly 70. "3 4 ;" fails for type 'i'
  // because a text without a type counts as real.
  struct Case {
    std::string text;
    char type;
    std::string message;
  } cases[] = {
      {"2 3 4 integer ;\n", 'i', "more than 2 sizes were specified for integer data"},
      {"real 3 4 ;\n", 'r', "found an integer after one of order, type etc was specified"},
      {"1 2 3 4 5 6 7 8 ;\n", 'r', "found more than 7 sizes"},
      {"10 20 strings length 12 ;\n", 'c', "more than one size was given before the word 'strings'"},
      {"3 header \"\" ;\n", 'r', "did not expect two adjacent \""},
      {"3 header \"abcde\" ;\n", 'r', "found header name with more than 4 characters"},
      {"3 longname \"" + std::string(71, 'L') + "\" ;\n", 'r', "found a long name with more than 70 characters"},
      {"3 longname \"a!b\" ;\n", 'r', "was expecting closing \""},
      {"3 4 ;\n", 'i', "Expected integer data but found real data on the file."},
      {"3 real real ;\n", 'r', "type was specified twice"},
      {"3 zzz ;\n", 'r', "encoutered unexpected word 'zzz'"},
      {";\n", 'r', "no sizes were specified"},
      {"3 4\n", 'r', "End of file reached unexpectedly while reading data from a text file."},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.text, c.type);
    EXPECT_EQ(p.good, 0) << c.text;
    // The message is looked for in the captured output, not in err, which these cases leave
    // unchecked.
    EXPECT_NE(p.out.find(c.message), std::string::npos) << c.text << "\n" << p.out;
  }
  // Blank and comment lines alone are no fault: nohmd tells the caller that no information was
  // found, and err stays empty.
  Parsed p = parse("\n! nothing\n", 'r');
  EXPECT_EQ(p.nohmd, 1);
  EXPECT_EQ(err, "");
}

TEST_F(TxHmd, WrittenLineAndSizes) {
  // With keepall 0 the sizes of 1 are left out, so {3, 1, 4} is written as "3 4". With keepall 1
  // the inner 1 is kept, giving "3 1 4", while the trailing ones are still dropped. Spreadsheet
  // order puts the separator after the size.
  struct Case {
    Dims7 sizes;
    int keepall;
    std::string layout;
    std::string line;
  } cases[] = {
      {{3, 1, 4, 1, 1, 1, 1}, 0, "row", " 3 4  real row_order;"},
      {{3, 1, 4, 1, 1, 1, 1}, 1, "col", " 3 1 4  real col_order;"},
      {{3, 1, 1, 1, 1, 1, 1}, 0, "sso", " 3, real spreadsheet;"},
  };
  for (const Case& c : cases) {
    open_text("w.txt", "replace");
    HmdOptions opt;
    opt.keepall = c.keepall;
    opt.showsz = 1;
    HmdResult res;
    int ok = 0;
    txphmd("w", kU, "r", opt, c.layout, ',', c.sizes, res, ok, err);
    fio::close(kU);
    EXPECT_EQ(ok, 1);
    const std::string text = krtest::read_file("w.txt");
    // The newlines on both sides make this match a complete line, so an extra blank or word at
    // either end would fail.
    EXPECT_NE(text.find("\n" + c.line + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" ! Showing this as an array of size "), std::string::npos);
  }
  // An array of three dimensions in spreadsheet order is shown as matrices
  // of its first two dimensions, one for each element of the third.
  {
    open_text("w.txt", "replace");
    HmdOptions opt;
    HmdResult res;
    int ok = 0;
    txphmd("w", kU, "r", opt, "sso", ',', {3, 4, 2, 1, 1, 1, 1}, res, ok, err);
    fio::close(kU);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(krtest::read_file("w.txt"),
              " \n ! (The next array is shown as 2 matrices - each of size 3x4.)\n \n \n 3,4,2, real spreadsheet;\n \n");
  }
  // "sse" writes no information line; a header gives a second line.
  open_text("w.txt", "replace");
  HmdOptions opt;
  HmdResult res;
  int ok = 0;
  txphmd("w", kU, "r", opt, "sse", ',', {3, 4, 1, 1, 1, 1, 1}, res, ok, err);
  // Set after the first call, so the header belongs to the second call alone. Both calls write to
  // the same open file, and one comparison covers their joint output.
  opt.header = "ABCD";
  opt.long_name = "the long name";
  txphmd("w", kU, "i", opt, "row", ',', {3, 4, 1, 1, 1, 1, 1}, res, ok, err);
  fio::close(kU);
  EXPECT_EQ(krtest::read_file("w.txt"), " \n ! (Entries are written one \"row\" at a time - maximum of 5 per line.)\n"
                                        " \n 3 4  integer row_order header \"ABCD\" longname\n"
                                        " \"the long name\" ;\n \n");
  // One argument is wrong at a time: "x" as the action with the valid type "r", then the valid
  // action "r" with the type "q".
  for (const char* act : {"x", "r"}) {
    err.clear();
    krtest::capture([&] { txphmd(act, kU, act[0] == 'x' ? "r" : "q", opt, "row", ',', {1, 1, 1, 1, 1, 1, 1}, res, ok, err); });
    EXPECT_EQ(err, act[0] == 'x' ? "E-Unexpected ACTTP" : "E-Unexpected RQDTP");
  }
}

TEST_F(TxHmd, ValueLinesAndLabels) {
  // -0.00390625 is -2^-8 and 134217728 is 2^27, both exact in a float, so their printed digits
  // carry no rounding. They are also small and large enough to be written with an exponent, unlike
  // 12.345678.
  const std::vector<float> a = {1.0f, 12.345678f, -0.00390625f, 134217728.0f, 0.0f, 0.5f};
  const std::vector<std::string> stnm = {"REG", "COM"};
  // Gives the position in stel, counted from 1, where the names of each set begin: set 1 starts at
  // "north" and set 2 at "food". Row element 2 of set 1 is therefore "south".
  const std::vector<int> elad = {1, 3};
  const std::vector<std::string> stel = {"north", "south", "food", "mfg", "svc", "oth", "x5"};
  SetTable sets;
  sets.stnm = stnm;
  sets.stelst = "kk";
  sets.elad = elad;
  sets.stel = stel;
  open_text("v.txt", "replace");
  RunLabels none;
  kroare('f', kU, a, 1, 6, 1, none, sets, err);
  RunLabels rl;
  rl.labels = 1;
  rl.usenames = 1;
  rl.colcode = 'c';
  rl.rowcode = 'r';
  rl.rowset = 1;
  rl.rowpos = 2;
  rl.colset = 2;
  // With labels, four reals go on a line instead of five, so the fifth value gets its own line
  // under a second column label line. The row label stands on the first value line alone.
  kroare('f', kU, a, 1, 5, 1, rl, sets, err);
  const std::vector<int> iv = {1, -22, 333, 4444, 55555, 6};
  kroaie('f', kU, iv, 1, 6, 1, none, sets, err);
  // With "uu" in place of "kk" the names are not used: the row label becomes the number 2 and no
  // column label line is written.
  sets.stelst = "uu";
  kroaie('f', kU, iv, 1, 2, 1, rl, sets, err);
  int ok = 0;
  // Starts at value 2 and takes three values two apart, that is -22, 4444 and 6: the second row of
  // a 2x3 matrix stored by columns.
  txwiss(kU, iv, 2, 3, 2, 80, ';', ok, err);
  fio::close(kU);
  EXPECT_EQ(err, "");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(krtest::read_file("v.txt"),
            "   1.0000000       12.345678     -3.90625000E-03  1.34217728E+08   0.0000000\n"
            "  0.50000000\n"
            " \n"
            " !%c= food           mfg             svc             oth\n"
            "   1.0000000       12.345678     -3.90625000E-03  1.34217728E+08 !%r=south\n"
            " !%c= x5\n"
            "   0.0000000\n"
            "           1        -22        333       4444      55555\n"
            "           6\n"
            "               1         -22  !%r=2\n"
            "        -22;      4444;         6;\n");
}

TEST_F(TxHmd, SectionText) {
  std::string t;
  int len = 0;
  // A start and a count become a range: 1 and 3 give "1-3", while a count of 1 gives the start
  // alone. The negative start -1 is written as "%1" and its count 5 does not appear.
  const std::vector<int> starts = {1, 2, -1}, n = {3, 1, 5};
  krcpsz(3, starts, n, t, len, err);
  EXPECT_EQ(t, "(1-3, 2, %1)");
  EXPECT_EQ(len, 12);
}
