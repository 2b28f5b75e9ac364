// Damaged text data files read by the array readers: real arrays in row
// order, column order and spreadsheet layout (sizes expected, or taken from
// the file into a vector or into a section of an array) and integer
// matrices, written by the library's own writers and then altered byte by
// byte, cut at every length, with lines replaced by seeded random bytes,
// stretched, dropped or doubled, plus hand-written hostile texts. Each call
// must succeed or fail with an "E" text and never store outside the part of
// the caller's arrays it was given (the sanitizer build checks the rest).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "../header_array/ha_test_util.h"
#include "ha_text_util.h"
#include "text_output/tx_int_arrays.h"
#include "text_output/tx_real_arrays.h"
#include "services/fio.h"
#include "text_output/tx_hmd.h"

using namespace header_array;
using namespace text_output;
namespace fio = services::fio;

namespace {

constexpr int kU = 67;
constexpr float kGuard = -777.0f;
constexpr int kIntGuard = -7777;
const Dims7 kOne = {1, 1, 1, 1, 1, 1, 1};

// Counts a call's outcome: an error text must be an "E" text.
struct Tally {
  int failures = 0;
  void operator()(const std::string& err, int done) {
    EXPECT_TRUE(err.empty() || err[0] == 'E') << err;
    if (!err.empty() || done == 0) ++failures;
  }
};

// Real data of sizes N: an expected shape, the one the samples hold.
struct RealShape {
  Dims7 N;
  int rank;
};
const RealShape kCube = {{2, 3, 2, 1, 1, 1, 1}, 3};
const RealShape kMatrix = {{3, 2, 1, 1, 1, 1, 1}, 2};
const RealShape kList = {{4, 1, 1, 1, 1, 1, 1}, 1};

// Reads the file "in.txt" as real data in three ways; returns the number
// of calls that did not read it.
int read_real(const RealShape& shape) {
  Tally tally;
  const std::int64_t total = size_product(shape.N);
  {  // sizes expected, into a vector from position 2
    std::string err;
    std::vector<float> v(std::size_t(total + 2), kGuard);
    Dims7 N = shape.N;
    int done = -1;
    txtest::open_text(kU, "in.txt", "old");
    rwr7tx("r", kU, "v", 1, shape.rank, kOne, {}, kOne, int(total + 1), "MMVEC", v, 2, N, "row", ',', 80, nullptr, 0,
           done, err);
    fio::close(kU);
    EXPECT_EQ(v.front(), kGuard);
    EXPECT_EQ(v.back(), kGuard);
    tally(err, done);
  }
  {  // sizes from the file, into a vector of 20
    std::string err;
    std::vector<float> v(21, kGuard);
    Dims7 N = kOne;
    int done = -1;
    txtest::open_text(kU, "in.txt", "old");
    rwr7tx("r", kU, "v", 0, 0, kOne, {}, kOne, 20, "MMVEC", v, 1, N, "row", ',', 80, nullptr, 0, done, err);
    fio::close(kU);
    EXPECT_EQ(v.back(), kGuard);
    if (done == 1 && err.empty()) {
      for (int x : N) EXPECT_GE(x, 0);
      EXPECT_LE(size_product(N), 20);
    }
    tally(err, done);
  }
  {  // sizes from the file, into the section at (2,1,1) of a 5x4x3 array
    std::string err;
    const Dims7 D = {5, 4, 3, 1, 1, 1, 1}, S = {2, 1, 1, 1, 1, 1, 1};
    std::vector<float> a(61, kGuard), work(61, kGuard);
    Dims7 N = kOne;
    int done = -1;
    txtest::open_text(kU, "in.txt", "old");
    rwr7tx("r", kU, "a", 0, 0, D, std::span<float>(a).first(60), S, 60, "MMWORK", work, 1, N, "row", ',', 80,
           nullptr, 0, done, err);
    fio::close(kU);
    EXPECT_EQ(a.back(), kGuard);
    EXPECT_EQ(work.back(), kGuard);
    // Nothing outside the section is touched; nothing at all on failure.
    for (int k = 0; k < 60; ++k) {
      const int i = k % 5 + 1, j = k / 5 % 4 + 1, l = k / 20 + 1;
      const bool in = done == 1 && err.empty() && i >= 2 && i <= N[0] + 1 && j <= N[1] && l <= N[2];
      if (!in) {
        EXPECT_EQ(a[std::size_t(k)], kGuard) << k;
      }
    }
    tally(err, done);
  }
  return tally.failures;
}

// Reads the file "in.txt" as the block 3 x 4 at (2, 2) of a 4 x 6 integer
// matrix; returns 1 when it was not read.
int read_int() {
  Tally tally;
  std::string err;
  kr::Vec1<int> m(25, kIntGuard);
  int done = -1;
  txtest::open_text(kU, "in.txt", "old");
  rwi2tx("r", kU, "row", 2, m, ',', 80, 4, 6, 2, 2, 3, 4, nullptr, 0, done, err);
  fio::close(kU);
  EXPECT_EQ(m(25), kIntGuard);
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 4; ++i)
      if (i < 2 || j < 2 || j > 5) {
        EXPECT_EQ(m((j - 1) * 4 + i), kIntGuard) << i << " " << j;
      }
  tally(err, done);
  return tally.failures;
}

