// Set element headers of model files written in both styles and read back.
#include <string>
#include <vector>

#include "ha_test_util.h"
#include "header_array/ha_special.h"
#include "header_array/ha_vec1.h"
#include "header_array/model_elements.h"

namespace {

using header_array::PostSim;
using hatest::kUnit;

// Each test writes model.sl4 on kUnit, rewinds it in read_back and compares the members filled
// there with the arrays written. The arrays describe three sets, and one index in ssz, stelst and
// elad means the same set.
class ModelElementsTest : public hatest::ArrayTest {
 protected:
  void open(std::string style) {
    services::fio::close(kUnit);
    hatest::open_new(dir.file("model.sl4"));
    header_array::krflwt("wr", kUnit, style, err);
  }
  // Closes the unit first so that the whole file is on disk. A header is recognised only by its
  // record length of four bytes, so after this call the unit must be opened again before more
  // reading.
  std::vector<std::string> headers() {
    services::fio::close(kUnit);
    std::vector<std::string> got;
    for (const auto& r : hatest::records(krtest::read_file(dir.file("model.sl4"))))
      if (r.size() == 4) got.push_back(std::string(r.begin(), r.end()));
    return got;
  }
  // Reads everything back into fresh arrays.
  void read_back(int numst_in) {
    services::fio::rewind(kUnit);
    numst = numst_in;
    // The fillers -1 and '?' are not valid results, so an entry the reader did not set cannot pass
    // for one it did.
    elad_in.assign(4, -1);
    letters.assign(4, '?');
    names.assign(6, "");
    header_array::rdste2(kUnit, 0, "", "MMNST", numst, ssz, elad_in, elad_found, done, letters, names, "MMEL",
                         nread, err);
  }
  // REG with two named elements, PSET without known elements, COM with one.
  std::vector<int> ssz = {2, 3, 1};
  // The letter k marks a set whose elements are known, u one without. Only k sets have names in
  // stel, so PSET's size 3 adds none: 2 + 1 = 3 names.
  std::vector<char> stelst = {'k', 'u', 'k'};
  std::vector<std::string> stel = {"north       ", "south       ", "food        "};
  // One-based position in stel of a set's first name, 0 for a set without names. REG starts at 1
  // and has two names, so COM starts at 3.
  std::vector<int> elad = {1, 0, 3};
  std::vector<char> none = {'n', 'n', 'n'};
  int numst = 0, elad_found = -1, done = -1, nread = -1;
  std::vector<int> elad_in;
  std::vector<char> letters;
  std::vector<std::string> names;
};

TEST_F(ModelElementsTest, ElementsReadBackInEitherStyle) {
  // The per-set headers carry the set number in three digits. Set 2 has no known elements, so
  // there is no E002.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"ha", {"XXWT", "ELST", "STEL", "ELAD"}},
      {"4b", {"XXWT", "ELST", "E001", "E003", "STEL", "ELAD"}},
  };
  for (const auto& [style, heads] : cases) {
    SCOPED_TRACE(style);
    // With 0 no ELAD is written and the reader has to work the positions out from letters and
    // sizes; elad_in must come out the same both ways, and elad_found tells which way was taken.
    for (int with_elad : {1, 0}) {
      open(style);
      header_array::wrstel(kUnit, style, 3, ssz, stelst, stel, PostSim{}, none, with_elad, elad, err);
      ASSERT_EQ(err, "");
      read_back(3);
      EXPECT_EQ(err, "");
      EXPECT_EQ(done, 1);
      EXPECT_EQ(numst, 3);
      EXPECT_EQ(nread, 3);
      EXPECT_EQ(elad_found, with_elad);
      EXPECT_EQ(std::string(letters.begin(), letters.begin() + 3), "kuk");
      EXPECT_EQ(std::vector<int>(elad_in.begin(), elad_in.begin() + 3), elad) << "read or computed";
      for (int e = 0; e < 3; ++e) EXPECT_EQ(names[std::size_t(e)], stel[std::size_t(e)]);
      // The expected lists include ELAD, so they fit only the round that writes it.
      if (with_elad) {
        EXPECT_EQ(headers(), heads);
      }
    }
  }
}

