/*
 * Carries the record-level work under readers and writers of sequential files: raw records come in
 * through read_rec, status codes become reports and an error text in err, and counts taken from a
 * file are checked before they are relied on. read_groups and write_groups are counterparts that
 * agree on one record head: lead text, records left, total, count here. Failure travels through
 * err and a false or -1 result, so callers stop at the first one. The size arithmetic is done in
 * 64 bits with saturation, because extents read from a file can multiply past any integer.
 * BlockFill keeps state between calls and serves one array.
 */
#include "header_array/ha_common.h"

#include <algorithm>
#include <climits>
#include <new>

#include "header_array/ha_find.h"
#include "services/constants.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/stop_signals.h"

namespace header_array {

using namespace services;

// Two passes, so that the result does not depend on the order of the sizes: {0, -1} gives -1, and
// a zero after huge sizes gives 0 rather than the cap. The second pass can divide by v because
// zeros have already returned.
std::int64_t size_product(std::span<const int> d) {
  constexpr std::int64_t kCap = std::int64_t(1) << 62;
  std::int64_t p = 1;
  bool zero = false;
  for (int v : d) {
    if (v < 0) return -1;
    if (v == 0) zero = true;
  }
  if (zero) return 0;
  for (int v : d) {
    // Tested by division before multiplying, since the product itself could overflow.
    if (p > kCap / v) return kCap;
    p *= v;
  }
  return p;
}

std::array<std::int64_t, 7> strides(const Dims7& e) {
  std::array<std::int64_t, 7> s{};
  // Extents come from files: a zero extent makes the array empty (no offset
  // is ever formed) while the others may multiply past 64 bits, so the
  // product stops growing at a bound no array in memory reaches.
  constexpr std::int64_t kCap = std::int64_t(1) << 62;
  std::int64_t p = 1;
  for (int k = 0; k < 7; ++k) {
    // Each stride is the product of the extents before it: extents 3, 4, 2 give strides 1, 3, 12,
    // then 24 for the dimensions after them.
    s[std::size_t(k)] = p;
    const std::int64_t x = std::max(e[std::size_t(k)], 0);
    p = x != 0 && p > kCap / x ? kCap : p * x;
  }
  return s;
}

// Does not test where the block ends; block_inside adds that. A saturated product also fails here,
// as it exceeds the array size.
bool block_fits(const Dims7& D, std::size_t asize, const Dims7& F, const Dims7& d) {
  std::int64_t p = size_product(D);
  if (p < 0 || p > std::int64_t(asize)) return false;
  for (int k = 0; k < 7; ++k)
    if (F[std::size_t(k)] < 1 || d[std::size_t(k)] < 0) return false;
  return true;
}

// The end is computed in 64 bits so that a large F plus d cannot wrap. A zero count passes even at
// F = D + 1, as its last index is then D.
bool block_inside(const Dims7& D, std::size_t asize, const Dims7& F, const Dims7& d) {
  if (!block_fits(D, asize, F, d)) return false;
  for (int k = 0; k < 7; ++k)
    if (std::int64_t(F[std::size_t(k)]) + d[std::size_t(k)] - 1 > D[std::size_t(k)]) return false;
  return true;
}

void report_no_room(const Dims7& F, const Dims7& d, const Dims7& D, std::string& err) {
  krto("\\n Not enough room in array to read data.", err);
  if (!iserr(err)) krto1(" Start at positions: %t.", seven_numbers(F), 0, err);
  if (!iserr(err)) krto1(" Data size is: %t.", seven_numbers(d), 0, err);
  if (!iserr(err)) krto1(" Array size is: %t.", seven_numbers(D), 0, err);
}

// The size is capped at INT_MAX for printing only, because the message takes a 4-byte integer.
void report_no_room(int start, const Dims7& d, std::int64_t size, std::string& err) {
  krto("\\n Not enough room in array to read data.", err);
  if (!iserr(err)) krto1(" Start at position %i.", "", start, err);
  if (!iserr(err)) krto1(" Data size is: %t", seven_numbers(d), 0, err);
  if (!iserr(err)) krto1(" Array size is %i.", "", int(std::min<std::int64_t>(size, INT_MAX)), err);
}

// Only a read that succeeded is measured; end of file and failure codes pass through unchanged.
int read_rec(int unit, std::vector<unsigned char>& rec) {
  const int st = fio::read_record(unit, rec);
  return st == 0 && rec.size() < fio::kLeastHeaderArrayRecord ? fio::kUndersizedRecord : st;
}

namespace {
// A read that found a watched input changed, or a record shorter than any
// the format holds: reported as such, with the lines naming the file, not as
// a failed read; and a read that found no memory for its buffer or record,
// as a failed allocation. False for any other status.
bool file_report(int unit, int status, std::string& err) {
  if (report_no_memory(status, err)) return true;
  if (status == fio::kUndersizedRecord) {
    report_content_fault(unit, {}, kUndersizedRecordText, err);
    return true;
  }
  return report_changed_unit(unit, status, err);
}
}  // namespace

// Special statuses get their own report first and krrerr covers the rest; the traceback is added
// in both cases.
bool input_unchanged(int unit, std::string_view name, std::string& err) {
  const int rc = fio::unchanged(unit);
  if (rc == 0) return true;
  if (!file_report(unit, rc, err)) krrerr(unit, rc, err);
  peretm(name, err);
  return false;
}

// Messages are written with a private error string, so a failure while printing does not end up in
// err. The caller's error text is set last.
void report_read_stop(int unit, int status, std::string& err) {
  if (file_report(unit, status, err)) return;
  if (status == -1) return kreofe(unit, err);
  std::string priv;
  krtog('t', 0, "\\n  **STOP since error during read from unit number %i.", "\\n     (IOSTAT value is %i.)", "\\x",
        "", "", "", unit, status, 0.0f, 0.0f, priv);
  krtun(unit);
  krtios(status);
  seterr(err, "E--READ ERROR");
}

// Differs from report_read_stop in writing its own end-of-file lines instead of handing that case
// to kreofe.
void report_read_plain(int unit, int status, std::string& err) {
  if (file_report(unit, status, err)) return;
  std::string priv;
  if (status == -1) {
    krtog('t', 0, "\\n  ** END OF FILE reached during", "\\n    a read statement from unit number %i.", "\\x", "",
          "", "", unit, 0, 0.0f, 0.0f, priv);
    seterr(err, "E--END OF FILE DURING READ");
    return;
  }
  krtog('t', 0, "\\n  ** ERROR during read from unit number %i.", "\\n     (IOSTAT value is %i.)", "\\x", "", "",
        "", unit, status, 0.0f, 0.0f, priv);
  krtios(status);
  seterr(err, "E--READ ERROR");
}

void report_read_std(int unit, int status, std::string& err) {
  if (file_report(unit, status, err)) return;
  if (status == -1) return kreofe(unit, err);
  krrerr(unit, status, err);
}

bool write_rec(int unit, const std::vector<unsigned char>& rec, std::string& err) {
  int st = fio::write_record(unit, rec);
  if (st == 0) return true;
  krwerr(unit, st, err);
  return false;
}

namespace {

// The head of a record of a counted group: leading text, records left
// (NREC), total and the count in this record.
struct GroupHead {
  std::string lead;
  int nrec = 0, total = 0, here = 0;
};

// Reads the head from the start of a record; false when the record is too
// short for it.
bool read_group_head(fio::RecReader& r, std::size_t lead_len, GroupHead& h) {
  h.lead = r.text(lead_len);
  h.nrec = r.i32();
  h.total = r.i32();
  h.here = r.i32();
  return !r.bad;
}

}  // namespace

// Ten items at four per record arrive with nrec 3, 2, 1 and counts 4, 4, 2. The loop ends on the
// record whose nrec is 1 or less, and a group that ends early is caught by the final comparison of
// sum with total.
bool read_groups(int unit, std::string_view lead, std::int64_t start, std::int64_t size,
                 std::optional<std::string_view> size_name, bool items_late, void (*report)(int, int, std::string&),
                 const GroupItems& items, std::string_view longer, int& total, std::string_view name,
                 std::string& err, int* read_status) {
  std::vector<unsigned char> rec;
  std::int64_t pos = start, sum = 0;
  int prev = 0;
  for (bool first = true;; first = false) {
    services::stop_check(name, err);
    if (iserr(err)) return false;
    int st = read_rec(unit, rec);
    fio::RecReader r(rec);
    GroupHead g;
    if (st == 0 && !read_group_head(r, lead.size(), g)) st = fio::kShortRecord;
    // In this mode items runs before the head checks, so it is handed a count that has not been
    // compared with anything yet; a record too short for its items is then reported as a failed
    // read, ahead of any count fault.
    if (st == 0 && !items_late && !items(r, g.here, pos)) st = fio::kShortRecord;
    if (st != 0) {
      if (read_status != nullptr) *read_status = st;
      report(unit, st, err);
      return peretm(name, err), false;
    }
    // The count is shown to be non-negative and within the total before the texts are compared.
    // The first record has no predecessor, so its nrec sets the countdown.
    if (!file_le(unit, 0, g.here, "E 1 210", name, err) || !file_le(unit, g.here, g.total, "E 1 220", name, err) ||
        !file_lead(unit, g.lead, lead, "E 2 225", name, err) ||
        (!first && !file_eq(unit, g.nrec, prev - 1, "E 2 230", name, err)))
      return false;
    if (first) {
      total = g.total;
      // Last position the group needs, in 64 bits: start 5 with total 10 needs 14.
      const std::int64_t need = start + g.total - 1;
      if (!size_name) {
        if (!file_le(unit, need, size, "E 3 240", name, err)) return false;
      } else {
        // The file's group holds more than its own description gave room
        // for: the file is at fault.
        if (need > size) return content_fault(unit, {}, "E-Parameter value problem", name, err), false;
      }
    }
    // Every record repeats the total, and all must agree with the first.
    if (!file_eq(unit, g.total, total, "E 4 250", name, err)) return false;
    if (items_late && !items(r, g.here, pos)) {
      report(unit, fio::kShortRecord, err);
      return peretm(name, err), false;
    }
    // Bytes after the items: the record holds more than its head counts.
    if (r.remaining() != 0) return content_fault(unit, {}, longer, name, err), false;
    sum += g.here;
    pos += g.here;
    if (g.nrec <= 1) break;
    prev = g.nrec;
  }
  return file_eq(unit, sum, total, "E 4 260", name, err);
}

// Head layout and countdown are what read_groups checks, so the two must change together.
bool write_groups(int unit, std::string_view lead, std::int64_t first, int n, int per_rec,
                  const std::function<void(fio::RecWriter&, std::int64_t, int)>& put, std::string& err) {
  // Rounds up: n = 10 with per_rec = 4 gives 9 / 4 + 1 = 3 records. With n = 0 and per_rec above 1
  // the division truncates to zero, giving one record with no items.
  int nrec = (n - 1) / per_rec + 1;
  std::int64_t pos = first;
  int left = n;
  fio::RecWriter w;
  // The body runs before the test, so an empty group still puts a head on the file.
  do {
    services::stop_check("", err);
    if (iserr(err)) return false;
    const int here = std::min(per_rec, left);
    w.b.clear();
    w.text(lead);
    w.i32(nrec);
    w.i32(n);
    w.i32(here);
    put(w, pos, here);
    if (!write_rec(unit, w.b, err)) return false;
    pos += here;
    left -= here;
    --nrec;
  } while (left > 0);
  // The count announced in the first head has to be used up exactly by the records written.
  tsteqi(nrec, 0, "E 4 210", err);
  return !iserr(err);
}

namespace {
int clamp32(std::int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}
}  // namespace

// Clamping keeps order, so for a > b the clamped values can only be equal or still greater. When
// 5000000000 and 4000000000 both become INT_MAX, the second is lowered by one so that tstlei still
// sees a failure.
void chk_le(std::int64_t a, std::int64_t b, std::string_view code, std::string& err) {
  if (a <= b) return;
  int ca = clamp32(a), cb = clamp32(b);
  if (ca <= cb) {  // both clamped to the same bound
    if (cb == INT_MAX) cb = INT_MAX - 1;
    else ca = INT_MIN + 1;
  }
  tstlei(ca, cb, code, err);
}

void chk_eq(std::int64_t a, std::int64_t b, std::string_view code, std::string& err) {
  if (a == b) return;
  int ca = clamp32(a), cb = clamp32(b);
  // Different values can clamp to the same number only at a bound, so moving one step inward keeps
  // them unequal without overflow.
  if (ca == cb) cb = (cb == INT_MAX) ? cb - 1 : cb + 1;
  tsteqi(ca, cb, code, err);
}

namespace {
// A failed check of a file's counts: check(text) writes the check's report
// and gives its Error text; the file is at fault. False.
template <class Check>
bool file_fault(int unit, Check check, std::string_view name, std::string& err) {
  std::string text;
  check(text);
  content_fault(unit, {}, text, name, err);
  return false;
}
}  // namespace

// The comparison is made on the true values, and the report is built only when it fails.
bool file_le(int unit, std::int64_t a, std::int64_t b, std::string_view code, std::string_view name,
             std::string& err) {
  return a <= b || file_fault(unit, [&](std::string& t) { chk_le(a, b, code, t); }, name, err);
}

bool file_eq(int unit, std::int64_t a, std::int64_t b, std::string_view code, std::string_view name,
             std::string& err) {
  return a == b || file_fault(unit, [&](std::string& t) { chk_eq(a, b, code, t); }, name, err);
}

bool file_lead(int unit, std::string_view got, std::string_view want, std::string_view code, std::string_view name,
               std::string& err) {
  return kr::same_text(got, want) || file_fault(unit, [&](std::string& t) { tsteqc(got, want, code, t); }, name, err);
}

BlockFill::BlockFill(const Dims7& d) : st_(strides(d)), size_(std::max<std::int64_t>(size_product(d), 0)) {}

// Starts in the cheap mode, where end_ alone proves a block new, and switches once to marking for
// good. With counts 4 by 3, columns 1 to 2 set end_ to 8, and column 3 starts at offset 8 and is
// accepted; taking column 3 first would send the others to the bitmap.
bool BlockFill::take(const Dims7& lo, const Dims7& hi) {
  for (int k = 0; k < 7; ++k)
    if (hi[std::size_t(k)] < lo[std::size_t(k)]) return true;
  try {
    if (!marking_) {
      if (first_offset(lo, st_) >= end_) {
        end_ = first_offset(hi, st_) + 1;
        taken_.push_back({lo, hi});
        return true;
      }
      // Out of order: the blocks so far are marked, then every later one.
      bits_.assign(std::size_t((size_ + 63) / 64), 0);
      marking_ = true;
      // Results are ignored, as these blocks were already found not to overlap.
      for (const auto& b : taken_) mark(b[0], b[1]);
      taken_ = {};
    }
  } catch (const std::bad_alloc&) {
    no_memory = true;
    return false;
  }
  return mark(lo, hi);
}

// Goes word by word rather than bit by bit. A run at offset 70 of length 70 sets bits 6 to 63 of
// word 1, then bits 0 to 11 of word 2. Marking continues after an overlap is found.
bool BlockFill::mark(const Dims7& lo, const Dims7& hi) {
  bool fresh = true;
  // The positions of a run follow one another (the first stride is 1).
  each_run_in_box(lo, hi, 0, st_, [&](std::int64_t off, std::int64_t len) {
    for (std::int64_t p = off, end = off + len; p < end;) {
      const int bit = int(p & 63);
      const int n = int(std::min<std::int64_t>(64 - bit, end - p));
      // A full word is handled apart because shifting a 64-bit value by 64 is undefined.
      const std::uint64_t m = (n == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << n) - 1) << bit;
      std::uint64_t& w = bits_[std::size_t(p >> 6)];
      if ((w & m) != 0) fresh = false;
      w |= m;
      p += n;
    }
  });
  return fresh;
}

