/*
 * Exercises the small text and number routines: parsing integers and reals, writing a real into a
 * field, swapping case, removing quotes, searching, adding up and building element arguments. Many
 * of them fill strings whose length the caller has set, so the checks compare whole fields, blanks
 * included. Outputs start with odd values such as -99 or '#', which shows whether a routine wrote
 * them or left them alone. A text that is simply not a number gives valid = 0 without an error,
 * while misuse or a value that cannot be read sets an error.
 */
#include <array>
#include <string>

#include "kr_test.h"
#include "services/arith.h"
#include "services/conversions.h"
#include "services/strings.h"

using namespace services;
using krtest::RunTest;

namespace {

// The value counts only where valid is 1; in the other cases the tests expect their own -99 to be
// still there.
struct IntCase {
  const char* text;
  int valid;
  int value;
};

}  // namespace

TEST_F(RunTest, IntegerTextsUnsignedAndSigned) {
  // krctip: digits only; krctai: an optional leading "-". Values outside
  // -2147483647..2147483647 are not valid.
  const IntCase unsigned_cases[] = {
      {"0042", 1, 42},        {"7   ", 1, 7},       {"4 2", 0, 0},         {" 42", 0, 0},
      {"+42", 0, 0},          {"-1", 0, 0},         {"    ", 0, 0},        {"", 0, 0},
      {"2147483647", 1, 2147483647}, {"2147483648", 0, 0}, {"99999999999999999999", 0, 0},
      {"00000000000000000000012", 1, 12},
  };
  // Trailing blanks are allowed, leading or inner ones are not. The limit is on the value, not on
  // the number of digits: 23 digits that make 12 are valid, while 2147483648 is one too large.
  for (const auto& c : unsigned_cases) {
    std::string err;
    int valid = -1, value = -99;
    krctip(c.text, valid, value, err);
    EXPECT_EQ(valid, c.valid) << c.text;
    EXPECT_EQ(value, c.valid ? c.value : -99) << "value untouched when not valid: " << c.text;
    EXPECT_EQ(err, "");
  }
  const IntCase signed_cases[] = {
      {"-7", 1, -7},   {"-", 0, 0},       {"--7", 0, 0},          {"7-", 0, 0},
      {"-0", 1, 0},    {"12", 1, 12},     {"-2147483647", 1, -2147483647},
      {"-2147483648", 0, 0},              {"-99999999999", 0, 0}, {"- 7", 0, 0},
  };
  // -2147483648 would fit an int but lies outside the symmetric range, so it is refused.
  for (const auto& c : signed_cases) {
    std::string err;
    int valid = -1, value = -99;
    krctai(c.text, valid, value, err);
    EXPECT_EQ(valid, c.valid) << c.text;
    EXPECT_EQ(value, c.valid ? c.value : -99) << c.text;
  }
}

TEST_F(RunTest, DigitsOfFixedCount) {
  std::string err;
  int v = -1;
  // Only the first 4 characters are read, so the "xx" after them does not matter.
  krchti("0912xx", 4, v, err);
  EXPECT_EQ(v, 912);
  EXPECT_EQ(err, "");
  krchti("2147483647", 10, v, err);
  EXPECT_EQ(v, 2147483647);

  // Ten nines are all digits but too large for an int; they give the same error as a letter, and
  // the result keeps its old value.
  for (const char* bad : {"1a", "9999999999"}) {
    std::string e;
    int w = -5;
    std::string out = krtest::capture([&] { krchti(bad, int(std::string(bad).size()), w, e); });
    EXPECT_EQ(e, "E-Character is not a digit") << bad;
    EXPECT_EQ(w, -5);
    EXPECT_NE(out.find("internal program error"), std::string::npos) << out;
    EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRCHTI)"), std::string::npos);
  }
  // A count beyond the text is refused, not read past its end.
  std::string e;
  krtest::capture([&] { krchti("12", 5, v, e); });
  EXPECT_EQ(e[0], 'E');
}

