// A count on an input file that the file does not back, in a real run of
// ledora on its example: the set of margin commodities claims 16777217 or
// 536870913 names on sets.har where one is stored. The run ends with the
// reader's report and exit code 1, without giving the count room: its
// memory stays near that of a clean run. And a sparse record that holds
// more entries than its counts say.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "clock_mask.h"
#include "program_run.h"

namespace modeltest {
namespace {

class DamagedCount : public ProgramRun {
 protected:
  DamagedCount() : ProgramRun("ledora") {}
};

const char* const kOutputs[] = {"run-views.har", "run-checks.har", "run-summary.txt"};

TEST_F(DamagedCount, NamesTheFileDoesNotHoldEndTheRunWithTheReadersReport) {
  // The highest byte of the count of strings of header "MARG".
  const std::size_t at = 471;
  for (const unsigned char high : {0x01, 0x20}) {
    SCOPED_TRACE(int(high));
    copy_example();
    std::string sets = krtest::read_file(dir.file("sets.har"));
    ASSERT_EQ(sets.substr(at - 3, 4), std::string("\x01\0\0\0", 4));
    sets[at] = char(high);
    krtest::write_file(dir.file("sets.har"), sets);
    const drvtest::Outcome o = run();
    EXPECT_EQ(o.code, 1);
    const std::string count = std::to_string((unsigned(high) << 24) + 1);
    EXPECT_TRUE(krtest::has(o.out, "Their values are 1 and " + count + ".")) << o.out;
    EXPECT_TRUE(krtest::has(o.out, "(E--TYPE: 3  POSITION: 510)")) << o.out;
    EXPECT_TRUE(krtest::has(o.out, "(ERROR RETURN FROM ROUTINE: FXST)")) << o.out;
    EXPECT_TRUE(drvtest::has_line(o.lines, drvtest::kFail)) << o.out;
#if !defined(__SANITIZE_ADDRESS__)
    // A clean run of the example takes a few megabytes.
    EXPECT_LT(o.max_rss_kb, 100L * 1024) << o.out;
#endif
  }
}

// The example's VXMD stored sparse: its descriptor says "SPSE" and its full
// values give way to a sparse head record and one index record of its
// non-zero values. With `counted` >= 0, the three counts (the head's, the
// index record's total and its own) say `counted` while the record still
// holds every entry.
void store_vxmd_sparse(const std::string& file, const Arr& vxmd, int counted) {
  std::vector<std::string> recs = axtest::records_of(file);
  std::string positions, values;
  int nnz = 0;
  for (std::size_t k = 0; k < vxmd.v.size(); ++k) {
    if (vxmd.v[k] == 0.0) continue;
    ++nnz;
    const float f = float(vxmd.v[k]);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    positions += krtest::le32(std::uint32_t(k + 1));
    values += krtest::le32(bits);
  }
  const std::uint32_t says = std::uint32_t(counted >= 0 ? counted : nnz);
  const std::string head = "    " + krtest::le32(says) + krtest::le32(4) + krtest::le32(4) + std::string(80, ' ');
  const std::string index =
      "    " + krtest::le32(1) + krtest::le32(says) + krtest::le32(says) + positions + values;
  std::vector<std::string> out;
  bool in_vxmd = false, values_met = false;
  for (const std::string& r : recs) {
    if (r.size() == 4) in_vxmd = r == "VXMD";
    if (!in_vxmd) {
      out.push_back(r);
      continue;
    }
    // The first record of the full values: blanks, records left, 7 and the
    // seven sizes; it and the records after it are the values.
    if (!values_met && r.size() == 40 && r.compare(0, 4, "    ") == 0 && r.compare(8, 4, krtest::le32(7)) == 0) {
      values_met = true;
      out.push_back(head);
      out.push_back(index);
    }
    if (values_met) continue;
    std::string kept = r;
    if (out.back() == "VXMD") kept.replace(6, 4, "SPSE");  // the descriptor's storage
    out.push_back(kept);
  }
  ASSERT_TRUE(values_met);
  axtest::write_records(file, out);
}

// A sparse record holding more entries than its counts say is damaged: the
// run is refused with the reader's report, naming the file and the header,
// where it would otherwise read every value after the last counted position
// one place late. The same array stored sparse with its counts right reads
// as stored in full.
TEST_F(DamagedCount, ASparseRecordHoldingMoreThanItsCountsIsRefused) {
  const Arr vxmd = get("basedata.har", "VXMD");
  ASSERT_EQ(vxmd.v.size(), 45u);
  ASSERT_NO_FATAL_FAILURE(store_vxmd_sparse(dir.file("basedata.har"), vxmd, -1));
  ASSERT_EQ(storage_of(dir.file("basedata.har"), "VXMD", err), "SPSE");
  const Arr sparse = get("basedata.har", "VXMD");
  EXPECT_EQ(sparse.v, vxmd.v);
  const drvtest::Outcome clean = run();
  EXPECT_EQ(clean.code, 0) << clean.out;
  std::vector<std::string> outputs;
  for (const char* f : kOutputs) outputs.push_back(masked(krtest::read_file(dir.file(f))));

  copy_example();
  const drvtest::Outcome full = run();
  ASSERT_EQ(full.code, 0) << full.out;
  for (std::size_t k = 0; k < outputs.size(); ++k)
    EXPECT_TRUE(masked(krtest::read_file(dir.file(kOutputs[k]))) == outputs[k]) << kOutputs[k];

  copy_example();
  const int nnz = int(std::count_if(vxmd.v.begin(), vxmd.v.end(), [](double x) { return x != 0.0; }));
  ASSERT_NO_FATAL_FAILURE(store_vxmd_sparse(dir.file("basedata.har"), vxmd, nnz - 1));
  const drvtest::Outcome o = run();
  EXPECT_EQ(o.code, 1) << o.out;
  for (const char* line : {" (File at fault is 'basedata.har'.)", " (Header at fault is 'VXMD'.)",
                           "   (E-Have not used all NumNZThisHA values)", drvtest::kFail})
    EXPECT_TRUE(drvtest::has_line(o.lines, line)) << line << "\n" << o.out;
  EXPECT_FALSE(krtest::has(o.out, "internal program error")) << o.out;
}

}  // namespace
}  // namespace modeltest
