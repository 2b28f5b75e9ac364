// Every file a run names, whatever road names it (the Command file, the
// command line, a Stored-input file, the options screen or the terminal),
// checked against every other file of the run as it is named: both programs
// run as real processes on a copy of their example after a clean run, so
// that the earlier outputs are there to be lost. A refused name ends the run
// with exit code 1 and the message that names both files and says what the
// other one is, and every file of the directory keeps its bytes. A device or
// a pipe given as the name of a file is never deleted; a log copied under a
// limit on the size of files keeps what fitted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "answers.h"
#include "cmf_edit.h"
#include "example_dir.h"
#include "kr_test.h"
#include "run_checks.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_flat;
using drvtest::has_line;
using drvtest::Outcome;

// A program, its answers after the options screen, an output those answers
// name, the Display file they name ("" none), the file statements of the
// last output and of a Header Array output of its Command file, and a
// statement that writes to a logical file XTRA of its own.
struct Program {
  const char* name;
  const std::vector<std::string>& answers;
  const char* output;
  const char* display;
  const char* last_output;
  const char* ha_output;
  const char* xwrite;
};
const Program kLedora = {"ledora",
                         kLedoraAnswers,
                         "i-views.har",
                         "i.dis",
                         "file SUMMARY",
                         "file VIEWS",
                         "xwrite VKB to file XTRA header \"XVKB\" ;\n"};
const Program kDecomp = {"decomp",
                         kDecompAnswers,
                         "i-welfare.har",
                         "",
                         "file WELFOUT",
                         "file WELFOUT",
                         "xwrite WELFARE to file XTRA header \"XWEL\" ;\n"};
const Program* const kPrograms[] = {&kLedora, &kDecomp};

// The answers of the Stored-input road: the options screen left at once,
// then the program's questions.
std::string stored_answers(const Program& p) { return "\n" + joined(p.answers); }

// The path of the program, beside which its Auxiliary files stand.
std::string program_path(const Program& p) { return std::string(KR_MODELS_DIR) + "/" + p.name + "/" + p.name; }

// What a refusal of the file of kind named `name` says: its name, the other
// file (the same name) and what that one is, and the error.
void expect_refusal(const std::string& all, const std::string& kind, const std::string& name, const std::string& what) {
  EXPECT_TRUE(says(all, "  %% The name of the " + kind + " file '" + name + "'")) << all;
  EXPECT_TRUE(says(all, "   is the same file as '" + name + "', " + what)) << all;
  EXPECT_TRUE(has_flat(all, "', " + what + "\n  You must change one of these names and rerun this.")) << all;
  EXPECT_TRUE(says(all, "   (E-" + kind + " file is same as for another file)")) << all;
}

class RunFilesRegister : public ExampleDir {
 protected:
  // The program's example with its Command file changed by `before`, a
  // clean run of it, and its Command file changed by `after`.
  void after_clean_cmf_run(const Program& p, const CmfEdit& before, const CmfEdit& after) {
    example(p.name);
    if (before) krtest::write_file("run.cmf", before(krtest::read_file("run.cmf")));
    const Outcome clean = run(p.name, {"-cmf", "run.cmf"});
    ASSERT_EQ(clean.code, 0) << clean.out;
    if (after) krtest::write_file("run.cmf", after(krtest::read_file("run.cmf")));
  }
  // The program's example after a clean run of its Stored-input road, the
  // answers on a.sti.
  void after_clean_sti_run(const Program& p) {
    example(p.name);
    krtest::write_file("a.sti", stored_answers(p));
    const Outcome clean = run(p.name, {"-sti", "a.sti"});
    ASSERT_EQ(clean.code, 0) << clean.out;
  }
  // The terminal lines of the run and what it wrote to a temporary file it
  // kept (a temporary log or file of stored inputs).
  std::string printed(const Outcome& r) const {
    std::string all = r.out;
    for (const auto& e : fs::directory_iterator(dir.file("tmp"))) all += krtest::read_file(e.path().string());
    return all;
  }
};