TEST_F(ModelElementsTest, PostSimulationSetLeftOutKeepsOwnNumbersPerSet) {
  // REG is a post-simulation set: left out; COM keeps its header "E003".
  const std::vector<char> post = {'y', 'n', 'n'};
  open("4b");
  // The arguments still describe all three sets; the writer does the filtering and renumbers the
  // positions. With REG gone, COM's only name moves from position 3 to 1.
  header_array::wrstel(kUnit, "4b", 3, ssz, stelst, stel, PostSim{1, 1}, post, 1, elad, err);
  ASSERT_EQ(err, "");
  ssz = {3, 1, 0};  // the sizes of the kept sets, as the reader's caller has them
  read_back(2);
  EXPECT_EQ(err, "");
  EXPECT_EQ(nread, 1);
  EXPECT_EQ(std::string(letters.begin(), letters.begin() + 2), "uk");
  EXPECT_EQ(elad_in[0], 0);
  EXPECT_EQ(elad_in[1], 1);
  EXPECT_EQ(names[0], "food        ");
  EXPECT_EQ(headers(), (std::vector<std::string>{"XXWT", "ELST", "E001", "E003", "STEL", "ELAD"}));
}

TEST_F(ModelElementsTest, PlainStyleWithoutStelReadsPerSet) {
  open("4b");
  // Builds the file by hand with ELST and the Eddd headers but no STEL, so the names have to be
  // gathered set by set.
  ASSERT_TRUE(header_array::write_4b_header(kUnit, "ELST", err));
  const std::vector<std::string> l = {"k", "u", "k"};
  header_array::wr1c1b(kUnit, l, 1, 1, 3, 30000, "    ", err);
  ASSERT_TRUE(header_array::write_4b_header(kUnit, "E001", err));
  header_array::wr1c1b(kUnit, stel, 12, 1, 2, 30000, "    ", err);
  ASSERT_TRUE(header_array::write_4b_header(kUnit, "E003", err));
  // Starts at entry 3 of stel and takes one name, the element of COM; the call for E001 took
  // entries 1 and 2.
  header_array::wr1c1b(kUnit, stel, 12, 3, 1, 30000, "    ", err);
  read_back(3);
  EXPECT_EQ(err, "");
  EXPECT_EQ(done, 1);
  EXPECT_EQ(nread, 3);
  for (int e = 0; e < 3; ++e) EXPECT_EQ(names[std::size_t(e)], stel[std::size_t(e)]);
  int found = -1, nel = -1;
  std::vector<char> work(3);
  services::fio::rewind(kUnit);
  header_array::krhmel(kUnit, 3, ssz, found, work, nel, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(nel, 3) << "counted from ELST and the sizes";
}

TEST_F(ModelElementsTest, ElementCountOfAFileWithStel) {
  open("ha");
  header_array::wrstel(kUnit, "ha", 3, ssz, stelst, stel, PostSim{}, none, 0, elad, err);
  int found = -1, nel = -1;
  std::vector<char> work(3);
  // Called straight after writing, with the unit at the end of the file, and the header is still
  // found.
  header_array::krhmel(kUnit, 3, ssz, found, work, nel, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(found, 1);
  EXPECT_EQ(nel, 3);
}

TEST_F(ModelElementsTest, FewerNamesThanTheSetsNeed) {
  open("ha");
  header_array::wrstel(kUnit, "ha", 3, ssz, stelst, stel, PostSim{}, none, 0, elad, err);
  // The known sets now ask for 2 + 4 = 6 names while STEL holds 3. The mismatch has to end in an
  // error with done at 0, not in a partly filled list.
  ssz[2] = 4;  // the reader expects six names
  const std::string out = krtest::capture([&] { read_back(3); });
  EXPECT_EQ(err, "E-NEltExpect too large");
  EXPECT_TRUE(krtest::has(out, "NEltExpect=6, NEltFound=3")) << out;
  EXPECT_EQ(done, 0);
}

TEST_F(ModelElementsTest, SetsBeyond999CannotBeNamedPerSet) {
  const int n = 1000;
  std::vector<int> sz(n, 0);
  std::vector<char> st(n, 'u'), post(n, 'n');
  std::vector<int> ad(n, 0);
  // Only the last set has a known element, so sets 1 to 999 need no header of their own and the
  // error can come from set 1000 alone, whose number does not fit three digits.
  st[n - 1] = 'k';
  sz[n - 1] = 1;
  ad[n - 1] = 1;
  open("4b");
  const std::string out = krtest::capture(
      [&] { header_array::wrstel(kUnit, "4b", n, sz, st, stel, PostSim{}, post, 0, ad, err); });
  EXPECT_EQ(err, "E - too many sets ");
  EXPECT_TRUE(krtest::has(out, "Unable to write header Eddd for set 1000")) << out;
}

}  // namespace
