#include "services/fio_parallel.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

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
  const std::size_t parts = total / kPart < 2 ? 1 : std::min({kMostParts, total / kPart, 1 + helpers});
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

WindowAhead::WindowAhead(int fd, std::int64_t size, std::size_t helpers)
    : fd_(fd), size_(size), chunks_((size + std::int64_t(kChunk) - 1) / std::int64_t(kChunk)), slot_(kRing) {
  mem_.reset(new (std::nothrow) unsigned char[kRing * kChunk]);
  if (!mem_) return;
  try {
    helpers_.reserve(helpers);
    for (std::size_t k = 0; k < helpers; ++k) helpers_.emplace_back([this] { help(); });
  } catch (const std::system_error&) {
    // Fewer helpers; with none the caller walks the file itself.
  } catch (const std::bad_alloc&) {
    // The same.
  }
}

WindowAhead::~WindowAhead() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  to_helpers_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void WindowAhead::help() {
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    // A chunk may go into its slot once the walk is past the slot's last
    // chunk and no helper is still reading into it.
    to_helpers_.wait(lock, [this] {
      return stop_ || (next_ < chunks_ && next_ < low_ + std::int64_t(kRing) && !slot_[std::size_t(next_ % kRing)].filling);
    });
    if (stop_) return;
    const std::int64_t chunk = next_++;
    Slot& s = slot_[std::size_t(chunk % kRing)];
    s.filling = true;
    lock.unlock();
    std::size_t got = 0;
    const std::int64_t at = chunk * std::int64_t(kChunk);
    s.rc = pread_whole(fd_, slot_bytes(chunk), std::size_t(std::min<std::int64_t>(std::int64_t(kChunk), size_ - at)), at,
                       got);
    s.got = got;
    s.chunk.store(chunk, std::memory_order_release);
    lock.lock();
    s.filling = false;
    if (next_ < chunks_ && slot_[std::size_t(next_ % kRing)].filling == false) to_helpers_.notify_one();
  }
}

int WindowAhead::wait_for(std::int64_t chunk, const unsigned char*& p, std::size_t& got) {
  // The walk reads far less than the helpers copy, so it waits by spinning:
  // waking a sleeping thread costs more than a chunk takes to read.
  Slot& s = slot_[std::size_t(chunk % kRing)];
  for (int spins = 0; s.chunk.load(std::memory_order_acquire) != chunk; ++spins)
    if (spins >= 64) std::this_thread::yield();
  p = slot_bytes(chunk);
  got = s.got;
  return s.rc;
}

int WindowAhead::get(std::int64_t from, std::size_t n, const unsigned char*& p, std::size_t& got) {
  p = nullptr;
  got = 0;
  if (from >= size_ || n == 0) return 0;
  n = std::size_t(std::min<std::int64_t>(std::int64_t(n), size_ - from));
  const std::int64_t first = from / std::int64_t(kChunk);
  const std::int64_t last = (from + std::int64_t(n) - 1) / std::int64_t(kChunk);
  if (first > low_) {
    {
      std::lock_guard<std::mutex> lock(m_);
      low_ = first;
      if (next_ < first) next_ = first;  // chunks passed over are not read
    }
    to_helpers_.notify_all();
  }
  const unsigned char* a = nullptr;
  std::size_t a_got = 0;
  if (int rc = wait_for(first, a, a_got)) return rc;
  const std::size_t off = std::size_t(from - first * std::int64_t(kChunk));
  if (first == last) {
    p = a + off;
    got = a_got > off ? std::min(n, a_got - off) : 0;
    return 0;
  }
  // The bytes run into the next chunk: both are joined in a buffer of their own.
  const unsigned char* b = nullptr;
  std::size_t b_got = 0;
  if (int rc = wait_for(last, b, b_got)) return rc;
  const std::size_t in_a = a_got > off ? a_got - off : 0;
  try {
    joined_.assign(a + off, a + off + in_a);
    if (in_a == kChunk - off) joined_.insert(joined_.end(), b, b + std::min(b_got, n - in_a));
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  p = joined_.data();
  got = joined_.size();
  return 0;
}

}  // namespace services::fio
