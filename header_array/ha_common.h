// Shared pieces of the Header Array routines: record reading and writing
// with the standard failure reports, 64-bit size arithmetic, and checks of
// values read from a file that may lie outside the 4-byte integer range.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/fio.h"

namespace header_array {

using Dims7 = std::array<int, 7>;
inline constexpr std::string_view kBlanks4 = "    ";

// Product of sizes in 64 bits: -1 when one is negative; saturates at a
// value far above anything a file or memory can hold.
std::int64_t size_product(std::span<const int> d);
inline std::int64_t size_product(const Dims7& d) { return size_product(std::span<const int>(d)); }

// Strides of a column-major array of extents e (0-based offsets; a negative
// extent counts as 0).
std::array<std::int64_t, 7> strides(const Dims7& e);

// The offset of element `first` (1-based indices) of an array of strides st.
inline std::int64_t first_offset(const Dims7& first, const std::array<std::int64_t, 7>& st) {
  std::int64_t off = 0;
  for (int k = 0; k < 7; ++k) off += std::int64_t(first[std::size_t(k)] - 1) * st[std::size_t(k)];
  return off;
}

// Visits the box lo..hi (1-based indices) in column-major order by runs
// along the first dimension: f gets the offset base + sum((i_k - 1) *
// stride_k) of a run's first value and the run's length (its values lie
// stride_1 apart). Nothing when a hi is below its lo.
template <class F>
void each_run_in_box(const Dims7& lo, const Dims7& hi, std::int64_t base, const std::array<std::int64_t, 7>& st,
                     F f) {
  for (int k = 0; k < 7; ++k)
    if (hi[std::size_t(k)] < lo[std::size_t(k)]) return;
  const std::int64_t len = std::int64_t(hi[0]) - lo[0] + 1;
  Dims7 i = lo;
  for (;;) {
    std::int64_t off = base;
    for (int k = 0; k < 7; ++k) off += std::int64_t(i[std::size_t(k)] - 1) * st[std::size_t(k)];
    f(off, len);
    int k = 1;
    while (k < 7 && i[std::size_t(k)] == hi[std::size_t(k)]) {
      i[std::size_t(k)] = lo[std::size_t(k)];
      ++k;
    }
    if (k == 7) return;
    ++i[std::size_t(k)];
  }
}

// The box lo..hi as whole spans of consecutive offsets: the leading
// dimensions whose values follow one another in the array (a dimension of
// one index always does; the next one does when its stride is the length
// of the span so far) make one span of `len` values; the dimensions from
// `rest` on are visited index by index. Empty (len 0) when a hi is below
// its lo.
struct BoxSpans {
  std::int64_t first = 0;  // offset of the box's first value
  std::int64_t len = 0;    // values in each span
  int rest = 7;            // the first dimension not inside a span
};
inline BoxSpans box_spans(const Dims7& lo, const Dims7& hi, std::int64_t base, const std::array<std::int64_t, 7>& st) {
  BoxSpans b;
  for (int k = 0; k < 7; ++k)
    if (hi[std::size_t(k)] < lo[std::size_t(k)]) return b;
  b.first = base + first_offset(lo, st);
  b.len = 1;
  for (int k = 0; k < 7; ++k) {
    const std::int64_t e = std::int64_t(hi[std::size_t(k)]) - lo[std::size_t(k)] + 1;
    if (e == 1) continue;
    if (b.rest != 7) continue;
    if (st[std::size_t(k)] != b.len) b.rest = k;
    else b.len *= e;
  }
  return b;
}

// Whether the box is one span of consecutive offsets (first, len).
inline bool box_is_one_span(const BoxSpans& b, const Dims7& lo, const Dims7& hi) {
  if (b.len == 0) return false;
  for (int k = b.rest; k < 7; ++k)
    if (hi[std::size_t(k)] != lo[std::size_t(k)]) return false;
  return true;
}

// The spans of a box (box_spans) one after another in column-major order:
// next gives the offset of a span's first value and its length (the values
// of a span follow one another in the array); false when none is left.
class SpanWalk {
 public:
  SpanWalk(const Dims7& lo, const Dims7& hi, std::int64_t base, const std::array<std::int64_t, 7>& st)
      : lo_(lo), hi_(hi), i_(lo), st_(st), b_(box_spans(lo, hi, base, st)), off_(b_.first), more_(b_.len > 0) {}
  bool next(std::int64_t& off, std::int64_t& len) {
    if (!more_) return false;
    off = off_;
    len = b_.len;
    int k = b_.rest;
    while (k < 7 && i_[std::size_t(k)] == hi_[std::size_t(k)]) {
      off_ -= std::int64_t(hi_[std::size_t(k)] - lo_[std::size_t(k)]) * st_[std::size_t(k)];
      i_[std::size_t(k)] = lo_[std::size_t(k)];
      ++k;
    }
    if (k >= 7) {
      more_ = false;
    } else {
      ++i_[std::size_t(k)];
      off_ += st_[std::size_t(k)];
    }
    return true;
  }

