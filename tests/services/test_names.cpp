#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kr_test.h"
#include "services/fio.h"
#include "services/names.h"

using krtest::RunTest;
using services::krcfe;
using services::kromsf;
using services::krsuf;
using services::krtmn2;
using services::krtmpn;

namespace {
const char* const kNotice = "A fatal error has occurred while running this program.";
}

TEST_F(RunTest, CodewordsGiveTheirSuffixes) {
  struct Case {
    const char* word;
    const char* suffix;
  };
  const Case cases[] = {{"sln", ".sl4"}, {"eq", ".eq4"},   {"smd", ".d4t"}, {"corvex_print", ".pi5"},
                        {"axs", ".axs"}, {"log   ", ".log"}, {"ud3", ".ud3"}, {"ud9", ".ud9"},
                        {"inx", ".inx"}, {"dwk", ".dwk"},   {"cnw", ".fb3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::string err, suffix;
    int len = 0;
    krsuf(c.word, suffix, len, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(suffix, c.suffix);
    EXPECT_EQ(len, 4);
  }
  for (const char* word : {"EQ", "ud2", "", "e"}) {
    SCOPED_TRACE(word);
    std::string err, suffix = "keep";
    int len = 0;
    std::string out = krtest::capture([&] { krsuf(word, suffix, len, err); });
    EXPECT_EQ(err, "E-Unknown codeword");
    EXPECT_EQ(len, 4);
    EXPECT_EQ(suffix, "keep");
    EXPECT_EQ(out.find(kNotice), std::string::npos);
    EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRSUF)"), std::string::npos);
  }
}

TEST_F(RunTest, SignificantLengthOfANameIsAtLeastOne) {
  std::string err;
  EXPECT_EQ(services::nlfnam("run.cmf   ", err), 7);
  EXPECT_EQ(services::nlfnam("    ", err), 1);
  EXPECT_EQ(services::nlfnam("", err), 0);
}

TEST_F(RunTest, SuffixIsCutOnlyFromTheFileName) {
  struct Case {
    std::string name, suffix, result;
  };
  const Case cases[] = {
      {"model.cmf", ".CMF", "model    "},
      {"MODEL.Cmf  ", ".cmf", "MODEL      "},
      {".cmf", ".cmf", ".cmf"},                     // not longer than the suffix
      {"dir/.cmf", ".cmf", "dir/.cmf"},             // the file name is the suffix alone
      {"../run.cmf", ".cmf", "../run    "},
      {"\"my run.cmf\"  ", ".cmf", "my run        "},  // quotes go first
      {"\"\"", ".cmf", "\"\""},
      {"model.har", ".cmf", "model.har"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name, err;
    kromsf(name, c.suffix, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(name, c.result);
  }
  std::string name(1025, 'a'), err;
  krtest::capture([&] { kromsf(name, ".cmf", err); });
  EXPECT_EQ(err, "E-STR2 too short");
}

TEST_F(RunTest, NewEndingReplacesTheSuffix) {
  struct Case {
    std::string name, ending;
    std::size_t width;
    std::string result;
  };
  const Case cases[] = {
      {"run.cmf", ".log", 10, "run.log   "},
      {"a.b.d", ".x", 5, "a.b.x"},
      {"../run", ".log", 10, "../run.log"},          // a "." before the last "/" is no suffix
      {"dir.v2/run", ".log", 14, "dir.v2/run.log"},
      {"run     ", ".log", 8, "run.log "},           // no ".": trailing blanks are not kept
      {"/tmp/x.sti", "_b.log", 0, "/tmp/x_b.log" + std::string(500, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out(c.width, '?'), err;
    krcfe(c.name, c.ending, out, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, c.result);
  }
  // The ending must fit whole.
  std::string out(8, '?'), err;
  std::string text = krtest::capture([&] { krcfe("abcdefgh", ".log", out, err); });
  EXPECT_EQ(err, "E-NEWFN not long enough");
  EXPECT_EQ(out, "abcdefgh");
  EXPECT_NE(text.find(kNotice), std::string::npos);
  EXPECT_NE(text.find("(ERROR RETURN FROM ROUTINE: KRCFE)"), std::string::npos);
}

class TempNameTest : public RunTest {
 protected:
  krtest::TempDir dir;
  std::string name(std::string_view suffix, std::string_view avoid = " ") {
    std::string n, err;
    krtmn2(suffix, avoid, n, err);
    return iserr(err) ? err : n;
  }
  static bool iserr(const std::string& e) { return !e.empty() && e[0] == 'E'; }
};

TEST_F(TempNameTest, FirstFreeNameOfThePattern) {
  EXPECT_EQ(name(".log"), "krxx1.log");
  EXPECT_FALSE(services::fio::exists("krxx1.log"));  // nothing is left behind
  krtest::write_file("krxx1.log", "user data");
  EXPECT_EQ(name(".log"), "krxx2.log");
  EXPECT_EQ(name(".exs"), "krxx1.exs");
  EXPECT_EQ(name(".log", "KRXX2.LOG"), "krxx3.log");
  std::remove("krxx1.log");
  EXPECT_EQ(name(".log", "krxx1.log"), "krxx2.log");
  for (int i = 1; i <= 9; ++i) krtest::write_file("krxx" + std::to_string(i) + ".log", "");
  EXPECT_EQ(name(".log  "), "krx10.log");
  std::string n, err;
  krtmpn(".ewk", n, err);
  EXPECT_EQ(n, "krxx1.ewk");
}

TEST_F(TempNameTest, ExistingLinksAreNeverUsed) {
  ASSERT_EQ(symlink("elsewhere.log", "krxx1.log"), 0);
  EXPECT_EQ(name(".log"), "krxx2.log");
  EXPECT_FALSE(services::fio::exists("elsewhere.log"));
}

// When every name of the pattern is taken the result is an error, never a
// name that may belong to someone else.
TEST_F(TempNameTest, NoFreeNameIsAnError) {
  for (int i = 1; i <= 99; ++i) {
    std::string digits = std::to_string(i);
    krtest::write_file(std::string("krxxx").substr(0, 5 - digits.size()) + digits + ".log", "x");
  }
  std::string n = "unset", err;
  std::string out = krtest::capture([&] { krtmn2(".log", " ", n, err); });
  EXPECT_EQ(err, "E-Cannot find new temporary file name");
  EXPECT_EQ(n, "unset");
  EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRTMN2)"), std::string::npos);
  EXPECT_FALSE(krtest::has(out, "IOSTAT")) << out;  // every name taken: no failure of the system
  EXPECT_FALSE(services::fio::exists("krxxx.log"));

  err.clear();
  krtest::capture([&] { krtmpn(".log", n, err); });
  EXPECT_EQ(err, "E-Cannot find new temporary file name");
}

// The search for a free name: the names in their order, a name taken
// (refused as existing by its creation, or found first when asked to look)
// passed over, any other failure ending the search with its status and the
// name that met it; with every name taken, EEXIST and the last name tried.
TEST_F(TempNameTest, SearchTakesTheFirstFreeNameInOrder) {
  krtest::write_file("n1", "");
  krtest::write_file("n2", "");
  struct Case {
    const char* what;
    int most;
    bool look_first;
    const char* refused;  // the name whose creation fails otherwise
    int status;
    const char* name;
    const char* tried;  // the names handed to the creation, in order
  };
  const Case cases[] = {
      {"taken names refused", 5, false, "", 0, "n3", "n1 n2 n3 "},
      {"taken names looked at", 5, true, "", 0, "n3", "n3 "},
      {"another failure ends it", 5, true, "n3", EACCES, "n3", "n3 "},
      {"another failure ends it, taken first", 5, false, "n1", EACCES, "n1", "n1 "},
      {"every name taken", 2, false, "", EEXIST, "n2", "n1 n2 "},
      {"every name taken, looked at", 2, true, "", EEXIST, "n2", ""},
      {"no name to try", 0, true, "", EEXIST, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string tried;
    const services::FreeName got = services::take_free_name(
        c.most, c.look_first, [](int i) { return "n" + std::to_string(i); },
        [&](const std::string& n) {
          tried += n + " ";
          if (n == c.refused) return EACCES;
          return services::fio::exists(n) ? EEXIST : 0;
        });
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.name, c.name);
    EXPECT_EQ(tried, c.tried);
  }
  EXPECT_FALSE(services::fio::exists("n3"));
}

// A directory where nothing can be created (here: one already removed; a
// read-only one alike) is an error, after the lines that name the file and
// give the system's reason.
TEST_F(TempNameTest, DirectoryWithoutRoomIsAnError) {
  ASSERT_EQ(mkdir("gone", 0700), 0);
  ASSERT_EQ(chdir("gone"), 0);
  ASSERT_EQ(rmdir("../gone"), 0);
  std::string n, err;
  const std::string out = krtest::capture([&] { krtmn2(".log", " ", n, err); });
  EXPECT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_EQ(err, "E-Cannot find new temporary file name");
  EXPECT_TRUE(krtest::has(out, "  %% Unable to create the temporary file 'krxx1.log'\n")) << out;
  EXPECT_TRUE(krtest::has(out, "      (IOSTAT value is 2.)\n")) << out;
  EXPECT_TRUE(krtest::has(out, "\n " + std::string(std::strerror(ENOENT)) + "\n")) << out;
  EXPECT_LT(out.find("IOSTAT"), out.find("(ERROR RETURN FROM ROUTINE: KRTMN2)")) << out;
}

TEST_F(RunTest, TemporaryDirectoryFromTheEnvironment) {
  struct Case {
    const char* temp;
    const char* tmpdir;
    const char* dir;
  };
  const Case cases[] = {{"/t1", "/t2", "/t1"}, {nullptr, "/t2/", "/t2"}, {"  ", "/t2", "/t2"},
                        {nullptr, nullptr, "."}, {"/", nullptr, "/"}};
  const char* old_temp = std::getenv("TEMP");
  const char* old_tmpdir = std::getenv("TMPDIR");
  std::string saved_temp = old_temp ? old_temp : "", saved_tmpdir = old_tmpdir ? old_tmpdir : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    c.temp ? setenv("TEMP", c.temp, 1) : unsetenv("TEMP");
    c.tmpdir ? setenv("TMPDIR", c.tmpdir, 1) : unsetenv("TMPDIR");
    EXPECT_EQ(services::temp_directory(), c.dir);
  }
  old_temp ? setenv("TEMP", saved_temp.c_str(), 1) : unsetenv("TEMP");
  old_tmpdir ? setenv("TMPDIR", saved_tmpdir.c_str(), 1) : unsetenv("TMPDIR");
}
