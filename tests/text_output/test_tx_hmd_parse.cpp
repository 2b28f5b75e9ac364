// The "how much data" parser: every syntax message, the reminder of the
// form, recovery and batch runs, and lines written then read back.
#include <string>
#include <vector>

#include "kr_test.h"
#include "ha_text_util.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/settings.h"
#include "text_output/tx_hmd.h"

using namespace text_output;
namespace fio = services::fio;

namespace {

// Feeds short texts to the parser of the size, type and order information and checks what it
// returns and what it says at the terminal. The fixture's parse writes a text to a file, runs
// txhmdf on unit 66 and leaves the result in p, the captured output in out and any error in err,
// which the tests then inspect. Later tests go through txphmd, writing a line and reading it back,
// or comparing the sizes found with those expected. How a fault shows depends on the recovery mode
// set by krsrec, so tests that expect faults set it first.
constexpr int kU = 66;

// A faulty text, the type expected and the message it gives.
struct MessageCase {
  std::string text;
  char type;
  std::string message;
};

class HmdParser : public txtest::TextFileTest<kU> {
 protected:
  HmdParse p;
  std::string out;
  // Parses text as the first lines of a file; chktype 0 returns the type.
  void parse(const std::string& text, char type, int chktype = 1) {
    krtest::write_file("h.txt", text);
    open_text("h.txt", "old");
    // Starts from a fresh result so that nothing from an earlier text can satisfy a check. The
    // type goes in as the expected one, and with chktype 0 it is replaced by the type found.
    p = HmdParse{};
    p.type = type;
    err.clear();
    out = krtest::capture([&] { txhmdf(kU, chktype, p, err); });
    fio::close(kU);
  }
};

}  // namespace

TEST_F(HmdParser, EverySyntaxMessage) {
  // Recovery mode makes a fault a report with good set to 0 and err left empty. Outside it the
  // same fault would fill err and break the checks on err below.
  services::krsrec(1);
  // The expected type agrees with each text, so the syntax fault is what gets reported and not a
  // type mismatch. 4294967296 is 2^32, too large for a 32-bit integer, and is treated as an
  // unknown word instead of wrapping to 0. "realistic" shows that a keyword must match as a whole,
  // not just by its first letters.
  const MessageCase cases[] = {
      {"3 header abc ;\n", 'r', "was expecting \""},
      {"3 header \"abc\n", 'r', "was expecting closing \""},
      {"3 header \"\n", 'r', "was expecting closing \""},
      {"3 header \"\" ;\n", 'r', "did not expect two adjacent \""},
      {"3 header \"abcde\" ;\n", 'r', "found header name with more than 4 characters"},
      {"3 longname \"" + std::string(71, 'L') + "\" ;\n", 'r', "found a long name with more than 70 characters"},
      {"3 strings size 4 ;\n", 'c', "expecting 'length'"},
      {"3 strings length x ;\n", 'c', "expecting integer to indicate length of each string"},
      {"3 strings length 99999999999 ;\n", 'c', "expecting integer to indicate length of each string"},
      {"3 real strings length 4 ;\n", 'r', "Type already specified in character case"},
      {"strings length 4 ;\n", 'c', "no sizes were specified"},
      {"3 4 strings length 4 ;\n", 'c', "more than one size was given before the word 'strings'"},
      {"3 row_order 4 ;\n", 'r', "found an integer after one of order, type etc was specified"},
      {"3 header \"h\" 4 ;\n", 'r', "found an integer after one of order, type etc was specified"},
      {"1 2 3 4 5 6 7 8 ;\n", 'r', "found more than 7 sizes"},
      {"3 real integer ;\n", 'r', "type was specified twice"},
      {"3 col_order spreadsheet ;\n", 'r', "order found specified twice"},
      {";\n", 'r', "no sizes were specified"},
      {"2 3 4 integer ;\n", 'i', "more than 2 sizes were specified for integer data"},
      {"3 coefficient ;\n", 'r', "no coefficient name was specified"},
      {"3 realistic ;\n", 'r', "encoutered unexpected word 'realistic'"},
      {"3 4294967296 ;\n", 'r', "encoutered unexpected word '4294967296'"},
  };
  for (const MessageCase& c : cases) {
    parse(c.text, c.type);
    EXPECT_EQ(p.good, 0) << c.text;
    EXPECT_EQ(err, "") << c.text;
    // A fault overwrites the order even where a valid one was read before it, as in "3 row_order 4
    // ;".
    EXPECT_EQ(p.order, "xxx");
    // The introducing line before the message and the full stop and newline after it are part of
    // the match, so a longer or shorter message would not pass.
    EXPECT_TRUE(krtest::has(out, "  When reading \"amount of data\" information from a text file,\n   " + c.message + ".\n"))
        << c.text << "\n" << out;
    EXPECT_TRUE(krtest::has(out, "In all cases a semicolon")) << c.text;  // the reminder
  }
}

