// Fresh zeroed arrays: a zero start value gives zeros without writing them,
// any other start value (a negative zero included) is written everywhere,
// and memory given back and asked for again is zero again, for blocks from
// the heap, single mappings, and mappings of a large page or more.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kr_test.h"
#include "services/alloc.h"
#include "services/fresh_alloc.h"
#include "services/pieces.h"
#include "services/stop_signals.h"

namespace {

using FloatVec = std::vector<float, services::FreshAlloc<float>>;

std::uint32_t bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

bool all_bits(const FloatVec& v, float value) {
  return std::all_of(v.begin(), v.end(), [&](float x) { return bits(x) == bits(value); });
}

// Element counts on each side of the mapping bound and of a large page.
constexpr std::size_t kSizes[] = {
    0,
    1,
    1000,
    services::kFreshMapBytes / sizeof(float) - 1,
    services::kFreshMapBytes / sizeof(float),
    (std::size_t(2) << 20) / sizeof(float) - 3,
    (std::size_t(2) << 20) / sizeof(float),
    (std::size_t(9) << 20) / sizeof(float) + 5,
    (std::size_t(40) << 20) / sizeof(float) + 1,  // more than one region
};

TEST(FreshAlloc, StartValuesAtEverySize) {
  for (std::size_t n : kSizes) {
    for (float value : {0.0f, -0.0f, 2.5f}) {
      const FloatVec v = services::fresh_array(n, value);
      ASSERT_EQ(v.size(), n);
      EXPECT_TRUE(all_bits(v, value)) << n << " elements of " << value;
    }
  }
}

TEST(FreshAlloc, MemoryGivenBackAndAskedForAgainIsZero) {
  for (std::size_t n : kSizes) {
    for (int round = 0; round < 3; ++round) {
      FloatVec v = services::fresh_array(n, 0.0f);
      ASSERT_TRUE(all_bits(v, 0.0f)) << n << " elements, round " << round;
      std::fill(v.begin(), v.end(), 7.0f);
      v = FloatVec();
      // A block of another size in between takes the place of a freed one.
      FloatVec other = services::fresh_array(n / 2 + 1, 3.0f);
      EXPECT_TRUE(all_bits(other, 3.0f));
    }
  }
}

TEST(FreshAlloc, BlocksSharingRegionsNeitherOverlapNorComeBackWritten) {
  // Blocks of many sizes, each filled with its own number; every other one
  // freed and new ones made in between, over several regions.
  std::vector<FloatVec> kept;
  std::vector<float> mark;
  float next = 1.0f;
  for (int round = 0; round < 4; ++round) {
    for (std::size_t k = 0; k < 40; ++k) {
      const std::size_t n = (std::size_t(4) << 10) + k * k * 997 + std::size_t(round) * 131;
      FloatVec v = services::fresh_array(n, 0.0f);
      ASSERT_TRUE(all_bits(v, 0.0f)) << "round " << round << " block " << k;
      std::fill(v.begin(), v.end(), next);
      kept.push_back(std::move(v));
      mark.push_back(next);
      next += 1.0f;
    }
    for (std::size_t k = 0; k < kept.size(); k += 2) {
      kept[k] = FloatVec();
      mark[k] = 0.0f;
    }
  }
  for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_TRUE(all_bits(kept[k], mark[k])) << k;
}

TEST(FreshAlloc, GrowingKeepsTheValuesAndAddsZeros) {
  FloatVec v = services::fresh_array(std::size_t(1000), 1.5f);
  v.resize(services::kFreshMapBytes);  // beyond the capacity: moved into fresh memory
  ASSERT_EQ(v.size(), services::kFreshMapBytes);
  EXPECT_TRUE(std::all_of(v.begin(), v.begin() + 1000, [](float x) { return x == 1.5f; }));
  EXPECT_TRUE(std::all_of(v.begin() + 1000, v.end(), [](float x) { return bits(x) == 0; }));
  FloatVec copy = v;
  EXPECT_EQ(copy, v);
}

// Whether every small page of [p, p + bytes) is in memory.
bool resident(const void* p, std::size_t bytes) {
  const long page = sysconf(_SC_PAGESIZE);
  const auto a = reinterpret_cast<std::uintptr_t>(p) / std::uintptr_t(page) * std::uintptr_t(page);
  const std::size_t n = (reinterpret_cast<std::uintptr_t>(p) + bytes - a + std::size_t(page) - 1) / std::size_t(page);
  std::vector<unsigned char> in(n);
  if (mincore(reinterpret_cast<void*>(a), n * std::size_t(page), in.data()) != 0) return false;
  return std::all_of(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; });
}

