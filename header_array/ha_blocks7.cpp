#include "header_array/ha_blocks7.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <optional>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "header_array/ha_find.h"
#include "header_array/ha_sparse.h"
#include "services/alloc.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/stop_signals.h"

namespace header_array {

using namespace services;

namespace {

int read_fail(int unit, int status, bool direct, int recno, std::string_view name, std::string& err) {
  report_read_stop(unit, status, err);
  if (direct) {
    std::string priv;
    krto1(" Reading record number %i.", "", recno, priv);
  }
  peretm(name, err);
  return 0;
}

// Where the values of an array read go: offset base + sum((i_k-1)*stride_k)
// of dst, for data indices 1 <= i_k <= d_k.
struct Place {
  std::span<float> dst;
  std::int64_t base = 0;
  std::array<std::int64_t, 7> st{};
};

std::int32_t i32_in(const std::string& b, std::size_t at) {
  return std::int32_t(std::uint32_t((unsigned char)b[at]) | (std::uint32_t((unsigned char)b[at + 1]) << 8) |
                      (std::uint32_t((unsigned char)b[at + 2]) << 16) | (std::uint32_t((unsigned char)b[at + 3]) << 24));
}

// The blocks at the unit's position that the file's record index has
// listed, read together: their bounds records are checked from the index as
// the block loop of read_blocks checks them (the lengths of both records
// exactly, the block taken by fill), and the values of each block that
// lands as one piece inside the array go from the file straight to their
// place, the bytes of many blocks by one scattered read. Stops before the
// first block that does not fit that pattern (or fails a check), leaving it
// to the block loop; prev and got follow the blocks read. The read status.
int read_listed_blocks(int unit, std::string_view lead, const Dims7& d, const Place& pl, std::int64_t want, int& prev,
                       std::int64_t& got, BlockFill& fill) {
  const std::vector<fio::RecordStart>* recs = indexed_records(unit);
  std::int64_t here = 0;
  if (!recs || prev < 2 || fio::tell(unit, here) != 0) return 0;
  auto e = std::lower_bound(recs->begin(), recs->end(), here,
                            [](const fio::RecordStart& r, std::int64_t at) { return r.at < at; });
  if (e == recs->end() || e->at != here) return 0;
  const std::size_t L = lead.size(), bounds_n = L + 4 + 56;
  const std::int64_t size = std::int64_t(pl.dst.size());
  std::vector<fio::PlannedRecord> plan;
  std::string expect;  // the heads the file must give
  int p = prev;
  std::int64_t g = got;
  for (; p >= 2 && e != recs->end() && e + 1 != recs->end(); e += 2) {
    const fio::RecordStart &b = *e, &v = *(e + 1);
    if (b.next - b.at - 8 != std::int64_t(bounds_n) || b.lead.size() != bounds_n) break;
    if (b.lead.compare(0, L, lead) != 0 || i32_in(b.lead, L) != p - 1) break;
    Dims7 lo{}, hi{}, runs{};
    bool sound = true;
    for (std::size_t k = 0; k < 7 && sound; ++k) {
      lo[k] = i32_in(b.lead, L + 4 + 8 * k);
      hi[k] = i32_in(b.lead, L + 8 + 8 * k);
      // Bounds from the file: the count is taken only once they lie in the array.
      sound = lo[k] >= 1 && hi[k] <= d[k] && std::int64_t(hi[k]) >= std::int64_t(lo[k]) - 1;
      if (sound) runs[k] = hi[k] - lo[k] + 1;
    }
    if (!sound) break;
    const std::int64_t cnt = size_product(runs);
    if (cnt > want - g) break;
    // The block must be one span of the array.
    const BoxSpans sp = box_spans(lo, hi, pl.base, pl.st);
    const std::int64_t first_off = sp.first;
    if (!box_is_one_span(sp, lo, hi) || first_off < 0 || first_off + cnt > size) break;
    if (v.next - v.at - 8 != std::int64_t(L + 4) + 4 * cnt || v.lead.size() < L + 4) break;
    if (v.lead.compare(0, L, lead) != 0 || i32_in(v.lead, L) != p - 2) break;
    if (!fill.take(lo, hi)) break;
    plan.push_back({bounds_n, nullptr, 0});
    plan.push_back({L + 4, reinterpret_cast<unsigned char*>(pl.dst.data() + first_off), std::size_t(cnt) * 4});
    expect += b.lead;
    expect.append(v.lead, 0, L + 4);
    p -= 2;
    g += cnt;
  }
  if (plan.empty()) return 0;
  std::vector<unsigned char> heads;
  if (int st = fio::read_planned(unit, plan, heads)) return st;
  if (heads.size() != expect.size() || !std::equal(heads.begin(), heads.end(), expect.begin(),
                                                    [](unsigned char a, char b) { return a == (unsigned char)b; }))
    return fio::kBadRecord;  // the file changed since it was listed
  prev = p;
  got = g;
  return 0;
}

// fio::read_record_into, and whether the record held more than head_n +
// body_n bytes (the rest passed over): its length is told by the positions
// before and after it, each record framed by its two 4-byte lengths.
int read_record_into_whole(int unit, std::size_t head_n, std::vector<unsigned char>& head, unsigned char* body,
                           std::size_t body_n, bool& longer) {
  std::int64_t at = 0, after = 0;
  if (const int st = fio::tell(unit, at)) return st;
  if (const int st = fio::read_record_into(unit, head_n, head, body, body_n)) return st;
  if (const int st = fio::tell(unit, after)) return st;
  longer = after - at - 8 > std::int64_t(head_n + body_n);
  return 0;
}

// Reads the first record (after it has been read into rec) and the blocks of
// an array; shared by rd7rm and rd7rb1. `room` checks the counts and may
// fill the placement; it returns false with err set. Everything the records
// say is the file's: a count, a bound or a leading text not as the format
// and the array's counts want is the file's fault (content_fault), and so is
// a record on a sequential file longer than its counts give (on a
// direct-access file every record has the file's record length), and
// blocks that fill a place of the array twice or leave one unfilled.
template <class Room>
void read_blocks(int unit, bool direct, std::string_view lead, int rec0, Dims7& d, Room room, std::string_view name,
                 std::string& err) {
  if (!direct && lead.size() > 200) return internal_error("E-Blanks too long", name, err);
  std::vector<unsigned char> rec, vrec;
  int recno = rec0;
  auto next = [&]() {
    return direct ? fio::read_direct(unit, recno++, rec) : read_rec(unit, rec);
  };
  auto fault = [&](std::string_view text) { content_fault(unit, {}, text, name, err); };
  int st = next();
  fio::RecReader r(rec);
  std::string lt;
  int nrec = 0, dim = 0;
  if (st == 0) {
    if (!direct) lt = r.text(lead.size());
    nrec = r.i32();
    dim = r.i32();
    if (r.bad) st = fio::kShortRecord;
  }
  if (st != 0) return void(read_fail(unit, st, direct, recno - 1, name, err));
  if (!direct && lt != lead) return fault("E-Expected blanks not found");
  if (dim < 1 || dim > 7) return fault("E-DIM out of range");
  if (dim != 7) return fault("E-Unexpected value of DIM");
  for (int& x : d) x = r.i32();
  if (r.bad) return void(read_fail(unit, fio::kShortRecord, direct, recno - 1, name, err));
  if (!direct && r.remaining() != 0) return fault(kLongerRecord);
  for (int x : d)
    if (x < 0) return fault("E-Negative size on file");
  Place pl;
  if (!room(d, pl, err)) return peretm(name, err);

  const std::int64_t want = size_product(d);
  std::int64_t got = 0;
  int prev = nrec;
  BlockFill fill(d);
  auto step = [&](int n) {
    if (n != prev - 1) {
      fault("E-NREC not as expected");
      return false;
    }
    prev = n;
    return true;
  };
  if (!direct && std::endian::native == std::endian::little)
    if (int s = read_listed_blocks(unit, lead, d, pl, want, prev, got, fill))
      return void(read_fail(unit, s, direct, recno, name, err));
  while (prev >= 2) {
    services::stop_check(name, err);
    if (iserr(err)) return;
    st = next();
    fio::RecReader b(rec);
    Dims7 lo{}, hi{};
    int n = 0;
    if (st == 0) {
      if (!direct) lt = b.text(lead.size());
      n = b.i32();
      for (int k = 0; k < 7; ++k) {
        lo[std::size_t(k)] = b.i32();
        hi[std::size_t(k)] = b.i32();
      }
      if (b.bad) st = fio::kShortRecord;
    }
    if (st != 0) return void(read_fail(unit, st, direct, recno - 1, name, err));
    if (!direct && lt != lead) return fault("E-Expected blanks not found");
    if (!step(n)) return;
    if (!direct && b.remaining() != 0) return fault(kLongerRecord);
    // Bounds are relative to the data: 1 <= lo, hi <= d, a run may be empty.
    Dims7 runs{};
    for (int k = 0; k < 7; ++k) {
      std::size_t u = std::size_t(k);
      if (lo[u] < 1 || hi[u] > d[u] || std::int64_t(hi[u]) < std::int64_t(lo[u]) - 1) return fault(kBadBlocks);
      runs[u] = hi[u] - lo[u] + 1;
    }
    const std::int64_t cnt = size_product(runs);
    if (cnt > want - got) return fault(kBadBlocks);
    if (!fill.take(lo, hi)) {
      if (fill.no_memory) return alloc_failed(kStatNoMemory, name, err);
      return fault(kBadBlocks);
    }
    // A block that lands as one span inside the array is read from the file
    // straight into its place.
    const std::int64_t size = std::int64_t(pl.dst.size());
    const BoxSpans sp = box_spans(lo, hi, pl.base, pl.st);
    const std::int64_t first_off = sp.first;
    if (!direct && std::endian::native == std::endian::little && box_is_one_span(sp, lo, hi) && first_off >= 0 &&
        first_off + cnt <= size) {
      bool longer = false;
      st = read_record_into_whole(unit, lead.size() + 4, vrec,
                                  reinterpret_cast<unsigned char*>(pl.dst.data() + first_off), std::size_t(cnt) * 4,
                                  longer);
      fio::RecReader h(vrec);
      if (st == 0) {
        lt = h.text(lead.size());
        n = h.i32();
      }
      if (st != 0) return void(read_fail(unit, st, direct, recno, name, err));
      if (lt != lead) return fault("E-Expected blanks not found");
      if (!step(n)) return;
      if (longer) return fault(kLongerRecord);
      got += cnt;
      continue;
    }
    fio::RecReader* vr = &b;
    std::optional<fio::RecReader> vrr;
    if (!direct) {
      st = read_rec(unit, vrec);
      vrr.emplace(vrec);
      if (st == 0) {
        lt = vrr->text(lead.size());
        n = vrr->i32();
        if (vrr->bad) st = fio::kShortRecord;
      }
      if (st != 0) return void(read_fail(unit, st, direct, recno, name, err));
      if (lt != lead) return fault("E-Expected blanks not found");
      if (!step(n)) return;
      vr = &*vrr;
    }
    if (std::int64_t(vr->remaining() / 4) < cnt) {
      return void(read_fail(unit, fio::kShortRecord, direct, recno - 1, name, err));
    }
    if (!direct && std::int64_t(vr->remaining()) > cnt * 4) return fault(kLongerRecord);
    // Runs along the first dimension are contiguous in both the record and
    // the array; only values that land inside the array are stored.
    each_run_in_box(lo, hi, pl.base, pl.st, [&](std::int64_t off, std::int64_t len) {
      if (off >= 0 && off + len <= size) {
        vr->f32s(pl.dst.data() + off, std::size_t(len));
        return;
      }
      for (std::int64_t j = 0; j < len; ++j) {
        float x = vr->f32();
        if (off + j >= 0 && off + j < size) pl.dst[std::size_t(off + j)] = x;
      }
    });
    got += cnt;
  }
  if (got != want) return fault(kBadBlocks);
}

}  // namespace

namespace {

// The records of a whole array of counts d stored "FULL": the first record,
// then per block its bounds and its values (one record on a direct-access
// file, two on a sequential one). `values(lo, hi, b, pieces)` gives the
// values of the block lo..hi (1-based over d): appended to the record b, or,
// when pieces is given (a sequential file), listed as pieces of memory that
// stay unchanged until this writer returns. A stop asked for from outside is
// looked at before every block.
template <class Values>
void write_full(int unit, bool direct, std::string_view lead, int rec, const Dims7& d, int max_rec, Values values,
                std::string& err) {
  const std::int64_t V = std::int64_t(max_rec) - (direct ? 20 : 4);
  if (V < 1) return internal_error("E-MMRECL too small", "WR7RM ", err);

  // Split dimension k (0-based count of whole dimensions) and run length Q.
  std::array<std::int64_t, 8> P{};
  P[0] = 1;
  for (int k = 1; k <= 7; ++k) P[std::size_t(k)] = size_product(std::span<const int>(d.data(), std::size_t(k)));
  int k = 7;
  std::int64_t Q = 0, B = 1;
  if (P[7] > V) {
    k = 0;
    while (P[std::size_t(k + 1)] <= V) ++k;
    if (k > 6) return internal_error("E-Unexpected KDIM", "WR7RM ", err);
    Q = V / P[std::size_t(k)];
    B = (d[std::size_t(k)] + Q - 1) / Q;
    for (int j = k + 1; j < 7; ++j) B *= d[std::size_t(j)];
  }
  const std::int64_t total = direct ? B + 1 : 2 * B + 1;
  if (total > INT_MAX) {
    std::string priv;
    krto1("KREC=%i", "", int(std::uint32_t(total)), priv);
    return internal_error("E-Unexpected KREC", "WR7RM ", err);
  }
  int nrec = int(total);
  int recno = rec;
  // Pieces of values go to the file from where they lie: what is collected
  // is written out before this writer returns and before any report (which
  // may end the run).
  struct Held {
    int unit;
    bool on;
    int release() {
      if (!on) return 0;
      on = false;
      return fio::hold_bodies(unit, false);
    }
    ~Held() {
      try {
        release();
      } catch (const std::bad_alloc&) {
        // What was held is written out before anything that can throw.
      }
    }
  } held{unit, !direct};
  if (held.on) fio::hold_bodies(unit, true);
  auto put = [&](const fio::RecWriter& w, std::span<const fio::Piece> body = {}) {
    int st = direct ? fio::write_direct(unit, recno, w.b) : fio::write_record_pieces(unit, w.b, body);
    if (st != 0) {
      std::string priv;
      if (direct) krto1(" Writing to record number %i.", "", recno, priv);
      held.release();
      krwerr(unit, st, err);
      peretm("WR7RM ", err);
      return false;
    }
    ++recno;
    --nrec;
    return true;
  };
  fio::RecWriter w;
  if (!direct) w.text(lead);
  w.i32(nrec);
  w.i32(7);
  for (int x : d) w.i32(x);
  if (!put(w)) return;

  // The records of a block: the bounds, then the values. On a sequential
  // file of this machine's byte order the values may come as pieces of
  // memory, written without being copied into a record of their own first.
  constexpr bool kSameOrder = std::endian::native == std::endian::little;
  fio::RecWriter b;
  std::vector<fio::Piece> pieces;
  auto block = [&](const Dims7& lo, const Dims7& hi) {
    if (services::stop_signal() != 0) {
      held.release();
      services::stop_check("WR7RM ", err);
      if (iserr(err)) return false;
    }
    b.b.clear();
    if (!direct) b.text(lead);
    b.i32(nrec);
    for (int j = 0; j < 7; ++j) {
      b.i32(lo[std::size_t(j)]);
      b.i32(hi[std::size_t(j)]);
    }
    if (!direct) {
      if (!put(b)) return false;
      b.b.clear();
      b.text(lead);
      b.i32(nrec);
    }
    pieces.clear();
    values(lo, hi, b, !direct && kSameOrder ? &pieces : nullptr);
    return put(b, pieces);
  };
  Dims7 lo{}, hi{};
  if (k == 7) {
    for (int j = 0; j < 7; ++j) {
      lo[std::size_t(j)] = 1;
      hi[std::size_t(j)] = d[std::size_t(j)];
    }
    if (!block(lo, hi)) return;
  } else {
    // Dimensions below k whole; runs of dimension k; single indices above.
    for (int j = 0; j < k; ++j) {
      lo[std::size_t(j)] = 1;
      hi[std::size_t(j)] = d[std::size_t(j)];
    }
    Dims7 idx{};
    for (int j = k + 1; j < 7; ++j) idx[std::size_t(j)] = 1;
    for (;;) {
      for (std::int64_t s = 1; s <= d[std::size_t(k)]; s += Q) {
        lo[std::size_t(k)] = int(s);
        hi[std::size_t(k)] = int(std::min<std::int64_t>(d[std::size_t(k)], s + Q - 1));
        for (int j = k + 1; j < 7; ++j) lo[std::size_t(j)] = hi[std::size_t(j)] = idx[std::size_t(j)];
        if (!block(lo, hi)) return;
      }
      int j = k + 1;
      while (j < 7 && idx[std::size_t(j)] >= d[std::size_t(j)]) idx[std::size_t(j++)] = 1;
      if (j >= 7) break;
      ++idx[std::size_t(j)];
    }
    if (nrec != 0) {
      held.release();
      return internal_error("E-Unexpected KREC", "WR7RM ", err);
    }
  }
  if (const int st = held.release()) {
    krwerr(unit, st, err);
    peretm("WR7RM ", err);
  }
}

}  // namespace

void wr7rm(int unit, std::string_view access, std::string_view lead, int rec, const Dims7& D, std::span<const float> a,
           const Dims7& F, const Dims7& d, int max_rec, std::string& err) {
  const bool direct = access == "dir";
  if (!direct && access != "seq") return plain_err("WR7RM ", "E-Unexpected access type", err);
  if (!block_inside(D, a.size(), F, d)) return internal_error("E-Block outside the array", "WR7RM ", err);
  // The values of a block are spans of a (one for a whole array's block);
  // the array is not changed while the writer runs.
  const auto st = strides(D);
  const std::int64_t base = first_offset(F, st);
  auto values = [&](const Dims7& lo, const Dims7& hi, fio::RecWriter& b, std::vector<fio::Piece>* pieces) {
    each_span_in_box(lo, hi, base, st, [&](std::int64_t off, std::int64_t len) {
      if (pieces) pieces->push_back({reinterpret_cast<const unsigned char*>(a.data() + off), std::size_t(len) * 4});
      else b.f32s(a.data() + off, std::size_t(len));
    });
  };
  write_full(unit, direct, lead, rec, d, max_rec, values, err);
}

void wr7rm_entries(int unit, std::string_view lead, const Dims7& d, std::span<const int> pos,
                   std::span<const float> val, int max_rec, std::string& err) {
  const std::size_t n = std::min(pos.size(), val.size());
  pos = pos.first(n);
  // The entries are placed by a search of their positions: they must be in
  // order and inside the array.
  const std::int64_t total = size_product(d);
  if (total < 0 || n > std::size_t(INT_MAX) || !sparse_positions_ok(pos, int(n), total))
    return internal_error("E-Entries outside the array or not in order", "WR7RM ", err);
  // The values of a block go into its record one span at a time: zero bytes
  // (the value 0) over the span, then the entries that fall in it, each
  // coded as the record codes a real. Only a record's values are held.
  const auto st = strides(d);
  fio::RecWriter one;
  auto values = [&](const Dims7& lo, const Dims7& hi, fio::RecWriter& b, std::vector<fio::Piece>*) {
    each_span_in_box(lo, hi, 0, st, [&](std::int64_t off, std::int64_t len) {
      const std::size_t at = b.b.size();
      b.b.resize(at + std::size_t(len) * 4);
      auto e = std::lower_bound(pos.begin(), pos.end(), off + 1,
                                [](int p, std::int64_t x) { return std::int64_t(p) < x; });
      for (; e != pos.end() && *e <= off + len; ++e) {
        one.b.clear();
        one.f32(val[std::size_t(e - pos.begin())]);
        std::memcpy(b.b.data() + at + std::size_t(*e - 1 - off) * 4, one.b.data(), 4);
      }
    });
  };
  write_full(unit, false, lead, 0, d, max_rec, values, err);
}

void rd7rm(int unit, std::string_view access, std::string_view lead, int rec, const Dims7& D, std::span<float> a,
           const Dims7& F, Dims7& d, std::string& err) {
  const bool direct = access == "dir";
  if (!direct && access != "seq") return plain_err("RD7RM ", "E-Unexpected access type", err);
  const Dims7 none{};
  if (!block_inside(D, a.size(), F, none)) return internal_error("E-Block outside the array", "RD7RM ", err);
  auto room = [&](const Dims7& c, Place& pl, std::string& e) {
    for (int k = 0; k < 7; ++k) {
      if (std::int64_t(F[std::size_t(k)]) + c[std::size_t(k)] - 1 > D[std::size_t(k)]) {
        report_no_room(F, c, D, e);
        if (!iserr(e)) seterr(e, "E-Not enough room in array");
        return false;
      }
    }
    pl.dst = a;
    pl.st = strides(D);
    pl.base = first_offset(F, pl.st);
    return true;
  };
  read_blocks(unit, direct, lead, rec, d, room, "RD7RM ", err);
}

void rd7rb1(int unit, std::string_view lead, std::span<float> v, int S, Dims7& d, std::string& err) {
  auto room = [&](const Dims7& c, Place& pl, std::string& e) {
    const std::int64_t size = std::int64_t(v.size());
    if (S < 1 || size_product(c) + S - 1 > size) {
      report_no_room(S, c, size, e);
      if (!iserr(e)) seterr(e, "E-Not enough room in array");
      return false;
    }
    pl.dst = v;
    pl.st = strides(c);
    pl.base = S - 1;
    return true;
  };
  read_blocks(unit, false, lead, 0, d, room, "RD7RB1", err);
}

}  // namespace header_array