// The Command-file road: a log named on the command line that is a file of
// the Command file, and a log statement that names the Display file. The
// one refused is never made, and the earlier run's files keep their bytes.
TEST_F(RunFilesRegister, CommandFileRoadRefusesALogThatIsAFileOfTheRun) {
  struct Refusal {
    const char* kind;
    const char* what;
  };
  struct Case {
    const char* what;
    CmfEdit before, after;          // the Command file before the clean run, and after it
    std::vector<std::string> args;  // after "-cmf run.cmf"
    const char* name;               // the name refused, and the file it is
    std::vector<Refusal> refusals;  // the refusals allowed (either file may be the one refused)
    bool temporary_log;             // the run's lines kept in its temporary log
  };
  const Refusal log_is_display = {"Log", "the run's Display file."};
  const CmfEdit no_log = replaced("log file", "");
  const CmfEdit display_i = then(no_log, replaced("display file", "display file = i.dis ;"));
  for (const Program* p : kPrograms) {
    const std::vector<Case> cases = {
        {"-log the Display file", nullptr, nullptr, {"-log", "run.dis"}, "run.dis", {log_is_display}, false},
        {"-log the Display file of a display statement",
         display_i,
         nullptr,
         {"-log", "i.dis"},
         "i.dis",
         {log_is_display},
         false},
        {"-lon the Display file of a display statement",
         display_i,
         nullptr,
         {"-lon", "i.dis"},
         "i.dis",
         {log_is_display},
         true},
        {"-los the Display file of a display statement",
         display_i,
         nullptr,
         {"-los", "i.dis"},
         "i.dis",
         {log_is_display},
         true},
        {"-log an extra output",
         added("xfile (new) XTRA \"extra.har\" ;\n" + std::string(p->xwrite)),
         nullptr,
         {"-log", "extra.har"},
         "extra.har",
         {{"Log", "which the run writes."}},
         false},
        {"a log statement that names the Display file",
         nullptr,
         replaced("log file", "log file = run.dis ;"),
         {},
         "run.dis",
         {log_is_display, {"Display", "the run's log file."}},
         false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p->name) + ": " + c.what);
      after_clean_cmf_run(*p, c.before, c.after);
      const auto before = files();
      std::vector<std::string> args = {"-cmf", "run.cmf"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const Outcome r = run(p->name, args);
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
      const std::string all = printed(r);
      bool refused = false;
      for (const Refusal& f : c.refusals) {
        if (!krtest::has(all, "  %% The name of the " + std::string(f.kind) + " file '")) continue;
        refused = true;
        expect_refusal(all, f.kind, c.name, f.what);
      }
      EXPECT_TRUE(refused) << all;
      EXPECT_FALSE(has_flat(r.out, "written to log file '" + std::string(c.name) + "'")) << r.out;
      if (c.temporary_log) {
        EXPECT_TRUE(has_flat(r.out, " (Output has also been written to log file '" + dir.file("tmp") + "/krxx1.log'.)"))
            << r.out;
      }
      expect_kept(before, files());
    }
  }
}

