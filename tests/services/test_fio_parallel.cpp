// Large reads shared with helper threads: every byte handed out is the
// file's byte at its place, whatever the number of helpers, the jumps of the
// walk, the chunk boundaries and the end of the file; a read running past
// the end of the file fails as a one-thread read does.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "kr_test.h"
#include "services/fio.h"
#include "services/fio_parallel.h"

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

  void make(std::size_t n) {
    file = pattern(n);
    krtest::write_file("f.bin", std::string(file.begin(), file.end()));
    fd = ::open("f.bin", O_RDONLY);
    ASSERT_GE(fd, 0);
  }
  void TearDown() override {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// A walk of small reads and forward jumps over a file of more chunks than
// the ring holds, with one helper and with three.
TEST_F(FioParallel, WindowsHoldTheFileBytes) {
  constexpr std::int64_t C = std::int64_t(fio::WindowAhead::kChunk);
  make(std::size_t(13 * C + 1234));
  const std::int64_t size = std::int64_t(file.size());
  struct Ask {
    std::int64_t from;
    std::size_t n;
  };
  const std::vector<Ask> walk = {
      {0, 10},          {5, 100},          {C - 3, 8},           // across the first boundary
      {C + 1, 64},      {3 * C + 7, 64},   {4 * C - 1, 2},       // a jump, then across
      {4 * C, 1},       {12 * C + 5, 64},  {13 * C - 10, 4096},  // far past the ring, across
      {size - 5, 64},   {size, 4},                               // the end of the file
  };
  for (std::size_t helpers : {1u, 3u}) {
    fio::WindowAhead ahead(fd, size, helpers);
    ASSERT_TRUE(ahead.started());
    for (const Ask& a : walk) {
      const unsigned char* p = nullptr;
      std::size_t got = 99;
      ASSERT_EQ(ahead.get(a.from, a.n, p, got), 0) << a.from;
      const std::size_t want = std::size_t(std::max<std::int64_t>(0, std::min<std::int64_t>(std::int64_t(a.n), size - a.from)));
      ASSERT_EQ(got, want) << helpers << " " << a.from;
      if (want) {
        EXPECT_EQ(Bytes(p, p + got), Bytes(file.begin() + a.from, file.begin() + a.from + std::int64_t(got)))
            << helpers << " " << a.from;
      }
    }
  }
  // A walk that stops early leaves its helpers to be ended.
  fio::WindowAhead early(fd, size, 3);
  const unsigned char* p = nullptr;
  std::size_t got = 0;
  ASSERT_EQ(early.get(0, 4, p, got), 0);
  EXPECT_EQ(got, 4u);
}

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
  fio::WindowAhead ahead(wfd, std::int64_t(file.size()), 3);
  const unsigned char* p = nullptr;
  std::size_t got = 0;
  EXPECT_EQ(ahead.get(5, 8, p, got), EBADF);
  Bytes into(file.size());
  std::vector<iovec> pieces = {{into.data(), into.size()}};
  std::int64_t at = 0;
  EXPECT_EQ(fio::read_pieces(wfd, pieces, at, 3), EBADF);
  ::close(wfd);
}
