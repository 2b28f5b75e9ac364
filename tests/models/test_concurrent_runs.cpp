// Two runs of one Command file in one directory, as real processes: a run
// holds the outputs it made until it ends, so that a second run that would
// replace one of them refuses before it deletes anything (exit code 1, the
// explanation of a file that could not be deleted, the error of the file it
// was opening), and the first run ends as it would have ended alone.
//
// The first run is held at a known point without any timing: its terminal
// lines go into a pipe of 4 KiB that the test stops reading once the run has
// opened its outputs, so that the run blocks writing its next lines (what
// follows is longer than the pipe and the stream's buffer together) until
// the test reads on.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "models/datagen/write_files.h"
#include "models/ledora/ledora_desc.h"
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
  int finish_first() {
    const int status = first.finish();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// A second run started while the first writes its outputs on 160 regions:
// it refuses the first output it meets, the log file, and the first run's
// outputs are those of a run alone.
TEST_F(ConcurrentRuns, ASecondRunRefusesTheOutputsOfAFirstStillRunning) {
  ASSERT_NO_FATAL_FAILURE(regions_160());
  ASSERT_NO_FATAL_FAILURE(start_first());
  const drvtest::Outcome second = run();
  ASSERT_TRUE(first.running()) << "the first run ended before the second had run";
  EXPECT_EQ(second.code, 1);
  EXPECT_TRUE(drvtest::has_flat(second.out, refused("run.log"))) << second.out;
  EXPECT_TRUE(drvtest::has_line(second.lines, "   (E-Unable to open log file)")) << second.out;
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
      {"run.log", "   (E-Unable to open log file)", "FXOPCF"},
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

}  // namespace
}  // namespace modeltest