// A CVL file asked for by the Command file is an output the run writes:
// another file of the run given its name, on each road that names one (the
// command line, the options screen of a Stored-input file, a statement of
// the Command file before or after the CVL file's), is refused with the
// message that says what each file is, and every file keeps its bytes.
TEST_F(RunFilesRegister, TheCvlFileIsAnOutputTheRunWrites) {
  struct Case {
    const char* what;
    std::string statement;          // the statement that names c.cvl ("" none), and
    const char* replaces;           // the statement it replaces
    std::vector<std::string> args;  // the command line
    std::string screen;             // chosen on the options screen of a.sti, which then names run.cmf
    const char* kind;               // the file refused
    const char* says;               // what the other file is
  };
  const std::string cvl = "CVL file = c.cvl ;";
  const std::string writes = "which the run writes.";
  const CmfEdit no_log = replaced("log file", "");
  for (const Program* p : kPrograms) {
    const std::vector<Case> cases = {
        {"-log", "", "", {"-cmf", "run.cmf", "-log", "c.cvl"}, "", "Log", writes.c_str()},
        {"-lon", "", "", {"-cmf", "run.cmf", "-lon", "c.cvl"}, "", "Log", writes.c_str()},
        {"log on the screen", "", "", {"-sti", "a.sti"}, "log\nb\nc.cvl\n", "Log", writes.c_str()},
        {"sif on the screen", "", "", {"-sti", "a.sti"}, "sif\nc.cvl\n", "SIF", writes.c_str()},
        {"rpt on the screen", "", "", {"-sti", "a.sti"}, "rpt\nc.cvl\n", "Report", writes.c_str()},
        {"log file =", "log file = c.cvl ;", "log file", {}, "", "CVL", "the run's log file."},
        {"display file =", "display file = c.cvl ;", "display file", {}, "", "CVL", "the run's Display file."},
        {"an output", std::string(p->last_output) + " = c.cvl ;", p->last_output, {}, "", "CVL", writes.c_str()},
        {"an input", "file SETS = c.cvl ;", "file SETS", {}, "", "CVL", "which the run reads."},
    };
    for (const Case& c : cases) {
      for (const bool cvl_first : {true, false}) {
        if (c.statement.empty() && !cvl_first) continue;
        SCOPED_TRACE(std::string(p->name) + ": " + c.what + (cvl_first ? "" : ", the CVL file named after it"));
        // The clean run asks for c.cvl last; the failed run's Command file
        // asks for it next to the case's statement, or (on the roads of the
        // command line and the screen) names no log.
        const CmfEdit after =
            c.statement.empty()
                ? no_log
                : then(replaced("CVL file", ""),
                       replaced(c.replaces, cvl_first ? cvl + "\n" + c.statement : c.statement + "\n" + cvl));
        after_clean_cmf_run(*p, added(cvl + "\n"), after);
        if (!c.screen.empty()) krtest::write_file("a.sti", c.screen + "cmf\nrun.cmf\n");
        const auto before = files();
        const Outcome r = run(p->name, c.args.empty() ? std::vector<std::string>{"-cmf", "run.cmf"} : c.args);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
        expect_refusal(printed(r), c.kind, "c.cvl", c.says);
        EXPECT_FALSE(has_flat(printed(r), "a work file of the run")) << r.out;
        expect_kept(before, files());
      }
    }
  }
}

