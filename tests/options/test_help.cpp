// Help pages of the three options screens: headings, the length of every
// page, single requests, "??" with its pauses, and requests without a page.
#include <string>
#include <vector>

#include "options/display.h"
#include "options/help.h"
#include "options/progscreen.h"
#include "options_fixture.h"
#include "services/kr_types.h"

namespace {

using namespace options;
using optest::OptionsTest;

// Each test sends its requests through ask() and then looks at err, which keeps its text from one
// request to the next. The loops therefore clear it before each request, or an earlier failure
// would be taken for a new one.
class Help : public OptionsTest {
 protected:
  std::string err, code;
  // The screen decides where a request is looked up. The two program screens share fxhop, whose
  // first argument sets the pages on offer: NAX exists for "fx" and not for "pv".
  enum class Screen { basic, program_fx, program_pv, display };
  // One help request (the answer after its "?") with these answers typed.
  std::string ask(Screen where, const std::string& request, const std::string& answers = "") {
    // The routines get the request as a field of 69 characters, not as a bare word. The lambda
    // below holds it by reference, which is sound because typed() runs the lambda before it
    // returns.
    std::string req = kr::pad(request, 69);
    // With no answers the input file is empty, so a request that unexpectedly stops to ask meets
    // the end of the input and shows up as an error in err.
    return typed(answers, [&] {
      switch (where) {
        case Screen::basic:
          return krhop(req, 3, code, err);
        case Screen::program_fx:
          return fxhop("fx", req, 3, code, err);
        case Screen::program_pv:
          return fxhop("pv", req, 3, code, err);
        case Screen::display:
          return fxhxo1(req, 3, code, err);
      }
    });
  }
};

const std::string kClosing = "  End of help - Returned to main menu";

// The heading line of a page as printed.
std::string heading(const std::string& code, const std::string& title) {
  // For BAT and "Run in batch" the field has 19 characters, so 79 - 16 - 19 = 44 signs follow it
  // and the line is 79 long. The field must not exceed 63 characters: the subtraction is unsigned
  // and would wrap to a huge count.
  const std::string field = " " + code + "  " + title + " ";
  return "  " + std::string(14, '=') + field + std::string(79 - 16 - field.size(), '=');
}

TEST(HelpHeading, RuleWithCodeAndTitle) {
  // The lines start full of 'x' so that a column krbhm leaves unwritten is noticed, in the two
  // blank lines as well.
  std::vector<std::string> l(3, std::string(79, 'x'));
  krbhm("BAT", "Run in batch", 79, l);
  EXPECT_EQ(l[0], std::string(79, ' '));
  EXPECT_EQ(l[1], " " + std::string(14, '=') + " BAT  Run in batch " + std::string(44, '=') + " ");
  EXPECT_EQ(l[2], std::string(79, ' '));
  // A long title starts at column 6 and runs to the width; a longer one
  // keeps just its own length.
  const std::string t60(60, 't'), t70(67, 'u');
  // After the usual 15 leading columns this title would need 15 + 67 = 82 columns. With the short
  // rule it takes 5 + 67 = 72, and padding brings the line to 79.
  krbhm("ABC", t60, 79, l);
  EXPECT_EQ(l[1], " ====" + kr::pad(" ABC  " + t60 + " ", 74));
  krbhm("ABC", t70, 79, l);
  // Here 5 + 6 + 67 + 1 is exactly 79, so nothing is left to pad.
  EXPECT_EQ(l[1], " ====" + std::string(" ABC  ") + t70 + " ");
}

// Every page holds its number of lines (a line wider than the terminal
// would be wrapped and counted twice).
TEST_F(Help, EveryPageHasItsLength) {
  struct Case {
    Screen where;
    const char* code;
    // Counts the heading and the empty lines too, but not the three lines that close a basic page.
    int lines;
  };
  const std::vector<Case> cases = {
      {Screen::basic, "bat", 15},      {Screen::basic, "bpr", 11},      {Screen::basic, "log", 18},
      {Screen::basic, "sti", 14},      {Screen::basic, "sif", 15},      {Screen::basic, "asi", 17},
      {Screen::basic, "whs", 14},      {Screen::program_fx, "eaa", 18}, {Screen::program_fx, "cpu", 12},
      {Screen::program_fx, "nax", 21}, {Screen::program_fx, "cmf", 18}, {Screen::program_fx, "nud", 14},
      {Screen::program_fx, "nir", 14}, {Screen::program_fx, "nrp", 16}, {Screen::program_fx, "kz2", 19},
      {Screen::program_fx, "rqf", 17}, {Screen::program_fx, "svx", 18}, {Screen::program_fx, "nwe", 13},
      {Screen::program_fx, "ssi", 15}, {Screen::program_fx, "dto", 10}, {Screen::program_fx, "m28", 9},
      {Screen::program_fx, "sui", 16}, {Screen::program_fx, "nwt", 11}, {Screen::display, "dpw", 6},
      {Screen::display, "dpl", 6},     {Screen::display, "ddc", 8},     {Screen::display, "dws", 14},
      {Screen::display, "twc", 8},     {Screen::display, "dpn", 13},    {Screen::display, "d1c", 9},
      {Screen::display, "doi", 9},     {Screen::display, "nel", 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    err.clear();
    auto l = krtest::lines(ask(c.where, c.code));
    ASSERT_EQ(err, "");
    // A page asked for on the program or display screen by its own code ends without the closing
    // line, so only basic pages are trimmed. The size is checked first because the subtractions
    // below are unsigned. For "bat", 18 printed lines leave 15.
    if (c.where == Screen::basic) {
      // The page, an empty line, the closing line and an empty line.
      ASSERT_GE(l.size(), 3u);
      EXPECT_EQ(l[l.size() - 2], kClosing);
      l.resize(l.size() - 3);
    }
    EXPECT_EQ(int(l.size()), c.lines);
    for (const auto& line : l) EXPECT_LE(line.size(), 80u) << line;
  }
}

// The one page compared in full: any change to its wording, margins or empty lines must be made
// here too, and its line count in the table above kept in step.
TEST_F(Help, BatchHelpPinned) {
  auto out = ask(Screen::basic, "bat");
  ASSERT_EQ(err, "");
  // The formatter writes an empty line as two blanks.
  EXPECT_EQ(out, "  \n" + heading("BAT", "Run in batch") +
                     "\n  \n"
                     "            If you are running in any mode where it is not possible to\n"
                     "            correct invalid input, for example when all inputs are taken\n"
                     "            from a Stored-input file, you should choose option BAT.\n"
                     "  \n"
                     "            After invalid input the program then gives an error message and\n"
                     "            stops, rather than asking you to enter the input again.\n"
                     "  \n"
                     "            Choosing STI, SIF or ASI selects BAT as well.\n"
                     "  \n"
                     "            Further details are given in KORIMAT Document\n"
                     "                  KRD-1 Section 5.3.\n"
                     "  \n"
                     "  \n" +
                     kClosing + "\n  \n");
}

// Which pages a request shows, in order, and how many pauses it makes.
TEST_F(Help, RequestsAndPaging) {
  struct Case {
    Screen where;
    const char* request;
    // One line for each pause, or the option word when the request is empty. An empty line goes on
    // to the next page; the words tried here end the help.
    const char* answers;
    std::vector<std::string> pages;  // heading codes in the order shown
    int pauses;
    bool closing;
  };
  // Seven basic pages make six pauses, as none follows the last, and leaving early still prints
  // the closing line. Leading blanks are skipped, and letters after the third do not matter:
  // "bpr2" finds BPR. Some codes share a page, as "iz1" and "nsm" do, and "bat" on a program
  // screen gets the basic page with its closing line.
  const std::vector<Case> cases = {
      {Screen::basic, "?", "\n\n\n\n\n\n", {"BAT", "BPR", "LOG", "STI", "SIF", "ASI", "WHS"}, 6, true},
      {Screen::basic, "? log", "\n\n\n\n\n\n", {"BAT", "BPR", "LOG", "STI", "SIF", "ASI", "WHS"}, 6, true},
      {Screen::basic, "?", "n\n", {"BAT"}, 1, true},
      {Screen::basic, " log", "", {"LOG"}, 0, true},
      {Screen::basic, "bpr2", "", {"BPR"}, 0, true},
      {Screen::basic, "asi", "", {"ASI"}, 0, true},
      {Screen::basic, "rpt", "", {}, 0, true},
      {Screen::basic, "", "whs\n", {"WHS"}, 0, true},
      {Screen::program_fx, "iz1", "", {"IZ1 and KZ2"}, 0, false},
      {Screen::program_fx, "nsm", "", {"N**"}, 0, false},
      {Screen::program_fx, "dtox", "", {"DTO"}, 0, false},
      {Screen::program_fx, "nax", "", {"NAX"}, 0, false},
      {Screen::program_fx, "bat", "", {"BAT"}, 0, true},
      {Screen::program_fx, "?", "y\n", {"EAA"}, 1, false},
      {Screen::program_pv, "?", "\n\nstop\n", {"EAA", "CPU", "CMF"}, 3, false},
      {Screen::display, "?", "\n\nx\n", {"DPW", "DPL", "DDC"}, 3, false},
      {Screen::display, "dwsx", "", {"DWS"}, 0, false},
  };
  // Only headings listed here are looked for, so a new case must have its codes added or its pages
  // go unseen. The order of this list does not matter.
  const std::vector<std::string> all = {"BAT", "BPR", "LOG", "STI", "SIF", "ASI", "WHS", "IZ1 and KZ2", "N**",
                                        "DTO", "NAX", "EAA", "CPU", "CMF", "DPW", "DPL", "DDC", "DWS"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    err.clear();
    const auto out = ask(c.where, c.request, c.answers);
    ASSERT_EQ(err, "") << out;
    // Pairs of position and code: sorting them by position gives the order of printing. The "= "
    // before the code and the two blanks after it tie the match to a heading, not to a mention in
    // the text. Only the first showing of a page is found.
    std::vector<std::pair<std::size_t, std::string>> shown;
    for (const auto& h : all)
      if (auto p = out.find("= " + h + "  "); p != std::string::npos) shown.push_back({p, h});
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> order;
    for (const auto& s : shown) order.push_back(s.second);
    EXPECT_EQ(order, c.pages) << out;
    EXPECT_EQ(krtest::count_of(out, " Enter <Carriage Return> to continue HELP information, or"), c.pauses);
    EXPECT_EQ(krtest::has(out, kClosing), c.closing);
  }
}

// "??" for a generated program shows sixteen pages, for the interpreter
// fifteen (no NAX), and then the basic-options help.
TEST_F(Help, AllProgramPagesThenTheBasicOnes) {
  // Every program page is followed by a pause, even the last, since the basic pages come next with
  // six of their own: 16 + 6 = 22 for "fx", 15 + 6 = 21 for "pv". The input holds just that many
  // empty lines, so one pause more would end in an error.
  for (Screen where : {Screen::program_fx, Screen::program_pv}) {
    const int pages = where == Screen::program_fx ? 16 : 15;
    err.clear();
    const auto out = ask(where, "?", std::string(std::size_t(pages + 6), '\n'));
    ASSERT_EQ(err, "") << out;
    EXPECT_EQ(krtest::count_of(out, " Enter <Carriage Return>"), pages + 6);
    EXPECT_EQ(krtest::has(out, "= NAX  Name AXS/T files "), where == Screen::program_fx);
    EXPECT_LT(out.find("= NWT  Use Newton's method "), out.find("= BAT  Run in batch "));
    EXPECT_TRUE(krtest::has(out, kClosing));
  }
}

TEST_F(Help, CodesWithoutAPage) {
  struct Case {
    Screen where;
    const char* request;
    const char* line;
  };
  // The basic screen words its message differently from the other two. A program screen also finds
  // basic codes, but the display screen finds neither basic nor program ones.
  const std::vector<Case> cases = {
      {Screen::basic, "xyz", " Either 'xyz' is not an option or no help is available yet."},
      {Screen::program_pv, "nax", " Either 'nax' is not an option or help is not available yet."},
      {Screen::program_fx, "crn", " Either 'crn' is not an option or help is not available yet."},
      {Screen::program_fx, "deb", " Either 'deb' is not an option or help is not available yet."},
      {Screen::display, "bat", " Either 'bat' is not an option or help is not available yet."},
      {Screen::display, "eaa", " Either 'eaa' is not an option or help is not available yet."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    err.clear();
    const auto out = ask(c.where, c.request);
    ASSERT_EQ(err, "");
    // The whole output is compared, so no heading, pause or closing line may come with the
    // message, and err stays empty: an unknown code does not end the run.
    EXPECT_EQ(out, " " + std::string(c.line) + "\n");  // the formatter leads with a blank
  }
}

TEST_F(Help, WithdrawnOptionsEndTheRun) {
  for (const char* code : {"nsc", "nse"}) {
    err.clear();
    const auto out = ask(Screen::program_fx, code);
    EXPECT_EQ(err, "E-Options NSC/NSE no longer available");
    EXPECT_TRUE(krtest::has(out, "  %% The options NSC and NSE are no longer available.\n  See section 14.4 of KRD-3."))
        << out;
    // The traceback line gives the routine's name in six characters, hence the blank after a name
    // of five letters.
    EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FXHOP )")) << out;
  }
}

// An empty request asks for a word until one comes; the end of the input
// there ends the run instead of asking for ever.
TEST_F(Help, EmptyRequestAsksForTheOption) {
  // Two empty lines and then the word make three prompts.
  auto out = ask(Screen::basic, "", "\n\nbpr\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(krtest::count_of(out, " Please enter help option"), 3);
  EXPECT_TRUE(krtest::has(out, "= BPR  Brief Prompts ")) << out;
  for (Screen where : {Screen::basic, Screen::program_fx, Screen::display}) {
    err.clear();
    // The single empty line is used up by the first prompt, and the second one meets the end of
    // the input.
    out = ask(where, "", "\n");
    EXPECT_EQ(err, "E--END OF FILE DURING READ") << out;
  }
  err.clear();
  out = ask(Screen::basic, "?", "");  // end of input at the first pause
  EXPECT_EQ(err, "E--END OF FILE DURING READ") << out;
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: KRBBM )")) << out;
}

}  // namespace
