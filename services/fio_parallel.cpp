#include "services/fio_parallel.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "services/fio.h"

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

// A read is cut into parts of at least kPart bytes, at most kMostParts of
// them and one more than the helpers allowed, each but the first read by a
// helper thread.
constexpr std::size_t kPart = std::size_t(4) << 20;
constexpr std::size_t kMostParts = 4;

}  // namespace

std::size_t spare_cores() {
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores == 0) return 0;
  // The fourth field of the load line is "running/total".
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  if (f == nullptr) return 0;
  double a = 0, b = 0, c = 0;
  long running = 0, total = 0;
  const int got = std::fscanf(f, "%lf %lf %lf %ld/%ld", &a, &b, &c, &running, &total);
  std::fclose(f);
  if (got != 5 || running < 1) return 0;
  return running >= long(cores) ? 0 : std::size_t(long(cores) - running);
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
  if (total / kPart < 2) return read_pieces_serial(fd, pieces, at);
  if (helpers == kFreeCores) helpers = spare_cores();
  const std::size_t parts = std::min({kMostParts, total / kPart, 1 + helpers});
  if (parts < 2) return read_pieces_serial(fd, pieces, at);
  struct Part {
    std::span<iovec> pieces;
    std::int64_t at = 0;
    int rc = 0;
  };
  // Consecutive runs of whole pieces of about total / parts bytes each.
  std::vector<Part> part;
  std::vector<std::thread> threads;
  try {
    part.reserve(parts);
    threads.reserve(parts - 1);
  } catch (const std::bad_alloc&) {
    return read_pieces_serial(fd, pieces, at);
  }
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
  std::size_t started = 1;
  try {
    for (; started < part.size(); ++started)
      threads.emplace_back([&p = part[started], fd] { p.rc = read_pieces_serial(fd, p.pieces, p.at); });
  } catch (const std::system_error&) {
    // The parts no helper took are read here.
  } catch (const std::bad_alloc&) {
    // The same.
  }
  part[0].rc = read_pieces_serial(fd, part[0].pieces, part[0].at);
  for (std::size_t k = started; k < part.size(); ++k) part[k].rc = read_pieces_serial(fd, part[k].pieces, part[k].at);
  for (std::thread& t : threads) t.join();
  at = off;
  for (const Part& p : part)
    if (p.rc != 0) return p.rc;
  return 0;
}

}  // namespace services::fio