 private:
  Dims7 lo_, hi_, i_;
  std::array<std::int64_t, 7> st_;
  BoxSpans b_;
  std::int64_t off_;
  bool more_;
};

// Visits the box by its spans (SpanWalk): f gets each span's offset and
// length.
template <class F>
void each_span_in_box(const Dims7& lo, const Dims7& hi, std::int64_t base, const std::array<std::int64_t, 7>& st,
                      F f) {
  SpanWalk w(lo, hi, base, st);
  std::int64_t off = 0, len = 0;
  while (w.next(off, len)) f(off, len);
}

// The same visit value by value: f gets each value's offset.
template <class F>
void each_in_box(const Dims7& lo, const Dims7& hi, std::int64_t base, const std::array<std::int64_t, 7>& st, F f) {
  each_run_in_box(lo, hi, base, st, [&](std::int64_t off, std::int64_t len) {
    for (std::int64_t j = 0; j < len; ++j) f(off + j * st[0]);
  });
}

// Visits the block of counts d starting at element Fi of an array of extents
// D in column-major order by spans (each_span_in_box): f gets the 0-based
// offset of each span's first value and the span's length (its values
// follow one another in the array).
template <class F>
void each_span_in_block(const Dims7& D, const Dims7& Fi, const Dims7& d, F f) {
  const auto st = strides(D);
  Dims7 lo;
  lo.fill(1);
  each_span_in_box(lo, d, first_offset(Fi, st), st, f);
}

// The same visit value by value: f gets the 0-based offset in the array.
template <class F>
void each_in_block(const Dims7& D, const Dims7& Fi, const Dims7& d, F f) {
  each_span_in_block(D, Fi, d, [&](std::int64_t off, std::int64_t len) {
    for (std::int64_t j = 0; j < len; ++j) f(off + j);
  });
}

// The array (asize values) holds its declared extents D, the block starts
// at F >= 1 with counts d >= 0; block_inside also needs it to end inside D.
bool block_fits(const Dims7& D, std::size_t asize, const Dims7& F, const Dims7& d);
bool block_inside(const Dims7& D, std::size_t asize, const Dims7& F, const Dims7& d);

// The "Not enough room" lines of the block readers: for a block at F of an
// array of extents D, or from position start of a vector of size values.
// Returns at the first failure with err set.
void report_no_room(const Dims7& F, const Dims7& d, const Dims7& D, std::string& err);
void report_no_room(int start, const Dims7& d, std::int64_t size, std::string& err);

// The size in bytes of the file open on the unit, with everything written
// to it. A count read from a file is not trusted beyond it. When the file
// layer cannot tell the size, the read failure is reported (err set, the
// caller writes the traceback) and the result is -1.
std::int64_t file_bytes(int unit, std::string& err);
// The bytes of the file on the unit from its position to its end: what the
// records still to be read can hold. -1 with err set as file_bytes.
std::int64_t bytes_after(int unit, std::string& err);

// Record-level reads: status 0, -1 end of file, > 0 failure. A record too
// short for the fields asked of it counts as a read failure
// (services::fio::kShortRecord); read_rec gives a record shorter than any of
// a Header Array file (services::fio::kLeastHeaderArrayRecord) as
// services::fio::kUndersizedRecord.
int read_rec(int unit, std::vector<unsigned char>& rec);

// The two families of read-failure reports. Each reports a read of a watched
// input that found the file changed (services::fio::kChangedMeanwhile) as
// services::report_changed_input does, and a record shorter than any of the
// format (services::fio::kUndersizedRecord) as a damaged file, with the
// lines of report_content_fault and services::kUndersizedRecordText.
// "stop" style: "**STOP since end of file reached during" / "**STOP since error
// during read", errors "E--END OF FILE DURING READ" / "E--READ ERROR".
void report_read_stop(int unit, int status, std::string& err);
// Descriptor style: "** END OF FILE reached during" / "** ERROR during read".
void report_read_plain(int unit, int status, std::string& err);
// The read-error report of the run services for a status (end of file or
// read error), errors "E--END OF FILE DURING READ" / "E-Read error".
void report_read_std(int unit, int status, std::string& err);
// The look of the file layer at a watched input on the unit
// (services::fio::unchanged), for what it does not look after itself (a text
// file's lines): false, with the report of a changed input or of a failed
// look and the traceback of `name`, when the file is no longer as noted.
bool input_unchanged(int unit, std::string_view name, std::string& err);

// Writes one record; on failure the write-error report ("E-WRITE ERROR").
bool write_rec(int unit, const std::vector<unsigned char>& rec, std::string& err);

// Reads a counted group (as write_groups writes it) into an array of size
// elements from position start. The head of every record is checked (count,
// total, lead text, records left), the total against the room on the first
// record ("E-Parameter value problem" when size_name is given, else "E 3
// 240") and the sum of the counts at the end; total receives the group's
// total. What the head of a record says is the file's: a check that fails
// is reported as a fault of the file (file_le). items(r, here, pos) takes
// the items of a record (reader after the head, count in the record,
// position of its first item), stored or passed over, and leaves the reader
// after them; it is false when the record is too short for them. With
// items_late it runs after the head checks, otherwise before them. A record
// that holds bytes after its items is a fault of the file with the Error
// text `longer`. report: the read-failure report. False after the failure
// report and traceback under name; read_status, when given, receives the
// status of a read that failed.
using GroupItems = std::function<bool(services::fio::RecReader&, int, std::int64_t)>;
bool read_groups(int unit, std::string_view lead, std::int64_t start, std::int64_t size,
                 std::optional<std::string_view> size_name, bool items_late, void (*report)(int, int, std::string&),
                 const GroupItems& items, std::string_view longer, int& total, std::string_view name,
                 std::string& err, int* read_status = nullptr);

// The Error text of a record of values that holds more than the counts of
// its array and of its own head give.
inline constexpr std::string_view kLongerRecord = "E-Record holds more than its counts give";
// The Error text of blocks of values whose bounds do not fill their array
// (a block outside it, blocks filling a place twice or leaving one empty).
inline constexpr std::string_view kBadBlocks = "E-Block bounds not as expected";

// Writes n items (first, first+1, ...) as a counted group: records of at
// most per_rec items, each headed by the lead text, the records left, n and
// the count here; put(w, p, k) adds the k items from position p. At least
// one record is written. False with err set (write error, or "E 4 210" when
// the record count does not come out).
bool write_groups(int unit, std::string_view lead, std::int64_t first, int n, int per_rec,
                  const std::function<void(services::fio::RecWriter&, std::int64_t, int)>& put, std::string& err);

// Checks a <= b (tstlei) or a == b (tsteqi) on 64-bit values: values outside
// the 4-byte range are shown clamped, the verdict uses the true values.
void chk_le(std::int64_t a, std::int64_t b, std::string_view code, std::string& err);
void chk_eq(std::int64_t a, std::int64_t b, std::string_view code, std::string& err);

// The same checks on counts a file gives (the heads of its records, what a
// group or a block held against its descriptor): a failure is the file's
// fault, not the program's. The check's report (the two values) and its
// Error text, then the lines of content_fault naming the file on the unit
// and the header, and the traceback of `name`. False then.
bool file_le(int unit, std::int64_t a, std::int64_t b, std::string_view code, std::string_view name,
             std::string& err);
bool file_eq(int unit, std::int64_t a, std::int64_t b, std::string_view code, std::string_view name,
             std::string& err);
// The leading text of a record against the one expected (tsteqc).
bool file_lead(int unit, std::string_view got, std::string_view want, std::string_view code, std::string_view name,
               std::string& err);

// The blocks of an array of counts d as a reader meets them: whether each
// fills only positions that no block before it filled. With the sum of the
// blocks' sizes equal to the array's, blocks that pass leave no position
// unfilled either. Blocks in the order of their positions (each beginning
// after the last position of every block before it, as the writers put
// them) cost a comparison each; from the first block out of that order on,
// the positions filled are marked, one bit each.
class BlockFill {
 public:
  explicit BlockFill(const Dims7& d);
  // Takes the block lo..hi (1-based indices inside d; empty when a hi is
  // below its lo). False when it fills a position filled before, or when
  // the marks are given no memory (no_memory then set).
  bool take(const Dims7& lo, const Dims7& hi);
  bool no_memory = false;

 private:
  bool mark(const Dims7& lo, const Dims7& hi);
  std::array<std::int64_t, 7> st_;
  std::int64_t size_;
  std::int64_t end_ = 0;  // one past the last position of the blocks taken in order
  std::vector<std::array<Dims7, 2>> taken_;
  bool marking_ = false;
  std::vector<std::uint64_t> bits_;
};

// Sets the error text and writes the traceback (no notice).
void plain_err(std::string_view name, std::string_view text, std::string& err);

// Maximum record lengths from the implementation constants.
int mmrl(std::string_view key, std::string& err);

// True when the text is four blanks.
inline bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A header whose first two characters are "XX" in either case.
bool special_header(std::string_view header);

// The echo setting of the run settings as a word: "on", "off" or "local".
std::string echo_word(std::string& err);

// Seven numbers, each right-aligned in 7 characters.
std::string seven_numbers(const Dims7& d);

}  // namespace header_array
