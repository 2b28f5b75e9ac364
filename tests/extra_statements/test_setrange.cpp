// Element ranges of xset element lists.
#include <string>
#include <vector>

#include "extra_statements/setrange.h"
#include "tables/stores.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// Expands a range such as a08 - a11 with element_range, which splits both names into a common stem
// and digits and stores the names after the first one up to the last. The names go to the shared
// store pvinc3 behind those already there, and count grows by the number made. A refused range
// prints a report, clears fbsdl.valid and leaves count alone.
class Ranges : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    tables::pvinc3.MMEL = 20;
    tables::pvinc3.stel = kr::Vec1<std::string>(20, "");
    use({"xset T (a - b) ;"});
  }
};

TEST_F(Ranges, NamesMadeBetweenTheTwo) {
  struct Case {
    const char* p;
    const char* q;
    std::vector<std::string> made;
  };
  // Equal digit counts keep leading zeros, so a08 leads to a09. Without a leading zero the width
  // may grow, as from a8 to a11 or from 9 to 10 inside it.
  const std::vector<Case> cases = {
      {"a08", "a11", {"a09", "a10", "a11"}},
      {"a8", "a11", {"a9", "a10", "a11"}},
      {"y1999", "y2001", {"y2000", "y2001"}},
      {"10", "12", {"11", "12"}},
      {"r0", "r2", {"r1", "r2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.p) + " - " + c.q);
    int count = 1;  // the first name is already stored at total + 1
    std::string err;
    const std::string out = krtest::capture([&] { element_range(c.p, c.q, 9, ctx, 2, 20, count, err); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "");
    ASSERT_EQ(count, 1 + int(c.made.size()));
    // With a total of 2 the first name has place 3, so the made names begin at place 4.
    for (std::size_t k = 0; k < c.made.size(); ++k)
      EXPECT_EQ(tables::pvinc3.stel(long(4 + k)), kr::pad(c.made[k], 12));
  }
}

TEST_F(Ranges, RefusedRanges) {
  struct Case {
    const char* p;
    const char* q;
    std::vector<std::string> lines;
  };
  // The integers must rise strictly, so y5 - y5 is refused as well as y2000 - y1999. Different
  // digit counts are allowed only if neither number has a leading zero: a01 - a100 fails and the
  // report offers both consistent spellings. a100 - a99 has no such zero, so its order is what is
  // reported.
  const std::vector<Case> cases = {
      {"x", "y", {" Element names before and after this have no common stem."}},
      {"ab1", "ab", {" Expected at least one digit after common stem in names before and after this."}},
      {"a1b", "a2b", {" Expected digits only after common stem in names before and after this."}},
      {"y2000", "y1999", {" After the common stem, expected first integer to be less than the second."}},
      {"y5", "y5", {" After the common stem, expected first integer to be less than the second."}},
      {"a01", "a100",
       {" Digits before and after the common stem do not match.", "   Expected 'a1 - a100' or 'a001 - a100'"}},
      {"a1", "a010",
       {" Digits before and after the common stem do not match.", "   Expected 'a1 - a10' or 'a01 - a10'"}},
      {"a100", "a99", {" After the common stem, expected first integer to be less than the second."}},
      {"a1", "a9999999999", {" Integers after the common stem must not exceed 2147483647."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.p) + " - " + c.q);
    int count = 1;
    std::string err;
    // Set again for each case, because the refusal before it has cleared it.
    fbsdl.valid = true;
    const std::string out = krtest::capture([&] { element_range(c.p, c.q, 9, ctx, 0, 20, count, err); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(fbsdl.valid);
    EXPECT_TRUE(krtest::has(out, "character number 9.")) << out;  // at the "-"
    for (const auto& l : c.lines) EXPECT_TRUE(krtest::has(out, "\n " + l + "\n")) << out;
  }
}

TEST_F(Ranges, ARangeBeyondTheStoreWritesNothing) {
  int count = 1;
  std::string err;
  // A total of 3 puts the first name at 4, so place 5 would be the first one overwritten. a1 -
  // a1000 needs 999 more names where the store has 20 places, and the room is checked before
  // anything is stored.
  tables::pvinc3.stel(5) = "kept";
  const std::string out = krtest::capture([&] { element_range("a1", "a1000", 9, ctx, 3, 20, count, err); });
  EXPECT_EQ(err, "E-Parameter value problem");
  EXPECT_TRUE(krtest::has(out, "(Parameter problem with 'MMSTEL'.)")) << out;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(tables::pvinc3.stel(5), "kept");
}

}  // namespace