using Reader = std::function<int()>;

int read_text(const std::string& text, const Reader& reader) {
  krtest::write_file("in.txt", text);
  int failures = 0;
  krtest::capture([&] { failures = reader(); });
  return failures;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t e = text.find('\n', p);
    out.push_back(text.substr(p, e == std::string::npos ? std::string::npos : e - p));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return out;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Line by line damage: each line replaced by seeded random bytes, repeated
// past the longest line read, dropped, or doubled.
void each_damaged_line(const std::string& good, const Reader& reader) {
  const std::vector<std::string> lines = split_lines(good);
  std::mt19937 rng(20261214u);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "line " << k);
    auto with = [&](const std::vector<std::string>& repl) {
      std::vector<std::string> copy = lines;
      copy.erase(copy.begin() + long(k));
      copy.insert(copy.begin() + long(k), repl.begin(), repl.end());
      read_text(join_lines(copy), reader);
    };
    for (int s = 0; s < 3; ++s) {
      std::string r(std::size_t(rng() % 120 + 1), ' ');
      for (char& c : r) c = char(rng() & 0xff);
      with({r});
    }
    std::string longer;
    while (longer.size() < 600) longer += lines[k] + " ";
    with({longer});
    with({});
    with({lines[k], lines[k]});
  }
}

// The sweep of one good text: it reads whole; every damaged version is only
// survived.
void sweep(const std::string& good, const Reader& reader) {
  ASSERT_EQ(read_text(good, reader), 0) << good;
  for (std::size_t len = 0; len < good.size(); ++len) {
    SCOPED_TRACE(testing::Message() << "cut at " << len);
    read_text(good.substr(0, len), reader);
  }
  // Inside a comment only a line break changes what is read.
  bool comment = false;
  for (std::size_t pos = 0; pos < good.size(); ++pos) {
    const bool in_comment = comment;
    if (good[pos] == '!') comment = true;
    if (good[pos] == '\n') comment = false;
    for (unsigned char v : {0x0a, 0x00, 0x20, 0x39, 0x2a, 0x3b, 0x21, 0x22, 0xff}) {
      if (in_comment && v != 0x0a) break;
      if (static_cast<unsigned char>(good[pos]) == v) continue;
      std::string bad = good;
      bad[pos] = char(v);
      SCOPED_TRACE(testing::Message() << pos << " " << int(v));
      read_text(bad, reader);
    }
  }
  each_damaged_line(good, reader);
}

class HaTextSweep : public krtest::RunTest {
 protected:
  krtest::TempDir dir;

  std::string write_real(const RealShape& shape, const char* layout) {
    std::vector<float> v;
    for (int k = 1; k <= int(size_product(shape.N)); ++k) v.push_back(float(k) * (k % 2 ? -1.25f : 3.5e7f));
    txtest::open_text(kU, "good.txt", "replace");
    std::string err;
    int done = 0;
    Dims7 N = shape.N;
    rwr7tx("w", kU, "v", 1, shape.rank, kOne, {}, kOne, int(v.size()), "MMVEC", v, 1, N, layout, ',', 60, nullptr, 0,
           done, err);
    fio::close(kU);
    EXPECT_EQ(err, "");
    EXPECT_EQ(done, 1);
    return krtest::read_file("good.txt");
  }

