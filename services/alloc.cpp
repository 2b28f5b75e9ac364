#include "services/alloc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "services/errors.h"

namespace services {

void advise_large_pages(void* p, std::size_t bytes) {
  // Only whole large pages inside the block; the advice is a hint, and a
  // system without large pages simply keeps small ones.
  constexpr std::uintptr_t kPage = std::uintptr_t(2) << 20;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kPage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  // The pages are then made present in one call rather than one trap per
  // page at first touch; a system that cannot leaves them to the first touch.
  const std::uintptr_t small = std::uintptr_t(sysconf(_SC_PAGESIZE));
  const std::uintptr_t b = (reinterpret_cast<std::uintptr_t>(p) + small - 1) & ~(small - 1);
  const std::uintptr_t e = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(small - 1);
#ifdef MADV_POPULATE_WRITE
  if (e > b) madvise(reinterpret_cast<void*>(b), e - b, MADV_POPULATE_WRITE);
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
