// Both programs run as real processes in a folder they cannot write, their
// temporary files elsewhere: a read-only mount of a copy of their example
// where the tests run as root (whom permission bits do not stop), a folder
// without write permission otherwise. On each road (the Command file with
// its log statement, -log, -lon, a Stored-input file), in a fresh copy and
// again with an earlier run's outputs present, the run fails, and the
// report of its first failure, before its first traceback line, gives the
// I/O status and the system's reason; every file of the folder keeps its
// bytes and none is made.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "answers.h"
#include "cmf_edit.h"
#include "example_dir.h"
#include "kr_test.h"
#include "read_only.h"
#include "run_checks.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;

class UnwritableFolder : public ExampleDir {
 protected:
  void TearDown() override {
    make_writable();
    ExampleDir::TearDown();
  }

  // The program's example in the folder "w" beside tmp/, with plain.cmf (its
  // Command file without the log statement) and a.sti (its usual answers);
  // with `earlier`, after a clean run of the road there.
  void prepare(const std::string& program, const std::vector<std::string>& road, bool earlier) {
    copy_example(program, true);
    const std::string cmf = krtest::read_file("w/run.cmf");
    krtest::write_file("w/plain.cmf", replaced("log file", "")(cmf));
    krtest::write_file("w/a.sti", "\n" + joined(program == "ledora" ? kLedoraAnswers : kDecompAnswers));
    if (!earlier) return;
    const drvtest::Outcome clean = run(program, road, "/dev/null", {}, "w");
    ASSERT_EQ(clean.code, 0) << clean.out;
  }
  // The folder "w" beside tmp/, holding the program's example or nothing.
  void copy_example(const std::string& program, bool files) {
    make_writable();
    example(program);
    fs::create_directory("w");
    for (const auto& e : fs::directory_iterator(dir.path())) {
      if (!e.is_regular_file()) continue;
      if (files)
        fs::rename(e.path(), dir.file("w/" + e.path().filename().string()));
      else
        fs::remove(e.path());
    }
  }
  // Makes "w" unwritable, seen as `folder`; the system's reason for
  // refusing a file there in `reason`. False when neither way can be had.
  bool make_unwritable() {
    if (::geteuid() == 0) {
      // Permission bits do not stop root: a read-only view of the folder.
      fs::create_directory("ro");
      if (!read_only_view(dir.file("w"), dir.file("ro"))) return false;
      mounted = dir.file("ro");
      folder = "ro";
      reason = std::strerror(EROFS);
      return true;
    }
    if (::chmod("w", 0555) != 0) return false;
    locked = true;
    folder = "w";
    reason = std::strerror(EACCES);
    return true;
  }
  void make_writable() {
    if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
    mounted.clear();
    if (locked) ::chmod(dir.file("w").c_str(), 0755);
    locked = false;
  }
  // Every file of "w" and its bytes.
  std::map<std::string, std::string> held() const {
    std::map<std::string, std::string> f;
    for (const auto& e : fs::directory_iterator(dir.file("w")))
      if (e.is_regular_file()) f[e.path().filename().string()] = krtest::read_file(e.path().string());
    return f;
  }

  // Expects the lines of the I/O status and the system's reason among
  // `lines`.
  void expect_reason(const std::vector<std::string>& lines, const std::string& out) const {
    EXPECT_TRUE(drvtest::has_line_starting(lines, "      (IOSTAT value is ")) << out;
    EXPECT_TRUE(drvtest::has_line(lines, "  %% The I/O library gives this explanation:")) << out;
    EXPECT_TRUE(drvtest::has_line(lines, " " + reason)) << reason << "\n" << out;
  }
  static constexpr const char* kSkipped =
      "no folder that cannot be written can be made here: neither a read-only bind mount (as root) nor a folder "
      "without write permission (as another user)";

  std::string folder;
  std::string reason;
  std::string mounted;
  bool locked = false;
};

TEST_F(UnwritableFolder, TheFirstFailureGivesTheSystemsReason) {
  const std::vector<std::vector<std::string>> roads = {
      {"-cmf", "run.cmf"},
      {"-cmf", "plain.cmf", "-log", "x.log"},
      {"-cmf", "plain.cmf", "-lon", "x.log"},
      {"-sti", "a.sti"},
  };
  for (const std::string program : {"ledora", "decomp"}) {
    for (const auto& road : roads) {
      for (const bool earlier : {false, true}) {
        std::string what = program;
        for (const std::string& a : road) what += " " + a;
        SCOPED_TRACE(what + (earlier ? ", after a clean run" : ", in a fresh copy"));
        prepare(program, road, earlier);
        if (HasFatalFailure()) return;
        if (!make_unwritable()) {
          make_writable();
          GTEST_SKIP() << kSkipped;
        }
        const auto before = held();
        const drvtest::Outcome r = run(program, road, "/dev/null", {}, folder);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(drvtest::has_line(r.lines, drvtest::kFail)) << r.out;
        // The report of the first failure: the lines before its traceback.
        const auto trace = std::find_if(r.lines.begin(), r.lines.end(), [](const std::string& l) {
          return l.find("(ERROR RETURN FROM ROUTINE:") != std::string::npos;
        });
        expect_reason(std::vector<std::string>(r.lines.begin(), trace), r.out);
        make_writable();
        expect_kept(before, held());
      }
    }
  }
}

// The data generator in such a folder, empty or holding a data base it
// would replace, writes nothing: the lines of the opening it could not make
// give the system's reason.
TEST_F(UnwritableFolder, TheGeneratorGivesTheSystemsReason) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "a data base there" : "an empty folder");
    copy_example("ledora", earlier);
    if (!make_unwritable()) {
      make_writable();
      GTEST_SKIP() << kSkipped;
    }
    const auto before = held();
    const drvtest::Outcome r =
        drvtest::run(std::string(KR_MODELS_DIR) + "/kr_datagen", {"ledora", folder}, dir.file("tmp"));
    EXPECT_EQ(r.code, 1) << r.out;
    expect_reason(r.lines, r.out);
    EXPECT_TRUE(drvtest::has_line_starting(r.lines, "  **UNABLE TO OPEN NEW FILE '")) << r.out;
    make_writable();
    expect_kept(before, held());
  }
}

}  // namespace
}  // namespace modeltest
