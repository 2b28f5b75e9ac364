// Time stamps under a header and the transfer of whole arrays between
// Header Array files, checked on real files.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <vector>

#include "ha_test_util.h"
#include "ha_text_util.h"
#include "header_array/ha_labels.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_records.h"
#include "header_array/ha_sparse.h"
#include "header_array/ha_transfer.h"
#include "header_array/ha_write2d.h"
#include "services/fio.h"
#include "services/stop_signals.h"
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
  put7re_entries(kUnit, "SPRS", huge, nullptr, "sparse", 8000, 0, pos, val, err);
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

namespace {

// Labels of an array of the given rank: the first dimension's set with its
// element names on the file, the other sets' names unknown.
struct ShapeLabels {
  std::vector<std::string> sets, names;
  std::vector<int> per, elad;
  std::string codes;
  ShapeLabels(const Dims7& d, int rank) {
    for (int k = 0; k < rank; ++k) {
      sets.push_back("S" + std::to_string(k + 1));
      per.push_back(d[std::size_t(k)]);
      elad.push_back(1);
      codes += k == 0 ? 'k' : 'u';
    }
    for (int e = 1; e <= d[0]; ++e) names.push_back("e" + std::to_string(e));
  }
  LabelsOut out() const { return coef_labels(sets, codes, per, elad, names); }
};

// An array stored sparse as the given entries on kUnit, however many of its
// values they make non-zero: header, descriptor, labels when given, entries.
void put_sparse_source(const char* header, const Dims7& d, const LabelsOut* L, const std::vector<int>& pos,
                       const std::vector<float>& val, std::string& err) {
  ASSERT_TRUE(write_header_record(kUnit, header, err));
  ASSERT_TRUE(write_descriptor(kUnit, L ? "RE" : "RL", "SPSE", kr::pad("sparse source", 70), d, err));
  if (L) {
    std::vector<int> marked;
    std::vector<std::string> singles;
    ASSERT_TRUE(check_labels(*L, d, marked, singles, err));
    ASSERT_TRUE(write_labels(kUnit, *L, d, marked, singles, "PUT7RE", err));
  }
  write_sparse(kUnit, pos, val, "TEST", err);
  ASSERT_EQ(err, "");
}

}  // namespace