TEST_F(HmdParser, FailuresWithoutTheReminder) {
  services::krsrec(1);
  // These faults print their message without the description of the expected form. They are a type
  // that differs from the one wanted, a file that ends before the semicolon, faulty brackets after
  // a coefficient name, and a line of 501 characters, one over the limit.
  const MessageCase cases[] = {
      {"3 4 ;\n", 'i', "Expected integer data but found real data on the file."},
      {"3 strings length 4 ;\n", 'r', "Expected real data but found character data on the file."},
      {"3 4\n", 'r', "End of file reached unexpectedly while reading data from a text file."},
      {"3 coefficient X ( REG ;\n", 'r', " Expecting closing )"},
      {"3 coefficient X () ;\n", 'r', " Did not expect adjacent brackets ()"},
      {std::string(501, '1') + "\n", 'r', "above line from the file has more than 500 characters."},
  };
  for (const MessageCase& c : cases) {
    parse(c.text, c.type);
    EXPECT_EQ(p.good, 0) << c.text;
    EXPECT_TRUE(krtest::has(out, c.message)) << c.text << "\n" << out;
    EXPECT_FALSE(krtest::has(out, "In all cases a semicolon")) << c.text;
    EXPECT_TRUE(krtest::has(out, "Line:")) << c.text << out;
  }
  // A comment does not count towards the 500 characters.
  parse("3 ;" + std::string(497, ' ') + "! " + std::string(100, 'c') + "\n", 'r');
  // The part before the "!" is 3 + 497 = 500 characters, exactly the limit, although the whole
  // line has 602.
  EXPECT_EQ(p.good, 1);
}

TEST_F(HmdParser, ReminderAndBatchRun) {
  services::krsrec(1);
  // The expected type picks the reminder: 'c' brings the form for strings, while 'r' below brings
  // the one for real or integer data. The reminder comes first, then the message, then the faulty
  // line.
  parse("3 zz ;\n", 'c');
  // At the terminal every line starts with a blank column.
  EXPECT_EQ(out,
            "  For character string data, the expected format is\n"
            "    <n1>  strings length <n2>  <header> <longname> ;\n"
            "        where <n1> and <n2> are positive integers specifying respectively\n"
            "      the number of strings and the length of each string.\n"
            "   <header> and <longname> are optional.\n"
            "  They take the form HEADER \"....\" and LONGNAME \".....\" respectively.\n"
            "  In all cases a semicolon ';' is required at the end.\n"
            "  Detailed syntax and examples are in KRD-4, Chapter 6.\n"
            "  \n"
            "   When reading \"amount of data\" information from a text file,\n"
            "   encoutered unexpected word 'zz'.\n"
            " Line: 3 zz ;\n"
            "  \n");
  parse("3 zz ;\n", 'r');
  EXPECT_TRUE(krtest::has(out, " For real or integer data, the expected format is\n"));
  EXPECT_FALSE(krtest::has(out, "character string data"));
  // Not in recovery mode a fault is an error.
  services::krsrec(0);
  parse("3 zz ;\n", 'r');
  EXPECT_EQ(err, "E-Unexpected input in non-recovery mode");
  // Without the type check the type found is returned, and "x" after a fault.
  services::krsrec(1);
  // The type passed in is 'r' but the text says integer. With the check off this is no mismatch,
  // and p.type comes back as 'i'.
  parse("4 integer ;\n", 'r', 0);
  EXPECT_EQ(p.type, 'i');
  // The type was already read as integer when "zz" is met, yet the caller gets 'x', so a type from
  // a faulty line cannot be mistaken for a valid one.
  parse("4 integer zz ;\n", 'r', 0);
  EXPECT_EQ(p.type, 'x');
}

TEST_F(HmdParser, HeaderLongNameAndCoefficient) {
  // A single "!" starts a comment, so inside quotes it is doubled: "AB!!" is read as "AB!" and
  // padded to four characters, and "a!!b" as "a!b". The order word may come last, after the names
  // and the coefficient.
  parse("3 4 real header \"AB!!\" longname \"a!!b\" coefficient VAL (REG,COM) row_order ;\n", 'r');
  EXPECT_EQ(p.good, 1) << out;
  EXPECT_EQ(p.hdrgiv, 1);
  EXPECT_EQ(p.lngiv, 1);
  EXPECT_EQ(p.header, "AB! ");
  EXPECT_EQ(kr::rtrim(p.long_name), "a!b");
  EXPECT_EQ(p.coefgiv, 1);
  EXPECT_EQ(kr::rtrim(p.coefnm), "VAL");
  EXPECT_TRUE(krtest::has(out, " Coefficient = VAL (REG,COM).")) << out;
  parse("3 ;\n", 'r');
  EXPECT_EQ(p.hdrgiv + p.lngiv + p.coefgiv, 0);
}

