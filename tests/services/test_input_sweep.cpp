// Outside text swept through the line, word, answer and conversion routines:
// Stored-input files and text files with altered bytes, cuts, seeded random
// lines and over-long lines read by krinc2 and krini2 in both styles, and
// seeded random texts cut into words, matched, and converted. Each call must
// end in success or in an "E" error text, never outside the caller's arrays
// or fields (the sanitizer build checks the rest), and never loop for ever.
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "input_support.h"
#include "kr_test.h"
#include "services/answers.h"
#include "services/conversions.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/input.h"
#include "services/settings.h"
#include "services/words.h"

namespace {

using namespace services;
using Strings = std::vector<std::string>;

void expect_e(const std::string& err) { EXPECT_TRUE(err.empty() || err[0] == 'E') << err; }

int count_lines(const std::string& bytes) {
  int n = 1;
  for (char c : bytes) n += c == '\n' || c == '\r';
  return n;
}

// Answers of several kinds, comments and a tabulation character.
const std::string kAnswers =
    "! prepared answers\n"
    "yes\n"
    "  3 ! three\n"
    "file name with blanks.har\n"
    "2*5, 7\t-1\n"
    "1,2,,3\n"
    "!!not a comment\n"
    "4 5 6\n";

// Lists of three integers: plain, with repeats and commas, over two lines
// with a tabulation character and a comment, all repeated.
const std::string kLists = "! lists\n1 2 3\n2*5, 7\n  -1,\t4 ! four\n0\n3*0\n8 9 10\n";

// Texts made from a good one by every kind of damage: altered bytes, cuts,
// seeded random lines of numbers and odd pieces, and lines about the read
// and answer length limits.
Strings damaged(const std::string& good, std::uint32_t seed) {
  Strings out;
  // A comment mark and a line end at every byte, and in turn a control
  // character, a Control-Z, a tabulation character, a repeat mark, a comma, a
  // digit and a byte beyond ASCII.
  const int turn[] = {0x00, 0x1a, 0x09, 0x2a, 0x2c, 0x39, 0xff};
  for (std::size_t pos = 0; pos < good.size(); ++pos) {
    for (int v : {0x21, 0x0a, turn[pos % 7]}) {
      if (static_cast<unsigned char>(good[pos]) == v) continue;
      std::string bad = good;
      bad[pos] = char(v);
      out.push_back(bad);
    }
  }
  for (std::size_t len = 0; len < good.size(); ++len) out.push_back(good.substr(0, len));
  std::mt19937 gen(seed);
  const Strings pieces = {"1", "-1", "2147483647", "2147483648", "-2147483648", "99999999999999999999",
                          "2000000000*3", "0*4", "3*", "*3", "-2*1", "1*-1", ",", ",,", "!", "!!", "\t",
                          "\x1a", "\"", "y", "n", "1e5", "  "};
  for (int c = 0; c < 100; ++c) {
    std::string text;
    const int nlines = 1 + int(gen() % 5);
    for (int ln = 0; ln < nlines; ++ln) {
      const int n = int(gen() % 8);
      for (int w = 0; w < n; ++w) {
        if (gen() % 6 == 0) text.push_back(char(gen() % 256));
        else text += pieces[gen() % pieces.size()];
        text.push_back(gen() % 3 == 0 ? ',' : ' ');
      }
      text.push_back('\n');
    }
    out.push_back(text);
  }
  for (int len : {499, 500, 501, 509, 510, 511, 512, 513, 600, 5000}) {
    out.push_back(std::string(std::size_t(len), '1') + "\n");
    out.push_back(std::string(std::size_t(len - 1), ' ') + "7\n1 2 3\n");
    out.push_back("1 2 3 ! " + std::string(std::size_t(len), 'c') + "\n");
  }
  return out;
}

class InputSweep : public inputtest::InputTest {
 protected:
  // Standard input is empty: a Stored-input file that runs out in mode "a"
  // hands over to it and meets its end.
  inputtest::StdinFrom nothing{"/dev/null"};
};

// The good answers are delivered whole by both kinds of source (a
// tabulation character is blanked in answers only), so that the sweep below
// starts from readers that work.
TEST_F(InputSweep, GoodAnswersAreDelivered) {
  for (int source = 0; source < 2; ++source) {
    krtest::reset_run_state();
    const Strings want = {"yes", "  3", "file name with blanks.har", source == 0 ? "2*5, 7 -1" : "2*5, 7\t-1",
                          "1,2,,3", "!not a comment", "4 5 6"};
    Strings got;
    krtest::capture([&] {
      const int unit = source == 1 ? inputtest::open_text("text.dat", kAnswers) : (inputtest::use_stored_input(kAnswers), 0);
      for (std::size_t i = 0; i < want.size(); ++i) {
        std::string line(40, ' '), err;
        int done = 0;
        krinc2(unit, line, done, err);
        EXPECT_EQ(err, "");
        got.emplace_back(kr::rtrim(line));
      }
    });
    EXPECT_EQ(got, want);
  }
}

// Lines taken one by one until an error or the end of the text, in and out
// of recovery mode, from a Stored-input file (modes "u" and "a") and from a
// text file on a unit.
TEST_F(InputSweep, LinesFromDamagedFiles) {
  for (const std::string& text : damaged(kAnswers, 1u)) {
    SCOPED_TRACE(text.substr(0, 60));
    for (int source = 0; source < 3; ++source) {
      krtest::reset_run_state();
      krsrec(source == 1 ? 1 : 0);
      krtest::capture([&] {
        int unit = source == 2 ? inputtest::open_text("text.dat", text)
                               : (inputtest::use_stored_input(text, source == 0 ? 'u' : 'a'), 0);
        for (int i = 0; i <= count_lines(text) + 1; ++i) {
          std::string line(80, '#'), err;
          int done = 0;
          krinc2(unit, line, done, err);
          expect_e(err);
          EXPECT_EQ(line.size(), 80u);
          if (!err.empty() || done == 0) break;
        }
      });
    }
  }
}

// The good lists are taken whole by every source and style.
TEST_F(InputSweep, GoodListsAreTaken) {
  const std::vector<std::vector<int>> want = {{1, 2, 3}, {5, 5, 7}, {-1, 4, 0}, {0, 0, 0}, {8, 9, 10}};
  for (int source = 0; source < 3; ++source) {
    krtest::reset_run_state();
    std::vector<std::vector<int>> got;
    krtest::capture([&] {
      const int unit = source == 0 ? (inputtest::use_stored_input(kLists), 0) : inputtest::open_text("list.dat", kLists);
      for (std::size_t i = 0; i < want.size(); ++i) {
        kr::Vec1<int> values(3, 0);
        std::string err;
        int done = 0;
        krini2(unit, source == 2 ? "ft" : "kr", 3, values, 1, 3, 1, done, err);
        EXPECT_EQ(err, "");
        EXPECT_EQ(done, 1);
        got.push_back(values.raw());
      }
    });
    EXPECT_EQ(got, want) << source;
  }
}

// Integer lists read in the "kr" style from a Stored-input file and from a
// text file, and in the free-format style from a text file: only the places
// first, first + stride, ... may be written.
TEST_F(InputSweep, IntegerListsFromDamagedFiles) {
  constexpr int kSize = 7, kSentinel = -777;
  for (const std::string& text : damaged(kLists, 2u)) {
    SCOPED_TRACE(text.substr(0, 60));
    for (int source = 0; source < 3; ++source) {
      krtest::reset_run_state();
      krsrec(1);
      krtest::capture([&] {
        int unit = source == 0 ? (inputtest::use_stored_input(text), 0) : inputtest::open_text("list.dat", text);
        const char* style = source == 2 ? "ft" : "kr";
        for (int i = 0; i <= count_lines(text) + 1; ++i) {
          kr::Vec1<int> values(kSize, kSentinel);
          std::string err;
          int done = 0;
          krini2(unit, style, kSize, values, 2, 3, 2, done, err);
          expect_e(err);
          for (int k : {1, 3, 5, 7}) EXPECT_EQ(values(k), kSentinel);
          if (!err.empty() || done == 0) break;
        }
      });
    }
  }
}

// Random texts over an alphabet rich in separators, quotes and control
// characters.
Strings random_texts(std::uint32_t seed, int count) {
  std::mt19937 gen(seed);
  const std::string alphabet = std::string("  \t\"\";=,|*.!ab1-+eE") + '\0' + '\x1a' + '\xff';
  Strings out = {"", " ", "\"", "\"\"", "a\"", " \" ", "|", "||", "...", "*", ";", std::string(600, 'w')};
  for (int c = 0; c < count; ++c) {
    std::string t;
    const int len = int(gen() % 24);
    for (int i = 0; i < len; ++i) t.push_back(alphabet[gen() % alphabet.size()]);
    out.push_back(t);
  }
  return out;
}

// Words walked through every text with each kind of separation: each word
// lies within the text, after the start position, and the walk moves on.
TEST_F(InputSweep, WordsOfRandomTexts) {
  const Strings texts = random_texts(3u, 400);
  krtest::capture([&] {
    for (const std::string& t : texts) {
      SCOPED_TRACE(t);
      for (int usesep = 0; usesep <= 1; ++usesep) {
        for (int quotes = 0; quotes <= 1; ++quotes) {
          for (int pos = -1; pos <= int(t.size()) + 2;) {
            int found = 0, f = 0, l = 0;
            std::string err;
            if (quotes) krgnw3(t, pos, usesep, "=;", 1, found, f, l, err);
            else krgnw2(t, pos, usesep, "=;", found, f, l, err);
            expect_e(err);
            if (found == 0) break;
            EXPECT_GE(f, std::max(pos, 1));
            EXPECT_LE(f, l);
            EXPECT_LE(l, int(t.size()));
            pos = l + 1;
          }
        }
      }
      for (int n = 0; n <= 30; ++n) {
        int found = 0, f = 0, l = 0;
        std::string err;
        cmsubw(t, n, found, f, l, err);
        expect_e(err);
        if (found) {
          EXPECT_LE(1, f);
          EXPECT_LE(f, l);
          EXPECT_LE(l, int(t.size()));
        }
        if (n > 0 && found == 0) break;
      }
    }
    // Each text as a word against each text as a pattern, into match
    // fields of several sizes.
    for (std::size_t i = 0; i < 60; ++i) {
      for (std::size_t j = 0; j < 60; ++j) {
        for (std::size_t size : {0u, 1u, 8u, 700u}) {
          std::string match(size, '#'), err;
          int matched = 0, len = 0;
          cmmat(texts[i], texts[j], matched, match, len, err);
          expect_e(err);
          EXPECT_EQ(match.size(), size);
          if (matched) {
            EXPECT_LE(std::size_t(len), size);
          }
        }
      }
    }
  });
}

// Number texts at and past the edges of the integer and real ranges, and
// random texts, through the integer and real conversions.
TEST_F(InputSweep, NumberTexts) {
  Strings texts = random_texts(4u, 400);
  for (const char* t : {"0", "2147483647", "2147483648", "-2147483648", "-2147483649", "99999999999999999999",
                        "00000000000000000000001", "-", "--1", "+1", "1 2", "3.4e38", "3.5e38", "-3.5e38",
                        "1e-50", "1e", "1e+", "e5", ".", "+.", "-.e1", "1.e5", "1d5", "1.5.", "1e5e5", "nan",
                        "inf", "0x1p3", "1e99999999999999999999", ".1e-99999999999"})
    texts.push_back(t);
  krtest::capture([&] {
    for (const std::string& t : texts) {
      SCOPED_TRACE(t);
      for (int n = -1; n <= int(t.size()) + 1; ++n) {
        int value = -5;
        std::string err;
        krchti(t, n, value, err);
        expect_e(err);
      }
      int valid = 0, value = 0;
      std::string err;
      krctip(t, valid, value, err);
      expect_e(err);
      krctai(t, valid, value, err);
      expect_e(err);
      float r = -5.0f;
      err.clear();
      krchtr(t, valid, r, err);
      expect_e(err);
      if (valid) {
        EXPECT_TRUE(std::isfinite(r)) << r;
      }
      kr::Vec1<int> list(4, -1);
      int num = 0;
      err.clear();
      krpli(t, 4, num, list, valid, err);
      expect_e(err);
      std::string upper(t.size() > 0 ? t.size() - 1 : 0, ' ');
      err.clear();
      chcs(t, upper, err);
      expect_e(err);
      std::string q = t;
      err.clear();
      kromq(q, err);
      expect_e(err);
      EXPECT_EQ(q.size(), t.size());
      int eq = 0, found = 0, where = 0;
      err.clear();
      icceq2(t, "AB", eq, err);
      krfplc(t, "\"", found, where, err);
      expect_e(err);
    }
  });
}

// Reals written into fields of every short length with every number of
// decimals: the field keeps its length.
TEST_F(InputSweep, RealsIntoShortFields) {
  const float inf = std::numeric_limits<float>::infinity();
  krtest::capture([&] {
    for (float v : {0.0f, 1.0f, -1.0f, 0.95f, 9.5f, -9.5f, 1e-30f, -1e-30f, 3.4e38f, -3.4e38f, 1e10f, inf, -inf,
                    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()}) {
      for (int len = 0; len <= 16; ++len) {
        for (int ndec = -1; ndec <= 14; ++ndec) {
          SCOPED_TRACE(testing::Message() << v << " " << len << " " << ndec);
          std::string chars(std::size_t(len), '#'), err;
          rtoch(v, ndec, chars, err);
          expect_e(err);
          EXPECT_EQ(chars.size(), std::size_t(len));
        }
      }
    }
  });
}

// A value that rounds up into a new leading figure with no decimals: the
// fixed edit used to index past its digits (and throw) instead of writing
// the rounded value.
TEST_F(InputSweep, FixedEditCarryIntoNewFigure) {
  struct Case {
    double v;
    int w, d;
    const char* want;
  };
  for (const Case& c : {Case{9.5, 3, 0, "10."}, Case{99.5, 5, 0, " 100."}, Case{-9.5, 4, 0, "-10."},
                        Case{999.7, 5, 0, "1000."}, Case{0.5, 2, 0, "1."}, Case{9.96, 5, 1, " 10.0"},
                        Case{9.4, 3, 0, " 9."}}) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(edit::fw(c.v, c.w, c.d), c.want);
  }
  std::string chars(4, '#'), err;
  rtoch(9.5f, 0, chars, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(chars, "10. ");
}

// Argument texts of array elements from seeded set numbers and element
// codes, in and out of the tables' ranges, into fields of several lengths.
TEST_F(InputSweep, ElementArgumentTexts) {
  const kr::Vec1<std::string> stnm(3, "SETNAME");
  kr::Vec1<char> stelst(3, 'k');
  stelst(2) = 'n';
  kr::Vec1<int> elad(3, 1);
  elad(3) = 4;
  const kr::Vec1<std::string> stel(6, "elem");
  std::mt19937 gen(5u);
  const std::array<int, 9> codes = {-2147483647 - 1, -1, 0, 1, 2, 3, 4, 7, 2147483647};
  krtest::capture([&] {
    for (int c = 0; c < 3000; ++c) {
      std::array<int, 7> sets{}, elems{};
      for (int i = 0; i < 7; ++i) {
        sets[std::size_t(i)] = codes[gen() % codes.size()];
        elems[std::size_t(i)] = codes[gen() % codes.size()];
      }
      const int nargs = int(gen() % 10) - 1;
      const int len = int(gen() % 40);
      std::string out(std::size_t(len), '#'), err;
      int nout = 0;
      krses2(nargs, ',', sets, elems, 3, stnm, stelst, elad, 6, stel, out, nout, err);
      expect_e(err);
      EXPECT_EQ(out.size(), std::size_t(len));
      EXPECT_LE(nout, len);
    }
  });
}

}  // namespace
