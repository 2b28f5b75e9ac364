// The shock check at the end of a simulation step and the part of the
// shocks that belongs to a stretch of the simulation, on a real SWK file.
#include <string>
#include <vector>

#include "driver/shocks.h"
#include "header_array/ha_vec1.h"
#include "header_array/model_vars.h"
#include "kr_test.h"
#include "services/fio.h"

namespace {

// The SWK file stays open on this unit after swk returns, so the code under test works on the same
// unit that the fixture wrote.
constexpr int kSwk = 64;

// Fixture that builds an SWK file and matching tables for a handful of variables. The tables and
// err are members, so a test can look at what the checked routine left in them after check has
// returned.
class ShockCheckTest : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  std::string err;
  // The SWK file: initial closure of the one-component variables (all
  // exogenous; shocked where shocked(g) is 1) and the shock values.
  void swk(const std::vector<int>& shocked, const std::vector<float>& shocks) {
    // A test may call check several times, and the previous file is still open on the unit; it has
    // to be closed before the name is opened again with "replace".
    services::fio::close(kSwk);
    services::fio::OpenSpec s;
    s.name = dir.file("run.swk");
    s.form = services::fio::Form::unformatted;
    s.status = "replace";
    ASSERT_EQ(services::fio::open(kSwk, s), 0);
    const std::vector<int> ones(shocked.size(), 1), none(1, 0);
    header_array::wrptr(kSwk, "OREX", "ha", "exogenous", int(ones.size()), ones, 0, none, err);
    header_array::wrptr(kSwk, "SHCK", "ha", "shocked", int(shocked.size()), shocked, 0, none, err);
    // The shock values need their own "SHOC" header record in front, written by hand here; wr1r1b
    // then adds the values, which may be none at all.
    services::fio::RecWriter w;
    w.text("SHOC", 4);
    services::fio::write_record(kSwk, w.b);
    header_array::wr1r1b(kSwk, shocks, 1, int(shocks.size()), 8000, "    ", err);
    ASSERT_EQ(err, "");
  }
  // One-component condensed variables with the given results; fxcshs "end".
  std::string check(const std::vector<int>& shocked, const std::vector<float>& shocks,
                    const std::vector<float>& results, std::string_view when = "end", double start = 0.0,
                    double len = 1.0) {
    swk(shocked, shocks);
    const int n = int(results.size());
    vcstat.assign(std::size_t(n), 'c');
    ncp.assign(std::size_t(n), 1);
    cvcncp = ncp;
    cvcnam.assign(std::size_t(n), "x");
    cvctp.assign(std::size_t(n), 'c');
    excmp = ncp;
    shcomp.assign(std::size_t(n), 0);
    // kr::Vec1 counts from 1 and std::vector from 0, hence the shift by one here and for the
    // results below.
    for (int g = 1; g <= n; ++g) shcomp(g) = shocked[std::size_t(g - 1)];
    endsol.assign(std::size_t(n), 0.0f);
    for (int g = 1; g <= n; ++g) endsol(g) = results[std::size_t(g - 1)];
    // The table works on the fixture's own endsol: a result replaced by fxcshs is seen there by
    // the test afterwards.
    driver::ShockCheckTables t{n,      vcstat, ncp,  n, cvcncp, cvcnam, cvctp, excmp, lst, 0, shcomp, lst, 0,
                               10,     10,     n,    endsol, mstsol, nullptr};
    return krtest::capture([&] { driver::fxcshs(when, kSwk, 1, 1, 0, start, len, t, err); });
  }
  kr::Vec1<char> vcstat, cvctp;
  kr::Vec1<int> ncp, cvcncp, excmp, shcomp, lst{10, 0};
  kr::Vec1<std::string> cvcnam;
  kr::Vec1<float> endsol;
  kr::Arr<float> mstsol;
};

