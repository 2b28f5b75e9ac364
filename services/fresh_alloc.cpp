#include "services/fresh_alloc.h"
#include "services/alloc.h"
#include "services/pieces.h"
#include "services/stop_signals.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace services {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
// Blocks are laid one after another in regions of at least this size.
constexpr std::size_t kRegionBytes = std::size_t(32) << 20;
constexpr std::uintptr_t kBlockAlign = 64;
// The allocator's own pad at the heap's top, which every growth of the heap
// asks beyond what it needs.
constexpr int kDefaultTopPad = 128 << 10;
// The most large pages made present by one request of make_present. A
// request runs to its end before its thread can take in a signal or look at
// a stop (a few milliseconds for this many pages), so this bounds how long
// a run asked to stop goes on making pages present.
constexpr std::size_t kPresentStep = 4;

// The heap's pad is taken only by a process whose address space and data
// may reach this many pads: under a tighter bound the pad would stand in the
// heap, mostly unused, beside the arrays for which the bound then leaves too
// little room, and each growth of the heap would ask the pad more again.
constexpr std::size_t kPadShare = 16;

// Whether the process's address space or data is bounded (RLIMIT_AS,
// RLIMIT_DATA) below `bytes`.
bool bounded_below(std::size_t bytes) {
  for (const int which : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit r{};
    if (getrlimit(which, &r) == 0 && r.rlim_cur != RLIM_INFINITY && r.rlim_cur < bytes) return true;
  }
  return false;
}

// The tests' routine after each request of make_present.
std::atomic<void (*)()> present_request_hook{nullptr};

std::uintptr_t round_up(std::uintptr_t n, std::uintptr_t to) { return (n + to - 1) / to * to; }
std::uintptr_t round_down(std::uintptr_t n, std::uintptr_t to) { return n / to * to; }

// A region: one anonymous mapping on large-page boundaries, advised to sit in
// large pages, handed out from its start onwards and never handed out twice,
// so that every block is memory nobody has written. It is given back when the
// last of its blocks is.
struct Region {
  std::uintptr_t base = 0;
  std::size_t bytes = 0;
  std::size_t used = 0;
  std::size_t live = 0;
  std::size_t room() const { return bytes - used; }
};

struct Regions {
  std::mutex lock;
  std::vector<Region> all;
  std::size_t current = SIZE_MAX;  // the region new blocks come from
};

// Never destroyed: arrays that live to the end of the process (the storage of
// a program is a global) are given back after static objects are gone.
Regions& regions() {
  static Regions* r = new Regions;
  return *r;
}

// A mapping of `bytes` (a multiple of the large page) starting on a large-page
// boundary: a large page more is mapped and the ends given back. The pages
// are not made present; the first write of each faults it in.
std::uintptr_t map_region(std::size_t bytes) {
  if (bytes > SIZE_MAX - kLargePage) throw std::bad_alloc();
  void* m = mmap(nullptr, bytes + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw_no_memory();
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m);
  const std::uintptr_t start = round_up(base, kLargePage);
  if (start > base) munmap(m, start - base);
  const std::uintptr_t end = start + bytes, top = base + bytes + kLargePage;
  if (top > end) munmap(reinterpret_cast<void*>(end), top - end);
  // A hint: a system without large pages keeps small ones.
  madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
  return start;
}

}  // namespace

bool heap_in_large_pages() {
  constexpr std::size_t kPad = std::size_t(64) << 20, kBlock = std::size_t(64) << 10;
  if (bounded_below(kPadShare * kPad)) return false;
  mallopt(M_TOP_PAD, int(kPad));
  // Blocks are taken (small enough to come from the heap) until one grows it
  // by the pad; the heap then reaches from where that block lies.
  const std::uintptr_t before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  std::vector<void*> taken;
  taken.reserve(64);  // before the blocks, so that they lie one after another
  std::uintptr_t grown_at = 0;
  for (int k = 0; k < 64 && grown_at == 0; ++k) {
    void* p = std::malloc(kBlock);
    if (p == nullptr) break;
    taken.push_back(p);
    if (reinterpret_cast<std::uintptr_t>(sbrk(0)) != before) grown_at = reinterpret_cast<std::uintptr_t>(p);
  }
  const std::uintptr_t first = taken.empty() ? 0 : reinterpret_cast<std::uintptr_t>(taken.front());
  for (void* p : taken) std::free(p);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // The pad stays only where the heap grew by it at its break: where it
  // could not (a bound on the address space, a break that cannot move), each
  // later growth would ask the pad more as well and fail as this one did, or
  // take memory from a mapping of that size.
  if (grown_at == 0 || end - grown_at < kPad) mallopt(M_TOP_PAD, kDefaultTopPad);
  // The blocks taken went back to the heap's top, which now begins where the
  // first of them lay. Its first kHeapSmallBytes stay in small pages: a run
  // on a small data base uses little more, and a large page it touches only
  // in part costs it the clearing of the whole page.
  const std::uintptr_t from = round_up(first + kHeapSmallBytes, kLargePage), to = round_down(end, kLargePage);
  // False when the heap did not grow by its break, or by too little to reach
  // past its small pages.
  if (grown_at == 0 || grown_at >= end || from >= to) return false;
  return madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
}

