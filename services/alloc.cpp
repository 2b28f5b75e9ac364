#include "services/alloc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "services/errors.h"
#include "services/stop_signals.h"

namespace services {

namespace {

// The blocks kept for the exceptions of failed allocations. Each is larger
// than the blocks the C library keeps aside for reuse by their exact size,
// so that one given back serves the exception's request, of any smaller
// size.
constexpr std::size_t kRoomBytes = std::size_t(2) << 10;
constexpr int kRoomBlocks = 4;
std::atomic<void*> room[kRoomBlocks];

void no_memory_for_new() { throw_no_memory(); }

}  // namespace

bool keep_exception_room() {
  for (std::atomic<void*>& r : room) {
    if (r.load() != nullptr) continue;
    void* p = std::malloc(kRoomBytes);
    if (p == nullptr) return false;
    if (void* had = r.exchange(p)) std::free(had);
  }
  std::set_new_handler(no_memory_for_new);
  return true;
}

void give_exception_room() {
  for (std::atomic<void*>& r : room) {
    if (void* p = r.exchange(nullptr)) {
      std::free(p);
      return;
    }
  }
}

void throw_no_memory() {
  give_exception_room();
  throw std::bad_alloc();
}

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

void alloc_failed(int status, std::string_view name, std::string& err, AllocationLines lines) {
  kraerr(status, err, lines);
  peretm(name, err);
}

void free_failed(int status, std::string_view name, std::string& err) {
  krderr(status, err);
  peretm(name, err);
}

void unexpected_action(std::string_view name, std::string& err) { internal_error("E-Unexpected ACTION", name, err); }

}  // namespace services