// Outputs of the Command file that cannot be made, and one new name given
// to the Display file and an output: found before the Display file and any
// output is made. Only the run's own log is made again.
TEST_F(RunFilesRegister, CommandFileOutputsThatCannotBeMadeReplaceNoFile) {
  struct Statement {
    const Program* program;
    const char* what;
    CmfEdit before;     // the Command file of the clean run
    std::string start;  // the statement whose name is changed
  };
  const Statement statements[] = {
      {&kLedora, "SUMMARY", nullptr, "file SUMMARY"},
      {&kLedora, "an extra output",
       added("xfile (new) XTRA ;\nfile XTRA = extra.har ;\n" + std::string(kLedora.xwrite)), "file XTRA"},
      {&kDecomp, "WELFOUT", nullptr, "file WELFOUT"},
  };
  struct Name {
    const char* what;
    std::string name;
    std::vector<std::string> says;  // the lines of the refusal ("@" the program's path)
  };
  const std::string unable = "  **UNABLE TO OPEN NEW FILE";
  const std::string data = "   (E-Data file is same as for another file)";
  const std::string longest = std::string(300, 'n') + ".txt";
  const std::vector<Name> names = {
      {"in a folder that is not there", "nodir/x.txt", {unable + " 'nodir/x.txt'."}},
      {"a folder", "folder", {unable + " 'folder'."}},
      {"a last component of 300 characters", longest, {unable + " '" + longest + "'."}},
      {"the program",
       "@",
       {"  %% The name of the Data file '@'", "   is the same file as '@', the program itself.", data}},
      {"its Auxiliary file",
       "@.axs",
       {"  %% The name of the Data file '@.axs'", "   is the same file as '@.axs', an Auxiliary file of the program.",
        data}},
  };
  for (const Statement& s : statements) {
    for (const Name& n : names) {
      SCOPED_TRACE(std::string(s.program->name) + ": " + s.what + " named as " + n.what);
      const std::string program = program_path(*s.program);
      const std::string name = with(n.name, program);
      after_clean_cmf_run(*s.program, s.before, replaced(s.start, s.start + " = " + name + " ;"));
      fs::create_directory("folder");
      auto before = files();
      before.erase("run.log");
      const Outcome r = run(s.program->name, {"-cmf", "run.cmf"});
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
      for (const std::string& l : n.says)
        EXPECT_TRUE(says(r.out, with(l, program))) << with(l, program) << "\n" << r.out;
      // Nothing made or replaced but the run's log.
      for (const std::string& l : r.lines) {
        if (krtest::has(l, "(Opened new file '") || krtest::has(l, "(Existing file '")) {
          EXPECT_TRUE(krtest::has(l, "'run.log'")) << l;
        }
      }
      auto after = files();
      after.erase("run.log");
      expect_kept(before, after);
    }
  }

  // One new name for the Display file and an output named after it.
  struct Same {
    const Program* program;
    const char* name;
    const char* output;
  };
  for (const Same& c : {Same{&kLedora, "same.txt", "SUMMARY"}, Same{&kDecomp, "same.har", "WELFOUT"}}) {
    SCOPED_TRACE(std::string(c.program->name) + ": the Display file and " + c.output + " named " + c.name);
    const std::string name = c.name;
    after_clean_cmf_run(
        *c.program, nullptr,
        then(replaced("display file", "display file = " + name + " ;"),
             replaced(c.program->last_output, std::string(c.program->last_output) + " = " + name + " ;")));
    auto before = files();
    before.erase("run.log");
    const Outcome r = run(c.program->name, {"-cmf", "run.cmf"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has_line(r.lines, "  %% The name of the output file with logical name '" + std::string(c.output) + "'"))
        << r.out;
    EXPECT_TRUE(has_line(r.lines, "   must be different from the name '" + name + "' of the Display file.")) << r.out;
    EXPECT_TRUE(has_line(r.lines, "   (E-Display file is same as for another file)")) << r.out;
    auto after = files();
    after.erase("run.log");
    expect_kept(before, after);
  }
}

// The Stored-input road: a log on the command line, or a log, SIF or Report
// file chosen on the options screen of the Stored-input file, named as an
// output or the Display file that the answers name later. The file of that
// kind is refused as the other is named; no output is made.
TEST_F(RunFilesRegister, StoredInputRoadRefusesAFileNamedForLater) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after "-sti a.sti"
    std::string screen;             // chosen on the options screen
    const char* kind;
    bool display;  // the Display file's answer, else the output's
  };
  const std::vector<Case> cases = {
      {"-log", {"-log", "@"}, "", "Log", false}, {"log", {}, "log\nb\n@\n", "Log", false},
      {"sif", {}, "sif\n@\n", "SIF", false},     {"rpt", {}, "rpt\n@\n", "Report", false},
      {"-log", {"-log", "@"}, "", "Log", true},  {"log", {}, "log\nb\n@\n", "Log", true},
      {"sif", {}, "sif\n@\n", "SIF", true},      {"rpt", {}, "rpt\n@\n", "Report", true},
  };
  for (const Program* p : kPrograms) {
    for (const Case& c : cases) {
      if (c.display && std::string(p->display).empty()) continue;
      const std::string name = c.display ? p->display : p->output;
      SCOPED_TRACE(std::string(p->name) + ": " + c.what + " " + name);
      after_clean_sti_run(*p);
      // An earlier file of the output's name that is not a run's output.
      krtest::write_file(p->output, "earlier\n");
      krtest::write_file("a.sti", with(c.screen, name) + stored_answers(*p));
      std::vector<std::string> args = {"-sti", "a.sti"};
      for (const std::string& a : c.args) args.push_back(with(a, name));
      const auto before = files();
      const Outcome r = run(p->name, args);
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
      expect_refusal(printed(r), c.kind, name, c.display ? "the run's Display file." : "which the run writes.");
      EXPECT_FALSE(krtest::has(r.out, "(Opened new file '")) << r.out;
      expect_kept(before, files());
      EXPECT_EQ(krtest::read_file(p->output), "earlier\n");
    }
  }
}

