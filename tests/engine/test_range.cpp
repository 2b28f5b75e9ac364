// Range checks of coefficient values from their records.
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "engine/range.h"
#include "run_files/stmt_records.h"
#include "services/errors.h"
#include "engine_fixture.h"

using enginetest::EngineTest;

namespace {

// Set 1 has 7 elements, set 2 is empty; coefficient 1 "V" over set 1,
// coefficient 2 "E" over set 2, coefficient 3 "S" a scalar.
class RangeTest : public EngineTest {
 protected:
  // The base SetUp runs first; the sets and the three coefficients are then added on top of it, in
  // the order that gives them the numbers 1 to 3 used in the records.
  void SetUp() override {
    EngineTest::SetUp();
    make_sets({{"R", 7, 'n', {"r1", "r2", "r3", "r4", "r5", "r6", "r7"}, true}, {"Z", 0, 'n', {}, true}});
    std::string err;
    tables::allcs(3, err);
    ASSERT_EQ(err, "");
    tables::pvinc1.NUMCS = 3;
    const char* names[] = {"V", "E", "S"};
    for (int k = 1; k <= 3; ++k) {
      tables::pvinc1.csnam(k) = kr::pad(names[k - 1], 12);
      tables::pvinc1.cspostsim(k) = 'n';
    }
  }
  // The list of set numbers is empty for a scalar, and its length becomes the argument count that
  // the bad-record test overruns.
  static std::vector<unsigned char> rec(char when, const char* op, const char* bound, int csno, std::vector<int> sets,
                                        const char* name, bool skip = false) {
    return run_files::range_check_record_bytes({.when = when, .op = op, .bound = bound, .csno = csno,
                                                .sets = std::move(sets), .name = name, .skip_initial = skip});
  }
  // Runs the checks of the records on one statement file, in order.
  std::string check(const std::vector<std::vector<unsigned char>>& recs, std::span<const float> values) {
    // Each range record follows a kind record "cv", because fxpcuv reads the kind itself and
    // refuses others.
    std::vector<std::vector<unsigned char>> all;
    for (const auto& r : recs) {
      all.push_back(kind_record("cv"));
      all.push_back(r);
    }
    const int unit = records_file(all);
    std::string err;
    output_ = krtest::capture([&] {
      // One call handles one kind record and its range record, so the position on the unit carries
      // over to the next call. A text starting with W- does not end the loop, and a later warning
      // replaces it in err; an E- text does end it.
      for (std::size_t k = 0; k < recs.size() && !services::iserr(err); ++k) engine::fxpcuv("fx", unit, values, run_, err);
    });
    return err;
  }
  // Lives as long as the test, so the letters set before check() and the results in rngok and
  // subok carry over from one record to the next.
  engine::RangeRun run_;
};

// Every value fails GE 0, while all of them pass GE -10, the lowest being -7.
const std::vector<float> kSevenNegative = {-1, -2, -3, -4, -5, -6, -7};

}  // namespace

TEST_F(RangeTest, WarnOnlyShowsFiveAndCountsSeven) {
  // The letter 'w' reports a failure but leaves rngok at 1; under 'y' the same failure sets it to
  // 0.
  run_.range_test_initial = 'w';
  EXPECT_EQ(check({rec('s', "GE", "0", 1, {1}, "V")}, kSevenNegative), "W-Initial value out of range");
  EXPECT_EQ(krtest::count_of(output_, "Test that initial values of V GE 0 fails since"), 5) << output_;
  EXPECT_TRUE(has(output_, "(Checking that values of 'V' are in the required range.)")) << output_;
  EXPECT_TRUE(has(output_, "V(\"r5\")=")) << output_;
  // r6 is the first failing element past the five that are shown; counting goes on to 7 without
  // further lines.
  EXPECT_FALSE(has(output_, "V(\"r6\")=")) << output_;
  EXPECT_EQ(tables::fxrcw1.initial.count, 7);
  EXPECT_EQ(run_.rngok, 1);
}

