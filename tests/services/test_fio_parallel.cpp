// Large reads shared with helper threads: every byte read is the file's
// byte at its place, whatever the number of helpers and the end of the
// file; a read running past the end of the file fails as a one-thread read
// does.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "kr_test.h"
#include "services/fio.h"
#include "services/fio_parallel.h"
#include "services/pieces.h"

namespace fio = services::fio;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = (unsigned char)((i * 131u + (i >> 8) * 7u + (i >> 17)) & 0xffu);
  return b;
}

class FioParallel : public testing::Test {
 protected:
  krtest::TempDir dir;
  int fd = -1;
  Bytes file;

  // Three helpers whatever the machine's load.
  void SetUp() override { services::share_setup(3, services::kShareElements); }
  void make(std::size_t n) {
    file = pattern(n);
    krtest::write_file("f.bin", std::string(file.begin(), file.end()));
    fd = ::open("f.bin", O_RDONLY);
    ASSERT_GE(fd, 0);
  }
  void TearDown() override {
    if (fd >= 0) ::close(fd);
    services::share_defaults();
  }
};

}  // namespace

// Scattered pieces of a read of several parts land in place, the bytes
// between them untouched; a read starting inside the file, and one running
// past its end.
TEST_F(FioParallel, PiecesOfALargeReadLandInPlace) {
  make(std::size_t(17) << 20);
  const std::vector<std::size_t> cycle = {7, 70000, 64, 20008, 1, 300001};
  for (std::int64_t start : {std::int64_t(0), std::int64_t(12345)}) {
    Bytes into(file.size() + 100000, 0xee);
    std::vector<iovec> pieces;
    std::vector<std::size_t> place;  // where each piece starts in `into`
    std::size_t total = 0, to = 0;
    for (std::size_t k = 0; total + 400000 < file.size() - std::size_t(start); ++k) {
      const std::size_t n = cycle[k % cycle.size()];
      place.push_back(to);
      pieces.push_back({into.data() + to, n});
      total += n;
      to += n + 3;  // three bytes left between pieces
    }
    const std::vector<iovec> asked = pieces;
    std::int64_t at = start;
    ASSERT_EQ(fio::read_pieces(fd, pieces, at, 3), 0) << start;
    EXPECT_EQ(at, start + std::int64_t(total));
    std::size_t from = std::size_t(start);
    for (std::size_t k = 0; k < asked.size(); ++k) {
      const std::size_t n = asked[k].iov_len;
      ASSERT_TRUE(std::equal(into.begin() + std::int64_t(place[k]), into.begin() + std::int64_t(place[k] + n),
                             file.begin() + std::int64_t(from)))
          << start << " piece " << k;
      ASSERT_EQ(into[place[k] + n], 0xee) << start << " piece " << k;
      from += n;
    }
  }
  Bytes into(file.size() + 10);
  const std::size_t nine = std::size_t(9) << 20;
  std::vector<iovec> past = {{into.data(), nine}, {into.data() + nine, into.size() - nine}};
  std::int64_t at = 0;
  EXPECT_EQ(fio::read_pieces(fd, past, at, 3), fio::kBadRecord);
}

// A system failure of a helper's read is the caller's failure (a descriptor
// open for writing only cannot be read).
TEST_F(FioParallel, AHelpersReadFailureIsReported) {
  make(std::size_t(9) << 20);
  const int wfd = ::open("f.bin", O_WRONLY);
  ASSERT_GE(wfd, 0);
  Bytes into(file.size());
  std::vector<iovec> pieces = {{into.data(), into.size()}};
  std::int64_t at = 0;
  EXPECT_EQ(fio::read_pieces(wfd, pieces, at, 3), EBADF);
  ::close(wfd);
}

// A thread bound to one core has no core to spare for helpers, whatever the
// machine has; unbound again, it counts no more than the machine's cores.
TEST(SpareCores, AreThoseTheProcessMayRunOn) {
  cpu_set_t was;
  ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &was)) ++first;
  ASSERT_LT(first, CPU_SETSIZE);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const std::size_t bound = fio::spare_cores();
  ASSERT_EQ(sched_setaffinity(0, sizeof was, &was), 0);
  EXPECT_EQ(bound, 0u);
  EXPECT_LT(fio::spare_cores(), std::size_t(CPU_COUNT(&was)));
}
