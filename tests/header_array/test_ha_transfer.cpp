// Time stamps under a header and the transfer of whole arrays between
// Header Array files, checked on real files.
#include <vector>

#include "ha_test_util.h"
#include "ha_text_util.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_transfer.h"
#include "header_array/ha_write2d.h"
#include "services/fio.h"
#include "header_array/work_arrays.h"
#include "tables/krcm.h"

using namespace hatest;
using namespace header_array;
namespace fio = services::fio;

namespace {

class HaTransfer : public ArrayTest {
 protected:
  // Copies the array at the header from the file src into a new "dst.har".
  void copy_to_dst(const std::string& src, const char* header) {
    open_old(src);
    open_new("dst.har", kTo);
    krtrhd(header, kUnit, kTo, err);
    hatest::close();
    hatest::close(kTo);
  }

 public:
  static constexpr int kTo = 62;
};

constexpr int kTo = HaTransfer::kTo;

void open_text(const std::string& name, const char* status, int unit) { txtest::open_text(unit, name, status); }

}  // namespace

TEST_F(HaTransfer, EveryTypeAndStorageCopiesToTheSameBytes) {
  const std::vector<int> ints = {1, -2, 3, 4, 5, 6};
  const std::vector<float> reals = {1.5f, 2.5f, -3.0f, 4.0f, 5.0f, 6.25f};
  const std::vector<std::string> strs = {std::string(1024, 'a'), std::string(1024, 'b')};
  std::vector<float> sparse(200, 0.0f);
  sparse[7] = 3.0f;
  sparse[150] = -1.0f;
  const Dims7 d3 = {2, 3, 1, 1, 1, 1, 1}, dsp = {10, 20, 1, 1, 1, 1, 1}, d0 = {3, 0, 2, 1, 1, 1, 1};
  const Dims7 D0 = {3, 1, 2, 1, 1, 1, 1};
  const Labels2x3 lab;
  const LabelsOut L = lab.out();

  open_new("src.har");
  putiv(kUnit, "INTS", ints, 1, 2, 3, "integers", err);
  putcv(kUnit, "STRS", strs, 1024, 1, 2, 1024, "long strings", err);
  putrv(kUnit, "REAL", reals, 1, 3, 2, "reals", err);
  put7r(kUnit, "RLFU", reals, d3, one, d3, "full", 8000, 0, err);
  put7re(kUnit, "RELB", reals, d3, one, d3, &L, "labelled", 8000, 0, err);
  put7r(kUnit, "RLSP", sparse, dsp, one, dsp, "sparse", 8000, 0, err);
  put7r(kUnit, "ZERO", reals, D0, one, d0, "zero dimension", 8000, 0, err);
  ASSERT_EQ(err, "");
  hatest::close();

  open_old("src.har");
  open_new("dst.har", kTo);
  for (const char* h : {"INTS", "STRS", "REAL", "RLFU", "RELB", "RLSP", "ZERO"}) {
    krtrhd(h, kUnit, kTo, err);
    ASSERT_EQ(err, "") << h;
  }
  hatest::close();
  hatest::close(kTo);
  EXPECT_EQ(krtest::read_file("dst.har"), krtest::read_file("src.har"));
  // The work arrays are released again.
  EXPECT_FALSE(header_array::kriwk.allocated);
  EXPECT_FALSE(header_array::krrwk.allocated);
  EXPECT_FALSE(header_array::krcwk.allocated);
}

TEST_F(HaTransfer, RefusesStringsLongerThanTheWorkStrings) {
  const std::vector<std::string> strs = {std::string(1025, 'x')};
  open_new("src.har");
  putcv(kUnit, "LONG", strs, 1025, 1, 1, 1025, "too long", err);
  ASSERT_EQ(err, "");
  hatest::close();
  open_old("src.har");
  open_new("dst.har", kTo);
  const std::string out = krtest::capture([&] { krtrhd("LONG", kUnit, kTo, err); });
  hatest::close();
  hatest::close(kTo);
  EXPECT_EQ(err, "E-Cannot handle strings of length 1025");
  EXPECT_NE(out.find("This routine cannot handle strings of length 1025."), std::string::npos) << out;
  EXPECT_NE(out.find("[Maximum length is 1024 at present.]"), std::string::npos) << out;
  EXPECT_EQ(krtest::read_file("dst.har"), "");
}

TEST_F(HaTransfer, AbsentHeaderIsTheFindersError) {
  open_new("src.har");
  const std::vector<int> ints = {1};
  putiv(kUnit, "INTS", ints, 1, 1, 1, "x", err);
  hatest::close();
  open_old("src.har");
  open_new("dst.har", kTo);
  krtest::capture([&] { krtrhd("NONE", kUnit, kTo, err); });
  hatest::close();
  hatest::close(kTo);
  EXPECT_EQ(err, "E-header \"NONE\" not found");
}

