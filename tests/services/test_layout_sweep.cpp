// Damaged unformatted files through the layout test and the layout
// conversion: a variable-marker file made by the converter itself, and its
// fixed-marker source, with every byte set to a few values and cut at every
// length. Each call must succeed or fail with an "E" text; a conversion that
// reports a whole copy must have written a whole, well-formed file; one that
// does not leaves no output; the input is never changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kr_test.h"
#include "services/layout.h"
#include "services/settings.h"
#include "services/units.h"

using krtest::read_file;
using krtest::write_file;

namespace {


// Fixed-marker records of the given lengths, each filled with its own bytes.
std::string fixed_file(const std::vector<int>& lengths) {
  std::string f;
  for (std::size_t r = 0; r < lengths.size(); ++r) {
    std::string d(std::size_t(lengths[r]), '\0');
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = char((i * 13 + r * 29 + 7) & 0xff);
    f += krtest::framed(d);
  }
  return f;
}

// Bytes of a variable-marker marker for value v: 1 to 4.
int marker_bytes(long long v) { return v <= 63 ? 1 : v <= 16383 ? 2 : v <= 4194303 ? 3 : 4; }

// Offsets in the variable-marker file at which a record ends (the file mark
// alone is an empty file).
std::set<std::size_t> variable_boundaries(const std::vector<int>& lengths) {
  std::set<std::size_t> at = {1};
  std::size_t p = 1;
  for (int L : lengths) {
    const int lead = marker_bytes(L);
    p += std::size_t(lead + L + marker_bytes(L + lead));
    at.insert(p);
  }
  return at;
}

std::set<std::size_t> fixed_boundaries(const std::vector<int>& lengths) {
  std::set<std::size_t> at = {0};
  std::size_t p = 0;
  for (int L : lengths) at.insert(p += std::size_t(L) + 8);
  return at;
}

// True when bytes are whole fixed-marker records, the last ending the file.
bool whole_fixed_file(const std::string& b) {
  auto get = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t(static_cast<unsigned char>(b[at + std::size_t(k)])) << (8 * k);
    return v;
  };
  std::size_t p = 0;
  while (p + 8 <= b.size()) {
    const std::uint32_t n = get(p);
    if (n > b.size() - p - 8 || get(p + 4 + n) != n) return false;
    p += 8 + n;
  }
  return p == b.size();
}

struct Outcome {
  int done = -1, result = -1;
  std::string err;
};

Outcome run(const char* in, const std::string& inname, const char* out, const std::string& outname) {
  Outcome o;
  krtest::capture([&] { services::krtclf(in, inname, out, outname, 1, o.done, o.result, o.err); });
  return o;
}

class LayoutSweep : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    std::string err;
    services::krscmp(err);
  }
  krtest::TempDir dir;

  // The converter's own variable-marker copy of a fixed-marker file.
  std::string to_variable(const std::string& fixed) {
    write_file("src.har", fixed);
    const Outcome o = run("fuj", "src.har", "lah", "src.lah");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.result, 1);
    return read_file("src.lah");
  }

  void check_call(const Outcome& o) {
    EXPECT_TRUE(o.err.empty() || o.err[0] == 'E') << o.err;
    if (o.err.empty()) {
      EXPECT_EQ(o.done, 1);
    } else {
      EXPECT_EQ(o.result, 0);
    }
  }

  // Tests and converts a (possibly damaged) variable-marker file; returns
  // the result of the conversion. A whole copy converts back to the same
  // fixed-marker bytes once more.
  int sweep_variable(const std::string& bytes) {
    write_file("in.lah", bytes);
    check_call(run("laq", "in.lah", " ", " "));
    const Outcome o = run("lah", "in.lah", "fuj", "out.har");
    check_call(o);
    EXPECT_EQ(read_file("in.lah"), bytes) << "the input is never changed";
    if (o.result != 1) {
      EXPECT_FALSE(std::filesystem::exists("out.har"));
      return o.result;
    }
    const std::string fixed = read_file("out.har");
    EXPECT_TRUE(whole_fixed_file(fixed));
    const Outcome back = run("fuj", "out.har", "lah", "back.lah");
    EXPECT_EQ(back.result, 1);
    const Outcome again = run("lah", "back.lah", "fuj", "again.har");
    EXPECT_EQ(again.result, 1);
    EXPECT_EQ(read_file("again.har"), fixed);
    std::filesystem::remove("out.har");
    return o.result;
  }

  // Tests and converts a (possibly damaged) fixed-marker file; a whole copy
  // converts back to exactly the input.
  int sweep_fixed(const std::string& bytes) {
    write_file("in.har", bytes);
    check_call(run("fuq", "in.har", " ", " "));
    const Outcome o = run("fuj", "in.har", "lah", "out.lah");
    check_call(o);
    EXPECT_EQ(read_file("in.har"), bytes) << "the input is never changed";
    if (o.result != 1) {
      EXPECT_FALSE(std::filesystem::exists("out.lah"));
      return o.result;
    }
    EXPECT_TRUE(whole_fixed_file(bytes));
    const Outcome back = run("lah", "out.lah", "fuj", "back.har");
    EXPECT_EQ(back.result, 1);
    EXPECT_EQ(read_file("back.har"), bytes);
    std::filesystem::remove("out.lah");
    return o.result;
  }
};

