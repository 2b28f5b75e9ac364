/*
 * Checks the routines that read integer lists, bounded integers and one-letter answers, and the
 * one that splits comma-separated text. Answers come from a Stored-input file, from redirected
 * standard input, or from a text file on its own unit. With use_stored_input alone a bad answer is
 * asked for again and the next line serves as the new answer; after batch_run_with_answers the
 * same answer ends in an error. For text files, bad data and the end of the file give done 0 with
 * an empty error text, so both results have to be looked at.
 */
#include <string>
#include <vector>

#include "input_support.h"
#include "kr_test.h"
#include "services/answers.h"
#include "services/kr_types.h"
#include "services/settings.h"

using inputtest::batch_run_with_answers;
using inputtest::InputTest;
using inputtest::StdinFrom;
using inputtest::use_stored_input;
using namespace services;

namespace {

// What one call of krini2 left behind. done starts at -1, a value the tests never expect, so a
// call that fails to set it shows up; 1 means the list was delivered and 0 that it was not.
struct List {
  std::vector<int> values;
  int done = -1;
  std::string err;
  std::string out;
};

// krini2 into an array of `size` zeros, returning the whole array.
List read_list(int unit, const char* style, int n, int size = 0, int first = 1, int stride = 1) {
  // A size of 0 stands for an array that just holds n values, which is right only for first 1 and
  // stride 1. Other placements must pass a size: 3 values from position 2 in steps of 2 reach
  // position 6.
  if (size == 0) size = n;
  kr::Vec1<int> v(std::size_t(size), 0);
  List r;
  r.out = krtest::capture([&] { krini2(unit, style, size, v, first, n, stride, r.done, r.err); });
  r.values = v.raw();
  return r;
}

using krtest::has;

}  // namespace

