// Large reads of the unformatted-file layer shared with helper threads.
// Copying a file from the page cache into the program's memory is bound by
// what one core can move; the helpers copy separate parts of the file into
// separate places, and the caller's thread waits for all of them, so the
// result and its failures are those of one thread's reads. The helpers are
// the kept helper threads of pieces.h; where there are none, the caller's
// thread does the work itself. The positioned read of a whole range, which
// the file layer shares, is here too.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace services::fio {

// The cores free for helper threads at this moment: the cores the process
// may run on (the machine's, or those it is bound to) less the threads
// running or ready to run on the machine (the caller among them), from the
// kernel's count; 0 when either is unknown. On a busy machine a helper may
// wait long for a core, and the caller with it, so the large reads below
// take helpers only while cores are free.
std::size_t spare_cores();

// Reads n bytes of the file at `at` into p; got is fewer only at the end
// of the file. 0 or the system's error.
int pread_whole(int fd, unsigned char* p, std::size_t n, std::int64_t at, std::size_t& got);

// Fills the pieces, in order, from the file bytes at `at` on; `at` ends past
// them. 0, the system's error, or kBadRecord when the file ends first. A
// read of several megabytes is cut into consecutive parts read at once by
// the caller and the helper threads, unless `helpers` is 0 or, with
// kFreeCores, spare_cores() gives none when the read is that large (the
// system is not asked for smaller reads).
constexpr std::size_t kFreeCores = SIZE_MAX;
int read_pieces(int fd, std::span<iovec> pieces, std::int64_t& at, std::size_t helpers);

}  // namespace services::fio
