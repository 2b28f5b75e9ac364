/*
 * Both routines move one coefficient through ssctri, which takes a real span and an integer span
 * together. One aims it at checked slices of the caller's arrays; the other fetches integers into
 * a temporary vector and appends them to the shared store tables::fxsmvl. Failures come back in
 * err.
 */
#include "engine/copy.h"

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/storage.h"
#include "services/errors.h"
#include "tables/stores.h"

namespace engine {

using services::iserr;
using services::peret;

namespace {

// The slice lo..up of an array of n entries; an empty slice (up = lo - 1)
// is allowed. Anything reaching outside the array is refused.
bool slice_of(long n, int lo, int up, long& len) {
  len = long(up) - long(lo) + 1;
  return lo >= 1 && len >= 0 && (len == 0 || long(up) <= n);
}

}  // namespace

void fxctri(int nst, const kr::Vec1<int>& ssz, int k, int rup, kr::Vec1<float>& rarr, int rlo, int iup,
            kr::Vec1<int>& iarr, int ilo, std::string& err) {
  long rlen = 0, ilen = 0;
  if (!slice_of(rarr.size(), rlo, rup, rlen) || !slice_of(iarr.size(), ilo, iup, ilen))
    return services::internal_error("E-Copy slice outside its array", "FXCTRI", err);
  // An empty slice may start past the end of its array, so no element address is formed for it.
  std::span<float> r = rlen == 0 ? std::span<float>() : std::span<float>(&rarr(rlo), std::size_t(rlen));
  std::span<int> i = ilen == 0 ? std::span<int>() : std::span<int>(&iarr(ilo), std::size_t(ilen));
  ssctri(nst, ssz, k, r, i, err);
  if (iserr(err)) return peret("FXCTRI");
}

void ssrsmv(int k, int s, int nst, const kr::Vec1<int>& ssz, int ncs, kr::Vec1<int>& pos, std::string& err) {
  if (s < 1 || s > ssz.size() || k < 1 || k > ncs || k > pos.size())
    return services::internal_error("E-Unexpected CSNO or set number", "SSRSMV", err);
  const int n = ssz(s) < 0 ? 0 : ssz(s);
  const int m = n > 1 ? n : 1;
  tables::fxsmvl_t& sv = tables::fxsmvl;
  // Summed in 64 bits so that the limit is tested before the total is narrowed to int.
  const std::int64_t want = std::int64_t(sv.used) + m;
  if (want > INT32_MAX) return services::internal_error("E-Statement-value store too large", "SSRSMV", err);
  tables::allsmv('d', int(want), err);
  if (iserr(err)) return peret("SSRSMV");
  std::vector<int> ints(std::size_t(n), 0);
  float dummy = 0.0f;
  ssctri(nst, ssz, k, std::span<float>(&dummy, 1), std::span<int>(ints), err);
  if (iserr(err)) return peret("SSRSMV");
  // The integer 1 is stored as the bits 0x00000001, not as 1.0f, so a reader must cast back the
  // same way.
  for (int j = 0; j < n; ++j) sv.stmval(sv.used + 1 + j) = std::bit_cast<float>(ints[std::size_t(j)]);
  // The start and the fill mark change only after both calls have succeeded.
  pos(k) = sv.used + 1;
  sv.used += m;
}

}  // namespace engine
