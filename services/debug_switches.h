// The numbered debug switches of a run (1 to 200), switched on by the
// Command-file statement "debug options = ... ;" and read by the routines
// that have a debug behaviour.
#pragma once

#include <array>

namespace services {

struct krdebug_t {
  static constexpr int kMax = 200;
  std::array<int, kMax + 1> sw{};  // sw[0] unused; 1 means on
  void reset() { sw.fill(0); }
};
extern krdebug_t krdebug;

// 1 when switch n is on; 0 when it is off or n is outside 1..200.
inline int kr_debug_on(int n) { return (n >= 1 && n <= krdebug_t::kMax) ? krdebug.sw[std::size_t(n)] : 0; }
// Sets switch n (1..200) on (on nonzero) or off; other n are ignored.
inline void kr_set_debug(int n, int on) {
  if (n >= 1 && n <= krdebug_t::kMax) krdebug.sw[std::size_t(n)] = on != 0 ? 1 : 0;
}

}  // namespace services
