#include <gtest/gtest.h>

#include "kr_test.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/units.h"

using krtest::capture;
using krtest::lines;
using services::krtog;

namespace {

class Formatter : public krtest::RunTest {
 protected:
  // Opens a formatted file on a new unit of the given record width.
  int open_unit(const std::string& name, int width) {
    std::string err;
    int unit = 0;
    krtest::open_on_new_unit(unit, name, "replace");
    int w = unit;
    services::krunit("w" + std::to_string(width), w, err);
    EXPECT_EQ(err, "");
    return unit;
  }
  std::string real(float r) {
    std::string err;
    std::string out = capture([&] { krtog('t', 0, "%r", "\\x", "\\x", "", "", "", 0, 0, r, 0.0f, err); });
    EXPECT_EQ(err, "");
    return out;
  }
};

const char* const kTraceKrtog = "   (ERROR RETURN FROM ROUTINE: KRTOG )";

}  // namespace

TEST_F(Formatter, TerminalLinesHaveOneLeadingBlank) {
  std::string err;
  EXPECT_EQ(capture([&] { services::krto("\\n Hello", err); }), "  \n  Hello\n");
  EXPECT_EQ(capture([&] { services::krto1("Found %i items.", "", 7, err); }), " Found 7 items.\n");
  EXPECT_EQ(capture([&] { services::krto1("Found %i items.", "", -12, err); }), " Found -12 items.\n");
  EXPECT_EQ(capture([&] { services::krto("\\nText\\n", err); }), "  \n Text\n  \n");
  EXPECT_EQ(capture([&] { services::krto("\\x", err); }), "  \n");
  EXPECT_EQ(err, "");
}

TEST_F(Formatter, RealsUseTheGeneralEdit) {
  EXPECT_EQ(real(1.5f), " 1.5000000\n");
  EXPECT_EQ(real(0.0625f), " 6.25000000E-02\n");
  EXPECT_EQ(real(123456789.0f), " 1.23456792E+08\n");
  EXPECT_EQ(real(12345.678f), " 12345.678\n");
  EXPECT_EQ(real(0.1f), " 0.10000000\n");
}

TEST_F(Formatter, TextPlaceholdersAndEscapes) {
  std::string err;
  auto out = capture([&] {
    krtog('t', 0, "[%t][%s]", "\\%\\\\\\t", "%t", "    ", "ab  ", "c", 0, 0, 0, 0, err);
  });
  EXPECT_EQ(out, " [ ][ab  ]%\\\tc\n");
  EXPECT_EQ(err, "");
}

TEST_F(Formatter, TemplateErrors) {
  struct Case {
    const char* tmpl;
    const char* err;
    const char* first_line;
  };
  const Case cases[] = {
      {"%i %i %i", "E - Too many integer strings", " 1 2"},
      {"%r%r%r", "E - Too many real strings", " 0.00000000.0000000"},
      {"%t%t%t%t", "E -Too many character strings", " abc"},
      {"ab%q", "E - Error in percent character", " ab"},
      {"ab\\q", "E Error in escape character", " ab"},
      {"ab\\", "E Missing escape character", " ab"},
      {"ab%", "E Missing percent character", " ab"},
  };
  for (const Case& c : cases) {
    std::string err;
    auto out = lines(capture([&] { krtog('t', 0, c.tmpl, "\\x", "\\x", "a", "b", "c", 1, 2, 0, 0, err); }));
    EXPECT_EQ(err, c.err) << c.tmpl;
    ASSERT_GE(out.size(), 13u) << c.tmpl;
    EXPECT_EQ(out[0], c.first_line) << c.tmpl;
    EXPECT_EQ(out[3], "   A fatal error has occurred while running this program.") << c.tmpl;
    EXPECT_EQ(out[out.size() - 2], kTraceKrtog) << c.tmpl;
    EXPECT_EQ(out.back(), std::string("   (") + c.err + ")") << c.tmpl;
  }
}

TEST_F(Formatter, WrapperAddsItsOwnTraceback) {
  std::string err;
  auto out = lines(capture([&] { services::krto1("%i %i %i", "", 1, err); }));
  EXPECT_EQ(err, "E - Too many integer strings");
  EXPECT_EQ(out.back(), "   (ERROR RETURN FROM ROUTINE: KRTO1 )");
}

TEST_F(Formatter, LongTextWrapsAtABlankInTheSecondHalf) {
  std::string words;
  for (int i = 0; i < 100; ++i) words += "abcde ";
  std::string err;
  auto out = lines(capture([&] { services::krto(words, err); }));
  ASSERT_GT(out.size(), 5u);
  std::size_t total = 0;
  for (const std::string& l : out) {
    EXPECT_LE(l.size(), 80u);
    EXPECT_GE(l.size(), 40u);
    EXPECT_EQ(l.back(), 'e');  // ends at a word, the blank trimmed
    total += l.size();
  }
  EXPECT_EQ(out[0].size(), 1u + 6 * 12 + 5);
}

