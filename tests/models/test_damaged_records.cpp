// Records of ledora's example data whose bounds or length are not what
// their counts give, in a real run: the run ends with the damaged-file
// report naming the file and the header, exit code 1, where it would read
// values or names into the wrong places and end without error. The same
// array split into blocks that fill each place once reads as stored whole.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "clock_mask.h"
#include "program_run.h"
#include "services/layout.h"

namespace modeltest {
namespace {

class DamagedRecords : public ProgramRun {
 protected:
  DamagedRecords() : ProgramRun("ledora") {}
};

const char* const kOutputs[] = {"run-views.har", "run-checks.har", "run-summary.txt"};

// Bounds of a block of the example's VXMD (5 x 3 x 3): the first and last
// index of each of its three dimensions.
struct Box {
  std::array<int, 3> lo, hi;
};

// The example's VXMD (5 x 3 x 3 values, one block) stored as the blocks of
// boxes, in order, each holding the values of its places, the last `extra`
// values more than its bounds give. A block of whole rows and columns (its
// first two dimensions whole) lies in one piece of the array; one of some
// rows only is spread over it, its values read a run at a time.
void vxmd_in_blocks(const std::string& file, const std::vector<Box>& boxes, int extra = 0) {
  const std::vector<std::string> recs = axtest::records_of(file);
  std::vector<std::string> out;
  bool in_vxmd = false;
  int met = 0;  // records of the values met: the first record, the bounds, the values
  std::string values;
  for (const std::string& r : recs) {
    if (r.size() == 4) in_vxmd = r == "VXMD";
    if (in_vxmd && met == 0 && r.size() == 40 && r.compare(0, 4, "    ") == 0 &&
        r.compare(8, 4, krtest::le32(7)) == 0)
      met = 1;
    if (!in_vxmd || met == 0) {
      out.push_back(r);
      continue;
    }
    const int nrec = 2 * int(boxes.size());
    if (met == 1) out.push_back(r.substr(0, 4) + krtest::le32(std::uint32_t(nrec + 1)) + r.substr(8));
    if (met == 3) values = r.substr(8);
    ++met;
    if (met < 4) continue;
    int left = nrec;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      const Box& b = boxes[k];
      std::string bounds = "    " + krtest::le32(std::uint32_t(left--));
      for (int d = 0; d < 7; ++d) {
        bounds += krtest::le32(std::uint32_t(d < 3 ? b.lo[std::size_t(d)] : 1));
        bounds += krtest::le32(std::uint32_t(d < 3 ? b.hi[std::size_t(d)] : 1));
      }
      out.push_back(bounds);
      std::string v = "    " + krtest::le32(std::uint32_t(left--));
      for (int i3 = b.lo[2]; i3 <= b.hi[2]; ++i3)
        for (int i2 = b.lo[1]; i2 <= b.hi[1]; ++i2)
          for (int i1 = b.lo[0]; i1 <= b.hi[0]; ++i1)
            v += values.substr(std::size_t(4 * ((i1 - 1) + 5 * (i2 - 1) + 15 * (i3 - 1))), 4);
      if (k + 1 == boxes.size())
        for (int e = 0; e < extra; ++e) v += values.substr(0, 4);
      out.push_back(v);
    }
    met = 0;
    in_vxmd = false;
  }
  ASSERT_EQ(values.size(), 45u * 4);
  axtest::write_records(file, out);
}

// VXMD as two blocks of whole planes, the first two indices of the third
// dimension, then the index `lo` (3 fills each place once, 2 fills the first
// block's second plane again and leaves the third unfilled).
void vxmd_in_two_planes(const std::string& file, int lo, int extra = 0) {
  vxmd_in_blocks(file, {{{1, 1, 1}, {5, 3, 2}}, {{1, 1, lo}, {5, 3, lo}}}, extra);
}
// VXMD as two blocks of rows, spread over the array: rows 1 and 2, then 3 to 5.
void vxmd_in_two_row_blocks(const std::string& file, int extra = 0) {
  vxmd_in_blocks(file, {{{1, 1, 1}, {2, 3, 3}}, {{3, 1, 1}, {5, 3, 3}}}, extra);
}

// The length of the region names of sets.har ("H1", 12 characters) given
// as 11 on its descriptor.
void region_names_declared_of_11(const std::string& file) {
  std::vector<std::string> recs = axtest::records_of(file);
  for (std::size_t k = 0; k + 1 < recs.size(); ++k)
    if (recs[k] == "H1  ") {
      ASSERT_EQ(recs[k + 1].substr(88, 4), krtest::le32(12));
      recs[k + 1].replace(88, 4, krtest::le32(11));
    }
  axtest::write_records(file, recs);
}

TEST_F(DamagedRecords, BlocksFillingEachPlaceOnceReadAsTheArrayStoredWhole) {
  const drvtest::Outcome clean = run();
  ASSERT_EQ(clean.code, 0) << clean.out;
  std::vector<std::string> outputs;
  for (const char* f : kOutputs) outputs.push_back(masked(krtest::read_file(dir.file(f))));
  const Arr whole = get("basedata.har", "VXMD");
  struct Case {
    const char* what;
    std::function<void()> split;
  };
  const std::vector<Case> cases = {
      {"blocks of whole planes", [&] { vxmd_in_two_planes(dir.file("basedata.har"), 3); }},
      {"blocks of rows, spread over the array", [&] { vxmd_in_two_row_blocks(dir.file("basedata.har")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    copy_example();
    ASSERT_NO_FATAL_FAILURE(c.split());
    EXPECT_EQ(get("basedata.har", "VXMD").v, whole.v);
    const drvtest::Outcome split = run();
    ASSERT_EQ(split.code, 0) << split.out;
    for (std::size_t k = 0; k < outputs.size(); ++k)
      EXPECT_TRUE(masked(krtest::read_file(dir.file(kOutputs[k]))) == outputs[k]) << kOutputs[k];
  }
}

TEST_F(DamagedRecords, ARunOnADamagedRecordEndsWithTheDamagedFileReport) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* file;
    const char* header;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"blocks filling a place twice, the total kept",
       [&] { vxmd_in_two_planes(dir.file("basedata.har"), 2); }, "basedata.har", "VXMD",
       "E-Block bounds not as expected"},
      {"a block of whole planes holding a value more than its bounds give",
       [&] { vxmd_in_two_planes(dir.file("basedata.har"), 3, 1); }, "basedata.har", "VXMD",
       "E-Record holds more than its counts give"},
      {"a block of rows holding a value more than its bounds give",
       [&] { vxmd_in_two_row_blocks(dir.file("basedata.har"), 1); }, "basedata.har", "VXMD",
       "E-Record holds more than its counts give"},
      {"names of 12 declared of 11", [&] { region_names_declared_of_11(dir.file("sets.har")); }, "sets.har", "H1",
       "E-Record holds more than its counts give"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    copy_example();
    ASSERT_NO_FATAL_FAILURE(c.spoil());
    const drvtest::Outcome o = run();
    EXPECT_EQ(o.code, 1) << o.out;
    for (const std::string& line :
         {std::string("  %% The data on this file are not as expected: the file is damaged,"),
          std::string(" (File at fault is '") + c.file + "'.)", std::string(" (Header at fault is '") + c.header + "'.)",
          std::string("   (") + c.err + ")", std::string(drvtest::kFail)})
      EXPECT_TRUE(drvtest::has_line(o.lines, line)) << line << "\n" << o.out;
    EXPECT_FALSE(krtest::has(o.out, "internal program error")) << o.out;
  }
}

// A data base of zero bytes, 2 GiB and 5 bytes long (made as a hole, as a
// file made ahead of its writing is); the example's followed by such a hole,
// as a crash leaves a file written in place; the example's in the other
// record layout followed by records of length 0. Each is refused at its
// first record shorter than any of the format, with the damaged-file lines
// and exit code 1, within a bound on the run's memory far below what a
// record listed for every 8 bytes would take (the seconds given only guard
// against a run that would not end).
TEST_F(DamagedRecords, ADataBaseOfZeroBytesIsRefusedAtItsFirstRecord) {
  namespace fs = std::filesystem;
  constexpr std::uintmax_t kLength = 2147483653u;
  const std::string base = dir.file("basedata.har");
  struct Case {
    const char* what;
    std::function<void()> spoil;
  };
  const std::vector<Case> cases = {
      {"zero bytes",
       [&] {
         fs::resize_file(base, 0);
         fs::resize_file(base, kLength);
       }},
      {"the example's, then zero bytes", [&] { fs::resize_file(base, kLength); }},
      {"the example's in the other layout, then records of length 0",
       [&] {
         int done = 0, result = 0;
         krtest::capture([&] { services::krtclf("fuj", base, "lah", base + ".v", 1, done, result, err); });
         ASSERT_EQ(err, "");
         ASSERT_EQ(result, 1);
         std::string zero_records;
         for (int k = 0; k < (1 << 19); ++k) zero_records += std::string("\x00\x04", 2);
         krtest::write_file(base, krtest::read_file(base + ".v") + zero_records);
         fs::remove(base + ".v");
       }},
  };
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow memory takes more address space than any bound.
  const drvtest::Limits limits{.seconds = 60};
#else
  const drvtest::Limits limits{.address_space = 1L << 30, .seconds = 60};
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    copy_example();
    ASSERT_NO_FATAL_FAILURE(c.spoil());
    const drvtest::Outcome o = drvtest::run(std::string(KR_MODELS_DIR) + "/ledora/ledora", {"-cmf", "run.cmf"},
                                            dir.file("tmp"), "/dev/null", limits);
    EXPECT_EQ(o.code, 1) << o.out;
    for (const std::string& line :
         {std::string("  %% The data on this file are not as expected: the file is damaged,"),
          std::string(" (File at fault is 'basedata.har'.)"), std::string("   (E-Record shorter than the format allows)"),
          std::string(drvtest::kFail)})
      EXPECT_TRUE(drvtest::has_line(o.lines, line)) << line << "\n" << o.out;
    EXPECT_TRUE(drvtest::files_in(dir.file("tmp")) == 0) << "no copy is left";
  }
}

}  // namespace
}  // namespace modeltest
