#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kr_test.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/hashnames.h"

using namespace services;
using krtest::RunTest;

namespace {

kr::Vec1<std::string> list(const std::vector<std::string>& v, std::size_t width = 12) {
  kr::Vec1<std::string> names(v.size());
  for (std::size_t k = 0; k < v.size(); ++k) names(long(k + 1)) = kr::pad(v[k], width);
  return names;
}

struct Found {
  int dup = -1, pos1 = -1, pos2 = -1;
  std::string err;
};

Found check(const char* mode, const kr::Vec1<std::string>& names, int upper, int n = -1) {
  Found f;
  krcda(mode, n < 0 ? int(names.size()) : n, names, upper, f.dup, f.pos1, f.pos2, f.err);
  return f;
}

// A name of 12 characters for number k: "e" and letters, mixed case.
std::string name_of(int k) {
  std::string s = "e";
  for (int v = k; v > 0; v /= 26) s += char((v % 2 ? 'a' : 'A') + v % 26);
  return s;
}

}  // namespace

TEST_F(RunTest, DuplicatesWithAndWithoutCase) {
  struct Case {
    std::vector<std::string> names;
    int upper;
    int dup, pos1, pos2;
  };
  const Case cases[] = {
      {{"a", "b", "A"}, 1, 1, 1, 3},
      {{"a", "b", "A"}, 0, 0, 0, 0},
      {{"food", "Food", "FOOD"}, 1, 1, 1, 2},
      {{"food", "mnfcs", "svces"}, 1, 0, 0, 0},
      {{"x", "y", "y", "x"}, 0, 1, 2, 3},
      {{"ab", "ab  "}, 0, 1, 1, 2},         // trailing blanks do not count
      {{"ab", " ab"}, 0, 0, 0, 0},          // leading blanks do
      {{"", "  "}, 1, 1, 1, 2},
  };
  for (const auto& c : cases) {
    Found f = check("first", list(c.names), c.upper);
    EXPECT_EQ(f.err, "");
    EXPECT_EQ(f.dup, c.dup) << c.names[0];
    EXPECT_EQ(f.pos1, c.pos1) << c.names[0];
    EXPECT_EQ(f.pos2, c.pos2) << c.names[0];
    EXPECT_FALSE(krdup1.table_allocated) << "mode first never keeps the table";
  }
}

TEST_F(RunTest, EveryDuplicateInTurn) {
  const kr::Vec1<std::string> names = list({"x", "y", "x", "z", "Y", "y", "w"});
  Found f = check("allfirst", names, 1);
  EXPECT_EQ(f.dup, 1);
  EXPECT_EQ(f.pos1, 1);
  EXPECT_EQ(f.pos2, 3);
  EXPECT_TRUE(krdup1.table_allocated);
  f = check("allcontinue", names, 1);
  EXPECT_EQ(f.pos1, 2);
  EXPECT_EQ(f.pos2, 5);
  f = check("allcontinue", names, 1);
  EXPECT_EQ(f.pos1, 2);
  EXPECT_EQ(f.pos2, 6);
  f = check("allcontinue", names, 1);
  EXPECT_EQ(f.dup, 0);
  EXPECT_FALSE(krdup1.table_allocated);
  // The check has ended: going on again is a program error.
  std::string out = krtest::capture([&] { f = check("allcontinue", names, 1); });
  EXPECT_EQ(f.err, "E-PreviousAction problem");
}

TEST_F(RunTest, DuplicateAtTheLastNameEndsTheCheck) {
  const kr::Vec1<std::string> names = list({"x", "y", "x", "y"});
  Found f = check("allfirst", names, 0);
  EXPECT_EQ(f.pos1, 1);
  EXPECT_EQ(f.pos2, 3);
  f = check("allcontinue", names, 0);
  EXPECT_EQ(f.pos1, 2);
  EXPECT_EQ(f.pos2, 4);
  EXPECT_FALSE(krdup1.table_allocated);
}