// A sparse array copied to a file is written as the writer writes the same
// values held whole, for either setting of sparse writing: stored sparse or
// in full by the sparse rule, block by block across records of 7996 values
// for any rank, with or without labels, zero entries on the source kept as
// they are. The copy takes no work array of the declared size.
TEST_F(HaTransfer, SparseArraysCopyAsTheWholeArrayIsWritten) {
  struct Case {
    const char* what;
    int rank;
    Dims7 d;
    bool labelled;
    std::vector<int> pos;
  };
  std::vector<int> every(1200);
  for (int k = 0; k < 1200; ++k) every[std::size_t(k)] = k + 1;
  const std::vector<Case> cases = {
      {"one value", 1, {10, 1, 1, 1, 1, 1, 1}, false, {3}},
      {"rank 1 across records", 1, {20000, 1, 1, 1, 1, 1, 1}, true, {1, 7996, 7997, 15992, 15993, 20000}},
      {"rank 2 in blocks of columns", 2, {100, 300, 1, 1, 1, 1, 1}, true, {1, 7900, 7901, 15801, 30000}},
      {"rank 3 in uneven runs", 3, {50, 200, 3, 1, 1, 1, 1}, false, {7950, 7951, 10000, 10001, 29999}},
      {"rank 7", 7, {2, 3, 4, 5, 6, 7, 8}, true, {1, 5040, 5041, 40320}},
      {"first dimension past a record", 2, {10000, 2, 1, 1, 1, 1, 1}, false, {7996, 7997, 10000, 10001, 20000}},
      {"no entries", 2, {5000, 3, 1, 1, 1, 1, 1}, true, {}},
      {"every value", 2, {30, 40, 1, 1, 1, 1, 1}, false, every},
  };
  for (const int whs : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", sparse writing " << whs);
      std::vector<float> val;
      for (std::size_t k = 0; k < c.pos.size(); ++k) val.push_back(float(k + 1) * (k % 2 ? -0.5f : 1.25f));
      const ShapeLabels shape(c.d, c.rank);
      const LabelsOut L = shape.out();
      const LabelsOut* labels = c.labelled ? &L : nullptr;
      ha_sparse_switches.whs = whs;
      open_new("src.har");
      put_sparse_source("SPAR", c.d, labels, c.pos, val, err);
      hatest::close();
      std::vector<float> whole(std::size_t(size_product(c.d)), 0.0f);
      for (std::size_t k = 0; k < c.pos.size(); ++k) whole[std::size_t(c.pos[k] - 1)] = val[k];
      open_new("expected.har");
      put7re(kUnit, "SPAR", whole, c.d, one, c.d, labels, "sparse source", 8000, 0, err);
      hatest::close();
      ASSERT_EQ(err, "");
      krtest::capture([&] { copy_to_dst("src.har", "SPAR"); });
      EXPECT_EQ(err, "");
      EXPECT_EQ(header_array::krrwk.size, 0);
      EXPECT_EQ(krtest::read_file("dst.har"), krtest::read_file("expected.har"));
    }
  }
  // Entries of value zero (either sign) are on the source as they are and
  // in the copy stored full; a NaN counts as non-zero for the sparse rule.
  const Dims7 d = {9000, 1, 1, 1, 1, 1, 1};
  const std::vector<int> pos = {2, 8000, 8999};
  const std::vector<float> val = {-0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()};
  for (const int whs : {0, 1}) {
    SCOPED_TRACE(whs);
    ha_sparse_switches.whs = whs;
    open_new("src.har");
    put_sparse_source("ZERO", d, nullptr, pos, val, err);
    hatest::close();
    std::vector<float> whole(9000, 0.0f);
    for (std::size_t k = 0; k < pos.size(); ++k) whole[std::size_t(pos[k] - 1)] = val[k];
    open_new("expected.har");
    put7r(kUnit, "ZERO", whole, d, one, d, "sparse source", 8000, 0, err);
    hatest::close();
    krtest::capture([&] { copy_to_dst("src.har", "ZERO"); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(krtest::read_file("dst.har"), krtest::read_file("expected.har"));
  }
}

// A file that declares 2^24 values (64 MB held whole) with three of them
// stored is copied in full with memory near that of its entries: the
// copy runs in a process of its own, whose peak memory is compared with
// what it held before the copy.
TEST_F(HaTransfer, AHugeSparseArrayIsCopiedInFullRecordByRecord) {
  const Dims7 d = {4096, 4096, 1, 1, 1, 1, 1};
  open_new("src.har");
  put_sparse_source("HUGE", d, nullptr, {1, 8388608, 16777216}, {1.0f, 2.0f, 3.0f}, err);
  hatest::close();
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(report[0]);
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    const long before_kb = resident * (sysconf(_SC_PAGESIZE) / 1024);
    std::string e;
    krtest::capture([&] {
      open_old("src.har");
      open_new("dst.har", kTo);
      krtrhd("HUGE", kUnit, kTo, e);
      hatest::close();
      hatest::close(kTo);
    });
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const long growth_kb = use.ru_maxrss - before_kb;
    (void)!write(report[1], &growth_kb, sizeof growth_kb);
    _exit(e.empty() ? 0 : 1);
  }
  ::close(report[1]);
  long growth_kb = -1;
  const bool told = read(report[0], &growth_kb, sizeof growth_kb) == sizeof growth_kb;
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(told);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Stored in full: every value is on the new file.
  EXPECT_GT(krtest::read_file("dst.har").size(), std::size_t(4) << 24);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(growth_kb, 16L * 1024);
#endif
}

