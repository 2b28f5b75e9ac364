// Names of the updated and intermediate versions of the data files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "rf_fixture.h"
#include "run_files/filenames.h"
#include "run_files/versions.h"
#include "services/fio.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace {

using krtest::has;
using rftest::Lfile;

// Trailing blanks are cut before the comparison, so an entry holding only blanks compares equal to
// "". Row i is the data file's row in the table; in these tests j is 2 for the final updated
// version and 3 to 9 for the intermediate ones.
std::string afn(int i, int j) { return std::string(kr::rtrim(tables::pvinc5.afn(i, j))); }

TEST(VersionNames, StemsAndSuffixes) {
  run_files::VersionContext c;
  // The suffix array is indexed by the version number itself, so slots 3 to 9 are filled and
  // version 3 finds ".ud3" without any offset.
  for (int j = 3; j <= 9; ++j) c.suffix[std::size_t(j)] = ".ud" + std::to_string(j);
  struct Case {
    int row;
    std::string stem;
  };
  // The expected stems are five characters long: the digits of the row number replace the
  // right-hand end of the letters, so 3 gives KRXX3, 12 gives KRX12 and 1234 leaves only the K.
  for (const Case& k : std::vector<Case>{{3, "KRXX3"}, {12, "KRX12"}, {1234, "K1234"}}) {
    std::string stem, err;
    run_files::row_stem(k.row, stem, err);
    EXPECT_EQ(stem, k.stem);
    EXPECT_EQ(err, "");
  }
  std::string stem, err;
  // A fifth digit would leave no letter in a five-character stem, so 12345 is refused with an
  // error instead of getting a longer stem. The capture keeps any printed message out of the test
  // log.
  krtest::capture([&] { run_files::row_stem(12345, stem, err); });
  EXPECT_EQ(err, "E-LCHINT too large");
  struct Final {
    std::string name, stem;
  };
  // Each expected stem is the name without its trailing blanks, less its last 4 characters.
  // "dir/x.upd  " is 9 characters once trimmed and leaves "dir/x"; "a.bc" has just 4 and leaves
  // nothing; an empty name stays empty.
  for (const Final& f : std::vector<Final>{{"upd.har", "upd"}, {"dir/x.upd  ", "dir/x"}, {"a.bc", ""}, {"", ""}})
    EXPECT_EQ(run_files::stem_of_final(f.name, 4), f.stem) << f.name;
  // The padding of the stem must go before the suffix is joined on, otherwise the blanks would end
  // up inside the file name.
  EXPECT_EQ(run_files::version_name("upd  ", c, 3), "upd.ud3");
  EXPECT_EQ(run_files::version_name("KRX12", c, 9), "KRX12.ud9");
}

// Starts each test from a plan with one model update and one final update. A test changes the
// plan, the file rows and the statements first, then calls oadf, which reads all three.
class Versions : public rftest::RunFilesTest {
 protected:
  run_files::DataFilePlan plan;
  void SetUp() override {
    RunFilesTest::SetUp();
    // The whole plan is reset, not just the two counts below, because tests that loop over cases
    // call SetUp again by hand and must not inherit settings from the case before.
    plan = {};
    plan.model_updates = 1;
    plan.final_updates = 1;
  }
};

