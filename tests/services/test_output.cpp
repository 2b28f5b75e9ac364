#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>

#include "kr_test.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/fio.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/units.h"

using krtest::capture;
using krtest::lines;

namespace {
class Output : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  int open_unit(const std::string& name) {
    int unit = 0;
    krtest::open_on_new_unit(unit, name, "replace");
    return unit;
  }
  std::string file(const std::string& name, int unit) {
    services::fio::flush(unit);
    return krtest::read_file(name);
  }
};
}  // namespace

TEST_F(Output, LogSettingRoutesTerminalLines) {
  int log = open_unit("run.log");
  std::string err;
  services::krslog(1, log, 'l', err);
  EXPECT_EQ(capture([] { services::krtowe('t', 0, 'x', "to the log"); }), "");
  services::krslog(1, log, 'b', err);
  EXPECT_EQ(capture([&] { services::krtow('t', 0, 'x', "to both", err); }), " to both\n");
  EXPECT_EQ(file("run.log", log), " to the log\n to both\n");
  EXPECT_EQ(err, "");
}

TEST_F(Output, PlainWriterDestinations) {
  int u = open_unit("u.txt");
  services::krrun.at(19) = 'n';
  EXPECT_EQ(capture([] { services::krtowe('u', 0, 'x', "term"); }), " term\n");
  EXPECT_EQ(capture([&] { services::krtowe('u', u, 'a', "unit   "); }), "");
  EXPECT_EQ(capture([] { services::krtowe('t', 0, 'x', "      "); }), "  \n");
  EXPECT_EQ(capture([] { services::krtowe('t', 0, 'q', "bad kind"); }), "");
  EXPECT_EQ(file("u.txt", u), "unit\n");
}

TEST_F(Output, WidthChecks) {
  int u = open_unit("w.txt");
  struct Case {
    char kind;
    std::size_t len;
    const char* err;
  };
  const Case cases[] = {
      {'x', 79, ""}, {'x', 80, "E - Character string too long"}, {'a', 80, ""}, {'a', 81, "E - Character string too long"},
  };
  for (const Case& c : cases) {
    std::string err;
    capture([&] { services::krtow('f', u, c.kind, std::string(c.len, 'z'), err); });
    EXPECT_EQ(err, c.err) << c.kind << c.len;
  }
  std::string err;
  int w = u;
  services::krunit("w1", w, err);
  capture([&] { services::krtow('f', u, 'a', "z", err); });
  EXPECT_EQ(err, "E - Output line length too short");
}

TEST_F(Output, CheckingWriterRefusesBadLetters) {
  std::string err;
  capture([&] { services::krtow('q', 0, 'x', "l", err); });
  EXPECT_EQ(err, "E-Unexpected ACT");
  err.clear();
  capture([&] { services::krtow('t', 0, 'q', "l", err); });
  EXPECT_EQ(err, "E-Unexpected SPACE");
  err.clear();
  capture([&] { services::krtow('f', 99, 'a', "l", err); });
  EXPECT_EQ(err, "E-No file connected to unit");
}

TEST_F(Output, TextArrayWriter) {
  std::vector<std::string> l = {"one  ", "two", "three"};
  std::string err;
  EXPECT_EQ(capture([&] { services::krtoac('t', 0, l, 2, 2, err); }), " two\n three\n");
  EXPECT_EQ(capture([&] { services::krtoac('t', 0, l, 1, 0, err); }), "");
  EXPECT_EQ(err, "");
  capture([&] { services::krtoac('t', 0, l, 0, 1, err); });
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 120");
  err.clear();
  capture([&] { services::krtoac('t', 0, l, 3, 2, err); });
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 130");
}

TEST_F(Output, PromptSpacing) {
  std::string err;
  EXPECT_EQ(capture([&] { services::krcpmt(err); }), "  \n  \n");
}

