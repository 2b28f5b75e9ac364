/*
 * Drives the table of unit numbers through krunit and kruni2, then the file notices that kriefn
 * writes. Both table routines take an action word and the unit by reference, so one argument can
 * carry the request in and the answer out; small helpers wrap this. The exact unit numbers
 * expected depend on each test beginning with a fresh table. Captured output shows which errors
 * also print the fatal notice.
 */
#include <string>

#include "kr_test.h"
#include "services/fio.h"
#include "services/units.h"

using krtest::RunTest;
using services::kriefn;
using services::kruni2;
using services::krunit;

namespace {

const char* const kNotice = "A fatal error has occurred while running this program.";

int take(std::string& err, const std::string& desc = "      ") {
  int unit = 0;
  std::string d = desc;
  kruni2("new", unit, d, err);
  return unit;
}

std::string desc_of(int unit) {
  // The answer is written over these six blanks. The error text is dropped, so a failed call shows
  // only as an unexpected description.
  std::string d(6, ' '), err;
  kruni2("desc", unit, d, err);
  return d;
}

int width_of(int unit) {
  std::string err;
  // The "width" action puts the record width in place of the unit number. The parameter is a copy,
  // so the caller's own number survives.
  krunit("width", unit, err);
  return unit;
}

}  // namespace

TEST_F(RunTest, UnitsAreHandedOutLowestFreeFirst) {
  std::string err;
  EXPECT_EQ(take(err, "BCVUN "), 51);
  EXPECT_EQ(take(err, "AXTUN "), 52);
  int u = 0;
  krunit("new", u, err);
  EXPECT_EQ(u, 53);
  EXPECT_EQ(desc_of(51), "BCVUN ");
  EXPECT_EQ(desc_of(52), "AXTUN ");
  EXPECT_EQ(desc_of(53), "      ");  // krunit hands out blank descriptions
  EXPECT_EQ(width_of(52), 80);

  u = 51;
  krunit("end", u, err);
  // Unit 51 is free again and lower than the unused 54, so it goes out first, with the new
  // description in place of BCVUN.
  EXPECT_EQ(take(err, "LOGUN "), 51);
  EXPECT_EQ(desc_of(51), "LOGUN ");
  EXPECT_EQ(take(err), 54);
  EXPECT_EQ(err, "");
}

TEST_F(RunTest, TheTwoHundredFortyFirstRequestFails) {
  std::string err;
  // The table holds units 51 to 290: the last pass has i = 239 and gets 51 + 239 = 290.
  for (int i = 0; i < 240; ++i) ASSERT_EQ(take(err), 51 + i);
  ASSERT_EQ(err, "");
  int u = -7;
  std::string out = krtest::capture([&] { krunit("new", u, err); });
  EXPECT_EQ(err, "E - No unit numbers left");
  // A failed "new" leaves the caller's variable as it was. Both routine names are in the output
  // because krunit passes the request on to kruni2 and each reports the error on the way back.
  EXPECT_EQ(u, -7);
  EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRUNI2)"), std::string::npos);
  EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRUNIT)"), std::string::npos);
  EXPECT_EQ(out.find(kNotice), std::string::npos);

  // A released unit is handed out again.
  err.clear();
  u = 200;
  krunit("end", u, err);
  EXPECT_EQ(take(err), 200);
}

TEST_F(RunTest, WidthActionsSetAndReadTheRecordWidth) {
  struct Case {
    const char* action;
    int width;
  };
  // Widths stop at 999: 1000 becomes 999, and so does a number too large for an int, without an
  // error. Blanks after the digits are accepted.
  const Case cases[] = {{"w512", 512}, {"w612  ", 612}, {"w999", 999}, {"w1000", 999},
                        {"w1500", 999}, {"w99999999999999", 999}, {"w7", 7}};
  std::string err;
  int unit = take(err);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    int u = unit;
    krunit(c.action, u, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(u, unit);
    EXPECT_EQ(width_of(unit), c.width);
  }
  // "new" sets the width back to 80; "end" and "begin" keep descriptions
  // and widths until the slot is handed out again.
  int u = unit;
  krunit("w300", u, err);
  krunit("end", u, err);
  EXPECT_EQ(width_of(unit), 300);
  krunit("begin", u, err);
  EXPECT_EQ(width_of(unit), 300);
  EXPECT_EQ(take(err), unit);
  EXPECT_EQ(width_of(unit), 80);
}

TEST_F(RunTest, BadActionsAndUnitsAreRefused) {
  struct Case {
    const char* action;
    int unit;
    const char* err;
    bool notice;
  };
  // Units 50 and 291 lie just outside the range 51 to 290. The width in "w80" is good, so only
  // unit 0 can be the cause there. Action words are case-sensitive, which is why "NEW" fails.
  const Case cases[] = {
      {"w?", 51, "E - bad KRUNIT action (w?)", true},
      {"wide", 51, "E-Character is not a digit", true},
      {"w", 51, "E-Character is not a digit", true},
      {"NEW", 51, "E - Unexpected Action - NEW", false},
      {"close", 51, "E - Unexpected Action - close", false},
      {"end", 50, "E - LUNIT does not exist", false},
      {"width", 291, "E - LUNIT does not exist", false},
      {"w80", 0, "E - LUNIT does not exist", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    std::string err;
    int u = c.unit;
    std::string out = krtest::capture([&] { krunit(c.action, u, err); });
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(out.find(kNotice) != std::string::npos, c.notice);
    EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRUNIT)"), std::string::npos);
  }
}

