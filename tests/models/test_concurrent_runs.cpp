// Runs of one Command file in one directory, as real processes: a run
// holds the outputs and work files it made until it ends, so that another
// run that would replace one of them refuses before it deletes anything
// (exit code 1, the explanation of a file that could not be deleted, the
// error of the file it was opening), and the first run ends as it would have
// ended alone. A run holds its inputs too, and stops when one is changed
// all the same between its openings or while it reads it; the data
// generator is refused the inputs a run holds.
//
// A run is held at a known point without any timing: either its terminal
// lines go into a pipe of 4 KiB that the test stops reading once the run has
// opened its outputs, so that the run blocks writing its next lines (what
// follows is longer than the pipe and the stream's buffer together) until
// the test reads on; or it stops itself at a hold point of the file layer
// (KR_HOLD, services/fio.h) until the test continues it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "models/datagen/write_files.h"
#include "models/ledora/ledora_desc.h"
#include "services/layout.h"
#include "program_run.h"

namespace modeltest {
namespace {

const char* const kOutputsOpen = "--->  Beginning the preliminary pass (aimed at sets and subsets).";

// What a run's outputs hold, apart from the time of day they name.
std::map<std::string, std::string> outputs(const std::string& dir) {
  static const std::regex when("[0-9]{2}:[0-9]{2}:[0-9]{2} on [0-9]{2}-[A-Z]{3}-[0-9]{4}");
  std::map<std::string, std::string> m;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (e.is_regular_file() && n.starts_with("run") && n != "run.cmf")
      m[n] = std::regex_replace(krtest::read_file(e.path().string()), when, "HH:MM:SS on DD-MON-YYYY");
  }
  return m;
}

// The outputs of before that after lacks or holds otherwise.
std::vector<std::string> changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> v;
  for (const auto& [name, bytes] : before)
    if (!after.contains(name) || after.at(name) != bytes) v.push_back(name);
  return v;
}

// The explanation of a new file whose existing version another run holds.
std::string refused(const std::string& name) {
  return "**UNABLE TO OPEN NEW FILE '" + name +
         "'. It seems that the existing version of this file may be in use in another application."
         " [If so, you will need to close the file in that application before proceeding here.]"
         " Alternatively, perhaps the file is owned by another user and you are not able to delete it.";
}

