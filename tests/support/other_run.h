// Another run of these programs, for tests of the locks runs take on their
// files: one holding a file's lock in a process of its own, and one acting
// at the hold points of this process (the file layer's hold,
// services/fio.h), as if it ran just then between two steps of this one.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "services/fio.h"

namespace krtest {

// Another run, in a process of its own, holding the lock of a file it made
// while it lives.
class OtherRun {
 public:
  explicit OtherRun(const std::string& name) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release_[1]);
      const int fd = ::open(name.c_str(), O_RDONLY);
      const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
      (void)!write(ready[1], &held, 1);
      char c;
      (void)!read(release_[0], &c, 1);
      _exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char c = 'n';
    holds_ = read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
  }
  OtherRun(const OtherRun&) = delete;
  OtherRun& operator=(const OtherRun&) = delete;
  ~OtherRun() {
    ::close(release_[1]);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool holds() const { return holds_; }

 private:
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool holds_ = false;
};

// Whether another process could take the lock of the file now.
inline bool free_for_others(const std::string& name) { return OtherRun(name).holds(); }

// At each hold point of the kind met, act is given how many such points
// have been met (and the file's name). Gone when the object goes.
struct OtherRunAt {
  static inline std::string point;
  static inline std::function<void(int, std::string_view)> act;
  static inline int met = 0;
  OtherRunAt(std::string p, std::function<void(int, std::string_view)> a) {
    point = std::move(p);
    act = std::move(a);
    met = 0;
    services::fio::set_hold_hook(&hook);
  }
  OtherRunAt(const OtherRunAt&) = delete;
  OtherRunAt& operator=(const OtherRunAt&) = delete;
  ~OtherRunAt() {
    services::fio::set_hold_hook(nullptr);
    act = nullptr;
  }
  static void hook(std::string_view p, std::string_view name) {
    if (p == point) act(++met, name);
  }
};

}  // namespace krtest
