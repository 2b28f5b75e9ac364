/*
 * Exercises the text routines that walk along a line word by word, match abbreviations, find a
 * name in a list, and copy between strings and character arrays. Tables of rows drive many of the
 * checks. Word positions are 1-based, with first and last both inside the word. Outputs are often
 * preset to values such as -1 or '#', so that one the routine does not set is noticed.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "kr_test.h"
#include "services/kr_types.h"
#include "services/words.h"

using krtest::RunTest;
using namespace services;

namespace {

// Expected result of a search. When found is 0 the other two are placeholders that the tests do
// not compare.
struct Word {
  int found, first, last;
};

// All words of a line from position 1, as krgnw3 walks them.
std::vector<std::string> words_of(const std::string& line, int usesep, const std::string& seps, int quotes) {
  std::vector<std::string> out;
  int pos = 1, found = 0, f = 0, l = 0;
  std::string err;
  for (;;) {
    krgnw3(line, pos, usesep, seps, quotes, found, f, l, err);
    EXPECT_EQ(err, "");
    if (!found) return out;
    out.push_back(line.substr(std::size_t(f - 1), std::size_t(l - f + 1)));
    // Going on just after the word lets an adjoining separator come out next: "1,2" gives 1 at
    // position 1, the comma at 2, then 2 at 3.
    pos = l + 1;
  }
}

}  // namespace

TEST_F(RunTest, NextWordFromAPosition) {
  const std::string line = "  ab\tcd";
  struct Case {
    int pos;
    Word want;
  };
  // ab is at 3 to 4, the tab at 5 and cd at 6 to 7. A start at 4, inside a word, gives only the
  // rest of it; 8 is past the end, and 0 acts like 1.
  const Case cases[] = {{1, {1, 3, 4}}, {4, {1, 4, 4}}, {5, {1, 6, 7}}, {8, {0, 0, 0}}, {0, {1, 3, 4}}};
  for (const Case& c : cases) {
    int found = -1, f = 0, l = 0;
    std::string err;
    krgnwl(line, c.pos, found, f, l, err);
    EXPECT_EQ(found, c.want.found) << c.pos;
    if (found) {
      EXPECT_EQ(f, c.want.first) << c.pos;
      EXPECT_EQ(l, c.want.last) << c.pos;
    }
  }
  int found = -1, f = 0, l = 0;
  std::string err;
  krgnwl("ab   ", 3, found, f, l, err);
  EXPECT_EQ(found, 0);
}

TEST_F(RunTest, WordsWithSeparatorsAndQuotes) {
  struct Case {
    std::string line;
    int usesep;
    std::string seps;
    int quotes;
    std::vector<std::string> want;
  };
  // A separator is a word of its own and needs no blanks around it, but with usesep 0 the list has
  // no effect. With quotes 1 a quoted text is one word that keeps its quote marks.
  const Case cases[] = {
      {"1,2", 1, ",", 0, {"1", ",", "2"}},
      {"1,2", 0, ",", 0, {"1,2"}},
      {"a=b;  c", 1, "=;", 0, {"a", "=", "b", ";", "c"}},
      {"x \"a b\" y", 0, "", 1, {"x", "\"a b\"", "y"}},
      {"x \"a b\" y", 0, "", 0, {"x", "\"a", "b\"", "y"}},
      {"file = \"my data.har\";", 1, "=;", 1, {"file", "=", "\"my data.har\"", ";"}},
  };
  for (const Case& c : cases) EXPECT_EQ(words_of(c.line, c.usesep, c.seps, c.quotes), c.want) << c.line;
}

TEST_F(RunTest, QuotedWordPositions) {
  int found = 0, f = 0, l = 0;
  std::string err;
  krgnw3("x \"a b\" y", 2, 0, "", 1, found, f, l, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(f, 3);
  EXPECT_EQ(l, 7);
}

// An open quote is no error for the caller: err stays empty and found 0 ends the walk. The line is
// printed after one blank, so the mark for position 3 comes after three blanks.
TEST_F(RunTest, UnmatchedQuoteIsShownAndEndsTheWords) {
  for (const std::string line : {"x \"ab", "x \""}) {
    int found = -1, f = 0, l = 0;
    std::string err;
    std::string out = krtest::capture([&] { krgnw3(line, 2, 0, "", 1, found, f, l, err); });
    EXPECT_EQ(found, 0);
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find(" " + line + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n   ?\n"), std::string::npos) << out;  // under the quote
    EXPECT_NE(out.find("%% No matching quote for quote in position 3."), std::string::npos) << out;
  }
}

TEST_F(RunTest, NthBlankSeparatedWord) {
  struct Case {
    std::string line;
    int n;
    Word want;
  };
  // A tab does not separate words here, unlike in krgnwl: "a\tb" is word 1, so word 2 is c at
  // position 5.
  const Case cases[] = {
      {"  one two", 2, {1, 7, 9}}, {"  one two", 1, {1, 3, 5}}, {"  one two", 3, {0, 0, 0}},
      {"a\tb c", 2, {1, 5, 5}},    {"", 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    int found = -1, f = 0, l = 0;
    std::string err;
    cmsubw(c.line, c.n, found, f, l, err);
    EXPECT_EQ(found, c.want.found) << c.line << " " << c.n;
    if (found) {
      EXPECT_EQ(f, c.want.first);
      EXPECT_EQ(l, c.want.last);
    }
  }
  int found = 0, f = 0, l = 0;
  std::string err;
  krtest::capture([&] { cmsubw("a b", 0, found, f, l, err); });
  EXPECT_EQ(err.substr(0, 1), "E");
}

TEST_F(RunTest, MatchingAgainstAlternatives) {
  struct Case {
    std::string word, pattern;
    int matched;
    std::string match;
  };
  // Letter case is ignored, and a beginning is enough if exactly one alternative has it. The
  // answer takes the alternative's spelling, so "CL" gives "close"; for "*" and "..." it is the
  // word itself.
  const Case cases[] = {
      {"ope", "open|output|close", 1, "open"},
      {"op", "open|output|close", 1, "open"},
      {"O", "open|output|close", 0, ""},  // two alternatives begin with it
      {"ou", "open|output|out", 0, ""},
      {"CL", "open|output|close", 1, "close"},
      {"closed", "open|output|close", 0, ""},  // longer than the alternative
      {"OUTPUT", "open|output|close", 1, "output"},
      {"o", "Yes|no|Other", 1, "Other"},
      {"x", "*", 1, "x"},
      {"anything", "...", 1, "anything"},
      {"x", "*  ", 1, "x"},
      {"s", "steps", 1, "steps"},
      {"z", "open|close", 0, ""},
  };
  for (const Case& c : cases) {
    std::string match(12, '#'), err;
    int matched = -1, len = -1;
    cmmat(c.word, c.pattern, matched, match, len, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(matched, c.matched) << c.word << " " << c.pattern;
    if (c.matched) {
      EXPECT_EQ(match, kr::pad(c.match, 12)) << c.word;
      EXPECT_EQ(len, int(c.match.size()));
    } else {
      EXPECT_EQ(match, std::string(12, ' '));
      EXPECT_EQ(len, 1);
    }
  }
  // The match, output, has six characters and the receiving string three, which is an error and
  // not a shortened answer.
  std::string small(3, ' '), err;
  int matched = 0, len = 0;
  krtest::capture([&] { cmmat("ou", "open|output", matched, small, len, err); });
  EXPECT_EQ(err, "E-MATCH too short");
}

TEST_F(RunTest, FindingANameWithoutRegardToCase) {
  kr::Vec1<std::string> names(4);
  names(1) = "food        ";
  names(2) = "ABC         ";
  names(3) = "abc         ";
  names(4) = "            ";
  struct Case {
    std::string text;
    int first, n, found, index;
  };
  // The first hit counts, so abc from 1 gives ABC at 2. From 3 it gives 3, an index into the whole
  // list and not an offset from first. An empty text finds the blank name at 4, but a text of
  // blanks finds nothing.
  const Case cases[] = {
      {"abc", 1, 4, 1, 2},  {"abc   ", 3, 2, 1, 3}, {"ab", 1, 4, 0, 0},  {"FOOD", 1, 4, 1, 1},
      {"food", 2, 3, 0, 0}, {"", 1, 4, 1, 4},       {"abc", 1, 0, 0, 0}, {"   ", 1, 4, 0, 0},
  };
  for (const Case& c : cases) {
    int found = -1, index = -1;
    std::string err;
    gicfd(c.text, 4, names, c.first, c.n, found, index, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(found, c.found) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
}

TEST_F(RunTest, FindingANameChecksItsArguments) {
  kr::Vec1<std::string> names(2, "abc");
  int found = 0, index = 0;
  std::string err;
  // Two names from position 2 would reach position 3 in a list of 2.
  krtest::capture([&] { gicfd("abc", 2, names, 2, 2, found, index, err); });
  EXPECT_EQ(err.substr(0, 1), "E");
  err.clear();
  std::string out = krtest::capture([&] { gicfd(std::string(201, 'a'), 2, names, 1, 2, found, index, err); });
  EXPECT_EQ(err, "E-Parameter value problem");
  EXPECT_NE(out.find("Must increase parameter MMLEN declared locally in subroutine 'GICFD'."), std::string::npos)
      << out;
}

TEST_F(RunTest, CopyingTextIntoACharacterArray) {
  kr::Vec1<char> store(6, '.');
  std::string err;
  // The 2 counts the places to skip, so abc goes to places 3 to 5. The next call would need 4 + 3
  // = 7 places of 6.
  krcsca("abc", 6, "MMCMCH", store, 2, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(std::string(store.data(), 6), "..abc.");
  std::string out = krtest::capture([&] { krcsca("xyz", 6, "MMCMCH", store, 4, err); });
  EXPECT_EQ(err, "E-Parameter value problem");
  EXPECT_NE(out.find("(Parameter problem with 'MMCMCH'.)"), std::string::npos) << out;
  EXPECT_EQ(std::string(store.data(), 6), "..abc.");  // nothing written
}

TEST_F(RunTest, CopyingAStoredCommandFileLine) {
  const std::string line = "file in = a.har;steps = 2 4 6;";
  kr::Vec1<char> text(line.size());
  std::copy(line.begin(), line.end(), text.begin());
  kr::Vec1<int> starts(2), ends(2);
  starts(1) = 1;
  ends(1) = 16;
  starts(2) = -17;  // a mark of the reader's: the sign is ignored
  ends(2) = 30;
  struct Case {
    int lineno, offset;
    std::size_t width;
    std::string want;
  };
  const Case cases[] = {
      {1, 1, 20, "file in = a.har;    "},
      {2, 1, 20, "steps = 2 4 6;      "},
      {2, 9, 4, "2 4 "},
      {1, 17, 3, "   "},
  };
  for (const Case& c : cases) {
    std::string out(c.width, '#'), err;
    cmrfpc(c.lineno, c.offset, out, text, starts, ends, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, c.want) << c.lineno << " " << c.offset;
  }
  std::string out(5, ' '), err;
  krtest::capture([&] { cmrfpc(3, 1, out, text, starts, ends, err); });
  EXPECT_EQ(err.substr(0, 1), "E");
}
