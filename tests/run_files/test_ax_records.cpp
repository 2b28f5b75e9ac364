// The statement records that the writer puts after "BCBC": their order and
// layout, which the statement executors read field by field.
#include <cstring>

#include "ax_fixture.h"
#include "run_files/ax_writer.h"

namespace axtest {
namespace {

using namespace run_files;

std::int32_t int_at(const std::string& r, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, r.data() + at, 4);  // little-endian, as the test machine
  return v;
}

TEST_F(AxTest, StatementRecordsFollowBcbcInSequencerOrder) {
  std::string err;
  write_aux_files(small_model(), "m", err);
  ASSERT_EQ(err, "");
  const auto recs = records_of("m.axs");
  std::size_t b = 0;
  while (b < recs.size() && recs[b] != "BCBC") ++b;
  ASSERT_LT(b, recs.size());
  // (lead, size): kind records and heads carry the statement number.
  const std::vector<std::pair<std::string, std::size_t>> want = {
      {"    st", 10}, {"    ", 75},  {"    st", 10}, {"    ", 75},  {"    st", 10}, {"    ", 75},
      {"    ss", 10}, {"    ", 50},  {"    rd", 10}, {"    s", 162}, {"    wr", 10}, {"    s", 158},
      {"    To", 20}, {"    ds", 10}, {"    s", 154}, {"    wr", 10}, {"    s", 162}, {"    ", 4},
      {"    cv", 10}, {"    sGE0", 51}};
  ASSERT_EQ(recs.size() - b - 1, want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::string& r = recs[b + 1 + i];
    EXPECT_EQ(r.size(), want[i].second) << i;
    EXPECT_EQ(r.substr(0, want[i].first.size()), want[i].first) << i;
  }
  const std::string& set1 = recs[b + 2];
  EXPECT_EQ(int_at(recs[b + 1], 6), 3);  // statement number of the first SET
  EXPECT_EQ(int_at(set1, 4), 1);         // SETNO
  EXPECT_EQ(set1.substr(8, 12), "REG         ");
  EXPECT_EQ(int_at(set1, 20), 3);  // SZUB0: its three fixed elements
  EXPECT_EQ(set1[24], 'n');
  EXPECT_EQ(set1[74], 'n');
  const std::string& set2 = recs[b + 4];
  EXPECT_EQ(set2[26], 'r');
  EXPECT_EQ(int_at(set2, 27), 1);  // ELFN
  EXPECT_EQ(set2.substr(31, 4), "H2  ");
  const std::string& ss = recs[b + 8];
  EXPECT_EQ(int_at(ss, 4), 1);
  EXPECT_EQ(int_at(ss, 8), 3);
  EXPECT_EQ(int_at(ss, 12), 2);
  EXPECT_EQ(ss[16], 'e');
  EXPECT_EQ(ss.substr(25, 12), "MAR         ");
  EXPECT_EQ(ss.substr(37, 12), "COM         ");
  // The READ: coefficient 1 over sets 2 and 1, file 1, READ number 1.
  const std::string& rd = recs[b + 10];
  EXPECT_EQ(int_at(rd, 5), 1);
  EXPECT_EQ(int_at(rd, 9), 2);
  EXPECT_EQ(int_at(rd, 13), 2);
  EXPECT_EQ(int_at(rd, 17), 1);
  EXPECT_EQ(int_at(rd, 21), 1);
  EXPECT_EQ(rd.substr(30, 8), "VAL1VAL1");
  EXPECT_EQ(int_at(rd, 38), 0);             // LNLEN
  EXPECT_EQ(rd.substr(47, 15), "V1             ");  // OBJNAME from the coefficient
  EXPECT_EQ(int_at(rd, 71), 1);             // READNO
  // The WRITE's long name and its length.
  EXPECT_EQ(int_at(recs[b + 12], 34), 16);
  EXPECT_EQ(recs[b + 13], "    Totals by region");
  // The range check names the coefficient and its arguments.
  const std::string& cv = recs[b + 20];
  EXPECT_EQ(int_at(cv, 27), 3);
  EXPECT_EQ(int_at(cv, 31), 0);
  EXPECT_EQ(cv.substr(35, 12), "TOT         ");
}

// A description that refers outside its own tables is refused before any
// file is written.
TEST_F(AxTest, TheWriterRefusesReferencesOutsideTheDescription) {
  AxModel m = small_model();
  m.coefficients[0].sets = {2, 9};
  std::string err;
  krtest::capture([&] { write_aux_files(m, "bad", err); });
  EXPECT_EQ(err, "E-Model description: coefficient argument set");
  EXPECT_FALSE(krtest::has(krtest::read_file("bad.axs"), "XSVN"));
}

}  // namespace
}  // namespace axtest
