#include "services/stop_signals.h"

#include <atomic>
#include <csignal>

#include "services/errors.h"
#include "services/output.h"
#include "services/settings.h"

namespace services {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kStopCount = int(sizeof kStopSignals / sizeof kStopSignals[0]);

// The first stop signal received (0: none). Written only by the handler,
// which may run on any thread of the process, and read by any thread (the
// helpers look at it between pieces of long work).
std::atomic<int> stop_received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only use a lock-free atomic");
// Which of the stop signals the handler catches: not those the process was
// started with ignored.
bool caught[kStopCount] = {};
// Whether the run has seen the stop and written its note.
bool stop_seen = false;

extern "C" void on_stop_signal(int sig) {
  int none = 0;
  stop_received.compare_exchange_strong(none, sig, std::memory_order_relaxed);
}

void set_action(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

bool ignored(int sig) {
  struct sigaction now {};
  return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
  }
  return "?";
}

}  // namespace

void catch_stop_signals() {
  reset_stop_signal();
  set_action(SIGPIPE, SIG_IGN, 0);
  set_action(SIGXFSZ, SIG_IGN, 0);
  // A stop signal the process was started with ignored (a run under nohup,
  // a background job of a shell without job control) is not meant for it:
  // it stays ignored. Without SA_RESTART a terminal read that waits for an
  // answer returns, so the reader can see the stop. The handler stays until
  // the run has seen the stop, so that the same signal again before then
  // (a second Ctrl-C while the run is on its way to a safe point) changes
  // nothing.
  for (int i = 0; i < kStopCount; ++i) {
    caught[i] = !ignored(kStopSignals[i]);
    if (caught[i]) set_action(kStopSignals[i], on_stop_signal, 0);
  }
}

int stop_signal() { return stop_received.load(std::memory_order_relaxed); }

void stop_check(std::string_view name, std::string& err) {
  const int sig = stop_signal();
  if (sig == 0 || iserr(err) || kristp() == 1) return;
  if (!stop_seen) {
    stop_seen = true;
    // The run is ending now: any further stop signal it catches ends it at
    // once.
    for (int i = 0; i < kStopCount; ++i)
      if (caught[i]) set_action(kStopSignals[i], SIG_DFL, 0);
    krtowe('t', 0, 'x', "");
    krtowe('t', 0, 'x', std::string(" %% This run has been interrupted by signal ") + signal_name(sig) + ".");
  }
  seterr(err, std::string("E-Interrupted by signal ") + signal_name(sig));
  if (!name.empty()) peretm(name, err);
}

bool stop_met() { return stop_seen; }

void safe_point(std::string_view name, std::string& err) {
  stop_check(name, err);
  refusal_due(name, err);
}

bool stop_due(std::int64_t done, std::string_view name, std::string& err) {
  if (done <= 0 || done % kStopEvery != 0) return false;
  stop_check(name, err);
  return iserr(err);
}

void reset_stop_signal() {
  stop_received.store(0, std::memory_order_relaxed);
  stop_seen = false;
}

}  // namespace services
