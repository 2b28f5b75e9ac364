// The work array of a READ or WRITE: only the transfers that go through it
// get one the size of the object. With a bound on one allocation that the
// stores fit but a whole-size work array does not, the transfers that move
// the values directly still give the same results, and those that need the
// work array still fail at its allocation.
#include <gtest/gtest.h>

#include "header_array/ha_write2d.h"
#include "rwd_fixture.h"
#include "services/alloc.h"

using namespace rwdtest;

namespace {

using krtest::has;

class RwdWorkTest : public RwdTest {
 protected:

  // The stores get their room first; then no allocation above a few values
  // is granted (a whole-size work array of V or N takes six).
  void bound_allocations() {
    std::string err;
    tables::allrcm('?', 64, err);
    tables::allicm('?', 64, err);
    tables::allucm('?', 64, err);
    ASSERT_EQ(err, "");
    services::memcap.limit_bytes = 3 * sizeof(float);
  }

  void write_ints(const std::string& header, const std::vector<int>& v, int rows, int cols) {
    std::string err;
    int unit = 0, ok = 0;
    services::krunit("new", unit, err);
    lifecycle::opflpn(unit, dir.file("INPUT.har"), "new", "header", ok, err);
    krtest::capture([&] { header_array::putiv(unit, header, v, 1, rows, cols, "Counts", err); });
    ASSERT_EQ(err, "");
    services::fio::close(unit);
    services::krunit("end", unit, err);
  }

  void header_array_writes(bool in_place);
  void expect_refused(const AxStatement& s, const header_array::Dims7& stored = {3, 2, 1, 1, 1, 1, 1});
};

TEST_F(RwdWorkTest, WritesToHeaderArrayFilesNeedNoWholeSizeWorkArray) { header_array_writes(false); }

// From the program's coefficient in place, the same files.
TEST_F(RwdWorkTest, WritesFromTheCoefficientInPlaceGiveTheSameFiles) { header_array_writes(true); }

void RwdWorkTest::header_array_writes(bool in_place) {
  if (in_place) engine::fxstor.where = rwdtest::where;
  AxStatement wn = stmt("wr", 3, {1, 2}, 2, "OUTN", 'i');
  load_model(with({stmt("wr", 1, {1, 2}, 2, "OUTV"), fixed(stmt("wr", 1, {1, 2}, 2, "OUTC"), {2, 0}), wn}));
  first_pass();
  bound_allocations();
  ASSERT_EQ(exec(3), "") << out;
  close_data();
  const Array v = read_real(file_name(2), "OUTV");
  ASSERT_EQ(v.err, "");
  EXPECT_EQ((std::vector<float>(v.v.begin(), v.v.begin() + 6)), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(kr::rtrim(v.lname), "Value flows");
  const Array c = read_real(file_name(2), "OUTC");
  ASSERT_EQ(c.err, "");
  EXPECT_EQ(c.n[0], 1);
  EXPECT_EQ(c.n[1], 2);
  EXPECT_EQ((std::vector<float>(c.v.begin(), c.v.begin() + 2)), (std::vector<float>{2, 5}));
  std::string err;
  int unit = 0, ok = 0, rows = 0, cols = 0;
  services::krunit("new", unit, err);
  lifecycle::opflpn(unit, file_name(2), "old", "header", ok, err);
  std::vector<int> n(6, 0);
  std::string lname(70, ' ');
  krtest::capture([&] { header_array::getivn(unit, "OUTN", n, 1, rows, cols, lname, err); });
  services::fio::close(unit);
  ASSERT_EQ(err, "");
  EXPECT_EQ(n, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(RwdWorkTest, IntegerReadsNeedNoWholeSizeWorkArray) {
  write_ints("NINT", {10, 20, 30, 40, 50, 60}, 3, 2);
  load_model(with({stmt("rd", 3, {1, 2}, 1, "NINT", 'i')}));
  bound_allocations();
  ASSERT_EQ(exec(), "") << out;
  EXPECT_EQ(rwdtest::ints[3], (std::vector<int>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(kr::rtrim(tables::pvinc1.rdlnm(1)), "Counts");
}

// A READ of reals stored in the shape of the location goes straight into
// it, whatever the bound.
TEST_F(RwdWorkTest, ReadOfRealsInTheirOwnShapeNeedsNoWholeSizeWorkArray) {
  write_real(dir.file("INPUT.har"), "VALS", {6, 5, 4, 3, 2, 1}, {3, 2, 1, 1, 1, 1, 1}, "Value flows");
  load_model(with({stmt("rd", 1, {1, 2}, 1, "VALS")}));
  first_pass();
  bound_allocations();
  ASSERT_EQ(exec(), "") << out;
  EXPECT_EQ(rwdtest::reals[1], (std::vector<float>{6, 5, 4, 3, 2, 1}));
}

// A transfer through a work array the size of V: with the bound it is
// refused, with the report of its allocation. A READ from a Header Array
// file goes through it when the file holds the array in another shape.
void RwdWorkTest::expect_refused(const AxStatement& s, const header_array::Dims7& stored) {
  write_real(dir.file("INPUT.har"), "VALS", {1, 2, 3, 4, 5, 6}, stored, "Value flows");
  load_model(with({s}));
  first_pass();
  bound_allocations();
  EXPECT_EQ(exec(), "E-Insufficient memory") << out;
  EXPECT_TRUE(has(out, "Unable to allocate sufficient memory")) << out;
  EXPECT_TRUE(has(out, "KRARW")) << out;
}

TEST_F(RwdWorkTest, ReadOfRealsStoredInAnotherShapeStillAllocatesTheWorkArray) {
  expect_refused(stmt("rd", 1, {1, 2}, 1, "VALS"), {3, 1, 2, 1, 1, 1, 1});
}

TEST_F(RwdWorkTest, WriteOfRealsToTextStillAllocatesTheWorkArray) { expect_refused(stmt("wr", 1, {1, 2}, 3, "    ")); }

TEST_F(RwdWorkTest, WriteThroughASubsetMapStillAllocatesTheWorkArray) {
  expect_refused(over_sub(stmt("wr", 1, {1, 2}, 2, "OUTS")));
}

}  // namespace
