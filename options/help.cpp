/*
 * Provides the help steps that the options screens share, and the pages of the basic options.
 * kribop turns a request into a code of fixed length and says whether it means one page or all.
 * show_help_page lays a page out in a buffer, with krbhm making the heading, and prints it; krbbm
 * then asks whether to go on. krhop joins these steps for the basic options, while other screens
 * call them with their own tables and can use krbhop for the basic pages.
 */
#include "options/help.h"

#include "options/basic.h"
#include "services/errors.h"
#include "services/input.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"
#include "services/words.h"

namespace options {

using namespace services;

namespace {

// The basic-option help pages, in the order of "??". The last line of every
// page but WHS names the document section that says more.
const std::vector<HelpPage>& basic_pages() {
  // Built once, on the first call; the views refer to string literals and stay valid for the run.
  // ASI must stay directly before WHS, because krbhop goes on from ASI without a pause.
  static const std::vector<HelpPage> pages = {
      {"BAT",
       "Run in batch",
       {"If you are running in any mode where it is not possible to",
        "correct invalid input, for example when all inputs are taken",
        "from a Stored-input file, you should choose option BAT.",
        "",
        "After invalid input the program then gives an error message and",
        "stops, rather than asking you to enter the input again.",
        "",
        "Choosing STI, SIF or ASI selects BAT as well.",
        "",
        "Further details are given in KORIMAT Document",
        "KRD-1 Section 5.3.",
        ""}},
      {"BPR",
       "Brief Prompts",
       {"With option BPR, the amount of screen output is reduced in",
        "some places, for example in the prompts where sets of variables",
        "are chosen.",
        "",
        "Choose BPR once you know the program well.",
        "",
        "Further details are given in KORIMAT Document",
        "KRD-1 Section 5.4."}},
      {"LOG",
       "Output to a log file",
       {"If you choose the option LOG, you will be asked",
        "for the name of the log file. All output that would normally",
        "go to the screen is then also written to this file.",
        "",
        "In an interactive run, output goes both to the log file and to",
        "the screen.",
        "",
        "When the inputs are taken from a Stored-input file, you are",
        "asked whether output should go both to the screen and to the",
        "log file, or just to the log file.",
        "",
        "The log file keeps a record of the run that you can look at later.",
        "",
        "Further details are given in KORIMAT Document",
        "KRD-1 Section 5.3.3."}},
      {"STI",
       "Take inputs from a Stored-input file",
       {"The program takes all its inputs from a Stored-input",
        "file. This is a text file holding the responses you would type",
        "in an interactive run, in the same order and form.",
        "",
        "The program runs to completion and only then returns",
        "control to the terminal.",
        "",
        "A Stored-input file can be made with option SIF.",
        "",
        "Further details are given in KORIMAT Document",
        "KRD-1 Section 5.3."}},
      {"SIF",
       "Store inputs on a file",
       {"The program stores all your terminal inputs on a text file",
        "(a new Stored-input file) whose name you are asked for.",
        "",
        "You can rerun the program later with option STI, taking its",
        "inputs from this file. The file may be edited before it is",
        "used again; the comments after \"!\" on each line help you to",
        "read it.",
        "",
        "The first line of the file selects option BAT.",
        "",
        "Further details are given in KORIMAT Document",
        "KRD-1 Section 5.3."}},
      {"ASI",
       "Add to a Stored-Input file",
       {"A Stored-input file is a text file containing input",
        "responses, in the order and form of an interactive run.",
        "",
        "With option ASI the program takes its inputs from an",
        "incomplete Stored-input file, whose name you are asked for.",
        "When the end of the file is reached, control passes to the",
        "terminal, and the responses you type from then on are added",
        "to the end of the file.",
        "",
        "The completed file can then be used with option STI to",
        "rerun the program.",
        "",
        "Further details are given in KORIMAT Document",
        "KRD-1 Section 5.3."}},
      {"WHS",
       "Write Header arrays in Sparse format",
       {"If you choose the option WHS, this program may",
        "write Header arrays in sparse format. Only programs of the",
        "suite written after about September 2005 can read Header",
        "arrays in this format.",
        "",
        "If the files will be read by older programs of the suite,",
        "enter -WHS to prevent Header arrays being written in sparse",
        "format.",
        "",
        "Sparse format usually makes files smaller when many of the",
        "values are zero."}},
  };
  return pages;
}

}  // namespace

// lines must hold at least three strings. The length of the first one sets the length of all three
// heading lines, and it must reach the column where the title starts.
void krbhm(std::string_view code, std::string_view title, int width, std::vector<std::string>& lines) {
  const std::size_t len = lines[0].size();
  const std::size_t w = std::size_t(width);
  lines[0].assign(len, ' ');
  lines[2].assign(len, ' ');
  std::string rule(len, ' ');
  // c is a column counted from 1. With a width of 79 the rule fills columns 2 to 78 and leaves a
  // blank at each end.
  for (std::size_t c = 2; c + 1 <= w && c <= len; ++c) rule[c - 1] = '=';
  // The field set into the rule is L + 4 characters long: one blank at each end and two between
  // code and title.
  const std::size_t L = code.size() + title.size();
  const std::string field = " " + std::string(code) + "  " + std::string(title) + " ";
  // The usual place is column 16, so the field ends in column L + 19. "BAT" and "Run in batch"
  // give L = 15 and fill columns 16 to 34.
  std::size_t start = 16;
  std::string put = field;
  // Too long for the usual place: the field moves left to column 6 and ends in column L + 9. If
  // that is still short of the width, blanks fill the rest and wipe out the rule to its right.
  // With width 79 and L = 62 the field would end in column 71, and is padded to 74 characters to
  // reach column 79.
  if (L + 19 >= w) {
    start = 6;
    if (L + 9 < w) put = kr::pad(field, w - start + 1);
  }
  // Cut to what is left of the line after the start, so the replacement never makes the line
  // longer.
  rule.replace(start - 1, std::min(put.size(), len - (start - 1)), put.substr(0, len - (start - 1)));
  lines[1] = rule;
}

void show_help_page(std::string_view code, std::string_view title, const std::vector<std::string_view>& text,
                    std::string& err) {
  // krbhm takes its line length from this buffer, so the lines must have their full width before
  // the call.
  std::vector<std::string> lines(kHelpLines, std::string(kHelpWidth, ' '));
  krbhm(code, title, kHelpWidth, lines);
  // Three heading lines plus the text. The BAT page has 12 text lines, so 15 lines are printed and
  // the unused end of the buffer is not.
  const int n = 3 + int(text.size());
  // There is room for 21 text lines after the heading; further ones would be dropped without a
  // message.
  for (std::size_t i = 0; i < text.size() && i + 3 < lines.size(); ++i) {
    const std::string_view t = text[i];
    // Tests the start of the line only: "KRD-1 Section 5.3." gets 17 blanks, while a line that has
    // "KRD-3" further on gets 11.
    const std::size_t indent = t.rfind("KRD-", 0) == 0 ? 17 : 11;
    lines[i + 3] = t.empty() ? std::string() : std::string(indent, ' ') + std::string(t);
  }
  krtoac('t', 0, lines, 1, std::min(n, kHelpLines), err);
}

void no_help_line(std::string_view code, std::string_view tail, std::string& err) {
  // tail becomes part of the format, so it must be fixed text without format marks; the typed code
  // is passed separately for "%t".
  krto1(std::string(" Either '%t' is not an option or ") + std::string(tail), code, 0, err);
}

void kribop(std::string& request, int maxlen, std::string& code, int& isbasic, int& allhelp, std::string& err) {
  int found = 0, first = 0, last = 0;
  // Repeats until the request holds a word, so after the loop first and last mark a real word.
  for (;;) {
    krgnwl(request, 1, found, first, last, err);
    if (iserr(err)) return peret("KRIBOP");
    if (found != 0) break;
    krto("Please enter help option", err);
    if (iserr(err)) return peret("KRIBOP");
    // Overwrites the old request with at least 69 blanks before the new answer is read into it.
    request.assign(std::max<std::size_t>(request.size(), 69), ' ');
    krincs(request, err);
    if (iserr(err)) return peret("KRIBOP");
  }
  // first and last count from 1 and are both part of the word: 3 and 5 give substr(2, 3).
  const std::string word = request.substr(std::size_t(first - 1), std::size_t(last - first + 1));
  if (word == "?") {
    allhelp = 1;
    code.assign(std::size_t(maxlen), ' ');
  } else {
    // The result is exactly maxlen long: with 3, "dpwide" becomes "dpw" and "a" gets two blanks
    // after it.
    code = kr::pad(word.substr(0, std::min<std::size_t>(word.size(), std::size_t(maxlen))), std::size_t(maxlen));
  }
  isbasic = krbop(code);
}

void krhop(std::string& request, int maxlen, std::string& code, std::string& err) {
  int allhelp = 0, isbasic = 0;
  kribop(request, maxlen, code, isbasic, allhelp, err);
  if (iserr(err)) return peret("KRHOP ");
  // allhelp is tested as well because the code is blank then and isbasic says nothing useful. This
  // path returns without the closing line of krbhop.
  if (allhelp == 0 && isbasic == 0) {
    no_help_line(kr::rtrim(code), "no help is available yet.", err);
    if (iserr(err)) peret("KRHOP ");
    return;
  }
  krbhop(code, allhelp, err);
  if (iserr(err)) peret("KRHOP ");
}

void krbbm(int& stop, std::string& err) {
  krto(" ", err);
  if (!iserr(err)) krto1(" ======================================%s", std::string(39, '='), 0, err);
  if (!iserr(err)) krto(" ", err);
  if (!iserr(err)) krto(" Enter <Carriage Return> to continue HELP information, or", err);
  if (!iserr(err)) krto(" any other key to stop HELP information.", err);
  // Starts as a blank, the same character that means "continue" in the test below.
  std::string answer(1, ' ');
  if (!iserr(err)) krincs(answer, err);
  if (iserr(err)) return peret("KRBBM ");
  // Set only when the prompt and the read succeeded; after an error stop keeps the caller's value.
  stop = answer[0] == ' ' ? 0 : 1;
}

// Gives no message for a code without a page, so callers check isbasic before they ask for a
// single one.
void krbhop(std::string_view code, int allhelp, std::string& err) {
  const std::string c = kr::to_lower(kr::rtrim(code));
  for (const HelpPage& p : basic_pages()) {
    if (allhelp == 0 && c != kr::to_lower(p.code)) continue;
    show_help_page(p.code, p.title, p.text, err);
    if (iserr(err)) return peret("KRBHOP");
    // The WHS page follows the ASI page without a pause.
    if (p.code == "ASI") continue;
    // Leaves the loop and not the routine, so the closing line still follows. ASI alone gets there
    // as well: it skips this test, and WHS after it does not match.
    if (allhelp == 0) break;
    int stop = 0;
    krbbm(stop, err);
    if (iserr(err)) return peret("KRBHOP");
    // Stopping early also ends with the closing line.
    if (stop != 0) break;
  }
  krto("\\n End of help - Returned to main menu\\n", err);
  if (iserr(err)) peret("KRBHOP");
}

}  // namespace options
