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
}

memcap_t memcap;

std::int64_t memory_limit() {
  if (memcap.limit_bytes > 0) return memcap.limit_bytes;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return INT64_MAX;
  return std::int64_t(pages) * std::int64_t(page);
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
