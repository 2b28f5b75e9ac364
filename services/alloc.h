// What every allocate and free procedure has in common (the table modules and
// the work arrays of the header transfer): the action letters, the failure
// reports, the bound on one allocation, and the small helpers that allocate a
// group of arrays all together.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "services/errors.h"
#include "services/fio_faults.h"
#include "services/kr_types.h"
#include "services/run_state.h"

namespace services {

// Room for the exceptions of failed allocations. The C++ runtime allocates
// each exception it throws, and where it cannot (its own store for that is
// missing when the start of the process found no memory for it) it aborts
// the process instead of throwing. A run keeps a few small blocks aside from
// its start: operator new, finding no memory, gives one back and throws
// std::bad_alloc (the handler keep_exception_room installs), and so does
// throw_no_memory, for memory asked of the system another way, so that the
// exception finds room. keep_exception_room takes the blocks not held (it
// serves again to take more once some were given back); false when the
// system refuses one.
bool keep_exception_room();
[[noreturn]] void throw_no_memory();
// One block given back, before an exception is thrown again where the
// runtime allocates its own record of it (one caught on a helper thread,
// thrown again on the run's own).
void give_exception_room();

// Status values handed to the allocation and deallocation reports.
constexpr int kStatNoMemory = 12;  // the allocator could not give the memory
constexpr int kStatBadState = 22;  // allocate of an allocated group, free of a freed one

// The largest number of bytes that one group may take. Requests above it fail
// as an allocation failure before the allocator is asked, so that a size that
// cannot be backed by the machine is reported instead of being paged in.
// 0 means the physical memory of the machine.
struct memcap_t {
  std::int64_t limit_bytes = 0;
  void reset() { services::reset_to_start(*this); }
};
extern memcap_t memcap;
// The limit in force: the set limit, else the machine's physical memory.
std::int64_t memory_limit();

// The extent of an array asked for at size n: n, or 0 when n is negative.
inline std::size_t ext(std::int64_t n) { return n < 0 ? 0 : std::size_t(n); }

// Bytes of n elements of a kind; character elements count their width and
// the bookkeeping of one text.
template <class T>
std::int64_t bytes_of(std::int64_t n) {
  return n < 0 ? 0 : n * std::int64_t(sizeof(T));
}
inline std::int64_t text_bytes(std::int64_t n, int width) {
  return n < 0 ? 0 : n * (std::int64_t(width) + std::int64_t(sizeof(std::string)));
}

// Reports: each writes the message, sets the Error text and the traceback.
// (An internal inconsistency is reported by internal_error of errors.h.)
// An allocation that failed, with the status from the allocator.
void alloc_failed(int status, std::string_view name, std::string& err);
// The same with the report's own lines (kraerr with AllocationLines).
void alloc_failed(int status, std::string_view name, std::string& err, AllocationLines lines);
// A deallocation that failed.
void free_failed(int status, std::string_view name, std::string& err);
// An action letter the procedure does not accept (an internal error).
void unexpected_action(std::string_view name, std::string& err);

// What an action letter asks of a group.
enum class Step { allocate, keep, fail };

// Checks the action letter against the letters the procedure accepts and
// frees the group when the letter says so: "d" on a group that is not
// allocated is a deallocation failure; "?" keeps an allocated group of at
// least n elements; "p" goes on to allocate (an allocated group then fails
// in the allocation step).
template <class Drop>
Step take_action(char action, std::string_view letters, std::int64_t n, bool allocated,
                 std::int64_t current, Drop drop, std::string_view name, std::string& err) {
  if (letters.find(action) == std::string_view::npos) {
    unexpected_action(name, err);
    return Step::fail;
  }
  if (action == 'd') {
    if (!allocated) {
      free_failed(kStatBadState, name, err);
      return Step::fail;
    }
    drop();
  } else if (action == '?') {
    if (allocated && current >= n) return Step::keep;
    if (allocated) drop();
  }
  return Step::allocate;
}

// Makes a group without a report: `make` assigns every array of the group,
// `drop` frees them all. A group above the bound or refused by the allocator
// leaves every array of the group freed and gives false.
template <class Make, class Drop>
bool try_group(std::int64_t bytes, Make make, Drop drop) {
  if (bytes <= memory_limit() && !fio::hit(fio::Op::alloc)) {
    try {
      make();
      return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }
  drop();
  return false;
}

// Allocates a group as try_group does; a failure gives the allocation report.
template <class Make, class Drop>
bool alloc_group(std::int64_t bytes, Make make, Drop drop, std::string_view name, std::string& err) {
  if (try_group(bytes, make, drop)) return true;
  alloc_failed(kStatNoMemory, name, err);
  return false;
}

// The allocation step of every allocate procedure: a group that is still
// allocated cannot be allocated again; otherwise the group is made and marked
// allocated. The caller has recorded the size first.
template <class Make, class Drop>
bool allocate_step(bool& allocated, std::int64_t bytes, Make make, Drop drop, std::string_view name,
                   std::string& err) {
  if (allocated) {
    alloc_failed(kStatBadState, name, err);
    return false;
  }
  if (!alloc_group(bytes, make, drop, name, err)) return false;
  allocated = true;
  return true;
}

// Bytes of one element like `e`; a text counts its width as text_bytes does.
template <class T>
std::int64_t element_bytes(const T&) {
  return std::int64_t(sizeof(T));
}
inline std::int64_t element_bytes(const std::string& e) { return text_bytes(1, int(e.size())); }

// The allocation step of a group of one array: n elements, each `preset`.
// Arrays of several megabytes are asked to sit in large pages where the
// system offers them: a run touches every page of its arrays once, and on
// small pages that first touch costs more than the work done with them.
// Their pages are made present ahead, a few large pages at a time, until a
// stop is asked for from outside (stop_signals.h).
void advise_large_pages(void* p, std::size_t bytes);

// v is given room for n elements; a large v is placed (as above) afresh
// when its room is too small.
template <class T>
void place_array(std::vector<T>& v, std::size_t n) {
  constexpr std::size_t kLarge = std::size_t(4) << 20;
  if (n * sizeof(T) >= kLarge && v.capacity() < n) {
    std::vector<T>().swap(v);
    v.reserve(n);
    advise_large_pages(v.data(), n * sizeof(T));
  }
  v.reserve(n);
}

// v becomes n copies of value; a large v is placed (as above) before it is
// filled.
template <class T>
void fill_array(std::vector<T>& v, std::size_t n, const T& value) {
  place_array(v, n);
  v.assign(n, value);
}

// The allocation step of a group of one array: v becomes n elements, each
// preset, within the memory limit; a failure is reported under name.
template <class T>
bool alloc_one(kr::Vec1<T>& v, bool& allocated, std::int64_t n, const std::type_identity_t<T>& preset,
               std::string_view name, std::string& err) {
  return allocate_step(
      allocated, std::int64_t(ext(n)) * element_bytes(preset), [&] { fill_array(v.raw(), ext(n), preset); },
      [&] {
        v.clear();
        allocated = false;
      },
      name, err);
}

// Fixed-width texts of a table: blank fields of the given width.
inline void blank_texts(kr::Vec1<std::string>& v, std::int64_t n, int width) {
  v.assign(ext(n), std::string(std::size_t(width), ' '));
}

// Frees arrays of a group.
template <class T>
void clear_one(kr::Vec1<T>& v) { v.clear(); }
template <class T>
void clear_one(kr::Arr<T>& a) { a = kr::Arr<T>(); }
template <class... V>
void clear_all(V&... v) { (clear_one(v), ...); }

// A table of n x 7 integers, zero.
inline void assign_n7(kr::Arr<int>& a, std::int64_t n) { a = kr::Arr<int>({long(ext(n)), 7, 1, 1, 1, 1, 1}, 0); }

}  // namespace services
