// Display pages of coefficient values and the comment block ahead of an
// array on a text data file.
#pragma once

#include <string>
#include <string_view>

#include "engine/wcvv.h"
#include "services/kr_types.h"
#include "tables/pvinc5.h"

namespace engine {

// The Display settings of a run, kept by the caller from display to display.
struct DisplaySettings {
  int width = 80;           // page width, 70 to 200
  int length = 58;          // page length, at least 20
  int decimals = 6;         // brought into 0..10 by each display
  bool new_page = false;    // every coefficient starts a new page, with its heading on every page
  bool all_rows = false;    // identical rows are shown, not collapsed
  bool one_row = true;      // an array with one free dimension is shown as one row
  int page = 0;             // running page number of the Display file (in and out)
  int line = 0;             // lines used on its current page (in and out)
};

// Shows the values of c (c.lower are the start positions, c.counts the
// sizes shown, c.full the full sizes, c.sets the coefficient's argument
// sets, c.shown_sets the sets shown, c.fixed the fixed element numbers, 0
// for a whole set) as labelled tables on the Display file c.unit, with the
// headings of the whole coefficient or of the part shown. caller "fx" (a
// Display file) or "dv" (the data-view output).
void fxdsp(std::string_view caller, const DisplayCall& c, DisplaySettings& s, const tables::pvinc5_t& st,
           const kr::Vec1<std::string>& stel, std::string& err);

// Writes the comment block " ! Values of ..." ahead of an array on the text
// file c.unit (0: the terminal). c.style is the separator of the argument
// text.
void fxhwct(const TextHeadCall& c, const tables::pvinc5_t& st, const kr::Vec1<std::string>& stel,
            std::string& err);

// The two writers bound to the model's set table and element store and to
// the caller's settings (which must outlive the writers).
PageWriters page_writers(std::string_view caller, DisplaySettings& s);

}  // namespace engine
