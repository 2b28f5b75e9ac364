// Display pages with their headings, and the comment block ahead of an array
// on a text file.
#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine_fixture.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/units.h"

using enginetest::EngineTest;
namespace fio = services::fio;

namespace {

// Sets COM (food, mfg), REG (north, south, east), NONE (empty) and SUB
// (south, east: a subset of REG).
class DisplayTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // NONE has no elements, so its address in the element store is the one SUB's first element
    // then takes. Code that reads an element of NONE without looking at its size would get
    // "south".
    make_sets({{"COM", 2, 'n', {"food", "mfg"}, true},
               {"REG", 3, 'n', {"north", "south", "east"}, true},
               {"NONE", 0, 'n', {}, true},
               {"SUB", 2, 'n', {"south", "east"}, true}});
    // Width 70 and length 20 are the smallest that fxdsp accepts, as PageSettingsAtTheirLimits
    // checks, so page breaks come after few lines.
    settings_.width = 70;
    settings_.length = 20;
    settings_.decimals = 2;
  }

  // VAL(COM,REG) with values 1 .. 6, whole.
  engine::DisplayCall whole_val() {
    engine::DisplayCall c;
    c.type = 'r';
    c.reals = val_;
    c.name = kr::pad("VAL", 15);
    c.nind = 2;
    c.extents = {2, 3, 1, 1, 1, 1, 1};
    // For a whole array the three sizes agree, and so do sets and shown_sets. Tests of a part or
    // of an empty set change only some of them.
    c.counts = c.full = c.extents;
    c.sets = c.shown_sets = {1, 2};
    c.label = std::string(80, ' ');
    return c;
  }
  engine::DisplayCall scalar() {
    engine::DisplayCall c;
    c.type = 'r';
    c.reals = one_;
    c.name = kr::pad("TOT", 15);
    c.label = std::string(80, ' ');
    return c;
  }

  // Displays on a new Display file; the error text. file_ gets the file.
  std::string show(const std::vector<engine::DisplayCall>& calls, std::string_view caller = "fx") {
    int unit = 0;
    krtest::open_on_new_unit(unit, dir_.file("out.dsp"), "replace");
    std::string err;
    // The width is set through a copy of the number, so unit itself stays as it was for the
    // displays and the closing.
    int u = unit;
    services::krunit("w201", u, err);  // room for the widest page
    output_ = krtest::capture([&] {
      // All the calls write to one file and share settings_, so page and line carry over from one
      // display to the next. The first error ends the loop.
      for (const auto& c0 : calls) {
        engine::DisplayCall c = c0;
        c.unit = unit;
        engine::fxdsp(caller, c, settings_, tables::pvinc5, tables::pvinc3.stel, err);
        if (services::iserr(err)) break;
      }
    });
    // Closed before the file is read back, after a failed display too, so the next call can
    // replace the file.
    fio::close(unit);
    file_ = krtest::read_file(dir_.file("out.dsp"));
    return err;
  }

  // Writes the comment block of one array to a new text file and returns the error text, with the
  // file left in file_. The unit goes into a copy, so a test can change its TextHeadCall a little
  // and pass it again.
  std::string head(const engine::TextHeadCall& c0) {
    int unit = 0;
    krtest::open_on_new_unit(unit, dir_.file("out.txt"), "replace");
    engine::TextHeadCall c = c0;
    c.unit = unit;
    std::string err;
    output_ = krtest::capture([&] { engine::fxhwct(c, tables::pvinc5, tables::pvinc3.stel, err); });
    fio::close(unit);
    file_ = krtest::read_file(dir_.file("out.txt"));
    return err;
  }

  // Kept between calls of show within a test, and fxdsp writes to it. Cases that must not depend
  // on earlier ones reset it first.
  engine::DisplaySettings settings_;
  // The first argument runs fastest: as VAL(COM,REG), food has 1, 3, 5 and mfg has 2, 4, 6.
  std::vector<float> val_ = {1, 2, 3, 4, 5, 6};
  std::vector<float> one_ = {42.5f};
  std::string file_;
};

}  // namespace