TEST_F(Formatter, WordLongerThanALineIsCut) {
  std::string err;
  auto out = lines(capture([&] { services::krto(std::string(85, 'w'), err); }));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], " " + std::string(79, 'w'));
  EXPECT_EQ(out[1], " " + std::string(6, 'w'));
}

TEST_F(Formatter, BreakPointIsPreferred) {
  std::string err;
  std::string tmpl = std::string(50, 'a') + " \\b" + std::string(40, 'b');
  auto out = lines(capture([&] { services::krto(tmpl, err); }));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], " " + std::string(50, 'a'));
  EXPECT_EQ(out[1], " " + std::string(40, 'b'));
}

TEST_F(Formatter, BothDestinationsWrapAtTheirOwnWidths) {
  krtest::TempDir dir;
  int unit = open_unit("both.txt", 30);
  std::string err;
  std::string words;
  for (int i = 0; i < 10; ++i) words += "word" + std::to_string(i) + " ";
  auto out = lines(capture([&] {
    krtog('b', unit, words, "\\x", "\\x", "", "", "", 0, 0, 0, 0, err);
  }));
  EXPECT_EQ(err, "");
  services::fio::flush(unit);
  auto file = lines(krtest::read_file("both.txt"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], " word0 word1 word2 word3 word4 word5 word6 word7 word8 word9");
  ASSERT_EQ(file.size(), 2u);
  EXPECT_EQ(file[0], "word0 word1 word2 word3 word4");
  EXPECT_EQ(file[1], "word5 word6 word7 word8 word9");

  err.clear();
  capture([&] { krtog('b', 0, "x", "\\x", "\\x", "", "", "", 0, 0, 0, 0, err); });
  EXPECT_EQ(err, "E Unit number = 0 for 'b' output in KRTOG");
}

// "u" goes to the unit alone (no leading blank, the unit's width) unless the
// unit is 0; terminal lines follow the log setting: screen, both, or log only.
TEST_F(Formatter, UnitDestinationAndTheLogSetting) {
  krtest::TempDir dir;
  int unit = open_unit("u.txt", 12);
  std::string err;
  EXPECT_EQ(capture([&] { krtog('u', unit, "one two three", "\\x", "\\x", "", "", "", 0, 0, 0, 0, err); }), "");
  EXPECT_EQ(capture([&] { krtog('u', 0, "one two three", "\\x", "\\x", "", "", "", 0, 0, 0, 0, err); }),
            " one two three\n");
  EXPECT_EQ(err, "");
  services::fio::flush(unit);
  EXPECT_EQ(krtest::read_file("u.txt"), "one two\nthree\n");

  int log = open_unit("run.log", 80);
  struct Case {
    char setting;
    const char* screen;
    const char* log;
  };
  const Case cases[] = {
      {'l', "", " Only in the log\n"},
      {'b', " Only in the log\n", " Only in the log\n Only in the log\n"},
  };
  for (const Case& c : cases) {
    services::krslog(1, log, c.setting, err);
    EXPECT_EQ(capture([&] { services::krto("Only in the log", err); }), c.screen) << c.setting;
    EXPECT_EQ(err, "") << c.setting;
    services::fio::flush(log);
    EXPECT_EQ(krtest::read_file("run.log"), c.log) << c.setting;
  }
}

TEST_F(Formatter, CommentLinesStayComments) {
  krtest::TempDir dir;
  int unit = open_unit("c.txt", 20);
  std::string err;
  krtog('f', unit, "! one two three four five six seven", "\\x", "\\x", "", "", "", 0, 0, 0, 0, err);
  krtog('f', unit, "!" + std::string(45, 'c'), "\\x", "\\x", "", "", "", 0, 0, 0, 0, err);
  EXPECT_EQ(err, "");
  services::fio::flush(unit);
  auto file = lines(krtest::read_file("c.txt"));
  ASSERT_EQ(file.size(), 5u);
  EXPECT_EQ(file[0], "! one two three");
  EXPECT_EQ(file[1], "!four five six seven");
  EXPECT_EQ(file[2], std::string("!") + std::string(19, 'c'));
  EXPECT_EQ(file[3], std::string("!") + std::string(19, 'c'));
  EXPECT_EQ(file[4], std::string("!") + std::string(7, 'c'));
}

