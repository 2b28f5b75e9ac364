#include <cstdlib>
#include <ctime>
#include <utility>

#include "kr_test.h"
#include "lifecycle_test.h"
#include "services/arith.h"
#include "services/cmdline.h"
#include "services/fio.h"
#include "lifecycle/logfile.h"
#include "services/settings.h"
#include "lifecycle/startup.h"
#include "lifecycle/stop.h"
#include "services/run_end.h"

using namespace lifecycle;
using namespace services;

namespace {

class InstallDirectory : public lctest::LifecycleTest {
 protected:
  std::string saved;
  bool had = false;
  void SetUp() override {
    lctest::LifecycleTest::SetUp();
    if (const char* v = std::getenv("krdir")) {
      had = true;
      saved = v;
    }
  }
  void TearDown() override {
    if (had) setenv("krdir", saved.c_str(), 1);
    else unsetenv("krdir");
    lctest::LifecycleTest::TearDown();
  }
  std::string lookup(std::string& err) {
    std::string dir;
    int len = -1;
    krtest::capture([&] { krlahenv("c", dir, len, err); });
    if (!iserr_text(err)) {
      EXPECT_EQ(len, int(dir.size()));
    }
    return dir;
  }
  static bool iserr_text(const std::string& e) { return !e.empty() && e[0] == 'E'; }
};

}  // namespace

TEST_F(InstallDirectory, FromTheEnvironmentOrTheDefault) {
  struct Case {
    const char* value;  // nullptr: not set
    std::string dir;
    std::string err;
  };
  const Case cases[] = {
      {nullptr, "/usr/local/kr", ""},
      {"", "/usr/local/kr", ""},
      {"\"\"", "/usr/local/kr", ""},
      {"/opt/kr", "/opt/kr", ""},
      {"/opt/kr   ", "/opt/kr", ""},
      {"/p/" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "", "E-ENV2 too short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    krenv.reset();
    if (c.value) setenv("krdir", c.value, 1);
    else unsetenv("krdir");
    std::string err;
    std::string dir = lookup(err);
    EXPECT_EQ(err, c.err);
    if (c.err.empty()) {
      EXPECT_EQ(dir, c.dir);
    }
  }
}

TEST_F(InstallDirectory, ReadOnceUntilForgotten) {
  setenv("krdir", "/first", 1);
  std::string err, dir;
  EXPECT_EQ(lookup(err), "/first");
  setenv("krdir", "/second", 1);
  EXPECT_EQ(lookup(err), "/first");
  int len = 0;
  krlahenv("s", dir, len, err);
  EXPECT_EQ(lookup(err), "/second");
  krtest::capture([&] { krlahenv("x", dir, len, err); });
  EXPECT_EQ(err, "E-Unexpected ACTION");
}

namespace {

// Start-up in this process, with its temporary directory of its own. The
// command line is the test program's own, whose words are extra words.
class StartUp : public lctest::LifecycleTest {
 protected:
  krtest::TempDir dir;
  std::string saved;
  bool had = false;
  void SetUp() override {
    lctest::LifecycleTest::SetUp();
    if (const char* v = std::getenv("TEMP")) {
      had = true;
      saved = v;
    }
    setenv("TEMP", dir.path().c_str(), 1);
    krbas1.mxothw = 100;
  }
  void TearDown() override {
    if (had) setenv("TEMP", saved.c_str(), 1);
    else unsetenv("TEMP");
    lctest::LifecycleTest::TearDown();
  }
};

}  // namespace

TEST_F(StartUp, SettingsAfterStartUp) {
  std::string err;
  krapr.fatal = 0;
  krapr.count = 7;
  // Today's day of the year and year, before and after start-up, so that a
  // run across midnight finds one of them.
  auto today = [] {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return std::pair<int, int>(tm.tm_yday + 1, tm.tm_year + 1900);
  };
  const auto before = today();
  std::string out = krtest::capture([&] { krstrt("<a title>", 0, "fxprog", 34000, err); });
  const auto after = today();
  ASSERT_EQ(err, "") << out;
  int v = -1;
  krrec(v, err);
  EXPECT_EQ(v, 1);
  krfprt(v, err);
  EXPECT_EQ(v, 1);
  krcmdf(v, err);
  EXPECT_EQ(v, 0);
  char letter = ' ';
  int unit = 0;
  krlog(letter, unit, err);
  EXPECT_EQ(letter, 'b');
  EXPECT_EQ(unit, krtmpl.unit);
  // The formatter of the core now ends the run through the full sequence.
  EXPECT_EQ(services::run_end_step(), &krstop);
  EXPECT_EQ(err, "");
  std::string name;
  krprn(name, 8);
  EXPECT_EQ(name, "FXPROG  ");
  krpvi(v);
  EXPECT_EQ(v, 34000);
  EXPECT_EQ(krrun.at(21), 'n');
  EXPECT_EQ(krrun.at(20), 'n');
  EXPECT_EQ(krruni.word(kRuniDeleteIfOkUnit), -1000);
  EXPECT_EQ(krbas1.exeknown, 1);
  EXPECT_EQ(krbas1.dirknown, 1);
  // The clock starts on today's day of the year.
  const std::pair<int, int> origin(krruni.word(kRuniStartDay), krruni.word(kRuniStartYear));
  EXPECT_TRUE(origin == before || origin == after) << origin.first << " " << origin.second;
  // Arithmetic problems are fatal again and none is counted.
  EXPECT_EQ(krapr.fatal, 1);
  EXPECT_EQ(krapr.count, 0);
  // The banner went to the terminal and, after its own banner, to the
  // temporary log.
  EXPECT_NE(out.find(" <a title>\n"), std::string::npos);
  fio::flush(krtmpl.unit);
  std::string log = krtest::read_file(krtmpl.name);
  EXPECT_EQ(log.find(" \n This KORIMAT log file was created at "), 0u);
  EXPECT_NE(log.find("\n <a title>\n"), std::string::npos);
  // The path line wraps when the build directory is deep, so only its
  // start is looked for.
  EXPECT_NE(log.find(" Full path name of running EXE is:"), std::string::npos);
}