// A stop asked for from outside ends the writing of an array in full from
// its entries (as a sparse array is copied) before its next record of values.
TEST_F(HaTransfer, AStopEndsAFullWriteFromEntriesBetweenRecords) {
  const Dims7 d = {20000, 1, 1, 1, 1, 1, 1};
  const std::vector<int> pos = {5, 19000};
  const std::vector<float> val = {1.0f, 2.0f};
  open_new("out.har");
  services::catch_stop_signals();
  ASSERT_EQ(std::raise(SIGINT), 0);
  const std::string out =
      krtest::capture([&] { put7re_entries(kUnit, "STOP", d, nullptr, "stopped", 8000, 0, pos, val, err); });
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_DFL);
  services::reset_stop_signal();
  hatest::close();
  EXPECT_EQ(err, "E-Interrupted by signal SIGINT");
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: WR7RM )")) << out;
  // The header, the descriptor and the record of sizes; no values.
  EXPECT_EQ(records(krtest::read_file("out.har")).size(), 3u);
}

// Entries out of order, repeated or outside the array are refused before
// anything is written.
TEST_F(HaTransfer, EntriesOutOfPlaceAreRefusedBeforeWriting) {
  const Dims7 d = {10, 2, 1, 1, 1, 1, 1};
  const std::vector<std::vector<int>> bad = {{3, 2}, {4, 4}, {0, 5}, {5, 21}};
  for (const auto& pos : bad) {
    SCOPED_TRACE(pos[0]);
    const std::vector<float> val(pos.size(), 1.0f);
    std::string e;
    open_new("out.har");
    krtest::capture([&] { put7re_entries(kUnit, "BADP", d, nullptr, "bad", 8000, 0, pos, val, e); });
    hatest::close();
    EXPECT_EQ(e, "E-Block outside the array");
    EXPECT_EQ(krtest::read_file("out.har"), "");
  }
}

// An array whose values record holds counts unlike its descriptor's is the
// file's fault: the check's report names the file, and the traceback line
// of the transfer comes once, whatever the type.
TEST_F(HaTransfer, CountsUnlikeTheDescriptorsAreTracedOnce) {
  const auto desc = [](const char* type, std::vector<int> dims) {
    Rec r;
    r.t("    ").t(type).t("FULL").t("damaged", 70).i(int(dims.size()));
    for (int x : dims) r.i(x);
    return r;
  };
  struct Case {
    const char* what;
    std::vector<Rec> recs;
  };
  // Each descriptor says 3 x 2; each values record holds 2 x 3 (or two
  // strings of the three).
  const std::vector<Case> cases = {
      {"2I",
       {Rec().t("BAD "), desc("2I", {3, 2}),
        Rec().t("    ").i(1).i(2).i(3).i(1).i(2).i(1).i(3).i(1).i(2).i(3).i(4).i(5).i(6)}},
      {"2R",
       {Rec().t("BAD "), desc("2R", {3, 2}),
        Rec().t("    ").i(1).i(2).i(3).i(1).i(2).i(1).i(3).f(1).f(2).f(3).f(4).f(5).f(6)}},
      {"1C", {Rec().t("BAD "), desc("1C", {3, 5}), Rec().t("    ").i(1).i(2).i(2).t("alpha").t("beta ")}},
      {"RL",
       {Rec().t("BAD "), desc("RL", {3, 2, 1, 1, 1, 1, 1}),
        Rec().t("    ").i(1).i(2).i(3).i(1).i(1).i(1).i(1).i(1),
        Rec().t("    ").i(1).i(2).i(1).i(3).i(1).i(1).i(1).i(1).i(1).i(1).i(1).i(1).i(1).i(1).i(1).i(1).f(1).f(2).f(3)
            .f(4).f(5).f(6)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_image("src.har", c.recs);
    open_new("dst.har", kTo);
    std::string e;
    const std::string out = krtest::capture([&] { krtrhd("BAD ", kUnit, kTo, e); });
    hatest::close();
    hatest::close(kTo);
    EXPECT_EQ(e.rfind("E-", 0), 0u) << out;
    EXPECT_TRUE(krtest::has(out, "(File at fault is 'src.har'.)")) << out;
    std::size_t n = 0;
    for (const std::string& l : krtest::lines(out)) n += krtest::has(l, "(ERROR RETURN FROM ROUTINE: KRTRHD)");
    EXPECT_EQ(n, 1u) << out;
    EXPECT_FALSE(header_array::kriwk.allocated || header_array::krrwk.allocated || header_array::krcwk.allocated);
  }
}