// A log named on the command line, or a log, SIF or Report file chosen on
// the options screen, with the name of the output that ledora's answers
// name last, after two other outputs: the file of that kind is refused as
// SUMMARY is named, and VIEWS and CHECKS, answered before it, are not made
// yet (answered outputs are made once every data file is named).
TEST_F(RunFilesRegister, AFileNamedForTheLastOutputReplacesNoEarlierOutput) {
  struct Case {
    std::vector<std::string> args;  // after "-sti a.sti"
    const char* screen;
  };
  const Case cases[] = {{{"-log", "i-summary.txt"}, ""},
                        {{}, "log\nb\ni-summary.txt\n"},
                        {{}, "sif\ni-summary.txt\n"},
                        {{}, "rpt\ni-summary.txt\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? c.screen : "-log");
    after_clean_sti_run(kLedora);
    krtest::write_file("a.sti", c.screen + stored_answers(kLedora));
    std::vector<std::string> args = {"-sti", "a.sti"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto before = files();
    const Outcome r = run("ledora", args);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has_line(r.lines, "   is the same file as 'i-summary.txt', which the run writes.")) << r.out;
    expect_kept(before, files());
  }
}

// Every pair of the files a Stored-input file names one after another (the
// log of the command line, the log, SIF and Report file of the options
// screen, the Display file, an output) given the name of an earlier file,
// in both orders: the run stops with exit code 1, and the earlier file keeps
// its bytes, whichever of the two is refused (of two files named for later,
// neither is made).
TEST_F(RunFilesRegister, EveryPairOfNewFilesGivenOneNameInBothOrders) {
  // How each is named "x.dat": on the command line, on the options screen
  // (the log's mode asked in batch), or as one of the answers.
  struct Slot {
    const char* what;
    std::vector<std::string> args;
    const char* screen;
    int answer;  // the answer it replaces (-1 none)
  };
  const std::vector<Slot> slots = {
      {"-log", {"-log", "x.dat"}, "", -1},       {"log", {}, "log\nb\nx.dat\n", -1},
      {"sif", {}, "sif\nx.dat\n", -1},         {"rpt", {}, "rpt\nx.dat\n", -1},
      {"Display", {}, "", 0},                   {"VIEWS", {}, "", 3},
  };
  for (const Slot& a : slots)
    for (const Slot& b : slots) {
      if (&a == &b || (a.args.size() + b.args.size() > 0 && std::string(a.screen) + b.screen == "log\nb\nx.dat\n"))
        continue;  // a second log is refused as such, not as a clash of names
      SCOPED_TRACE(std::string(a.what) + " then " + b.what);
      after_clean_sti_run(kLedora);
      krtest::write_file("x.dat", "an earlier file\n");
      std::vector<std::string> answers = kLedora.answers;
      for (const Slot* s : {&a, &b})
        if (s->answer >= 0) answers[std::size_t(s->answer)] = "x.dat";
      krtest::write_file("a.sti", std::string(a.screen) + b.screen + "\n" + joined(answers));
      std::vector<std::string> args = {"-sti", "a.sti"};
      for (const Slot* s : {&a, &b}) args.insert(args.end(), s->args.begin(), s->args.end());
      const auto before = files();
      const Outcome r = run("ledora", args);
      EXPECT_EQ(r.code, 1) << r.out;
      // The Display file and an output are compared by the data files' naming.
      EXPECT_TRUE(has_flat(r.out, "is the same file as") || has_flat(r.out, "must be different from the name"))
          << r.out;
      EXPECT_EQ(krtest::read_file("x.dat"), "an earlier file\n");
      for (const auto& [file, bytes] : before)
        if (file != "a.sti") {
          EXPECT_TRUE(files().at(file) == bytes) << file << " changed";
        }
    }
}

// Answers typed at the terminal: a log chosen first, then the Stored-input
// file (to read, or to add to), the Command file or the Auxiliary files
// given its name. The log is refused; no file is made or replaced.
TEST_F(RunFilesRegister, TerminalRoadRefusesALogNamedBeforeTheFileItIs) {
  struct Case {
    const char* what;
    std::string typed;  // "A" stands for the answers after the options screen
    const char* name;
    const char* other;
  };
  const std::vector<Case> cases = {
      {"sti", "log\np.sti\nsti\nb\np.sti\n", "p.sti", "the run's Stored-input file."},
      {"asi", "log\np.sti\nasi\np.sti\n", "p.sti", "the run's Stored-input file."},
      {"cmf", "log\nrun.cmf\ncmf\nb\nrun.cmf\n", "run.cmf", "the run's Command file."},
      {"nax", "log\nx.axs\nnax\nx\nA", "x.axs", "an Auxiliary file of the program."},
  };
  for (const Program* p : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p->name) + ": " + c.what);
      after_clean_sti_run(*p);
      fs::rename("a.sti", "p.sti");
      fs::copy_file(program_path(*p) + ".axs", "x.axs");
      fs::copy_file(program_path(*p) + ".axt", "x.axt");
      std::string typed = c.typed;
      if (typed.back() == 'A') typed.replace(typed.size() - 1, 1, stored_answers(*p));
      krtest::write_file("typed", typed);
      const auto before = files();
      const Outcome r = run(p->name, {}, dir.file("typed"));
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_TRUE(has_line(r.lines, drvtest::kFail)) << r.out;
      expect_refusal(r.out, "Log", c.name, c.other);
      EXPECT_FALSE(krtest::has(r.out, "(Opened new file '")) << r.out;
      expect_kept(before, files());
    }
  }
}

