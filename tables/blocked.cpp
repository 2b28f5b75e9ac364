/*
 * Stores a vector as a chain of records and reads it back. Each record starts with three integers:
 * the records left including this one, the total element count and the count in this record. The
 * public routines only choose the element type, width and reported name; write_vec and read_vec do
 * the work through the put and get overloads. Reading relies on the three integers to find the end
 * of the chain and to check that no record is missing.
 */
#include "tables/blocked.h"

#include <algorithm>

#include "services/errors.h"
#include "services/fio.h"

namespace tables {

namespace fio = services::fio;
using services::iserr;

namespace {

// The numeric overloads ignore the width, which lets one template serve numbers and fixed-width
// text.
void put(fio::RecWriter& w, int v, int) { w.i32(v); }
void put(fio::RecWriter& w, float v, int) { w.f32(v); }
void put(fio::RecWriter& w, const std::string& v, int width) { w.text(v, std::size_t(width)); }
void get(fio::RecReader& r, int& v, int) { v = r.i32(); }
void get(fio::RecReader& r, float& v, int) { v = r.f32(); }
void get(fio::RecReader& r, std::string& v, int width) { v = r.text(std::size_t(width)); }

// A check a <= b with its check code; false after the failure report.
bool le(long long a, long long b, const char* code, std::string_view name, std::string& err) {
  if (a <= b) return true;
  // The comparison is done in 64 bits, but the report takes int, so both values are clamped to
  // that range first.
  services::tstlei(int(std::max<long long>(std::min<long long>(a, 2147483647), -2147483647)),
                   int(std::max<long long>(std::min<long long>(b, 2147483647), -2147483647)), code, err);
  services::peret(name);
  return false;
}
bool eq(long long a, long long b, const char* code, std::string_view name, std::string& err) {
  if (a == b) return true;
  services::tsteqi(int(a), int(b), code, err);
  services::peret(name);
  return false;
}

template <class T>
void write_vec(int unit, const kr::Vec1<T>& v, int width, int start, int count, int maxrec, std::string_view name,
               std::string& err) {
  const long size = v.size();
  // The start is only checked when there is something to write, so count 0 is accepted with any
  // start.
  if (count >= 1 && (!le(1, start, "E 1 110", name, err) || !le(start, size, "E 1 120", name, err))) return;
  if (!le(0, count, "E 1 130", name, err)) return;
  if (count >= 1 && !le(static_cast<long long>(start) + count - 1, size, "E 1 140", name, err)) return;
  // Three places go to the leading integers. The check below also keeps a zero cap out of the
  // division that follows.
  const int cap = (maxrec - 3) / width;
  if (!le(1, cap, "E 1 150", name, err)) return;
  // Rounds up: count 10, maxrec 7 and width 1 give cap 4 and left 3, so the records hold 4, 4 and
  // 2 elements with left 3, 2 and 1.
  int left = (count - 1) / cap + 1;
  long pos = start;
  int remaining = count;
  do {
    const int here = std::min(cap, remaining);
    fio::RecWriter w;
    w.i32(left);
    w.i32(count);
    w.i32(here);
    for (int k = 0; k < here; ++k) put(w, v(pos + k), width);
    const int st = fio::write_record(unit, w.b);
    if (st != 0) {
      services::krwerr(unit, st, err);
      return services::peret(name);
    }
    pos += here;
    --left;
    remaining -= here;
  } while (remaining >= 1);
  // Confirms that the announced number of records was really written.
  eq(left, 0, "E 4 210", name, err);
}

template <class T>
void read_vec(int unit, kr::Vec1<T>& v, int width, int start, int& total, std::string_view name, std::string& err) {
  const long size = v.size();
  if (!le(1, start, "E 1 110", name, err) || !le(start, size, "E 1 120", name, err)) return;
  long pos = start;
  long long sum = 0;
  int first_total = 0, prev_left = 0;
  bool first = true;
  for (;;) {
    std::vector<unsigned char> rec;
    const int st = fio::read_record(unit, rec);
    if (st == -1) {
      services::kreofe(unit, err);
      return services::peret(name);
    }
    if (st != 0) {
      services::krrerr(unit, st, err);
      return services::peret(name);
    }
    fio::RecReader r(rec);
    const int left = r.i32(), tot = r.i32(), here = r.i32();
    // The clamp keeps the copy inside v even when the record claims too many elements or a
    // negative number. The claim itself is checked only after the copy, so v may already be partly
    // changed when an error is reported.
    const long room = std::max(0L, std::min<long>(here, size - pos + 1));
    for (long k = 0; k < room && r.ok(); ++k) get(r, v(pos + k), width);
    if (!r.ok()) {
      services::krrerr(unit, fio::kShortRecord, err);
      return services::peret(name);
    }
    if (!le(0, here, "E 1 210", name, err) || !le(here, tot, "E 1 220", name, err)) return;
    // Each record must count down by exactly one, which catches a lost or repeated record.
    if (!first && !eq(left, prev_left - 1, "E 2 230", name, err)) return;
    if (first) {
      // total is set from the first record before it is checked against the size, so it can hold a
      // value that does not fit when err is set.
      total = tot;
      first_total = tot;
      if (!le(static_cast<long long>(start) + tot - 1, size, "E 3 240", name, err)) return;
    }
    if (!eq(tot, first_total, "E 4 250", name, err)) return;
    sum += here;
    pos += here;
    first = false;
    prev_left = left;
    // The record with left 1 is the last; nothing after it is read.
    if (left <= 1) break;
  }
  // The pieces must add up to the total announced in every record.
  eq(sum, total, "E 4 260", name, err);
}

}  // namespace

void wr1i1(int unit, const kr::Vec1<int>& v, int start, int count, int maxrec, std::string& err) {
  write_vec(unit, v, 1, start, count, maxrec, "WR1I1 ", err);
}
void wr1r1(int unit, const kr::Vec1<float>& v, int start, int count, int maxrec, std::string& err) {
  write_vec(unit, v, 1, start, count, maxrec, "WR1R1 ", err);
}
void wr1c1(int unit, const kr::Vec1<std::string>& v, int width, int start, int count, int maxrec,
           std::string& err) {
  // A width below 1 is raised to 1, which also keeps the division by width valid.
  write_vec(unit, v, std::max(width, 1), start, count, maxrec, "WR1C1 ", err);
}
void rd1i1(int unit, kr::Vec1<int>& v, int start, int& total, std::string& err) {
  read_vec(unit, v, 1, start, total, "RD1I1 ", err);
}
void rd1r1(int unit, kr::Vec1<float>& v, int start, int& total, std::string& err) {
  read_vec(unit, v, 1, start, total, "RD1R1 ", err);
}
void rd1c1(int unit, kr::Vec1<std::string>& v, int width, int start, int& total, std::string& err) {
  read_vec(unit, v, std::max(width, 1), start, total, "RD1C1 ", err);
}

}  // namespace tables
