#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "kr_test.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/settings.h"

using krtest::capture;
using krtest::lines;

class Errors : public krtest::RunTest {};

TEST_F(Errors, TracebackLines) {
  auto out = lines(capture([] { services::peretm("KRTOG ", "E-Bad thing   "); }));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], "  ");
  EXPECT_EQ(out[1], "   (ERROR RETURN FROM ROUTINE: KRTOG )");
  EXPECT_EQ(out[2], "   (E-Bad thing)");
  EXPECT_EQ(lines(capture([] { services::peretm("KRTOG ", "   "); }))[2], "   ( )");
  EXPECT_EQ(capture([] { services::peret("KRFLATUN"); }), "   (ERROR RETURN FROM ROUTINE: KRFLATUN)\n");
}

TEST_F(Errors, InternalErrorNotice) {
  auto out = lines(capture([] { services::krpger(0); }));
  const std::vector<std::string> want = {
      "  ",
      "   " + std::string(56, '%'),
      "   A fatal error has occurred while running this program.",
      "  This is probably the result of an internal program error.",
      "  Please keep a copy of all relevant files EXACTLY as they",
      "   are now in case they are needed to reproduce the error.",
      "   (Ideally ZIP them into a single ZIP file now.)",
      "   " + std::string(56, '%'),
      "  ",
  };
  EXPECT_EQ(out, want);
}

TEST_F(Errors, CheckCodes) {
  struct Case {
    const char* code;
    const char* want;
  };
  const Case cases[] = {
      {"E 1 110", "E--TYPE: 1  POSITION: 110"},
      {"E 3 520", "E--TYPE: 3  POSITION: 520"},
      {"E", "E"},
      {"E12", "E- TYPE:12"},
      {"E 1", "E- TYPE: 1"},
  };
  for (const Case& c : cases) {
    std::string err;
    services::dcdev(c.code, err);
    EXPECT_EQ(err, c.want) << c.code;
  }
}

TEST_F(Errors, IntegerChecks) {
  std::string err;
  EXPECT_EQ(capture([&] { services::tsteqi(3, 3, "E 1 110", err); }), "");
  EXPECT_EQ(err, "");
  auto out = lines(capture([&] { services::tsteqi(3, 4, "E 1 110", err); }));
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 110");
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "   (ERROR RETURN FROM ROUTINE: TSTEQI)");
  EXPECT_EQ(out[1], "  Two unequal integers should have been equal.");
  EXPECT_EQ(out[2], "   Their values are 3 and 4.");

  err.clear();
  services::tstlei(5, 5, "E 1 120", err);
  EXPECT_EQ(err, "");
  capture([&] { services::tstlei(6, 5, "E 1 120", err); });
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 120");
}

TEST_F(Errors, MisusedCheckCodeWarnsAndCountsEvenWhenEqual) {
  std::string err;
  auto out = lines(capture([&] { services::tsteqi(3, 3, "X 1 110", err); }));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], "  %%WARNING in subroutine 'TSTEQI'");
  EXPECT_EQ(out[1], "   ERRVAL is 'X 1 110'.");
  EXPECT_EQ(err.substr(0, 1), "E");
  int n = 0;
  services::krwrn("hm", n);
  EXPECT_EQ(n, 1);
}

TEST_F(Errors, TextCheckOfUnequalLengths) {
  std::string err;
  capture([&] { services::tsteqc("AB", "AB ", "E 1 110", err); });
  EXPECT_EQ(err, "W-Warning in TSTEQC");
  int n = 0;
  services::krwrn("hm", n);
  EXPECT_EQ(n, 1);
  err.clear();
  capture([&] { services::tsteqc("AB", "AC", "E 2 130", err); });
  EXPECT_EQ(err, "E--TYPE: 2  POSITION: 130");
}

TEST_F(Errors, ParameterCheck) {
  std::string err;
  EXPECT_EQ(capture([&] { services::incpar(10, 10, "MMX", err); }), "");
  auto out = capture([&] { services::incpar(11, 10, "MMX", err); });
  EXPECT_EQ(err, "E-Parameter value problem");
  EXPECT_NE(out.find(" (Parameter problem with 'MMX'.)"), std::string::npos);
  EXPECT_NE(out.find(" (Current value is 10 but should be at least 11.)"), std::string::npos);
}

TEST_F(Errors, Reporters) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> call;
    const char* err;
    const char* line;
  };
  const Case cases[] = {
      {"alloc", [](std::string& e) { services::kraerr(12, e); }, "E-Insufficient memory",
       "  %% Unable to allocate sufficient memory. (IOSTAT value is 12.)"},
      {"dealloc", [](std::string& e) { services::krderr(3, e); }, "E-Deallocation error",
       "  %% Error deallocating memory. (IOSTAT value is 3.)"},
      {"read", [](std::string& e) { services::krrerr(61, 5, e); }, "E-Read error",
       "   **STOP since error during read from unit number 61."},
      {"write", [](std::string& e) { services::krwerr(61, 28, e); }, "E-WRITE ERROR",
       "   ** ERROR during write to unit number 61."},
      {"eof", [](std::string& e) { services::kreofe(61, e); }, "E--END OF FILE DURING READ",
       "     a read statement from unit number 61."},
      {"internal write", [](std::string& e) { services::kriwer(2, e); }, "E-Internal write error",
       "   ** ERROR during internal write."},
      {"endfile", [](std::string& e) { services::krefer(61, 2, e); }, "E-ENDFILE error",
       "   **STOP since error putting ENDFILE record on unit number 61."},
  };
  for (const Case& c : cases) {
    std::string err;
    auto out = lines(capture([&] { c.call(err); }));
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_NE(std::find(out.begin(), out.end(), c.line), out.end()) << c.what;
  }
}

