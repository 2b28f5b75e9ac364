// A folder that no file can be made in, for a test run as root (whom
// permission bits do not stop).
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <string>

namespace modeltest {

// Mounts a read-only view of the folder source on the empty folder target,
// in a mount namespace of this process where one can be had, so that the
// view goes with the process however it ends. False, with nothing left
// mounted, when it cannot be had; the caller unmounts target (umount2 with
// MNT_DETACH) when done.
inline bool read_only_view(const std::string& source, const std::string& target) {
  [[maybe_unused]] static const bool own =
      ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  if (::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) return true;
  ::umount2(target.c_str(), MNT_DETACH);
  return false;
}

}  // namespace modeltest
