// What a failed run leaves of each kind of file it makes, both programs run
// as real processes on a copy of their example. Each case runs the program
// cleanly once, then makes a run of the same inputs fail while its files are
// begun and not whole: a stop signal that meets it at a point of its work (a
// hold point of the file layer, where the program stops itself until the
// signal has been sent, whatever the speed of the machine), a write refused
// under a file-size limit, an input damaged after the clean run, a Display
// file the disk refuses. Every file the failed run leaves that is not as
// the clean run left it is named: a data file, an output of an `xfile`
// statement (Header Array or text) and the Display file kept with the line
// " (%%Information. Retained (possibly incomplete) file '...'.)", a CVL file
// cut short deleted with "(Incomplete new CVL file has been deleted.)", the
// log named at the end, the stored inputs named, a Report file with the
// status of the failed run; any other file is as large as the clean run's.
// The work files (run.el2, run.exs, run.inx) and the temporary files are
// gone, and every input keeps its bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "answers.h"
#include "cmf_edit.h"
#include "example_dir.h"
#include "kr_test.h"
#include "refused_removal.h"
#include "run_checks.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;

std::string retained(const std::string& file) {
  return " (%%Information. Retained (possibly incomplete) file '" + file + "'.)";
}
constexpr const char* kCvlDeleted = "(Incomplete new CVL file has been deleted.)";

// A CVL file and the outputs of extra statements, a Header Array file and a
// text file, added to each program's Command file.
const std::string kLedoraMore =
    "CVL file = c.cvl ;\nxfile (new) XH \"x.har\" ;\nxfile (new, text) XT \"x.txt\" ;\n"
    "xwrite GDPEXP to file XH header \"XGDP\" ;\nxwrite VKB to file XT ;\n";
const std::string kDecompMore =
    "CVL file = c.cvl ;\nxfile (new) XH \"x.har\" ;\nxfile (new, text) XT \"x.txt\" ;\n"
    "xwrite EV to file XH header \"XEV\" ;\nxwrite EV to file XT ;\n";

struct Case {
  const char* what;
  const char* program;
  CmfEdit cmf{};                        // the change to the Command file
  std::vector<std::string> args{};      // the command line (the Command file when empty)
  std::string sti{};                    // the Stored-input file a.sti, when not empty
  std::string hold{};                   // stopped by SIGTERM at this hold point
  long fsize = 0;                       // the files the run writes limited to this size
  std::function<void()> spoil{};        // done after the clean run
  bool earlier = false;                 // the clean run's outputs are there for the failed run
  std::vector<std::string> kept{};      // kept, announced as possibly incomplete
  std::vector<std::string> deleted{};   // deleted with the notice of their kind (CVL files)
  std::vector<std::string> whole{};     // kept as large as the clean run left them, not announced
};

using Files = std::map<std::string, std::string>;

