#include "services/std_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace services {

void open_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is `fd` itself: those below it are open.
    const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got < 0 || got == fd) continue;
    ::dup2(got, fd);
    ::close(got);
  }
}

}  // namespace services