TEST_F(RunTest, KrunitRefusesTheTableOnlyActions) {
  for (const char* action : {"desc", "tempcopy", "nottempc", "tempc?"}) {
    SCOPED_TRACE(action);
    std::string err;
    int u = 51;
    std::string out = krtest::capture([&] { krunit(action, u, err); });
    EXPECT_EQ(err, std::string("E-Unexpected ACTION:") + action);
    EXPECT_NE(out.find(kNotice), std::string::npos);
  }
}

TEST_F(RunTest, TemporaryCopyMarkFollowsTheSlot) {
  std::string err;
  int unit = take(err, "HAUN  ");
  // The mark comes back through the text argument, so one character is enough here where a
  // description needs six.
  auto mark = [&](int u) {
    std::string m(1, ' ');
    kruni2("tempc?", u, m, err);
    return m;
  };
  EXPECT_EQ(mark(unit), "n");
  std::string d(6, ' ');
  int u = unit;
  kruni2("tempcopy", u, d, err);
  EXPECT_EQ(mark(unit), "y");
  kruni2("nottempc", u, d, err);
  EXPECT_EQ(mark(unit), "n");
  ASSERT_EQ(err, "");

  // After "end" the mark is "?", which "tempc?" reports as an internal error.
  krunit("end", u, err);
  std::string m(1, ' ');
  std::string out = krtest::capture([&] { kruni2("tempc?", u, m, err); });
  EXPECT_EQ(err, "E-Unexpected value \"?\" in IsTempCopyOpen array");
  EXPECT_NE(out.find(" KRUNI2. ACTION=tempc?. UNIT=    51. UNDESC=HAUN\n"), std::string::npos);
  EXPECT_NE(out.find(kNotice), std::string::npos);

  // "end" of a unit never handed out succeeds, with the same result.
  err.clear();
  u = 290;
  krunit("end", u, err);
  EXPECT_EQ(err, "");
  krtest::capture([&] { kruni2("tempc?", u, m, err); });
  EXPECT_EQ(err, "E-Unexpected value \"?\" in IsTempCopyOpen array");
}

class KriefnTest : public RunTest {
 protected:
  krtest::TempDir dir;
  int unit = 0;
  // Each call overwrites unit and leaves the earlier file open, so a test that still needs the
  // earlier number must save it first.
  void open_named(const std::string& name) { krtest::open_on_new_unit(unit, name, "new"); }
};

TEST_F(KriefnTest, ShortNamesTakeOneLineLongNamesTwo) {
  const std::string name20 = "abcdefghijklmnop.har";
  open_named(name20);
  std::string err;
  std::string out = krtest::capture([&] { kriefn(0, unit, "Opened new file", err); });
  EXPECT_EQ(out, " (Opened new file 'abcdefghijklmnop.har'.)\n");

  const std::string name60 = std::string(56, 'x') + ".har";
  int first = unit;
  open_named(name60);
  // On one line this notice would take 2 + 15 + 2 + 60 + 3 = 82 characters; the name goes on a
  // line of its own instead.
  out = krtest::capture([&] { kriefn(0, unit, "Opened new file", err); });
  EXPECT_EQ(out, " (Opened new file\n  '" + name60 + "'.)\n");
  EXPECT_EQ(err, "");

  // To a text unit the lines are comment lines, and the two extra
  // characters count towards the one-line limit.
  out = krtest::capture([&] { kriefn(first, unit, "Opened new file", err); });
  EXPECT_EQ(out, "");
  out = krtest::capture([&] { kriefn(first, first, "Headers above are on file", err); });
  services::fio::close(first);
  EXPECT_EQ(krtest::read_file(name20), " ! (Opened new file\n ! '" + name60 +
                                           "'.)\n ! (Headers above are on file 'abcdefghijklmnop.har'.)\n");
  EXPECT_EQ(err, "");
}

TEST_F(KriefnTest, LongNameWrapsAtTheTerminal) {
  const std::string name = std::string(100, 'n') + ".dat";
  open_named(name);
  std::string err;
  std::string out = krtest::capture([&] { kriefn(0, unit, "Output has also been written to log file", err); });
  auto lines = krtest::lines(out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " (Output has also been written to log file");
  EXPECT_EQ(lines[1].size(), 80u);
  // The name line is 3 + 104 + 3 = 110 characters long. The first 80 fill lines[1]; the other 30
  // follow on lines[2] after one blank, which substr(1) drops before the pieces are joined.
  EXPECT_EQ(lines[1] + lines[2].substr(1), "  '" + name + "'.)");

  // With an error pending the formatter is not used: the second line is
  // written whole and err is kept.
  err = "E-Earlier failure";
  out = krtest::capture([&] { kriefn(0, unit, "Output has also been written to log file", err); });
  EXPECT_EQ(krtest::lines(out).size(), 2u);
  EXPECT_EQ(err, "E-Earlier failure");
}

TEST_F(RunTest, KriefnOnAUnitWithoutAFile) {
  std::string err;
  std::string out = krtest::capture([&] { kriefn(0, 77, "Opened new file", err); });
  EXPECT_EQ(err, "E-INQUIRE ERROR");
  auto lines = krtest::lines(out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "  ");
  EXPECT_EQ(lines[1], "    ** INQUIRE ERROR on unit number     77.");
  EXPECT_EQ(lines[2], "       (IOSTAT value is   1001.)");
  EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRIEFN)"), std::string::npos);

  // With an error already pending, the same failed inquiry prints nothing and keeps the earlier
  // text, so the first cause is not hidden.
  err = "E-Pending";
  out = krtest::capture([&] { kriefn(0, 77, "Opened new file", err); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "E-Pending");
}
