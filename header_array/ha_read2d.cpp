/*
 * Reads two-dimensional integer and real arrays, and arrays of strings, from groups of records
 * into room the caller provides. The four numeric entry points go through a vector or a matrix
 * wrapper, which fills a Target, into one shared template that checks a record's head, then its
 * length and block, and only then stores values. Strings take another path: a callback unpacks the
 * items while read_groups runs the records. Failures are reported through err, so a caller has to
 * look at it before using the results.
 */
#include "header_array/ha_read2d.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "header_array/ha_common.h"
#include "header_array/ha_find.h"
#include "services/alloc.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/message.h"

namespace header_array {

using namespace services;

namespace {

// The pointer argument is never read; its type alone picks the overload, so the template can ask
// for a T. Both kinds take 4 bytes, which the length checks in read_2d rely on.
int get_value(fio::RecReader& r, int*) { return r.i32(); }
float get_value(fio::RecReader& r, float*) { return r.f32(); }

// Where the values go: a vector from a start position, or a declared matrix.
struct Target {
  // Selects which of the fields below count: size and start for a vector, the declared extents and
  // first indices for a matrix.
  bool matrix = false;
  std::int64_t size = 0;       // vector size
  int start = 1;               // vector start
  int drows = 0, dcols = 0;    // matrix
  int frow = 1, fcol = 1;
};

// Values are stored record by record, so a fault in a later record leaves the blocks of earlier
// ones in dst. rows and cols stay untouched until the head of the first record has passed its own
// checks.
template <class T>
void read_2d(int unit, std::span<T> dst, const Target& t, int& rows, int& cols, std::string_view lead,
             std::string_view name, std::string& err) {
  // Argument checks.
  if (!t.matrix) {
    // start must lie in 1..size, so an empty vector is refused even when the stored array has no
    // values.
    tstlei(1, t.start, "E 1 110", err);
    if (!iserr(err)) chk_le(t.start, t.size, "E 1 120", err);
  } else {
    // The product is formed in 64 bits, as two large int extents could overflow. Once it fits in
    // dst, staying within drows and dcols is enough to stay inside the span.
    if (t.drows < 0 || t.dcols < 0 || std::int64_t(t.drows) * t.dcols > std::int64_t(dst.size()))
      return internal_error("E-Matrix smaller than its declared sizes", name, err);
    tstlei(1, t.frow, "E 1 110", err);
    if (!iserr(err)) tstlei(1, t.fcol, "E 1 120", err);
    if (!iserr(err)) tstlei(t.frow, t.drows, "E 1 130", err);
    if (!iserr(err)) tstlei(t.fcol, t.dcols, "E 1 140", err);
  }
  if (iserr(err)) return peretm(name, err);

  // What the heads of the records say is the file's: a check that fails is
  // the file's fault. The blocks must fill each place of the matrix once.
  std::vector<unsigned char> rec;
  std::int64_t count = 0;
  int prev = 0;
  // Empty until the first record, because the sizes it needs are known only from that head.
  std::optional<BlockFill> fill;
  for (bool first = true;; first = false) {
    int st = read_rec(unit, rec);
    fio::RecReader r(rec);
    std::string lt;
    int h[7] = {};
    if (st == 0) {
      lt = r.text(lead.size());
      for (int& x : h) x = r.i32();
      // The reader notes an overrun in bad, so one test after all eight fields covers a head cut
      // off anywhere.
      if (r.bad) st = fio::kShortRecord;
    }
    if (st != 0) {
      report_read_stop(unit, st, err);
      return peretm(name, err);
    }
    const int nrec = h[0], nr = h[1], nc = h[2], r1 = h[3], r2 = h[4], c1 = h[5], c2 = h[6];
    if (!file_lead(unit, lt, lead, "E 2 205", name, err)) return;
    // The records count down to 1, for example 3, 2, 1; a gap or repeat means that a record is
    // missing or out of order.
    if (!first && !file_eq(unit, nrec, prev - 1, "E 2 210", name, err)) return;
    if (!file_le(unit, 1, r1, "E 2 220", name, err) || !file_le(unit, 1, c1, "E 2 230", name, err)) return;
    // With no rows the head must give r1 = 1 and r2 = 0: this test is skipped and the later ones
    // hold as 0 <= 0. Together the tests also rule out a negative nr or nc, since r2 >= r1 - 1 >=
    // 0 and nr >= r2.
    if (nr > 0 && !file_le(unit, r1, r2, "E 2 240", name, err)) return;
    if (nc > 0 && !file_le(unit, c1, c2, "E 2 250", name, err)) return;
    if (!file_le(unit, r2, nr, "E 2 260", name, err) || !file_le(unit, c2, nc, "E 2 270", name, err)) return;
    // A block may be empty but never of negative extent.
    if (!file_le(unit, r1 - 1, r2, "E 2 240", name, err) || !file_le(unit, c1 - 1, c2, "E 2 250", name, err)) return;
    if (first) {
      // Set before the room checks, so the caller has the stored sizes even when the array does
      // not fit.
      rows = nr;
      cols = nc;
      if (!t.matrix) {
        if (!file_le(unit, std::int64_t(nr) * nc + t.start - 1, t.size, "E 3 310", name, err)) return;
      } else {
        if (!file_le(unit, std::int64_t(t.frow) + nr - 1, t.drows, "E 3 310", name, err) ||
            !file_le(unit, std::int64_t(t.fcol) + nc - 1, t.dcols, "E 3 320", name, err))
          return;
      }
      fill.emplace(Dims7{nr, nc, 1, 1, 1, 1, 1});
    }
    // Later heads must repeat the first one's sizes, since the room was checked only for those.
    if (!file_eq(unit, nr, rows, "E 3 330", name, err) || !file_eq(unit, nc, cols, "E 3 340", name, err)) return;
    const std::int64_t nvals = std::int64_t(r2 - r1 + 1) * (c2 - c1 + 1);
    // Dividing rounds down, so one to three stray bytes pass here and are caught by the next test:
    // six values need 24 bytes, and 26 bytes count as six values but are longer than 24.
    if (std::int64_t(r.remaining() / 4) < nvals) {
      report_read_stop(unit, fio::kShortRecord, err);
      return peretm(name, err);
    }
    if (std::int64_t(r.remaining()) > nvals * 4) return content_fault(unit, {}, kLongerRecord, name, err);
    if (!fill->take({r1, c1, 1, 1, 1, 1, 1}, {r2, c2, 1, 1, 1, 1, 1})) {
      if (fill->no_memory) return alloc_failed(kStatNoMemory, name, err);
      return content_fault(unit, {}, kBadBlocks, name, err);
    }
    // Values lie in the record with the row index fastest, so this loop order must match the
    // reading order.
    for (int j = c1; j <= c2; ++j) {
      for (int i = r1; i <= r2; ++i) {
        T val = get_value(r, static_cast<T*>(nullptr));
        // The zero-based place in dst. A matrix steps by its declared rows: with drows 5, frow 2
        // and fcol 3, element (1,1) goes to 2*5 + 1 = 11. A vector steps by the stored rows: with
        // start 5 and nr 3, element (2,2) goes to 3 + 3 + 2 = 8.
        std::int64_t p = t.matrix ? std::int64_t(t.fcol + j - 2) * t.drows + (t.frow + i - 2)
                                  : std::int64_t(t.start) - 2 + std::int64_t(j - 1) * nr + i;
        if (p >= 0 && p < std::int64_t(dst.size())) dst[std::size_t(p)] = val;
      }
    }
    count += nvals;
    if (nrec <= 1) break;
    prev = nrec;
  }
  // As no place can be taken twice, a matching total means that every place was filled: blocks of
  // 8 and 4 values complete a 4 by 3 array.
  file_eq(unit, count, std::int64_t(rows) * cols, "E 4 360", name, err);
}

template <class T>
void read_vec(int unit, std::span<T> v, int start, int& rows, int& cols, std::string_view lead, std::string_view name,
              std::string& err) {
  Target t;
  t.size = std::int64_t(v.size());
  t.start = start;
  read_2d<T>(unit, v, t, rows, cols, lead, name, err);
}

template <class T>
void read_mat(int unit, std::span<T> m, int drows, int dcols, int frow, int fcol, int& rows, int& cols,
              std::string_view lead, std::string_view name, std::string& err) {
  Target t;
  t.matrix = true;
  t.drows = drows;
  t.dcols = dcols;
  t.frow = frow;
  t.fcol = fcol;
  read_2d<T>(unit, m, t, rows, cols, lead, name, err);
}

}  // namespace

// The entry points fix the value type and the name used in error reports; lead is the text each
// record has to begin with.
void xr2i1b(int unit, std::span<int> v, int start, int& rows, int& cols, std::string_view lead, std::string& err) {
  read_vec<int>(unit, v, start, rows, cols, lead, "XR2I1B", err);
}
void xr2r1b(int unit, std::span<float> v, int start, int& rows, int& cols, std::string_view lead, std::string& err) {
  read_vec<float>(unit, v, start, rows, cols, lead, "XR2R1B", err);
}
void xr2i2b(int unit, std::span<int> m, int drows, int dcols, int frow, int fcol, int& rows, int& cols,
            std::string_view lead, std::string& err) {
  read_mat<int>(unit, m, drows, dcols, frow, fcol, rows, cols, lead, "XR2I2B", err);
}
void xr2r2b(int unit, std::span<float> m, int drows, int dcols, int frow, int fcol, int& rows, int& cols,
            std::string_view lead, std::string& err) {
  read_mat<float>(unit, m, drows, dcols, frow, fcol, rows, cols, lead, "XR2R2B", err);
}

void xmrcbd(int unit, std::span<std::string> v, std::string_view vname, int elen, int start, int len, int& n,
            std::string_view lead, std::string& err, int* read_status) {
  const std::int64_t size = std::int64_t(v.size());
  tstlei(1, start, "E 1 110", err);
  if (!iserr(err)) tstlei(1, len, "E 1 140", err);
  if (iserr(err)) return peretm("XMRCBD", err);
  // An empty v skips this test, as no string will be stored and its length cannot matter.
  if (size > 0 && len > elen) {
    krto("\\n  **STOP because of attempt to read", err);
    if (!iserr(err)) krto1("  more characters from unit %i", "", unit, err);
    if (!iserr(err)) krto("   than there is room for in the receiving", err);
    if (!iserr(err)) krto("    character variables.", err);
    if (!iserr(err)) krto1("    LENTOREAD = %i", "", len, err);
    if (!iserr(err)) krto1("    LEN(ARR(1)) = %i", "", elen, err);
    if (iserr(err)) return peret("XMRCBD");
    return plain_err("XMRCBD", "E-ATTEMPT TO READ TOO MANY CHARACTERS", err);
  }
  // The strings are taken once the head of their record has passed its
  // checks; those outside the receiving array are passed over.
  auto items = [&](fio::RecReader& r, int here, std::int64_t pos) {
    // Tested for all strings of the record at once, so a short record stores none of its strings.
    if (std::int64_t(r.remaining()) < std::int64_t(here) * len) return false;
    for (int k = 0; k < here; ++k, ++pos) {
      // Read even when the string is then skipped, because reading moves on to the next one.
      std::string s = r.text(std::size_t(len));
      if (pos < 1 || pos > size) continue;
      std::string& e = v[std::size_t(pos - 1)];
      // Padding to elen gives replace its len characters to overwrite; whatever the element holds
      // beyond len is kept.
      if (e.size() < std::size_t(elen)) e.resize(std::size_t(elen), ' ');
      e.replace(0, std::size_t(len), s);
    }
    return true;
  };
  read_groups(unit, lead, start, size, vname, true, report_read_stop, items, kLongerRecord, n, "XMRCBD", err,
              read_status);
}

}  // namespace header_array