// The plain writer never fails, but the first write to a file that the
// system refused is remembered for the end of the run, whether the line went
// to the unit itself or to the log; a unit found closed is no lost write.
TEST_F(Output, PlainWriterRemembersTheFirstLostWrite) {
  // Longer than any stream buffer, so the write reaches the device at once.
  const std::string big(1 << 16, 'x');
  int full = 0;
  krtest::open_on_new_unit(full, "/dev/full", "old");
  const int fine = open_unit("fine.txt");
  struct Case {
    const char* what;
    char dest;
    int unit;
    bool lost;
  };
  const Case cases[] = {
      {"unit refused", 'f', full, true},
      {"log refused", 't', full, true},
      {"unit written", 'f', fine, false},
      {"log written", 't', fine, false},
      {"unit not connected", 'f', 77, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services::reset_krtowe_lost();
    std::string err;
    services::krslog(1, c.unit, 'l', err);
    // A refused log is reported at once, and the second line then goes to
    // the screen.
    capture([&] {
      services::krtowe(c.dest, c.unit, 'a', big);
      services::krtowe(c.dest, c.unit, 'a', big);
    });
    const services::LostWrite lost = services::krtowe_lost();
    EXPECT_EQ(lost.status != 0, c.lost);
    if (c.lost) {
      EXPECT_EQ(lost.unit, full);
      EXPECT_EQ(lost.status, ENOSPC);
    }
  }
}

// A write to the log that the system refuses, by either line writer or by
// the flush of its last lines: the failure is reported where it happens,
// naming the file, and the log goes out of use, so that the report and every
// later line reach the screen (also in the log-only setting), the failed log
// is not written again (not even when a caller puts back the setting it had
// saved), and the failure is reported once.
TEST_F(Output, ARefusedLogWriteTakesTheLogOutOfUse) {
  const std::string big(1 << 16, 'x');
  // Lines of the log's width, until the stream's buffer is written.
  const auto fill = [](std::string& e) {
    for (int i = 0; i < (1 << 12) && e.empty(); ++i) services::krtow('t', 0, 'x', std::string(60, 'y'), e);
  };
  struct Case {
    const char* what;
    char log;
    const char* err;  // the error of the writer that met the failure
    std::function<void(std::string&)> write;
  };
  const Case cases[] = {
      {"checking writer", 'b', "E-WRITE ERROR in KRTOW", fill},
      {"checking writer, log only", 'l', "E-WRITE ERROR in KRTOW", fill},
      {"plain writer", 'b', "", [&](std::string&) { services::krtowe('t', 0, 'a', big); }},
      {"plain writer, log only", 'l', "", [&](std::string&) { services::krtowe('t', 0, 'a', big); }},
      {"flush of the log", 'l', "E-WRITE ERROR", [&](std::string& e) {
         services::krtowe('t', 0, 'x', "held in memory");
         services::flush_log(services::krruni.word(services::kRuniLogUnit), e);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krtest::reset_run_state();
    int full = 0;
    krtest::open_on_new_unit(full, "/dev/full", "old");
    std::string err;
    services::krslog(1, full, c.log, err);
    const std::string report = capture([&] { c.write(err); });
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(krtest::has(report, "** ERROR during write to unit number")) << report;
    EXPECT_TRUE(krtest::has(report, "(Output can no longer be written to log file '/dev/full'.)")) << report;
    EXPECT_EQ(services::krrun.at(services::kRconLog), 'n');
    const services::LogFailure f = services::log_failure();
    EXPECT_EQ(f.unit, full);
    EXPECT_EQ(f.status, ENOSPC);
    EXPECT_TRUE(f.open);

    // The setting a caller saved before the failure, put back.
    services::krslog(1, full, c.log, err);
    err.clear();
    EXPECT_EQ(capture([&] { services::krto("after the failure", err); }), " after the failure\n");
    EXPECT_EQ(capture([&] { services::krtowe('t', 0, 'x', "and its end"); }), " and its end\n");
    EXPECT_EQ(err, "");
    // Its last lines cannot be written out: an error, not reported again.
    EXPECT_EQ(capture([&] { services::flush_log(full, err); }), "");
    EXPECT_EQ(err, "E-WRITE ERROR");
  }
}

// Within a bracket of lines that say what became of a file, the message
// formatter goes on past a line the log refused, and past that only: the
// same error text left by anything else (a failure of the terminal, the
// refusal of an earlier line), or a refusal outside such a bracket, stops
// the message.
TEST_F(Output, OnlyTheLogsRefusalOfTheLineLetsAMessageGoOn) {
  for (bool bracket : {true, false}) {
    SCOPED_TRACE(bracket ? "in a bracket" : "outside");
    krtest::reset_run_state();
    int full = 0;
    krtest::open_on_new_unit(full, "/dev/full", "old");
    std::string err;
    services::krslog(1, full, 'l', err);
    if (bracket) services::begin_fate_lines();
    capture([&] {
      for (int i = 0; i < (1 << 12) && err.empty(); ++i) services::krtow('t', 0, 'x', std::string(60, 'y'), err);
    });
    ASSERT_EQ(err, "E-WRITE ERROR in KRTOW");
    EXPECT_EQ(services::fate_goes_on(err), bracket);
    EXPECT_EQ(err, bracket ? "" : "E-WRITE ERROR in KRTOW");
    // Asked again, or of the same text that this refusal did not leave.
    err = "E-WRITE ERROR in KRTOW";
    EXPECT_FALSE(services::fate_goes_on(err));
    EXPECT_EQ(err, "E-WRITE ERROR in KRTOW");
    std::string end;
    if (bracket) capture([&] { services::end_fate_lines("", end); });
  }
}

// Lines that say what became of a file, written between begin_fate_lines
// and end_fate_lines: to the log alone, they are written out at the end; a
// log that refuses them (at that point, or on a line of theirs) has them
// follow the report of its failure on the screen, once, and the end gives
// the error with the traceback line of the routine named. A log that failed
// before they began is not the failure of these lines.
TEST_F(Output, LinesThatSayWhatBecameOfAFileReachTheScreenWhenTheLogFails) {
  const std::string big(1 << 16, 'x');
  struct Case {
    const char* what;
    const char* log_file;
    char log;
    bool big_line;       // a line of theirs meets the refusal
    bool failed_before;  // the log failed before they began
    bool on_screen;      // the lines reach the screen
    const char* err;
  };
  const Case cases[] = {
      {"log only, refused at the end", "/dev/full", 'l', false, false, true, "E-WRITE ERROR"},
      {"log only, refused on a line", "/dev/full", 'l', true, false, true, "E-WRITE ERROR"},
      {"log only, taken", "fine.log", 'l', false, false, false, ""},
      {"log and screen", "fine.log", 'b', false, false, true, ""},
      {"log failed before", "/dev/full", 'l', false, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krtest::reset_run_state();
    int unit = 0;
    krtest::open_on_new_unit(unit, c.log_file, std::string(c.log_file) == "/dev/full" ? "old" : "replace");
    std::string err;
    services::krslog(1, unit, c.log, err);
    if (c.failed_before) capture([&] { services::log_write_failed(unit, ENOSPC, err); });
    err.clear();
    const std::string out = capture([&] {
      services::begin_fate_lines();
      services::krtowe('t', 0, 'x', "(Existing file 'a.har' has been deleted.)");
      services::begin_fate_lines();
      services::krto("(Retained file 'b.har'.)", err);
      if (c.big_line) services::krtowe('t', 0, 'a', big);
      services::end_fate_lines("INNER", err);
      services::end_fate_lines("TEST", err);
    });
    EXPECT_EQ(err, c.err) << out;
    const std::vector<std::string> l = lines(out);
    const auto first = std::find(l.begin(), l.end(), " (Existing file 'a.har' has been deleted.)");
    EXPECT_EQ(first != l.end(), c.on_screen) << out;
    if (c.on_screen) {
      ASSERT_LT(first + 1, l.end()) << out;
      EXPECT_EQ(first[1], " (Retained file 'b.har'.)") << out;
      EXPECT_EQ(std::count(l.begin(), l.end(), first[0]), 1) << out;
    }
    if (*c.err) {
      const auto report = std::find(l.begin(), l.end(), " (Output can no longer be written to log file '/dev/full'.)");
      EXPECT_LT(report, first) << out;
      EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: TEST)")) << out;
      EXPECT_FALSE(krtest::has(out, "INNER")) << out;
    }
    if (!c.on_screen) {
      // Written out at once.
      EXPECT_EQ(krtest::read_file(c.log_file),
                " (Existing file 'a.har' has been deleted.)\n (Retained file 'b.har'.)\n");
    }
  }
}

namespace {
// Runs f with the terminal on /dev/full (the process's standard output
// given back after, its stream cleared); false when there is no /dev/full.
bool with_full_terminal(const std::function<void()>& f) {
  std::fflush(stdout);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) return false;
  const int saved = ::dup(1);
  ::dup2(full, 1);
  ::close(full);
  f();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  services::fio::forget_terminal_refusal();
  return true;
}
}  // namespace

// A terminal that refuses a write is given up: the line still reaches the
// log, the failure is reported there once with its error; each later line
// goes to the log alone and hands its caller the error again without a
// word (a caller that passed the first over stops at its next line), until
// the run has taken the error; the end then finds the refusal told.
// The refusal is reported once and fails no writer: a message goes on to
// its end in the log, and the run's next step takes the error.
TEST_F(Output, ATerminalThatRefusesALineIsGivenUpAndTheLogKeepsEveryLine) {
  int log = open_unit("run.log");
  std::string err;
  services::krslog(1, log, 'b', err);
  int written = 0;
  std::string next, step, later_step, after_taken;
  bool due = false, due_after_taken = true, told_again = true;
  ASSERT_TRUE(with_full_terminal([&] {
    // Enough lines for the stream to write out its buffer.
    while (!services::terminal_given_up() && written < (1 << 14)) {
      services::krtow('t', 0, 'x', "line " + std::to_string(++written), err);
    }
    services::krtow('t', 0, 'x', "next", next);
    due = services::refusal_due("STEP  ", step);
    std::string held = "E-Own failure";
    services::refusal_due("STEP  ", held);
    EXPECT_EQ(held, "E-Own failure");
    services::terminal_refusal_taken();
    due_after_taken = services::refusal_due("STEP  ", later_step);
    services::krtow('t', 0, 'x', "after", after_taken);
    std::string end;
    told_again = services::tell_terminal_refusal(end);
  }));
  EXPECT_EQ(err, "");
  EXPECT_EQ(next, "");
  EXPECT_TRUE(due);
  EXPECT_EQ(step, "E-WRITE ERROR in KRTOW");
  EXPECT_FALSE(due_after_taken);
  EXPECT_EQ(later_step, "");
  EXPECT_EQ(after_taken, "");
  EXPECT_FALSE(told_again);
  EXPECT_TRUE(services::terminal_given_up());
  const std::vector<std::string> l = lines(file("run.log", log));
  // Every line, the refused one among them, then the report once.
  ASSERT_GT(l.size(), std::size_t(written));
  for (int i = 1; i <= written; ++i) EXPECT_EQ(l[std::size_t(i - 1)], " line " + std::to_string(i));
  EXPECT_EQ(l[std::size_t(written)], "   **ERROR during write to unit *");
  EXPECT_EQ(std::count(l.begin(), l.end(), "   **ERROR during write to unit *"), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), "   (E-WRITE ERROR in KRTOW)"), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), "      (IOSTAT value is           28.)"), 1);
  const std::vector<std::string> last(l.end() - 3, l.end());
  EXPECT_EQ(last, (std::vector<std::string>{" next", "   (ERROR RETURN FROM ROUTINE: STEP  )", " after"}));
}