TEST_F(RunTest, ModesAndEmptyLists) {
  const kr::Vec1<std::string> names = list({"a", "a"});
  Found f = check("first", names, 0, 0);
  EXPECT_EQ(f.dup, 0);
  EXPECT_FALSE(krdup1.table_allocated);

  std::string out = krtest::capture([&] { f = check("last", names, 0); });
  EXPECT_EQ(f.err, "E-Unexpected Action: last");
  EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRCDA )"), std::string::npos);

  krdup1.reset();
  out = krtest::capture([&] { f = check("allcontinue", names, 0); });
  EXPECT_EQ(f.err, "E-PreviousAction problem");
  krdup1.reset();
  check("first", names, 0);
  out = krtest::capture([&] { f = check("allcontinue", names, 0); });
  EXPECT_EQ(f.err, "E-PreviousAction problem");

  // A new check may start while an earlier one still holds its table.
  krdup1.reset();
  const kr::Vec1<std::string> three = list({"q", "q", "r", "r"});
  check("allfirst", three, 0);
  EXPECT_TRUE(krdup1.table_allocated);
  f = check("first", list({"m", "n", "m"}), 0);
  EXPECT_EQ(f.err, "");
  EXPECT_EQ(f.pos2, 3);
}

TEST_F(RunTest, HashOfKeys) {
  std::string err;
  int h = 0;
  krelfhsh("A", 7, h, err);
  EXPECT_EQ(h, 3);
  krelfhsh("A    ", 7, h, err);
  EXPECT_EQ(h, 3) << "trailing blanks are not hashed";
  // Long keys: the high bits are folded back, the result stays in range.
  for (int size : {1, 2, 97, 150000}) {
    krelfhsh("a-very-long-element-name-with-many-characters", size, h, err);
    EXPECT_GE(h, 1);
    EXPECT_LE(h, size);
  }
  // "AB" is hashed from its last character back: 16*66 + 65 = 1121.
  krelfhsh("AB", 2000, h, err);
  EXPECT_EQ(h, 1121 % 2000 + 1);
  EXPECT_EQ(err, "");
  krtest::capture([&] { krelfhsh("A", 0, h, err); });
  EXPECT_EQ(err[0], 'E');
}

