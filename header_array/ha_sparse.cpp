#include "header_array/ha_sparse.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "header_array/ha_find.h"
#include "header_array/ha_records.h"
#include "header_array/ha_sizes.h"
#include "services/alloc.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/message.h"

namespace header_array {

using namespace services;

namespace {

// Entries per index record.
int entries_per_record(std::string& err) {
  int mi = mmrl("mmrli", err);
  if (iserr(err)) return 0;
  int mr = mmrl("mmrlr", err);
  return std::min(mi, mr) / 2 - 4;
}

// Bit t set where x[t] (t < 8) is not zero (a NaN counts as non-zero, -0 as
// zero): two comparisons of four values at once where the processor has
// them, otherwise one value at a time.
unsigned nonzero_mask8(const float* x) {
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps();
  const unsigned lo = unsigned(_mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(x), zero)));
  const unsigned hi = unsigned(_mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(x + 4), zero)));
  return lo | hi << 4;
#else
  unsigned mask = 0;
  for (int t = 0; t < 8; ++t) mask |= unsigned(x[t] != 0.0f) << t;
  return mask;
#endif
}

// The non-zero values of a box of an array in column-major order with
// their positions (1-based over the box), handed out a number at a time.
// The values are passed over eight at a time and the non-zero ones of each
// eight found from a mask of them, so that runs of zeros cost little.
class NonZeros {
 public:
  NonZeros(const float* a, SpanWalk walk) : a_(a), walk_(walk) {}
  // Up to k more entries into pos and val; how many there were.
  int take(int k, std::int32_t* pos, float* val) {
    int got = 0;
    while (got < k) {
      if (j_ == len_) {
        before_ += len_;
        j_ = 0;
        if (!walk_.next(off_, len_)) {
          len_ = 0;
          break;
        }
      }
      const float* x = a_ + off_;
      auto keep = [&](std::int64_t j) {
        pos[got] = std::int32_t(before_ + j + 1);
        val[got++] = x[j];
      };
      while (j_ < len_ && got < k) {
        if (len_ - j_ < 8) {
          if (x[j_] != 0.0f) keep(j_);
          ++j_;
          continue;
        }
        unsigned mask = nonzero_mask8(x + j_);
        for (; mask != 0 && got < k; mask &= mask - 1) keep(j_ + std::countr_zero(mask));
        // With the room filled, the next call starts at the first value left.
        j_ += mask != 0 ? std::countr_zero(mask) : 8;
      }
    }
    return got;
  }

 private:
  const float* a_;
  SpanWalk walk_;
  std::int64_t off_ = 0, len_ = 0, j_ = 0, before_ = 0;
};

// The index records of n entries: checks of the record size, then the
// counted group, whose records put fills (traceback under WR1IRB).
bool write_index_records(int unit, std::int64_t first, int n,
                         const std::function<void(fio::RecWriter&, std::int64_t, int)>& put, std::string& err) {
  const int m = entries_per_record(err);
  if (iserr(err)) return peret("WR1IRB"), false;
  tstlei(1, m, "E 1 150", err);
  if (iserr(err)) return peretm("WR1IRB", err), false;
  if (!write_groups(unit, kBlanks4, first, n, m, put, err)) return peretm("WR1IRB", err), false;
  return true;
}

}  // namespace

std::int64_t count_nonzero(const float* p, std::int64_t n) {
  // Sixteen values a step, as four comparisons of four values at once, each
  // giving -1 in the lanes that differ from 0; the lanes are summed in
  // pieces small enough that none can overflow.
  using Reals = float __attribute__((vector_size(16)));
  using Ints = std::int32_t __attribute__((vector_size(16)));
  constexpr std::int64_t kStep = 16, kPiece = std::int64_t(1) << 24;
  std::int64_t cnt = 0, j = 0;
  while (n - j >= kStep) {
    const std::int64_t end = j + std::min(kPiece, (n - j) / kStep * kStep);
    Ints l0 = {}, l1 = {}, l2 = {}, l3 = {};
    for (; j < end; j += kStep) {
      Reals v0, v1, v2, v3;
      std::memcpy(&v0, p + j, sizeof v0);
      std::memcpy(&v1, p + j + 4, sizeof v1);
      std::memcpy(&v2, p + j + 8, sizeof v2);
      std::memcpy(&v3, p + j + 12, sizeof v3);
      l0 += v0 != 0.0f;
      l1 += v1 != 0.0f;
      l2 += v2 != 0.0f;
      l3 += v3 != 0.0f;
    }
    const Ints lanes = l0 + l1 + l2 + l3;
    for (int k = 0; k < 4; ++k) cnt -= lanes[k];
  }
  for (; j < n; ++j) cnt += p[j] != 0.0f;
  return cnt;
}

