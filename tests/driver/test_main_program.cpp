// The main program run as a real process: a small model program on the
// driver, copied into a temporary directory beside the Auxiliary files the
// run-files writer makes for it, with its Command file and data files.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kr_test.h"
#include "model_run.h"

namespace {

using drvtest::has_flat;
using drvtest::has_line;
using drvtest::Outcome;
using drvtest::tail;

using drvtest::kOk;
using drvtest::kFail;
const char* const kRetainedOut = " (%%Information. Retained (possibly incomplete) file 'out.har'.)";

using MainProgram = drvtest::ModelRun;

const char* const kCmf =
    "file INPUT = in.har ;\n"
    "file OUTPUT = out.har ;\n"
    "log file = run.log ;\n";

}  // namespace

// The whole road of a run without passes: start-up, Command file,
// Auxiliary files, banner and actions, Display and data files, the end.
TEST_F(MainProgram, CleanRunEndsWithoutError) {
  Outcome r = run_cmf(kCmf);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(tail(r.lines, 4), (std::vector<std::string>{"  ", kOk, "  ", " (Output has also been written to log file 'run.log'.)"}))
      << r.out;
  for (const char* line : {" <drvtest 14-DEC-2026 (a FENRO-generated program)>", " file INPUT = in.har ;",
                           " ++++++++++++++++++++++++++++++++++++++++++++++++++",
                           "  This program was written by the KORIMAT program FENRO", "  'small.inf'",
                           "  This run of the FENRO-generated program", "      o can produce 1 DISPLAYs",
                           "      o can carry out 2 WRITEs", "  (Data file with logical name 'INPUT')",
                           "  (Data file with logical name 'OUTPUT')", " (Opened new file 'run.dis'.)"})
    EXPECT_TRUE(has_line(r.lines, line)) << line << "\n" << r.out;
  EXPECT_FALSE(has_line(r.lines, "   (ERROR RETURN FROM ROUTINE: FXPROG)"));
  EXPECT_TRUE(std::filesystem::exists("run.dis"));
  EXPECT_TRUE(std::filesystem::exists("out.har"));
  EXPECT_FALSE(has_line(r.lines, kRetainedOut)) << r.out;
  // The log file holds the run from its banner to its verdict.
  const std::vector<std::string> log = krtest::lines(krtest::read_file("run.log"));
  ASSERT_GT(log.size(), 10u) << krtest::read_file("run.log");
  EXPECT_TRUE(has_line(log, "  <drvtest 14-DEC-2026 (a FENRO-generated program)>"));
  EXPECT_TRUE(has_line(log, "      o can carry out 2 WRITEs"));
  EXPECT_TRUE(has_line(log, kOk));
  EXPECT_TRUE(std::regex_match(log.back(), std::regex("  This run ended at .*")));
  // The temporary log is gone, and so is the element file.
  EXPECT_EQ(drvtest::files_in(temp), 0u);
  EXPECT_FALSE(std::filesystem::exists("run.el2"));
}