TEST_F(Formatter, PendingErrorEndsTheRun) {
  krtest::TempDir dir;
  const std::string path = dir.file("out.txt");
  EXPECT_EXIT(
      {
        std::freopen(path.c_str(), "w", stdout);
        std::string err = "E-Something failed";
        services::krto1("Found %i items.", "", 3, err);
      },
      ::testing::ExitedWithCode(1), "");
  auto out = lines(krtest::read_file(path));
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(out[1], " (Stopping because KRTOG called in a fatal error situation.)");
  EXPECT_EQ(out[2], " E-Something failed");
  EXPECT_EQ(out[4], "  (The program terminated with an error.)");
}

TEST_F(Formatter, WarningCount) {
  int n = 0;
  services::krwrn("st", n);
  n = 1;
  services::krwrn("in", n);
  services::krwrn("in", n);
  int got = -1;
  services::krwrn("hm", got);
  EXPECT_EQ(got, 2);
}

// An item that no longer fits after a comment line starts a new line as a
// comment continuation ("!" in front), and so does the next wrap after it,
// down to the pieces of an item cut because it is longer than a line. After
// "\n" nothing was written by the wrap, so the item starts plain.
TEST_F(Formatter, CommentContinuationsAfterAWrap) {
  krtest::TempDir dir;
  int unit = open_unit("cc.txt", 20);
  std::string err;
  krtog('f', unit, "! header line here", "%t%t", "\\x", "alpha beta gamma", "delta epsilon zeta eta theta iota", "", 0,
        0, 0, 0, err);
  krtog('f', unit, "! note\\n%t", "\\x", "\\x", std::string(25, 'p'), "", "", 0, 0, 0, 0, err);
  EXPECT_EQ(err, "");
  services::fio::flush(unit);
  EXPECT_EQ(krtest::read_file("cc.txt"),
            "! header line here\n"
            "!alpha beta gamma\n"
            "!delta epsilon zeta\n"
            "!eta theta iota\n"
            "! note\n" +
                std::string(20, 'p') + "\n" + std::string(5, 'p') + "\n");
}

// A break point after a comment line: the text after it continues on a line
// that begins " !", and a further wrap at the next break point keeps " !"
// again, since the line it follows is a comment continuation itself.
TEST_F(Formatter, CommentContinuationsAtBreakPoints) {
  krtest::TempDir dir;
  int unit = open_unit("bp.txt", 30);
  std::string err;
  const std::string tmpl = "! " + std::string(20, 'a') + "\\b " + std::string(10, 'b') + "\\b " + std::string(20, 'c');
  krtog('f', unit, tmpl, "\\x", "\\x", "", "", "", 0, 0, 0, 0, err);
  EXPECT_EQ(err, "");
  services::fio::flush(unit);
  EXPECT_EQ(krtest::read_file("bp.txt"), "! " + std::string(20, 'a') + "\n ! " + std::string(10, 'b') + "\n ! " +
                                             std::string(20, 'c') + "\n");
}

// One text on a unit, the way every line of a table is written, gives the
// same lines as the whole formatter (the "\b" at the start of the second
// piece changes nothing, but takes the formatter's full way): trailing
// blanks trimmed, a blank or empty text as one blank, a text just as wide as
// the unit kept whole, a wider one wrapped at a blank, a comment kept one.
TEST_F(Formatter, OneTextOnAUnitAsTheFormatterWritesIt) {
  krtest::TempDir dir;
  const int quick = open_unit("quick.txt", 20), full = open_unit("full.txt", 20);
  struct Case {
    std::string text;
    const char* lines;
  };
  const Case cases[] = {
      {"  12  3.500000 ", "  12  3.500000\n"},
      {"", " \n"},
      {"     ", " \n"},
      {std::string(20, 'w'), "wwwwwwwwwwwwwwwwwwww\n"},
      {std::string(21, 'w'), "wwwwwwwwwwwwwwwwwwww\nw\n"},
      {"one two three four five six seven", "one two three four\nfive six seven\n"},
      {"! one two three four five six", "! one two three\n!four five six\n"},
  };
  std::string expected;
  std::string err;
  for (const Case& c : cases) {
    krtog('u', quick, "%t", "\\x", "\\x", c.text, "", "", 0, 0, 0, 0, err);
    krtog('u', full, "%t", "\\b", "\\x", c.text, "", "", 0, 0, 0, 0, err);
    EXPECT_EQ(err, "") << c.text;
    expected += c.lines;
  }
  services::fio::flush(quick);
  services::fio::flush(full);
  EXPECT_EQ(krtest::read_file("quick.txt"), expected);
  EXPECT_EQ(krtest::read_file("full.txt"), expected);
}
