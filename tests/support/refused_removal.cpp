/*
 * Blocks deletion in the way the user id calls for, then confirms that the block took hold before
 * on_ becomes true. The destructor tells the two ways apart by fd_: an open descriptor means the
 * flag, otherwise folder_ names the folder to reopen.
 */
#include "refused_removal.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace krtest {

RefusedRemoval::RefusedRemoval(const std::string& file) {
  if (::geteuid() != 0) {
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    folder_ = parent.empty() ? std::filesystem::path(".").string() : parent.string();
    on_ = ::chmod(folder_.c_str(), 0555) == 0 && ::access(folder_.c_str(), W_OK) != 0;
    return;
  }
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return;
  // Adding to the flags just read keeps the file's other attributes.
  flags |= FS_IMMUTABLE_FL;
  on_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
}

RefusedRemoval::~RefusedRemoval() {
  if (fd_ >= 0) {
    int flags = 0;
    if (on_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd_);
  } else if (!folder_.empty()) {
    ::chmod(folder_.c_str(), 0755);
  }
}

}  // namespace krtest