// The program options of the command line: each refusal with its own text,
// the traceback of the main program and exit code 1; accepted words with
// their messages.
TEST_F(MainProgram, CommandLineOptions) {
  struct Case {
    std::vector<std::string> words;
    std::string error;    // empty: accepted
    std::string message;  // a line the run writes (empty: none looked for)
  };
  const Case cases[] = {
      {{"-SI=2"}, "", ""},
      {{"-si=0"}, "E-si string not a positive integer", ""},
      {{"-si"}, "E-si string not a positive integer", ""},
      {{"-si=x"}, "E-si string not a positive integer", ""},
      {{"-deb=0"}, "E-\"-deb=\" value out of range", ""},
      {{"-deb=201"}, "E-\"-deb=\" value out of range", ""},
      {{"-deb=x"}, "E-deb string not a positive integer", ""},
      {{"-deb=200"}, "", " [DEBG(200) set (from command line)]"},
      {{"-csifludexsi=3"}, "", "  [CSIFLUDEXSI set to 3 (command line)]"},
      {{"-csiflud=3,4"}, "", "  [CSIFLUD set to KSINT=3, KMSTSL=4 (command line)]"},
      {{"-csiflud=3"}, "E-Expect two integers after \"-csiflud=\"", ""},
      {{"-csiflud=3,4,5"}, "E-Expect two integers after \"-csiflud=\"", ""},
      {{"-aaflsib=2"}, "E-Unexpected AAFLSI word:aaflsib", ""},
      {{"-aaflsi"}, "E-aaflsi string not a positive integer", ""},
      {{"-ap=x"}, "E-ap string not a positive integer", ""},
      {{"-tr", "-m28"}, "E-Cannot LU decomp tranpose if using MA28",
       "  %% Sorry. You cannot LU decompose the tranpose of the LHS Matrix"},
      {{"-xyz=1"}, "E-Unexpected option on command line: xyz", ""},
      {{"stray"}, "E-Found unknown options on command line", ""},
      {{"-nosim", "stray"}, "E-Found unknown options on command line", ""},
      {{"-nosim"}, "", " [Not doing a simulation (command line)]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    Outcome r = run_cmf(kCmf, c.words);
    if (!c.message.empty()) {
      EXPECT_TRUE(has_line(r.lines, c.message)) << r.out;
    }
    if (c.error.empty()) {
      EXPECT_EQ(r.code, 0) << r.out;
      continue;
    }
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has_line(r.lines, "   (ERROR RETURN FROM ROUTINE: FXPROG)")) << r.out;
    EXPECT_TRUE(has_line(r.lines, "   (" + c.error + ")")) << r.out;
    EXPECT_TRUE(has_line(r.lines, kFail)) << r.out;
  }
  // The messages of both switches come before the refusal.
  Outcome both = run_cmf(kCmf, {"-tr", "-m28"});
  EXPECT_TRUE(has_line(both.lines, " [Will LU decompose transpose (command line)]")) << both.out;
  EXPECT_TRUE(has_line(both.lines, " [Will use MA28 (command line)]")) << both.out;

  // Program options without a Command file are refused before any is read.
  Outcome r = run({"-deb=0"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(has_line(r.lines, "   (E-Options on command line allowed only if also have \"-cmf\")")) << r.out;
}

// A model with nothing to do stops once it has said so.
TEST_F(MainProgram, NothingToDo) {
  // The model without its WRITE and DISPLAY statements (and the range
  // check that follows the last of them).
  run_files::AxModel m = axtest::small_model();
  std::erase_if(m.statements, [](const run_files::AxStatement& s) { return s.kind == "wr" || s.kind == "ds"; });
  m.range_checks.clear();
  m.L[run_files::kAxDisplays] = m.L[run_files::kAxWrites] = false;
  write_model(m);
  Outcome r = run_cmf(kCmf);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(has_line(r.lines, "      o can carry out no actions (as yet)")) << r.out;
  // The run stops before every name of the Command file is looked at: the
  // log of its statement is made at the end, before the main program's
  // traceback line.
  const std::vector<std::string> end = {"   (ERROR RETURN FROM ROUTINE: FBCDPD)", "   (E-No actions to carry out)",
                                        " (Opened new file 'run.log'.)", "   (ERROR RETURN FROM ROUTINE: FXPROG)"};
  const auto at = std::search(r.lines.begin(), r.lines.end(), end.begin(), end.end());
  ASSERT_NE(at, r.lines.end()) << r.out;
  EXPECT_EQ(tail(r.lines, 4), (std::vector<std::string>{"  ", kFail, "  ", " (Output has also been written to log file 'run.log'.)"}))
      << r.out;
  // Nothing was created for the outputs.
  EXPECT_FALSE(std::filesystem::exists("out.har"));
}

// An error in the Command file before a log file is chosen: the run names
// the temporary log as the place to see the errors, and that file is still
// there when the user reads the line.
TEST_F(MainProgram, CommandFileErrorKeepsTheLogItNames) {
  Outcome r = run_cmf("file INPUT = in.har ;\nnot a statement ;\n");
  EXPECT_EQ(r.code, 1) << r.out;
  // A long name wraps onto further lines: looked for without blanks.
  std::string flat;
  for (char c : r.out)
    if (c != ' ' && c != '\n') flat += c;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(flat, m, std::regex(R"(\(Toseetheerror\(s\),lookattheLOGfile'([^']*)'\.\))")))
      << r.out;
  const std::string log = m[1].str();
  ASSERT_TRUE(std::filesystem::exists(log)) << log;
  EXPECT_TRUE(krtest::has(krtest::read_file(log), "Unknown keyword 'not'")) << krtest::read_file(log);
  EXPECT_TRUE(has_flat(r.out, "(Output has also been written to log file '" + log + "'.)")) << r.out;
}

// A failure before the file tables are ready: no data file is closed, the
// last step of the non-data files still runs. The log statement is not
// taken yet: the temporary log stays as the run's log, named last.
TEST_F(MainProgram, FailureBeforeTheFileTables) {
  std::filesystem::remove(dir.file("drvtest.axt"));
  Outcome r = run_cmf(kCmf);
  EXPECT_EQ(r.code, 1) << r.out;
  const std::vector<std::string> end = {"   (ERROR RETURN FROM ROUTINE: FXOAXF)", "   (ERROR RETURN FROM ROUTINE: FXPROG)"};
  EXPECT_NE(std::search(r.lines.begin(), r.lines.end(), end.begin(), end.end()), r.lines.end()) << r.out;
  EXPECT_TRUE(has_line(r.lines, "Inputs have been taken from the Command file")) << r.out;
  // No data file was named, so none was opened or closed.
  EXPECT_FALSE(has_line(r.lines, "  (Data file with logical name 'INPUT')")) << r.out;
  const std::string named = " (Output has also been written to log file '" + temp + "/krxx1.log'.)";
  EXPECT_EQ(tail(r.lines, 4), (std::vector<std::string>{"  ", kFail, "  ", named})) << r.out;
  EXPECT_TRUE(krtest::has(krtest::read_file(temp + "/krxx1.log"), "   (ERROR RETURN FROM ROUTINE: FXOAXF)"));
}

// An output must never be a file the run reads or writes otherwise: it is
// refused before anything is opened for writing, and the file is unchanged.
TEST_F(MainProgram, OutputThatIsAFileOfTheRun) {
  const std::string axs = krtest::read_file(dir.file("drvtest.axs"));
  for (const std::string& name : {std::string("drvtest.axs"), dir.file("drvtest.axt"), std::string("run.log")}) {
    SCOPED_TRACE(name);
    std::filesystem::remove("run.log");
    Outcome r = run_cmf("file INPUT = in.har ;\nfile OUTPUT = " + name + " ;\nlog file = run.log ;\n");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has_line(r.lines, "   (E-Data file is same as for another file)")) << r.out;
  }
  EXPECT_EQ(krtest::read_file(dir.file("drvtest.axs")), axs);
  // The Command file itself, closed once it has been read.
  const std::string cmf = "file INPUT = in.har ;\nfile OUTPUT = run.cmf ;\n";
  Outcome r = run_cmf(cmf);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(has_line(r.lines, "   (E-Data file is same as for another file)")) << r.out;
  EXPECT_EQ(krtest::read_file("run.cmf"), cmf);
}