// The status of a failed allocation is reported as one, by itself and by
// the reporters of failed reads and writes (a buffer that could not be had
// is no failure of the file), and any other status is left to the caller
// with nothing written.
TEST_F(Errors, NoMemoryIsReportedAsAFailedAllocation) {
  const std::string allocation = capture([] {
    std::string e;
    services::kraerr(ENOMEM, e);
  });
  ASSERT_NE(allocation.find("  %% Unable to allocate sufficient memory. (IOSTAT value is 12.)"), std::string::npos);
  const std::function<void(std::string&)> reporters[] = {
      [](std::string& e) { services::report_no_memory(ENOMEM, e); },
      [](std::string& e) { services::krrerr(61, ENOMEM, e); },
      [](std::string& e) { services::krwerr(61, ENOMEM, e); },
  };
  for (const auto& report : reporters) {
    // Each report in a run of its own: a run says it once.
    services::forget_allocation_report();
    std::string err;
    EXPECT_EQ(capture([&] { report(err); }), allocation);
    EXPECT_EQ(err, "E-Insufficient memory");
  }
  for (const int status : {0, -1, EIO, ENOSPC, services::fio::kBadRecord}) {
    SCOPED_TRACE(status);
    std::string err;
    bool reported = true;
    EXPECT_EQ(capture([&] { reported = services::report_no_memory(status, err); }), "");
    EXPECT_FALSE(reported);
    EXPECT_EQ(err, "");
  }
}