// A message of several lines on one Error text, its first line refused:
// no fatal stop, every line in the log, the text untouched.
TEST_F(Output, AMessageWhoseLineTheTerminalRefusedGoesOnToItsEnd) {
  int log = open_unit("run.log");
  std::string err;
  services::krslog(1, log, 'b', err);
  std::string text;
  int tried = 0;
  ASSERT_TRUE(with_full_terminal([&] {
    while (!services::terminal_given_up() && tried < (1 << 14)) {
      ++tried;
      services::krto("\\n first of three", text);
      services::krto1(" second %t", "of three", 0, text);
      services::krto2(" third", " %t", "of three", "", 0, 0, text);
    }
  }));
  EXPECT_EQ(text, "");
  const std::vector<std::string> l = lines(file("run.log", log));
  EXPECT_EQ(std::count(l.begin(), l.end(), "  first of three"), tried);
  EXPECT_EQ(std::count(l.begin(), l.end(), "  second of three"), tried);
  EXPECT_EQ(std::count(l.begin(), l.end(), "  third of three"), tried);
  EXPECT_EQ(std::count(l.begin(), l.end(), "   **ERROR during write to unit *"), 1);
}

// A refusal that no checked line met (a line of the plain writer) is
// reported by the end, once.
TEST_F(Output, TheEndReportsARefusalNoCheckedLineMet) {
  int log = open_unit("run.log");
  std::string err;
  services::krslog(1, log, 'b', err);
  bool told = false, again = true;
  std::string end;
  ASSERT_TRUE(with_full_terminal([&] {
    for (int i = 0; i < (1 << 14) && !services::terminal_given_up(); ++i)
      services::krtowe('t', 0, 'x', std::string(60, 'p'));
    told = services::tell_terminal_refusal(end);
    std::string second;
    again = services::tell_terminal_refusal(second);
  }));
  EXPECT_TRUE(told);
  EXPECT_FALSE(again);
  EXPECT_EQ(end, "E-WRITE ERROR in KRTOW");
  const std::string text = file("run.log", log);
  const std::vector<std::string> l = lines(text);
  EXPECT_EQ(std::count(l.begin(), l.end(), "   **ERROR during write to unit *"), 1) << text;
}