// An allocation of the program's own step refused, thrown up through the
// run to the main program, which no routine of the run has reported: the
// run ends under the main program's traceback line alone, with exit code 1,
// on the terminal and in the log. The allocation report and the system's
// reason are said once, and so is "E-Insufficient memory"; when the report
// was said before (its Error text gone) it is not said again, and an error
// already pending stays the run's error, said once, the report said beside
// it.
TEST_F(MainProgram, AnAllocationRefusedInTheProgramsOwnStepEndsWithTheReportOnce) {
  struct Case {
    const char* how;    // DRVTEST_REFUSED_ALLOC
    const char* error;  // the error text of the run
  };
  const Case cases[] = {
      {"alone", "   (E-Insufficient memory)"},
      {"reported", "   (E-Insufficient memory)"},
      {"pending", "   (E-Failure of the step)"},
  };
  const std::vector<std::string> each_once = {"  %% Unable to allocate sufficient memory. (IOSTAT value is 12.)",
                                              " Cannot allocate memory", "   (ERROR RETURN FROM ROUTINE: FXPROG)"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::filesystem::remove("run.log");
    setenv("DRVTEST_REFUSED_ALLOC", c.how, 1);
    const Outcome r = run_cmf(kCmf);
    unsetenv("DRVTEST_REFUSED_ALLOC");
    EXPECT_EQ(r.code, 1) << r.out;
    // The log's lines stand one blank further in than the terminal's.
    const std::string log = krtest::read_file("run.log");
    for (const auto& [where, lines] : {std::pair{"terminal", r.lines}, std::pair{"log", krtest::lines(log)}}) {
      SCOPED_TRACE(where);
      const auto count = [&](std::string_view l) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& at) {
          const std::size_t from = at.find_first_not_of(' ');
          return from != std::string::npos && std::string_view(at).substr(from) == l.substr(l.find_first_not_of(' '));
        });
      };
      for (const std::string& l : each_once) EXPECT_EQ(count(l), 1) << l << "\n" << r.out << log;
      EXPECT_EQ(count(c.error), 1) << r.out << log;
      if (std::string_view(c.error) != "   (E-Insufficient memory)") {
        EXPECT_EQ(count("   (E-Insufficient memory)"), 0) << r.out;
      }
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return krtest::has(l, "(ERROR RETURN FROM ROUTINE: "); }),
                1)
          << r.out << log;
      EXPECT_EQ(count(kFail), 1) << r.out << log;
    }
    EXPECT_EQ(drvtest::files_in(temp), 0u);
  }
}

