// Damaged Command files: a sweep of altered bytes, cuts, seeded random lines
// and over-long lines read by both passes of the Command-file reader, and the
// statement-access routines run on whatever was stored. Each call must end in
// success or in an "E" error text, never outside the store or the caller's
// fields (the sanitizer build checks the rest).
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cmf_fixture.h"
#include "command_file/access.h"
#include "command_file/reader.h"
#include "kr_test.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/words.h"

namespace {

using namespace command_file;
using tables::krcm;
using Strings = std::vector<std::string>;

// A Command file using most forms of statement: comments, quoted names, a
// tabulation character, a verbal description, choices, integers, a real and
// the <cmf> key. (Long verbal lines are in the long-line cases.)
const std::string kGood =
    "! sweep\n"
    "file input = \"base data.har\" ; ! q\n"
    "exo x y(\"a b\")\tz ;\n"
    "verbal description =\n"
    "A run for the sweep;\n"
    "method = eul ;\n"
    "steps = 2 4 ;\n"
    "CPU = yes ;\n"
    "xset s = (a!!b) ;\n"
    "log file = <cmf>.log ;\n"
    "accuracy criterion = 1.5e2 ;\n";

void expect_e(const std::string& err) { EXPECT_TRUE(err.empty() || err[0] == 'E') << err; }

// The word count of a stored statement as the access routines count words.
int words_of(const std::string& stmt) {
  int count = 0, pos = 1;
  for (;;) {
    int found = 0, f = 0, l = 0;
    std::string err;
    services::krgnw3(stmt, pos, 0, "", 1, found, f, l, err);
    if (found == 0 || !err.empty()) return count;
    ++count;
    pos = l + 1;
  }
}

// Statements already probed in this test: a damaged file mostly stores the
// statements of the good one, which need no second probe.
std::set<std::string> probed;

// Runs the statement-access routines over the stored statements not probed
// before.
void probe_access(const Strings& stmts) {
  // Every word of every statement, one past the last, and the mark at every
  // position around each statement.
  for (int n = 1; n <= int(stmts.size()); ++n) {
    if (probed.count(stmts[std::size_t(n - 1)]) != 0) continue;
    const int words = words_of(stmts[std::size_t(n - 1)]);
    const int len = int(stmts[std::size_t(n - 1)].size());
    for (int k = 0; k <= words; ++k) {
      std::string err, word;
      int endoff = 0;
      cmgnwc(word, n, 1, endoff, k, krcm, err);
      expect_e(err);
      if (err.empty()) {
        EXPECT_GE(endoff, 2);
        EXPECT_LE(endoff, len + 1);
        EXPECT_LE(int(word.size()), len);
      }
    }
    const int s = std::abs(krcm.cmst(n)), e = krcm.cmen(n);
    for (int at : {s - 1, s, (s + e) / 2, e, e + 3, e + 4}) {
      std::string err;
      cmsep("sy", n, at, krcm, err);
      expect_e(err);
    }
  }
  // Each statement by its first word, then by its first two.
  for (const std::string& stmt : stmts) {
    if (probed.count(stmt) != 0) continue;
    for (int nk = 1; nk <= 2; ++nk) {
      int found = 0, f = 0, l = 0;
      std::string err;
      services::cmsubw(stmt, nk, found, f, l, err);
      if (found == 0) continue;
      std::string key = stmt.substr(0, std::size_t(l));
      int n = 0;
      cmgnck(key, n, krcm, err);
      expect_e(err);
      // One value of each kind after the key, from a fresh store each time
      // (the key may begin several statements: a repeat is refused).
      for (char exval : {'c', 'i', 'r'}) {
        for (int valword = nk + 1; valword <= nk + 2; ++valword) {
          cftest::fill_store(krcm, stmts);
          std::string e2, cval;
          int found2 = 0, ival = 0;
          float rval = 0.0f;
          cmpsc(key, exval, valword, found2, cval, ival, rval, krcm, e2);
          expect_e(e2);
        }
      }
    }
  }
  // Every word as a file name, with and without the <cmf> replacement.
  for (const std::string& stmt : stmts) {
    if (!probed.insert(stmt).second) continue;
    for (int k = 1;; ++k) {
      int found = 0, f = 0, l = 0;
      std::string err;
      services::cmsubw(stmt, k, found, f, l, err);
      if (found == 0) break;
      for (int repok : {0, 1}) {
        std::string name = stmt.substr(std::size_t(f - 1), std::size_t(l - f + 1)), e2;
        krreps("cmf", repok, "root", name, e2);
        expect_e(e2);
      }
    }
  }
}

// Reads the text as a Command file with both passes, as a run does, and
// when it is stored probes the store; all in one capture of the terminal.
// Returns 1 when the reading failed.
int read_and_probe(const std::string& text, bool probe = true) {
  krtest::reset_run_state();
  krtest::write_file("sweep.cmf", text);
  int failed = 1;
  krtest::capture([&] {
    const int unit = cftest::open_cmf("sweep.cmf");
    const kr::Vec1<int> debg(services::kDebugSwitches, 0);
    krcm.reset();
    std::string err;
    tables::kralcm('p', 1, 1, err);
    ASSERT_EQ(err, "");
    fxrcmf(unit, krcm, 1, debg, err);
    expect_e(err);
    if (services::iserr(err)) return;
    const int counted = krcm.ncmst, chars = krcm.cmst(1);
    tables::kralcm('d', counted, chars, err);
    ASSERT_EQ(err, "");
    fxrcmf(unit, krcm, 0, debg, err);
    expect_e(err);
    if (services::iserr(err)) return;
    failed = 0;
    EXPECT_EQ(krcm.ncmst, counted);
    EXPECT_LE(krcm.ncmst == 0 ? 0 : krcm.cmen(krcm.ncmst), chars);
    if (!probe) return;
    Strings stmts;
    for (int n = 1; n <= krcm.ncmst; ++n) stmts.push_back(cm_statement(krcm, n));
    probe_access(stmts);
  });
  return failed;
}

class CmfSweep : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    probed.clear();
  }
  krtest::TempDir dir;
};

