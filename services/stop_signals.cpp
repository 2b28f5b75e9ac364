#include "services/stop_signals.h"

#include <csignal>

#include "services/errors.h"
#include "services/output.h"
#include "services/settings.h"

namespace services {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The first stop signal received (0: none). Written only by the handler,
// which may run on any thread of the process.
volatile std::sig_atomic_t stop_received = 0;
// Whether the run has seen the stop and written its note.
bool stop_seen = false;

extern "C" void on_stop_signal(int sig) {
  if (stop_received == 0) stop_received = sig;
}

void set_action(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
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
  // Without SA_RESTART a terminal read that waits for an answer returns,
  // so the reader can see the stop; SA_RESETHAND gives the signal its
  // default action back as it is delivered, so a second one ends the
  // process at once.
  for (int sig : kStopSignals) set_action(sig, on_stop_signal, SA_RESETHAND);
}

int stop_signal() { return stop_received; }

void stop_check(std::string_view name, std::string& err) {
  const int sig = stop_received;
  if (sig == 0 || iserr(err) || kristp() == 1) return;
  if (!stop_seen) {
    stop_seen = true;
    // The run is ending now: any further stop signal ends it at once.
    for (int s : kStopSignals) set_action(s, SIG_DFL, 0);
    krtowe('t', 0, 'x', "");
    krtowe('t', 0, 'x', std::string(" %% This run has been interrupted by signal ") + signal_name(sig) + ".");
  }
  seterr(err, std::string("E-Interrupted by signal ") + signal_name(sig));
  if (!name.empty()) peretm(name, err);
}

void reset_stop_signal() {
  stop_received = 0;
  stop_seen = false;
}

}  // namespace services
