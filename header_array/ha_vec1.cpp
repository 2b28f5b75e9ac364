/*
 * Writes and reads one-dimensional vectors of integers, reals or fixed-length strings as a run of
 * records. The public functions pick the element kind, the traceback name and whether a leading
 * text takes part; write_vec and read_vec check the arguments and hand write_groups or read_groups
 * a callback that moves the elements of one record. Positions are 1-based in the caller's vector,
 * so the callbacks subtract one. Errors travel in err: the checks form a chain that stops at the
 * first failure, after which peretm is given the function's name.
 */
#include "header_array/ha_vec1.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <type_traits>
#include <cstdint>
#include <vector>

#include "header_array/ha_common.h"
#include "services/errors.h"
#include "services/fio.h"

namespace header_array {

using namespace services;

namespace {

// How the elements of one kind are moved to and from a record.
struct IntKind {
  using T = int;
  // The length argument is there so that the templates can treat the three kinds alike; numbers
  // ignore it, and their wrappers pass 0.
  static void put(fio::RecWriter& w, int v, int) { w.i32(v); }
  static void get(fio::RecReader& r, int& v, int) { v = r.i32(); }
  static std::size_t bytes(int) { return 4; }
};
struct RealKind {
  using T = float;
  static void put(fio::RecWriter& w, float v, int) { w.f32(v); }
  static void get(fio::RecReader& r, float& v, int) { v = r.f32(); }
  static std::size_t bytes(int) { return 4; }
};
struct TextKind {
  using T = std::string;
  static void put(fio::RecWriter& w, const std::string& v, int len) { w.text(v, std::size_t(len)); }
  static void get(fio::RecReader& r, std::string& v, int len) { v = r.text(std::size_t(len)); }
  // Must agree with what get() consumes, because read_vec uses it both to test a record's length
  // and to step over elements.
  static std::size_t bytes(int len) { return std::size_t(len); }
};

// lead_flag: the leading-text variant (lead written or compared).
template <class K>
void write_vec(int unit, std::span<const typename K::T> v, int elen, int start, int count, int max_rec, bool lead_flag,
               std::string_view lead, std::string_view name, std::string& err) {
  const std::int64_t size = std::int64_t(v.size());
  // A count of 0 skips the range checks, so an empty write accepts any start and an empty vector.
  // A negative count skips them too, but is then caught by E 1 130.
  if (count >= 1) {
    tstlei(1, start, "E 1 110", err);
    if (!iserr(err)) chk_le(start, size, "E 1 120", err);
  }
  if (!iserr(err)) tstlei(0, count, "E 1 130", err);
  // Summed in 64 bits so that a large start and count cannot wrap. Start 8 with count 4 ends at 11
  // and fails for a vector of 10.
  if (!iserr(err) && count >= 1) chk_le(std::int64_t(start) + count - 1, size, "E 1 140", err);
  if (iserr(err)) return peretm(name, err);
  // Three places go to the countdown, total and count at the head of a record, and a fourth to the
  // leading text when there is one.
  const int room = max_rec - (lead_flag ? 4 : 3);
  // Elements per record. With max_rec 100 and a lead, room is 96: 96 numbers, or 8 strings of
  // length 12. An elen below 1 gives 0, which avoids the division and fails the check that
  // follows.
  const int cap = std::is_same_v<K, TextKind> ? (elen >= 1 ? room / elen : 0) : room;
  tstlei(1, cap, "E 1 150", err);
  if (iserr(err)) return peretm(name, err);
  auto put = [&](fio::RecWriter& w, std::int64_t pos, int here) {
    for (int k = 0; k < here; ++k) K::put(w, v[std::size_t(pos - 1 + k)], elen);
  };
  if (!write_groups(unit, lead_flag ? lead : "", start, count, cap, put, err)) return peretm(name, err);
}

// size_name empty: the room check is "E 3 240"; otherwise the parameter report.
template <class K>
void read_vec(int unit, std::span<typename K::T> v, int elen, int start, int& total, bool lead_flag,
              std::string_view lead, std::string_view size_name, std::string_view name, std::string& err) {
  const std::int64_t size = std::int64_t(v.size());
  // Checked unconditionally, unlike in write_vec: the total is not known before reading, so the
  // vector needs at least one element even if the file's array turns out empty.
  tstlei(1, start, "E 1 110", err);
  if (!iserr(err)) chk_le(start, size, "E 1 120", err);
  if (iserr(err)) return peretm(name, err);
  // Only the items that fit are stored; the record must hold those. The
  // others are passed over as far as the record holds them.
  auto items = [&](fio::RecReader& r, int here, std::int64_t pos) {
    const std::int64_t bytes = std::int64_t(K::bytes(elen));
    // With size 10, pos 8 and here 5, three elements are stored and two are passed over. The outer
    // max turns a pos beyond the end into 0 instead of a negative count.
    const std::int64_t fit = std::max<std::int64_t>(0, std::min<std::int64_t>(here, size - pos + 1));
    if (std::int64_t(r.remaining()) < fit * bytes) return false;
    for (std::int64_t k = 0; k < fit && !r.bad; ++k) K::get(r, v[std::size_t(pos - 1 + k)], elen);
    const std::int64_t rest = std::max<std::int64_t>(here - fit, 0) * bytes;
    // Capped at what the record has left, so skipping never moves the position past its end.
    r.pos += std::size_t(std::min<std::int64_t>(rest, std::int64_t(r.remaining())));
    return !r.bad;
  };
  std::optional<std::string_view> room_name;
  if (!size_name.empty()) room_name = size_name;
  read_groups(unit, lead_flag ? lead : "", start, size, room_name, false, report_read_std, items, kLongerRecord, total,
              name, err);
}

}  // namespace

// The trailing blank brings the name to six characters, the width of the names passed throughout
// this file.
void wr1i1(int unit, std::span<const int> v, int start, int count, int max_rec, std::string& err) {
  write_vec<IntKind>(unit, v, 0, start, count, max_rec, false, "", "WR1I1 ", err);
}
void wr1r1(int unit, std::span<const float> v, int start, int count, int max_rec, std::string& err) {
  write_vec<RealKind>(unit, v, 0, start, count, max_rec, false, "", "WR1R1 ", err);
}
void wr1c1(int unit, std::span<const std::string> v, int elen, int start, int count, int max_rec, std::string& err) {
  write_vec<TextKind>(unit, v, elen, start, count, max_rec, false, "", "WR1C1 ", err);
}
void rd1i1(int unit, std::span<int> v, int start, int& total, std::string& err) {
  read_vec<IntKind>(unit, v, 0, start, total, false, "", "", "RD1I1 ", err);
}
void rd1r1(int unit, std::span<float> v, int start, int& total, std::string& err) {
  read_vec<RealKind>(unit, v, 0, start, total, false, "", "", "RD1R1 ", err);
}
void rd1c1(int unit, std::span<std::string> v, int elen, int start, int& total, std::string& err) {
  read_vec<TextKind>(unit, v, elen, start, total, false, "", "", "RD1C1 ", err);
}
void wr1i1b(int unit, std::span<const int> v, int start, int count, int max_rec, std::string_view lead,
            std::string& err) {
  write_vec<IntKind>(unit, v, 0, start, count, max_rec, true, lead, "WR1I1B", err);
}
void wr1r1b(int unit, std::span<const float> v, int start, int count, int max_rec, std::string_view lead,
            std::string& err) {
  write_vec<RealKind>(unit, v, 0, start, count, max_rec, true, lead, "WR1R1B", err);
}
void wr1c1b(int unit, std::span<const std::string> v, int elen, int start, int count, int max_rec,
            std::string_view lead, std::string& err) {
  write_vec<TextKind>(unit, v, elen, start, count, max_rec, true, lead, "WR1C1B", err);
}
void rd1i1b(int unit, std::span<int> v, int start, int& total, std::string_view lead, std::string& err) {
  read_vec<IntKind>(unit, v, 0, start, total, true, lead, "", "RD1I1B", err);
}
// Differs from rd1i1b in passing size_name on, which selects how a vector that is too small is
// reported.
void r1i1bd(int unit, std::span<int> v, std::string_view size_name, int start, int& total, std::string_view lead,
            std::string& err) {
  read_vec<IntKind>(unit, v, 0, start, total, true, lead, size_name, "R1I1BD", err);
}
void r1r1bd(int unit, std::span<float> v, std::string_view size_name, int start, int& total, std::string_view lead,
            std::string& err) {
  read_vec<RealKind>(unit, v, 0, start, total, true, lead, size_name, "R1R1BD", err);
}
void r1c1bd(int unit, std::span<std::string> v, int elen, std::string_view size_name, int start, int& total,
            std::string_view lead, std::string& err) {
  read_vec<TextKind>(unit, v, elen, start, total, true, lead, size_name, "R1C1BD", err);
}

}  // namespace header_array