// Reads what a run writes into a pipe, as often as the run opens it, until
// stopped once the run has ended.
class PipeReader {
 public:
  explicit PipeReader(std::string path) : path_(std::move(path)), thread_([this] { read_all(); }) {}
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  ~PipeReader() { stop(); }

  // What came through the pipe.
  std::string stop() {
    stopping_ = true;
    // A reader still waiting for a writer is let go by one that writes
    // nothing.
    while (!done_) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      std::this_thread::yield();
    }
    if (thread_.joinable()) thread_.join();
    return got_;
  }

 private:
  void read_all() {
    while (!stopping_) {
      const int fd = ::open(path_.c_str(), O_RDONLY);
      if (fd < 0) break;
      char buf[4096];
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got_.append(buf, std::size_t(n));
      ::close(fd);
    }
    done_ = true;
  }

  std::string path_;
  std::string got_;
  std::atomic<bool> stopping_{false}, done_{false};
  std::thread thread_;
};

// A pipe or a character device (a link to /dev/null) named as a file written
// in order (the log, the SIF, the Report file, the Display file) or as a
// text output goes on being what it was and takes the text in place; as a
// Header Array output, or a pipe as a text output, it is refused before any
// output is replaced.
TEST_F(RunFilesRegister, DevicesAndPipesAreNeverDeleted) {
  struct Case {
    const Program* program;
    const char* what;
    std::vector<std::string> args;  // "@" the node's name; a.sti holds `screen` and the answers
    std::string screen;
    CmfEdit edit;                  // the Command file after the clean run
    bool pipe;                     // a pipe, else a link to a character device
    bool written;                  // the run ends without error, else the node is refused
    std::vector<std::string> got;  // what a pipe receives
  };
  const CmfEdit no_log = replaced("log file", "");
  const std::vector<std::string> log = {" This KORIMAT log file was created at ", std::string(drvtest::kOk)};
  const std::vector<std::string> sif = {"bat  !  This runs the program in \"batch\" mode\n \n"};
  const std::vector<std::string> report = {"[Result]\n", "\nStatus = ok\n"};
  const std::vector<std::string> display = {" ! (This Display file is '@'.)\n"};
  std::vector<Case> cases;
  for (const Program* p : kPrograms) {
    for (bool pipe : {true, false}) {
      const std::vector<std::string> sti = {"-sti", "a.sti"};
      cases.push_back({p, "the log", {"-cmf", "run.cmf", "-log", "@"}, "", no_log, pipe, true, log});
      cases.push_back({p, "the SIF", sti, "sif\n@\n", nullptr, pipe, true, sif});
      cases.push_back({p, "the Report file", sti, "rpt\n@\n", nullptr, pipe, true, report});
      cases.push_back({p,
                       "the Display file",
                       {"-cmf", "run.cmf"},
                       "",
                       replaced("display file", "display file = @ ;"),
                       pipe,
                       true,
                       display});
      cases.push_back({p,
                       "a Header Array output",
                       {"-cmf", "run.cmf"},
                       "",
                       replaced(p->ha_output, std::string(p->ha_output) + " = @ ;"),
                       pipe,
                       false,
                       {}});
    }
  }
  const CmfEdit summary = replaced("file SUMMARY", "file SUMMARY = @ ;");
  cases.push_back({&kLedora, "a text output", {"-cmf", "run.cmf"}, "", summary, false, true, {}});
  cases.push_back({&kLedora, "a text output", {"-cmf", "run.cmf"}, "", summary, true, false, {}});
  for (const Case& c : cases) {
    const std::string node = c.pipe ? "pipe" : "null.dev";
    SCOPED_TRACE(std::string(c.program->name) + ": " + c.what + " named as " + node);
    after_clean_cmf_run(*c.program, nullptr,
                        c.edit ? CmfEdit([&](const std::string& cmf) { return with(c.edit(cmf), node); }) : nullptr);
    if (c.pipe)
      ASSERT_EQ(mkfifo(node.c_str(), 0644), 0);
    else
      fs::create_symlink("/dev/null", node);
    krtest::write_file("a.sti", with(c.screen, node) + stored_answers(*c.program));
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(with(a, node));
    auto before = files();
    before.erase("run.log");
    std::string got;
    Outcome r;
    if (c.pipe) {
      PipeReader reader(node);
      r = run(c.program->name, args);
      got = reader.stop();
    } else {
      r = run(c.program->name, args);
    }
    if (c.pipe) {
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(node)));
    } else {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(node)) && fs::is_character_file(fs::status(node)));
    }
    if (c.written) {
      EXPECT_EQ(r.code, 0) << r.out;
      if (!c.pipe) continue;
      for (const std::string& part : c.got) EXPECT_TRUE(krtest::has(got, with(part, node))) << part << "\n" << got;
      continue;
    }
    EXPECT_EQ(r.code, 1) << r.out;
    const auto lines = r.lines;
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != "  **UNABLE TO OPEN NEW FILE '" + node + "'.") ++at;
    ASSERT_LT(at + 1, lines.size()) << r.out;
    EXPECT_EQ(lines[at + 1].rfind("  This is the name of a ", 0), 0u) << lines[at + 1];
    EXPECT_EQ(got, "");
    auto after = files();
    after.erase("run.log");
    expect_kept(before, after);
  }
}

