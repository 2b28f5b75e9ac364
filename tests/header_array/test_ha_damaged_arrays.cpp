// Damaged files read at a header: a sweep of altered bytes of a file holding
// labelled real arrays (full and sparse), an unlabelled real array, integers
// and strings, read by the header readers and copied by the header transfer.
// Each call must fail with an "E" text or succeed, and never store outside
// the caller's arrays (the sanitizer build checks the rest).
#include <vector>

#include "ha_test_util.h"
#include "header_array/ha_get.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_transfer.h"
#include "header_array/ha_write2d.h"
#include "services/errors.h"
#include "services/alloc.h"
#include "header_array/work_arrays.h"
#include "tables/krcm.h"

using namespace hatest;
using namespace header_array;

namespace {

constexpr int kTo = 62;
const Dims7 kOne = {1, 1, 1, 1, 1, 1, 1};
const Dims7 k2x3 = {2, 3, 1, 1, 1, 1, 1};

class HaDamagedArrays : public ArrayTest {
 protected:
  void SetUp() override {
    ArrayTest::SetUp();
    // A sparse array's size on the file is not bounded by the file; the work
    // arrays of the transfer are kept small here.
    services::memcap.limit_bytes = 1 << 20;
  }
};

std::string sample() {
  std::string err;
  const Labels2x3 lab;
  const LabelsOut L = lab.out();
  const std::vector<float> full = {1, 2, 3, 4, 5, 6}, sparse = {0, 4, 0, 0, -1, 0};
  const std::vector<int> ints = {1, 2, 3, 4};
  const std::vector<std::string> strs = {"ab", "cd"};
  open_new("good.har");
  put7re(kUnit, "LABF", full, k2x3, kOne, k2x3, &L, "full", 8000, 0, err);
  ha_sparse_switches.whs = 1;
  put7re(kUnit, "LABS", sparse, k2x3, kOne, k2x3, &L, "sparse", 8000, 0, err);
  put7r(kUnit, "RLSP", sparse, k2x3, kOne, k2x3, "sparse", 8000, 0, err);
  ha_sparse_switches.whs = 0;
  putiv(kUnit, "INTS", ints, 1, 2, 2, "ints", err);
  putcv(kUnit, "STRS", strs, 2, 1, 2, 2, "strings", err);
  close();
  EXPECT_EQ(err, "");
  return krtest::read_file("good.har");
}

// Reads every array of the file by every header reader and copies it;
// returns the number of calls that failed.
int read_all(const std::string& bytes) {
  krtest::write_file("bad.har", bytes);
  int failures = 0;
  auto count = [&](const std::string& e) {
    EXPECT_TRUE(e.empty() || e[0] == 'E') << e;
    failures += services::iserr(e) ? 1 : 0;
  };
  krtest::capture([&] {
    open_old("bad.har");
    for (const char* h : {"LABF", "LABS", "RLSP"}) {
      SCOPED_TRACE(h);
      std::string name;
      {  // the whole array into a vector, with its labels
        std::string e;
        std::vector<float> v(7, -9.0f);
        Dims7 counts{};
        LabelsIn li;
        li.list.assign(5, "");
        grvade(kUnit, h, std::span<float>(v).first(6), "V", 1, counts, 7, name, li, 0, e);
        EXPECT_EQ(v[6], -9.0f);
        count(e);
      }
      {  // into a block of another shape: through the work vector
        std::string e;
        std::vector<float> a(7, -9.0f), work(7, -9.0f);
        LabelsIn li;
        li.list.assign(5, "");
        const Dims7 e3 = {2, 1, 3, 1, 1, 1, 1};
        fgr7ce(kUnit, h, std::span<float>(a).first(6), e3, kOne, e3, 0, name, 1, li, std::span<float>(work).first(6),
               1, e);
        EXPECT_EQ(a[6], -9.0f);
        EXPECT_EQ(work[6], -9.0f);
        count(e);
      }
    }
    {
      std::string e, name;
      std::vector<int> iv(5, -9);
      int rows = 0, cols = 0;
      getivn(kUnit, "INTS", std::span<int>(iv).first(4), 1, rows, cols, name, e);
      EXPECT_EQ(iv[4], -9);
      count(e);
    }
    {
      std::string e, name;
      std::vector<std::string> sv(3, "##");
      int n = 0, len = 0;
      getcvn(kUnit, "STRS", std::span<std::string>(sv).first(2), 2, 1, n, len, name, e);
      EXPECT_EQ(sv[2], "##");
      count(e);
    }
    hatest::close();
    for (const char* h : {"LABF", "LABS", "RLSP", "INTS", "STRS"}) {
      SCOPED_TRACE(h);
      header_array::kriwk.reset();
      header_array::krrwk.reset();
      header_array::krcwk.reset();
      open_old("bad.har");
      open_new("copy.har", kTo);
      std::string e;
      krtrhd(h, kUnit, kTo, e);
      hatest::close();
      hatest::close(kTo);
      count(e);
    }
  });
  return failures;
}

}  // namespace

TEST_F(HaDamagedArrays, AlteredBytesNeverBreakTheHeaderReaders) {
  const std::string good = sample();
  ASSERT_EQ(read_all(good), 0);
  each_altered_byte(good, {0x00, 0x7f, 0xff}, read_all);
}

TEST_F(HaDamagedArrays, EveryTruncationFailsCleanly) {
  each_truncation(sample(), read_all);
}