// Writes bytes over the file in place, as cp over it does (the same inode),
// and with times_of puts back its times of access and modification from
// that look at it, as touch -r does.
void write_over(const std::string& path, const std::string& bytes, const struct stat* times_of) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  ASSERT_EQ(close(fd), 0);
  if (!times_of) return;
  const struct timespec times[2] = {times_of->st_atim, times_of->st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class ConcurrentRuns : public ProgramRun {
 protected:
  ConcurrentRuns() : ProgramRun("ledora") {}

  drvtest::PipedRun first;  // the first run

  // The data base of 160 regions in place of the example's.
  void regions_160() {
    models::datagen::Sizes z;
    z.regions = 160;
    krtest::capture([&] { models::datagen::write_data_files(models::ledora_desc(), dir.path(), z, 1, err); });
    ASSERT_EQ(err, "");
    services::fio::close_all();
  }

  // Starts the first run, its terminal lines into a pipe of 4 KiB, and reads
  // them until its outputs are open.
  void start_first() {
    const std::string prog = std::string(KR_MODELS_DIR) + "/ledora/ledora";
    ASSERT_TRUE(first.start(prog, {"-cmf", "run.cmf"}, dir.file("tmp")));
    ASSERT_TRUE(first.read_until(kOutputsOpen)) << first.seen;
  }
  // The rest of the first run's lines, and its exit code.
  int finish_first() { return finish(first); }

  // Starts a run that stops at its hold point ("point name n") and waits
  // until it has stopped there.
  void start_held(drvtest::PipedRun& r, const std::string& hold, const std::string& cmf = "run.cmf") {
    r.hold = hold;
    ASSERT_TRUE(r.start(std::string(KR_MODELS_DIR) + "/ledora/ledora", {"-cmf", cmf}, dir.file("tmp")));
    ASSERT_TRUE(r.wait_held()) << r.seen;
  }
  // The rest of a run's lines, and its exit code.
  static int finish(drvtest::PipedRun& r) {
    const int status = r.finish();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // What a run left of its results (its log names the files it met, so is
  // left out), against those of a run alone made after it.
  void expect_results_of_a_run_alone() {
    auto results = [&] {
      auto m = outputs(dir.path());
      m.erase("run.log");
      return m;
    };
    const auto together = results();
    for (const auto& [name, bytes] : outputs(dir.path())) std::filesystem::remove(dir.file(name));
    ASSERT_EQ(run().code, 0);
    const auto alone = results();
    EXPECT_EQ(changed(alone, together), std::vector<std::string>{}) << "differ from those of a run alone";
    EXPECT_EQ(alone.size(), together.size());
  }
  // A run of the Command file of another directory, in it (its work files
  // in its "tmp").
  drvtest::Outcome run_in(const std::string& other) {
    std::filesystem::current_path(other);
    drvtest::Outcome o =
        drvtest::run(std::string(KR_MODELS_DIR) + "/ledora/ledora", {"-cmf", "run.cmf"}, other + "/tmp");
    std::filesystem::current_path(dir.path());
    return o;
  }
  // Continues a run held before an opening of basedata.har that another
  // program has changed meanwhile: the run stops, naming the file.
  static void resume_to_a_changed_input(drvtest::PipedRun& a) {
    a.resume();
    EXPECT_EQ(finish(a), 1) << a.seen;
    EXPECT_TRUE(drvtest::has_flat(a.seen, "%% Data file 'basedata.har' has been changed or replaced since"
                                          " this run first opened it: another program has written it meanwhile."))
        << a.seen;
    EXPECT_TRUE(krtest::has(a.seen, "(E-Data file changed during the run)")) << a.seen;
    EXPECT_TRUE(krtest::has(a.seen, drvtest::kFail)) << a.seen;
  }
  // A run refused at a file another run holds (the explanation of its
  // opening, the error): it deleted nothing.
  static void expect_refused(const std::string& out, const std::string& explanation, const std::string& error) {
    EXPECT_TRUE(drvtest::has_flat(out, explanation)) << out;
    EXPECT_TRUE(krtest::has(out, "(" + error + ")")) << out;
    EXPECT_FALSE(krtest::has(out, "has been deleted")) << out;
  }
};

// A second run started while the first writes its outputs on 160 regions:
// it refuses the first file of the first run it meets, the work file of the
// extra statements (its log is made only once every name of the Command
// file is looked at, later), and the first run's outputs are those of a run
// alone.
TEST_F(ConcurrentRuns, ASecondRunRefusesTheOutputsOfAFirstStillRunning) {
  ASSERT_NO_FATAL_FAILURE(regions_160());
  ASSERT_NO_FATAL_FAILURE(start_first());
  const drvtest::Outcome second = run();
  ASSERT_TRUE(first.running()) << "the first run ended before the second had run";
  EXPECT_EQ(second.code, 1);
  EXPECT_TRUE(drvtest::has_flat(second.out, refused("run.exs"))) << second.out;
  EXPECT_TRUE(drvtest::has_line(second.lines, "   (E-Unable to open EXS file)")) << second.out;
  EXPECT_TRUE(drvtest::has_line(second.lines, drvtest::kFail)) << second.out;
  EXPECT_FALSE(krtest::has(second.out, "has been deleted")) << second.out;

  EXPECT_EQ(finish_first(), 0) << first.seen;
  EXPECT_TRUE(krtest::has(first.seen, drvtest::kOk)) << first.seen;
  const auto together = outputs(dir.path());
  EXPECT_EQ(together.size(), 5u);

  for (const auto& [name, bytes] : together) std::filesystem::remove(dir.file(name));
  ASSERT_EQ(run().code, 0);
  const auto alone = outputs(dir.path());
  EXPECT_EQ(changed(alone, together), std::vector<std::string>{}) << "differ from those of a run alone";
  EXPECT_EQ(alone.size(), together.size());
}

// Each output of a first run, held by the test as that run would hold it:
// the second run refuses that output, with the error of its kind, and
// changes no file but those it made itself before it met it.
TEST_F(ConcurrentRuns, EachOutputHeldIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* held;
    const char* error;  // the line of the "E-" text, "" when the traceback names none
    const char* from;   // the routine the refusal fails in
  };
  const Case cases[] = {
      {"run.log", "   (E-Unable to open log file)", "KRCRNF"},
      {"run.dis", "   (E-Display file not opened)", "FXONDF"},
      {"run-views.har", "", "FXOADF"},
      {"run-checks.har", "", "FXOADF"},
      {"run-summary.txt", "", "FXOADF"},
  };
  ASSERT_EQ(run().code, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    const auto before = outputs(dir.path());
    const int fd = ::open(c.held, O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const drvtest::Outcome second = run();
    close(fd);
    EXPECT_EQ(second.code, 1);
    EXPECT_TRUE(drvtest::has_flat(second.out, refused(c.held))) << second.out;
    if (*c.error) {
      EXPECT_TRUE(drvtest::has_line(second.lines, c.error)) << second.out;
    }
    EXPECT_TRUE(drvtest::has_line(second.lines, std::string("   (ERROR RETURN FROM ROUTINE: ") + c.from + ")"))
        << second.out;
    EXPECT_TRUE(drvtest::has_line(second.lines, drvtest::kFail)) << second.out;
    for (const std::string& name : changed(before, outputs(dir.path())))
      EXPECT_TRUE(krtest::has(second.out, "(Opened new file '" + name + "'.)")) << name << "\n" << second.out;
    // The outputs again as a run alone leaves them.
    ASSERT_EQ(run().code, 0);
  }
}

// An input replaced between the run's openings of it, by a program that
// knows nothing of the runs' locks: the run does not read on in the other
// data base but stops, naming the file. A run on the data base as it now
// stands is a run as any other.
TEST_F(ConcurrentRuns, AnInputReplacedBetweenItsOpeningsStopsTheRun) {
  std::filesystem::create_directory(dir.file("other"));
  krtest::capture(
      [&] { models::datagen::write_data_files(models::ledora_desc(), dir.file("other"), {}, 2, err); });
  ASSERT_EQ(err, "");
  services::fio::close_all();

  drvtest::PipedRun a;
  ASSERT_NO_FATAL_FAILURE(start_held(a, "read basedata.har 1"));
  std::filesystem::rename(dir.file("other/basedata.har"), dir.file("basedata.har"));
  resume_to_a_changed_input(a);

  const drvtest::Outcome again = run();
  EXPECT_EQ(again.code, 0) << again.out;
}

// The same file, rewritten in place at that point (same inode, same size,
// one value changed), as cp over it would, and then with its times of
// access and change put back from before (touch -r): the run stops all the
// same, the change of the inode being one no program can undo.
TEST_F(ConcurrentRuns, AnInputRewrittenInPlaceStopsTheRunEvenWithItsTimesPutBack) {
  const std::string path = dir.file("basedata.har");
  for (const bool times_back : {false, true}) {
    SCOPED_TRACE(times_back ? "times put back" : "times left");
    copy_example();
    // The last non-zero value of the last record, doubled.
    std::string bytes = krtest::read_file(path);
    auto u32 = [&](std::size_t at) {
      std::uint32_t v = 0;
      std::memcpy(&v, bytes.data() + at, 4);
      return v;
    };
    const std::size_t body = bytes.size() - 4 - u32(bytes.size() - 4);
    std::size_t at = bytes.size() - 8;
    while (at > body + 8 && u32(at) == 0) at -= 4;
    float value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    ASSERT_NE(value, 0.0f);
    value *= 2;
    std::memcpy(bytes.data() + at, &value, 4);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    drvtest::PipedRun a;
    ASSERT_NO_FATAL_FAILURE(start_held(a, "read basedata.har 1"));
    ASSERT_NO_FATAL_FAILURE(write_over(path, bytes, times_back ? &before : nullptr));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    if (times_back) {
      ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
      ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    resume_to_a_changed_input(a);
  }
}

// An input rewritten in place while the run is reading it, as cp of another
// data base over it makes (same inode, the same size for the same sizes),
// with its times put back (touch -r): the run is held at the file layer's
// look at the input after a read of its bytes, which has then read what
// stood before, and the file is rewritten there. Whether the rewrite came
// before or after the bytes the run holds, none of them is used: the run
// stops, naming the file, exit code 1, and what it made is announced as
// possibly incomplete, never as a result.
TEST_F(ConcurrentRuns, AnInputRewrittenWhileTheRunReadsItStopsTheRun) {
  struct Case {
    const char* what;
    int regions;       // 0: the example's data base
    const char* hold;  // where the run is held (the look's number for the file)
    const char* file;  // the file rewritten there
    bool other_layout = false;  // the data base in the other record layout, read from a copy
  };
  const Case cases[] = {
      {"the names of a set, at the first look", 0, "check sets.har 1", "sets.har"},
      {"the first values read", 0, "check basedata.har 1", "basedata.har"},
      {"values read after others", 0, "check basedata.har 10", "basedata.har"},
      {"values of 160 regions read after others", 160, "check basedata.har 10", "basedata.har"},
      {"an input of the other layout, while it is copied", 0, "check basedata.har 1", "basedata.har", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    copy_example();
    models::datagen::Sizes z;
    if (c.regions > 0) {
      z.regions = c.regions;
      krtest::capture([&] { models::datagen::write_data_files(models::ledora_desc(), dir.path(), z, 1, err); });
      ASSERT_EQ(err, "");
    }
    // Another data base of the same sizes.
    std::filesystem::create_directory(dir.file("other"));
    krtest::capture([&] { models::datagen::write_data_files(models::ledora_desc(), dir.file("other"), z, 2, err); });
    ASSERT_EQ(err, "");
    services::fio::close_all();
    const std::string path = dir.file(c.file);
    if (c.other_layout) {
      // Both data bases with variable-length record markers.
      for (const std::string& f : {path, dir.file(std::string("other/") + c.file)}) {
        int done = 0, result = 0;
        krtest::capture([&] { services::krtclf("fuj", f, "lah", f + ".v", 1, done, result, err); });
        ASSERT_EQ(err, "");
        ASSERT_EQ(done, 1);
        std::filesystem::rename(f + ".v", f);
      }
    }
    const std::string other = krtest::read_file(dir.file(std::string("other/") + c.file));
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    drvtest::PipedRun a;
    ASSERT_NO_FATAL_FAILURE(start_held(a, c.hold));
    ASSERT_NO_FATAL_FAILURE(write_over(path, other, &before));
    a.resume();
    EXPECT_EQ(finish(a), 1) << a.seen;
    EXPECT_TRUE(drvtest::has_flat(a.seen, std::string("%% Data file '") + c.file +
                                              "' has been changed or replaced since this run first opened it:"
                                              " another program has written it meanwhile."))
        << a.seen;
    EXPECT_TRUE(krtest::has(a.seen, "(E-Data file changed during the run)")) << a.seen;
    EXPECT_TRUE(krtest::has(a.seen, drvtest::kFail)) << a.seen;
    EXPECT_FALSE(krtest::has(a.seen, drvtest::kOk)) << a.seen;
    EXPECT_FALSE(krtest::has(a.seen, "The data on this file are not as expected")) << a.seen;
    for (const auto& [name, bytes] : outputs(dir.path()))
      if (name != "run.log") {
        EXPECT_TRUE(krtest::has(a.seen, "(%%Information. Retained (possibly incomplete) file '" + name + "'.)"))
            << name << "\n" << a.seen;
      }
    std::filesystem::remove_all(dir.file("other"));
  }
}

// The data generator writing the data base of a run still going: like a run
// that would replace a file another run holds, it is refused, with the
// programs' explanation of that file, before it has written any file; the
// run ends as alone.
TEST_F(ConcurrentRuns, TheDataGeneratorIsRefusedTheInputsOfARunStillGoing) {
  const std::string sets = krtest::read_file(dir.file("sets.har")), base = krtest::read_file(dir.file("basedata.har"));
  drvtest::PipedRun a;
  ASSERT_NO_FATAL_FAILURE(start_held(a, "read basedata.har 1"));
  const std::string gen = std::string(KR_MODELS_DIR) + "/kr_datagen ledora " + dir.path() + " seed=2 > " +
                          dir.file("gen.out") + " 2> " + dir.file("gen.err");
  const int st = std::system(gen.c_str());
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 1);
  const std::string out = krtest::read_file(dir.file("gen.out"));
  EXPECT_TRUE(drvtest::has_flat(out, refused(dir.file("sets.har")))) << out;
  EXPECT_EQ(krtest::read_file(dir.file("gen.err")), "E-Unable to open new file " + dir.file("sets.har") + "\n");
  EXPECT_EQ(krtest::read_file(dir.file("sets.har")), sets);
  EXPECT_EQ(krtest::read_file(dir.file("basedata.har")), base);
  std::filesystem::remove(dir.file("gen.out"));
  std::filesystem::remove(dir.file("gen.err"));

  a.resume();
  EXPECT_EQ(finish(a), 0) << a.seen;
  expect_results_of_a_run_alone();
}

// The inode of an input changed meanwhile, between the run's openings of it
// or while the run reads it: another name linked to it (as a backup by hard
// links makes), its permissions changed, or that name removed again; or one
// of these in the same moment as a rewrite in place with its times put back
// (cp of another data base of the same size over it and touch -r, then
// chmod or ln; or cp -p of a data base of the same size and modification
// time and another mode). Each moves the file's change time, and the run
// cannot tell which of them did: it stops, naming the file, as for any
// other change.
TEST_F(ConcurrentRuns, AnInputWhoseInodeChangedMeanwhileStopsTheRun) {
  const std::string path = dir.file("basedata.har");
  const std::string link = dir.file("basedata-link.har");
  const std::string other = dir.file("other/basedata.har");
  std::filesystem::create_directory(dir.file("other"));
  krtest::capture([&] { models::datagen::write_data_files(models::ledora_desc(), dir.file("other"), {}, 2, err); });
  ASSERT_EQ(err, "");
  services::fio::close_all();
  struct stat before {};
  auto rewrite = [&] { write_over(path, krtest::read_file(other), &before); };
  auto linked = [&] { ASSERT_EQ(::link(path.c_str(), link.c_str()), 0); };
  auto read_only = [&] { ASSERT_EQ(chmod(path.c_str(), 0444), 0); };
  // The other data base given the time of the input and another mode, and
  // copied over the input with both.
  auto copied_keeping_both = [&] {
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    ASSERT_EQ(chmod(other.c_str(), 0444), 0);
    const std::string cp = "cp -p " + other + " " + path;
    ASSERT_EQ(std::system(cp.c_str()), 0);
    ASSERT_EQ(chmod(other.c_str(), 0644), 0);
  };
  struct Case {
    const char* what;
    const char* hold;  // where the run is held while the inode changes
    std::function<void()> change;  // leaves the size and the modification time as they were
  };
  const std::vector<Case> cases = {
      {"another name linked", "read basedata.har 1", linked},
      {"its permissions changed", "read basedata.har 1", read_only},
      {"another name linked and removed again", "read basedata.har 1",
       [&] {
         linked();
         read_only();
         ASSERT_EQ(unlink(link.c_str()), 0);
       }},
      {"rewritten, times put back, made read-only, while it is read", "check basedata.har 1",
       [&] {
         rewrite();
         read_only();
       }},
      {"rewritten, times put back, another name linked, while it is read", "check basedata.har 1",
       [&] {
         rewrite();
         linked();
       }},
      {"cp -p of a data base of the same size and time, another mode", "check basedata.har 1", copied_keeping_both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    copy_example();
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    drvtest::PipedRun a;
    ASSERT_NO_FATAL_FAILURE(start_held(a, c.hold));
    ASSERT_NO_FATAL_FAILURE(c.change());
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    ASSERT_FALSE(after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
    resume_to_a_changed_input(a);
    std::filesystem::remove(link);
    chmod(path.c_str(), 0644);
  }
}

// Another run reading the same inputs meanwhile (opening them, holding
// them shared, reading them) changes nothing a run notes of them: both end
// as alone.
TEST_F(ConcurrentRuns, TwoRunsReadingTheSameInputsBothEndAsAlone) {
  namespace fs = std::filesystem;
  const std::string reader = dir.file("reader");
  fs::create_directories(reader + "/tmp");
  std::string cmf = krtest::read_file(dir.file("run.cmf"));
  for (const char* name : {"sets.har", "basedata.har"}) {
    const std::size_t at = cmf.find(std::string(" ") + name + ";");
    ASSERT_NE(at, std::string::npos) << name;
    cmf.replace(at + 1, std::strlen(name), "\"" + dir.file(name) + "\"");
  }
  krtest::write_file(reader + "/run.cmf", cmf);

  drvtest::PipedRun a;
  ASSERT_NO_FATAL_FAILURE(start_held(a, "read basedata.har 1"));
  const drvtest::Outcome b = run_in(reader);
  EXPECT_EQ(b.code, 0) << b.out;
  a.resume();
  EXPECT_EQ(finish(a), 0) << a.seen;
  fs::remove_all(reader);
  expect_results_of_a_run_alone();
}

// A run that would write, as its output, an input of a run still going
// refuses it, before deleting anything; the first run ends as alone.
TEST_F(ConcurrentRuns, ARunRefusesToReplaceAnInputOfAnotherRun) {
  namespace fs = std::filesystem;
  const std::string writer = dir.file("writer");
  fs::create_directories(writer + "/tmp");
  for (const auto& e : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/ledora"))
    fs::copy_file(e.path(), writer + "/" + e.path().filename().string());
  krtest::write_file(writer + "/run.cmf", krtest::read_file(writer + "/run.cmf") +
                                              "xfile (new) OUT \"" + dir.file("basedata.har") + "\" ;\n"
                                              "xtransfer \"VST\" from file BASEDATA to file OUT ;\n");
  const std::string input = krtest::read_file(dir.file("basedata.har"));

  drvtest::PipedRun a;
  ASSERT_NO_FATAL_FAILURE(start_held(a, "read basedata.har 1"));
  const drvtest::Outcome b = run_in(writer);
  EXPECT_EQ(b.code, 1) << b.out;
  EXPECT_TRUE(drvtest::has_flat(b.out, refused(dir.file("basedata.har")))) << b.out;
  EXPECT_FALSE(krtest::has(b.out, "has been deleted")) << b.out;
  EXPECT_EQ(krtest::read_file(dir.file("basedata.har")), input);

  a.resume();
  EXPECT_EQ(finish(a), 0) << a.seen;
  fs::remove_all(writer);
  expect_results_of_a_run_alone();
}

// Three runs started together never delete a file another of them holds.
// The first is held between its opening of the first file the runs share
// and its lock: the element file for runs of one Command file, the log
// for runs of three Command files that name one log. The second then takes
// that file's place and is held while it holds its files; the third finds
// a file held and refuses it; the first, its file gone and another in its
// place, refuses a file the second holds too and deletes nothing; the
// second ends as alone, its log file its own.
TEST_F(ConcurrentRuns, ThreeRunsNeverDeleteAFileAnotherHolds) {
  struct Case {
    const char* what;
    bool earlier;  // an earlier run's files are there at the start
    bool own;      // each run has its own Command file, all naming the log shared.log
    const char* first, *second;  // where each is held
    std::string explanation;     // the refusal of the third run and the first
    const char* error;
  };
  const Case cases[] = {
      // The first has made the file of its test write: the second deletes it
      // (it is not locked yet) and makes its own, holding all its files.
      {"a file made, taken before its lock", false, false, "lock run.el2 1", "read basedata.har 1",
       refused("run.exs"), "E-Unable to open EXS file"},
      {"a log made, taken before its lock", false, true, "lock shared.log 1", "read basedata.har 1",
       refused("shared.log"), "E-Unable to open log file"},
      // The first has opened the old file to delete it (an element file a
      // killed run left, an earlier log): the second deletes it first and
      // is held before it deletes a file of its own, locked.
      {"a file to delete, replaced before its lock", true, false, "lock run.el2 1", "remove run.el2 2",
       "**UNABLE TO OPEN FILE 'run.el2'.", "E-EL2UN not open"},
      {"a log to delete, replaced before its lock", true, true, "lock shared.log 1", "remove shared.log 2",
       refused("shared.log"), "E-Unable to open log file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    copy_example();
    const char* cmfs[] = {"run.cmf", "run.cmf", "run.cmf"};
    if (c.own) {
      std::string cmf = krtest::read_file("run.cmf");
      const std::size_t at = cmf.find("log file = yes;");
      ASSERT_NE(at, std::string::npos);
      cmf.replace(at, 15, "log file = shared.log;");
      cmfs[0] = "a.cmf", cmfs[1] = "b.cmf", cmfs[2] = "c.cmf";
      for (const char* name : cmfs) krtest::write_file(name, cmf);
    }
    if (c.earlier) {
      ASSERT_EQ(run().code, 0);
      krtest::write_file(c.own ? "shared.log" : "run.el2", "left by an earlier run\n");
    }
    drvtest::PipedRun r1, r2;
    ASSERT_NO_FATAL_FAILURE(start_held(r1, c.first, cmfs[0]));
    ASSERT_NO_FATAL_FAILURE(start_held(r2, c.second, cmfs[1]));

    const drvtest::Outcome r3 =
        drvtest::run(std::string(KR_MODELS_DIR) + "/ledora/ledora", {"-cmf", cmfs[2]}, dir.file("tmp"));
    EXPECT_EQ(r3.code, 1) << r3.out;
    expect_refused(r3.out, c.explanation, c.error);

    r1.resume();
    EXPECT_EQ(finish(r1), 1) << r1.seen;
    expect_refused(r1.seen, c.explanation, c.error);

    r2.resume();
    EXPECT_EQ(finish(r2), 0) << r2.seen;
    EXPECT_TRUE(krtest::has(krtest::read_file(dir.file(c.own ? "shared.log" : "run.log")), drvtest::kOk));
    if (!c.own) expect_results_of_a_run_alone();
  }
}

// The element file, a work file replaced by name, is held as the outputs
// are: a second run (without log files, so that the element file is the
// first file the two share) refuses it while the first holds it, and
// deletes nothing.
TEST_F(ConcurrentRuns, TheElementFileIsHeldAsTheOutputsAre) {
  const std::string cmf = krtest::read_file("run.cmf");
  const std::size_t at = cmf.find("log file = yes;\n");
  ASSERT_NE(at, std::string::npos);
  krtest::write_file("run.cmf", cmf.substr(0, at) + cmf.substr(at + 16));

  drvtest::PipedRun r1;
  ASSERT_NO_FATAL_FAILURE(start_held(r1, "lock run.exs 1"));
  const std::string el2 = krtest::read_file(dir.file("run.el2"));
  const drvtest::Outcome r2 = run();
  EXPECT_EQ(r2.code, 1) << r2.out;
  EXPECT_TRUE(krtest::has(r2.out, "(IOSTAT value is 1009.)")) << r2.out;
  EXPECT_TRUE(drvtest::has_flat(r2.out, "**UNABLE TO OPEN FILE 'run.el2'.")) << r2.out;
  EXPECT_TRUE(krtest::has(r2.out, "(E-EL2UN not open)")) << r2.out;
  EXPECT_FALSE(krtest::has(r2.out, "has been deleted")) << r2.out;
  EXPECT_EQ(krtest::read_file(dir.file("run.el2")), el2);

  r1.resume();
  EXPECT_EQ(finish(r1), 0) << r1.seen;
  EXPECT_FALSE(std::filesystem::exists(dir.file("run.el2")));
  expect_results_of_a_run_alone();
}

}  // namespace
}  // namespace modeltest
