// Display of arrays as labelled tables.
#include "text_output/tx_display.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "services/conversions.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"

namespace text_output {

using namespace services;

// Hands the aset and aelem given as arguments, not those inside nm, to krses2, so a caller can ask
// for the text of other elements with the same names table. The separator is fixed as a comma. A
// table pointer that is null is replaced by an empty vector, because krses2 takes references.
void krsesz(int narg, const std::array<int, 7>& aset, const std::array<int, 7>& aelem, const DisplayNames& nm,
            std::string& text, int& len, std::string& err) {
  // Static, so the references bound below to these empty tables stay valid.
  static const kr::Vec1<std::string> no_names;
  static const kr::Vec1<char> no_kinds;
  static const kr::Vec1<int> no_elad;
  const kr::Vec1<std::string>& stnm = nm.stnm ? *nm.stnm : no_names;
  const kr::Vec1<std::string>& stel = nm.stel ? *nm.stel : no_names;
  krses2(narg, ',', aset, aelem, int(stnm.size()), stnm, nm.stelst ? *nm.stelst : no_kinds,
         nm.elad ? *nm.elad : no_elad, int(stel.size()), stel, text, len, err);
  if (iserr(err)) peret("KRSESZ");
}

namespace {

// krsesz keeps the buffer at its full 128 characters and reports the used length, so the result is
// cut to len here. The caller must test err before using it.
std::string args_text(int narg, const std::array<int, 7>& aelem, const DisplayNames& nm, std::string& err) {
  std::string t(128, ' ');
  int len = 0;
  krsesz(narg, nm.aset, aelem, nm, t, len, err);
  return t.substr(0, std::size_t(std::max(len, 0)));
}

}  // namespace

// Takes the first two dimensions with more than one entry as rows and columns and walks the
// others, copying each submatrix into a work matrix that wr2dmt prints. Sizes 3, 4, 2 give two
// tables of 3 by 4. All input checks come before the first table, so a refused call prints none.
void wr7dmt(const DisplayPart& p, PrintState& st, PrintHeadings& h, const DisplayNames& nm, int unit,
            std::string& err) {
  constexpr std::string_view kName = "WR7DMT";
  if (p.dtype != 'r' && p.dtype != 'i') return services::internal_error("E-Unexpected DTYPE", kName, err);
  const bool real = p.dtype == 'r';
  const Dims7& dim = real ? p.rdim : p.idim;
  for (int k = 0; k < 7; ++k) {
    const std::size_t q = std::size_t(k);
    // The sum is done in 64 bits so a large start plus size cannot overflow. A size of 0 passes
    // here and is handled below.
    if (p.rdim[q] < 1 || p.psize[q] < 0 || p.pstart[q] < 1 || std::int64_t(p.pstart[q]) + p.psize[q] - 1 > dim[q]) {
      seterr(err, "E-Check failure on inputs");
      return peretm(kName, err);
    }
  }
  // The declared dimensions must fit in the data given; together with the range check above this
  // keeps every offset computed below inside the span.
  if (header_array::size_product(dim) > std::int64_t(real ? p.r.size() : p.iv.size())) {
    seterr(err, "E-Check failure on inputs");
    return peretm(kName, err);
  }
  // An empty part is not an error: a note is written and the caller's print state stays as it was.
  if (std::find(p.psize.begin(), p.psize.end(), 0) != p.psize.end()) {
    krtog('u', unit, "\\n\\n %s%s\\n", "\\x", "\\x", "This array has a zero dimension and hence", " contains no data.", "",
          0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) peret(kName);
    return;
  }
  // The free dimensions (more than one entry) and the heading dimensions.
  std::vector<int> free;
  // hd ends as the last dimension that has several entries or starts beyond 1, so trailing
  // dimensions fixed at 1 stay out of the heading. If only the first has several entries and the
  // third starts at 5, hd is 3. A positive narg overrides this.
  int hd = 0;
  for (int k = 0; k < 7; ++k) {
    if (p.psize[std::size_t(k)] > 1) free.push_back(k);
    if (p.psize[std::size_t(k)] > 1 || p.pstart[std::size_t(k)] > 1) hd = k + 1;
  }
  if (p.narg > 0) hd = std::min(p.narg, 7);
  const bool names = nm.wanted != 0;
  std::string whole;
  if (names) {
    // With all elements 0, each argument appears as its set's name, which gives the text for the
    // whole coefficient. It is the same for each table, so it is made once.
    whole = args_text(p.narg, {}, nm, err);
    if (iserr(err)) return peret(kName);
  }
  // The "positions" line is added only when names are wanted.
  const int nhead = hd > 0 ? (names ? 2 : 1) : 0;
  std::vector<std::string> titles(h.title.begin(), h.title.begin() + std::min<std::size_t>(h.title.size(), std::size_t(std::max(h.ntitle, 0))));
  if (hd > 0) {
    const std::size_t linelen = h.title.empty() ? 0 : h.title[0].size();
    const char* msg = nullptr;
    if (linelen < 70) {
      msg = "E-Matrix headers too short";
    } else if (int(h.title.size()) < h.ntitle + nhead) {
      msg = "E-Too many matrix headers already defined";
    }
    // The message goes into pstat as well as err, so the print state also shows the failure.
    if (msg) {
      st.pstat = msg;
      seterr(err, st.pstat);
      return peretm(kName, err);
    }
  }
  const std::size_t linelen = h.title.empty() ? 70 : std::max<std::size_t>(h.title[0].size(), 70);
  if (p.usewk == 0)
    for (int k = 0; k < 7; ++k)
      if (p.psize[std::size_t(k)] != dim[std::size_t(k)] || p.pstart[std::size_t(k)] != 1)
        return services::internal_error("E-USEWK problem", kName, err);
  // A missing row or column dimension is marked -1 and counts as a single row or column.
  const int fr = free.size() > 0 ? free[0] : -1, fc = free.size() > 1 ? free[1] : -1;
  const int rows = fr >= 0 ? p.psize[std::size_t(fr)] : 1, cols = fc >= 0 ? p.psize[std::size_t(fc)] : 1;
  std::vector<int> walked(free.begin() + std::min<std::size_t>(free.size(), 2), free.end());
  std::int64_t ntables = 1;
  for (int k : walked) ntables *= p.psize[std::size_t(k)];
  std::array<int, 7> cur{};
  for (int k = 0; k < 7; ++k) cur[std::size_t(k)] = p.pstart[std::size_t(k)];
  // The array of the type not in use keeps one element, to agree with the 1 by 1 dimensions passed
  // for it below.
  std::vector<float> rw(real ? std::size_t(rows) * std::size_t(cols) : 1);
  std::vector<int> iw(real ? 1 : std::size_t(rows) * std::size_t(cols));
  const int caller_mode = st.page.mode;
  // A mode outside 0 to 3 would index past the mode tables below, so it counts as 0; the caller
  // still gets its own value back.
  const int given_mode = caller_mode >= 0 && caller_mode <= 3 ? caller_mode : 0;
  const int given_title = st.titleflag;
  // The caller's page mode and title flag are given back on every return.
  struct Restore {
    PrintState& st;
    int mode, title;
    ~Restore() {
      st.page.mode = mode;
      st.titleflag = title;
    }
  } restore{st, caller_mode, given_title};
  // Offset (0-based) of an element in the declared array.
  auto offset = [&](const std::array<int, 7>& idx) {
    std::int64_t off = 0, stride = 1;
    for (int k = 0; k < 7; ++k) {
      off += (idx[std::size_t(k)] - 1) * stride;
      stride *= dim[std::size_t(k)];
    }
    return off;
  };
  for (std::int64_t t = 0; t < ntables; ++t) {
    // The submatrix as a rows x cols matrix.
    std::array<int, 7> idx = cur;
    for (int j = 1; j <= cols; ++j)
      for (int i = 1; i <= rows; ++i) {
        if (fr >= 0) idx[std::size_t(fr)] = p.pstart[std::size_t(fr)] + i - 1;
        if (fc >= 0) idx[std::size_t(fc)] = p.pstart[std::size_t(fc)] + j - 1;
        const std::size_t at = std::size_t(j - 1) * std::size_t(rows) + std::size_t(i - 1);
        if (real) {
          rw[at] = p.r[std::size_t(offset(idx))];
        } else {
          iw[at] = p.iv[std::size_t(offset(idx))];
        }
      }
    std::vector<std::string> tl = titles;
    if (hd > 0) {
      std::string items;
      for (int k = 0; k < hd; ++k) {
        const std::size_t q = std::size_t(k);
        if (k > 0) items += ", ";
        // For sizes 3, 4, 2 without names, the second table's items read "1-3, 1-4, 2)"; the
        // opening bracket is in the heading text.
        const int first = names && nm.aelem[q] != 0 ? nm.aelem[q] : (k == fr || k == fc) ? p.pstart[q] : cur[q];
        items += itoc(first);
        if (k == fr || k == fc) items += "-" + itoc(p.pstart[q] + p.psize[q] - 1);
      }
      items += ")";
      const std::string cname(kr::rtrim(nm.cname));
      if (!names) {
        tl.push_back(("Next submatrix contains numbers from (" + items).substr(0, linelen));
      } else {
        std::array<int, 7> el = nm.aelem;
        // Walked dimensions take their current index, so the heading names the submatrix really
        // shown.
        for (int k : walked) el[std::size_t(k)] = cur[std::size_t(k)];
        const std::string sub = args_text(p.narg, el, nm, err);
        if (iserr(err)) return peret(kName);
        tl.push_back((" Next submatrix contains numbers from " + cname + sub + " part, which are").substr(0, linelen));
        tl.push_back(("  positions (" + items + " of " + cname + whole + ".").substr(0, linelen));
      }
    }
    // The page mode of this table.
    const bool only = ntables == 1, firstt = t == 0, lastt = t == ntables - 1;
    // The given mode is spread over the series: mode 3 with three tables becomes 1, 0, 2, while a
    // single table gets 3.
    static const int mode_only[4] = {0, 1, 3, 3}, mode_first[4] = {0, 1, 0, 1}, mode_last[4] = {0, 0, 2, 2};
    st.page.mode = only ? mode_only[given_mode] : firstt ? mode_first[given_mode] : lastt ? mode_last[given_mode] : 0;
    st.layout.first_row = fr >= 0 ? p.pstart[std::size_t(fr)] : 1;
    st.layout.first_col = fc >= 0 ? p.pstart[std::size_t(fc)] : 1;
    st.titleflag = t == 0 ? given_title : 0;
    PrintData d;
    d.dtype = p.dtype;
    d.r = rw;
    d.iv = iw;
    d.rd1 = real ? rows : 1;
    d.rd2 = real ? cols : 1;
    d.id1 = real ? 1 : rows;
    d.id2 = real ? 1 : cols;
    d.rows = rows;
    d.cols = cols;
    PrintNames pn;
    pn.wanted = nm.wanted;
    if (nm.stelst) pn.stelst = std::string_view(nm.stelst->data(), std::size_t(nm.stelst->size()));
    if (nm.elad) pn.elad = std::span<const int>(nm.elad->data(), std::size_t(nm.elad->size()));
    if (nm.stel) pn.stel = std::span<const std::string>(nm.stel->data(), std::size_t(nm.stel->size()));
    if (names) {
      pn.rowset = fr >= 0 ? nm.aset[std::size_t(fr)] : 0;
      pn.colset = fc >= 0 ? nm.aset[std::size_t(fc)] : 0;
      pn.rowbad = fr >= 0 ? nm.aelem[std::size_t(fr)] : 0;
      pn.colbad = fc >= 0 ? nm.aelem[std::size_t(fc)] : 0;
    }
    // With one free dimension the data is a single run of values, so swapping the dimensions turns
    // the column into a row without moving any data. Set numbers must be swapped with them to keep
    // the labels right.
    if (p.mdo1 != 0 && free.size() == 1) {
      if (cols != 1) return services::internal_error("E-MDO(1) error", kName, err);
      std::swap(d.rows, d.cols);
      std::swap(d.rd1, d.rd2);
      std::swap(d.id1, d.id2);
      std::swap(pn.rowset, pn.colset);
      std::swap(pn.rowbad, pn.colbad);
    }
    // The headings are copied so the added lines do not pile up in h from table to table. Only
    // nbottom is carried back, and the next table starts from it.
    PrintHeadings ph = h;
    ph.title = tl;
    ph.ntitle = int(tl.size());
    wr2dmt(d, st, ph, pn, unit, err);
    h.nbottom = ph.nbottom;
    // A failure may show in pstat alone, so both are tested.
    if (iserr(err) || (!st.pstat.empty() && st.pstat[0] == 'E')) return peret(kName);
    // An answer of 'f' at a pause ends the series early without an error.
    if (st.pause != 0 && st.answer == 'f') return;
    // The next combination of the walked dimensions, the last outermost.
    for (int k : walked) {
      const std::size_t q = std::size_t(k);
      if (++cur[q] < p.pstart[q] + p.psize[q]) break;
      cur[q] = p.pstart[q];
    }
  }
}

}  // namespace text_output
