/*
 * Checks how the install directory is found from the environment variable krdir, with a default
 * when that gives none. The fixture saves the variable, puts it back afterwards, and resets krenv
 * around each test, because a directory once looked up is kept there. The cases then set the
 * variable and read the directory through one helper.
 */
#include <cstdlib>

#include "kr_test.h"
#include "services/startup.h"

using namespace services;

namespace {

class InstallDirectory : public krtest::RunTest {
 protected:
  std::string saved;
  bool had = false;
  void SetUp() override {
    krtest::RunTest::SetUp();
    krenv.reset();
    // The text is copied at once, because the pointer from getenv may no longer be valid after a
    // later setenv or unsetenv.
    if (const char* v = std::getenv("krdir")) {
      had = true;
      saved = v;
    }
  }
  void TearDown() override {
    if (had) setenv("krdir", saved.c_str(), 1);
    else unsetenv("krdir");
    krenv.reset();
    krtest::RunTest::TearDown();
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
  // After this "s" call the next lookup reads the variable again, so /second shows up without a
  // reset of krenv.
  krlahenv("s", dir, len, err);
  EXPECT_EQ(lookup(err), "/second");
  krtest::capture([&] { krlahenv("x", dir, len, err); });
  EXPECT_EQ(err, "E-Unexpected ACTION");
}
