// Damaged files: every truncation and a sweep of altered bytes of a file of
// several arrays; the readers must fail with an "E" text or succeed, and
// never store outside the caller's arrays (the sanitizer build checks that).
#include <vector>

#include "ha_test_util.h"
#include "header_array/ha_blocks7.h"
#include "header_array/ha_common.h"
#include "header_array/ha_find.h"
#include "header_array/ha_read2d.h"
#include "header_array/ha_write2d.h"
#include "services/errors.h"

using namespace hatest;
using namespace header_array;

namespace {

class HaDamaged : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
};

// Writes the sample file: integers, strings and a seven-dimensional array.
std::string sample() {
  std::string err;
  open_new("good.har");
  std::vector<int> iv = {1, 2, 3, 4, 5, 6};
  std::vector<std::string> sv = {"one", "two", "three"};
  std::vector<float> rv(24);
  for (std::size_t k = 0; k < rv.size(); ++k) rv[k] = float(k);
  krtest::capture([&] {
    putiv(kUnit, "INTS", iv, 1, 2, 3, "ints", err);
    putcv(kUnit, "STRS", sv, 5, 1, 3, 5, "strings", err);
    services::fio::write_record(kUnit, Rec().t("REAL").b);
    Rec d;
    d.t("    ").t("RL").t("FULL").t("r", 70).i(7).i(4).i(3).i(2).i(1).i(1).i(1).i(1);
    services::fio::write_record(kUnit, d.b);
    const Dims7 dd = {4, 3, 2, 1, 1, 1, 1};
    wr7rm(kUnit, "seq", "    ", 0, dd, rv, {1, 1, 1, 1, 1, 1, 1}, dd, 14, err);
  });
  close();
  EXPECT_EQ(err, "");
  return krtest::read_file("good.har");
}

// Reads every array of the file; returns the number of failures met.
int read_all(const std::string& bytes) {
  krtest::write_file("bad.har", bytes);
  open_old("bad.har");
  int failures = 0;
  krtest::capture([&] {
    std::string type, storage, name;
    int ndim = 0, rows = 0, cols = 0, found = 0, n = 0;
    std::array<int, 7> d{};
    {
      std::string err;
      std::vector<int> iv(7, -1);
      ps4bfs(kUnit, "INTS", found, err);
      if (found && !services::iserr(err)) rdr2ha(kUnit, type, storage, 7, ndim, d, name, err);
      if (found && !services::iserr(err)) xr2i1b(kUnit, std::span<int>(iv).first(6), 1, rows, cols, "    ", err);
      EXPECT_EQ(iv[6], -1);
      failures += services::iserr(err) || !found;
      EXPECT_TRUE(err.empty() || err[0] == 'E') << err;
    }
    {
      std::string err;
      std::vector<std::string> sv(4, "#####");
      ps4bfs(kUnit, "STRS", found, err);
      if (found && !services::iserr(err)) rdr2ha(kUnit, type, storage, 7, ndim, d, name, err);
      if (found && !services::iserr(err)) xmrcbd(kUnit, std::span<std::string>(sv).first(3), " V", 5, 1, 5, n, "    ", err);
      EXPECT_EQ(sv[3], "#####");
      failures += services::iserr(err) || !found;
      EXPECT_TRUE(err.empty() || err[0] == 'E') << err;
    }
    {
      std::string err;
      std::vector<float> rv(25, -1.0f);
      Dims7 got{};
      ps4bfs(kUnit, "REAL", found, err);
      if (found && !services::iserr(err)) rdr2ha(kUnit, type, storage, 7, ndim, d, name, err);
      if (found && !services::iserr(err)) rd7rb1(kUnit, "    ", std::span<float>(rv).first(24), 1, got, err);
      EXPECT_EQ(rv[24], -1.0f);
      failures += services::iserr(err) || !found;
      EXPECT_TRUE(err.empty() || err[0] == 'E') << err;
    }
  });
  close();
  return failures;
}

}  // namespace

TEST_F(HaDamaged, EveryTruncationFailsCleanly) {
  const std::string good = sample();
  EXPECT_EQ(read_all(good), 0);
  each_truncation(good, read_all);
}

TEST_F(HaDamaged, AlteredBytesNeverBreakTheReaders) {
  const std::string good = sample();
  // Every byte of every record set to a few telling values.
  each_altered_byte(good, {0x00, 0xff}, read_all);
}

// The size against which counts from a file are checked counts the records
// still collected for writing; a unit whose size cannot be told is a read
// failure of the run, never a size that lets every count pass.
TEST_F(HaDamaged, FileBytesCountsPendingWritesAndReportsAnUntellableSize) {
  std::string err;
  open_new("sized.har");
  services::fio::write_record(kUnit, Rec().t("ABCD").b);
  EXPECT_EQ(file_bytes(kUnit, err), 12);
  EXPECT_EQ(err, "");
  close();
  const std::string out = krtest::capture([&] { EXPECT_EQ(file_bytes(kUnit, err), -1); });
  EXPECT_EQ(err, "E-Read error");
  EXPECT_NE(out.find("error during read from unit number"), std::string::npos) << out;
}
