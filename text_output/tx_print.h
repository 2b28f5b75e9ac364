// Print tables: a block of a real or integer matrix printed as a paged,
// labelled table with optional row, column and matrix totals, runs of
// identical rows collapsed, and page-top, page-bottom and title lines.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace text_output {

// The matrix: dtype "r" reads r (declared rd1 x rd2), "i" reads iv
// (declared id1 x id2), column-major; rows x cols from (row1, col1).
struct PrintData {
  char dtype = 'r';
  std::span<const float> r;
  int rd1 = 1, rd2 = 1;
  std::span<const int> iv;
  int id1 = 1, id2 = 1;
  int rows = 0, cols = 0, row1 = 1, col1 = 1;
};

// The heading line sets, written with wrparl: page-top, page-bottom and
// title lines with the numbers of them in use.
struct PrintHeadings {
  std::span<const std::string> top, bottom, title;
  int ntop = 0;
  int nbottom = 0;  // set to 0 when the user answers "n" at a pause
  int ntitle = 0;
};

// The page settings: the caller passes them in and gets the page counter
// and the lines used back, ready for the next table on the same file.
struct PageSettings {
  int length = 58;     // page length
  int width = 80;      // page width
  int counter = 0;     // pages started so far
  int mode = 0;        // 1, 3: start on a new page; 2, 3: end with a page end
  int lines_used = 0;  // lines used on the current page
  int min_rows = 2;    // minimum rows a page
};

// The layout settings.
struct LayoutSettings {
  // 1 values and all totals, 2 values, 3 row totals only, 4 column totals,
  // 5 row totals.
  int kind = 1;
  int first_row = 1;  // label of the first row
  int first_col = 1;  // label of the first column
  int spare = 1;      // set to 1 at each table, no other use
};

// The number-format settings.
struct FormatSettings {
  int width = 10;
  int decimals = 3;
  int spare_style = 1;     // 1 or 2 (else 1), no other use
  int identical_rows = 2;  // rows equal to the one above, this many or more, are one line; 0: never
  int spare_switch = 1;    // 0 or 1 (else 1), no other use
};

// What the caller passes on from call to call.
struct PrintState {
  PageSettings page;
  LayoutSettings layout;
  FormatSettings format;
  std::string pstat;   // page status: "E-Page length too small"
  int pause = 0;       // at the terminal, wait for an answer at each new page
  char answer = 'c';   // "f": the user asked to finish; "n": no more pauses
  int titleflag = 0;   // the first k title lines have not been written yet
  int k = 0;
};

// Element names of the rows and columns (sets numbered from 1; a set's
// names are stel[elad[s-1] - 1] onward when stelst[s-1] is "k").
struct PrintNames {
  int wanted = 0;
  int rowset = 0, colset = 0, rowbad = 0, colbad = 0;
  std::string_view stelst;
  std::span<const int> elad;
  std::span<const std::string> stel;
};

// Prints the table on unit (0: the terminal).
void wr2dmt(const PrintData& d, PrintState& st, PrintHeadings& h, const PrintNames& nm, int unit, std::string& err);

}  // namespace text_output
