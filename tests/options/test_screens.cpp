// The program-options screen and the display, terminal and text sub-screen:
// the screens pinned, their marks, and the sub-screen's dialogue.
#include <string>
#include <vector>

#include "options/display.h"
#include "options/progscreen.h"
#include "options_fixture.h"

namespace {

using namespace options;
using optest::OptionsTest;

// The screen with the states the program-options step starts from.
const char* const kDefaultScreen =
    "  \n"
    "  \n"
    "  ++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n"
    "  \n"
    "  \n"
    "                    FENRO-GENERATED PROGRAM OPTIONS\n"
    "               ( --> indicates those in effect )\n"
    "  \n"
    "       BAT Run in batch              STI Take inputs from a Stored-input file\n"
    "       BPR Brief prompts             SIF Store inputs on a file\n"
    "       LOG Output to log file        ASI Add to incomplete Stored-input file\n"
    "         NAX Name AXS/T files        CMF Take inputs from a Command file\n"
    "       EAA Echo all activity           SVX Select variables on XAC file (later)\n"
    "       CPU Report CPU times            RQF Required figures agreement (extrap)\n"
    "       NRP Don't reuse pivots        NIR Don't do solution iterative refinement\n"
    "                                 --> IZ1 Ignore zero coefficients in step 1\n"
    "                                     KZ2 Keep zero coefficients in steps 2,3 etc\n"
    "       NEQ Do no equations           NWE Don't warn how well equations solved\n"
    "       NDS Do no displays            SSI Several subintervals; extrap after each\n"
    "       NWR Do no writes              M28 Use MA28 routines (rather than MA48)\n"
    "       NAS Do no assertions          SUI Save updated formula(initial) data\n"
    "       NUD Do no final updates              Extra Options Screen\n"
    "       NSM Don't do simulation              --------------------\n"
    "       NWT Use Newton's method      DTO Display, Terminal/Text write Options\n"
    "       CR  Check-on-read options\n"
    "  \n"
    "  Select an option   :  <opt>      Deselect an option      : -<opt>\n"
    "  Help for an option : ?<opt>      Help on all options     : ??\n"
    "  Redisplay options  : /           Finish option selection : Carriage return\n"
    "  \n";

// Compares the full captured output with the constant, so one changed blank or line break fails.
// The same ProgramScreen serves all three calls, which leaves the caller code as the only input
// that differs between them.
TEST_F(OptionsTest, ProgramScreenPinned) {
  std::string err;
  ProgramScreen st;
  auto out = krtest::capture([&] { fxdop("fx", st, err); });
  ASSERT_EQ(err, "");
  EXPECT_EQ(out, kDefaultScreen);
  // The interpreter: its own title, and row 1 without NAX.
  out = krtest::capture([&] { fxdop("pv", st, err); });
  ASSERT_EQ(err, "");
  std::string pv = kDefaultScreen;
  // 23 is the length of "FENRO-GENERATED PROGRAM". The word OPTIONS after it and the blanks before
  // it stay, so the expected title starts in the same column and is not centred again.
  pv.replace(pv.find("FENRO-GENERATED PROGRAM"), 23, "PALVIN");
  // 22 characters give way to 22 blanks, which keeps CMF, on the right of the same row, in its
  // column.
  pv.replace(pv.find("  NAX Name AXS/T files"), 22, std::string(22, ' '));
  EXPECT_EQ(out, pv);
  // An unknown caller code must set the error before any heading is drawn; the missing word
  // OPTIONS shows that.
  out = krtest::capture([&] { fxdop("xx", st, err); });
  EXPECT_EQ(err, "E-Unexpected CALLER");
  EXPECT_FALSE(krtest::has(out, "OPTIONS"));
}

// Every state on: each program option carries its mark except the
// extra-options heading, its underline and DTO; basic marks come from the
// frame.
TEST_F(OptionsTest, ProgramScreenMarks) {
  ProgramScreen st;
  st.eaa = 'y';
  st.rqf = -2;
  st.iz1 = st.kz2 = st.cmf = st.cpu = st.svx = st.neq = st.nds = st.nwr = st.nud = 1;
  // NRP and NIR are worded as "don't", so their marks appear when these two states are 0, unlike
  // the flags set to 1 around them.
  st.reuse_pivots = st.iterative_refinement = 0;
  st.batch = st.brief = st.sif = st.log = 1;
  // The letter 'a' puts the mark on ASI and leaves STI without one, so STI is absent from the
  // expected list.
  st.sti = 'a';
  st.nsm = st.nwe = st.ssi = st.nax = st.m28 = st.nwt = st.nas = st.sui = st.cr = 1;
  std::string err;
  const auto out = krtest::capture([&] { fxdop("fx", st, err); });
  ASSERT_EQ(err, "");
  std::vector<std::string> marked;
  for (const auto& l : krtest::lines(out)) {
    // The legend under the title contains the same arrow and would otherwise be collected as a
    // mark.
    if (krtest::has(l, "indicates")) continue;
    // A row can hold two options, so the search resumes after each arrow found. p + 3 is the blank
    // behind the arrow; the next nonblank character starts a three-character code, which is why CR
    // is collected with a trailing blank.
    for (auto p = l.find("--> "); p != std::string::npos; p = l.find("--> ", p + 1))
      marked.push_back(l.substr(l.find_first_not_of(' ', p + 3), 3));
  }
  // The order is that of reading the screen: row by row, left column before right. With iz1 and
  // kz2 both 1, KZ2 is listed and IZ1 is not.
  EXPECT_EQ(marked, std::vector<std::string>({"BAT", "BPR", "SIF", "LOG", "ASI", "NAX", "CMF", "EAA", "SVX", "CPU",
                                              "RQF", "NRP", "NIR", "KZ2", "NEQ", "NWE", "NDS", "SSI", "NWR", "M28",
                                              "NAS", "SUI", "NUD", "NSM", "NWT", "CR "}))
      << out;
  EXPECT_TRUE(krtest::has(out, "--> NUD Do no final updates              Extra Options Screen\n")) << out;
}

// Holds the arguments of the sub-screen call as members, so a test can change batch or sti between
// dialogues. The display states and the error also carry over from one talk to the next within a
// test, and must be reset where a fresh start matters.
class SubScreen : public OptionsTest {
 protected:
  DisplayStates d;
  std::string err;
  int batch = 0;
  char sti = 'n';
  // The answers need a final empty line to leave the sub-screen; without it the reader runs into
  // the end of the input and sets an error.
  std::string talk(const std::string& answers) {
    return typed(answers, [&] { fxcxo1(batch, sti, d, err); });
  }
  // The codes marked on each drawing of the sub-screen.
  static std::vector<std::string> marks(const std::string& out) {
    // Each title line starts a new string, and later marked lines add to the last one. The prefix
    // "     --> " is 9 characters long, so the code is at positions 9 to 11: a marked DPN line
    // adds "DPN ". The legend has more blanks before its arrow and does not match.
    std::vector<std::string> screens;
    for (const auto& l : krtest::lines(out)) {
      if (krtest::has(l, "DISPLAY/TERMINAL/TEXT FILE OPTIONS")) screens.emplace_back();
      if (!screens.empty() && l.rfind("     --> ", 0) == 0) screens.back() += l.substr(9, 3) + " ";
    }
    return screens;
  }
};

TEST_F(SubScreen, Pinned) {
  // A single empty answer draws the screen once, prompts once and returns, so the states must
  // still have their starting values afterwards.
  auto out = talk("\n");
  ASSERT_EQ(err, "");
  EXPECT_EQ(out,
            "  \n  \n  ++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n  \n  \n"
            "               DISPLAY/TERMINAL/TEXT FILE OPTIONS\n"
            "               ( --> indicates those in effect )\n  \n  \n"
            "         DWS Displays, terminal writes at all steps of a multi-step sim\n"
            "         TWC Terminal writes in column order\n"
            "         DPW Change page width of display file\n"
            "         DPL Change page length of display file\n"
            "         DDC Change number of figures after decimal point in displays\n"
            "     --> DPN New page in display files only if needed\n"
            "         D1C In display files, show 1-dimensional array as a column\n"
            "         DOI In display files, omit \"identical\" row messages\n"
            "         NEL No element labels on ROW_ORDER or COL_ORDER text files\n"
            "  \n"
            "   Select an option   :  <opt>      Deselect an option      : -<opt>\n"
            "   Help for an option : ?<opt>      Help on all options     : ??\n"
            "   Redisplay options  : /           Return to other Options : Carriage return\n"
            "  \n Your selection >\n  \n  \n  \n");
  DisplayStates start;
  EXPECT_EQ(d.page_width, start.page_width);
  EXPECT_EQ(d.dpn, 1);
}

TEST_F(SubScreen, MarksFollowTheChanges) {
  // The number for dpw or dpl is read from the next line, and each "/" draws the screen again.
  // With the opening one that makes four drawings. Marks come in screen order, and -dpl both
  // removes its mark and takes the length from 30 back to 58.
  auto out = talk("dpw\n120\n/\ndpl\n30\n/\n-dpl\n/\n\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(marks(out), std::vector<std::string>({"DPN ", "DPW DPN ", "DPW DPL DPN ", "DPW DPN "})) << out;
  EXPECT_EQ(d.page_width, 120);
  EXPECT_EQ(d.page_length, 58);
  EXPECT_EQ(d.dpl_changed, 0);
}

// Each selection is echoed in one line; numbers follow the text directly.
TEST_F(SubScreen, SelectionsAndTheirEcho) {
  // The cases run in order on the same states, so the checks after the loop depend on the last
  // case for each option: "dwsx" turns dws on again after "-DWS", "-nel" leaves nel at 0 and
  // "-ddc" restores 6 decimals. "-DWS" also covers capitals, and "dwsx" a code with an extra
  // letter.
  struct Case {
    const char* answers;
    const char* echo;
  };
  const std::vector<Case> cases = {
      {"dws", "Doing displays and terminal writes at all steps"},
      {"-DWS", "Not doing displays and terminal writes at all steps"},
      {"twc", "Terminal writes will be in column order"},
      {"-twc", "Terminal writes will be in row order"},
      {"dpw\n70", "Display page width changed to 70"},
      {"dpw\n200", "Display page width changed to 200"},
      {"-dpw", "Resetting display page width to its default value of 80"},
      {"dpl\n20", "Display page length changed to 20"},
      {"-dpl", "Resetting display page length to its default value of 58"},
      {"ddc\n0", "Resetting number of figures after decimal point indisplays to 0"},
      {"ddc\n10", "Resetting number of figures after decimal point indisplays to 10"},
      {"-ddc", "Resetting number of figures after decimal point in displays to 6"},
      {"-dpn", "Each coefficient displayed will start on a new page"},
      {"dpn", "Will start a new page on display file only when needed"},
      {"d1c", "Any one dimensional array will be displayed as a column"},
      {"-d1c", "Any one dimensional array will be displayed as a row"},
      {"doi", "\"Identical\" messages will be not be given in displays"},
      {"-doi", "\"Identical\" messages will be given in displays"},
      {"nel", "Element labels will be not written onROW_ORDER or COL_ORDER text files"},
      {"-nel", "Element labels will be written onROW_ORDER or COL_ORDER text files."},
      {"dwsx", "Doing displays and terminal writes at all steps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    // The first line break ends the last answer and the second is the empty line that leaves:
    // "dpw\n70" becomes dpw, 70, empty.
    const auto out = talk(std::string(c.answers) + "\n\n");
    ASSERT_EQ(err, "") << out;
    // The line breaks on both sides make this a match of a whole line, not of a part of a longer
    // echo.
    EXPECT_TRUE(krtest::has(out, "\n " + std::string(c.echo) + "\n")) << out;
  }
  EXPECT_EQ(d.dws, 1);
  EXPECT_EQ(d.nel, 0);
  EXPECT_EQ(d.decimals, 6);
}

// Out-of-range numbers are asked again at the terminal; from a
// Stored-input file they end the run with the reader's error.
TEST_F(SubScreen, NumbersOutOfRange) {
  // Each bad number lies one step outside a limit and the good one lies on it, such as 69 and 70
  // for the page width. The member pointer lets one loop check a different setting for each case.
  struct Case {
    const char* code;
    const char* bad;
    const char* good;
    int DisplayStates::*field;
    const char* batch_err;
  };
  const std::vector<Case> cases = {
      {"dpw", "69", "70", &DisplayStates::page_width, "E-INVALID INPUT IN NON-RECOVERY MODE"},
      {"dpw", "201", "200", &DisplayStates::page_width, "E-INVALID INPUT IN NON-RECOVERY MODE"},
      {"dpl", "19", "20", &DisplayStates::page_length, "E-Unexpected input in non-recovery mode"},
      {"ddc", "11", "10", &DisplayStates::decimals, "E-INVALID INPUT IN NON-RECOVERY MODE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.bad);
    // The previous case ended in an error on purpose, so the run state, the display states and err
    // all start afresh here.
    krtest::reset_run_state();
    d = DisplayStates{};
    err.clear();
    auto out = talk(std::string(c.code) + "\n" + c.bad + "\n" + c.good + "\n\n");
    ASSERT_EQ(err, "") << out;
    EXPECT_EQ(d.*(c.field), std::stoi(c.good));
    krtest::reset_run_state();
    d = DisplayStates{};
    sti = 'u';
    // No good number follows the bad one, because the dialogue must end there and not ask again.
    // sti goes back to 'n' afterwards so that the next case starts as a terminal dialogue.
    out = stored(std::string(c.code) + "\n" + c.bad + "\n", [&] { fxcxo1(batch, sti, d, err); });
    sti = 'n';
    EXPECT_EQ(err, c.batch_err) << out;
    EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FXCXO1)")) << out;
  }
}

TEST_F(SubScreen, InvalidCodes) {
  // At the terminal both codes, with and without the minus sign, are reported and the dialogue
  // goes on to the empty line.
  auto out = talk("xyz\n-abc\n\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(krtest::count_of(out, "  Invalid option code"), 2);
  // In batch the first invalid code already ends the dialogue, even though sti is still 'n'.
  batch = 1;
  out = talk("xyz\n\n");
  EXPECT_EQ(err, "E-Unexpected input in non-recovery mode");
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FXCXO1)")) << out;
  // The end of the input ends the dialogue with an error.
  batch = 0;
  // Clears the error expected from the batch dialogue, so the next check sees only what this one
  // sets. The selection dws itself is valid; it is the read for the next selection that finds no
  // more input.
  err.clear();
  out = talk("dws\n");
  EXPECT_EQ(err, "E--END OF FILE DURING READ");
}

}  // namespace
