#include "engine/mapcopy.h"

#include <algorithm>
#include <cstdint>

#include "services/errors.h"

namespace engine {

namespace {

using services::internal_error;
using services::iserr;

// The mapped index of work index i in one dimension: its steps through
// subset maps or offsets, in list order. False when a step leaves its table
// or the result leaves the dimension's room (1..room).
bool map_index(int i, int steps, int first, const kr::Vec1<int>& ssmp, const kr::Vec1<int>& list,
               const kr::Vec1<int>& ssios, int room, int& m) {
  std::int64_t v = i;
  if (steps > 0) {
    for (int j = 1; j <= steps; ++j) {
      const std::int64_t pos = v + list(first + j);
      if (pos < 1 || pos > ssmp.size()) return false;
      v = ssmp(pos);
    }
  } else if (steps < 0) {
    for (int j = 1; j <= -steps; ++j) {
      const int s = list(first + j);
      if (s < 1 || s > ssios.size()) return false;
      v += ssios(s);
    }
  }
  if (v < 1 || v > room) return false;
  m = int(v);
  return true;
}

template <class T>
void copy_through_maps(char act, std::span<T> work, std::string_view work_name, const Dims7i& n, const Dims7i& bd,
                       std::span<T> full, const Dims7i& bs, const kr::Vec1<int>& ssmp, const Dims7i& steps,
                       const kr::Vec1<int>& list, const kr::Vec1<int>& ssios, std::string_view name,
                       std::string& err) {
  std::int64_t total = 1, declared = 1;
  for (int k = 0; k < 7; ++k) {
    total *= n[std::size_t(k)] < 0 ? 0 : n[std::size_t(k)];
    declared *= bd[std::size_t(k)] < 0 ? 0 : bd[std::size_t(k)];
  }
  if (total > std::int64_t(work.size())) {
    if (act == 'f' && work_name != "?") {
      services::incpar(int(std::min<std::int64_t>(total, INT32_MAX)), int(work.size()), work_name, err);
      return services::peret(name);
    }
    return internal_error("E-DSVECT problem", name, err);
  }
  for (int k = 0; k < 7; ++k)
    if (std::int64_t(bs[std::size_t(k)]) + n[std::size_t(k)] - 1 > bd[std::size_t(k)])
      return internal_error("E-BS,N,BD problem", name, err);
  for (int k = 0; k < 7; ++k)
    if (bs[std::size_t(k)] > 1 && n[std::size_t(k)] > 1) return internal_error("E-BS,N problem", name, err);
  if (act != 't' && act != 'f') return internal_error("E-ACT problem", name, err);
  // The declared array must fit the caller's storage, and each start at
  // least 1, before any index is formed from them.
  if (declared > std::int64_t(full.size())) return internal_error("E-BS,N,BD problem", name, err);
  for (int k = 0; k < 7; ++k)
    if (bs[std::size_t(k)] < 1 && n[std::size_t(k)] > 0) return internal_error("E-BS,N problem", name, err);
  if (total == 0) return;

  // Step positions, and every mapped index of every dimension checked once
  // per index value, before anything is copied.
  Dims7i first{};
  std::int64_t used = 0;
  for (int k = 0; k < 7; ++k) {
    first[std::size_t(k)] = int(used);
    const int s = steps[std::size_t(k)];
    used += s < 0 ? -std::int64_t(s) : s;
  }
  if (used > list.size()) return internal_error("E-Unexpected subset map step list", name, err);
  for (int k = 0; k < 7; ++k) {
    const int room = bd[std::size_t(k)] - bs[std::size_t(k)] + 1;
    for (int i = 1, m = 0; i <= n[std::size_t(k)]; ++i)
      if (!map_index(i, steps[std::size_t(k)], first[std::size_t(k)], ssmp, list, ssios, room, m))
        return internal_error("E-Unexpected subset map value", name, err);
  }

  // Column-major strides of the full array and the offset of the start.
  std::array<std::int64_t, 7> stride{};
  std::int64_t s = 1, base = 0;
  for (int k = 0; k < 7; ++k) {
    stride[std::size_t(k)] = s;
    base += std::int64_t(bs[std::size_t(k)] - 1) * s;
    s *= bd[std::size_t(k)];
  }
  // The loops, dimension 7 outermost: off[k] is the full-array offset
  // reached by dimensions k+1..7; each dimension maps its index once per
  // index value. The work vector is visited in its storage order.
  std::array<std::int64_t, 8> off{};
  off[7] = base;
  Dims7i idx{};
  std::int64_t w = 0;
  int k = 6;
  idx[6] = 0;
  for (;;) {
    if (++idx[std::size_t(k)] > n[std::size_t(k)]) {
      if (k == 6) break;
      ++k;
      continue;
    }
    int m = 0;
    map_index(idx[std::size_t(k)], steps[std::size_t(k)], first[std::size_t(k)], ssmp, list, ssios,
              bd[std::size_t(k)] - bs[std::size_t(k)] + 1, m);
    off[std::size_t(k)] = off[std::size_t(k) + 1] + std::int64_t(m - 1) * stride[std::size_t(k)];
    if (k > 0) {
      --k;
      idx[std::size_t(k)] = 0;
      continue;
    }
    if (act == 't')
      full[std::size_t(off[0])] = work[std::size_t(w)];
    else
      work[std::size_t(w)] = full[std::size_t(off[0])];
    ++w;
  }
}

}  // namespace

void fxtrss(char act, std::span<float> work, std::string_view work_name, const Dims7i& n, const Dims7i& bd,
            std::span<float> full, const Dims7i& bs, const kr::Vec1<int>& ssmp, const Dims7i& steps,
            const kr::Vec1<int>& list, const kr::Vec1<int>& ssios, std::string& err) {
  copy_through_maps(act, work, work_name, n, bd, full, bs, ssmp, steps, list, ssios, "FXTRSS", err);
}

void fxtiss(char act, std::span<int> work, std::string_view work_name, const Dims7i& n, const Dims7i& bd,
            std::span<int> full, const Dims7i& bs, const kr::Vec1<int>& ssmp, const Dims7i& steps,
            const kr::Vec1<int>& list, const kr::Vec1<int>& ssios, std::string& err) {
  copy_through_maps(act, work, work_name, n, bd, full, bs, ssmp, steps, list, ssios, "FXTISS", err);
}

}  // namespace engine