class IncompleteOutputs : public ExampleDir {
 protected:
  // The program run on the case's files, stopped at its hold point when
  // it has one: its terminal lines and its wait status.
  std::pair<std::string, int> run_case(const Case& c) {
    drvtest::PipedRun r;
    r.hold = c.hold;
    const std::vector<std::string> args = c.args.empty() ? std::vector<std::string>{"-cmf", "run.cmf"} : c.args;
    const std::string prog = std::string(KR_MODELS_DIR) + "/" + c.program + "/" + c.program;
    if (!r.start(prog, args, dir.file("tmp"), c.fsize)) return {"not started", -1};
    if (!c.hold.empty()) {
      if (!r.wait_held()) return {r.seen + "\n(the run did not reach its hold point)", r.finish()};
      kill(r.pid, SIGTERM);
      r.resume();
    }
    const int status = r.finish();
    return {r.seen, status};
  }
  // The example of the case's program with its Command file and
  // Stored-input file: the run's inputs.
  Files prepare(const Case& c) {
    example(c.program);
    if (c.cmf) krtest::write_file("run.cmf", c.cmf(krtest::read_file("run.cmf")));
    if (!c.sti.empty()) krtest::write_file("a.sti", c.sti);
    return files();
  }
  // The case run cleanly (without its hold point and limit): what it
  // leaves beside the inputs.
  Files clean_run(const Case& c, const Files& inputs) {
    Case clean_case = c;
    clean_case.hold.clear();
    clean_case.fsize = 0;
    const auto [out, status] = run_case(clean_case);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    Files clean;
    for (const auto& [file, bytes] : files())
      if (!inputs.count(file)) clean[file] = bytes;
    return clean;
  }
  // The case's failed run after its clean run (whose outputs are removed
  // first unless the case keeps them), and what it leaves and says.
  void failed_run(const Case& c, const Files& inputs, const Files& clean) {
    if (!c.earlier)
      for (const auto& [file, bytes] : clean) fs::remove(file);
    for (const auto& e : fs::directory_iterator(dir.file("tmp"))) fs::remove(e.path());
    if (c.spoil) c.spoil();
    const auto before = files();

    const auto [out, status] = run_case(c);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    const auto after = files();
    // What the run said: its terminal lines and its logs.
    std::string said = out;
    for (const auto& [file, bytes] : after)
      if (file.ends_with(".log")) said += bytes;
    EXPECT_TRUE(drvtest::has_line(krtest::lines(said), drvtest::kFail)) << out;
    EXPECT_TRUE(krtest::has(said, "(E-") || krtest::has(said, "(IOSTAT value is")) << out;
    auto as_clean = [&](const std::string& file) {
      return after.count(file) && clean.count(file) && after.at(file).size() == clean.at(file).size();
    };

    for (const std::string& f : c.kept) {
      EXPECT_TRUE(fs::exists(f)) << f;
      EXPECT_TRUE(says(said, retained(f))) << f << "\n" << said;
    }
    for (const std::string& f : c.deleted) {
      EXPECT_FALSE(fs::exists(f)) << f;
      EXPECT_TRUE(says(said, kCvlDeleted)) << f << "\n" << said;
    }
    for (const std::string& f : c.whole) {
      EXPECT_TRUE(as_clean(f)) << f;
      EXPECT_FALSE(says(said, retained(f))) << f;
    }
    // A CVL file the run made is left whole or deleted with its notice.
    if (says(said, " (Opened new file 'c.cvl'.)") && !as_clean("c.cvl")) {
      EXPECT_FALSE(fs::exists("c.cvl"));
      EXPECT_TRUE(says(said, kCvlDeleted)) << said;
    }
    // Every file left that the run made or changed.
    for (const auto& [file, bytes] : after) {
      if (before.count(file) && before.at(file) == bytes) continue;
      if (inputs.count(file) && !clean.count(file)) {
        ADD_FAILURE() << "input " << file << " changed";
      } else if (file.ends_with(".log")) {
        EXPECT_TRUE(says(said, " (Output has also been written to log file '" + file + "'.)") ||
                    says(said, " (Output has only partly been written to log file '" + file + "'.)"))
            << file;
      } else if (file == "y.sif") {
        EXPECT_TRUE(says(said, " (Inputs are stored on file 'y.sif'.)")) << said;
      } else if (file == "r.rpt") {
        EXPECT_TRUE(krtest::has(bytes, "\nStatus = error\nError = E-")) << bytes;
      } else {
        EXPECT_TRUE(says(said, retained(file)) || as_clean(file))
            << file << " left, neither whole nor named\n" << said;
      }
    }
    for (const auto& [file, bytes] : inputs) {
      if (!clean.count(file)) {
        EXPECT_TRUE(after.count(file)) << "input " << file << " gone";
      }
    }
    for (const char* work : {"run.el2", "run.exs", "run.inx"}) EXPECT_FALSE(fs::exists(work)) << work;
    // A temporary file left is the run's record, named at its end (the
    // temporary log of a run whose log failed before it was made).
    for (const auto& e : fs::directory_iterator(dir.file("tmp")))
      EXPECT_TRUE(drvtest::has_flat(said, "'" + e.path().string() + "'.)")) << "temporary file left: " << e.path();
  }
};

