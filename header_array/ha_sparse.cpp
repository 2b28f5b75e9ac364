#include "header_array/ha_sparse.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "header_array/ha_find.h"
#include "header_array/ha_records.h"
#include "header_array/ha_sizes.h"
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

}  // namespace

void wr7rsp(int unit, const Dims7& D, std::span<const float> a, const Dims7& F, const Dims7& d, int nnz,
            std::string& err) {
  if (!block_inside(D, a.size(), F, d)) return internal_error("E-Block outside the array", "WR7RSP", err);
  const std::int64_t total = size_product(d);
  if (total > INT_MAX) return internal_error("E-Array too large for sparse storage", "WR7RSP", err);
  std::vector<int> pos;
  std::vector<float> val;
  // Every value is stored at the next free place and the place kept only
  // when the value is not zero, so the loop has no branch on the values;
  // one place more than the expected count takes what comes after it.
  const std::size_t cap = std::size_t(std::clamp<std::int64_t>(nnz, 0, total)) + 1;
  std::int64_t count = 0;
  try {
    pos.resize(cap);
    val.resize(cap);
  } catch (const std::bad_alloc&) {
    kraerr(1, err);
    return peretm("WR7RSP", err);
  }
  int p = 0;
  std::size_t at = 0;
  auto keep = [&](float v) {
    pos[at] = ++p;
    val[at] = v;
    count += v != 0.0f;
    at = count < std::int64_t(cap) ? std::size_t(count) : cap - 1;
  };
  each_run_in_block(D, F, d, [&](std::int64_t off, std::int64_t len) {
    const float* x = a.data() + off;
    std::int64_t j = 0;
    // Eight values at a time are passed over when all are zero.
    for (; j + 8 <= len; j += 8) {
      bool any = false;
      for (int t = 0; t < 8; ++t) any |= x[j + t] != 0.0f;
      if (!any) {
        p += 8;
        continue;
      }
      for (int t = 0; t < 8; ++t) keep(x[j + t]);
    }
    for (; j < len; ++j) keep(x[j]);
  });
  pos.resize(std::size_t(std::min<std::int64_t>(count, std::int64_t(cap))));
  val.resize(pos.size());
  if (count != nnz) {
    std::string priv;
    krto(" Bad count of non-zero values", priv);
    return internal_error("E-Bad NUMNZThisHA count", "WR7RSP", err);
  }
  write_sparse(unit, pos, val, "WR7RSP", err);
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
  const int m = entries_per_record(err);
  if (iserr(err)) return peret("WR1IRB");
  tstlei(1, m, "E 1 150", err);
  if (iserr(err)) return peretm("WR1IRB", err);
  auto put = [&](fio::RecWriter& w, std::int64_t p, int k) {
    for (int j = 0; j < k; ++j) w.i32(pos[std::size_t(p - 1 + j)]);
    for (int j = 0; j < k; ++j) w.f32(val[std::size_t(p - 1 + j)]);
  };
  if (!write_groups(unit, kBlanks4, first, n, m, put, err)) return peretm("WR1IRB", err);
}

void rd1irb(int unit, std::span<int> pos, std::span<float> val, int first, int& n, std::string& err) {
  const std::int64_t size = std::int64_t(std::min(pos.size(), val.size()));
  tstlei(1, first, "E 1 110", err);
  if (!iserr(err)) chk_le(first, size, "E 1 120", err);
  if (iserr(err)) return peretm("RD1IRB", err);
  // Positions then values; only the entries that fit are stored.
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
    return true;
  };
  read_groups(unit, kBlanks4, first, size, std::nullopt, false, report_read_std, items, n, "RD1IRB", err);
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
  return true;
}

bool read_sparse_entries(int unit, int nnz, std::vector<int>& pos, std::vector<float>& val, int& n,
                         std::string_view name, std::string& err) {
  try {
    pos.assign(std::size_t(std::max(nnz, 1)), 0);
    val.assign(pos.size(), 0.0f);
  } catch (const std::bad_alloc&) {
    kraerr(1, err);
    peretm(name, err);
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