// A descriptor whose dimensions multiply past what a work array can index
// is refused before anything is allocated.
TEST_F(HaTransfer, HugeSizesFromTheFileAreRefusedBeforeAllocation) {
  const std::vector<Rec> recs = {
      Rec().t("HUGE"),
      Rec().t("    ").t("RL").t("FULL").t("huge", 70).i(7).i(100000).i(100000).i(1).i(1).i(1).i(1).i(1),
  };
  open_image("src.har", recs);
  open_new("dst.har", kTo);
  const std::string out = krtest::capture([&] { krtrhd("HUGE", kUnit, kTo, err); });
  hatest::close();
  hatest::close(kTo);
  EXPECT_EQ(err, "E-Array on file is too large to transfer");
  // The file is at fault, not the program: it is named with the header.
  EXPECT_TRUE(krtest::has(out, "(File at fault is 'src.har'.)")) << out;
  EXPECT_TRUE(krtest::has(out, "(Header at fault is 'HUGE'.)")) << out;
  EXPECT_FALSE(krtest::has(out, "internal program error")) << out;
  EXPECT_FALSE(header_array::krrwk.allocated);
  EXPECT_EQ(krtest::read_file("dst.har"), "");
}

// Sizes in a damaged descriptor that the file is far too short to hold are
// refused before any work array or name list is taken for them.
TEST_F(HaTransfer, SizesTheFileCannotHoldAreRefusedBeforeAllocation) {
  const auto desc = [](const char* type, const char* storage, std::vector<int> dims) {
    Rec r;
    r.t("    ").t(type).t(storage).t("damaged", 70).i(int(dims.size()));
    for (int x : dims) r.i(x);
    return r;
  };
  // One "k" dimension of 100000000 names and a second of size 0: no values,
  // but a name list the file would have to hold.
  const Rec label = Rec().t("    ").i(1).i(1).i(2).t("C", 12).i(1).t("BIG", 12).t("NONE", 12).t("kk").i(0).i(0).i(0);
  struct Case {
    const char* what;
    std::vector<Rec> recs;
  };
  const std::vector<Case> cases = {
      {"2I", {Rec().t("HUGE"), desc("2I", "FULL", {30000, 30000})}},
      {"2R", {Rec().t("HUGE"), desc("2R", "FULL", {30000, 30000})}},
      {"1C", {Rec().t("HUGE"), desc("1C", "FULL", {100000, 1000})}},
      {"RL", {Rec().t("HUGE"), desc("RL", "FULL", {20000, 20000, 1, 1, 1, 1, 1})}},
      {"RE names", {Rec().t("HUGE"), desc("RE", "FULL", {100000000, 0, 1, 1, 1, 1, 1}), label}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_image("src.har", c.recs);
    open_new("dst.har", kTo);
    std::string e;
    krtest::capture([&] { krtrhd("HUGE", kUnit, kTo, e); });
    hatest::close();
    hatest::close(kTo);
    EXPECT_EQ(e, "E-Array on file is too large to transfer");
    EXPECT_EQ(header_array::kriwk.size + header_array::krrwk.size + header_array::krcwk.size, 0);
    EXPECT_EQ(krtest::read_file("dst.har"), "");
  }
}

// An array with a zero dimension has no values, however large its other
// dimensions: it is copied through a work array of one element.
TEST_F(HaTransfer, ZeroDimensionNeedsOneWorkElement) {
  const Dims7 d = {50000, 40000, 0, 1, 1, 1, 1};
  const std::vector<float> none(1, 0.0f);
  open_new("src.har");
  put7r(kUnit, "NOVL", none, d, one, d, "no values", 8000, 0, err);
  ASSERT_EQ(err, "");
  hatest::close();
  open_old("src.har");
  open_new("dst.har", kTo);
  krtrhd("NOVL", kUnit, kTo, err);
  hatest::close();
  hatest::close(kTo);
  EXPECT_EQ(err, "");
  EXPECT_EQ(header_array::krrwk.size, 1);
  EXPECT_EQ(krtest::read_file("dst.har"), krtest::read_file("src.har"));
}

TEST_F(HaTransfer, StampsOnHeaderArrayFiles) {
  const std::string stamp = "Mon Dec 14 10:00:00 2026                ";
  ASSERT_EQ(stamp.size(), 40u);
  open_new("f.har");
  wrtmdt(kUnit, "unformatted", stamp, "XXTD", "creation time", err);
  ASSERT_EQ(err, "");
  hatest::close();
  open_old("f.har");
  int found = 0;
  std::string got(40, ' '), ln;
  rdtmdt(kUnit, "unformatted", "XXTD", found, got, ln, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(found, 1);
  EXPECT_EQ(got, stamp);
  EXPECT_EQ(kr::rtrim(ln), "creation time");
  // Absent: "??" and "?", blank-filled, and no error.
  got = std::string(40, ' ');
  rdtmdt(kUnit, "unformatted", "DTXT", found, got, ln, err);
  hatest::close();
  EXPECT_EQ(err, "");
  EXPECT_EQ(found, 0);
  EXPECT_EQ(got, kr::pad("??", 40));
  EXPECT_EQ(ln, kr::pad("?", 70));
}

TEST_F(HaTransfer, StampsOnTextFilesMatchWholeLinesOnly) {
  const std::string stamp(40, '7');
  krtest::write_file("t.txt", "XXTT more text\nnot this\n");
  open_text("t.txt", "old", kUnit);
  fio::close(kUnit);
  open_text("t.txt", "old", kUnit);
  int found = 0;
  std::string got(40, ' '), ln;
  rdtmdt(kUnit, "formatted", "XXTT", found, got, ln, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(found, 0);
  hatest::close();

  open_text("s.txt", "replace", kUnit);
  wrtmdt(kUnit, "formatted", stamp, "XXTT", "ignored", err);
  ASSERT_EQ(err, "");
  hatest::close();
  EXPECT_EQ(krtest::read_file("s.txt"), "XXTT\n" + stamp + "\n");
  krtest::write_file("s.txt", "XXTT extra\nXXTT  \n" + stamp + "\n");
  open_text("s.txt", "old", kUnit);
  rdtmdt(kUnit, "formatted", "XXTT", found, got, ln, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(found, 1);
  EXPECT_EQ(got, stamp);
  // A header line as the last line: the stamp line is missing.
  krtest::write_file("e.txt", "XXTT\n");
  open_text("e.txt", "old", kTo);
  krtest::capture([&] { rdtmdt(kTo, "formatted", "XXTT", found, got, ln, err); });
  hatest::close();
  hatest::close(kTo);
  EXPECT_EQ(err.substr(0, 1), "E");
}

TEST_F(HaTransfer, StampArgumentChecks) {
  struct Case {
    std::string stamp;
    std::string filtyp;
    std::string error;
  } cases[] = {
      {std::string(39, 'x'), "unformatted", "E-Unexpected TMDATE length"},
      {std::string(41, 'x'), "formatted", "E-Unexpected TMDATE length"},
      {std::string(40, 'x'), "binary", "E-Unexpected FILTYP"},
  };
  open_new("f.har");
  for (const Case& c : cases) {
    err.clear();
    krtest::capture([&] { wrtmdt(kUnit, c.filtyp, c.stamp, "XXTD", "x", err); });
    EXPECT_EQ(err, c.error) << c.filtyp;
    std::string got = c.stamp, ln;
    int found = 0;
    err.clear();
    krtest::capture([&] { rdtmdt(kUnit, c.filtyp, "XXTD", found, got, ln, err); });
    EXPECT_EQ(err, c.error) << c.filtyp;
  }
  hatest::close();
  EXPECT_EQ(krtest::read_file("f.har"), "");
}

// A sparse array is copied as its entries: one declaring 2^28 values with
// two of them non-zero takes no work array and copies to the same bytes.
// With sparse writing off the copy is stored in full, as put7r stores it.
TEST_F(HaTransfer, SparseArraysCopyAsTheirEntries) {
  const Dims7 huge = {16384, 16384, 1, 1, 1, 1, 1};
  const std::vector<int> pos = {5, 268435456};
  const std::vector<float> val = {2.5f, -1.0f};
  ha_sparse_switches.whs = 1;
  open_new("src.har");
  EXPECT_TRUE(put7re_sparse(kUnit, "SPRS", huge, nullptr, "sparse", 8000, 0, pos, val, err));
  ASSERT_EQ(err, "");
  hatest::close();
  EXPECT_LT(krtest::read_file("src.har").size(), 400u);
  copy_to_dst("src.har", "SPRS");
  EXPECT_EQ(err, "");
  EXPECT_EQ(header_array::krrwk.size, 0);
  EXPECT_EQ(krtest::read_file("dst.har"), krtest::read_file("src.har"));

  // Sparse writing off: the small array below is stored in full.
  const Dims7 d = {4, 5, 1, 1, 1, 1, 1};
  std::vector<float> dense(20, 0.0f);
  dense[3] = 7.0f;
  open_new("sp.har");
  put7r(kUnit, "SMAL", dense, d, one, d, "small", 8000, 0, err);
  hatest::close();
  ha_sparse_switches.whs = 0;
  open_new("full.har");
  put7r(kUnit, "SMAL", dense, d, one, d, "small", 8000, 0, err);
  hatest::close();
  copy_to_dst("sp.har", "SMAL");
  EXPECT_EQ(err, "");
  EXPECT_NE(krtest::read_file("sp.har"), krtest::read_file("full.har"));
  EXPECT_EQ(krtest::read_file("dst.har"), krtest::read_file("full.har"));
}