// The log copied from its temporary file under a limit on the size of
// files: the run fails, says that its log can no longer be written and that
// it has only partly been written, and names no temporary file; the log
// keeps what fitted, its banner first. The run stops there, before its
// passes: it does not go on without its log until an output meets the
// limit too.
TEST_F(RunFilesRegister, ALogUnderAFileSizeLimitKeepsWhatFitted) {
  for (const Program* p : kPrograms) {
    SCOPED_TRACE(p->name);
    example(p->name);
    krtest::write_file("a.sti", stored_answers(*p));
    drvtest::PipedRun piped;
    ASSERT_TRUE(piped.start(program_path(*p), {"-sti", "a.sti", "-log", "x.log"}, dir.file("tmp"), 4096, SIGXFSZ));
    const int status = piped.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << piped.seen;
    const std::vector<std::string> lines = krtest::lines(piped.seen);
    EXPECT_TRUE(has_line(lines, " (Output can no longer be written to log file 'x.log'.)")) << piped.seen;
    EXPECT_TRUE(has_line(lines, " (Output has only partly been written to log file 'x.log'.)")) << piped.seen;
    EXPECT_TRUE(has_line(lines, drvtest::kFail)) << piped.seen;
    EXPECT_FALSE(krtest::has(piped.seen, "krxx")) << piped.seen;
    EXPECT_FALSE(krtest::has(piped.seen, "--->  Beginning the preliminary pass")) << piped.seen;
    EXPECT_LE(krtest::read_file("x.log").size(), 4096u);
    const std::vector<std::string> log = krtest::lines(krtest::read_file("x.log"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1].rfind(" This KORIMAT log file was created at ", 0), 0u) << log[1];
  }
}

}  // namespace
}  // namespace modeltest