namespace {

// The positions of the lines that hold text, in order.
std::vector<std::size_t> where(const std::vector<std::string>& lines, const std::string& text) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) at.push_back(i);
  return at;
}

const char* const kPrelim = "--->  Beginning the preliminary pass (aimed at sets and subsets).";
const char* const kMain = "--->  Beginning the reads, formulas (etc).";
const char* const kMemory = "Total memory used so far for all arrays is approximately";

}  // namespace

// A run without a simulation: the preliminary pass and the main pass, the
// sequencer called once in each, the sizing between them, the outputs
// written and the run ended cleanly.
TEST_F(MainProgram, PreliminaryAndMainPass) {
  Outcome r = run_cmf(kCmf);
  EXPECT_EQ(r.code, 0) << r.out;
  const auto prelim = where(r.lines, kPrelim), main = where(r.lines, kMain), memory = where(r.lines, kMemory);
  ASSERT_EQ(prelim.size(), 1u) << r.out;
  ASSERT_EQ(main.size(), 1u) << r.out;
  ASSERT_EQ(memory.size(), 1u) << r.out;
  EXPECT_LT(prelim[0], memory[0]);
  EXPECT_LT(memory[0], main[0]);
  const auto seq_prelim = where(r.lines, "[drvtest sequencer: preliminary pass]");
  const auto seq_main = where(r.lines, "[drvtest sequencer: main pass]");
  ASSERT_EQ(seq_prelim.size(), 1u);
  ASSERT_EQ(seq_main.size(), 1u);
  EXPECT_LT(prelim[0], seq_prelim[0]);
  EXPECT_LT(seq_prelim[0], memory[0]);
  EXPECT_LT(main[0], seq_main[0]);
  // The sets in the preliminary pass, the read and writes in the main pass.
  for (const char* line : {" Set 'COM'", "   [Set has size 4.]", " Reading 'V1'", " Writing 'V2'", " Writing 'V1'"})
    EXPECT_TRUE(has_line(r.lines, line)) << line << "\n" << r.out;
  EXPECT_LT(where(r.lines, " Set 'COM'")[0], memory[0]);
  EXPECT_GT(where(r.lines, " Reading 'V1'")[0], main[0]);
  // The range check of initial values is made once, in the main pass.
  const auto check = where(r.lines, "(Checking that values of 'TOT' are in the required range.)");
  ASSERT_EQ(check.size(), 1u) << r.out;
  EXPECT_GT(check[0], main[0]);
  const std::string out = krtest::read_file("out.har");
  EXPECT_NE(out.find("OUT1"), std::string::npos);
  EXPECT_NE(out.find("OUT2"), std::string::npos);
  EXPECT_EQ(tail(r.lines, 4)[1], kOk);
}