// Small shocks are judged by difference, larger ones by ratio. 0.0001 against 0.00015 passes
// although the ratio is 1.5, while 0.0004 is 0.0003 away and fails. For a shock of 2, 2.019 gives
// |1 - 2.019/2| = 0.0095 and passes; 2.03 gives 0.015 and fails. The negative pairs show that the
// sign makes no difference.
TEST_F(ShockCheckTest, Tolerances) {
  struct Case {
    float shock, result;
    bool fails;
    const char* kind;
  };
  const Case cases[] = {
      {0.0001f, 0.0004f, true, "difference"},  {0.0001f, 0.00015f, false, ""},
      {2.0f, 2.019f, false, ""},               {2.0f, 2.03f, true, "ratio"},
      {-2.0f, -2.019f, false, ""},             {-2.0f, -2.03f, true, "ratio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shock << " " << c.result);
    // shsolcheck is shared state that counts failures across calls, so each case starts it afresh;
    // err is cleared because swk asserts that it is empty.
    driver::shsolcheck.reset();
    err.clear();
    check({1}, {c.shock}, {c.result});
    EXPECT_EQ(err, "");
    EXPECT_EQ(driver::shsolcheck.count, c.fails ? 1 : 0);
    if (c.fails) {
      EXPECT_TRUE(krtest::has(driver::shsolcheck.lines[1], " x (which is a shocked component)."));
      EXPECT_TRUE(krtest::has(driver::shsolcheck.lines[3], std::string("Error reported is a ") + c.kind));
    }
    // At the end the result becomes the shock.
    EXPECT_EQ(endsol(1), c.shock);
  }
}

// No tolerance applies to an exogenous component without a shock: even 1.0e-9 is counted as a
// failure, and the result itself is recorded as the size.
TEST_F(ShockCheckTest, ExogenousUnshockedMustBeZero) {
  check({0}, {}, {0.0f});
  EXPECT_EQ(err, "");
  EXPECT_EQ(driver::shsolcheck.count, 0);
  const std::string out = check({0}, {}, {1.0e-9f});
  EXPECT_EQ(err, "");
  EXPECT_EQ(driver::shsolcheck.count, 1);
  EXPECT_EQ(driver::shsolcheck.size, 1.0e-9f);
  EXPECT_TRUE(krtest::has(driver::shsolcheck.lines[1], " which is exogenous and not shocked."));
  EXPECT_TRUE(krtest::has(out, " [Information only. Found 1 new fatal errors in routine FXCSHS."));
}

TEST_F(ShockCheckTest, OnlyTheFirstFailureIsDescribed) {
  // The second component is further out, |1 - 9/5| = 0.8, yet size keeps the 0.5 of the first
  // while count goes on to 2.
  check({1, 1}, {2.0f, 5.0f}, {3.0f, 9.0f});
  EXPECT_EQ(driver::shsolcheck.count, 2);
  EXPECT_NEAR(driver::shsolcheck.size, 0.5f, 1e-6);  // the first: |1 - 3/2|
  EXPECT_TRUE(krtest::has(driver::shsolcheck.lines[2], " This happened in subinterval number 1."));
}

TEST_F(ShockCheckTest, EndOfSubintervalUsesFullShocksOnlyNearTheEnd) {
  // 0.9999951: the full shock (4.0) is the one checked against.
  check({1}, {4.0f}, {4.0f}, "endint", 0.5, 0.4999951);
  EXPECT_EQ(driver::shsolcheck.count, 0);
  EXPECT_EQ(endsol(1), 4.0f);  // not overwritten except for "end"
  // 0.99999: the shock of the stretch 0 to 0.99999 (a change variable).
  check({1}, {4.0f}, {4.0f * 0.99999f}, "endint", 0.5, 0.49999);
  EXPECT_EQ(driver::shsolcheck.count, 0);
  EXPECT_EQ(endsol(1), 4.0f * 0.99999f);
  // The value of when is matched exactly, so capitals are refused.
  check({1}, {1.0f}, {1.0f}, "END");
  EXPECT_EQ(err, "E-Unexpected WhenCalled:END");
}

// Reuses the SWK writer and err, but calls fxcpsi directly instead of going through check.
class ShockPartitionTest : public ShockCheckTest {};

TEST_F(ShockPartitionTest, PartsByVariableType) {
  swk({1, 1, 1}, {10.0f, 10.0f, 10.0f});
  kr::Vec1<int> shcomp(3, 1);
  kr::Vec1<char> tp(3, 'c');
  tp(2) = 'p';
  tp(3) = 'n';
  kr::Vec1<float> shock(5, 0.0f);
  int nread = 0;
  // The stretch starts at 0.5 and is 0.5 long. A 'c' shock is shared out by length: 10 * 0.5 = 5.
  // A 'p' shock is taken relative to the level already reached, 100 + 10 * 0.5 = 105, so the part
  // is 100 * 5 / 105, about 4.76. An 'n' shock is passed on whole.
  driver::fxcpsi(kSwk, 3, shcomp, tp, 5, nread, shock, 0.5, 0.5, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(nread, 3);
  EXPECT_EQ(shock(1), 5.0f);
  EXPECT_EQ(shock(2), float(100.0 * 5.0 / 105.0));
  EXPECT_EQ(shock(3), 10.0f);
  // A percentage shock from the start is x times the length.
  driver::fxcpsi(kSwk, 3, shcomp, tp, 5, nread, shock, 0.0, 0.25, err);
  EXPECT_EQ(shock(2), 2.5f);
}

TEST_F(ShockPartitionTest, RefusedPartitions) {
  // Half of a -200 percent shock brings the level to 100 - 100 = 0 at the start of the stretch,
  // which leaves nothing to take a percentage of.
  swk({1}, {-200.0f});
  kr::Vec1<int> shcomp(1, 1);
  kr::Vec1<char> tp(1, 'p');
  kr::Vec1<float> shock(2, 0.0f);
  int nread = 0;
  std::string out = krtest::capture([&] { driver::fxcpsi(kSwk, 1, shcomp, tp, 2, nread, shock, 0.5, 0.5, err); });
  EXPECT_EQ(err, "E-Partition shock error");
  EXPECT_TRUE(krtest::has(out, " Error partitioning shock."));
  EXPECT_TRUE(krtest::has(out, " Levels value is zero before this subinterval."));
  err.clear();
  tp(1) = 'x';
  krtest::capture([&] { driver::fxcpsi(kSwk, 1, shcomp, tp, 2, nread, shock, 0.5, 0.5, err); });
  EXPECT_EQ(err, "E-Cannot shock this type of variable");
  // More shocks owned than read.
  err.clear();
  // The component now points to a second shock while the file holds one. The type goes back to 'c'
  // so that the refusal cannot come from the type.
  shcomp(1) = 2;
  tp(1) = 'c';
  krtest::capture([&] { driver::fxcpsi(kSwk, 1, shcomp, tp, 2, nread, shock, 0.5, 0.5, err); });
  EXPECT_EQ(err.substr(0, 1), "E");
}

}  // namespace