  std::string write_int(const char* layout) {
    kr::Vec1<int> m(24);
    for (int k = 1; k <= 24; ++k) m(k) = (k % 3 == 0 ? -1 : 1) * k * 100003;
    txtest::open_text(kU, "good.txt", "replace");
    std::string err;
    int done = 0;
    rwi2tx("w", kU, layout, 2, m, ',', 40, 4, 6, 2, 2, 3, 4, nullptr, 0, done, err);
    fio::close(kU);
    EXPECT_EQ(err, "");
    EXPECT_EQ(done, 1);
    return krtest::read_file("good.txt");
  }
};

}  // namespace

TEST_F(HaTextSweep, RealArraysInEveryLayout) {
  // Row order matrix by matrix; the other layouts on one matrix.
  for (const char* layout : {"row", "col", "sso"}) {
    SCOPED_TRACE(layout);
    const RealShape& shape = std::string_view(layout) == "row" ? kCube : kMatrix;
    sweep(write_real(shape, layout), [&shape] { return read_real(shape); });
  }
  SCOPED_TRACE("list");
  sweep("4 real ;\n 2*-2.5\n 1d2 ! note\n 3.5E+07,\n", [] { return read_real(kList); });
}

TEST_F(HaTextSweep, IntegerMatricesInEveryLayout) {
  for (const char* layout : {"row", "col", "sso"}) {
    SCOPED_TRACE(layout);
    sweep(write_int(layout), read_int);
  }
}

