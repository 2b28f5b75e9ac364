// The fixed elements of the sets through the element file into the element
// store, and the sets marked known.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ax_fixture.h"
#include "run_files/ax_writer.h"
#include "run_files/elements.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/fio.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace axtest {
namespace {

using namespace run_files;
namespace fs = std::filesystem;

// Takes the fixed set elements of a small model down a two-step path: fxrfe writes them from the
// loaded model files to an element file, then fxtem moves that file into the store pvinc3.stel and
// removes it. A test calls prepare first, then rfe, and then tem where the store matters. The unit
// in el2un links the last two steps, and both work on the set tables in pvinc5. Refusals are
// checked on rfe, before a store is filled.
class Elements : public AxTest {
 protected:
  // Writes and loads the model's files; ready for fxrfe.
  void prepare(const AxModel& m) {
    std::string err;
    write_aux_files(m, "m", err);
    ASSERT_EQ(err, "");
    L = load("m");
    ASSERT_EQ(L.err, "") << L.out;
  }
  // Needs the unit in L, so prepare must have run; leaves the element file's unit in el2un for
  // tem.
  void rfe(std::string& err) {
    auto& s = tables::pvinc5;
    out += krtest::capture([&] { fxrfe(L.u.axt, s.MMNST, s.NUMST, s.stelst, s.elad, s.szub, el2un, err); });
  }
  void tem(std::string& err) {
    auto& s = tables::pvinc5;
    out += krtest::capture([&] { fxtem(s.MMNST, s.NUMST, s.stelst, s.elad, s.szub, el2un, err); });
  }
  Loaded L;
  int el2un = 0;
  // Gathers the messages of rfe and tem by appending, so a test that starts a second run clears it
  // first.
  std::string out;
};

TEST_F(Elements, TheFixedElementsLandInTheStoreAndTheFileGoes) {
  services::krbas1.cmffn = "run.cmf";
  prepare(small_model());
  std::string err;
  rfe(err);
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(tables::pvinc3.TPSTEL, 5);
  EXPECT_TRUE(fs::exists("run.el2"));
  // Five names of 12 characters each: 5 * 12 = 60 bytes, with no record marks between them.
  EXPECT_EQ(fs::file_size("run.el2"), 60u);
  // Set only in this test; SetBySetLoadingGivesTheSameStore leaves these switches alone and
  // expects the same names in the store.
  tables::fxprei.word1 = 1;
  tables::fxtpei.runtel = tables::fxtpei.pgd = true;
  tem(err);
  ASSERT_EQ(err, "") << out;
  EXPECT_FALSE(fs::exists("run.el2"));
  const auto& stel = tables::pvinc3.stel;
  const char* want[] = {"north", "south", "east", "trade", "transport"};
  ASSERT_GE(stel.size(), 5);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(kr::rtrim(stel(i)), want[i - 1]);

  auto& s = tables::pvinc5;
  // The sets with fixed elements, 1 and 3, become 'k'; set 2 has none and stays 'u'.
  fxmels(s.MMNST, s.NUMST, s.stelst, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(s.stelst(1), 'k');
  EXPECT_EQ(s.stelst(2), 'u');
  EXPECT_EQ(s.stelst(3), 'k');
}

// The interpreter loads set by set, each within MMEL.
TEST_F(Elements, SetBySetLoadingGivesTheSameStore) {
  prepare(small_model());
  std::string err;
  rfe(err);
  tem(err);
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(kr::rtrim(tables::pvinc3.stel(4)), "trade");
  EXPECT_EQ(kr::rtrim(tables::pvinc3.stel(3)), "east");
}

TEST_F(Elements, ACommandFileOfAnotherNameTakesATemporaryName) {
  services::krbas1.cmffn = "run.txt";
  prepare(small_model());
  std::string err;
  rfe(err);
  ASSERT_EQ(err, "") << out;
  std::string name;
  // The name has to be asked while the unit is still connected, as tem removes the file.
  ASSERT_TRUE(services::fio::name_of(el2un, name));
  EXPECT_EQ(name.substr(0, 3), "krx");
  EXPECT_EQ(name.substr(name.size() - 4), ".el2");
  EXPECT_TRUE(fs::exists(name));
  EXPECT_FALSE(fs::exists("run.el2"));
  tem(err);
  EXPECT_EQ(err, "");
  EXPECT_FALSE(fs::exists(name));
}

TEST_F(Elements, AnOldElementFileIsReplacedWhateverTheCaseOfTheSuffix) {
  services::krbas1.cmffn = "run.CMF";
  // Longer than the 60 bytes to come, so leftovers of the old file would show in the size.
  krtest::write_file("run.el2", std::string(1000, 'x'));
  prepare(small_model());
  std::string err;
  rfe(err);
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(fs::file_size("run.el2"), 60u);
}

// Only a regular file of that name is replaced.
TEST_F(Elements, ADirectoryOrALinkOfThatNameIsLeftAlone) {
  services::krbas1.cmffn = "run.cmf";
  prepare(small_model());
  fs::create_directory("run.el2");
  std::string err;
  rfe(err);
  EXPECT_EQ(err, "E-EL2UN not open") << out;
  EXPECT_TRUE(fs::is_directory("run.el2"));
  EXPECT_TRUE(krtest::has(out, "is not a regular file")) << out;

  restart_run();
  // Set again because a new run has begun; rfe derives the name run.el2 from it.
  services::krbas1.cmffn = "run.cmf";
  out.clear();
  err.clear();
  fs::remove("run.el2");
  krtest::write_file("target", "keep me");
  ASSERT_EQ(::symlink("target", "run.el2"), 0);
  prepare(small_model());
  rfe(err);
  EXPECT_EQ(err, "E-EL2UN not open") << out;
  EXPECT_EQ(krtest::read_file("target"), "keep me");
}

TEST_F(Elements, NoFixedElementsGiveAnEmptyFileAndOneBlankName) {
  AxModel m = small_model();
  m.sets[0].elst = 'u';
  // The set keeps a size though it has no fixed elements, so sizes of such sets must not add to
  // TPSTEL.
  m.sets[0].szub = 3;
  m.sets[0].elements.clear();
  m.sets[2].elst = 'u';
  m.sets[2].szub = 2;
  m.sets[2].elements.clear();
  services::krbas1.cmffn = "run.cmf";
  prepare(m);
  std::string err;
  rfe(err);
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(tables::pvinc3.TPSTEL, 0);
  EXPECT_EQ(fs::file_size("run.el2"), 0u);
  tem(err);
  ASSERT_EQ(err, "") << out;
  // The store keeps one blank name even when TPSTEL is 0, so it is not empty.
  EXPECT_EQ(tables::pvinc3.stel.size(), 1);
  EXPECT_EQ(tables::pvinc3.stel(1), std::string(12, ' '));
  EXPECT_FALSE(fs::exists("run.el2"));
}

struct BadElad {
  const char* name;
  std::vector<int> elad;
};

// Only sets with fixed elements lie in STEL, and each within its names.
TEST_F(Elements, PositionsOutsideTheFixedElementsAreRefused) {
  // The model's own positions are 1, 0, 4: set 1 fills names 1 to 3, set 3 fills 4 and 5. Starting
  // set 3 at 5 would need name 6 of 5.
  for (const BadElad& b : {BadElad{"unknown set placed", {1, 1, 4}}, BadElad{"beyond MMEL", {1, 0, 5}},
                           BadElad{"fixed set not placed", {0, 0, 4}}, BadElad{"negative", {1, 0, -4}}}) {
    restart_run();
    out.clear();
    prepare(small_model());
    // Replaced only after prepare has loaded the sound file, so the refusal comes from fxrfe.
    replace_header("m.axt", "ELAD", ints_file("with.har", "ELAD", b.elad));
    std::string err;
    rfe(err);
    EXPECT_EQ(err, "E-Unexpected ELAD") << b.name << out;
  }
}

}  // namespace
}  // namespace axtest

namespace axtest {
namespace {

// Sizes that add up to more names than the file could hold are refused
// before any room is taken for them.
TEST_F(Elements, SizesBeyondTheFileAreRefusedBeforeAllocation) {
  prepare(small_model());
  // Changed in memory after loading, as load would fill the table anew. The value fits a four-byte
  // integer, but at 12 characters a name it would need 24000000000 bytes.
  tables::pvinc5.szub(3) = 2000000000;
  std::string err;
  rfe(err);
  EXPECT_EQ(err, "E-Unexpected MMEL") << out;
}

}  // namespace
}  // namespace axtest