void write_sparse_block(int unit, const Dims7& D, std::span<const float> a, const Dims7& F, const Dims7& d, int nnz,
                        std::string& err) {
  const auto st = strides(D);
  Dims7 lo;
  lo.fill(1);
  NonZeros values(a.data(), SpanWalk(lo, d, first_offset(F, st), st));
  if (!write_sparse_head_record(unit, nnz, err)) return peretm("WR7RSP", err);
  std::vector<std::int32_t> pos;
  std::vector<float> val;
  bool short_count = false;
  auto put = [&](fio::RecWriter& w, std::int64_t, int k) {
    pos.resize(std::size_t(k));
    val.resize(std::size_t(k));
    const int got = values.take(k, pos.data(), val.data());
    short_count = short_count || got != k;
    w.i32s(pos.data(), std::size_t(k));
    w.f32s(val.data(), std::size_t(k));
  };
  if (!write_index_records(unit, 1, nnz, put, err)) return peret("WR7RSP");
  if (short_count) internal_error("E-Bad NUMNZThisHA count", "WR7RSP", err);
}

void wr7rsp(int unit, const Dims7& D, std::span<const float> a, const Dims7& F, const Dims7& d, int nnz,
            std::string& err) {
  if (!block_inside(D, a.size(), F, d)) return internal_error("E-Block outside the array", "WR7RSP", err);
  const std::int64_t total = size_product(d);
  if (total > INT_MAX) return internal_error("E-Array too large for sparse storage", "WR7RSP", err);
  // The count is checked before anything is written.
  std::int64_t count = 0;
  each_span_in_block(D, F, d, [&](std::int64_t off, std::int64_t len) { count += count_nonzero(a.data() + off, len); });
  if (count != nnz) {
    std::string priv;
    krto(" Bad count of non-zero values", priv);
    return internal_error("E-Bad NUMNZThisHA count", "WR7RSP", err);
  }
  write_sparse_block(unit, D, a, F, d, nnz, err);
}

void write_sparse(int unit, std::span<const int> pos, std::span<const float> val, std::string_view name,
                  std::string& err) {
  const int nnz = int(std::min(pos.size(), val.size()));
  if (!write_sparse_head_record(unit, nnz, err)) return peretm(name, err);
  wr1irb(unit, pos, val, 1, nnz, err);
  if (iserr(err)) return peret(name);
}

void wr1irb(int unit, std::span<const int> pos, std::span<const float> val, int first, int n, std::string& err) {
  const std::int64_t size = std::int64_t(std::min(pos.size(), val.size()));
  if (n > 0) {
    tstlei(1, first, "E 1 110", err);
    if (!iserr(err)) chk_le(first, size, "E 1 120", err);
  }
  if (!iserr(err)) tstlei(0, n, "E 1 130", err);
  if (!iserr(err) && n > 0) chk_le(std::int64_t(first) + n - 1, size, "E 1 140", err);
  if (iserr(err)) {
    krpger(0);
    return peretm("WR1IRB", err);
  }
  auto put = [&](fio::RecWriter& w, std::int64_t p, int k) {
    w.i32s(pos.data() + (p - 1), std::size_t(k));
    w.f32s(val.data() + (p - 1), std::size_t(k));
  };
  write_index_records(unit, first, n, put, err);
}

void rd1irb(int unit, std::span<int> pos, std::span<float> val, int first, int& n, std::string& err) {
  const std::int64_t size = std::int64_t(std::min(pos.size(), val.size()));
  tstlei(1, first, "E 1 110", err);
  if (!iserr(err)) chk_le(first, size, "E 1 120", err);
  if (iserr(err)) return peretm("RD1IRB", err);
  // Positions then values; only the entries that fit are stored. A record
  // holds exactly the entries its count gives: one too short for them is a
  // read past its end, one longer lists entries beyond the count, whose
  // values would otherwise be read from the places of the positions.
  auto items = [&](fio::RecReader& r, int here, std::int64_t p) {
    if (here <= 0) return true;
    if (std::int64_t(r.remaining()) < std::int64_t(here) * 8) return false;
    const std::int64_t fit = std::max<std::int64_t>(0, std::min<std::int64_t>(here, size - p + 1));
    fio::RecReader v(r.b);
    v.pos = r.pos + std::size_t(here) * 4;
    for (std::int64_t k = 0; k < fit; ++k) {
      pos[std::size_t(p - 1 + k)] = r.i32();
      val[std::size_t(p - 1 + k)] = v.f32();
    }
    r.pos = v.pos + std::size_t(here - fit) * 4;
    return true;
  };
  read_groups(unit, kBlanks4, first, size, std::nullopt, false, report_read_std, items,
              "E-Have not used all NumNZThisHA values", n, "RD1IRB", err);
}

