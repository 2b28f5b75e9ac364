/*
 * Runs a dialogue over one set of display states held by the caller. fxcxo1 reads a line at a time
 * and sends it one of three ways: to fxdxo1 for a new drawing of the screen, to fxhxo1 for help,
 * or to handle for a change of state. handle alters the states and hands back a line of text,
 * which fxcxo1 prints as confirmation. Errors travel in err, which is tested after each step that
 * can fail.
 */
#include "options/display.h"

#include <vector>

#include "options/basic.h"
#include "options/help.h"
#include "services/answers.h"
#include "services/errors.h"
#include "services/input.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/strings.h"

namespace options {

using namespace services;

namespace {

// The help pages of the sub-screen, in the order of "??".
const std::vector<HelpPage>& display_pages() {
  // Built once, on the first call. The order need not agree with kRows, because a page is found by
  // its code and not by its position.
  static const std::vector<HelpPage> pages = {
      {"DPW",
       "Change page width of display file",
       {"DPW changes the page width of DISPLAY files.",
        "",
        "The width can be from 70 to 200 characters; the default is 80."}},
      {"DPL",
       "Change page length of display file",
       {"DPL changes the page length of DISPLAY files.",
        "",
        "The length must be at least 20 lines; the default is 58."}},
      {"DDC",
       "Change number of figures after decimal point in displays",
       {"DDC changes the number of figures shown after the decimal",
        "point in DISPLAY files.",
        "",
        "The number can be from 0 to 10; the default is 6.",
        ""}},
      {"DWS",
       "Do displays and terminal writes at all steps",
       {"By default, DISPLAY statements and WRITE statements to the",
        "terminal are carried out only at the first step of a",
        "multi-step simulation.",
        "",
        "With DWS they are carried out at all steps. Together with a",
        "LOG file this lets you trace the values of a coefficient",
        "through the steps of the simulation.",
        "",
        "Beware: with many steps this can produce a great deal of",
        "output.",
        ""}},
      {"TWC",
       "Terminal writes in column order",
       {"TWC writes arrays to the terminal in column order instead of",
        "the default row order.",
        "",
        "Column order is the col_order layout described in KRD-4.",
        ""}},
      {"DPN",
       "New page in display files only if needed",
       {"DPN is selected by default. A Display file then gets a new",
        "page only when the next coefficient does not fit on the",
        "current page.",
        "",
        "If you deselect it (-DPN), every coefficient displayed starts",
        "on a new page.",
        "",
        "This default was changed with Release 7.0; earlier releases",
        "started a new page for every coefficient.",
        ""}},
      {"D1C",
       "In display files, show 1-dimensional array as a column",
       {"By default a one-dimensional array is shown as a row",
        "(across the page) in Display files.",
        "",
        "With D1C it is shown as a column (down the page)",
        "instead.",
        ""}},
      {"DOI",
       "In display files, omit \"identical\" row messages",
       {"When two or more rows of a displayed matrix are equal, the",
        "later ones are by default replaced by a message saying how",
        "many \"identical\" rows there are.",
        "",
        "With DOI all values are shown and these messages are dropped.",
        ""}},
      {"NEL",
       "No element labels on ROW_ORDER or COL_ORDER text files",
       {"ROW_ORDER and COL_ORDER text files normally show element names",
        "(or element numbers when the sets have no names) to tell you",
        "where each number belongs in the array.",
        "",
        "With NEL these labels are left out.",
        "",
        "NEL affects only these two layouts of text files.",
        ""}},
  };
  return pages;
}

// The rows of the sub-screen: code and description.
struct Row {
  // Printed as it stands. handle compares with its own lower-case literals, so a new row needs a
  // branch there too.
  const char* code;
  const char* text;
};
// Tied by position to the array in fxdxo1: entry i there decides the arrow of row i here. Adding
// or moving a row means changing both, and the count 9 in each.
constexpr Row kRows[9] = {
    {"DWS", "Displays, terminal writes at all steps of a multi-step sim"},
    {"TWC", "Terminal writes in column order"},
    {"DPW", "Change page width of display file"},
    {"DPL", "Change page length of display file"},
    {"DDC", "Change number of figures after decimal point in displays"},
    {"DPN", "New page in display files only if needed"},
    {"D1C", "In display files, show 1-dimensional array as a column"},
    {"DOI", "In display files, omit \"identical\" row messages"},
    {"NEL", "No element labels on ROW_ORDER or COL_ORDER text files"},
};

// An echo line: the text, and the number written directly after it.
std::string with_number(std::string_view text, int value) { return std::string(text) + itoc(value); }

// Reads a new value after its question; false on an error.
bool ask_value(std::string_view p1, std::string_view text, int current, int low, int high, int& value,
               std::string& err) {
  // The DDC question has a "%s" in p1 that text fills; the other callers pass an empty text.
  krto2(p1, "\\n  (Current value is %i.)", text, "", current, 0, err);
  if (iserr(err)) return false;
  // A negative high means there is no upper limit, so krinim gets the lower one alone. DPL asks
  // this way, with 20 and -1.
  if (high < 0)
    krinim(value, low, err);
  else
    krbet(low, high, value, err);
  return !iserr(err);
}

// Carries out one known code; false for a code that matches none. echo
// receives the line to show.
bool handle(std::string_view code, bool on, DisplayStates& d, std::string& echo, std::string& err) {
  // Sets a switch and its confirmation together, so the line shown cannot disagree with the state.
  auto flag = [&](int& f, const char* yes, const char* no) {
    f = on ? 1 : 0;
    echo = on ? yes : no;
  };
  // The comparison is exact and in lower case; no case folding is done here.
  if (code == "dws") {
    flag(d.dws, "Doing displays and terminal writes at all steps", "Not doing displays and terminal writes at all steps");
  } else if (code == "twc") {
    flag(d.twc, "Terminal writes will be in column order", "Terminal writes will be in row order");
  } else if (code == "dpw") {
    // Deselecting asks nothing: the default is put back first, because the confirmation quotes the
    // value just restored.
    if (!on) {
      d.page_width = d.default_page_width;
      d.dpw_changed = 0;
      echo = with_number("Resetting display page width to its default value of ", d.page_width);
    } else if (ask_value("\\n Please enter new page width (between 70 and 200).", "", d.page_width, 70, 200,
                         d.page_width, err)) {
      // Reached only after a successful read, so a failed one leaves the mark as it was. Entering
      // the default value itself, 80, still counts as a change and shows the arrow.
      d.dpw_changed = 1;
      echo = with_number("Display page width changed to ", d.page_width);
    }
  } else if (code == "dpl") {
    if (!on) {
      d.page_length = d.default_page_length;
      d.dpl_changed = 0;
      // Quotes the length after the reset, for example 58 with the initial default.
      echo = with_number("Resetting display page length to its default value of ", d.page_length);
    } else if (ask_value("\\n Please enter new page length (at least 20).", "", d.page_length, 20, -1, d.page_length,
                         err)) {
      d.dpl_changed = 1;
      echo = with_number("Display page length changed to ", d.page_length);
    }
  } else if (code == "ddc") {
    // The same pattern as DPW and DPL: a value, its default and a mark that a value was entered.
    if (!on) {
      d.decimals = d.default_decimals;
      d.ddc_changed = 0;
      echo = with_number("Resetting number of figures after decimal point in displays to ", d.decimals);
    } else if (ask_value("\\n Please enter number of figures after the %s", "decimal place (between 0 and 10).",
                         d.decimals, 0, 10, d.decimals, err)) {
      d.ddc_changed = 1;
      echo = with_number("Resetting number of figures after decimal point indisplays to ", d.decimals);
    }
  } else if (code == "dpn") {
    flag(d.dpn, "Will start a new page on display file only when needed",
         "Each coefficient displayed will start on a new page");
  } else if (code == "d1c") {
    flag(d.d1c, "Any one dimensional array will be displayed as a column",
         "Any one dimensional array will be displayed as a row");
  } else if (code == "doi") {
    flag(d.doi, "\"Identical\" messages will be not be given in displays",
         "\"Identical\" messages will be given in displays");
  } else if (code == "nel") {
    flag(d.nel, "Element labels will be not written onROW_ORDER or COL_ORDER text files",
         "Element labels will be written onROW_ORDER or COL_ORDER text files.");
  } else {
    // Nothing has been changed at this point: the states, echo and err are as the caller passed
    // them.
    return false;
  }
  // Also the result when a question failed, since the code itself was known. The caller must
  // therefore test err before it uses echo.
  return true;
}

}  // namespace

void fxdxo1(const DisplayStates& d, std::string& err) {
  // The three numeric options use their changed marks, not their values, since a width such as 80
  // says nothing about being in effect. The order is that of kRows.
  const int on[9] = {d.dws, d.twc, d.dpw_changed, d.dpl_changed, d.ddc_changed, d.dpn, d.d1c, d.doi, d.nel};
  options_frame(14, "DISPLAY/TERMINAL/TEXT FILE", "%s ( --> indicates those in effect )\\n\\n", err);
  // The arrow and its blank substitute are both three characters wide, which keeps the columns
  // aligned: 4 + 3 + 1 + 3 + 1 = 12 characters come before the description, so it starts in column
  // 13.
  for (int i = 0; i < 9 && !iserr(err); ++i)
    krto1("%t", kr::pad(std::string("    ") + (on[i] != 0 ? "-->" : "   ") + " " + kRows[i].code + " " + kRows[i].text, 79),
          0, err);
  // After the first failure the remaining lines are skipped, and the single test at the end
  // reports it.
  if (!iserr(err)) krto1("\\n  Select an option   :  <opt>%s", "      Deselect an option      : -<opt>", 0, err);
  if (!iserr(err)) krto1("  Help for an option : ?<opt>%s", "      Help on all options     : ??", 0, err);
  if (!iserr(err)) krto1("  Redisplay options  : /     %s", "      Return to other Options : Carriage return", 0, err);
  if (iserr(err)) peret("FXDCO1");
}

void fxcxo1(int batch, char sti, DisplayStates& d, std::string& err) {
  // True at the start, so the screen is drawn once on entry; after that it is drawn again only
  // when "/" is entered.
  bool show = true;
  for (;;) {
    if (show) {
      fxdxo1(d, err);
      if (iserr(err)) return peret("FXCXO1");
      show = false;
    }
    std::string line;
    read_selection("\\nYour selection >", line, err);
    if (iserr(err)) return peret("FXCXO1");
    // Has to come before the tests of line[0], which need a character to look at. A line of blanks
    // also leaves the sub-screen.
    if (kr::rtrim(line).empty()) return;
    if (line[0] == '/') {
      show = true;
      continue;
    }
    if (line[0] == '?') {
      std::string request = line.substr(1), code;
      fxhxo1(request, 3, code, err);
      if (iserr(err)) return peret("FXCXO1");
      continue;
    }
    const bool on = line[0] != '-';
    // Three characters are taken after any minus sign: "-dpw" gives "dpw" with on false, and
    // "dpwide" also gives "dpw". A lone "-" gives an empty code, which handle rejects.
    const std::string code = on ? line.substr(0, 3) : line.substr(1, 3);
    std::string echo;
    if (!handle(code, on, d, echo, err)) {
      krto("\\n Invalid option code", err);
      if (iserr(err)) return peret("FXCXO1");
      // The dialogue goes on after a bad code only when batch is 0 and sti is 'n'; otherwise the
      // error ends it.
      if (batch != 0 || sti != 'n') {
        seterr(err, "E-Unexpected input in non-recovery mode");
        return peretm("FXCXO1", err);
      }
      continue;
    }
    // err may already be set by a question inside handle, in which case there is no confirmation
    // to print. The next test covers both that failure and one from the printing.
    if (!iserr(err)) krto1("%t", kr::pad(echo, 70), 0, err);
    if (iserr(err)) return peret("FXCXO1");
  }
}

void fxhxo1(std::string& request, int maxlen, std::string& code, std::string& err) {
  int allhelp = 0, isbasic = 0;
  kribop(request, maxlen, code, isbasic, allhelp, err);
  if (iserr(err)) return peret("FXHXO1");
  // kribop fills the code with blanks up to maxlen, so they are trimmed before the comparison.
  const std::string c = kr::to_lower(kr::rtrim(code));
  bool known = false;
  for (const HelpPage& p : display_pages()) {
    // Just this table is searched, so a basic-option code finds no page from this screen.
    if (allhelp == 0 && c != kr::to_lower(p.code)) continue;
    known = true;
    show_help_page(p.code, p.title, p.text, err);
    if (iserr(err)) return peret("FXHXO1");
    // A single page is shown without the pause that follows each page of a full listing.
    if (allhelp == 0) return;
    int stop = 0;
    krbbm(stop, err);
    if (iserr(err)) return peret("FXHXO1");
    if (stop != 0) return;
  }
  // Can be true only for a single code, because a full listing marks the first page as known.
  if (!known) {
    no_help_line(c, "help is not available yet.", err);
    if (iserr(err)) peret("FXHXO1");
  }
}

}  // namespace options