TEST_F(Versions, FinalUpdatedVersionsAreNamedTestedAndReported) {
  make_har("base.har", {"ABCD"});
  krtest::write_file("base.txt", "1\n");
  // The last letter of a row decides whether the file gets updated versions: 'y' here asks for
  // them, while 'n' in later tests leaves the row without any.
  files({{"BASE", "old", 'h', 1, 'y'}, {"TDATA", "old", 't', 1, 'y'}});
  cmf({"file base = base.har ;", "file tdata = base.txt ;", "updated file BASE = upd.har ;",
       "updated file tdata = upd.txt ;"});
  report();
  std::string err;
  oadf(plan, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(afn(1, 2), "upd.har");
  EXPECT_EQ(afn(2, 2), "upd.txt");
  EXPECT_EQ(tables::pvinc5.afs(1, 2), 'n');
  // Both final versions stay on disk, closed, until the simulation writes them.
  EXPECT_TRUE(services::fio::exists("upd.har"));
  EXPECT_TRUE(services::fio::exists("upd.txt"));
  EXPECT_FALSE(services::fio::connected(run_files::dfunits.wrun));
  // The originals take numbers 1 and 2, so the updated versions follow as 3 and 4 in the order of
  // their rows, which makes 4 files in all.
  EXPECT_TRUE(has(report_text(), "Lfile 3 =     HA   updated BASE\nFile 3 = upd.har\n"
                                 "Lfile 4 =     text updated TDATA\nFile 4 = upd.txt\n"
                                 "Number of IOU files = 4\n"))
      << report_text();
}

TEST_F(Versions, UpdatedFileStatementErrors) {
  struct Case {
    std::vector<Lfile> rows;
    std::vector<std::string> statements;
    std::string error, message;
  };
  // A row such as VIEWS leaves its remaining members at their defaults. In the third case the only
  // fault is an absent statement: the plan wants a final update, so a file marked 'y' must have
  // its updated version named.
  const std::vector<Case> cases = {
      {{{"BASE", "old", 'h', 1, 'y'}, {"VIEWS", "new"}},
       {"file base = base.har ;", "updated file views = u.har ;"},
       "E-Do not update NEW file",
       "Logical file 'VIEWS' is a NEW file so must not"},
      {{{"BASE", "old", 'h', 1, 'y'}},
       {"file base = base.har ;", "updated file base = u.har ;", "updated file base = u.har ;"},
       "E-Updated file name specified twice",
       "Name of updated version of file 'BASE'"},
      {{{"BASE", "old", 'h', 1, 'y'}}, {"file base = base.har ;"}, "E-One updated data file not named",
       "\"updated file BASE = <file_name> ;\""},
      {{{"BASE", "old", 'h', 1, 'y'}}, {"file base = base.har ;", "updated file nope = u.har ;"},
       "E-Unknown logical file name", "Unknown logical file name 'nope'."},
      // The updated version would replace the original file.
      {{{"BASE", "old", 'h', 1, 'y'}}, {"file base = base.har ;", "updated file base = ./base.har ;"},
       "E-File name conflict", "an existing file and the other for a new file."},
  };
  for (const auto& c : cases) {
    SetUp();
    make_har("base.har", {"ABCD"});
    // The bytes are kept so that the check after oadf can show that a refusal leaves the original
    // untouched. This matters most for "./base.har", which is the same file under another
    // spelling.
    const std::string before = krtest::read_file("base.har");
    files(c.rows);
    cmf(c.statements);
    std::string err;
    const std::string out = oadf(plan, err);
    EXPECT_EQ(err, c.error);
    EXPECT_TRUE(has(out, c.message)) << out;
    EXPECT_EQ(krtest::read_file("base.har"), before);
    TearDown();
  }
}

// The row is marked 'n' although a statement names an updated version for it. That is not an
// error: a message is printed, the name entry stays empty, no file is made, and the final update
// set in the plan does not demand a name.
TEST_F(Versions, NothingUpdatedNeedsNoUpdatedFile) {
  make_har("base.har", {"ABCD"});
  files({{"BASE", "old", 'h', 1, 'n'}});
  cmf({"file base = base.har ;", "updated file base = u.har ;"});
  std::string err;
  const std::string out = oadf(plan, err);
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "Nothing read from logical file 'BASE' is")) << out;
  EXPECT_EQ(afn(1, 2), "");
  EXPECT_FALSE(services::fio::exists("u.har"));
}

TEST_F(Versions, IntermediateVersionsFromStems) {
  make_har("a.har", {"ABCD"});
  make_har("b.har", {"ABCD"});
  make_har("c.har", {"ABCD"});
  // The three rows take three paths: A has no stem of its own and falls back on its row number, B
  // gets its stem from a statement, and C is marked 'n' and so has no intermediate versions.
  files({{"A", "old", 'h', 1, 'y'}, {"B", "old", 'h', 1, 'y'}, {"C", "old", 'h', 1, 'n'}});
  plan.simulation_requested = 1;
  plan.nmstsl = 3;
  plan.automatic_accuracy = 1;
  // Without final updates no "updated file" statements are needed, and there is no final name from
  // which a default stem could be taken. That is why A becomes KRXX1.
  plan.final_updates = 0;
  cmf({"file a = a.har ;", "file b = b.har ;", "file c = c.har ;", "intermediate file b = mine ;"});
  std::string err;
  oadf(plan, err);
  ASSERT_EQ(err, "");
  // Names are filled in for all of versions 3 to 9, whether or not the run will use them. Use is
  // marked separately in afs, as the checks on versions 5 and 3 below show.
  for (int j = 3; j <= 9; ++j) {
    EXPECT_EQ(afn(1, j), "KRXX1.ud" + std::to_string(j));
    EXPECT_EQ(afn(2, j), "mine.ud" + std::to_string(j));
  }
  EXPECT_EQ(tables::pvinc5.afs(1, 5), 'n');
  EXPECT_EQ(tables::pvinc5.afs(1, 3), ' ');  // versions 3 and 4 only for the Gragg method
  EXPECT_FALSE(services::fio::exists("KRXX1.ud5"));
  // A file from which nothing is updated stands in for its versions 8 and 9.
  EXPECT_EQ(afn(3, 8), "c.har");
  EXPECT_EQ(afn(3, 9), "c.har");
  EXPECT_EQ(afn(3, 3), "");
}

