#include "services/fresh_alloc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace services {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

std::size_t page_size() {
  static const std::size_t page = [] {
    const long p = sysconf(_SC_PAGESIZE);
    return p > 0 ? std::size_t(p) : std::size_t(4096);
  }();
  return page;
}

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

void* fresh_zeroed(std::size_t bytes) {
  if (bytes < kFreshMapBytes) {
    void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  const std::size_t len = round_up(bytes, page_size());
  if (len < kLargePage) {
    void* p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
  // A block of a large page or more starts on a large-page boundary, so that
  // the kernel can back all of it with large pages: map a large page more and
  // give back the ends. The pages are not made present here; the first write
  // of each faults it in.
  if (len > SIZE_MAX - kLargePage) throw std::bad_alloc();
  void* m = mmap(nullptr, len + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m);
  const std::uintptr_t start = round_up(base, kLargePage);
  if (start > base) munmap(m, start - base);
  const std::uintptr_t end = start + len, top = base + len + kLargePage;
  if (top > end) munmap(reinterpret_cast<void*>(end), top - end);
  // A hint: a system without large pages keeps small ones.
  madvise(reinterpret_cast<void*>(start), len, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

void fresh_release(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes < kFreshMapBytes) {
    std::free(p);
    return;
  }
  munmap(p, round_up(bytes, page_size()));
}

}  // namespace services
