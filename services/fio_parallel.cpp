#include "services/fio_parallel.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "services/fio.h"
#include "services/pieces.h"

namespace services::fio {

namespace {

int system_error_code() { return errno ? errno : EIO; }

int read_pieces_serial(int fd, std::span<iovec> pieces, std::int64_t& at) {
  std::size_t i = 0;
  while (i < pieces.size()) {
    const int cnt = int(std::min<std::size_t>(pieces.size() - i, IOV_MAX));
    const ssize_t r = ::preadv(fd, pieces.data() + i, cnt, off_t(at));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return system_error_code();
    if (r == 0) return kBadRecord;  // the file ends inside the records
    at += r;
    std::size_t done = std::size_t(r);
    while (i < pieces.size() && done >= pieces[i].iov_len) done -= pieces[i++].iov_len;
    if (done > 0) {
      pieces[i].iov_base = static_cast<unsigned char*>(pieces[i].iov_base) + done;
      pieces[i].iov_len -= done;
    }
  }
  return 0;
}

// A read of kShared bytes or more is cut into parts of at least kPart bytes
// (as many as the helper threads of pieces.h take), read at once.
constexpr std::size_t kShared = std::size_t(8) << 20;
constexpr std::size_t kPart = std::size_t(1) << 20;

}  // namespace

std::size_t spare_cores() {
  long cores = long(std::thread::hardware_concurrency());
  // A process bound to some of the cores (a job scheduler's or a
  // container's set of cores) has only those.
  cpu_set_t bound;
  if (sched_getaffinity(0, sizeof bound, &bound) == 0) cores = std::min(cores, long(CPU_COUNT(&bound)));
  if (cores <= 0) return 0;
  // The fourth field of the load line is "running/total".
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  if (f == nullptr) return 0;
  double a = 0, b = 0, c = 0;
  long running = 0, total = 0;
  const int got = std::fscanf(f, "%lf %lf %lf %ld/%ld", &a, &b, &c, &running, &total);
  std::fclose(f);
  if (got != 5 || running < 1) return 0;
  return running >= cores ? 0 : std::size_t(cores - running);
}

int pread_whole(int fd, unsigned char* p, std::size_t n, std::int64_t at, std::size_t& got) {
  got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, p + got, n - got, off_t(at + std::int64_t(got)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return system_error_code();
    if (r == 0) break;
    got += std::size_t(r);
  }
  return 0;
}

int read_pieces(int fd, std::span<iovec> pieces, std::int64_t& at, std::size_t helpers) {
  std::size_t total = 0;
  for (const iovec& v : pieces) total += v.iov_len;
  if (total < kShared) return read_pieces_serial(fd, pieces, at);
  if (helpers == kFreeCores) helpers = spare_cores();
  const std::size_t parts = helpers == 0 ? 1 : std::min(total / kPart, std::size_t(share_pieces(kShareElements)));
  if (parts < 2) return read_pieces_serial(fd, pieces, at);
  struct Part {
    std::span<iovec> pieces;
    std::int64_t at = 0;
    int rc = 0;
  };
  std::vector<Part> part;
  try {
    part.reserve(parts);
  } catch (const std::bad_alloc&) {
    return read_pieces_serial(fd, pieces, at);
  }
  // Consecutive runs of whole pieces of about total / parts bytes each.
  std::size_t from = 0, i = 0, done = 0;
  std::int64_t off = at;
  for (std::size_t k = 1; k <= parts; ++k) {
    const std::size_t until = k == parts ? total : total / parts * k;
    const std::size_t before = done;
    while (i < pieces.size() && done + pieces[i].iov_len <= until) done += pieces[i++].iov_len;
    part.push_back({pieces.subspan(from, i - from), off, 0});
    off += std::int64_t(done - before);
    from = i;
  }
  run_each(int(parts), [&](int k) {
    Part& p = part[std::size_t(k)];
    p.rc = read_pieces_serial(fd, p.pieces, p.at);
  });
  at = off;
  for (const Part& p : part)
    if (p.rc != 0) return p.rc;
  return 0;
}

}  // namespace services::fio