void* fresh_zeroed(std::size_t bytes) {
  if (bytes < kFreshMapBytes) {
    void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (p == nullptr) throw_no_memory();
    return p;
  }
  if (bytes > SIZE_MAX - kRegionBytes) throw std::bad_alloc();
  const std::size_t need = round_up(bytes, kBlockAlign);
  Regions& r = regions();
  std::lock_guard<std::mutex> hold(r.lock);
  std::size_t k = r.current;
  if (k == SIZE_MAX || r.all[k].room() < need) {
    const std::size_t size = std::max(kRegionBytes, std::size_t(round_up(need, kLargePage)));
    Region g;
    g.bytes = size;
    g.base = map_region(size);
    r.all.push_back(g);
    k = r.all.size() - 1;
  }
  Region& g = r.all[k];
  const std::uintptr_t p = g.base + g.used;
  g.used += need;
  ++g.live;
  // New blocks come from whichever region has the more room left: a block
  // too large for the current region does not end the current region.
  if (r.current == SIZE_MAX || (k != r.current && g.room() > r.all[r.current].room())) r.current = k;
  return reinterpret_cast<void*>(p);
}

void fresh_release(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes < kFreshMapBytes) {
    std::free(p);
    return;
  }
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  Regions& r = regions();
  std::lock_guard<std::mutex> hold(r.lock);
  for (std::size_t k = 0; k < r.all.size(); ++k) {
    Region& g = r.all[k];
    if (a < g.base || a >= g.base + g.used) continue;
    if (--g.live == 0) {
      munmap(reinterpret_cast<void*>(g.base), g.bytes);
      r.all.erase(r.all.begin() + std::ptrdiff_t(k));
      if (r.current == k) r.current = SIZE_MAX;
      else if (r.current != SIZE_MAX && r.current > k) --r.current;
      return;
    }
    // The whole large pages of the block go back to the system now; they are
    // never handed out again.
    const std::uintptr_t b = round_up(a, kLargePage), e = round_down(a + bytes, kLargePage);
    if (e > b) madvise(reinterpret_cast<void*>(b), e - b, MADV_DONTNEED);
    return;
  }
}

void set_present_request_hook(void (*hook)()) { present_request_hook.store(hook, std::memory_order_relaxed); }

void make_present(const std::vector<Block>& blocks) {
#if defined(MADV_POPULATE_WRITE)
  if (stop_signal() != 0) return;
  std::vector<std::uintptr_t> pages;
  try {
    for (const Block& b : blocks) {
      if (b.bytes < kFreshMapBytes) continue;
      const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(b.p);
      for (std::uintptr_t q = round_down(a, kLargePage); q < a + b.bytes; q += kLargePage) pages.push_back(q);
    }
  } catch (const std::bad_alloc&) {
    return;  // the pages come at their first touch
  }
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  if (pages.size() < kPresentLeast) return;
  // Pieces of neighbouring large pages; each run of adjacent pages in a
  // piece is made present kPresentStep pages at a time.
  const std::size_t n = pages.size();
  const std::size_t pieces = std::min(n, std::size_t(share_pieces(long(n * (kLargePage / sizeof(float))))));
  run_each(int(pieces), [&](int k) {
    const std::size_t from = n * std::size_t(k) / pieces, to = n * std::size_t(k + 1) / pieces;
    for (std::size_t i = from; i < to;) {
      // A run asked to stop leaves the rest to their first touch.
      if (stop_signal() != 0) return;
      std::size_t e = i + 1;
      while (e < to && e - i < kPresentStep && pages[e] == pages[e - 1] + kLargePage) ++e;
      // A refusal (no memory now, or pages the system will not make ahead)
      // leaves them to their first touch.
      madvise(reinterpret_cast<void*>(pages[i]), (e - i) * kLargePage, MADV_POPULATE_WRITE);
      if (void (*hook)() = present_request_hook.load(std::memory_order_relaxed)) hook();
      i = e;
    }
  });
#else
  (void)blocks;
#endif
}

}  // namespace services