TEST_F(InputTest, IntegerListsThatAreTaken) {
  struct Case {
    std::string lines;
    int n;
    std::vector<int> want;
  };
  // A repeat count multiplies the value after it, so "2*7 9" fills three places, and "0*9" adds
  // nothing, which leaves -4, 5 and 6. A comma after the last value is accepted, and 2147483647 is
  // the largest 32-bit signed integer.
  const Case cases[] = {
      {"1,2 3\n", 3, {1, 2, 3}},
      {"3*7\n", 3, {7, 7, 7}},
      {"2*7 9\n", 3, {7, 7, 9}},
      {"1 2\n3\n", 3, {1, 2, 3}},           // continued on the next line
      {"! why\n-4\t5 , 0*9 6\n", 3, {-4, 5, 6}},  // comment line, tab, zero repeat
      {"1,2,\n", 2, {1, 2}},
      {"1 ,2\n", 2, {1, 2}},
      {"2147483647\n", 1, {2147483647}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    batch_run_with_answers(c.lines);
    List r = read_list(0, "kr", c.n);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(r.values, c.want);
  }
}

TEST_F(InputTest, BadIntegerListsInABatchRun) {
  struct Case {
    std::string line;
    int n;
    std::string message;
    int column;  // of the "?" in the marker line
  };
  // Columns count from 1 in the line as typed. In "1,,2" the second comma, column 3, stands where
  // a value is due; in "  4-" the mark is at the start of the bad word. 99999999999 does not fit
  // an int and is refused, not wrapped.
  const Case cases[] = {
      {"1,,2", 3, "Expecting an integer.", 3},
      {"1 2 3", 2, "Expecting 2 integers but found (at least) 3.", 5},
      {"2*5", 1, "Expecting 1 integers but found (at least) 2.", 3},
      {"*5", 1, "Expecting a (positive) integer.", 1},
      {"5*", 1, "Expecting an integer.", 2},
      {"x*5", 1, "Expecting a (positive) integer.", 1},
      {"-2*5", 1, "Expecting a (positive) integer.", 1},
      {"3*x", 3, "Expecting an integer.", 3},
      {"--4", 1, "Expecting an integer.", 1},
      {"  4-", 1, "Expecting an integer.", 3},
      {",1", 1, "Expecting an integer.", 1},
      {"99999999999", 1, "Expecting an integer.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    batch_run_with_answers(c.line + "\n");
    List r = read_list(0, "kr", c.n);
    EXPECT_EQ(r.err, "E-Unexpected input in non-recovery mode");
    EXPECT_EQ(r.done, 0);
    // The line is echoed after one blank, so the marker has that blank as well, then column - 1
    // more. For column 5 the "?" is the sixth character, right under the fifth one typed.
    const std::string marker = " " + std::string(std::size_t(c.column - 1), ' ') + "?\n";
    EXPECT_TRUE(has(r.out, "\n " + c.line + "\n" + marker + " " + c.message + "\n")) << r.out;
  }
}

TEST_F(InputTest, BadIntegerListIsAskedForAgain) {
  // The x spoils the first line, and the 1 before it is dropped too. The new list starts with "4
  // 5" and, being one value short, goes on to the 6 on the next line.
  use_stored_input("1 x 3\n4 5\n6\n");
  List r = read_list(0, "kr", 3);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.values, (std::vector<int>{4, 5, 6}));  // the whole list entered afresh
  EXPECT_TRUE(has(r.out, "Please input the 3 integers again.")) << r.out;

  // The run state is reset so that the second part starts with new answers; it checks the wording
  // for a single integer.
  krtest::reset_run_state();
  use_stored_input("a\n7\n");
  r = read_list(0, "kr", 1);
  EXPECT_EQ(r.values, (std::vector<int>{7}));
  EXPECT_TRUE(has(r.out, "Please input the integer again.")) << r.out;
}

TEST_F(InputTest, IntegerListFromTheTerminal) {
  krtest::write_file("typed.txt", "5 6\nbad\n");
  // The object lives to the end of the test, so both reads below take their lines from the same
  // file one after the other.
  StdinFrom in("typed.txt");
  List r = read_list(0, "kr", 2);
  EXPECT_EQ(r.values, (std::vector<int>{5, 6}));
  // Bad input, asked again, then the input ends: the run ends.
  r = read_list(0, "kr", 1);
  EXPECT_EQ(r.err, "E--END OF FILE DURING READ");
}

TEST_F(InputTest, IntegerListPlacesAndChecks) {
  use_stored_input("1 2 3\n");
  // Values go to positions 2, 4 and 6 of 7. Comparing the whole array also shows that the places
  // between them are left alone.
  List r = read_list(0, "kr", 3, 7, 2, 2);
  EXPECT_EQ(r.values, (std::vector<int>{0, 1, 0, 2, 0, 3, 0}));

  struct Case {
    const char* style;
    int unit, size, first, n, stride;
    std::string err;
  };
  // The last place used is first + (n - 1) * stride and must lie within the size: 2 + 2 = 4 is
  // past 3, and 1 + 2 * 3 = 7 is past 5. The style "ft" is refused on unit 0, where answers come
  // from the user, though text files accept it.
  const Case cases[] = {
      {"xx", 0, 3, 1, 3, 1, "E-Unexpected STYLE"},
      {"ft", 0, 3, 1, 3, 1, "E-Bad terminal STYLE"},
      {"kr", 0, 3, 0, 3, 1, "E--TYPE: 1  POSITION: 110"},
      {"kr", 0, 3, 1, -1, 1, "E--TYPE: 1  POSITION: 120"},
      {"kr", 0, 3, 2, 3, 1, "E--TYPE: 1  POSITION: 130"},
      {"kr", 0, 5, 1, 3, 3, "E--TYPE: 1  POSITION: 130"},  // stride runs past the end
  };
  for (const Case& c : cases) {
    kr::Vec1<int> v(std::size_t(c.size), 0);
    int done = -1;
    std::string err;
    krtest::capture([&] { krini2(c.unit, c.style, c.size, v, c.first, c.n, c.stride, done, err); });
    EXPECT_EQ(err, c.err) << c.style << " " << c.first << " " << c.n;
    EXPECT_EQ(done, 0);
  }
}

TEST_F(InputTest, IntegerListFromATextFile) {
  // The reads below share this unit and take one line each, even after a line that failed. The 505
  // blanks put the 5 in column 506, past the limit of 500.
  int unit = inputtest::open_text("data.txt", "1 2\t3\n4 zz\n" + std::string(505, ' ') + "5\n");
  List r = read_list(unit, "kr", 3);
  EXPECT_EQ(r.values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(r.out, "");
  // A bad value in recovery mode: shown, nothing delivered, no error.
  r = read_list(unit, "kr", 2);
  EXPECT_EQ(r.done, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(has(r.out, "\n 4 zz\n   ?\n Expecting an integer.\n")) << r.out;
  EXPECT_FALSE(has(r.out, "again"));
  // A line with data beyond column 500.
  r = read_list(unit, "kr", 1);
  EXPECT_EQ(r.done, 0);
  EXPECT_TRUE(has(r.out, "(Reading integer data from a text file.)")) << r.out;
  EXPECT_TRUE(has(r.out, "%% Line is too long. Line length should not exceed 500.")) << r.out;
  EXPECT_TRUE(has(r.out, "Positions 460 to 510 in this line are")) << r.out;
  // End of the file.
  r = read_list(unit, "kr", 1);
  EXPECT_EQ(r.done, 0);
  EXPECT_EQ(r.err, "");
}

TEST_F(InputTest, LongFileLineShowsOnlyTheBadWord) {
  int unit = inputtest::open_text("data.txt", std::string(100, ' ') + "1 2 abc\n");
  List r = read_list(unit, "kr", 3);
  // The 33 characters are exactly these three lines (5 + 5 + 23), so the check also fails if
  // anything, such as the long line itself, is printed ahead of them.
  EXPECT_EQ(r.out.substr(0, 33), " abc\n   ?\n Expecting an integer.\n");
}

TEST_F(InputTest, FreeFormatIntegers) {
  int unit = inputtest::open_text("data.txt", "1, 2\n3*4 ! note\r\n5\n6 x\n");
  // Five values come from two lines: 1 and 2, then 4 three times from "3*4". The note after "!"
  // and the carriage return are ignored.
  List r = read_list(unit, "ft", 5);
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.values, (std::vector<int>{1, 2, 4, 4, 4}));
  r = read_list(unit, "ft", 2);
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.values, (std::vector<int>{5, 6}));  // lines break anywhere
  // The x after the 6 is not met: this read starts on a new line, finds none, and reports the end
  // of the file and not a bad value.
  r = read_list(unit, "ft", 1);
  EXPECT_EQ(r.done, 0);
  EXPECT_TRUE(has(r.out, "End of file reached unexpectedly while reading data from a text file.")) << r.out;
  unit = inputtest::open_text("bad.txt", "7 x\n");
  // Here the x stands where the second value is due, so this is a read error with its own message,
  // again with done 0 and an empty error text.
  r = read_list(unit, "ft", 2);
  EXPECT_EQ(r.done, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(has(r.out, "There was an error reading data from a text file.")) << r.out;
}

TEST_F(InputTest, IntegerWithBounds) {
  // One answer below the range, one above it, and then the upper bound itself, which is accepted.
  use_stored_input("0\n11\n10\n");
  int value = 0;
  std::string err;
  std::string out = krtest::capture([&] { krbet(1, 10, value, err); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(value, 10);
  EXPECT_TRUE(has(out, "Your input 0 is lower than expected.\n   It must be at least 1.")) << out;
  EXPECT_TRUE(has(out, "Your input 11 is larger than expected.\n   It must not be more than 10.")) << out;
  EXPECT_TRUE(has(out, "Please input the integer again.\n   (It must be between 1 and 10.)")) << out;

  batch_run_with_answers("0\n");
  out = krtest::capture([&] { krbet(1, 10, value, err); });
  EXPECT_EQ(err, "E-INVALID INPUT IN NON-RECOVERY MODE");

  err.clear();
  // With the lower bound above the upper one no answer could be right, so the call is refused as a
  // wrong argument and not as bad input.
  krtest::capture([&] { krbet(5, 4, value, err); });
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 110");
}

TEST_F(InputTest, IntegerWithMinimum) {
  // 1 is too small and is asked for again; 2 equals the minimum and is accepted.
  use_stored_input("1\n2\n");
  int value = 0;
  std::string err;
  std::string out = krtest::capture([&] { krinim(value, 2, err); });
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(has(out, "Your response must be greater than or equal to 2.")) << out;
  EXPECT_TRUE(has(out, "Please enter your response again.")) << out;

  batch_run_with_answers("1\n");
  krtest::capture([&] { krinim(value, 2, err); });
  EXPECT_EQ(err, "E-Unexpected input in non-recovery mode");
}

TEST_F(InputTest, OneLetterAnswers) {
  struct Case {
    std::string typed, letters;
    char want;
  };
  // The answer comes back in the case used in the list of letters, not as typed: "b" against "ABC"
  // gives 'B'. Only the first character counts, so "yes" is 'y'. An empty line, or one with only a
  // comment, is a valid answer when the list holds a blank.
  const Case cases[] = {
      {"Y\n", "yn", 'y'}, {"n\n", "yn", 'n'},    {"b\n", "ABC", 'B'},
      {"\n", "yn ", ' '}, {"yes\n", "yn", 'y'}, {"  ! blank line with comment\n", "rc ", ' '},
  };
  for (const Case& c : cases) {
    batch_run_with_answers(c.typed);
    char answer = '?';
    std::string err;
    krtest::capture([&] { ansck(answer, c.letters, err); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(answer, c.want) << c.typed;
  }
}

TEST_F(InputTest, WrongLetterIsAskedForAgainOrRefused) {
  use_stored_input("x\nN\n");
  char answer = '?';
  std::string err;
  std::string out = krtest::capture([&] { ansck(answer, "yn", err); });
  EXPECT_EQ(answer, 'n');
  EXPECT_TRUE(has(out, " Your choice 'x' is not one of those expected.\n")) << out;
  EXPECT_TRUE(has(out, " Your choice must be one of the following:\n   y  n\n")) << out;
  EXPECT_TRUE(has(out, "Please enter your choice again.")) << out;

  batch_run_with_answers("x\n");
  // These are 21 letters, one more than the message will list, so the choices are not printed.
  out = krtest::capture([&] { ansck(answer, "abcdefghijklmnopqrstu", err); });
  EXPECT_EQ(err, "E-Unexpected choice in batch");
  EXPECT_FALSE(has(out, "must be one of the following")) << out;  // over 20 letters
}

TEST(CommaSeparatedIntegers, Table) {
  struct Case {
    std::string text;
    int num, valid;
    std::vector<int> values;  // the first num values
  };
  // For malformed text err stays empty and valid is 0, and num may count the item that failed:
  // "1,2," gives 3 for the empty third item, yet ",1" gives 0. A blank is accepted before a comma
  // but not after one. Test valid before using num.
  const Case cases[] = {
      {"12,3,45", 3, 1, {12, 3, 45}},
      {"1, 2", 2, 0, {1}},
      {"1,2,", 3, 0, {1, 2}},
      {",1", 0, 0, {}},
      {"7   ", 1, 1, {7}},
      {"4 ,5", 2, 1, {4, 5}},
      {"-3", 1, 0, {}},
      {"", 1, 0, {}},
  };
  for (const Case& c : cases) {
    kr::Vec1<int> v(5, 0);
    int num = -1, valid = -1;
    std::string err;
    krpli(c.text, 5, num, v, valid, err);
    EXPECT_EQ(err, "") << c.text;
    EXPECT_EQ(num, c.num) << c.text;
    EXPECT_EQ(valid, c.valid) << c.text;
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(v(long(i) + 1), c.values[i]) << c.text;
  }
}

TEST_F(InputTest, CommaSeparatedIntegersLimits) {
  kr::Vec1<int> v(2, 0);
  int num = 0, valid = 0;
  std::string err;
  // Three values for room of two is an error, unlike malformed text, which only sets valid to 0.
  krtest::capture([&] { krpli("1,2,3", 2, num, v, valid, err); });
  EXPECT_EQ(err, "E-MaxNumValues is not large enough");
  err.clear();
  // A single value of 129 digits is refused with an error of its own, although the count of values
  // is within the limit.
  krtest::capture([&] { krpli(std::string(129, '1'), 2, num, v, valid, err); });
  EXPECT_EQ(err, "E-TempString is not long enough");
}
