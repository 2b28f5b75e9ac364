// Integer matrices and set mappings on text data files.
#include "text_output/tx_int_arrays.h"

#include <algorithm>

#include "header_array/ha_sparse.h"
#include "services/errors.h"
#include "services/message.h"
#include "text_output/tx_hmd.h"
#include "text_output/tx_read.h"
#include "text_output/tx_write.h"

namespace text_output {

using namespace header_array;
using namespace services;

// Moves blocks of integer matrices between memory and text data, and writes set mappings as arrays
// with a comment beside the values. For a matrix the block is checked first, then txphmd writes or
// reads the size line, which has to come before the values; after that r2iatx fills the block, or
// txwiss or kroaie writes it according to the layout. Matrices are column-major, so a start
// position and a stride describe a row or a column. A mapping gets its size line here, with a long
// name built from the two sets.
void rwi2tx(std::string_view action, int unit, std::string_view dftopt, int rank, kr::Vec1<int>& m, char sepch,
            int width, int d1, int d2, int row1, int col1, int rows, int cols, const TextLabels* labels, int echo,
            int& done, std::string& err) {
  constexpr std::string_view kName = "RWI2TX";
  done = 1;
  if (row1 < 1 || col1 < 1) return internal_error("E-Start pos error", kName, err);
  // Sums and product are taken in 64 bits so that large sizes cannot overflow before they are
  // compared. The whole declared matrix must fit in m, which the start and stride arithmetic below
  // relies on.
  if (rows < 0 || cols < 0 || d1 < 0 || d2 < 0 || std::int64_t(row1) + rows - 1 > d1 ||
      std::int64_t(col1) + cols - 1 > d2 || std::int64_t(d1) * d2 > m.size())
    return plain_err(kName, "E-End pos error", err);
  if (rank < 1 || rank > 2) return internal_error("E-Unexpected rank", kName, err);
  const bool writing = action == "w";
  const bool sheet = dftopt == "sso" || dftopt == "sse";
  if (writing) {
    if (!sheet && dftopt != "row" && dftopt != "col")
      return internal_error("E-Unexpected DFTOPT:" + std::string(dftopt), kName, err);
    if (sheet && unit == 0) return internal_error("E-Spreadsheet to terminal not allowed", kName, err);
  }
  const char argsep = (writing && sheet && sepch == ',') ? ':' : ',';
  Dims7 sizes = {rows, rank == 2 ? cols : 1, 1, 1, 1, 1, 1};
  text_output::HmdOptions opt;
  if (writing) opt.showsz = (rows == 1 || (rank == 2 && cols == 1)) ? 1 : 0;
  // Labels on the values of a row or column layout, unless the caller
  // leaves them out.
  const bool value_labels = labels != nullptr && (sheet || labels->element_labels);
  opt.labels = value_labels ? 1 : 0;
  text_output::HmdResult res;
  int ok = 0;
  text_output::txphmd(action, unit, "i", opt, writing ? dftopt : "row", sepch, sizes, res, ok, err);
  if (iserr(err)) return peret(kName);
  // ok 0 without err means the size line was missing or did not fit; txphmd has written the
  // message, and m is still unchanged.
  if (ok == 0) {
    done = 0;
    return;
  }
  // 1-based position of the block's first value: with d1 10, row1 3 and col1 2 it is (2 - 1) * 10
  // + 3 = 13. Steps of 1 go down the column, steps of d1 along the row.
  const int first = (col1 - 1) * d1 + row1;
  if (!writing) {
    // The order comes from the size line, so dftopt plays no part in reading a file; at the
    // terminal the user is asked instead.
    std::string order = res.order;
    if (unit == 0) {
      text_output::txortr(rank, order, err);
      if (iserr(err)) return peret(kName);
    }
    // The block is filled according to the shape the file's line gave.
    ok = 1;
    text_output::r2iatx(unit, d1, d2, m, row1, col1, rows, cols, res.lndim, res.lnsz[0], res.lnsz[1], order, ok, err);
    if (iserr(err)) return peret(kName);
    if (ok == 0) {
      done = 0;
      return;
    }
  } else if (sheet) {
    // The spreadsheet writer has reported a failed write; it becomes an
    // error so that the caller cannot take it for success.
    std::span<const int> v(m.data(), std::size_t(m.size()));
    // A single row or column goes out as one run: a 1 x 6 block is 6 values with stride d1, a 6 x
    // 1 block 6 values with stride 1.
    if (rows == 1 || cols == 1) {
      text_output::txwiss(unit, v, first, rows == 1 ? cols : rows, rows == 1 ? d1 : 1, width, sepch, ok, err);
      if (!iserr(err) && ok == 0) seterr(err, "E-WRITE ERROR"), peretm(kName, err);
    } else {
      for (int i = 0; i < rows && !iserr(err); ++i) {
        text_output::txwiss(unit, v, first + i, cols, d1, width, sepch, ok, err);
        if (!iserr(err) && ok == 0) seterr(err, "E-WRITE ERROR"), peretm(kName, err);
      }
    }
    if (iserr(err)) return peret(kName);
  } else {
    std::span<const int> v(m.data(), std::size_t(m.size()));
    const text_output::SetTable none;
    const text_output::SetTable& sets = labels ? labels->sets : none;
    std::array<int, 8> aset{};
    if (labels) aset = labels->aset;
    text_output::RunLabels rl;
    rl.labels = value_labels ? 1 : 0;
    rl.usenames = rl.labels;
    if (rows == 1 || cols == 1) {
      // aset[1] belongs to the row dimension and aset[2] to the column dimension; a single row
      // therefore labels its values from aset[2].
      rl.colset = rows == 1 ? aset[2] : aset[1];
      text_output::kroaie('u', unit, v, first, rows == 1 ? cols : rows, rows == 1 ? d1 : 1, rl, sets, err);
    } else {
      std::array<int, 8> aelem{};
      const int shown[2] = {1, 2}, shsz[2] = {rows, cols};
      std::string cs;
      int cslen = 0;
      text_output::txsmhd(1, unit, 2, labels ? 1 : 0, labels ? std::string_view(labels->coef) : "", argsep, aset, aelem,
                          shown, shsz, sets, 200, cs, cslen, err);
      const bool by_row = dftopt == "row";
      rl.rowset = by_row ? aset[1] : aset[2];
      rl.colset = by_row ? aset[2] : aset[1];
      // By rows, run k starts at first + k and steps by d1; by columns it starts at first + k * d1
      // and steps by 1. With first 13 and d1 10 the second column starts at 23.
      for (int k = 0; k < (by_row ? rows : cols) && !iserr(err); ++k) {
        rl.rowpos = k + 1;
        if (by_row) {
          text_output::kroaie('u', unit, v, first + k, cols, d1, rl, sets, err);
        } else {
          text_output::kroaie('u', unit, v, first + k * d1, rows, 1, rl, sets, err);
        }
      }
    }
    if (iserr(err)) return peret(kName);
  }
  if (echo != 0 && unit != 0) {
    rprwhs(writing ? "w" : "r", "i", rank, sizes, 0, "    ", 78, err);
    if (iserr(err)) return peret(kName);
  }
}

// Trailing blanks of the names go first, so padding uses up none of the 70 characters.
std::string mapping_long_name(std::string_view name, std::string_view from, int nfrom, std::string_view to, int nto) {
  std::string s = "Mapping " + std::string(kr::rtrim(name)) + " from " + std::string(kr::rtrim(from)) + "(" +
                  std::to_string(nfrom) + ") to " + std::string(kr::rtrim(to)) + "(" + std::to_string(nto) + ")";
  if (s.size() > 70) s.resize(70);
  return s;
}

// The sets, the map range, the name lists and the form are checked before the first output, so a
// refused call writes nothing. What follows "!" on a line is a comment to a reader; the data is
// the value in front of it.
void wrmptx(char form, int unit, std::string_view name, std::span<const int> map, int start, int from, int to,
            std::span<const int> ssz, std::span<const std::string> stnm, std::span<const int> elad,
            std::span<const std::string> stel, std::string& err) {
  constexpr std::string_view kName = "WRMPTX";
  const int nsets = int(std::min({ssz.size(), stnm.size(), elad.size()}));
  if (from < 1 || from > nsets || to < 1 || to > nsets) return internal_error("E-Unexpected set number", kName, err);
  const int nF = ssz[std::size_t(from - 1)], nT = ssz[std::size_t(to - 1)];
  if (nF < 0 || nT < 0 || start < 0 || std::int64_t(start) + nF > std::int64_t(map.size()))
    return internal_error("E-Mapping values outside the array", kName, err);
  const int eF = elad[std::size_t(from - 1)], eT = elad[std::size_t(to - 1)];
  // e is the 1-based place of a set's first name in stel: for e 5 and n 3 the names are places 5
  // to 7, so stel needs 7 entries.
  auto names_fit = [&](int e, int n) { return e > 0 && std::int64_t(e) + n - 1 <= std::int64_t(stel.size()); };
  const bool fromnames = eF > 0, tonames = eT > 0;
  if ((fromnames && !names_fit(eF, nF)) || (tonames && !names_fit(eT, nT)))
    return internal_error("E-Element names outside the list", kName, err);
  const std::string fname(kr::rtrim(stnm[std::size_t(from - 1)])), tname(kr::rtrim(stnm[std::size_t(to - 1)]));
  const std::string ln = mapping_long_name(name, fname, nF, tname, nT);
  auto out = [&](std::string_view tmpl, const std::string& text) {
    krtog('f', unit, tmpl, "\\x", "\\x", text, "", "", 0, 0, 0.0f, 0.0f, err);
  };
  // Two 1-based numbers index a 0-based span, hence the - 2: with eF 5, element 1 is stel[4].
  // Callers must first make sure that the set has names and, for to_elem, that v is within 1 to
  // nT.
  auto from_elem = [&](int i) { return kr::pad(stel[std::size_t(eF + i - 2)], 12); };
  auto to_elem = [&](int v) { return kr::pad(stel[std::size_t(eT + v - 2)], 12); };
  const std::string out_of_range = "! %% Value not in the required range 1 to " + std::to_string(nT);
  if (form == 'c') {
    if (!tonames) return internal_error("E-Unexpected CODESK for WRTP c", kName, err);
    out("%t", " " + std::to_string(nF) + " strings length 12 longname");
    if (!iserr(err)) out(" \"%t\" ;", ln);
    for (int i = 1; i <= nF && !iserr(err); ++i) {
      const int v = map[std::size_t(start + i - 1)];
      // Fixed offsets keep the line at 128 characters: the value takes the first 12, the comment
      // mark stands at 15, and the text from 17 is cut to 111, as 17 + 111 = 128.
      std::string line(128, ' ');
      // A value outside the target set is never used as an index: the line
      // shows the number and says that it is out of range.
      if (v < 1 || v > nT) {
        line.replace(0, 12, kr::pad(std::to_string(v), 12));
        line.replace(15, out_of_range.size(), out_of_range);
      } else {
        const std::string target = to_elem(v);
        line.replace(0, 12, target);
        line.replace(15, 2, "! ");
        const std::string text = fromnames ? std::string(kr::rtrim(from_elem(i))) + " maps to " + std::string(kr::rtrim(target))
                                           : "Element number " + std::to_string(i) + " of set " + fname + " maps to " +
                                                 std::string(kr::rtrim(target));
        line.replace(17, std::min(text.size(), std::size_t(111)), text.substr(0, 111));
      }
      out("%t", line);
    }
  } else if (form == 'i') {
    out("%t", " " + std::to_string(nF) + " integer longname");
    if (!iserr(err)) out(" \"%t\" ;", ln);
    for (int i = 1; i <= nF && !iserr(err); ++i) {
      const int v = map[std::size_t(start + i - 1)];
      std::string line(128, ' ');
      const std::string num = std::to_string(v);
      line.replace(0, num.size(), num);
      std::string text;
      if (v >= 1 && v <= nT) {
        if (!fromnames && !tonames) {
          text = "! Element number " + std::to_string(i) + " of set " + fname + " maps to element number " + num +
                 " of set " + tname;
        } else if (fromnames && !tonames) {
          text = "! " + from_elem(i) + " maps to element number " + num + " of set " + tname;
        } else if (!fromnames && tonames) {
          text = "! Element number " + std::to_string(i) + " of set " + fname + " maps to " +
                 std::string(kr::rtrim(to_elem(v)));
        } else {
          text = "! " + std::string(kr::rtrim(from_elem(i))) + " maps to " + std::string(kr::rtrim(to_elem(v)));
        }
      } else {
        text = out_of_range;
      }
      // The comment starts at offset 10 and is cut to 118 characters, so the line stays at 128.
      line.replace(10, std::min(text.size(), std::size_t(118)), text.substr(0, 118));
      out("%t", line);
    }
  } else {
    return internal_error("E-Unexpected WRTP", kName, err);
  }
  if (iserr(err)) return peret(kName);
}

}  // namespace text_output
