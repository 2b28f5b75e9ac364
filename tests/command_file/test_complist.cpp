// Component numbers read as numbers and ranges, and the two printers of
// component lists.
#include <string>
#include <vector>

#include "../services/input_support.h"
#include "command_file/complist.h"
#include "command_file/compnum.h"
#include "kr_test.h"
#include "services/units.h"

namespace {

using namespace command_file;

// Keeps one list and one reading state for a whole test, so that a list can be given over several
// calls of read().
class CompNumbers : public krtest::RunTest {
 protected:
  // Room for two million numbers lets the long-list test read a million components without meeting
  // the capacity limit.
  kr::Vec1<int> store = kr::Vec1<int>(2000000, 0);
  CompList l{store, 2000000, "MMLIST"};
  // Carries an unfinished list from one line to the next, such as a range whose upper end is still
  // to come.
  CompState st;
  std::string err, out;
  int success = 0, endfound = 0, endpos = 0;

  // The action places the line in its list: 'w' is a whole list, 's' starts one, 'c' continues it
  // and 'e' ends it. The printed text goes to out, replacing that of the call before.
  void read(char action, const std::string& line, const CompRules& rules) {
    out = krtest::capture([&] { clcmp(action, line, l, rules, st, success, endfound, endpos, err); });
  }
  // The list's numbers start after l.offset in the store, so they are read from there and not from
  // element 1.
  std::vector<int> numbers() const {
    std::vector<int> v;
    for (int i = 1; i <= l.count; ++i) v.push_back(store(l.offset + i));
    return v;
  }
};

// The list stops at the first word that is not an integer, or at the end of the line.
CompRules until_not_integer() {
  CompRules r;
  r.end_nonint = 1;
  return r;
}

// A list ended by ";" (end_semicolon 1) or by the first word that is not an
// integer (0).
CompRules ended_by(int end_semicolon) {
  // Exactly one of the two ending rules is on. With the semicolon rule a stray word is a fault
  // instead of the end, as "1-3 x;" shows below.
  CompRules r;
  r.end_nonint = end_semicolon ? 0 : 1;
  r.end_semicolon = end_semicolon;
  return r;
}

TEST_F(CompNumbers, ListsAccepted) {
  struct Case {
    const char* line;
    std::vector<int> numbers;
    int sorted;
    int endpos;
  };
  // endpos counts from 1 and is where the stopping word begins, or one past the line's end: "2,4 ,
  // 6 next" stops at the n in position 9, and the three characters of "9 3" give 4. An empty line
  // is a valid list of no numbers and counts as sorted.
  const std::vector<Case> cases = {
      {"3 5-9, 12", {3, 5, 6, 7, 8, 9, 12}, 1, 10},
      {"9 3", {9, 3}, 0, 4},
      {"1-3, 7", {1, 2, 3, 7}, 1, 7},
      {"2,4 , 6 next", {2, 4, 6}, 1, 9},
      {"  7", {7}, 1, 4},
      {"", {}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    read('w', c.line, until_not_integer());
    ASSERT_EQ(err, "");
    EXPECT_EQ(success, 1) << out;
    EXPECT_EQ(numbers(), c.numbers);
    EXPECT_EQ(l.sorted, c.sorted);
    EXPECT_EQ(endfound, 1);
    EXPECT_EQ(endpos, c.endpos);
  }
}

TEST_F(CompNumbers, FaultsShownUnderTheWord) {
  struct Case {
    const char* line;
    int end_semicolon;
    const char* shown;  // the marker line and the message, as the formatter writes them
  };
  // The line is echoed after one blank, so a mark in column 4 stands under character 3. In "4,
  // 2-5" the duplicate is found when the range is complete, so the mark is under the 5. In "3
  // -2147483648;" the minus is taken as a range sign, and the mark is under the digits, one above
  // the largest 32-bit integer.
  const std::vector<Case> cases = {
      {"5-3", 0, "   ?\n  Input of the form M - N is only accepted if M is less than or equal to N.\n"},
      {"4, 2-5", 0, "      ?\n  Number 4 is duplicated.\n"},
      {"1,,2", 0, "   ?\n  Expecting an integer.\n"},
      {",1", 0, " ?\n  Expecting an integer.\n"},
      {"1-3,,2", 0, "     ?\n  Expecting an integer.\n"},
      {"1-3 x;", 1, "     ?\n  Expecting ',' or an integer.\n"},
      {"5 -", 1, "    ?\n  Expecting an integer.\n"},
      {"3 99999999999;", 1, "   ?\n  Expecting an integer.\n"},
      {"3 -2147483648;", 1, "    ?\n  Expecting an integer.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    read('w', c.line, ended_by(c.end_semicolon));
    ASSERT_EQ(err, "");
    EXPECT_EQ(success, 0);
    EXPECT_EQ(out, " " + std::string(c.line) + "\n" + c.shown);
  }
  // With duplicates allowed the repeated 4 is kept, and the numbers stay in the order given.
  CompRules dup = until_not_integer();
  dup.dup_ok = 1;
  read('w', "4, 2-5", dup);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(numbers(), std::vector<int>({4, 2, 3, 4, 5}));
}

// A number repeated right after itself is a duplicate too, whether it is the
// second number of the list or a later one, and whichever rule ends the list.
TEST_F(CompNumbers, NumberRepeatedRightAfterItself) {
  struct Case {
    const char* line;
    int end_semicolon;
    const char* message;
  };
  // The numbers do not fall before the repeat, so a check that looks only for a drop in order
  // would miss these.
  const Case cases[] = {
      {"3 3", 0, "  Number 3 is duplicated."},
      {"1 2 2", 0, "  Number 2 is duplicated."},
      {"3 3;", 1, "  Number 3 is duplicated."},
      {"1 2 2 ;", 1, "  Number 2 is duplicated."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    read('w', c.line, ended_by(c.end_semicolon));
    ASSERT_EQ(err, "");
    EXPECT_EQ(success, 0) << out;
    EXPECT_TRUE(krtest::has(out, c.message)) << out;
  }
}

TEST_F(CompNumbers, EndAtSemicolon) {
  CompRules r;
  r.end_semicolon = 1;
  read('w', "1 2; rest", r);
  ASSERT_EQ(success, 1) << out;
  EXPECT_EQ(numbers(), std::vector<int>({1, 2}));
  // With the semicolon rule endpos is one past the ";" in position 4, and "rest" is left unread.
  EXPECT_EQ(endpos, 5);
  // A list over three lines, the last with the semicolon.
  read('s', "10 -", r);
  // The 12 closes the range left open by "10 -", giving 10, 11, 12.
  read('c', "12,", r);
  read('e', "14 ;", r);
  ASSERT_EQ(success, 1) << out;
  EXPECT_EQ(numbers(), std::vector<int>({10, 11, 12, 14}));
}

// The count itself ends the list, with no semicolon needed: after two of three numbers endfound is
// still 0, and the third sets it. Too many numbers fail even on a starting line, but too few fail
// only when the line is the whole list.
TEST_F(CompNumbers, ExpectedCount) {
  CompRules r;
  r.expected = 3;
  read('s', "1 2", r);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(endfound, 0);
  read('c', "3", r);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(endfound, 1);
  EXPECT_EQ(numbers(), std::vector<int>({1, 2, 3}));
  read('s', "1 2 3 4", r);
  EXPECT_EQ(success, 0);
  EXPECT_TRUE(krtest::has(out, "  Expected 3 integers but found 4.")) << out;
  read('w', "1 2", r);
  EXPECT_EQ(success, 0);
  EXPECT_TRUE(krtest::has(out, "  Expected 3 integers but found 2.")) << out;
}

// A list longer than its variable has components ends the run; so does one
// beyond the capacity of the list.
TEST_F(CompNumbers, TooManyNumbers) {
  // Six numbers exceed both the variable's 4 components and the list's capacity of 5. clcmp2 knows
  // the variable and reports that limit; clcmp has no variable, so it meets the capacity and names
  // MMLIST, the name given to the list.
  kr::Vec1<int> small(5, 0);
  CompList s{small, 5, "MMLIST"};
  out = krtest::capture([&] {
    clcmp2('w', "1-6", 1, "xvar", 4, s, until_not_integer(), st, success, endfound, endpos, err);
  });
  EXPECT_EQ(err, "E-Too many components specified");
  EXPECT_TRUE(krtest::has(out, "  You have specified at least 6 components of\n  variable 'xvar' but this only has 4 components."))
      << out;
  // The list's own refusal: its traceback line with the error text.
  EXPECT_TRUE(krtest::has(out, "   (ERROR RETURN FROM ROUTINE: CLCMP2)\n   (E-Too many components specified)\n"))
      << out;
  err.clear();
  out = krtest::capture([&] { clcmp('w', "1 2 3 4 5 6", s, until_not_integer(), st, success, endfound, endpos, err); });
  EXPECT_EQ(err, "E-Parameter value problem");
  EXPECT_TRUE(krtest::has(out, "MMLIST")) << out;
}

// Duplicates are found through the index of the list, also among a million
// components given out of order.
TEST_F(CompNumbers, DuplicatesInLongLists) {
  // The large number comes first, so the list is unsorted yet has no duplicate. Comparing each
  // number with those before it would take about 5 * 10^11 steps.
  read('w', "1000000 1-999999", until_not_integer());
  EXPECT_EQ(success, 1);
  EXPECT_EQ(l.count, 1000000);
  EXPECT_EQ(l.sorted, 0);
  read('w', "500000 1-999999", until_not_integer());
  EXPECT_EQ(success, 0);
  EXPECT_TRUE(krtest::has(out, " Number 500000 is duplicated.")) << out;
  // 100,000 numbers in falling order, ten to a line, then one again.
  CompRules r;
  r.end_semicolon = 1;
  // The last pass has v = 10 and gives 10 down to 1, so the 7 sent afterwards is already in the
  // list. Only the first line uses 's', as starting again would drop the numbers read so far.
  for (int v = 100000; v >= 1; v -= 10) {
    std::string line;
    for (int k = 0; k < 10; ++k) line += std::to_string(v - k) + " ";
    read(v == 100000 ? 's' : 'c', line, r);
    ASSERT_EQ(success, 1) << out;
  }
  read('e', "7 ;", r);
  EXPECT_EQ(success, 0);
  EXPECT_TRUE(krtest::has(out, " Number 7 is duplicated.")) << out;
}

TEST_F(CompNumbers, ReadAtTheTerminal) {
  krtest::TempDir dir;
  // The first call needs four numbers and takes two lines, with the range 5-7 running across them.
  // The second call then starts at "1 2 x" and fails on the x.
  krtest::write_file("in.txt", "4 5-\n7\n1 2 x\n");
  inputtest::StdinFrom in("in.txt");
  std::string result;
  out = krtest::capture([&] { rdcmp(l, 4, 80, result, err); });
  ASSERT_EQ(err, "");
  EXPECT_EQ(result, "ok");
  EXPECT_EQ(numbers(), std::vector<int>({4, 5, 6, 7}));
  out = krtest::capture([&] { rdcmp(l, 3, 80, result, err); });
  EXPECT_EQ(result, "no") << out;
  // A line length above 200 is cut, with a warning.
  krtest::write_file("in2.txt", std::string(190, ' ') + "1 2 3" + std::string(10, ' ') + "4 5 6\n");
  inputtest::StdinFrom in2("in2.txt");
  err.clear();
  out = krtest::capture([&] { rdcmp(l, 3, 250, result, err); });
  EXPECT_EQ(err, "W-INPUT LINE SHORTENED IN RDCMP ");
  EXPECT_EQ(result, "ok");
  EXPECT_EQ(numbers(), std::vector<int>({1, 2, 3}));
  EXPECT_TRUE(krtest::has(out, "  Only the first 200 characters per line will be read.")) << out;
}

TEST(ArrayPosition, BothOrders) {
  std::string err;
  kr::Vec1<int> sizes(3, 0), idx(3, 0);
  sizes(1) = 2, sizes(2) = 3, sizes(3) = 4;
  idx(1) = 2, idx(2) = 3, idx(3) = 1;
  // With 'f' the first index moves fastest: 2 + (3-1)*2 + (1-1)*6 = 6. With 'l' the last one does:
  // 1 + (3-1)*4 + (2-1)*12 = 21. With no indices the position is 1.
  EXPECT_EQ(krparg('f', 7, 3, sizes, idx, err), 6);
  EXPECT_EQ(krparg('l', 7, 3, sizes, idx, err), 21);
  EXPECT_EQ(krparg('f', 7, 0, sizes, idx, err), 1);
  ASSERT_EQ(err, "");
  // Three indices exceed a limit of 2, while eight are within the limit of 9 and are refused for
  // their number alone.
  for (auto [order, max, n, text] : {std::tuple{'x', 7, 3, "E-Unexpected FASTIN"},
                                     std::tuple{'f', 2, 3, "E-MMARG is not large enough"},
                                     std::tuple{'l', 9, 8, "E-Not implemented"}}) {
    err.clear();
    krtest::capture([&] { krparg(order, max, n, sizes, idx, err); });
    EXPECT_EQ(err, text);
  }
}

// The two printers, writing to a file so that the lines are exact.
class Printers : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  std::string err;
  // The numbers start at element 2 and the offset 1 is passed with them; the zeros on both sides
  // would show up in the output if the printer read outside its range.
  std::string list_printed(const std::vector<int>& v, int width) {
    kr::Vec1<int> list(v.size() + 2, 0);
    for (std::size_t i = 0; i < v.size(); ++i) list(long(i) + 2) = v[i];
    return to_file([&](int unit) { prcmp(unit, list, int(v.size()), 1, width, err); });
  }
  std::string streamed(const std::vector<int>& v, int width) {
    return to_file([&](int unit) {
      ListStream s;
      for (int n : v) krlstc(unit, width, s, 1, n, err);
      // The stream gets one number at a time and cannot know which is the last, so this closing
      // call ends the list and its line.
      krlstc(unit, width, s, 0, 0, err);
    });
  }
  // The unit is closed before the file is read back, so that the whole output is there.
  std::string to_file(const std::function<void(int)>& f) {
    int unit = 0;
    krtest::open_on_new_unit(unit, "list.txt", "replace");
    f(unit);
    services::fio::close(unit);
    std::string priv;
    services::krunit("end", unit, priv);
    return krtest::read_file("list.txt");
  }
};

TEST_F(Printers, FoldedAndWrapped) {
  struct Case {
    std::vector<int> numbers;
    int width;
    const char* list;
    const char* stream;
  };
  // The list printer folds the run 1 to 4 but leaves the pair 9, 10 apart, while the stream folds
  // pairs too and puts no blanks around the dash. At width 12, " 1, 3, 5," takes 9 columns and the
  // next range does not fit. Continued lines start with a blank in the list printer and without
  // one in the stream.
  const std::vector<Case> cases = {
      {{1, 2, 3, 4, 7, 9, 10}, 80, " 1 - 4, 7, 9, 10\n", " 1-4, 7, 9-10\n"},
      {{5, 6}, 80, " 5, 6\n", " 5-6\n"},
      {{7}, 80, " 7\n", " 7\n"},
      {{9, 3}, 80, " 9, 3\n", " 9, 3\n"},
      {{1, 3, 5, 10, 11, 12, 13}, 12, " 1, 3, 5,\n 10 - 13\n", " 1, 3, 5,\n10-13\n"},
      {{1, 3, 5, 7, 9, 11}, 10, " 1, 3, 5,\n 7, 9, 11\n", " 1, 3, 5,\n7, 9, 11\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(list_printed(c.numbers, c.width), c.list);
    EXPECT_EQ(streamed(c.numbers, c.width), c.stream);
    ASSERT_EQ(err, "");
  }
  // Six digits cannot fit in a width of 3 even on a fresh line, so wrapping does not help and an
  // error is returned.
  krtest::capture([&] { list_printed({123456}, 3); });
  EXPECT_EQ(err, "E-No room to write next part");
}

}  // namespace
