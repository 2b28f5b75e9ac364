// The register of the run's files: when two names are one file, which
// files may be one file, what a refusal says and which file it refuses,
// and the files that are the run's without an entry.
#include <filesystem>
#include <string>
#include <vector>

#include "kr_test.h"
#include "lifecycle/register.h"
#include "lifecycle_test.h"
#include "services/cmdline.h"
#include "services/fio.h"
#include "services/units.h"

using namespace lifecycle;
using namespace services;

namespace {

namespace fs = std::filesystem;

class Register : public lctest::LifecycleTest {
 protected:
  krtest::TempDir dir;
  std::string err;
  // Enters a file; the error and what was printed, "" when it passed.
  std::string enter(const char* key, Role role, const char* kind, const std::string& name, bool later = false) {
    std::string e;
    const std::string out = krtest::capture([&] { name_file(key, role, kind, name, later, "TEST", e); });
    return e.empty() ? "" : e + "|" + out;
  }
};

// Names are one file by the file itself once both exist (another spelling,
// a link), else by the path they lead to.
TEST_F(Register, TwoNamesAreOneFileByTheFileOrByThePath) {
  krtest::write_file("a.har", "a");
  fs::create_directory("sub");
  fs::create_symlink("a.har", "link.har");
  fs::create_hard_link("a.har", "hard.har");
  struct Case {
    const char* a;
    const char* b;
    bool one;
  };
  const std::vector<Case> cases = {
      {"a.har", "./a.har", true},       {"a.har", "link.har", true},   {"a.har", "hard.har", true},
      {"a.har", "sub/../a.har", true},  {"new.txt", "./new.txt", true}, {"new.txt", "sub/../new.txt", true},
      {"new.txt", "sub/new.txt", false}, {"a.har", "b.har", false},     {"", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(one_file(c.a, c.b), c.one);
  }
  EXPECT_TRUE(one_file(dir.file("new.txt"), "new.txt"));
}

// Pairs of names and whether they are one file, asked both ways round.
struct OnePair {
  std::string a;
  std::string b;
  bool one;
};
void expect_one_file(const std::vector<OnePair>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(one_file(c.a, c.b), c.one);
    EXPECT_EQ(one_file(c.b, c.a), c.one);
  }
}

// Names of files not made yet are one file when they lead to one place:
// their folders resolved as the system resolves them, each ".." taken from
// where a link leads; a name whose folder cannot be reached is no other
// name's file (the system would not make it), and trailing blanks are no
// part of a name.
TEST_F(Register, NamesNotMadeYetAreOneFileByWhereTheyLead) {
  krtest::write_file("a.har", "a");
  fs::create_directories("real/inner");
  fs::create_directory_symlink("real/inner", "lnk");
  fs::create_directory_symlink(".", "here");
  const std::vector<OnePair> cases = {
      {"n.har", "./n.har", true},
      {"n.har", "real/../n.har", true},
      {"n.har", dir.path() + "/n.har", true},
      {"n.har", "here/n.har", true},
      {"n.har   ", "./n.har", true},
      {"real/inner/n.har", "lnk/n.har", true},
      {"real/n.har", "lnk/../n.har", true},
      {"n.har", "lnk/../n.har", false},
      {"n.har", "real/n.har", false},
      {"n.har", "nosuch/../n.har", false},
      {"a.har", "nosuch/../a.har", false},
      {"nosuch/n.har", "./nosuch/n.har", true},
      {"nosuch/n.har", "nosuch/../nosuch/n.har", false},
  };
  expect_one_file(cases);
}

// A link to no existing file leads where it points, as a file made under
// its name would be made there: its text taken from the link's folder when
// relative, an absolute one as it stands, link after link, through folders
// and their links; a loop of links ends at the system's bound.
TEST_F(Register, ALinkToNoFileIsTheFileItLeadsTo) {
  fs::create_directories("real/inner");
  fs::create_directory_symlink("real/inner", "lnk");
  fs::create_symlink("n.har", "sl");
  fs::create_symlink("sl", "sl2");
  fs::create_symlink("n.har", "real/rl");
  fs::create_symlink(dir.path() + "/m.har", "abs");
  fs::create_symlink("lnk/../x.har", "via");
  fs::create_symlink("nosuch/n.har", "far");
  fs::create_symlink("loop", "loop");
  krtest::write_file("a.har", "a");
  fs::create_symlink("a.har", "live");
  const std::vector<OnePair> cases = {
      {"sl", "n.har", true},
      {"sl", "./n.har", true},
      {"sl", dir.path() + "/n.har", true},
      {"sl2", "n.har", true},
      {"sl2", "sl", true},
      {"real/rl", "real/n.har", true},
      {"real/rl", "n.har", false},
      {"abs", "m.har", true},
      {"via", "real/x.har", true},
      {"via", "x.har", false},
      {"far", "nosuch/n.har", true},
      {"loop", "n.har", false},
      {"sl", "m.har", false},
      {"live", "a.har", true},
  };
  expect_one_file(cases);
  // The register refuses the second name of the one file before either is
  // made.
  EXPECT_EQ(enter("log", Role::log, "Log", "n.har", true), "");
  const std::string refused = enter("data:VIEWS", Role::output, "Data", "sl");
  EXPECT_TRUE(krtest::has(refused, "E-Log file is same as for another file")) << refused;
  EXPECT_FALSE(fs::exists("n.har"));
}

// Two files the run only reads may be one file; the data files among
// themselves, and the Display file with a data file it may write, are left
// to their own naming; of any other pair of which the run writes one, the
// new name is refused in its own words with what the other file is, but
// when the new one is only read and the other is still to be made, that
// other is refused (it would have been made over the new one).
TEST_F(Register, AFileTheRunWritesMayBeNoOtherFile) {
  struct Case {
    Role first;
    Role second;
    const char* refused;  // "First", "Second" or "" (allowed)
    const char* says;     // what the other file is
  };
  const std::vector<Case> cases = {
      {Role::input, Role::input, "", ""},
      {Role::command, Role::input, "", ""},
      {Role::auxiliary, Role::stored_input, "", ""},
      {Role::input, Role::output, "", ""},
      {Role::data, Role::output, "", ""},
      {Role::output, Role::display, "", ""},
      {Role::display, Role::data, "", ""},
      {Role::input, Role::display, "Second", "which the run reads."},
      {Role::display, Role::input, "First", "which the run reads."},
      {Role::input, Role::log, "Second", "which the run reads."},
      {Role::output, Role::log, "Second", "which the run writes."},
      {Role::data, Role::sif, "Second", "a data file of the run."},
      {Role::display, Role::report, "Second", "the run's Display file."},
      {Role::log, Role::display, "Second", "the run's log file."},
      {Role::sif, Role::log, "Second", "the run's file of stored inputs."},
      {Role::report, Role::output, "Second", "the run's Report file."},
      {Role::command, Role::output, "Second", "the run's Command file."},
      {Role::stored_input, Role::work, "Second", "the run's Stored-input file."},
      {Role::auxiliary, Role::output, "Second", "an Auxiliary file of the program."},
      {Role::stored_add, Role::input, "First", "which the run reads."},
      {Role::work, Role::auxiliary, "First", "an Auxiliary file of the program."},
      {Role::data, Role::command, "First", "the run's Command file."},
      // A file the run writes that is not a data file (the CVL file) is
      // said to be one it writes, and is checked against the data files
      // and the Display file as a work file is.
      {Role::log, Role::written, "Second", "the run's log file."},
      {Role::written, Role::log, "Second", "which the run writes."},
      {Role::written, Role::display, "Second", "which the run writes."},
      {Role::output, Role::written, "Second", "which the run writes."},
      {Role::data, Role::written, "Second", "a data file of the run."},
      {Role::written, Role::input, "First", "which the run reads."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(what_it_is(c.first)) + " / " + std::string(what_it_is(c.second)));
    reset_register();
    ASSERT_EQ(enter("first", c.first, "First", "x.har"), "");
    const std::string r = enter("second", c.second, "Second", "./x.har");
    if (!*c.refused) {
      EXPECT_EQ(r, "");
      EXPECT_EQ(registered_name("second"), "./x.har");
      continue;
    }
    const std::string refused = c.refused;
    const bool first = refused == "First";
    EXPECT_EQ(r.substr(0, r.find('|')), "E-" + refused + " file is same as for another file");
    const std::string name = first ? "x.har" : "./x.har", other = first ? "./x.har" : "x.har";
    EXPECT_TRUE(krtest::has(r, "  %% The name of the " + refused + " file '" + name + "'\n   is the same file as '" +
                                   other + "', " + c.says))
        << r;
    EXPECT_EQ(registered_name("second"), "");
    EXPECT_EQ(registered_name("first"), first ? "" : "x.har");
  }
  // A file once made is no longer refused for a file named after it.
  reset_register();
  ASSERT_EQ(enter("display", Role::display, "Display", "x.har"), "");
  file_made("display");
  EXPECT_TRUE(krtest::has(enter("data:IN", Role::input, "Data", "x.har"), "E-Data file is same as for another file"));
}

// A file named for later is refused itself when a file named after it,
// not named for later, is the same file (it would have been made over it),
// and it leaves the register; between two files named for later the second
// is refused, and the first is not made either. A key's own entry is never a clash: it is replaced.
TEST_F(Register, AFileNamedForLaterIsTheOneRefused) {
  ASSERT_EQ(enter("log", Role::log, "Log", "run.dis", true), "");
  std::string r = enter("sif", Role::sif, "SIF", "run.dis", true);
  EXPECT_TRUE(krtest::has(r, "E-SIF file is same as for another file|")) << r;
  EXPECT_TRUE(krtest::has(r, "is the same file as 'run.dis', the run's log file.")) << r;
  EXPECT_EQ(registered_name("log"), "") << "nor is the log of the refused name made";
  ASSERT_EQ(enter("log", Role::log, "Log", "run.dis", true), "");
  r = enter("display", Role::display, "Display", "./run.dis");
  EXPECT_TRUE(krtest::has(r, "E-Log file is same as for another file|")) << r;
  EXPECT_TRUE(krtest::has(r, "  %% The name of the Log file 'run.dis'\n   is the same file as './run.dis', the run's "
                             "Display file."))
      << r;
  EXPECT_EQ(registered_name("log"), "");
  EXPECT_EQ(enter("display", Role::display, "Display", "./run.dis"), "");
  EXPECT_EQ(enter("display", Role::display, "Display", "other.dis"), "");
  EXPECT_EQ(registered_name("display"), "other.dis");
}

// The Command file and the Stored-input file of the command line and the
// running program are files of the run without an entry; a file the run
// has open that has none is one too, for a file the run writes.
TEST_F(Register, FilesOfTheRunWithoutAnEntry) {
  krtest::write_file("run.cmf", "statements\n");
  krtest::write_file("in.sti", "answers\n");
  krtest::write_file("open.txt", "open\n");
  krbas1.cmffn = "run.cmf";
  krbas1.stifn = "in.sti";
  int unit = 0;
  krunit("new", unit, err);
  fio::OpenSpec spec;
  spec.name = "open.txt";
  spec.status = "old";
  ASSERT_EQ(fio::open(unit, spec), 0);
  EXPECT_TRUE(krtest::has(enter("log", Role::log, "Log", "./run.cmf"), "the run's Command file.")) << "cmf";
  EXPECT_TRUE(krtest::has(enter("log", Role::log, "Log", "in.sti"), "the run's Stored-input file.")) << "sti";
  EXPECT_TRUE(krtest::has(enter("log", Role::log, "Log", "/proc/self/exe"), "the program itself.")) << "exe";
  EXPECT_TRUE(krtest::has(enter("log", Role::log, "Log", "open.txt"), "which the run has open.")) << "open";
  EXPECT_EQ(enter("data:IN", Role::input, "Data", "open.txt"), "") << "an input may be a file open";
  fio::close(unit);
}

// The check just before a file named for later is made finds a name that
// has become another file of the run since; a key without an entry passes.
TEST_F(Register, AFileIsCheckedAgainBeforeItIsMade) {
  krtest::write_file("data.har", "input\n");
  ASSERT_EQ(enter("data:IN", Role::input, "Data", "data.har"), "");
  ASSERT_EQ(enter("log", Role::log, "Log", "x.log", true), "");
  std::string out = krtest::capture([&] { check_before_making("log", "TEST", err); });
  EXPECT_EQ(err, "");
  fs::create_symlink("data.har", "x.log");
  out = krtest::capture([&] { check_before_making("log", "TEST", err); });
  EXPECT_EQ(err, "E-Log file is same as for another file");
  EXPECT_TRUE(krtest::has(out, "is the same file as 'data.har', which the run reads.")) << out;
  err.clear();
  check_before_making("report", "TEST", err);
  EXPECT_EQ(err, "");
}

}  // namespace