TEST_F(IncompleteOutputs, EveryFileAFailedRunLeavesIsWholeOrNamed) {
  auto cut_basedata = [] {
    const std::string bytes = krtest::read_file("basedata.har");
    krtest::write_file("basedata.har", bytes.substr(0, 100));
  };
  auto full_display = [] {
    fs::remove("full.dis");
    fs::create_symlink("/dev/full", "full.dis");
  };
  const std::string no_log = "log file";
  const std::vector<Case> cases = {
      {.what = "stopped in the passes",
       .program = "ledora",
       .cmf = added(kLedoraMore),
       .hold = "read basedata.har 1",
       .kept = {"run-views.har", "run-checks.har", "run-summary.txt", "x.har", "x.txt", "run.dis"},
       .deleted = {"c.cvl"}},
      {.what = "stopped in the passes",
       .program = "decomp",
       .cmf = added(kDecompMore),
       .hold = "read basedata.har 1",
       .kept = {"run-welfare.har", "x.har", "x.txt", "run.dis"},
       .deleted = {"c.cvl"}},
      {.what = "a CVL file whose writes a size limit refuses",
       .program = "ledora",
       .cmf = added("CVL file = c.cvl ;\n"),
       .fsize = 30000,
       .kept = {"run-views.har", "run-checks.har", "run-summary.txt", "run.dis"},
       .deleted = {"c.cvl"}},
      {.what = "a CVL file whose writes a size limit refuses",
       .program = "decomp",
       .cmf = added("CVL file = c.cvl ;\n"),
       .fsize = 60000,
       .kept = {"run-welfare.har", "run.dis"},
       .deleted = {"c.cvl"}},
      {.what = "a data base damaged after a clean run, its outputs there",
       .program = "ledora",
       .cmf = added("CVL file = c.cvl ;\n"),
       .spoil = cut_basedata,
       .earlier = true,
       .kept = {"run.dis"},
       .deleted = {"c.cvl"}},
      {.what = "a data base damaged after a clean run, its outputs there",
       .program = "decomp",
       .cmf = added("CVL file = c.cvl ;\n"),
       .spoil = cut_basedata,
       .earlier = true,
       .kept = {"run.dis"},
       .deleted = {"c.cvl"}},
      {.what = "a Display file the disk refuses after the CVL file is complete",
       .program = "ledora",
       .cmf = then(replaced("display file", "display file = full.dis ;"), added("CVL file = c.cvl ;\n")),
       .spoil = full_display,
       .kept = {"full.dis"},
       .whole = {"c.cvl"}},
      {.what = "the log of -log, stopped in the passes",
       .program = "ledora",
       .cmf = then(replaced(no_log, ""), added(kLedoraMore)),
       .args = {"-cmf", "run.cmf", "-log", "x.log"},
       .hold = "read basedata.har 1",
       .kept = {"run-views.har", "x.har", "run.dis"},
       .deleted = {"c.cvl"}},
      {.what = "the log of -lon, stopped in the passes",
       .program = "decomp",
       .cmf = then(replaced(no_log, ""), added(kDecompMore)),
       .args = {"-cmf", "run.cmf", "-lon", "x.log"},
       .hold = "read basedata.har 1",
       .kept = {"run-welfare.har", "x.txt", "run.dis"},
       .deleted = {"c.cvl"}},
      {.what = "stored inputs and a Report file, stopped in the passes",
       .program = "ledora",
       .args = {"-sti", "a.sti", "-log", "x.log"},
       .sti = "sif\ny.sif\nrpt\nr.rpt\n\n" + joined(kLedoraAnswers),
       .hold = "read basedata.har 1",
       .kept = {"i-views.har", "i-checks.har", "i-summary.txt", "i.dis"}},
      {.what = "stored inputs and a Report file, stopped in the passes",
       .program = "decomp",
       .args = {"-sti", "a.sti", "-log", "x.log"},
       .sti = "sif\ny.sif\nrpt\nr.rpt\n\n" + joined(kDecompAnswers),
       .hold = "read basedata.har 1",
       .kept = {"i-welfare.har"}},
      {.what = "stopped while the element file is made",
       .program = "ledora",
       .cmf = added(kLedoraMore),
       .hold = "lock run.el2 1"},
      {.what = "stopped while the checked extra statements are written",
       .program = "decomp",
       .cmf = added(kDecompMore),
       .hold = "lock run.exs 1"},
      {.what = "stopped while the messages of the extra statements are written",
       .program = "ledora",
       .cmf = added(kLedoraMore),
       .hold = "lock run.inx 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ": " + c.what);
    const Files inputs = prepare(c);
    const Files clean = clean_run(c, inputs);
    for (const std::string& f : c.kept) ASSERT_TRUE(clean.count(f)) << f;
    for (const std::string& f : c.deleted) ASSERT_TRUE(clean.count(f)) << f;
    failed_run(c, inputs, clean);
  }
}

// A CVL file cut short (the run stopped in the passes, the CVL file begun)
// whose removal the system refuses (made so while the run is held there):
// the file stays, and is announced as retained, possibly incomplete, never
// said deleted.
TEST_F(IncompleteOutputs, ACvlFileWhoseRemovalIsRefusedIsAnnouncedRetained) {
  bool refused_here = true;
  for (const char* program : {"ledora", "decomp"}) {
    SCOPED_TRACE(program);
    example(program);
    fs::create_directory("out");
    krtest::write_file("run.cmf", krtest::read_file("run.cmf") + "CVL file = out/c.cvl ;\n");
    const auto clean = run(program, {"-cmf", "run.cmf"});
    ASSERT_EQ(clean.code, 0) << clean.out;
    fs::remove("out/c.cvl");

    drvtest::PipedRun r;
    r.hold = "read basedata.har 1";
    ASSERT_TRUE(r.start(std::string(KR_MODELS_DIR) + "/" + program + "/" + program, {"-cmf", "run.cmf"},
                        dir.file("tmp")));
    ASSERT_TRUE(r.wait_held()) << r.seen;
    ASSERT_TRUE(fs::exists("out/c.cvl"));
    auto refusal = std::make_unique<krtest::RefusedRemoval>("out/c.cvl");
    kill(r.pid, SIGTERM);
    r.resume();
    const int status = r.finish();
    const bool on = refusal->on();
    refusal.reset();
    if (!on) {
      refused_here = false;
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << r.seen;
    EXPECT_TRUE(fs::exists("out/c.cvl"));
    EXPECT_TRUE(says(r.seen, retained("out/c.cvl"))) << r.seen;
    EXPECT_FALSE(says(r.seen, kCvlDeleted)) << r.seen;
  }
  if (!refused_here) GTEST_SKIP() << "this system lets the test's files be removed whatever it does";
}

}  // namespace
}  // namespace modeltest