// Rule lines for a page width of 70. The row of plus signs is one shorter than the width.
std::string plus_line() { return std::string(69, '+') + "\n"; }
std::string dash_line() { return std::string(66, '-') + "\n"; }

TEST_F(DisplayTest, RunningOnPagesWholeAndPartTitles) {
  engine::DisplayCall part = whole_val();
  // SUB is shown in place of REG while full stays 2x3, which gives the "part of" title. The
  // extents are 2x2, so the first four values are taken as they lie: south is 1, 2 and east is 3,
  // 4, with totals 3, 7 and 10.
  part.shown_sets = {1, 4};
  part.counts = part.extents = {2, 2, 1, 1, 1, 1, 1};
  part.label = kr::pad("Values of sales", 80);
  // The scalar takes 9 lines and the part needs 15 more, which would pass the length of 20, so the
  // part starts on a new page.
  ASSERT_EQ(show({scalar(), part}), "") << output_;
  const std::string expected =
      " \n" + plus_line() +
      "Display of (all of) 'TOT'.\n"
      " This coefficient is of size 1.\n"
      " \n"
      " \n"
      "  COLUMN               1\n"
      "  ROW\n"
      "         1           42.50\n"
      "\f\n"
      "Page 1 of this Display file\n" +
      dash_line() + " \n" + plus_line() +
      "Display of the VAL(COM,SUB) part of\n"
      " 'VAL(COM,REG)'. This part is of size 2x2.\n"
      "Values of sales\n"
      " \n"
      " Next submatrix contains numbers from VAL(COM,SUB) part, which are\n"
      "  positions (1-2, 1-2) of VAL(COM,SUB).\n"
      " \n"
      "  COLUMN               1         2      ROW\n"
      "  ROW                                   TOTALS\n"
      " No. Name          south      east\n"
      "   1 food             1.00      3.00      4.00\n"
      "   2 mfg              2.00      4.00      6.00\n"
      "   COLUMN\n"
      "   TOTALS             3.00      7.00     10.00\n";
  EXPECT_EQ(file_, expected);
  // The page and line numbers the table writer left are the caller's now.
  EXPECT_EQ(settings_.page, 1);
  // The 9 lines of the scalar belong to the page before. The count starts again with the form feed
  // line and reaches 19.
  EXPECT_EQ(settings_.line, int(krtest::lines(expected).size()) - 9);
}

TEST_F(DisplayTest, NewPagesNumberedFromOneWithPageFoot) {
  settings_.new_page = true;
  // A number that no page here would reach by itself, so a change to it or its use in a heading
  // would be noticed.
  settings_.page = 7;
  ASSERT_EQ(show({scalar(), scalar()}), "") << output_;
  std::string fill;  // the table writer fills the page before its foot
  // Eight lines run from the form feed to the value. With 8 blank ones and the 2 lines of the foot
  // the page has 18.
  for (int k = 0; k < 8; ++k) fill += " \n";
  const std::string page =
      "\f\n"
      "Page 1 of Display of (all of) 'TOT'.\n"
      " This coefficient is of size 1.\n" +
      dash_line() +
      " \n"
      "  COLUMN               1\n"
      "  ROW\n"
      "         1           42.50\n" +
      fill + dash_line() + "Page 1 of Display of (all of) 'TOT'.\n";
  EXPECT_EQ(file_, page + page);
  EXPECT_EQ(settings_.page, 7);  // the running numbers are not used
}

