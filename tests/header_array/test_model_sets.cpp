// Set and subset headers of model files written in both styles, read back,
// and filtered for post-simulation sets.
#include <string>
#include <vector>

#include "ha_test_util.h"
#include "header_array/ha_get.h"
#include "header_array/ha_special.h"
#include "header_array/ha_vec1.h"
#include "header_array/model_sets.h"

namespace {

using header_array::PostSim;
using hatest::kUnit;

// Three sets, the second a post-simulation set, and two subsets: B in A
// (post-simulation) and C in A.
struct Model {
  std::vector<std::string> stnm = {"REG", "PSET", "COM"};
  std::vector<int> ssz = {2, 3, 1};
  std::vector<std::string> stlb = {"regions", "post-sim set", "commodities"};
  std::vector<char> sttp = {'n', 'i', 'n'};
  std::vector<char> stpost = {'n', 'y', 'n'};
  // One entry per subset: small and big are set numbers, starts is the one-based position in map.
  // Subset 1 puts set 2 in set 1 and uses map entries 1 to 3, one for each of the three elements;
  // subset 2 puts set 3 in set 1 and uses entry 4.
  std::vector<int> small = {2, 3}, big = {1, 1}, offs = {0, 4}, starts = {1, 4};
  std::vector<int> map = {1, 2, 1, 2};
  std::vector<char> sspost = {'y', 'n'};
  // Pads names to 12 and labels to 80 characters, so the tests trim both sides before comparing.
  Model() {
    for (auto& s : stnm) s.resize(12, ' ');
    for (auto& s : stlb) s.resize(80, ' ');
  }
  // Writes no style record. A file made by this alone has to be read with the style given, as in
  // read_back(1, "ha", numst).
  void write(const std::string& style, const PostSim& ps, std::string& err) const {
    header_array::wrsts(kUnit, style, 3, stnm, ssz, stlb, ps, stpost, err);
    // Stops after a failed set header, so err and the printed routine name are those of the first
    // failure.
    if (err.empty())
      header_array::wrssmp(kUnit, style, 2, small, big, offs, starts, 3, sttp, ssz, 4, map, ps, stpost, sspost, err);
  }
};

// The shared model m is written through write_styled or through open and m.write, then read by
// read_back into arrays with room for five sets. Tests that change m affect only themselves,
// except within their own loops.
class ModelSetsTest : public hatest::ArrayTest {
 protected:
  void open() { hatest::open_new(dir.file("model.sl4")); }
  // A new file with its style on XXWT, then the model's sets and subsets.
  void write_styled(std::string style) {
    open();
    header_array::krflwt("wr", kUnit, style, err);
    m.write(style, PostSim{}, err);
  }
  // Reads the sets back; returns found.
  int read_back(int given, const std::string& style, int& numst) {
    services::fio::rewind(kUnit);
    names.assign(5, "");
    sizes.assign(5, -1);
    labels.assign(5, "");
    // Starts at a value that is neither found nor not found, so the reader has to set it.
    int found = -1;
    header_array::rdsts(kUnit, given, style, "MMNST", found, numst, names, sizes, labels, err);
    return found;
  }
  std::vector<int> ints_at(const std::string& header) {
    // Room for ten numbers is enough for the lists of this model; the row count read from the file
    // then cuts the vector to its real length, which may be 0.
    std::vector<int> v(10, -1);
    int rows = 0, cols = 0;
    std::string ln;
    header_array::getivn(kUnit, header, v, 1, rows, cols, ln, err);
    v.resize(std::size_t(rows));
    return v;
  }
  std::vector<std::string> names, labels;
  std::vector<int> sizes;
  Model m;
};

TEST_F(ModelSetsTest, SetsReadBackInEitherStyle) {
  for (const std::string style : {"ha", "4b"}) {
    SCOPED_TRACE(style);
    write_styled(style);
    ASSERT_EQ(err, "");
    int numst = 0;
    EXPECT_EQ(read_back(0, "", numst), 1);  // style from XXWT
    EXPECT_EQ(err, "");
    EXPECT_EQ(numst, 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(kr::rtrim(names[std::size_t(i)]), kr::rtrim(m.stnm[std::size_t(i)]));
      EXPECT_EQ(sizes[std::size_t(i)], m.ssz[std::size_t(i)]);
      EXPECT_EQ(kr::rtrim(labels[std::size_t(i)]), kr::rtrim(m.stlb[std::size_t(i)]));
    }
    hatest::close();
  }
}

TEST_F(ModelSetsTest, HeadersOfEachStyle) {
  // The styles differ in the sizes header, "SSZ " with a trailing blank against STSZ, and in the
  // subsets: four separate lists in one style, a single SSI1 in the other.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"ha", {"XXWT", "STNM", "SSZ ", "STLB", "STTP", "SSLS", "SSBS", "SSIO", "SSMS", "SSMP"}},
      {"4b", {"XXWT", "STNM", "STSZ", "STLB", "STTP", "SSI1", "SSMP"}},
  };
  for (const auto& [style, heads] : cases) {
    SCOPED_TRACE(style);
    write_styled(style);
    ASSERT_EQ(err, "");
    hatest::close();
    std::vector<std::string> got;
    for (const auto& r : hatest::records(krtest::read_file(dir.file("model.sl4"))))
      if (r.size() == 4) got.push_back(std::string(r.begin(), r.end()));
    EXPECT_EQ(got, heads);
  }
}

