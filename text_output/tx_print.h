// Print tables: a block of a real or integer matrix printed as a paged,
// labelled table with optional row, column and matrix totals, runs of
// identical rows collapsed, and page-top, page-bottom and title lines.
#pragma once

#include <array>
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

// What the caller passes on from call to call.
struct PrintState {
  // Page length, page width, page counter, page mode (1, 3: start on a new
  // page; 2, 3: end with a page end), lines used on the current page,
  // minimum rows a page.
  std::array<int, 6> page{58, 80, 0, 0, 0, 2};
  // Kind (1 values and all totals, 2 values, 3 row totals only, 4 column
  // totals, 5 row totals), first-row label, first-column label, unused.
  std::array<int, 4> layout{1, 1, 1, 1};
  // Format width, decimals, unused, identical-row threshold, unused.
  std::array<int, 5> format{10, 3, 1, 2, 1};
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
