/*
 * Checks the date, time and elapsed-time services. Results read from the system clock are matched
 * by pattern or against times taken around the call, while krcpu_at is given its moment as
 * arguments, so midnight and new year can be tried with fixed numbers. The elapsed clock measures
 * from the start day and year kept in krruni, so a test sets those words before it takes a
 * reading.
 */
#include <ctime>
#include <regex>
#include <string>

#include "kr_test.h"
#include "services/clock.h"
#include "services/settings.h"

using namespace services;
using krtest::RunTest;

TEST_F(RunTest, DateAndTimeFromLocalTime) {
  std::time_t before = std::time(nullptr);
  std::string date, time, err;
  krdate(date, err);
  krtime(time);
  std::time_t after = std::time(nullptr);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(std::regex_match(date, std::regex("[0-3][0-9]-(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)-[0-9]{4}")))
      << date;
  EXPECT_TRUE(std::regex_match(time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << time;
  // The year is the four-digit local year (either side of a new year).
  std::tm a{}, b{};
  localtime_r(&before, &a);
  localtime_r(&after, &b);
  const std::string year = date.substr(7);
  EXPECT_TRUE(year == std::to_string(a.tm_year + 1900) || year == std::to_string(b.tm_year + 1900)) << date;
}

TEST_F(RunTest, TimeAndDateText) {
  std::string text(40, '#'), err;
  krtdc(text, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(text.size(), 40u);
  // "at " with 8 characters and " on " with 11 make 26, so 14 blanks fill the field of 40.
  EXPECT_TRUE(std::regex_match(text, std::regex("at [0-9:]{8} on [0-9]{2}-[A-Z]{3}-[0-9]{4} {14}"))) << text;

  struct Case {
    std::size_t len;
    const char* err;
  };
  // 25 characters cannot hold the 26 of the text; 30 and 39 could, but get the other error because
  // the length is not 40.
  for (const Case& c : {Case{30, "E-LEN(TMDATE) problem"}, Case{39, "E-LEN(TMDATE) problem"},
                        Case{20, "E-TMDATE too short"}, Case{25, "E-TMDATE too short"}}) {
    std::string t(c.len, ' '), e;
    std::string out = krtest::capture([&] { krtdc(t, e); });
    EXPECT_EQ(e, c.err) << c.len;
    EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRTDC )"), std::string::npos) << out;
  }
}

TEST_F(RunTest, MonthNamesAndNumbers) {
  const char* names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int m = 1; m <= 12; ++m) {
    std::string num = (m < 10 ? "0" : "") + std::to_string(m), name, err;
    krmnth(num, name, err);
    EXPECT_EQ(name, names[m - 1]);
    EXPECT_EQ(err, "");
    int back = -1, found = -1;
    krcmn(name, back, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(back, m);
  }
  for (const char* bad : {"13", "00", "1 ", "ab"}) {
    std::string name, err;
    std::string out = krtest::capture([&] { krmnth(bad, name, err); });
    EXPECT_EQ(name, "???");
    EXPECT_EQ(err, "E-Unexpected MM") << bad;
  }
  // With an error pending the text is "???" and the error stays as it was.
  std::string name, err = "E-Earlier";
  krmnth("13", name, err);
  EXPECT_EQ(err, "E-Earlier");

  // krcmn matches the three capital letters exactly and leaves number alone when it finds nothing,
  // so a caller must look at found first.
  for (const char* bad : {"jan", "Jan", "JANUARY", "XYZ", ""}) {
    int number = 42, found = -1;
    krcmn(bad, number, found);
    EXPECT_EQ(found, 0) << bad;
    EXPECT_EQ(number, 42) << bad;
  }
}

TEST_F(RunTest, DayAndYearNumbers) {
  struct Case {
    int month, day, year, want;
  };
  // 1 March is day 31 + 29 + 1 = 61 in the leap year 2004 and 60 in 2003; months 0 and 13 give 0.
  for (const Case& c : {Case{3, 1, 2004, 61}, Case{3, 1, 2003, 60}, Case{1, 1, 1999, 1}, Case{1, 3, 2004, 3},
                        Case{2, 29, 2004, 60}, Case{12, 31, 2004, 366}, Case{12, 31, 2003, 365},
                        Case{3, 1, 4, 61}, Case{13, 1, 2004, 0}, Case{0, 1, 2004, 0}}) {
    EXPECT_EQ(krdno(c.month, c.day, c.year), c.want) << c.month << "/" << c.day << "/" << c.year;
  }
  // Two-digit years split at 90: 89 becomes 2089 and 90 becomes 1990.
  EXPECT_EQ(kryno(89), 2089);
  EXPECT_EQ(kryno(90), 1990);
  EXPECT_EQ(kryno(0), 2000);
  EXPECT_EQ(kryno(99), 1999);
}

TEST_F(RunTest, ElapsedClockAcrossMidnightAndNewYear) {
  // The run started on 31 December 2003 (day 365).
  krruni.word(kRuniStartDay) = 365;
  krruni.word(kRuniStartYear) = 2003;
  std::string err;
  float start = 0, later = 0;
  // The time of day is in hundredths of a second. 23:59:00 is 86340 s into the start day and
  // 00:01:00 on the next day is 86400 + 60, which makes 120 s between them.
  krcpu_at(12, 31, 3, (23 * 3600 + 59 * 60) * 100LL, start, err);
  krcpu_at(1, 1, 4, 60 * 100LL, later, err);
  EXPECT_EQ(err, "");
  EXPECT_NEAR(later - start, 120.0f, 0.5f);
  EXPECT_EQ(krclck.read, 1);

  // A leap start year adds its extra day.
  krruni.word(kRuniStartDay) = 366;
  krruni.word(kRuniStartYear) = 2004;
  // 1 January 2005 lies 1 + 366 - 366 = 1 day after the start; counting 365 days for 2004 would
  // give 0.
  krcpu_at(1, 1, 5, 0, later, err);
  EXPECT_FLOAT_EQ(later, 86400.0f);

  // One new year may lie between start and reading; 2006 is two years after 2004 and is refused.
  std::string out = krtest::capture([&] { krcpu_at(1, 1, 6, 0, later, err); });
  EXPECT_EQ(err, "E-Gap too long");
  EXPECT_NE(out.find("KRCPU"), std::string::npos);
}

TEST_F(RunTest, ElapsedClockOfNow) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  krruni.word(kRuniStartDay) = krdno(tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  krruni.word(kRuniStartYear) = tm.tm_year + 1900;
  std::string err;
  float s = -1;
  krcpu(s, err);
  // A reading at most one day past the start (the test may cross midnight).
  EXPECT_EQ(err, "");
  EXPECT_GE(s, 0.0f);
  EXPECT_LT(s, 2 * 86400.0f);
}

TEST_F(RunTest, RandomPairWithinBounds) {
  krsrnd(0, 1);
  for (int k = 0; k < 1000; ++k) {
    // A draw equal to either bound is accepted.
    const float r = krrand(2.0f, 5.0f);
    EXPECT_GE(r, 2.0f);
    EXPECT_LE(r, 5.0f);
  }
}