TEST_F(HmdParser, WrittenThenReadBack) {
  // With one dimension no order word is written, since the order makes no difference. In the last
  // case the "!" is doubled and the double quotes around hi become single ones, because a double
  // quote would end the long name when it is read back.
  struct Case {
    Dims7 sizes;
    std::string rqdtp, order;
    std::string header, long_name;
    std::string written;  // the file as written
  } cases[] = {
      {{5, 1, 1, 1, 1, 1, 1}, "r", "row", "", "", " \n \n 5  real ;\n \n"},
      {{3, 4, 1, 1, 1, 1, 1}, "r", "sso", "", "", " \n \n 3,4, real spreadsheet;\n \n"},
      {{2, 3, 1, 1, 1, 1, 1}, "i", "col", "", "",
       " \n ! (Entries are written one \"column\" at a time - maximum of 5 per line.)\n \n \n"
       " 2 3  integer col_order;\n \n"},
      {{5, 1, 1, 1, 1, 1, 1}, "r", "row", "H!", "say \"hi\"! now", " \n 5  real  header \"H!!\" longname\n"
                                                                   " \"say 'hi'!! now\" ;\n \n"},
  };
  for (const Case& c : cases) {
    open_text("w.txt", "replace");
    HmdOptions opt;
    opt.header = c.header;
    opt.long_name = c.long_name;
    HmdResult res;
    int ok = 0;
    err.clear();
    txphmd("w", kU, c.rqdtp, opt, c.order, ',', c.sizes, res, ok, err);
    fio::close(kU);
    EXPECT_EQ(err, "");
    EXPECT_EQ(krtest::read_file("w.txt"), c.written);
    // The file must be closed after writing and opened again as "old", so that reading starts at
    // its first line.
    open_text("w.txt", "old");
    HmdParse back;
    // The parser is told to expect the type that was just written, so its type check passes.
    back.type = c.rqdtp[0];
    out = krtest::capture([&] { txhmdf(kU, 1, back, err); });
    fio::close(kU);
    EXPECT_EQ(back.good, 1) << out;
    EXPECT_EQ(back.lnsz, c.sizes);
    // A one-dimensional line carries no order word unless it is a spreadsheet, so the reader falls
    // back to "row". For 2x3 written as "col", lndim is 2 and "col" must come back.
    EXPECT_EQ(back.order, c.order == "sso" ? "sso" : back.lndim > 1 ? c.order : "row");
    if (!c.header.empty()) {
      EXPECT_EQ(back.header, "H!  ");
      // The long name does not return unchanged: the "!" survives the round trip, but the double
      // quotes stay single.
      EXPECT_EQ(kr::rtrim(back.long_name), "say 'hi'! now");
    }
  }
}

TEST_F(HmdParser, ReadingChecksTheSizes) {
  services::krsrec(1);
  // Sizes of 1 are ignored in the comparison: "3 1 4" is accepted for an expected 3x4, with exact
  // set to 0 to show that the lists differ. 3x5 is refused, and so are a file without information
  // and one with a faulty line.
  struct Case {
    std::string text;
    Dims7 expected;
    int ok, exact;
    std::string said;
  } cases[] = {
      {"3 4 ;\n", {3, 4, 1, 1, 1, 1, 1}, 1, 1, ""},
      {"3 1 4 ;\n", {3, 4, 1, 1, 1, 1, 1}, 1, 0, ""},
      {"3 5 ;\n", {3, 4, 1, 1, 1, 1, 1}, 0, 0, "Expecting data of size 3x4 but found data of size 3x5 on the file."},
      {"! only a comment\n", {3, 4, 1, 1, 1, 1, 1}, 0, 0, "There is no \"how much data\" information on the file."},
      {"3 4 zz ;\n", {3, 4, 1, 1, 1, 1, 1}, 0, 0, "encoutered unexpected word 'zz'"},
  };
  for (const Case& c : cases) {
    krtest::write_file("r.txt", c.text);
    open_text("r.txt", "old");
    HmdOptions opt;
    HmdResult res;
    // Starts at a value that is neither of the expected results, so a call that left ok unset
    // would be noticed.
    int ok = -1;
    err.clear();
    out = krtest::capture([&] { txphmd("r", kU, "r", opt, "row", ',', c.expected, res, ok, err); });
    fio::close(kU);
    // In recovery mode a refusal is reported through ok and the printed message, and err stays
    // empty.
    EXPECT_EQ(err, "");
    EXPECT_EQ(ok, c.ok) << c.text << out;
    // The value of exact is compared only when the sizes were accepted.
    if (c.ok) {
      EXPECT_EQ(res.exact, c.exact) << c.text;
    }
    EXPECT_TRUE(krtest::has(out, c.said)) << c.text << out;
  }
  // At the terminal the user is only told which array is expected.
  HmdOptions opt;
  HmdResult res;
  int ok = 0;
  // Unit 0 is the terminal, so nothing is parsed and ok is 1 at once. The sizes are shown without
  // their ones: {3, 1, 4} appears as 3x4.
  out = krtest::capture([&] { txphmd("r", 0, "r", opt, "row", ',', {3, 1, 4, 1, 1, 1, 1}, res, ok, err); });
  EXPECT_EQ(out, "  \n  Expecting input of an array of size 3x4\n");
  EXPECT_EQ(ok, 1);
}