// A value out of its required range stops the run after the data files of
// the pass are closed.
// A range failure stops the run when the Command file asks for range tests
// of initial values.
TEST_F(MainProgram, RangeFailureStopsTheRun) {
  write_input({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -100});
  Outcome r = run_cmf(std::string(kCmf) + "range test initial values = yes ;\n");
  EXPECT_EQ(r.code, 1) << r.out;
  const auto msg = where(r.lines, " Values of at least one coefficient are not in the required range.");
  ASSERT_EQ(msg.size(), 1u) << r.out;
  ASSERT_LT(msg[0] + 1, r.lines.size());
  EXPECT_EQ(r.lines[msg[0] + 1], "  (See the earlier message.)");
  EXPECT_TRUE(has_line(r.lines, "   (E-Coeff out of range)")) << r.out;
  EXPECT_EQ(where(r.lines, kMain).size(), 1u);
  EXPECT_TRUE(has_line(r.lines, kFail));
  // The outputs of the pass were closed complete before the stop; the run
  // failed, so the one it leaves is announced as possibly incomplete.
  EXPECT_NE(krtest::read_file("out.har").find("OUT2"), std::string::npos);
  EXPECT_TRUE(has_line(r.lines, kRetainedOut)) << r.out;
}

// Without that statement a range failure is a warning: shown, counted in
// the summary at the end, and the run completes.
TEST_F(MainProgram, RangeFailureOnlyWarnsByDefault) {
  write_input({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -100});
  Outcome r = run_cmf(kCmf);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has_line(r.lines, " (Range test of initial values will produce warnings.)")) << r.out;
  EXPECT_TRUE(where(r.lines, " Values of at least one coefficient are not in the required range.").empty()) << r.out;
  EXPECT_TRUE(has_line(r.lines, "  %%WARNING. There have been 1 range-check warnings.")) << r.out;
  EXPECT_TRUE(has_line(r.lines, kOk)) << r.out;
}

// Debug option 161 adds one pass to the cycle; the CPU option reports each
// pass and the whole calculation, counted in passes.
TEST_F(MainProgram, ExtraPassAndCpuLines) {
  Outcome r = run_cmf(std::string(kCmf) + "debug options = 161 ;\ncpu = yes ;\n");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(where(r.lines, "[drvtest sequencer: main pass]").size(), 2u) << r.out;
  EXPECT_EQ(where(r.lines, "[Doing extra pass to get updated coefficient values").size(), 1u) << r.out;
  EXPECT_TRUE(has_line(r.lines, "    from this solution.]")) << r.out;
  EXPECT_EQ(where(r.lines, "[CPU for reads, formulas etc is ").size(), 3u) << r.out;
  const auto all = where(r.lines, "[CPU for all of this 1-step calculation is ");
  EXPECT_EQ(all.size(), 1u) << r.out;
}