TEST_F(ModelSetsTest, PostSimulationSetsLeftOutOnlyWhenBothSwitchesAreOn) {
  struct Case { PostSim ps; int numst; };
  // Each pair sets the two switches. One switch alone leaves all three sets in the file; only {1,
  // 1} drops the one flagged y.
  const std::vector<Case> cases = {{{0, 1}, 3}, {{1, 0}, 3}, {{1, 1}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numst);
    open();
    m.write("ha", c.ps, err);
    ASSERT_EQ(err, "");
    int numst = 0;
    EXPECT_EQ(read_back(1, "ha", numst), 1);
    EXPECT_EQ(numst, c.numst);
    if (c.numst == 2) {
      EXPECT_EQ(kr::rtrim(names[1]), "COM");
      EXPECT_EQ(sizes[1], 1);
      // The subset of C in A, renumbered: small set 2, big set 1, its
      // mapping from position 1.
      EXPECT_EQ(ints_at("SSLS"), std::vector<int>{2});
      EXPECT_EQ(ints_at("SSBS"), std::vector<int>{1});
      // This value is carried over unchanged from offs, while the start in the mapping goes from 4
      // to 1 because the three entries of the dropped subset are gone.
      EXPECT_EQ(ints_at("SSIO"), std::vector<int>{4});
      EXPECT_EQ(ints_at("SSMS"), std::vector<int>{1});
      // The fourth entry of the full mapping, the only one that belongs to the kept subset.
      EXPECT_EQ(ints_at("SSMP"), std::vector<int>{2});
    } else {
      EXPECT_EQ(ints_at("SSLS"), m.small);
      EXPECT_EQ(ints_at("SSMP"), m.map);
    }
    EXPECT_EQ(err, "");
    hatest::close();
  }
}

TEST_F(ModelSetsTest, EverySetLeftOutWritesEmptyHeaders) {
  m.stpost = {'y', 'y', 'y'};
  // The subsets have flags of their own, so these are set along with the flags of the sets.
  m.sspost = {'y', 'y'};
  open();
  m.write("ha", PostSim{1, 1}, err);
  ASSERT_EQ(err, "");
  // Starts at -1 so that the 0 below must come from the file. The sets still count as found,
  // because the headers are there with no entries.
  int numst = -1;
  EXPECT_EQ(read_back(1, "ha", numst), 1);
  EXPECT_EQ(numst, 0);
  EXPECT_TRUE(ints_at("SSMP").empty());
}

TEST_F(ModelSetsTest, RefusedArguments) {
  struct Case { const char* label; std::string style; char flag; const char* err; };
  const std::vector<Case> cases = {
      {"unknown style", "hx", 'n', "E-Unexpected WriteType:hx"},
      {"flag neither y nor n", "ha", 'x', "E-Unexpected STPostsim value:x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    krtest::reset_run_state();
    // err and the run state still carry the previous refusal, and Model::write looks at err before
    // it goes on to the subsets.
    err.clear();
    open();
    m.stpost[0] = c.flag;
    const std::string out = krtest::capture([&] { m.write(c.style, PostSim{1, 1}, err); });
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(krtest::has(out, "internal program error")) << out;
    EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: WRSTS)"));
    hatest::close();
    // Both arguments are refused before the first record goes out, so a bad call leaves an empty
    // file and not half a header.
    EXPECT_EQ(krtest::read_file(dir.file("model.sl4")), "") << "nothing written";
    // The model is shared by the cases, so the flag goes back to a valid value before the next
    // one.
    m.stpost[0] = 'n';
  }
}

TEST_F(ModelSetsTest, PlainStyleFileWithoutSizesIsNotFound) {
  open();
  ASSERT_TRUE(header_array::write_4b_header(kUnit, "STNM", err));
  header_array::wr1c1b(kUnit, m.stnm, 12, 1, 3, 30000, "    ", err);
  int numst = 0;
  // Names without sizes are reported as not found and without an error, yet numst and the names
  // are already filled. A caller has to go by found, not by numst.
  EXPECT_EQ(read_back(1, "4b", numst), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(numst, 3);
  EXPECT_EQ(kr::rtrim(names[2]), "COM");
}

TEST_F(ModelSetsTest, TooManySetsForTheReader) {
  for (const std::string style : {"ha", "4b"}) {
    SCOPED_TRACE(style);
    err.clear();
    open();
    m.write(style, PostSim{}, err);
    services::fio::rewind(kUnit);
    // Room for two sets while the file holds three; the reader must refuse in either style and not
    // write past the arrays.
    std::vector<std::string> n2(2), l2(2);
    std::vector<int> s2(2);
    int found = 0, numst = 0;
    krtest::capture([&] { header_array::rdsts(kUnit, 1, style, "MMNST", found, numst, n2, s2, l2, err); });
    EXPECT_EQ(err.substr(0, 1), "E");
    EXPECT_EQ(found, 0);
    hatest::close();
  }
}

}  // namespace