// Reads the sparse head record; nnz is checked against the number of values
// of the array before anything is allocated from it.
bool read_sparse_head(int unit, std::int64_t values, int& nnz, std::string_view name, std::string& err) {
  int ki = 0, kr = 0;
  const int st = read_sparse_head_record(unit, nnz, ki, kr);
  if (st != 0) {
    report_read_std(unit, st, err);
    peretm(name, err);
    return false;
  }
  if (ki != 4) {
    krto2(" Wrong KIND_INT = %i read from file.\\n", " Integer KIND must equal %i.", "", "", ki, 4, err);
    if (!iserr(err)) content_fault(unit, {}, "E - Wrong KIND_INT on file", name, err);
    return false;
  }
  if (kr != 4) {
    krto2(" Wrong KIND_REAL = %i read from file.\\n", " Real KIND should equal %i.", "", "", kr, 4, err);
    if (!iserr(err)) content_fault(unit, {}, "E - Wrong KIND_REAL on file", name, err);
    return false;
  }
  if (nnz < 0 || nnz > values) {
    std::string priv;
    krto2(" Number of non-zero values %i read from file", "\\n but the array has only %i values.", "", "", nnz,
          int(std::min<std::int64_t>(values, INT_MAX)), priv);
    plain_err(name, "E-Bad NUMNZThisHA count on file", err);
    return false;
  }
  // Every entry is on the file, a position and a value of 4 bytes each: a
  // larger count is damaged and is not given room.
  const std::int64_t left = bytes_after(unit, err);
  if (left < 0) return peretm(name, err), false;
  if (std::int64_t(nnz) * 8 > left) {
    std::string priv;
    krto2(" Number of non-zero values %i read from file", "\\n but the rest of the file holds only %i.", "", "",
          nnz, int(std::min<std::int64_t>(left / 8, INT_MAX)), priv);
    plain_err(name, "E-Bad NUMNZThisHA count on file", err);
    return false;
  }
  return true;
}

bool read_sparse_entries(int unit, int nnz, std::vector<int>& pos, std::vector<float>& val, int& n,
                         std::string_view name, std::string& err) {
  try {
    pos.assign(std::size_t(std::max(nnz, 1)), 0);
    val.assign(pos.size(), 0.0f);
  } catch (const std::bad_alloc&) {
    alloc_failed(kStatNoMemory, name, err);
    return false;
  }
  n = nnz;
  rd1irb(unit, pos, val, 1, n, err);
  if (iserr(err)) return peret(name), false;
  return true;
}

bool sparse_positions_ok(std::span<const int> pos, int n, std::int64_t values) {
  int prev = 0;
  for (int k = 0; k < n && k < int(pos.size()); ++k) {
    const int p = pos[std::size_t(k)];
    if (p <= prev || p > values) return false;
    prev = p;
  }
  return true;
}

void rd7rsp(int unit, const Dims7& D, std::span<float> a, const Dims7& F, const Dims7& d, std::string& err) {
  if (!block_fits(D, a.size(), F, d)) return internal_error("E-Block outside the array", "RD7RSP", err);
  for (int k = 0; k < 7; ++k) {
    if (std::int64_t(F[std::size_t(k)]) + d[std::size_t(k)] - 1 > D[std::size_t(k)]) {
      report_no_room(F, d, D, err);
      if (iserr(err)) return peret("RD7RSP");
      return plain_err("RD7RSP", "E-Not enough room in array", err);
    }
  }
  int nnz = 0;
  if (!read_sparse_head(unit, size_product(d), nnz, "RD7RSP", err)) return;
  std::vector<int> pos;
  std::vector<float> val;
  int n = 0;
  if (!read_sparse_entries(unit, nnz, pos, val, n, "RD7RSP", err)) return;
  int next = 0, p = 0;
  each_in_block(D, F, d, [&](std::int64_t off) {
    ++p;
    if (next < n && pos[std::size_t(next)] == p) a[std::size_t(off)] = val[std::size_t(next++)];
    else a[std::size_t(off)] = 0.0f;
  });
  if (n >= 1 && next < n) return content_fault(unit, {}, "E-Have not used all NumNZThisHA values", "RD7RSP", err);
}

void rprwhs(std::string_view action, std::string_view vtype, int ndim, std::span<const int> dims, int header_flag,
            std::string_view header, int max_line, std::string& err) {
  std::string w = echo_word(err);
  if (iserr(err)) return peret("RPRWHS");
  if (w == "off") return;
  if (action.size() != 1 || vtype.size() != 1 || (header_flag != 0 && header.size() != 4))
    return internal_error("E-length error", "RPRWHS", err);
  std::string text;
  if (action == "r") text = "(Read ";
  else if (action == "w") text = "(Written ";
  else return internal_error("E-ACT or TYPE incorrect", "RPRWHS", err);
  if (vtype == "r") text += "real array, size ";
  else if (vtype == "i") text += "integer array, size ";
  else return internal_error("E-ACT or TYPE incorrect", "RPRWHS", err);
  tstlei(ndim, 7, "E 1 110", err);
  if (iserr(err)) return peretm("RPRWHS", err);
  Dims7 d;
  d.fill(1);
  for (int k = 0; k < ndim && k < int(dims.size()); ++k) d[std::size_t(k)] = dims[std::size_t(k)];
  int count = -1, len = 0;
  std::string size;
  krcxsz2(count, d, size, len, err);
  if (iserr(err)) return peret("RPRWHS");
  text += size;
  if (header_flag != 0) {
    tstlei(int(text.size()) + 16, max_line, "E 3 120", err);
    if (iserr(err)) return peretm("RPRWHS", err);
    text += ", header '" + std::string(header) + "'";
  }
  text += ".)";
  krto1("%t", text, 0, err);
  if (iserr(err)) return peret("RPRWHS");
}

}  // namespace header_array
