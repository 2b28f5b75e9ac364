#include "services/std_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

namespace services {

namespace {

constexpr const char* kNames[] = {"Standard input", "Standard output", "Standard error"};

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Descriptor fd stayed closed, /dev/null refused with `error`: the reason
// on the first descriptor of those open at the start (`given`) that takes
// it, standard error first, then the end of the program. Standard input
// takes it only when it is a terminal: one open on a file for writing too
// would have the line written over its first bytes.
[[noreturn]] void cannot_make_safe(int fd, int error, const std::array<bool, 3>& given) {
  const std::string line = std::string("E-") + kNames[fd] + " is closed and /dev/null cannot take its place: " +
                           std::strerror(error) + "\n";
  for (int to : {2, 1, 0}) {
    if (!given[std::size_t(to)] || (to == 0 && ::isatty(0) == 0)) continue;
    std::size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = ::write(to, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += std::size_t(n);
    }
    if (done == line.size()) break;
  }
  ::_exit(1);
}

}  // namespace

void open_standard_descriptors() {
  std::array<bool, 3> given{};
  for (int fd = 0; fd <= 2; ++fd) given[std::size_t(fd)] = is_open(fd);
  for (int fd = 0; fd <= 2; ++fd) {
    if (given[std::size_t(fd)]) continue;
    // The lowest free descriptor is `fd` itself: those below it are open.
    int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got >= 0 && got != fd) {
      const int moved = ::dup2(got, fd);
      const int error = errno;
      ::close(got);
      errno = error;
      got = moved;
    }
    if (got < 0) cannot_make_safe(fd, errno, given);
  }
}

}  // namespace services
