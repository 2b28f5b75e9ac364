// A file whose removal the system refuses, for the tests of what a run does
// with a file it cannot delete: as root, the file is made immutable; for
// another user, the folder it stands in (a folder of the test's own) is made
// read-only. Undone when the object goes out of scope.
#pragma once

#include <string>

namespace krtest {

class RefusedRemoval {
 public:
  explicit RefusedRemoval(const std::string& file);
  ~RefusedRemoval();
  RefusedRemoval(const RefusedRemoval&) = delete;
  RefusedRemoval& operator=(const RefusedRemoval&) = delete;
  // Whether the system now refuses to remove the file (false where it
  // offers neither way, a file system without the immutable flag say).
  bool on() const { return on_; }

 private:
  std::string folder_;
  int fd_ = -1;  // the immutable file, as root
  bool on_ = false;
};

}  // namespace krtest