// Blocks made present, alone and with the work shared among helpers: every
// value stays as it was (zeros of fresh blocks, values written into others,
// a small block and a block across several large pages among them), and the
// pages of the large blocks are then in memory (looked at before any value
// is read: a read maps untouched pages too), where the system can make
// pages present ahead.
TEST(FreshAlloc, BlocksMadePresentKeepTheirValues) {
  for (int helpers : {0, 3}) {
    services::share_setup(helpers, 1);
    std::vector<FloatVec> v;
    for (std::size_t n : {std::size_t(100), (std::size_t(3) << 20) / sizeof(float) + 7, std::size_t(5000),
                          (std::size_t(9) << 20) / sizeof(float), (std::size_t(1) << 20) / sizeof(float)})
      v.push_back(services::fresh_array(n, 0.0f));
    std::fill(v[1].begin(), v[1].begin() + 1000, 4.5f);
    std::fill(v[2].begin(), v[2].end(), -2.0f);
    std::vector<services::Block> blocks;
    for (const FloatVec& b : v) blocks.push_back({b.data(), b.size() * sizeof(float)});
#if defined(MADV_POPULATE_WRITE)
    // Whether the system makes pages present ahead: asked for the page
    // holding the start of the last block.
    const auto probe = reinterpret_cast<std::uintptr_t>(v[4].data()) / 4096 * 4096;
    const bool can = madvise(reinterpret_cast<void*>(probe), 4096, MADV_POPULATE_WRITE) == 0 || errno != EINVAL;
#else
    const bool can = false;
#endif
    services::make_present(blocks);
    if (can) {
      EXPECT_TRUE(resident(v[3].data(), v[3].size() * sizeof(float))) << helpers;
      EXPECT_TRUE(resident(v[1].data(), v[1].size() * sizeof(float))) << helpers;
    }
    EXPECT_TRUE(all_bits(v[0], 0.0f)) << helpers;
    EXPECT_TRUE(std::all_of(v[1].begin(), v[1].begin() + 1000, [](float x) { return x == 4.5f; })) << helpers;
    EXPECT_TRUE(std::all_of(v[1].begin() + 1000, v[1].end(), [](float x) { return bits(x) == 0; })) << helpers;
    EXPECT_TRUE(all_bits(v[2], -2.0f)) << helpers;
    EXPECT_TRUE(all_bits(v[3], 0.0f)) << helpers;
    EXPECT_TRUE(all_bits(v[4], 0.0f)) << helpers;
  }
  services::share_defaults();
}

// A run asked to stop from outside makes no more pages present: its large
// blocks are left to their first touch, alone and with the work shared, and
// keep their values.
TEST(FreshAlloc, NoPagesMadePresentOnceAStopIsAskedFor) {
  services::catch_stop_signals();
  ASSERT_EQ(std::raise(SIGINT), 0);
  for (int helpers : {0, 3}) {
    services::share_setup(helpers, 1);
    std::vector<FloatVec> v;
    for (int k = 0; k < 3; ++k) v.push_back(services::fresh_array((std::size_t(9) << 20) / sizeof(float), 0.0f));
    std::fill(v[1].begin(), v[1].begin() + 1000, 4.5f);
    std::vector<services::Block> blocks;
    for (const FloatVec& b : v) blocks.push_back({b.data(), b.size() * sizeof(float)});
    services::make_present(blocks);
    // Looked at before any value is read; only the first pages of v[1] were
    // written.
    EXPECT_FALSE(resident(v[0].data(), v[0].size() * sizeof(float))) << helpers;
    EXPECT_FALSE(resident(v[2].data(), v[2].size() * sizeof(float))) << helpers;
    EXPECT_TRUE(all_bits(v[0], 0.0f)) << helpers;
    EXPECT_TRUE(std::all_of(v[1].begin(), v[1].begin() + 1000, [](float x) { return x == 4.5f; })) << helpers;
    EXPECT_TRUE(std::all_of(v[1].begin() + 1000, v[1].end(), [](float x) { return bits(x) == 0; })) << helpers;
  }
  services::share_defaults();
  services::reset_stop_signal();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_DFL);
}