// The CVL file asked for by the Command file is written after the main
// pass, with the model's tables and one header of values per coefficient.
TEST_F(MainProgram, CoefficientValuesFileAfterTheMainPass) {
  Outcome r = run_cmf(std::string(kCmf) + "CVL file = yes ;\n");
  EXPECT_EQ(r.code, 0) << r.out;
  const auto main = where(r.lines, kMain);
  const auto writing = where(r.lines, " (Writing the Coefficient Values (CVL) file.)");
  ASSERT_EQ(main.size(), 1u) << r.out;
  ASSERT_EQ(writing.size(), 1u) << r.out;
  EXPECT_LT(main[0], writing[0]);
  ASSERT_TRUE(std::filesystem::exists("run.cvl")) << r.out;
  const std::string cvl = krtest::read_file("run.cvl");
  for (const char* header : {"VRNO", "STNM", "CSNM", "0001"})
    EXPECT_NE(cvl.find(header), std::string::npos) << header;
  EXPECT_EQ(tail(r.lines, 4)[1], kOk);
}

// Flags of the Auxiliary Statement file that no program of this library can
// serve stop the start-up: the low-memory layout always, and a model with
// equations without its translator's marks.
TEST_F(MainProgram, ProgramFlags) {
  struct Case {
    std::vector<int> set;  // flags set beside the small model's own
    std::string error;     // empty: the start-up accepts the flags
  };
  using enum run_files::AxFlag;
  const Case cases[] = {
      {{kAxLowMemory7}, "E-LOWMEM and RUNTSS incompatible"},
      {{kAxEquations}, "E-Program flag inconsistency"},
      {{kAxEquations, kAxDataFiles10}, "E-Program flag inconsistency"},
      {{kAxEquations, kAxDataFiles10, kAxDataFiles11, kAxCheck6}, "E-Program flag inconsistency"},
      {{kAxEquations, kAxDataFiles10, kAxDataFiles11, kAxCheck14}, "E-Program flag inconsistency"},
      {{kAxEquations, kAxDataFiles10, kAxDataFiles11, kAxCheck15}, "E-Program flag inconsistency"},
      {{kAxEquations, kAxDataFiles10, kAxDataFiles11}, ""},
      {{kAxCheck6, kAxCheck14, kAxCheck15}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set.back());
    run_files::AxModel m = axtest::small_model();
    for (int f : c.set) m.L[std::size_t(f)] = true;
    write_model(m);
    Outcome r = run_cmf(kCmf);
    const bool refused = has_line(r.lines, "   (E-Program flag inconsistency)") ||
                         has_line(r.lines, "   (E-LOWMEM and RUNTSS incompatible)");
    if (c.error.empty()) {
      EXPECT_FALSE(refused) << r.out;
      continue;
    }
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has_line(r.lines, "   (" + c.error + ")")) << r.out;
    EXPECT_TRUE(has_line(r.lines, kFail)) << r.out;
  }
}

// A run whose formula finds no memory, and whose end then finds none either
// (the test program takes every byte the process may still have,
// KR_DRVTEST_NO_MEMORY): the end that needs no memory writes the error text
// and the verdict, exit code 1, never an abort, and removes the run's work
// files, the terminal-data file it made in its folder among them (a
// temporary name that once stayed behind, named by no line, one more each
// run), and the temporary log. The Command file names the log and the
// Display file, so that the run has made them before its passes: they stay.
TEST_F(MainProgram, AnEndWithoutMemoryRemovesTheRunsWorkFiles) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  setenv("KR_DRVTEST_NO_MEMORY", "1", 1);
  const Outcome r = run_cmf(kCmf);
  unsetenv("KR_DRVTEST_NO_MEMORY");
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_EQ(r.signal, 0) << r.out << r.err;
  EXPECT_EQ(tail(r.lines, 3), (std::vector<std::string>{"", "   (E-Insufficient memory)", kFail})) << r.out;
  EXPECT_TRUE(krtest::has(r.out, "[drvtest sequencer: main pass]")) << r.out;
  std::vector<std::string> left;
  for (const std::string& where : {dir.path(), temp})
    for (const auto& e : std::filesystem::directory_iterator(where))
      if (e.path().filename().string().starts_with("krxx")) left.push_back(e.path().string());
  EXPECT_EQ(left, std::vector<std::string>{}) << r.out;
  EXPECT_TRUE(std::filesystem::exists("run.log"));
  EXPECT_TRUE(std::filesystem::exists("run.dis"));
}