void plain_err(std::string_view name, std::string_view text, std::string& err) {
  seterr(err, text);
  peretm(name, err);
}

int mmrl(std::string_view key, std::string& err) {
  int v = 0;
  krbnf1(key, v, err);
  return v;
}

bool special_header(std::string_view header) {
  return header.size() >= 2 && kr::upper(header[0]) == 'X' && kr::upper(header[1]) == 'X';
}

// Five characters hold the longest word, "local"; trailing blanks of the shorter ones are trimmed.
std::string echo_word(std::string& err) {
  std::string w(5, ' ');
  kreha(w, err);
  return std::string(kr::rtrim(w));
}

std::string seven_numbers(const Dims7& d) {
  std::string s;
  for (int v : d) s += edit::iw(v, 7);
  return s;
}

std::int64_t file_bytes(int unit, std::string& err) {
  std::int64_t n = 0;
  if (const int rc = services::fio::size_of(unit, n); rc != 0) {
    report_read_std(unit, rc, err);
    return -1;
  }
  return n;
}

// A position beyond the size yields 0, which keeps -1 free to mean failure.
std::int64_t bytes_after(int unit, std::string& err) {
  const std::int64_t size = file_bytes(unit, err);
  if (size < 0) return -1;
  std::int64_t pos = 0;
  if (const int rc = services::fio::tell(unit, pos); rc != 0) {
    report_read_std(unit, rc, err);
    return -1;
  }
  return std::max<std::int64_t>(size - pos, 0);
}

}  // namespace header_array