// A stop asked for while the pages are being made, after the first request
// of them: no request follows it, and the blocks keep their values. One
// thread does the work, so that the requests come one after another.
std::atomic<int> present_requests{0};

TEST(FreshAlloc, AStopDuringTheWorkEndsItBeforeTheNextRequest) {
#if !defined(MADV_POPULATE_WRITE)
  GTEST_SKIP() << "pages are not made present ahead on this system";
#else
  services::catch_stop_signals();
  services::share_setup(0, 1);
  std::vector<FloatVec> v;
  for (int k = 0; k < 3; ++k) v.push_back(services::fresh_array((std::size_t(9) << 20) / sizeof(float), 0.0f));
  std::fill(v[1].begin(), v[1].begin() + 1000, 4.5f);
  std::vector<services::Block> blocks;
  for (const FloatVec& b : v) blocks.push_back({b.data(), b.size() * sizeof(float)});
  present_requests = 0;
  services::set_present_request_hook([] {
    if (present_requests.fetch_add(1) == 0) std::raise(SIGINT);
  });
  services::make_present(blocks);
  services::set_present_request_hook(nullptr);
  EXPECT_EQ(present_requests.load(), 1);
  // The first request reaches no further than the first large pages of v[0].
  EXPECT_FALSE(resident(v[2].data(), v[2].size() * sizeof(float)));
  EXPECT_TRUE(all_bits(v[0], 0.0f));
  EXPECT_TRUE(std::all_of(v[1].begin(), v[1].begin() + 1000, [](float x) { return x == 4.5f; }));
  EXPECT_TRUE(std::all_of(v[1].begin() + 1000, v[1].end(), [](float x) { return bits(x) == 0; }));
  EXPECT_TRUE(all_bits(v[2], 0.0f));
  services::share_defaults();
  services::reset_stop_signal();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_DFL);
#endif
}

// A large array of a table is placed in large pages made present ahead,
// but not once a stop has been asked for from outside: its pages are then
// left to their first touch, so that the run meets the stop at its next
// safe point rather than after all of them.
TEST(FreshAlloc, AnArrayPlacedAheadIsLeftToItsFirstTouchOnceAStopIsAskedFor) {
#if !defined(MADV_POPULATE_WRITE)
  GTEST_SKIP() << "pages are not made present ahead on this system";
#else
  const std::size_t n = (std::size_t(24) << 20) / sizeof(int);
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    services::catch_stop_signals();
    if (stop) {
      ASSERT_EQ(std::raise(SIGINT), 0);
    }
    std::vector<int> v;
    services::place_array(v, n);
    ASSERT_GE(v.capacity(), n);
    // The first and last small pages of the room aside (they may share a
    // page with the allocator's own words).
    const char* p = reinterpret_cast<const char*>(v.data()) + 8192;
    const std::size_t bytes = n * sizeof(int) - 16384;
    if (stop) {
      EXPECT_FALSE(resident(p, bytes));
      continue;
    }
    // Where the system makes pages present ahead at all.
    const auto probe = reinterpret_cast<std::uintptr_t>(p) / 4096 * 4096;
    if (madvise(reinterpret_cast<void*>(probe), 4096, MADV_POPULATE_WRITE) == 0 || errno != EINVAL) {
      EXPECT_TRUE(resident(p, bytes));
    }
  }
  services::reset_stop_signal();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_DFL);
#endif
}

