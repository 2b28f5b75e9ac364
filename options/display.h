// The display, terminal and text options sub-screen, opened by DTO on the
// program-options screen: page width, page length and decimals of Display
// files, new pages, one-dimensional arrays, "identical"-row messages,
// terminal writes at all steps and in column order, and element labels on
// ROW_ORDER and COL_ORDER text files. Its help pages.
#pragma once

#include <string>
#include <string_view>

namespace options {

// The states of the sub-screen; they belong to the program-options loop and
// keep the choices for the rest of the run.
struct DisplayStates {
  int dws = 0;                     // displays and terminal writes at all steps
  int twc = 0;                     // terminal writes in column order
  int dpl_changed = 0;
  int page_length = 58, default_page_length = 58;
  int dpw_changed = 0;
  int page_width = 80, default_page_width = 80;
  int ddc_changed = 0;
  int decimals = 6, default_decimals = 6;  // figures after the decimal point
  int dpn = 1;                     // new page in Display files only when needed
  int d1c = 0;                     // one-dimensional arrays shown as a column
  int doi = 0;                     // omit "identical"-row messages
  int nel = 0;                     // no element labels on ROW_ORDER/COL_ORDER files
};

// The dialogue of the sub-screen, until an empty answer. batch and sti (the
// Stored-input letter) decide whether an invalid code ends the run.
void fxcxo1(int batch, char sti, DisplayStates& d, std::string& err);

// Prints the sub-screen with "-->" against the options in effect.
void fxdxo1(const DisplayStates& d, std::string& err);

// Help on an option of the sub-screen: request is the answer after its
// first "?"; code receives the option code read from it.
void fxhxo1(std::string& request, int maxlen, std::string& code, std::string& err);

}  // namespace options