TEST_F(RangeTest, AFailureThatStopsTheRunIsNotForgottenByALaterWarning) {
  run_.range_test_initial = 'y';
  run_.range_test_updated = 'w';
  EXPECT_EQ(check({rec('s', "GE", "0", 1, {1}, "V"), rec('u', "GE", "0", 1, {1}, "V")}, kSevenNegative),
            "W-Updated value out of range");
  // The returned text names only the later warning, so rngok is the one place where the earlier
  // failure survives. The second check must not set it back to 1.
  EXPECT_EQ(run_.rngok, 0);
  // The updated-value check counts only the first failing value.
  EXPECT_EQ(tables::fxrcw1.updated.count, 1);
  EXPECT_EQ(krtest::count_of(output_, "Test that updated values of V GE 0 fails since"), 1);
}

TEST_F(RangeTest, ZeroAgainstEachTestAndNotANumber) {
  struct Case {
    const char* op;
    float value;
    bool fails;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Zero meets GE and LE but not GT or LT, and 1e-30 passes GT, so there is no tolerance around
  // the bound. Comparisons with a NaN are false, and a NaN is expected not to count as a failure
  // under GE or LT.
  const std::vector<Case> cases = {{"GE", 0.0f, false}, {"LE", 0.0f, false}, {"GT", 0.0f, true},
                                   {"LT", 0.0f, true},  {"GE", nan, false},  {"LT", nan, false},
                                   {"LE", 0.5f, true},  {"GT", 1e-30f, false}};
  run_.range_test_initial = 'y';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // A failure leaves rngok at 0 for good, so without a fresh state a passing case after a
    // failing one would see the old 0.
    run_ = {};
    const float v[] = {c.value};
    EXPECT_EQ(check({rec('s', c.op, "0.0", 3, {}, "S")}, v), c.fails ? "W-Initial value out of range" : "");
    EXPECT_EQ(run_.rngok, c.fails ? 0 : 1);
    if (c.fails) {
      EXPECT_TRUE(has(output_, "   S=")) << output_;  // a scalar's value line shows the bare name
    }
  }
}

TEST_F(RangeTest, ChecksThatPassOrAreNotDue) {
  run_.range_test_initial = 'y';
  // An empty set has no values; a skipped initial check still consumes its
  // record, so the check after it is read in turn.
  run_.subok = 0;
  // The middle record would fail if it were checked, since -1 is below 0; the empty result shows
  // that the skip flag was obeyed. If its bytes were left unread, the third call would start in
  // the wrong place.
  EXPECT_EQ(check({rec('s', "GT", "0", 2, {2}, "E"), rec('s', "GE", "0", 1, {1}, "V", true),
                   rec('u', "GE", "-10", 1, {1}, "V")},
                  kSevenNegative),
            "");
  // It was set to 0 above, so the 1 can only come from the checks.
  EXPECT_EQ(run_.subok, 1);
  EXPECT_EQ(run_.rngok, 1);
  // Initial values are checked only in the first pass.
  run_.kpass = 2;
  // The same record and values give a warning in the first pass, so the silence here is due to
  // kpass alone.
  EXPECT_EQ(check({rec('s', "GE", "0", 1, {1}, "V")}, kSevenNegative), "");
  EXPECT_EQ(output_, "");
}

TEST_F(RangeTest, BadRecordsAreInternalErrors) {
  struct Case {
    std::vector<unsigned char> rec;
    const char* err;
  };
  // Each record spoils one field of an otherwise good one. The fourth keeps the valid number 1
  // with a name that no coefficient has, so the name is checked as well as the number.
  const std::vector<Case> cases = {
      {rec('x', "GE", "0", 1, {1}, "V"), "E-Unexpected WHEN"},
      {rec('s', "GQ", "0", 1, {1}, "V"), "E-Unexpected OP:GQ"},
      {rec('s', "GE", "abc", 1, {1}, "V"), "E-Not a real"},
      {rec('s', "GE", "0", 1, {1}, "W"), "E-Unknown coefficient W"},
      {rec('s', "GE", "0", 1, {1, 1, 1, 1, 1, 1, 1, 1}, "V"), "E-Unexpected NARG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(check({c.rec}, kSevenNegative), c.err);
  }
  // check() would write "cv", so this file is built by hand. It holds no range record, as the
  // wrong kind is refused first.
  const int unit = records_file({kind_record("rd")});
  std::string err;
  krtest::capture([&] { engine::fxpcuv("fx", unit, kSevenNegative, run_, err); });
  EXPECT_EQ(err, "E-Unexpected ACTP");
}