TEST_F(RunTest, RealTextSyntaxAndValue) {
  struct Case {
    const char* text;
    int valid;
    float value;
  };
  // D marks an exponent just as E does, and a value too small for a float becomes a valid 0. Forms
  // that the C library's own conversion would read, such as inf, nan and 0x10, are not valid here.
  const Case cases[] = {
      {"1.5", 1, 1.5f},     {"-.5", 1, -0.5f},      {"2E3", 1, 2000.0f},  {"1.5d-3", 1, 1.5e-3f},
      {"+7", 1, 7.0f},      {"3.", 1, 3.0f},        {"1.25e+2  ", 1, 125.0f},
      {"-3.39E38", 1, -3.39e38f},                   {"1E-50", 1, 0.0f},   {"1.2.3", 0, 0},
      {"1E", 0, 0},         {"1.5E3.2", 0, 0},      {"2E3.5", 0, 0},      {"1 5", 0, 0},
      {"+", 0, 0},          {"-", 0, 0},            {"", 0, 0},           {"   ", 0, 0},
      {"1e5e", 0, 0},       {"abc", 0, 0},          {"1+2", 0, 0},        {"1E2+", 0, 0},
      {"inf", 0, 0},        {"nan", 0, 0},          {"0x10", 0, 0},
  };
  for (const auto& c : cases) {
    std::string err;
    int valid = -1;
    float value = -99.0f;
    krchtr(c.text, valid, value, err);
    EXPECT_EQ(valid, c.valid) << c.text;
    EXPECT_EQ(err, "") << c.text;
    if (c.valid) {
      EXPECT_FLOAT_EQ(value, c.value) << c.text;
    } else {
      EXPECT_EQ(value, -99.0f) << c.text;
    }
  }
}

TEST_F(RunTest, RealTextThatCannotBeReadIsConversionError) {
  // Syntax accepted, value not a single-precision real (or no digits at all).
  for (const char* text : {"1E99", "-1E39", "1E99999999999999", ".", "E5", "1.5E+"}) {
    std::string err;
    int valid = -1;
    float value = -99.0f;
    std::string out = krtest::capture([&] { krchtr(text, valid, value, err); });
    EXPECT_EQ(err, "E-Conversion error") << text;
    EXPECT_EQ(valid, 0) << text;
    EXPECT_EQ(value, -99.0f) << text;
    EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRCHTR)"), std::string::npos) << out;
  }
  // The failed read leaves no floating-point flag behind.
  EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), 0);
}