// Records of 0, 4, 63, 64 and 100 bytes: markers of one and two bytes.
const std::vector<int> kSmall = {0, 4, 63, 64, 100};
// A record of 16384 bytes needs three-byte markers.
const std::vector<int> kLarge = {4, 16384, 0};
const unsigned char kValues[] = {0x00, 0x03, 0xfd, 0xff};

// True when pos is within reach bytes of a record end.
bool near_end(const std::set<std::size_t>& ends, std::size_t pos, std::size_t reach) {
  return std::any_of(ends.begin(), ends.end(), [&](std::size_t e) { return pos + reach >= e && pos < e + reach; });
}

// Every byte of good altered: to each value in the file mark and the
// markers (the 4 bytes around a record end), to the first value in the
// data, which is copied as it is.
void each_altered_byte(const std::string& good, const std::set<std::size_t>& ends,
                       const std::function<void(const std::string&)>& f) {
  for (std::size_t pos = 0; pos < good.size(); ++pos) {
    for (unsigned char v : kValues) {
      if (!near_end(ends, pos, 4) && v != kValues[0]) break;
      if (static_cast<unsigned char>(good[pos]) == v) continue;
      std::string bad = good;
      bad[pos] = char(v);
      SCOPED_TRACE(testing::Message() << pos << " " << int(v));
      f(bad);
    }
  }
}

}  // namespace

TEST_F(LayoutSweep, AlteredBytesOfAVariableMarkerFile) {
  const std::string good = to_variable(fixed_file(kSmall));
  ASSERT_EQ(sweep_variable(good), 1);
  each_altered_byte(good, variable_boundaries(kSmall), [&](const std::string& bad) { sweep_variable(bad); });
}

// A cut file is copied whole only when the cut falls between records.
TEST_F(LayoutSweep, EveryCutOfAVariableMarkerFile) {
  for (const auto* lengths : {&kSmall, &kLarge}) {
    const std::string good = to_variable(fixed_file(*lengths));
    const std::set<std::size_t> ends = variable_boundaries(*lengths);
    ASSERT_EQ(*ends.rbegin(), good.size());
    for (std::size_t len = 0; len <= good.size(); ++len) {
      // Around the long record only the cuts near its markers are tried.
      if (lengths == &kLarge && !near_end(ends, len, 9)) continue;
      SCOPED_TRACE(len);
      EXPECT_EQ(sweep_variable(good.substr(0, len)), ends.count(len) ? 1 : 0);
    }
  }
}

TEST_F(LayoutSweep, AlteredBytesOfAFixedMarkerFile) {
  const std::string good = fixed_file(kSmall);
  ASSERT_EQ(sweep_fixed(good), 1);
  const std::set<std::size_t> ends = fixed_boundaries(kSmall);
  each_altered_byte(good, ends, [&](const std::string& bad) { sweep_fixed(bad); });
  for (std::size_t len = 0; len <= good.size(); ++len) {
    SCOPED_TRACE(len);
    EXPECT_EQ(sweep_fixed(good.substr(0, len)), ends.count(len) ? 1 : 0);
  }
  // Every unit taken by the calls is free again.
  for (int u = services::kFirstUnit; u < services::kFirstUnit + 4; ++u)
    EXPECT_EQ(services::krunits.inuse[std::size_t(u - 50)], 0);
}
