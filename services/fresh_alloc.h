// An allocator whose memory is always fresh and zero: blocks of some size are
// handed out of anonymous mappings once only (zero pages the kernel supplies
// at first touch), small ones come from calloc. Elements made without a
// value are left as the memory holds them rather than written, so a vector
// of n elements made with resize(n) on an empty vector is all zero without a
// pass of its own over the memory; its pages are touched first by whatever
// writes them.
//
// Only elements that lie beyond the capacity are zero: shrinking a vector and
// growing it again inside its capacity keeps the old values. Make the vector
// afresh (an empty vector, then resize) when zeros are wanted.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace services {

// Raw fresh zeroed memory of `bytes` bytes, and its release with the same
// size. Blocks below kFreshMapBytes are calloc'd. Larger ones are laid one
// after another in anonymous mappings of 32 MB or more, on large-page
// boundaries and advised to sit in large pages, so that arrays of every size
// share large pages instead of each ending in small ones; a mapping is given
// back when its last block is. A refusal throws std::bad_alloc.
constexpr std::size_t kFreshMapBytes = std::size_t(16) << 10;
void* fresh_zeroed(std::size_t bytes);
void fresh_release(void* p, std::size_t bytes) noexcept;

// Grows the heap's top by 64 MB at once (its pages are not made present) and
// advises all of it but its first kHeapSmallBytes to sit in large pages, so
// that the many blocks of a run on a large data base (tables, lists of
// records, buffers, work arrays) fault in a large page at a time, a first
// touch of a small page costing more than clearing it, while a run on a
// small data base, which uses little more than those first bytes, clears no
// large page it touches only in part. For the start of a process, with the
// heap kept (freed memory not given back). False, and the advice not given,
// when the heap does not grow by moving the break (another allocator, or a
// break that cannot move) or grows too little to reach past the small pages.
// The pad is kept only where the heap grew by it; a process whose address
// space or data is bounded below 1 GB (16 pads) takes none, and neither
// does a heap that could not grow by it: each later growth would ask the
// pad more as well, so that a run under a tight bound would fail long
// before its arrays filled the space it has.
constexpr std::size_t kHeapSmallBytes = std::size_t(8) << 20;
bool heap_in_large_pages();

// Makes the pages of blocks of fresh_zeroed present, as a write to each
// would, without changing a value, before the work that writes them
// begins. The large pages they lie in are shared among the free cores
// (pieces.h), each whole large page made by one thread: threads that write
// different parts of one fresh large page at once would each have the
// kernel clear a large page of its own, all but one in vain. Blocks under
// kFreshMapBytes are left to their first touch, and so is everything while
// the blocks lie in fewer than kPresentLeast large pages. A system that
// cannot make pages present ahead leaves them all to their first touch, and
// so does a run asked to stop from outside (stop_signals.h): each thread looks
// for the stop between requests of a few large pages and leaves the rest,
// so that the stop is met at the next safe point without waiting for the
// pages of every array.
struct Block {
  const void* p = nullptr;
  std::size_t bytes = 0;
};
constexpr std::size_t kPresentLeast = 4;
void make_present(const std::vector<Block>& blocks);
// For tests: a routine called on the working thread after each request of
// pages that make_present makes (null, the start, for none), so that a test
// can ask for a stop while the pages are being made. The programs set none.
void set_present_request_hook(void (*hook)());

template <class T>
struct FreshAlloc {
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                "fresh zero memory stands for zero values only for plain elements");
  using value_type = T;
  // The allocator calls of the standard containers: memory comes zeroed from
  // fresh_zeroed and goes back to fresh_release.
  FreshAlloc() noexcept = default;
  template <class U>
  FreshAlloc(const FreshAlloc<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(fresh_zeroed(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { fresh_release(p, n * sizeof(T)); }

  // No value: the element keeps what the memory holds (zero when fresh).
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  // With values: the element is built from them as usual.
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }

  // Every instance draws on the same memory, so any one frees what another gave.
  template <class U>
  bool operator==(const FreshAlloc<U>&) const noexcept {
    return true;
  }
};

// n elements of zero, or n copies of value; a value whose bytes are all zero
// costs no pass over the memory (a negative zero is written like any other).
template <class T>
std::vector<T, FreshAlloc<T>> fresh_array(std::size_t n, const T& value) {
  std::vector<T, FreshAlloc<T>> v;
  const T zero{};
  if (std::memcmp(&value, &zero, sizeof(T)) == 0) {
    v.resize(n);
  } else {
    v.assign(n, value);
  }
  return v;
}

}  // namespace services