TEST_F(DisplayTest, EmptySetPage) {
  engine::DisplayCall empty = whole_val();
  empty.sets = empty.shown_sets = {1, 3};
  // The extents stay 2x3. It is the 0 among the counts that leads to the message in place of a
  // table.
  empty.counts = empty.full = {2, 0, 1, 1, 1, 1, 1};
  settings_.line = 4;
  ASSERT_EQ(show({empty}), "") << output_;
  EXPECT_EQ(file_, " \n \n \n \n" + plus_line() +
                       "Display of (all of) 'VAL(COM,NONE)'.\n"
                       " This coefficient is of size 2x0.\n"
                       " \n"
                       " \n"
                       " \n"
                       "  (There is no data to show since one of the sets is empty.)\n"
                       " \n"
                       " \n");
  // The count goes on from the 4 it had on entry and ends at 16.
  EXPECT_EQ(settings_.line, 4 + 4 + 3 + 5);
  EXPECT_TRUE(output_.empty()) << output_;  // all of it went to the Display unit

  settings_.new_page = true;
  settings_.line = 0;
  ASSERT_EQ(show({empty}), "") << output_;
  std::string fill;
  // The 9 lines up to here, 9 blank ones and the 2 lines of the foot make exactly the page length
  // of 20.
  for (int k = 0; k < 20 - 8 - 3; ++k) fill += " \n";
  EXPECT_EQ(file_, "\f\n"
                   "Page 1 of Display of (all of) 'VAL(COM,NONE)'.\n"
                   " This coefficient is of size 2x0.\n" +
                       dash_line() +
                       " \n"
                       " \n"
                       "  (There is no data to show since one of the sets is empty.)\n"
                       " \n"
                       " \n" +
                       fill + dash_line() + "Page 1 of Display of (all of) 'VAL(COM,NONE)'.\n");
  EXPECT_EQ(settings_.page, 1);
  // The line number was set to 0 before the call, so the 8 comes from the empty page itself.
  EXPECT_EQ(settings_.line, 8);
}

TEST_F(DisplayTest, PageSettingsAtTheirLimits) {
  struct Case {
    int width, length;
    bool ok;
  };
  // Widths from 70 to 200 are accepted, both ends included, and lengths from 20. Each limit is
  // tried together with its neighbour just outside.
  const Case cases[] = {{69, 20, false}, {70, 20, true}, {200, 20, true}, {201, 20, false},
                        {70, 19, false}, {200, 58, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "/" + std::to_string(c.length));
    // Starts each case from the defaults, so page and line numbers left by an accepted case do not
    // reach the next.
    settings_ = {};
    settings_.width = c.width;
    settings_.length = c.length;
    const std::string err = show({scalar()});
    if (c.ok) {
      EXPECT_EQ(err, "");
      EXPECT_TRUE(has(file_, "Display of (all of) 'TOT'."));
      EXPECT_TRUE(has(file_, std::string(std::size_t(c.width - 1), '+') + "\n"));
    } else {
      EXPECT_EQ(err, "E-DSPWID or DSPLPG not as expected");
      EXPECT_TRUE(has(output_, "(ERROR RETURN FROM ROUTINE: FXDSP )")) << output_;
      // The settings are checked before anything is written, so a refused display leaves an empty
      // file.
      EXPECT_EQ(file_, "");
    }
  }
}

TEST_F(DisplayTest, DecimalsBroughtIntoRange) {
  struct Case {
    int given, used;
    const char* number;
  };
  // With no decimals 42.5 is printed as "43.", so the half goes up and not to the even 42.
  const Case cases[] = {{-1, 0, "         1             43.\n"}, {12, 10, "         1          42.5000000000\n"}};
  for (const Case& c : cases) {
    settings_ = {};
    settings_.width = 70;
    settings_.length = 20;
    settings_.decimals = c.given;
    ASSERT_EQ(show({scalar()}), "");
    // The corrected number is written back to the caller's settings and not just used for this
    // display.
    EXPECT_EQ(settings_.decimals, c.used);
    EXPECT_TRUE(has(file_, c.number)) << file_;
  }
}

