// Large reads of the unformatted-file layer shared with helper threads.
// Copying a file from the page cache into the program's memory is bound by
// what one core can move; the helpers copy separate parts of the file into
// separate places, and the caller's thread waits for all of them, so the
// result and its failures are those of one thread's reads. Where a helper
// thread cannot be started, the caller's thread does the work itself. The
// positioned read of a whole range, which the file layer shares, is here too.
#pragma once

#include <sys/uio.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace services::fio {

// The cores free for helper threads at this moment: the machine's cores less
// the threads running or ready to run (the caller among them), from the
// kernel's count; 0 when either is unknown. On a busy machine a helper may
// wait long for a core, and the caller with it, so the large reads below
// take helpers only while cores are free.
std::size_t spare_cores();

// Reads n bytes of the file at `at` into p; got is fewer only at the end
// of the file. 0 or the system's error.
int pread_whole(int fd, unsigned char* p, std::size_t n, std::int64_t at, std::size_t& got);

// Fills the pieces, in order, from the file bytes at `at` on; `at` ends past
// them. 0, the system's error, or kBadRecord when the file ends first. A
// read of several megabytes is cut into consecutive parts read at once, by
// the caller and up to `helpers` helper threads.
int read_pieces(int fd, std::span<iovec> pieces, std::int64_t& at, std::size_t helpers);

// A forward walk over a file in windows: helper threads read the file's
// chunks ahead of the walk into a ring of buffers, and `get` hands out the
// bytes asked for from there. The walk may jump forward; chunks it passes
// over unread are not read unless a helper had already started them.
class WindowAhead {
 public:
  static constexpr std::size_t kChunk = std::size_t(256) << 10;
  static constexpr std::size_t kRing = 8;

  // Starts `helpers` threads on the file of this descriptor and size;
  // started() is false when none could be started or the memory is lacking.
  WindowAhead(int fd, std::int64_t size, std::size_t helpers);
  ~WindowAhead();
  WindowAhead(const WindowAhead&) = delete;
  WindowAhead& operator=(const WindowAhead&) = delete;
  bool started() const { return !helpers_.empty(); }

  // The bytes [from, from + n), fewer at the end of the file: p points at
  // them until the next call, got tells how many. `from` never goes below
  // that of an earlier call, and n is at most kChunk. 0 or the system's
  // error of a read.
  int get(std::int64_t from, std::size_t n, const unsigned char*& p, std::size_t& got);

 private:
  struct Slot {
    bool filling = false;                   // a helper reads into it (under m_)
    std::atomic<std::int64_t> chunk{-1};    // the chunk it holds once read
    int rc = 0;
    std::size_t got = 0;
  };
  void help();
  unsigned char* slot_bytes(std::int64_t chunk) { return mem_.get() + std::size_t(chunk % kRing) * kChunk; }
  // Waits until the chunk is read; 0 or its read's error, with its bytes.
  int wait_for(std::int64_t chunk, const unsigned char*& p, std::size_t& got);

  int fd_;
  std::int64_t size_, chunks_;
  std::unique_ptr<unsigned char[]> mem_;
  std::vector<Slot> slot_;
  std::mutex m_;
  std::condition_variable to_helpers_;
  std::int64_t next_ = 0;  // the next chunk a helper takes
  std::int64_t low_ = 0;   // the lowest chunk the walk may still ask for
  bool stop_ = false;
  std::vector<std::thread> helpers_;
  std::vector<unsigned char> joined_;  // bytes that run across two chunks
};

}  // namespace services::fio