// Whether a traceback has written the error text of a failed allocation,
// which the end of a run without memory for its own end asks before it
// writes that text itself: only the traceback given the very Error text
// that the allocation report (or the end's setting of it again) set, no
// other text set there since, has. A text that only reads the same has not.
TEST_F(Errors, TheErrorTextOfAFailedAllocationIsWrittenOnlyByItsOwnTraceback) {
  struct Case {
    const char* what;
    std::function<void()> road;
    bool written;
  };
  const Case cases[] = {
      {"reported, its traceback",
       [] {
         std::string err;
         services::kraerr(12, err);
         services::peretm("ALLOC", err);
       },
       true},
      {"reported, its traceback after a caller's line",
       [] {
         std::string err;
         services::kraerr(12, err);
         services::peret("HELPER");
         services::peretm("ALLOC", err);
       },
       true},
      {"reported, then a caller's own text set in its place",
       [] {
         std::string err;
         services::kraerr(12, err);
         services::seterr(err, "E-Read error");
         services::peretm("READER", err);
       },
       false},
      {"reported with a text that is passed over, then another failure's traceback",
       [] {
         std::string passed, err;
         services::kraerr(12, passed);
         services::seterr(err, "E-WRITE ERROR");
         services::peretm("WRITER", err);
       },
       false},
      {"the same words set as any other text",
       [] {
         std::string err;
         services::seterr(err, services::kNoMemoryText);
         services::peretm("OTHER", err);
       },
       false},
      {"set again once the report was said, its traceback",
       [] {
         std::string passed, err;
         services::kraerr(12, passed);
         services::set_no_memory_text(err);
         services::peretm("FXPROG", err);
       },
       true},
      {"reported, its traceback, then forgotten for the next run",
       [] {
         std::string err;
         services::kraerr(12, err);
         services::peretm("ALLOC", err);
         services::forget_allocation_report();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services::forget_allocation_report();
    capture(c.road);
    EXPECT_EQ(services::no_memory_text_written(), c.written);
  }
}

// A run says the report of a failed allocation once, and its text once: a
// later failure (a step of the end of a run that failed for want of memory,
// the making of its log) sets the text alone in its own Error text, the
// first traceback to raise the text writes it, and a later one (the run's
// own, of the run's Error text) writes only its routine's line. The end of
// a run whose error exit broke off before its traceback says the text when
// no traceback has. An Error text given another text keeps it, written.
TEST_F(Errors, AFailedAllocationIsSaidOnceInARun) {
  const std::string report = capture([] {
    std::string e;
    services::kraerr(12, e);
  });
  struct Case {
    const char* what;
    std::function<void()> road;
    std::string want;  // what the road writes after the first report
  };
  std::string run, step;  // the run's Error text and a step's own
  const Case cases[] = {
      {"a second failure, its traceback, then the run's",
       [&] {
         services::kraerr(12, step);
         services::peretm("OPSEQ2", step);
         services::peretm("FXPROG", run);
         services::say_no_memory_text(run);
       },
       "  \n   (ERROR RETURN FROM ROUTINE: OPSEQ2)\n   (E-Insufficient memory)\n"
       "  \n   (ERROR RETURN FROM ROUTINE: FXPROG)\n"},
      {"the run's traceback first, then the second failure's",
       [&] {
         services::peretm("FXPROG", run);
         services::kraerr(12, step);
         services::peretm("OPSEQ2", step);
       },
       "  \n   (ERROR RETURN FROM ROUTINE: FXPROG)\n   (E-Insufficient memory)\n"
       "  \n   (ERROR RETURN FROM ROUTINE: OPSEQ2)\n"},
      {"no traceback: the end says the text, once",
       [&] {
         services::say_no_memory_text(run);
         services::say_no_memory_text(run);
         services::peretm("FXPROG", run);
       },
       "   (E-Insufficient memory)\n  \n   (ERROR RETURN FROM ROUTINE: FXPROG)\n"},
      {"the same words set as any other text are said",
       [&] {
         services::peretm("FXPROG", run);
         services::seterr(step, services::kNoMemoryText);
         services::say_no_memory_text(step);
         services::peretm("OTHER", step);
       },
       "  \n   (ERROR RETURN FROM ROUTINE: FXPROG)\n   (E-Insufficient memory)\n"
       "  \n   (ERROR RETURN FROM ROUTINE: OTHER)\n   (E-Insufficient memory)\n"},
      {"the run's Error text given another text by assignment keeps it",
       [&] {
         services::peretm("FXPROG", run);
         run = "E-Read error";
         services::say_no_memory_text(run);
         services::peretm("READER", run);
       },
       "  \n   (ERROR RETURN FROM ROUTINE: FXPROG)\n   (E-Insufficient memory)\n"
       "  \n   (ERROR RETURN FROM ROUTINE: READER)\n   (E-Read error)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services::forget_allocation_report();
    run.clear();
    step.clear();
    EXPECT_EQ(capture([&] { services::kraerr(12, run); }), report);
    EXPECT_EQ(capture(c.road), c.want);
    if (c.want.find("ROUTINE: OPSEQ2") != std::string::npos) {
      EXPECT_EQ(step, "E-Insufficient memory");
    }
  }
}

// An input found changed meanwhile is reported with the name of the file
// on its unit; any other status of a read or a look is left to the caller,
// with nothing written.
TEST_F(Errors, ChangedInputOnAUnitIsReportedUnderItsName) {
  namespace fio = services::fio;
  krtest::TempDir dir;
  krtest::write_file("in.bin", "bytes");
  fio::OpenSpec spec;
  spec.name = "in.bin";
  spec.status = "old";
  ASSERT_EQ(fio::open(51, spec), 0);
  for (const int status : {0, -1, 5, fio::kBadRecord, fio::kUndersizedRecord}) {
    SCOPED_TRACE(status);
    std::string err;
    bool reported = true;
    EXPECT_EQ(capture([&] { reported = services::report_changed_unit(51, status, err); }), "");
    EXPECT_FALSE(reported);
    EXPECT_EQ(err, "");
  }
  std::string err;
  bool reported = false;
  const auto out = lines(capture([&] { reported = services::report_changed_unit(51, fio::kChangedMeanwhile, err); }));
  EXPECT_TRUE(reported);
  EXPECT_EQ(err, "E-Data file changed during the run");
  EXPECT_EQ(out, (std::vector<std::string>{"  ", "  %% Data file 'in.bin' has been changed or replaced since",
                                           "   this run first opened it: another program has written it meanwhile."}));
  fio::close(51);
}

TEST_F(Errors, WriteErrorSetsTheWriteErrorSetting) {
  // Also a write that found no memory for its buffer: its bytes are lost.
  for (const int status : {28, ENOMEM}) {
    SCOPED_TRACE(status);
    services::krswer(0);
    std::string err;
    capture([&] { services::krwerr(61, status, err); });
    EXPECT_EQ(services::krrun.at(25), 'y');
  }
}

TEST_F(Errors, ConnectionCheck) {
  std::string err;
  int conn = -1;
  auto out = lines(capture([&] { services::krflatun(77, 1, "internal", conn, err); }));
  EXPECT_EQ(conn, 0);
  EXPECT_EQ(err, "E-No file connected to unit");
  EXPECT_EQ(out[1], "  [ %% There is no file connected to unit     77]");
  EXPECT_EQ(out.back(), "   (E-No file connected to unit)");

  // While the run is stopping the line changes and err is left alone.
  err.clear();
  services::krsstp(1);
  out = lines(capture([&] { services::krflatun(77, 1, "internal", conn, err); }));
  EXPECT_EQ(err, "");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], "  [KRFLATUN. %% There is no file connected to unit     77]");
}

TEST_F(Errors, RoutineThatMustNotBeCalled) {
  std::string err;
  auto out = capture([&] { services::krncal("FBXYZ", err); });
  EXPECT_EQ(err, "E-Routine should not be called");
  EXPECT_NE(out.find(" Subroutine 'FBXYZ' should not be called in this setting."), std::string::npos);
  EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRNCAL)"), std::string::npos);
}