TEST_F(DisplayTest, CallerCodeAndTableWriterFailures) {
  EXPECT_EQ(show({scalar()}, "xx"), "E-Unexpected CALLER");
  EXPECT_EQ(file_, "");
  // The "dv" caller's page-top line.
  settings_.line = 30;
  ASSERT_EQ(show({scalar()}, "dv"), "");
  EXPECT_TRUE(has(file_, "Page 1 of this DREVIK output\n")) << file_;
  // A problem of the table writer is passed on with a leading "E".
  engine::DisplayCall bad = scalar();
  // Only the table writer objects to this type letter. Its message comes back through fxdsp, which
  // adds its own trace line to the output.
  bad.type = 'q';
  EXPECT_EQ(show({bad}), "E-Unexpected DTYPE");
  EXPECT_TRUE(has(output_, "(ERROR RETURN FROM ROUTINE: FXDSP )")) << output_;
}

TEST_F(DisplayTest, TextCommentBlocks) {
  engine::TextHeadCall t;
  t.name = kr::pad("VAL", 15);
  t.nind = 2;
  t.counts = {2, 3, 1, 1, 1, 1, 1};
  t.sets = {1, 2};
  t.label = kr::pad("  Sales by region", 80);
  ASSERT_EQ(head(t), "");
  // The rule is 3 longer than the words up to the closing bracket: "Values of VAL(COM,REG)" has 22
  // characters, so 25 dashes. The label loses its leading spaces.
  EXPECT_EQ(file_,
            " \n !\n ! Values of VAL(COM,REG) - an array of size 2x3\n !" + std::string(25, '-') + "\n !\n"
            " ! [Sales by region]\n !\n");

  // A fixed element, and a label of 75 characters without brackets.
  t.fixed = {2, 0};
  t.label = std::string(75, 'x') + "     ";
  // Argument 1 is fixed at element 2 of COM, so the title has "mfg" in quotes in place of the set
  // name. The size printed still follows counts, which the caller left at 2x3.
  ASSERT_EQ(head(t), "");
  EXPECT_EQ(file_, " \n !\n ! Values of VAL(\"mfg\",REG) - an array of size 2x3\n !" + std::string(27, '-') + "\n !\n ! " +
                       std::string(75, 'x') + "\n !\n");
  // With brackets, 74 characters make a line of 79. One more would make it 80, and there the
  // brackets are dropped.
  t.label = std::string(74, 'y') + "      ";
  ASSERT_EQ(head(t), "");
  EXPECT_TRUE(has(file_, " ! [" + std::string(74, 'y') + "]\n")) << file_;

  // A size that no longer fits the line goes on a line of its own.
  t.name = kr::pad("AVERYLONGNAME12", 15);
  // Seven arguments give a title of 54 characters, and the size text would bring it to 87.
  t.nind = 7;
  t.fixed = {};
  t.sets = {1, 2, 1, 2, 1, 2, 1};
  t.counts = {2, 3, 2, 3, 2, 3, 2};
  t.label = std::string(80, ' ');
  ASSERT_EQ(head(t), "");
  EXPECT_EQ(file_, " \n !\n ! Values of AVERYLONGNAME12(COM,REG,COM,REG,COM,REG,COM)\n !" + std::string(57, '-') +
                       "\n !\n ! This array is of size 2x3x2x3x2x3x2\n !\n");

  // A scalar.
  t.nind = 0;
  t.name = kr::pad("TOT", 15);
  // Sets and counts still hold the seven entries from above. With nind at 0 they play no part in
  // the title.
  ASSERT_EQ(head(t), "");
  EXPECT_EQ(file_, " \n !\n ! Values of TOT  (a single number)\n !" + std::string(16, '-') + "\n !\n");
}

TEST_F(DisplayTest, BoundWritersUseTheModelTables) {
  // The caller code and the settings are given once here, so each later call of w.display needs
  // just the display and the error text.
  engine::PageWriters w = engine::page_writers("fx", settings_);
  int unit = 0;
  krtest::open_on_new_unit(unit, dir_.file("w.dsp"), "replace");
  engine::DisplayCall c = scalar();
  c.unit = unit;
  std::string err;
  krtest::capture([&] { w.display(c, err); });
  fio::close(unit);
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(krtest::read_file(dir_.file("w.dsp")), "Display of (all of) 'TOT'."));
}