TEST_F(RunTest, LookupAndTableAllocation) {
  std::string err;
  allhst('p', 0, err);
  EXPECT_EQ(krdup1.size, 1);
  allhst('d', 5, err);
  EXPECT_EQ(krdup1.size, 5);
  for (long s = 1; s <= 5; ++s) EXPECT_EQ(krdup1.table(s), -1);
  EXPECT_EQ(err, "");
  std::string out = krtest::capture([&] { allhst('x', 5, err); });
  EXPECT_EQ(err, "E-Unexpected ACTION");

  // A full table is reported, not probed forever.
  err.clear();
  const kr::Vec1<std::string> names = list({"a", "b", "c", "d", "e", "f"});
  allhst('d', 5, err);
  long long skips = 0;
  for (int k = 1; k <= 5; ++k) {
    int pos = 0, found = 0;
    krhashpr(names(k), names, 6, 12, 0, krdup1.table, krdup1.size, pos, found, skips, err);
    ASSERT_EQ(found, 0);
    krdup1.table(pos) = k;
  }
  int pos = 0, found = 0;
  out = krtest::capture([&] { krhashpr(names(6), names, 6, 12, 0, krdup1.table, krdup1.size, pos, found, skips, err); });
  EXPECT_EQ(err, "E-Hash table full");

  // A slot holding a position outside the list is caught.
  err.clear();
  allhst('d', 5, err);
  for (long s = 1; s <= 5; ++s) krdup1.table(s) = 9;
  out = krtest::capture([&] { krhashpr(names(1), names, 6, 12, 0, krdup1.table, krdup1.size, pos, found, skips, err); });
  EXPECT_EQ(err, "E-Q out of range");

  // Only the first length characters are compared.
  err.clear();
  allhst('d', 9, err);
  const kr::Vec1<std::string> pair = list({"abcX", "abcY"});
  krhashpr(pair(1), pair, 2, 3, 0, krdup1.table, krdup1.size, pos, found, skips, err);
  krdup1.table(pos) = 1;
  krhashpr(pair(2), pair, 2, 3, 0, krdup1.table, krdup1.size, pos, found, skips, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(pos, 1);

  std::string e;
  alldup1('p', 3, e);
  krdup1.list(2) = "keep        ";
  alldup1('d', 2, e);
  EXPECT_EQ(krdup1.list(2), "keep        ");
  kredp1(e);
  EXPECT_FALSE(krdup1.list_allocated);
  EXPECT_FALSE(krdup1.table_allocated);
}

namespace {
// Whether `out`, the lines of a failed allocation of routine `name`, gives
// the status and its reason, and raises the error text under the routine's
// traceback line, each once.
bool allocation_report(const std::string& out, const char* name, int status, const char* reason) {
  const std::vector<std::string> l = krtest::lines(out);
  const auto once = [&](const std::string& line) { return std::count(l.begin(), l.end(), line) == 1; };
  const auto at = std::find(l.begin(), l.end(), "   (ERROR RETURN FROM ROUTINE: " + std::string(name) + ")");
  return once("  %% Unable to allocate sufficient memory. (IOSTAT value is " + std::to_string(status) + ".)") &&
         once(std::string(" ") + reason) && once("   (E-Insufficient memory)") && at != l.end() &&
         at + 1 != l.end() && at[1] == "   (E-Insufficient memory)";
}

// In a process bounded to 128 MiB more address space than it has, a hash
// table and a list of names far larger than that: the allocator's refusal
// is reported as a lack of memory (bit 0 the table, bit 1 the list).
int lists_without_memory() {
  // The process runs the test again up to here: what it allocated goes.
  std::string freed;
  dallhst(freed);
  dalldup1(freed);
  if (!krtest::bound_address_space(128L << 20)) return krtest::kChecksNotSetUp;
  int found = 0;
  const struct {
    const char* name;
    std::function<void(std::string&)> make;
  } cases[] = {
      {"ALLHST", [](std::string& e) { allhst('p', 200'000'000, e); }},
      {"ALLDUP1", [](std::string& e) { alldup1('p', 20'000'000, e); }},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    forget_allocation_report();
    std::string err;
    std::string out;
    try {
      out = krtest::capture([&] { cases[k].make(err); });
    } catch (...) {
      out.clear();
    }
    if (err != "E-Insufficient memory" || !allocation_report(out, cases[k].name, 12, "Cannot allocate memory"))
      found |= 1 << k;
  }
  return found;
}
}  // namespace

// A table or list that cannot be had is reported as a failed allocation,
// with the allocator's status and the system's reason, its error text said
// under the routine that raised it; one asked for while it is allocated
// fails as an allocation of an allocated group. (Both were once reported
// with status 1 and the reason "Operation not permitted", and the error
// text was never written.)
TEST_F(RunTest, ATableOrListThatCannotBeHadIsAFailedAllocation) {
  for (const char* name : {"ALLHST", "ALLDUP1"}) {
    SCOPED_TRACE(name);
    forget_allocation_report();
    std::string err;
    const bool table = std::string_view(name) == "ALLHST";
    if (table) {
      allhst('p', 4, err);
    } else {
      alldup1('p', 4, err);
    }
    ASSERT_EQ(err, "");
    const std::string out = krtest::capture([&] {
      if (table) {
        allhst('p', 4, err);
      } else {
        alldup1('p', 4, err);
      }
    });
    EXPECT_EQ(err, "E-Insufficient memory");
    EXPECT_TRUE(allocation_report(out, name, 22, "Invalid argument")) << out;
  }
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  krtest::expect_fresh_checks_pass(lists_without_memory,
                                   "allocations (bit 0 the table, bit 1 the list) not reported as a lack of memory");
}

TEST_F(RunTest, LongListsInOnePass) {
  // 60000 distinct names; then the same list with one repeated name at the
  // end in the other case. The probe steps are reported with debug option 185
  // and stay a small multiple of the list's length.
  const int n = 60000;
  std::vector<std::string> v;
  v.reserve(n + 1);
  for (int k = 1; k <= n; ++k) v.push_back(name_of(k));
  for (int upper : {0, 1}) {
    Found f = check("first", list(v), upper);
    EXPECT_EQ(f.dup, 0);
  }

  std::vector<std::string> w = v;
  w.push_back(kr::to_upper(name_of(31337)));
  krdebg.debg(kDebugHashSkips) = 1;
  Found f;
  std::string out = krtest::capture([&] { f = check("allfirst", list(w), 1); });
  EXPECT_EQ(f.dup, 1);
  EXPECT_EQ(f.pos1, 31337);
  EXPECT_EQ(f.pos2, n + 1);
  EXPECT_FALSE(krdup1.table_allocated) << "the duplicate was the last name";
  const std::size_t at = out.find("[KRCDA. SKIPS=");
  ASSERT_NE(at, std::string::npos) << out;
  const long long skips = std::stoll(out.substr(at + 14));
  EXPECT_LT(skips, 2LL * n) << out;

  // Without regard to case nothing repeats.
  krdebg.debg(kDebugHashSkips) = 0;
  f = check("first", list(w), 0);
  EXPECT_EQ(f.dup, 0);
}
