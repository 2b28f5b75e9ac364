#include "services/alloc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "services/errors.h"
#include "services/stop_signals.h"

namespace services {

void advise_large_pages(void* p, std::size_t bytes) {
  // Only whole large pages inside the block; the advice is a hint, and a
  // system without large pages simply keeps small ones.
  constexpr std::uintptr_t kPage = std::uintptr_t(2) << 20;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kPage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  // The pages are then made present a few large pages a call rather than
  // one trap per page at first touch; a system that cannot leaves them to
  // the first touch, and so does a run asked to stop from outside, which
  // then meets the stop at the next safe point instead of after the pages
  // of the whole array.
  const std::uintptr_t small = std::uintptr_t(sysconf(_SC_PAGESIZE));
  const std::uintptr_t b = (reinterpret_cast<std::uintptr_t>(p) + small - 1) & ~(small - 1);
  const std::uintptr_t e = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(small - 1);
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t kStep = 4 * kPage;
  for (std::uintptr_t q = b; q < e && stop_signal() == 0; q += kStep)
    madvise(reinterpret_cast<void*>(q), std::min(kStep, e - q), MADV_POPULATE_WRITE);
#endif
}

memcap_t memcap;

std::int64_t memory_limit() {
  if (memcap.limit_bytes > 0) return memcap.limit_bytes;
  // The machine's memory, asked of the system once (every allocation is
  // checked against it).
  static const std::int64_t physical = [] {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    return pages <= 0 || page <= 0 ? INT64_MAX : std::int64_t(pages) * std::int64_t(page);
  }();
  return physical;
}

void alloc_failed(int status, std::string_view name, std::string& err) {
  kraerr(status, err);
  peretm(name, err);
}

void free_failed(int status, std::string_view name, std::string& err) {
  krderr(status, err);
  peretm(name, err);
}

void unexpected_action(std::string_view name, std::string& err) { internal_error("E-Unexpected ACTION", name, err); }

}  // namespace services