// Here final_updates keeps the 1 from SetUp, so the stem is the final name less its suffix:
// a-upd.har gives a-upd, and version 3 is a-upd.ud3 instead of KRXX1.ud3.
TEST_F(Versions, DefaultStemComesFromTheFinalName) {
  make_har("a.har", {"ABCD"});
  files({{"A", "old", 'h', 1, 'y'}});
  plan.simulation_requested = 1;
  cmf({"file a = a.har ;", "updated file a = a-upd.har ;"});
  std::string err;
  oadf(plan, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(afn(1, 2), "a-upd.har");
  EXPECT_EQ(afn(1, 3), "a-upd.ud3");
}

// Two files whose intermediate versions would be one set of files, the
// stems written alike or spelt otherwise.
TEST_F(Versions, SameStemsForTwoFilesAreRefused) {
  for (const std::string stem : {"same", "./same", "sub/../same"}) {
    SCOPED_TRACE(stem);
    SetUp();
    // The directory has to exist for "sub/../same" to lead to the same place as "same".
    std::filesystem::create_directory("sub");
    make_har("a.har", {"ABCD"});
    make_har("b.har", {"ABCD"});
    files({{"A", "old", 'h', 1, 'y'}, {"B", "old", 'h', 1, 'y'}});
    plan.simulation_requested = 1;
    plan.final_updates = 0;
    cmf({"file a = a.har ;", "file b = b.har ;", "intermediate file a = same ;",
         "intermediate file b = " + stem + " ;"});
    std::string err;
    const std::string out = oadf(plan, err);
    EXPECT_EQ(err, "E-Intermediate file name problem");
    // The message quotes the stem as the second statement spells it, not in a normalised form, so
    // the user can find it in the Command file.
    EXPECT_TRUE(has(out, "But you have used the same name excluding suffix '" + stem + "'")) << out;
  }
}

// A final updated version typed at the terminal that is the original file
// is refused before its creation could remove the original.
TEST_F(Versions, TypedUpdatedVersionThatIsTheOriginalIsRefused) {
  make_har("a.har", {"ABCD"});
  const std::string before = krtest::read_file("a.har");
  files({{"A", "old", 'h', 1, 'y'}});
  // Both answers are the original file in two spellings, so a second prompt, should one come, gets
  // no acceptable name either.
  krtest::write_file("typed.txt", "a.har\n./a.har\n");
  ASSERT_NE(std::freopen("typed.txt", "r", stdin), nullptr);
  std::string err;
  const std::string out = oadf(plan, err);
  // Redirecting standard input affects the whole process, so it is moved off the typed file before
  // the checks.
  std::freopen("/dev/null", "r", stdin);
  std::clearerr(stdin);
  EXPECT_EQ(err, "E-File name conflict") << out;
  EXPECT_TRUE(has(out, "an existing file and the other for a new file.")) << out;
  EXPECT_EQ(krtest::read_file("a.har"), before);
}

// Without a Command file the stem is typed at the terminal: the answer
// names the versions.
TEST_F(Versions, StemTypedAtTheTerminal) {
  make_har("a.har", {"ABCD"});
  files({{"A", "old", 'h', 1, 'y'}});
  plan.simulation_requested = 1;
  plan.final_updates = 0;
  plan.nmstsl = 2;
  // With no Command file the name of the original is asked for first and the stem after it.
  // Because final_updates is 0, no question about an updated version comes between them.
  krtest::write_file("typed.txt", "a.har\nmine\n");
  ASSERT_NE(std::freopen("typed.txt", "r", stdin), nullptr);
  std::string err;
  const std::string out = oadf(plan, err);
  // Standard input is redirected again before the ASSERT below, which leaves the test at once on
  // failure and would otherwise skip this step.
  std::freopen("/dev/null", "r", stdin);
  std::clearerr(stdin);
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(has(out, "   of data file with logical name 'A'.")) << out;
  for (int j = 3; j <= 9; ++j) EXPECT_EQ(afn(1, j), "mine.ud" + std::to_string(j));
  EXPECT_EQ(tables::pvinc5.afs(1, 5), 'n');
  EXPECT_EQ(tables::pvinc5.afs(1, 6), 'n');
}

// A name of the statements that name the versions longer than the field it
// is read into (256 characters for a statement read as one value, 512 for
// an updated file or intermediate file statement) is refused before
// anything is made, never cut to another name; a name of exactly the
// field's length names the version.
TEST_F(Versions, ANameLongerThanItsFieldIsRefused) {
  // Names of 256 and 512 characters are spread over directories of 200 characters each, since file
  // systems commonly limit a single component to 255.
  const std::string f(200, 'f'), g(200, 'g');
  // A name of n characters under f/g (n above 402) or f.
  auto name = [&](std::size_t n) {
    // f, g and two slashes make 402 characters, so name(512) ends in 110 times 'n'; f and one
    // slash make 201, so name(256) ends in 55. The argument must be above 201, or the subtraction
    // would wrap round.
    return n > 402 ? f + "/" + g + "/" + std::string(n - 402, 'n') : f + "/" + std::string(n - 201, 'n');
  };
  struct Case {
    const char* what;
    bool fid;  // the formula-initial-data row, else the model row A
    std::string statement;
    const char* message;  // "" the name is taken
    std::string name;
  };
  const std::vector<Case> cases = {
      {"updated file: 512", false, "updated file a = " + name(512) + " ;", "", name(512)},
      {"updated file: 513", false, "updated file a = " + name(513) + " ;",
       "The file name given for the updated version of logical file 'A'", ""},
      {"intermediate file: 513", false, "intermediate file a = " + name(513) + " ;",
       "The file name given for the intermediate versions of logical file 'A'", ""},
      {"formula initial data: 256", true, "updated formula initial data = " + name(256) + " ;", "", name(256)},
      {"formula initial data: 257", true, "updated formula initial data = " + name(257) + " ;",
       "The file name given for the updated formula initial data is too long.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::filesystem::create_directories(f + "/" + g);
    make_har("a.har", {"ABCD"});
    files({{"A", "old", 'h', 1, 'y'}});
    plan.simulation_requested = 1;
    plan.formula_initial_data = c.fid ? 1 : 0;
    plan.extra_data = plan.formula_initial_data;
    std::vector<std::string> statements = {"file a = a.har ;", c.statement};
    // The plan wants a final update of A, so a case whose own statement is not an "updated file"
    // one gets such a statement added; otherwise it could fail for the absent name and not for the
    // length under test. "updated formula initial data" does not start with "updated file" and
    // gets it too.
    if (c.statement.rfind("updated file", 0) != 0)
      statements.insert(statements.begin() + 1, "updated file a = upd.har ;");
    cmf(statements);
    std::string err;
    const std::string out = oadf(plan, err);
    if (*c.message) {
      EXPECT_EQ(err, "E-File name too long") << out;
      EXPECT_TRUE(has(out, c.message)) << out;
      EXPECT_TRUE(has(out, " is too long.\n   (It can have at most ")) << out;
      // Only directories may be found below f. A regular file would mean that something had been
      // created, perhaps under a shortened name, before the refusal.
      for (const auto& e : std::filesystem::recursive_directory_iterator(f))
        EXPECT_FALSE(e.is_regular_file()) << e.path();
    } else {
      EXPECT_EQ(err, "") << out;
      // The name of the updated formula initial data is delivered in the plan, that of an updated
      // data file in the name table, so the place to look depends on the case.
      EXPECT_EQ(c.fid ? std::string(kr::rtrim(plan.fid_name)) : afn(1, 2), c.name);
    }
    TearDown();
  }
}

// There are no data files and no statement naming the formula initial data, so the expected name
// can only come from oadf itself, which delivers it in plan.fid_name.
TEST_F(Versions, FormulaInitialDataGetsADefaultName) {
  files({});
  tables::pvinc5.NUMFL = 0;
  plan.formula_initial_data = 1;
  plan.extra_data = 1;
  tables::psimmod1.postsim_values_needed = true;
  cmf({});
  std::string err;
  oadf(plan, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(std::string(kr::rtrim(plan.fid_name)), "run-suifil.ud0");
  // Its test file is removed again.
  EXPECT_FALSE(services::fio::exists("run-suifil.ud0"));
}

}  // namespace

namespace {

TEST(ActualNames, EqualByThePlatformsRule) {
  struct Case {
    std::string a, b;
    int case_sensitive;
    bool equal;
  };
  // Trailing blanks do not count. With the flag at 1 letters must match exactly, with 0 their case
  // is ignored. "base.ha" shows that a name which is only the beginning of the other is not equal.
  const std::vector<Case> cases = {
      {"base.har", "base.har   ", 1, true}, {"base.har", "BASE.HAR", 1, false}, {"base.har", "BASE.HAR", 0, true},
      {"same", "SAME ", 0, true},          {"base.har", "base.ha", 0, false},  {"a/b.har", "a/b.har", 0, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run_files::same_actual_name(c.a, c.b, c.case_sensitive), c.equal) << c.a << " " << c.b;
}

}  // namespace
