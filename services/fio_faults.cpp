/*
 * Keeps a running count for each kind of operation and compares it with a plan parsed from the
 * environment. The first call of hit builds that plan, and later calls share its counters. In
 * count mode, building it also registers the exit report, which reads the same counters.
 */
#include "services/fio_faults.h"

#ifdef KR_FAULTS

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace services::fio {
namespace {

// Indexed by the value of Op, so the order must follow the enumerators; Op::del is spelt "delete"
// in KR_FAULT.
constexpr const char* kNames[] = {"open", "read", "write", "flush", "close", "delete", "alloc"};
constexpr int kKinds = int(Op::count_);

struct Plan {
  bool counting = false;
  int kind = -1;      // the kind to fail, or -1
  long target = 0;    // which operation of that kind fails (1-based)
  long done[kKinds] = {};
};

void report();

Plan& plan() {
  static Plan p = [] {
    Plan q;
    const char* v = std::getenv("KR_FAULT");
    if (!v || !*v) return q;
    const std::string s(v);
    if (s == "count") {
      q.counting = true;
      std::atexit(report);
      return q;
    }
    const auto colon = s.find(':');
    if (colon == std::string::npos) return q;
    const std::string kind = s.substr(0, colon);
    for (int k = 0; k < kKinds; ++k)
      if (kind == kNames[k]) q.kind = k;
    q.target = std::strtol(s.c_str() + colon + 1, nullptr, 10);
    // "write:" or "write:x" parses as 0 and so fails nothing.
    if (q.target < 1) q.kind = -1;
    return q;
  }();
  return p;
}

void report() {
  const Plan& p = plan();
  const char* out = std::getenv("KR_FAULT_OUT");
  // A file that cannot be opened sends the counts to standard error.
  std::FILE* f = out && *out ? std::fopen(out, "w") : nullptr;
  for (int k = 0; k < kKinds; ++k) std::fprintf(f ? f : stderr, "%s %ld\n", kNames[k], p.done[k]);
  if (f) std::fclose(f);
}

}  // namespace

bool hit(Op op) {
  Plan& p = plan();
  const int k = int(op);
  const long n = ++p.done[k];
  // With "write:7" the eighth write succeeds again.
  const bool fail = k == p.kind && n == p.target;
  // KR_FAULT_TRACE: where the failed operation was asked for, as return
  // addresses on standard error (resolve them with addr2line).
  if (fail && std::getenv("KR_FAULT_TRACE")) {
    void* frames[24];
    const int depth = backtrace(frames, 24);
    std::fprintf(stderr, "[fault %s:%ld]\n", kNames[k], n);
    // backtrace_symbols_fd bypasses stdio, so the heading is flushed first.
    std::fflush(stderr);
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
  }
  return fail;
}

}  // namespace services::fio

#endif
