// Stops asked for from outside: the signal only marks the run, the check at
// a safe point turns the mark into the run's error once, and from then on a
// further stop signal has its default action again; a stop signal ignored
// when the handling is set up stays ignored.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "kr_test.h"
#include "services/settings.h"
#include "services/stop_signals.h"

namespace {

using krtest::has;

// The handling of sig as the process has it now.
void (*disposition(int sig))(int) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

class StopSignals : public krtest::RunTest {
 protected:
  void TearDown() override {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_DFL);
    krtest::RunTest::TearDown();
  }
};

TEST_F(StopSignals, EachSignalEndsTheRunAtTheNextCheckWithItsName) {
  struct Case {
    int sig;
    const char* err;
  };
  const Case cases[] = {{SIGINT, "E-Interrupted by signal SIGINT"},
                        {SIGTERM, "E-Interrupted by signal SIGTERM"},
                        {SIGHUP, "E-Interrupted by signal SIGHUP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    services::catch_stop_signals();
    std::string err;
    // Nothing asked: the check leaves everything as it was.
    EXPECT_EQ(krtest::capture([&] { services::stop_check("M00002", err); }), "");
    EXPECT_EQ(err, "");
    ASSERT_EQ(std::raise(c.sig), 0);  // marks the run, nothing more
    EXPECT_EQ(services::stop_signal(), c.sig);
    const std::string out = krtest::capture([&] { services::stop_check("M00002", err); });
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(has(out, std::string("%% This run has been interrupted by signal ") + (c.err + 24) + ".")) << out;
    EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: M00002)\n   (" + std::string(c.err) + ")")) << out;
    // A later check (another routine's own error text) fails again, without
    // the note; an error already on its way is left as it is.
    std::string again, earlier = "E-Earlier";
    const std::string out2 = krtest::capture([&] {
      services::stop_check("", again);
      services::stop_check("RD7RM ", earlier);
    });
    EXPECT_EQ(again, c.err);
    EXPECT_EQ(earlier, "E-Earlier");
    EXPECT_FALSE(has(out2, "interrupted")) << out2;
    EXPECT_FALSE(has(out2, "ERROR RETURN")) << out2;
    services::reset_stop_signal();
  }
}

// Until the run has seen the stop, more stop signals (the same one again,
// or another) change nothing: the run still ends through its error path,
// with the first signal's name. Once it has seen the stop, a further one has
// its default action.
TEST_F(StopSignals, FurtherStopSignalsWaitForTheRunToSeeTheFirst) {
  services::catch_stop_signals();
  EXPECT_EQ(disposition(SIGPIPE), SIG_IGN);
  EXPECT_EQ(disposition(SIGXFSZ), SIG_IGN);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) EXPECT_NE(disposition(sig), SIG_DFL) << sig;
  ASSERT_EQ(std::raise(SIGHUP), 0);
  for (int sig : {SIGHUP, SIGINT, SIGHUP}) {
    EXPECT_NE(disposition(sig), SIG_DFL) << sig;
    ASSERT_EQ(std::raise(sig), 0);  // the process goes on
  }
  EXPECT_EQ(services::stop_signal(), SIGHUP);
  std::string err;
  krtest::capture([&] { services::stop_check("KRINC2", err); });
  EXPECT_EQ(err, "E-Interrupted by signal SIGHUP");
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) EXPECT_EQ(disposition(sig), SIG_DFL) << sig;
  // A second stop signal now ends the process as that signal does.
  EXPECT_EXIT(std::raise(SIGTERM), ::testing::KilledBySignal(SIGTERM), "");
}

// A stop signal the process was started with ignored (nohup: SIGHUP; a
// background job of a shell without job control: SIGINT) is not meant for
// the run: it stays ignored, also once the run has seen another stop.
TEST_F(StopSignals, ASignalIgnoredAtTheStartStaysIgnored) {
  for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    std::signal(sig, SIG_IGN);
    services::catch_stop_signals();
    EXPECT_EQ(disposition(sig), SIG_IGN);
    ASSERT_EQ(std::raise(sig), 0);
    EXPECT_EQ(services::stop_signal(), 0);
    const int other = sig == SIGTERM ? SIGINT : SIGTERM;
    EXPECT_NE(disposition(other), SIG_IGN);
    ASSERT_EQ(std::raise(other), 0);
    std::string err;
    krtest::capture([&] { services::stop_check("KRINC2", err); });
    EXPECT_EQ(err, other == SIGINT ? "E-Interrupted by signal SIGINT" : "E-Interrupted by signal SIGTERM");
    EXPECT_EQ(disposition(sig), SIG_IGN);
    EXPECT_EQ(disposition(other), SIG_DFL);
    services::reset_stop_signal();
    std::signal(sig, SIG_DFL);
  }
}

// While the end of the run is under way (its stop state), the check is
// silent: the end is not broken off by the stop it is carrying out.
TEST_F(StopSignals, TheEndOfTheRunIsNotInterrupted) {
  services::catch_stop_signals();
  ASSERT_EQ(std::raise(SIGINT), 0);
  services::krsstp(1);
  std::string err;
  EXPECT_EQ(krtest::capture([&] { services::stop_check("KRSTOP", err); }), "");
  EXPECT_EQ(err, "");
  services::krsstp(0);
  services::reset_stop_signal();
  EXPECT_EQ(services::stop_signal(), 0);
  krtest::capture([&] { services::stop_check("KRSTOP", err); });
  EXPECT_EQ(err, "");
}

}  // namespace