// Hand-written texts: sizes and counts far out of range, missing fields,
// unbalanced quotes and brackets, over-long and binary lines.
TEST_F(HaTextSweep, HostileTexts) {
  const std::string huge(100000, '7');
  std::string spaced;
  while (spaced.size() < 100000) spaced += "1 ";
  const std::string real_head = "2 3 2 real row_order ;\n";
  const std::string values = " 1 2 3 4 5 6 7 8 9 10 11 12\n";
  const std::string real_texts[] = {
      "999999999 999999999 999999999 999999999 999999999 999999999 999999999 real ;\n 1\n",
      "2147483647 real ;\n 1 2\n",
      "999999999 2 real ;\n" + values,
      "99999999999 real ;\n 1\n",
      "-3 real ;\n 1\n",
      "0 real ;\n",
      "0 0 0 0 0 0 0 real ;\n",
      "2 0 2 real ;\n 1\n",
      "1 2 3 4 5 6 7 8 real ;\n",
      "2 3 2 1 1 1 1 real ;\n" + values,
      real_head + " 1e39 2 3 4 5 6 7 8 9 10 11 12\n",
      real_head + " -3.5e38 nan inf 0x10 --1 1d5 1.0e-50 1e 1.2.3 +4 .5 6.\n",
      real_head + " 12*1.0\n",
      real_head + " 13*1.0\n",
      real_head + " 999999999*1\n",
      real_head + " 9999999999*1\n",
      real_head + " 0*1 12*2\n",
      real_head + " *1\n",
      real_head + " 1* 2\n",
      real_head + " -1*2\n",
      real_head + " 11*1 2*2\n",
      real_head + spaced + "\n",
      real_head + huge + "\n",
      real_head + " 1,,,,2,\t3;4 5 6 7 8 9 10 11 12\n",
      real_head + " 1 2 3 ! 4 5 6\n 4 5 6 7 8 9 10 11 12 !! 13\n",
      real_head + " 1 2 3 4 5 6\r\n 7 8 9 10 11 12\r\n",
      real_head + std::string("\0\0\0 1\n", 6),
      "2 3 2 real\n",
      "2 3 2 real",
      "2 3 2 ",
      spaced + " real ;\n",
      "2 3 2 real " + spaced + ";\n",
      "2 3 2 real header \"ab\n" + values,
      "2 3 2 real header \"abcd\" header \"\" ;\n" + values,
      "2 3 2 real longname \"" + std::string(300, 'L') + "\" ;\n" + values,
      "2 3 2 real longname\n \"x\" ;\n" + values,
      "2 3 2 real header ;\n" + values,
      "2 3 2 real coefficient\n",
      "2 3 2 real coefficient ;\n" + values,
      "2 3 2 real coefficient X( ;\n" + values,
      "2 3 2 real coefficient X() ;\n" + values,
      "2 3 2 real coefficient X(a,b)) ;\n" + values,
      "2 3 2 real coefficient X)(;\n" + values,
      "2 3 2 real row_order col_order ;\n" + values,
      "2 3 2 integer ;\n" + values,
      "2 3 2 strings length 5 ;\n" + values,
      "2 strings length 99999999999 ;\n",
      "2 3 2 real spreadsheet ;\n 1,2,3,\n 4,5,6,,,\n,7,8,9\n 10,11,12\n",
      "2,3,2, real spreadsheet;\n" + values,
      "%s %t %i \\n \\b \\x \\% real ;\n",
      real_head + " %s %t \\n\n",
      "\"\n",
      ";\n",
      ",,,,\n",
      "\n\n\n",
      std::string("\0", 1),
      "\xff\xfe 2 3 2 real ;\n" + values,
  };
  for (const std::string& t : real_texts) {
    SCOPED_TRACE(t.substr(0, 80));
    read_text(t, [] { return read_real(kCube); });
  }
  const std::string int_head = "3 4 integer ;\n";
  const std::string int_texts[] = {
      int_head + " 99999999999 1 2 3 4 5 6 7 8 9 10 11\n",
      int_head + " 2147483647 -2147483648 2147483648 -2147483649 1 2 3 4 5 6 7 8\n",
      int_head + " 12*5\n",
      int_head + " 13*5\n",
      int_head + " 999999999*1\n",
      int_head + " 9999999999*1\n",
      int_head + " 0*1 12*2\n",
      int_head + " *1 2\n",
      int_head + " 1* 2\n",
      int_head + " 1.5 2 3\n",
      int_head + " 1e3 0x10 +4 --5\n",
      int_head + spaced + "\n",
      int_head + huge + "\n",
      int_head + " 1 2 3 4\n",
      "3 4 5 integer ;\n 1\n",
      "999999999 999999999 integer ;\n 1\n",
      "3 4 real ;\n 1 2 3 4 5 6 7 8 9 10 11 12\n",
      "3 4 integer spreadsheet coefficient M(a,b) ;\n 1,2,3,4,\n5,6,7,8,\n9,10,11,12\n",
      "integer ;\n",
  };
  for (const std::string& t : int_texts) {
    SCOPED_TRACE(t.substr(0, 80));
    read_text(t, read_int);
  }
}

// The parser of the information for character data, whose "strings length"
// words the array readers never reach.
TEST_F(HaTextSweep, InformationForStrings) {
  auto parse = [] {
    Dims7 sz{};
    int ndim = 0, nohmd = 0, good = 0;
    std::string order, header, long_name, err;
    txtest::open_text(kU, "in.txt", "old");
    text_output::txhmdf(kU, sz, ndim, 'c', order, nohmd, good, header, long_name, err);
    fio::close(kU);
    EXPECT_TRUE(err.empty() || err[0] == 'E') << err;
    if (good == 1 && nohmd == 0 && err.empty()) {
      EXPECT_GE(ndim, 1);
      EXPECT_LE(ndim, 7);
    }
    return good == 1 && nohmd == 0 && err.empty() ? 0 : 1;
  };
  const std::string cases[] = {
      "5 strings length 999999999 ;\n", "5 strings length 99999999999 ;\n", "5 strings length ;\n",
      "5 strings ;\n",                  "strings length 5 ;\n",             "5 strings length 5 length ;\n",
      "5 strings length length 5 ;\n",  "5 strings 5 length ;\n",           "5 strings length 5 strings ;\n",
      "5 real strings length 5 ;\n",    "5 strings length -5 ;\n",          "5 6 strings length 5 ;\n",
  };
  for (const std::string& t : cases) {
    SCOPED_TRACE(t);
    read_text(t, parse);
  }
  sweep("10 strings length 12 header \"abcd\" longname \"some, names; here\" ;\n", parse);
}