TEST_F(CmfSweep, GoodFileIsStoredAndProbed) {
  ASSERT_EQ(read_and_probe(kGood), 0);
  EXPECT_EQ(krcm.ncmst, 9);
}

TEST_F(CmfSweep, EveryByteAltered) {
  // A quote, a statement end and a line end at every byte, and one of a
  // control character, a Control-Z, a comment mark, a blank and a byte
  // beyond ASCII in turn.
  const int turn[] = {0x00, 0x1a, 0x21, 0x20, 0xff};
  for (std::size_t pos = 0; pos < kGood.size(); ++pos) {
    for (int v : {0x22, 0x3b, 0x0a, turn[pos % 5]}) {
      if (static_cast<unsigned char>(kGood[pos]) == v) continue;
      SCOPED_TRACE(testing::Message() << "byte " << pos << " set to " << v);
      std::string bad = kGood;
      bad[pos] = char(v);
      read_and_probe(bad);
    }
  }
}

TEST_F(CmfSweep, EveryCut) {
  for (std::size_t len = 0; len < kGood.size(); ++len) {
    SCOPED_TRACE(len);
    read_and_probe(kGood.substr(0, len));
  }
}

// Lines of words that the templates know, random words and random bytes,
// from a fixed seed.
TEST_F(CmfSweep, SeededRandomLines) {
  std::mt19937 gen(20261214u);
  const Strings words = {"file", "exo", "endo", "rest", "verbal", "description", "method", "steps", "=", ";",
                         ";;", "\"", "\"a b\"", "<cmf>", "<CMF", "cmf>", "yes", "no", "!", "!!", "xset",
                         "shock", "\t", "1e40", "-2147483649", "99999999999", "*", "...", "|", "sweep"};
  for (int c = 0; c < 300; ++c) {
    SCOPED_TRACE(c);
    std::string text;
    const int nlines = 1 + int(gen() % 6);
    for (int ln = 0; ln < nlines; ++ln) {
      const int nwords = int(gen() % 9);
      for (int w = 0; w < nwords; ++w) {
        if (gen() % 5 == 0) {
          const int nbytes = 1 + int(gen() % 4);
          for (int b = 0; b < nbytes; ++b) text.push_back(char(32 + gen() % 95));
        } else {
          text += words[gen() % words.size()];
        }
        text.push_back(gen() % 4 == 0 ? '\t' : ' ');
      }
      text.push_back('\n');
    }
    read_and_probe(text);
  }
}

// Lines about the line-length limit, very long words and quoted names, long
// verbal lines without blanks, a very long file of statements, and line ends
// of other kinds.
TEST_F(CmfSweep, LongLinesAndOddLineEnds) {
  const std::string w499(499, 'x'), w600(600, 'y');
  const Strings texts = {
      "exo " + std::string(492, 'a') + " ;\n",
      "exo " + std::string(493, 'a') + " ;\n",
      "exo " + w600 + " ;\n",
      "exo " + w499 + " ! " + w600 + "\n;\n",
      "file input = \"" + std::string(2000, 'q') + "\" ;\n",
      "log file = \"" + std::string(1100, '<') + "cmf>\" ;\n",
      "verbal description =\n" + std::string(450, 'v') + ";\n",
      "verbal description =\n" + std::string(400, ' ') + "x;\n",
      "verbal description = ;\n",
      "verbal description =\n   \n;\n",
      std::string(100000, ' ') + "\n",
      "exo x ;\r\nendo y ;\r\n",
      "exo x ;\rendo y ;\r",
      "exo x ;\n\x1a",
      "exo x ;\n\x1a\n\nendo y ;\n",
      "exo x\x1a ;\n",
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t.substr(0, 60));
    read_and_probe(t);
  }
  std::string many;
  for (int i = 0; i < 600; ++i) many += "exo x" + std::to_string(i) + " ;\n";
  EXPECT_EQ(read_and_probe(many, false), 0);
  EXPECT_EQ(krcm.ncmst, 600);
}

}  // namespace