namespace {

// rtoch into a field of len characters (first blanked) gives want.
struct RealField {
  float value;
  int ndec;
  int len;
  const char* want;
};

void expect_real_fields(std::initializer_list<RealField> cases) {
  for (const RealField& c : cases) {
    std::string err;
    // A position that rtoch did not write would keep its '#' and fail the comparison.
    std::string chars(std::size_t(c.len), '#');
    rtoch(c.value, c.ndec, chars, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(chars, c.want) << c.value;
  }
}

}  // namespace

TEST_F(RunTest, RealIntoShortField) {
  // The last position stays blank, so a field of 9 leaves 8 to write in. 123456.00 needs 9, so the
  // value is written as 0.12E+06, which takes exactly 8.
  expect_real_fields({
      {123.456f, 2, 9, "  123.46 "},
      {123456.0f, 2, 9, "0.12E+06 "},
      {0.0f, 2, 9, "    0.00 "},
      {0.0f, 0, 4, " 0. "},
      {-12.5f, 1, 6, "-12.5 "},
      {-123.4f, 1, 6, "-**** "},   // fixed form does not apply: exponent form too wide
      {9.5f, 1, 5, " 9.5 "},
      {1234.5f, 1, 10, "   1234.5 "},
  });
  std::string err, chars(4, ' ');
  // A point and 2 decimals would take all 3 usable positions of this field.
  krtest::capture([&] { rtoch(1.0f, 2, chars, err); });
  EXPECT_EQ(err, "E-NDEC too large");
  err.clear();
  krtest::capture([&] { rtoch(1.0f, -1, chars, err); });
  EXPECT_EQ(err, "E-NDEC too small");
}

// The fixed form ends at 0.95 * 10^(W - ndec - 1) for positive values and
// 0.95 * 10^(W - ndec - 2) for negative ones (W: the field less its last
// position), not at the power of ten; a value that no edit can write keeps
// its sign in front of the asterisks.
TEST_F(RunTest, RealFieldSwitchPointsAndOverflow) {
  // For -1000 in a field of 6, W is 5 and the fixed form ends at 0.95 * 10^(5 - 2 - 2) = 9.5. The
  // exponent form -0.10E+04 needs 9 positions, so the sign and four asterisks are written, without
  // an error.
  expect_real_fields({
      {940000.0f, 2, 10, "940000.00 "},  // W = 9: fixed below 950000
      {960000.0f, 2, 10, " 0.96E+06 "},
      {-94000.0f, 2, 10, "-94000.00 "},  // negatives: fixed below 95000
      {-96000.0f, 2, 10, "-0.96E+05 "},
      {94.0f, 0, 4, "94. "},             // W = 3, no decimals: fixed below 95
      {96.0f, 0, 4, "+** "},
      {-9.0f, 0, 4, "-9. "},   // negatives: fixed below 9.5
      {1000.0f, 2, 6, "+**** "},         // exponent form wider than the field
      {-1000.0f, 2, 6, "-**** "},
      {3.0e38f, 2, 6, "+**** "},
  });
}

TEST_F(RunTest, CaseSwapAndCaseBlindComparison) {
  std::string err;
  char c = 0;
  chcs1('a', c, err);
  EXPECT_EQ(c, 'A');
  chcs1('Z', c, err);
  EXPECT_EQ(c, 'z');
  chcs1('5', c, err);
  EXPECT_EQ(c, '5');
  std::string out(6, '.');
  // The part of the target beyond the source keeps its old content; a target shorter than the
  // source is refused.
  chcs("aB1c", out, err);
  EXPECT_EQ(out, "Ab1C..");
  EXPECT_EQ(err, "");
  std::string shorter(2, ' ');
  krtest::capture([&] { chcs("abc", shorter, err); });
  EXPECT_EQ(err[0], 'E');

  struct Eq {
    const char* a;
    const char* b;
    int iccheq;
    int icceq2;
  };
  // For iccheq a trailing blank makes a difference, so "abc" and "abc " are unequal; icceq2
  // ignores trailing blanks.
  const Eq eqs[] = {
      {"abc", "ABC", 1, 1}, {"abc", "abc ", 0, 1}, {"Abc  ", "aBC", 0, 1},
      {"abc", "abd", 0, 0}, {"ab c", "AB C", 1, 1}, {"a1", "A2", 0, 0},
  };
  for (const auto& e : eqs) {
    std::string er;
    int eq = -1;
    iccheq(e.a, e.b, eq, er);
    EXPECT_EQ(eq, e.iccheq) << e.a << "|" << e.b;
    icceq2(e.a, e.b, eq, er);
    EXPECT_EQ(eq, e.icceq2) << e.a << "|" << e.b;
  }
}

TEST_F(RunTest, QuotesSearchesAndFill) {
  struct Q {
    std::string in;
    std::string out;
  };
  // The quotes go only when they enclose the whole text up to its trailing blanks and have
  // something between them. The text keeps its length, with two more blanks at its end.
  const Q qs[] = {
      {"\"abc\"  ", "abc    "},
      {"\"\"", "\"\""},
      {"\"a\"b", "\"a\"b"},
      {"abc", "abc"},
      {"\"a b\"", "a b  "},
      {"\"\" ", "\"\" "},
      {"\"abc", "\"abc"},
  };
  for (const auto& q : qs) {
    std::string t = q.in, err;
    kromq(t, err);
    EXPECT_EQ(t, q.out) << q.in;
    EXPECT_EQ(err, "");
  }
  // This text has no quotes to remove, yet it is refused for its length.
  std::string longtext(1025, 'x'), err;
  krtest::capture([&] { kromq(longtext, err); });
  EXPECT_EQ(err, "E-NEWSTR not long enough");

  int found = -1, where = -1;
  std::string e;
  // krfplc gives the last place, counted from 1: "bc" starts at 2 and 5, so 5 is returned. Matches
  // may overlap, which puts "aa" at 2 in "aaa".
  krfplc("abcabc", "bc", found, where, e);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(where, 5);
  krfplc("aaa", "aa", found, where, e);
  EXPECT_EQ(where, 2);
  krfplc("name", ".", found, where, e);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(where, 0);
  krfplc("a", "abc", found, where, e);
  EXPECT_EQ(found, 0);

  std::string text(5, 'q');
  initch(text, "-", e);
  EXPECT_EQ(text, "-----");
  krtest::capture([&] { initch(text, "ab", e); });
  EXPECT_EQ(e, "E-LEN(CH) not 1");

  int is = -1;
  // The error from initch is still in e here, and krisdg and krislt answer all the same.
  krisdg('7', is, e);
  EXPECT_EQ(is, 1);
  krisdg('x', is, e);
  EXPECT_EQ(is, 0);
  krislt('x', is, e);
  EXPECT_EQ(is, 1);
  krislt('_', is, e);
  EXPECT_EQ(is, 0);
}

TEST_F(RunTest, IntegerArraySearchAndTotal) {
  kr::Vec1<int> a(6);
  const int vals[] = {4, 9, 2, 9, 7, 1};
  for (int k = 1; k <= 6; ++k) a(k) = vals[k - 1];
  std::string err;
  int found = -1, index = -1;
  iarfd(9, 6, a, 1, 6, found, index, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(index, 2);
  // The numbers after the array are a start and a count, not an end: 3 and 3 search elements 3 to
  // 5 and find the 9 at 4. Further down, a start of 2 with a count of 6 would end at 7, past the
  // declared 6, and is refused.
  iarfd(9, 6, a, 3, 3, found, index, err);
  EXPECT_EQ(index, 4);
  iarfd(5, 6, a, 1, 6, found, index, err);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(index, 0);
  iarfd(9, 6, a, 1, 0, found, index, err);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(err, "");
  krtest::capture([&] { iarfd(9, 6, a, 2, 6, found, index, err); });
  EXPECT_EQ(err, "E-END too large");
  err.clear();
  krtest::capture([&] { iarfd(9, 10, a, 1, 10, found, index, err); });
  EXPECT_EQ(err[0], 'E') << "a declared size beyond the array is refused";

  long long total = -1;
  err.clear();
  // The first 4 elements give 4 + 9 + 2 + 9 = 24.
  inttot(6, 4, a, total, err);
  EXPECT_EQ(total, 24);
  inttot(6, 0, a, total, err);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(err, "");
  krtest::capture([&] { inttot(6, -1, a, total, err); });
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 110");
}

TEST_F(RunTest, ElementArgumentText) {
  // Sets: 1 "reg" (names unknown), 2 "comm" (names known: food, mnfcs),
  // 3 "prod" (names unknown).
  kr::Vec1<std::string> stnm(3), stel(2);
  kr::Vec1<char> stelst(3);
  kr::Vec1<int> elad(3);
  stnm(1) = "reg         ";
  stnm(2) = "comm        ";
  stnm(3) = "prod        ";
  stelst(1) = 'u';
  stelst(2) = 'k';
  stelst(3) = 'u';
  elad(1) = 0;
  // The names of "comm" start at element 1 of stel; the sets with unknown names have 0.
  elad(2) = 1;
  elad(3) = 0;
  stel(1) = "food        ";
  stel(2) = "mnfcs       ";

  struct Case {
    int nargs;
    char sep;
    std::array<int, 7> sets;
    std::array<int, 7> elems;
    int len;
    const char* want;
    const char* err;
  };
  // Element 0 writes the set's name, and a positive one the element's quoted name if known,
  // otherwise its number. A negative one writes a placeholder numbered by its turn, not its value:
  // -4 comes first and gives %1, the later -1 gives %2. An argument that does not fit is left out
  // whole, so 8 positions end up with "(reg,". Element 3 of "comm" and set 4 are out of range.
  const Case cases[] = {
      {4, ',', {1, 2, 3, 1}, {0, 1, 2, -1}, 70, "(reg,\"food\",2,%1)", ""},
      {3, ':', {2, 2, 1}, {-4, 2, -1}, 70, "(%1:\"mnfcs\":%2)", ""},
      {1, ',', {1}, {0}, 5, "(reg)", ""},
      {2, ',', {1, 2}, {0, 2}, 8, "(reg,", "E-SECH too small"},
      {2, ',', {1, 2}, {0, 3}, 70, "", "E--TYPE: 1  POSITION: 150"},
      {1, ',', {4}, {0}, 70, "", "E--TYPE: 1  POSITION: 130"},
  };
  for (const auto& c : cases) {
    std::string out(std::size_t(c.len), '#'), err;
    int nout = -1;
    krtest::capture([&] { krses2(c.nargs, c.sep, c.sets, c.elems, 3, stnm, stelst, elad, 2, stel, out, nout, err); });
    EXPECT_EQ(err, c.err) << c.want;
    if (std::string(c.err).empty() || std::string(c.err) == "E-SECH too small") {
      EXPECT_EQ(std::string(kr::rtrim(out)), c.want);
      EXPECT_EQ(out.size(), std::size_t(c.len)) << "out keeps its length";
    }
    if (std::string(c.err).empty()) {
      // The returned length leaves out the padding: "(reg,"food",2,%1)" gives 17 in a field of 70.
      EXPECT_EQ(nout, int(std::string(c.want).size()));
    }
  }
}
