#include "header_array/ha_put7.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "header_array/ha_blocks7.h"
#include "header_array/ha_find.h"
#include "header_array/ha_records.h"
#include "header_array/ha_sparse.h"
#include "header_array/ha_write2d.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/pieces.h"

namespace header_array {

using namespace services;

ha_sparse_switches_t ha_sparse_switches;

namespace {

// What put7re checks before anything is written, and keeps for the writing.
struct Put7Checked {
  std::string name70;
  std::vector<int> marked;
  std::vector<std::string> singles;
};

bool put7_checks(std::string_view header, bool block_ok, const Dims7& d, const LabelsOut* labels,
                 std::string_view long_name, int max_rec, Put7Checked& c, std::string& err) {
  ckhln(header, long_name, c.name70, err);
  if (iserr(err)) return peret("PUT7RE"), false;
  if (!block_ok) return internal_error("E-Block outside the array", "PUT7RE", err), false;
  if (max_rec - 4 < 1) return internal_error("E-MMRECL too small", "PUT7RE", err), false;
  if (labels != nullptr && !check_labels(*labels, d, c.marked, c.singles, err)) {
    krpger(0);
    peretm("PUT7RE", err);
    return false;
  }
  return true;
}

// The sparse rule: "SPSE" when sparse writing is on and at most 40% of the
// values (cnt of total) are non-zero, or the array has no values.
bool sparse_rule(std::int64_t cnt, std::int64_t total) {
  if (ha_sparse_switches.whs == 0) return false;
  const double P = double(total);
  return P == 0.0 || (float(cnt) / float(P) <= 0.4f && P < 2147483648.0);
}

// Header, descriptor, labels, the values (put_values) and the echo line.
template <class Values>
void put7_write(int unit, std::string_view header, bool sparse, const Put7Checked& c, const LabelsOut* labels,
                const Dims7& d, int echo, Values put_values, std::string& err) {
  if (!write_header_record(unit, header, err)) return peretm("PUT7RE", err);
  if (!write_descriptor(unit, labels != nullptr ? "RE" : "RL", sparse ? "SPSE" : "FULL", c.name70, d, err))
    return peretm("PUT7RE", err);
  if (labels != nullptr && !write_labels(unit, *labels, d, c.marked, c.singles, "PUT7RE", err)) return;
  if (sparse && ha_sparse_switches.esh != 0) {
    krto1(" [Writing sparse header \"%t\".]", header, 0, err);
    if (iserr(err)) return peret("PUT7RE");
  }
  put_values();
  if (iserr(err)) return peret("PUT7RE");
  if (echo != 0) {
    rprwhs("w", "r", 7, d, 1, header, 78, err);
    if (iserr(err)) return peret("PUT7RE");
  }
}

// The non-zero values of the block, counted in pieces of 64 Ki values until
// more than `full` are found (the count then stops somewhere above full). A
// block that is one span of a large array is counted in parts at once, on
// the helper threads while cores are free: each part adds its pieces' counts
// to the one total and stops once that total is above full, so the count is
// the exact one whenever it ends at full or below.
constexpr std::int64_t kPiece = std::int64_t(1) << 16;
void count_into(const float* p, std::int64_t n, std::int64_t full, std::atomic<std::int64_t>& total) {
  for (std::int64_t j = 0; j < n && total.load(std::memory_order_relaxed) <= full; j += kPiece)
    total.fetch_add(count_nonzero(p + j, std::min(kPiece, n - j)), std::memory_order_relaxed);
}
std::int64_t count_to_rule(std::span<const float> a, const Dims7& D, const Dims7& F, const Dims7& d,
                           std::int64_t full) {
  std::int64_t spans = 0, first = 0, whole = 0;
  each_span_in_block(D, F, d, [&](std::int64_t off, std::int64_t len) {
    if (spans++ == 0) first = off, whole = len;
  });
  int parts = 1;
  if (spans == 1 && whole / kPiece >= 2)
    parts = int(std::min<std::int64_t>(services::share_pieces(long(whole)), whole / kPiece));
  std::atomic<std::int64_t> total{0};
  if (parts > 1) {
    services::run_each(parts, [&](int k) {
      const std::int64_t from = whole * k / parts, to = whole * (k + 1) / parts;
      count_into(a.data() + first + from, to - from, full, total);
    });
  } else {
    each_span_in_block(D, F, d, [&](std::int64_t off, std::int64_t len) { count_into(a.data() + off, len, full, total); });
  }
  return total.load();
}

}  // namespace

void put7re(int unit, std::string_view header, std::span<const float> a, const Dims7& D, const Dims7& F,
            const Dims7& d, const LabelsOut* labels, std::string_view long_name, int max_rec, int echo,
            std::string& err) {
  // Everything is checked before the header record is written.
  Put7Checked c;
  if (!put7_checks(header, block_inside(D, a.size(), F, d), d, labels, long_name, max_rec, c, err)) return;
  // The non-zero values, counted by spans of the array in pieces of up to
  // 64 Ki values; the count stops once more than 41% of the values are
  // non-zero (far enough from the rule's 40% whatever the rounding of its
  // ratio): the array is then stored in full.
  std::int64_t cnt = 0;
  const std::int64_t total = size_product(d);
  if (ha_sparse_switches.whs != 0 && total > 0)
    cnt = count_to_rule(a, D, F, d, total / 100 * 41 + total % 100 * 41 / 100);
  const bool sparse = sparse_rule(cnt, total);
  put7_write(unit, header, sparse, c, labels, d, echo, [&] {
    if (sparse) write_sparse_block(unit, D, a, F, d, int(cnt), err);
    else wr7rm(unit, "seq", kBlanks4, 0, D, a, F, d, max_rec, err);
  }, err);
}

void put7re_entries(int unit, std::string_view header, const Dims7& d, const LabelsOut* labels,
                    std::string_view long_name, int max_rec, int echo, std::span<const int> pos,
                    std::span<const float> val, std::string& err) {
  const std::size_t n = std::min(pos.size(), val.size());
  const bool inside = n <= std::size_t(INT_MAX) && sparse_positions_ok(pos, int(n), size_product(d));
  Put7Checked c;
  if (!put7_checks(header, inside, d, labels, long_name, max_rec, c, err)) return;
  const std::int64_t cnt =
      std::count_if(val.begin(), val.begin() + std::ptrdiff_t(n), [](float x) { return x != 0.0f; });
  const bool sparse = sparse_rule(cnt, size_product(d));
  // Stored sparse: the non-zero entries; in full: every entry in its place
  // (a zero entry as it is on the source, -0 included), record by record.
  std::vector<int> p;
  std::vector<float> v;
  if (sparse) {
    for (std::size_t k = 0; k < n; ++k) {
      if (val[k] == 0.0f) continue;
      p.push_back(pos[k]);
      v.push_back(val[k]);
    }
  }
  put7_write(unit, header, sparse, c, labels, d, echo, [&] {
    if (sparse) write_sparse(unit, p, v, "WR7RSP", err);
    else wr7rm_entries(unit, kBlanks4, d, pos.first(n), val.first(n), max_rec, err);
  }, err);
}

void put7r(int unit, std::string_view header, std::span<const float> a, const Dims7& D, const Dims7& F,
           const Dims7& d, std::string_view long_name, int max_rec, int echo, std::string& err) {
  put7re(unit, header, a, D, F, d, nullptr, long_name, max_rec, echo, err);
  if (iserr(err)) return peret("PUT7R ");
}

}  // namespace header_array