TEST(FreshAlloc, AskingForMoreThanCanBeAddressedIsRefused) {
  services::FreshAlloc<float> a;
  EXPECT_THROW((void)a.allocate(std::size_t(-1) / 2), std::bad_alloc);
  EXPECT_THROW((void)a.allocate(std::size_t(1) << 60), std::bad_alloc);
}

// The heap put in large pages past its first bytes: blocks of every size
// are still given, kept apart and given back; the first blocks taken lie in
// small pages, and those past kHeapSmallBytes in memory advised to sit in
// large pages. The checks give their findings as bits of their exit code
// (kNotHere alone when the heap does not grow by its break here).
enum HeapFinding { kBlockValues = 1, kLateNotAdvised = 2, kEarlyAdvised = 4, kNotHere = 8 };
int heap_checks() {
  int found = 0;
  // As the programs set the allocator: blocks below 16 MB from the heap.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  const bool advised_here = services::heap_in_large_pages();
  const std::unique_ptr<char[]> first(new char[100000]);
  std::vector<std::vector<char>> blocks;
  for (std::size_t n : {std::size_t(1), std::size_t(100), std::size_t(70000), std::size_t(3) << 20})
    for (int k = 0; k < 3; ++k) blocks.emplace_back(n, char('a' + k));
  for (std::size_t b = 0; b < blocks.size(); ++b)
    if (!std::all_of(blocks[b].begin(), blocks[b].end(), [&](char c) { return c == char('a' + b % 3); }))
      found |= kBlockValues;
  blocks.clear();
  if (!advised_here) return found != 0 ? found : kNotHere;
  // Blocks enough to pass the small pages and a large page: the last one lies
  // in memory whose mapping shows the advice ("hg" among its flags).
  std::vector<std::unique_ptr<char[]>> small;
  for (std::size_t k = 0; k < (services::kHeapSmallBytes + (std::size_t(4) << 20)) / 1000; ++k)
    small.emplace_back(new char[1000]);
  const auto last = reinterpret_cast<std::uintptr_t>(small.back().get());
  // And one taken well into the small pages, half their bytes after the first.
  auto early = reinterpret_cast<std::uintptr_t>(first.get());
  for (const auto& b : small)
    if (const auto at = reinterpret_cast<std::uintptr_t>(b.get()); at >= early + services::kHeapSmallBytes / 2) {
      early = at;
      break;
    }
  std::FILE* f = std::fopen("/proc/self/smaps", "r");
  if (f == nullptr) return found != 0 ? found : kNotHere;
  char line[512];
  bool inside = false, advised = false, inside_early = false, advised_early = false;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    unsigned long lo = 0, hi = 0;
    if (std::sscanf(line, "%lx-%lx ", &lo, &hi) == 2) {
      inside = last >= lo && last < hi;
      inside_early = early >= lo && early < hi;
    }
    if (std::strncmp(line, "VmFlags:", 8) == 0) {
      if (inside) advised = std::strstr(line, " hg") != nullptr;
      if (inside_early) advised_early = std::strstr(line, " hg") != nullptr;
    }
  }
  std::fclose(f);
  if (!advised) found |= kLateNotAdvised;
  if (advised_early) found |= kEarlyAdvised;
  return found;
}

// The checks run in a process of their own, started afresh, as the programs
// call heap_in_large_pages at their start: in this process the heap is as
// the tests before left it (free blocks that small blocks fill first, so that
// they need not lie one after another from the first), and the allocator's
// settings made here would stay for the tests after.
TEST(FreshAlloc, HeapInLargePagesStillAllocates) {
  const int code = krtest::fresh_process_exit(heap_checks);
  ASSERT_GE(code, 0) << "the checks did not end by themselves";
  if (code == kNotHere) GTEST_SKIP() << "the heap does not grow by its break here";
  EXPECT_EQ(code & kBlockValues, 0) << "a block does not hold its own values";
  EXPECT_EQ(code & kLateNotAdvised, 0) << "a block past the small pages lies in memory not advised to sit in large pages";
  EXPECT_EQ(code & kEarlyAdvised, 0) << "a block among the small pages lies in memory advised to sit in large pages";
}

}  // namespace
