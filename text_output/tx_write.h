// Writing the values of arrays on text data files: runs of real or integer
// values with optional element-name labels, integer rows in spreadsheet
// form, and the comment block in front of each matrix.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace text_output {

// The Set table as the writers read it (1-based set and element numbers):
// set k has name stnm[k-1], status stelst[k-1] ("k": names known) and its
// first element name at stel[elad[k-1]-1].
struct SetTable {
  std::span<const std::string> stnm;
  std::string_view stelst;
  std::span<const int> elad;
  std::span<const std::string> stel;
  // Element name `pos` of set `set`, or empty when not available.
  std::string element(int set, int pos) const;
  // The name of the set, and whether its element names are known.
  std::string name(int set) const;
  bool known(int set) const;
  // The number of sets the table holds.
  int nsets() const;
  // True when element names first..first+count-1 of the set are in stel.
  bool has_elements(int set, int first, int count) const;
};

// Labels of one run of values.
struct RunLabels {
  int labels = 0;     // write labels (reals: four values to a line)
  int usenames = 0;   // element names may be used where known
  int always = 0;     // column-label line even when the values fit one line
  char rowcode = ' ', colcode = ' ';
  int rowset = 0, rowpos = 0, colset = 0;
};

// Writes count values a[start-1], a[start-1+stride], ... (start is 1-based)
// five to a line (four with labels) to the terminal ("t"), the file ("f"),
// both ("b"), or the unit ("u": the terminal for unit 0).
void kroare(char dest, int unit, std::span<const float> a, int start, int count, int stride, const RunLabels& rl,
            const SetTable& sets, std::string& err);
void kroaie(char dest, int unit, std::span<const int> a, int start, int count, int stride, const RunLabels& rl,
            const SetTable& sets, std::string& err);

// Integers in spreadsheet form: fields of 10 each followed by the separator,
// as many to a line as the width allows. ok 0 after a write failure.
void txwiss(int unit, std::span<const int> a, int start, int count, int stride, int width, char sepch, int& ok,
            std::string& err);

// The section text "(1-3, 2, %1)" of a block: negative starts are shown as
// "%1", "%2", ...; counts above 1 as ranges.
void krcpsz(int acdim, std::span<const int> starts, std::span<const int> n, std::string& text, int& len,
            std::string& err);

// The comment block in front of a matrix. aset and aelem are indexed 1..7
// (entry 0 unused); shown holds the argument numbers along the rows and the
// columns, shsz their sizes. csexp gets the coefficient text (with
// usenames) and must not grow beyond `cscap` characters.
void txsmhd(int show, int unit, int narg, int usenames, std::string_view coef, char sepch, std::span<const int> aset,
            std::span<int> aelem, const int shown[2], const int shsz[2], const SetTable& sets, std::size_t cscap,
            std::string& csexp, int& cslen, std::string& err);

// Writes strings[first-1 .. first+count-2], each at length characters (one
// a line), after their "how much data" line (" N strings length L ;", or
// with a header and long name), on the file on unit or, for unit 0, on the
// terminal.
void txwcar(int unit, std::span<const std::string> strings, int first, int count, int length, int hdrgiv,
            std::string_view header, std::string_view long_name, std::string& err);

}  // namespace text_output
