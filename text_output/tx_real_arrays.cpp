// Real arrays on text data files.
#include "text_output/tx_real_arrays.h"

#include <algorithm>
#include <climits>

#include "header_array/ha_sizes.h"
#include "header_array/ha_sparse.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "text_output/tx_hmd.h"
#include "text_output/tx_read.h"

namespace text_output {

using namespace header_array;
using namespace services;
namespace fio = services::fio;

namespace {

// Moves real arrays between memory and a text file or the terminal, leaving the "how much data"
// line to txphmd and the values to r7rvtx or kroare. Both directions pass through vec: a write
// gathers the section of a into it and formats from there, a read fills it and then scatters it
// into a. The order is arguments, header, room, values, echo, because a read may learn the sizes
// only from the header. A write takes one matrix of the first two indices at a time and ends each
// with a blank line.
constexpr std::string_view kName = "RWR7TX";

// The room needed is worked out in 64 bits but the message takes an int, so a larger need is shown
// as INT_MAX instead of wrapping.
int clamp_int(std::int64_t v) { return int(std::min<std::int64_t>(std::max<std::int64_t>(v, INT_MIN), INT_MAX)); }

// Calls f(section offset in a, data offset) for every element of the block N
// at S of an array declared D, first index fastest.
template <class F>
void each_element(const Dims7& D, const Dims7& S, const Dims7& N, F f) {
  // k counts without gaps while off skips the parts of a outside the block. For a 2 x 2 block at
  // (1,1) of a 5 x 4 array, off is 0, 1, 5, 6 while k is 0, 1, 2, 3.
  std::int64_t k = 0;
  each_in_block(D, S, N, [&](std::int64_t off) { f(off, k++); });
}

std::string real_field(float v) { return edit::gw(v, 15, 8, 2, 1); }

// The position in its set of the i-th element (1-based) along argument k of
// the part: the element the argument is fixed at, else the i-th of the set.
int element_of(const TextLabels* labels, int k, int i) {
  const int e = labels ? labels->aelem[std::size_t(k)] : 0;
  return e > 0 ? e : i;
}

// Writes one record; a failure is the write-error report.
bool put_line(int unit, const std::string& line, std::string& err) {
  const int st = fio::write_line(unit, line);
  if (st == 0) return true;
  krwerr(unit, st, err);
  peretm(kName, err);
  return false;
}

}  // namespace

void rwr7tx(std::string_view action, int unit, std::string_view avch, int knowsz, int rank, const Dims7& D,
            std::span<float> a, const Dims7& S, int vsize, std::string_view pname, std::span<float> vec, int t,
            Dims7& N, std::string_view dftopt, char sepch, int recl, const TextLabels* labels, int echo, int& done,
            std::string& err) {
  // Only the exits that clear it change done, so a return through err leaves it at 1 and callers
  // must test err as well.
  done = 1;
  if (avch != "a" && avch != "v") return internal_error("E-Unexpected AVCH", kName, err);
  if (unit > 0) {
    int connected = 0;
    krflatun(unit, 1, "internal", connected, err);
    if (iserr(err)) return peret(kName);
  }
  const bool writing = action == "w";
  if (writing) {
    if (dftopt != "row" && dftopt != "col" && dftopt != "sse" && dftopt != "sso") {
      krto(" Allowed values of DFTOPT are row, col, sse or sso", err);
      if (iserr(err)) return peret(kName);
      return internal_error("E - bad call to RWR7TX", kName, err);
    }
    if (unit == 0 && (dftopt == "sse" || dftopt == "sso")) {
      krto2(" Terminal writes (unit %i) are not allowed for DFTOPT = '%t'", "\\x", dftopt, "", unit, 0, err);
      if (iserr(err)) return peret(kName);
      return internal_error("E - bad call to RWR7TX", kName, err);
    }
  } else if (action != "r") {
    return internal_error("E-Unexpected ACTTP", kName, err);
  }
  if (rank < 0 || rank > 7) return internal_error("E-Unexpected rank", kName, err);
  if (vsize < 0 || std::size_t(vsize) > vec.size() || t < 1) return internal_error("E-Unexpected vector size", kName, err);
  // "sse" is the labelled spreadsheet; without label information it is "sso".
  std::string layout(dftopt);
  if (layout == "sse" && labels == nullptr) layout = "sso";
  const bool sheet = layout == "sse" || layout == "sso";
  // A comma inside the coefficient text would split the corner label into several cells of a
  // comma-separated sheet, so its arguments are parted by colons there.
  const char argsep = (writing && sheet && sepch == ',') ? ':' : ',';
  if (avch == "a") {
    for (int k = 0; k < 7; ++k)
      if (S[std::size_t(k)] < 1) return internal_error("E-Start pos error", kName, err);
    const std::int64_t dsize = size_product(D);
    if (dsize < 0 || dsize > std::int64_t(a.size())) return internal_error("E-Array smaller than its sizes", kName, err);
  }
  // Labels on the values of a row or column layout, unless the caller
  // leaves them out.
  const bool value_labels = labels != nullptr && (sheet || labels->element_labels);
  text_output::HmdOptions opt;
  // A writer supplies the sizes itself, so the caller's knowsz counts only when reading.
  opt.knowsz = writing ? 1 : knowsz;
  opt.labels = value_labels ? 1 : 0;
  text_output::HmdResult res;
  int ok = 0;
  text_output::txphmd(writing ? "w" : "r", unit, "r", opt, writing ? std::string_view(layout) : "row", sepch, N, res,
                      ok, err);
  if (iserr(err)) return peret(kName);
  if (ok == 0) {
    done = 0;
    return;
  }
  std::string order = layout;
  if (!writing) {
    // The header's sizes replace N and rank here, before the room checks, so everything below
    // works with what the file holds.
    if (knowsz == 0) {
      N = res.lnsz;
      rank = res.lndim;
    }
    if (unit == 0) {
      text_output::txortr(rank, order, err);
      if (iserr(err)) return peret(kName);
    } else {
      order = res.order;
    }
  }
  for (int x : N)
    if (x < 0) return internal_error("E-Unexpected size", kName, err);
  const std::int64_t total = size_product(N);
  // The last value lands at position t + total - 1: 12 values from t = 5 need vsize 16.
  if (std::int64_t(vsize) < total + t - 1) {
    krto2("\\n The vector array in subroutine '%s' is not large ", "\\n  enough to complete this read/write.", kName,
          "", 0, 0, err);
    if (!iserr(err))
      krto2("\\n For this to succeed, the value of the parameter '%s' %s", "\\x", pname, "would need to", 0, 0, err);
    if (!iserr(err))
      krto2("  be increased from its present value of %i %s %i.", "\\x", "to at least", "", vsize,
            clamp_int(total + t - 1), err);
    if (iserr(err)) return peret(kName);
    done = 0;
    return;
  }
  if (avch == "a") {
    for (int k = 0; k < 7; ++k) {
      // The far end of the section can be tested only now that N is final. With S = 3 and N = 4
      // the last index is 6, which a declared size of 5 refuses.
      if (std::int64_t(S[std::size_t(k)]) + N[std::size_t(k)] - 1 > D[std::size_t(k)]) {
        krto2("\\n The array in subroutine '%s' is not large ", "\\n  enough to complete this read/write.", kName, "",
              0, 0, err);
        if (!iserr(err)) krto1("\\n For this to succeed, at least one of its %s", "dimesnions would need to be increased.", 0, err);
        if (iserr(err)) return peret(kName);
        done = 0;
        return;
      }
    }
  }
  // v starts at the caller's position t, so v[0] is vec[t-1]. The room check above keeps this
  // subspan within vec.
  const std::span<float> v = vec.subspan(std::size_t(t - 1), std::size_t(total));
  if (!writing) {
    int rok = 0;
    text_output::r7rvtx(unit, order, rank, N, vec.first(std::size_t(vsize)), t, sepch, rok, err);
    if (iserr(err)) return peret(kName);
    if (rok == 0) {
      done = 0;
      return;
    }
    // The copy into a waits until the whole read has succeeded, so a failed read leaves a as it
    // was, though vec may have changed.
    if (avch == "a") each_element(D, S, N, [&](std::int64_t at, std::int64_t k) { a[std::size_t(at)] = v[std::size_t(k)]; });
  } else {
    // The writers below take their values from vec or v, so the section has to be gathered first.
    if (avch == "a") each_element(D, S, N, [&](std::int64_t at, std::int64_t k) { v[std::size_t(k)] = a[std::size_t(at)]; });
    const int n1 = N[0], n2 = N[1];
    const std::int64_t per = std::int64_t(n1) * n2;
    // For sizes 3 x 4 x 2 x 5, per is 12 and nmat is 10. An empty matrix would divide by zero, so
    // it counts as one pass, which still writes its comments and blank line.
    const std::int64_t nmat = per == 0 ? 1 : size_product(N) / per;
    const bool comments = layout != "sso";
    if (rank > 2 && comments) {
      std::string ab;
      int len = 0;
      krcxsz(2, N, ab, len, err);
      if (!iserr(err))
        krtog('u', unit, "%t", "\\x", "\\x", " ! (This array is shown as " + std::to_string(nmat) + " matrices - each of size " + ab + ".)", "", "",
              0, 0, 0.0f, 0.0f, err);
      if (iserr(err)) return peret(kName);
    }
    const text_output::SetTable none;
    const text_output::SetTable& sets = labels ? labels->sets : none;
    std::array<int, 8> aset{};
    if (labels) aset = labels->aset;
    // A value and its separator take 16 columns. The sso layout gives up one column for the
    // leading blank; sse gives up 52, for that blank, a corner text of up to 50 and its separator.
    // With recl 132 that makes 8 and 5 values a line; recl 0 or less keeps a row on one line.
    const int nval = recl <= 0 ? std::max(n2, 1)
                               : std::max(layout == "sso" ? (recl - 1) / 16 : (recl - 52) / 16, 1);
    Dims7 hi{};
    // hi[2] to hi[6] hold the 1-based indices of the current matrix in arguments 3 to 7.
    hi.fill(1);
    for (std::int64_t m = 0; m < nmat; ++m) {
      const std::int64_t base = m * per;
      std::string corner;
      if (rank >= 2 && comments) {
        // Rebuilt for each matrix, because txsmhd overwrites the entries of the two shown
        // arguments.
        std::array<int, 8> aelem{};
        for (int k = 3; k <= 7; ++k) aelem[std::size_t(k)] = element_of(labels, k, hi[std::size_t(k - 1)]);
        const int shown[2] = {1, 2}, shsz[2] = {n1, n2};
        int cslen = 0;
        text_output::txsmhd(1, unit, rank, labels ? 1 : 0, labels ? std::string_view(labels->coef) : "", argsep, aset,
                            aelem, shown, shsz, sets, 200, corner, cslen, err);
        if (iserr(err)) return peret(kName);
      }
      text_output::RunLabels rl;
      rl.labels = value_labels ? 1 : 0;
      rl.usenames = value_labels ? 1 : 0;
      // The labels name the shown arguments as the comment block does:
      // %1 runs down the rows, %2 along the columns.
      if (layout == "row" && rank >= 2) {
        rl.rowcode = '1';
        rl.colcode = '2';
        rl.rowset = aset[1];
        rl.colset = aset[2];
        for (int i = 1; i <= n1; ++i) {
          rl.rowpos = element_of(labels, 1, i);
          // Values lie first index fastest, so a row steps by n1: with n1 = 3, row 2 is at
          // positions 2, 5, 8 of the matrix.
          text_output::kroare('u', unit, vec, int(t + base + i - 1), n2, n1, rl, sets, err);
          if (iserr(err)) return peret(kName);
        }
      } else if (layout == "row" || layout == "col") {
        rl.rowcode = '2';
        rl.colcode = '1';
        rl.rowset = rank >= 2 ? aset[2] : 0;
        rl.colset = aset[1];
        // A vector gets one pass even if n2 is 0, while a matrix without columns writes no value
        // lines.
        for (int j = 1; j <= std::max(n2, 1) && (n2 > 0 || rank < 2); ++j) {
          rl.rowpos = element_of(labels, 2, j);
          text_output::kroare('u', unit, vec, int(t + base + std::int64_t(j - 1) * n1), n1, 1, rl, sets, err);
          if (iserr(err)) return peret(kName);
        }
      } else {
        const bool labelled = layout == "sse";
        const std::string sep(1, sepch);
        if (labelled && sets.known(aset[2])) {
          // A long corner text is cut to 47 characters and ".. ", 50 in all, which is what the 52
          // in nval allows for.
          std::string c = corner.empty() ? std::string(12, ' ')
                                         : (corner.size() > 50 ? corner.substr(0, 47) + ".. " : corner);
          for (int j0 = 0; j0 < n2; j0 += nval) {
            std::string line = " " + c + sep;
            // A 12-column name, three blanks and the separator match the 16 columns of a value
            // cell.
            for (int j = j0; j < std::min(n2, j0 + nval); ++j)
              line += sets.element(aset[2], element_of(labels, 2, j + 1)) + "   " + sep;
            if (!put_line(unit, line, err)) return;
          }
        }
        for (int i = 1; i <= n1; ++i) {
          std::string rowlab;
          if (labelled) {
            const int e = element_of(labels, 1, i);
            rowlab = sets.known(aset[1]) ? sets.element(aset[1], e) : kr::pad("#" + std::to_string(e), 12);
          }
          // A row longer than nval continues on further lines with a blank label cell, keeping the
          // values in their columns. The max gives a row without values its line too.
          for (int j0 = 0; j0 < std::max(n2, 1); j0 += nval) {
            std::string line = " ";
            if (labelled) line += (j0 == 0 ? rowlab : std::string(12, ' ')) + sep;
            for (int j = j0; j < std::min(n2, j0 + nval); ++j)
              line += real_field(v[std::size_t(base + std::int64_t(j) * n1 + i - 1)]) + sep;
            if (!put_line(unit, line, err)) return;
          }
        }
      }
      if (unit == 0) {
        krtog('t', 0, " ", "\\x", "\\x", "", "", "", 0, 0, 0.0f, 0.0f, err);
        if (iserr(err)) return peret(kName);
      } else if (!put_line(unit, " ", err)) {
        return;
      }
      // Steps the indices like an odometer, third argument fastest, in the same order as base
      // advances. With N[2] = 2 the pairs run (1,1), (2,1), (1,2).
      for (int d = 2; d < 7; ++d) {
        if (++hi[std::size_t(d)] <= N[std::size_t(d)]) break;
        hi[std::size_t(d)] = 1;
      }
    }
  }
  if (echo != 0 && unit != 0) {
    rprwhs(writing ? "w" : "r", "r", std::max(rank, 1), N, 0, "    ", 78, err);
    if (iserr(err)) return peret(kName);
  }
}

}  // namespace text_output
