/*
 * Checks how duplicate headers are found, reported and acted on. duphd() lists the duplicates in a
 * list of headers, clnwhf() closes a new file and keeps or deletes it according to the policy, and
 * krdphs() holds the policy and the letter saying whether duplicates have occurred, both in the
 * shared settings krrun. Since that state outlives a single call, tests set it again before each
 * case that depends on it. The run-end warning relies on what earlier calls have recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "header_array/duphead.h"
#include "header_array/ha_write2d.h"
#include "kr_test.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/settings.h"

using krtest::capture;
using krtest::lines;

namespace {

class DupHead : public krtest::RunTest {
 protected:
  // The base set-up runs first, then policy 'd' and occurred letter 'n' are put in place, so every
  // test starts from the same pair.
  void SetUp() override {
    krtest::RunTest::SetUp();
    set_policy('d', 'n');
  }
  static void set_policy(char p, char o) {
    std::string err;
    services::krdphs('s', p, o, 0, err);
    ASSERT_EQ(err, "");
  }
  // Asks krwrn for the number of warnings so far, which comes back through n.
  static int warnings() {
    int n = 0;
    services::krwrn("hm", n);
    return n;
  }
};

// nodup starts at -1, which is neither answer the tests expect (0 or 1), so a call that leaves it
// unset is noticed.
struct Dup {
  int nodup = -1;
  std::string err;
  std::vector<std::string> out;
};

Dup check(const std::vector<std::string>& list) {
  Dup d;
  d.out = lines(capture([&] { header_array::duphd(int(list.size()), int(list.size()), list, d.nodup, d.err); }));
  return d;
}

}  // namespace

TEST_F(DupHead, ListWithoutDuplicatesIsSilent) {
  for (const auto& list : std::vector<std::vector<std::string>>{{}, {"ABCD"}, {"ABCD", "ABCE", "XXCR"}}) {
    Dup d = check(list);
    EXPECT_EQ(d.nodup, 1);
    EXPECT_EQ(d.err, "");
    EXPECT_TRUE(d.out.empty());
  }
  EXPECT_EQ(warnings(), 0);
}

TEST_F(DupHead, DuplicatesApartFromCaseAreListed) {
  // Positions count from 1 in file order, so the pair is listed at 1 and 3. XYZW between them has
  // no twin and is left out, and each header is shown in its own case.
  Dup d = check({"ABCD", "XYZW", "abcd"});
  EXPECT_EQ(d.nodup, 0);
  EXPECT_EQ(d.err, "W-Duplicate headers");
  EXPECT_EQ(warnings(), 1);
  const std::vector<std::string> want = {
      "  ",
      "  %%WARNING.   This Header Array file contains two or more",
      "   different arrays with headers which are identical (apart",
      "    from possible differences between upper and lower case",
      "     letters).",
      "  ",
      "  NOTE that a Header Array file should not contain two such",
      "   headers because results of reading data from such a file",
      "    are unpredictable.",
      "  ",
      "  Details of such duplicate headers are displayed below.",
      "  ",
      "  ",
      "  **** Below are details of two (or more) identical headers. ***",
      "  ",
      "    POSITION ON FILE        HEADER",
      "  ",
      "        1                  ABCD",
      "        3                  abcd",
      " **** END OF WARNING about duplicate headers.  ********",
      "  ",
  };
  EXPECT_EQ(d.out, want);
}

TEST_F(DupHead, EachGroupReportedOnceFromItsFirstPosition) {
  Dup d = check({"AAAA", "aaaa", "BBBB", "AaAa", "bbbb"});
  EXPECT_EQ(d.nodup, 0);
  EXPECT_EQ(warnings(), 1) << "one warning per file";
  std::vector<std::string> rows;
  int blocks = 0;
  for (const auto& l : d.out) {
    if (l.find("Below are details") != std::string::npos) ++blocks;
    // Rows are told from the other text by their eight leading blanks; the column heading and the
    // warning lines start with fewer.
    if (l.rfind("        ", 0) == 0) rows.push_back(l);
  }
  EXPECT_EQ(blocks, 2);
  // Rows follow the groups, not the file order: 1, 2 and 4 for AAAA, then 3 and 5 for BBBB.
  // Positions 2, 4 and 5 start no block of their own because they were already listed.
  const std::vector<std::string> want = {
      "        1                  AAAA", "        2                  aaaa", "        4                  AaAa",
      "        3                  BBBB", "        5                  bbbb",
  };
  EXPECT_EQ(rows, want);
}

TEST_F(DupHead, PolicySetAndAsked) {
  struct Case {
    char policy, occ;
    char want_policy, want_occ;
    const char* err;
  };
  // The order of the cases matters, since each starts from the state the one before it left. The
  // blank in the second case keeps the 'y' set by the first. A wrong policy letter falls back to
  // 'd' and a wrong occurred letter to 'n', while the valid letter of the pair is still stored.
  const Case cases[] = {
      {'k', 'y', 'k', 'y', ""},
      {'w', ' ', 'w', 'y', ""},  // a blank occurred letter leaves the flag
      {'i', 'n', 'i', 'n', ""},
      {'x', 'n', 'd', 'n', "E-Unexpected DUPFAT value to set"},
      {'w', 'q', 'w', 'n', "E-Unexpected DUPOCC value to set"},
  };
  for (const Case& c : cases) {
    std::string err;
    // Copies, because krdphs takes both letters as writable arguments and the case is const.
    char p = c.policy, o = c.occ;
    capture([&] { services::krdphs('s', p, o, 0, err); });
    EXPECT_EQ(err, c.err) << c.policy << c.occ;
    char qp = ' ', qo = ' ';
    std::string err2;
    services::krdphs('?', qp, qo, 0, err2);
    EXPECT_EQ(qp, c.want_policy) << c.policy << c.occ;
    EXPECT_EQ(qo, c.want_occ) << c.policy << c.occ;
  }

  // Unexpected letters in the settings are put right by '?'.
  services::krrun.at(16) = 'z';
  services::krrun.at(18) = '?';
  std::string err;
  char p = ' ', o = ' ';
  capture([&] { services::krdphs('?', p, o, 0, err); });
  // Place 16 holds the policy and place 18 the occurred letter. Both are wrong here, and the error
  // kept names place 16, yet both are repaired in the same call.
  EXPECT_EQ(err, "E-Unexpected value in KRRCON(16:16)");
  EXPECT_EQ(p, 'd');
  EXPECT_EQ(o, 'n');
  EXPECT_EQ(services::krrun.at(18), 'n');

  // A bad action: an error, unless one is already set.
  err.clear();
  std::string out = capture([&] { services::krdphs('x', p, o, 0, err); });
  EXPECT_EQ(err, "E-Unexpected ACTION=x");
  EXPECT_NE(out.find("A fatal error has occurred"), std::string::npos);
  err = "E-Earlier";
  EXPECT_EQ(capture([&] { services::krdphs('x', p, o, 0, err); }), "");
  EXPECT_EQ(err, "E-Earlier");
}

TEST_F(DupHead, OccurredUnderEachPolicy) {
  struct Case {
    char policy;
    const char* err;
  };
  // The occurred letter goes to 'y' under all four policies; they differ only in whether the call
  // returns an error. The policy itself comes back through p, which starts blank.
  for (const Case& c : {Case{'d', "E-Duplicate headers"}, Case{'k', "E-Duplicate headers"}, Case{'w', ""},
                        Case{'i', ""}}) {
    set_policy(c.policy, 'n');
    std::string err;
    char p = ' ', o = 'y';
    capture([&] { services::krdphs('o', p, o, 0, err); });
    EXPECT_EQ(p, c.policy);
    EXPECT_EQ(err, c.err) << c.policy;
    EXPECT_EQ(services::krrun.at(18), 'y');
  }
}

TEST_F(DupHead, EndOfRunWarningOnlyUnderWarnPolicies) {
  krtest::TempDir dir;
  services::fio::OpenSpec spec;
  spec.name = "first.har";
  spec.form = services::fio::Form::unformatted;
  spec.status = "new";
  ASSERT_EQ(services::fio::open(60, spec), 0);

  set_policy('w', 'n');
  std::string err;
  char p = ' ', o = 'y';
  // The unit number leads to the file name that the run-end message prints, so the file has to be
  // open on that unit at this call.
  services::krdphs('o', p, o, 60, err);
  spec.name = "second.har";
  ASSERT_EQ(services::fio::open(61, spec), 0);
  services::krdphs('o', p, o, 61, err);  // the first file stays recorded
  EXPECT_EQ(err, "");

  auto out = lines(capture([&] { services::krdphs('m', p, o, 0, err); }));
  const std::vector<std::string> want = {
      "  ",
      " %%WARNING. There have been duplicate headers on at least one file.",
      " First such file is",
      " first.har",
      " See the LOG file (if is one) for details.",
      "  ",
  };
  EXPECT_EQ(out, want);
  EXPECT_EQ(err, "W-Have been duplicate headers");
  EXPECT_EQ(warnings(), 1);

  // Under "d" or "k", or without duplicates, nothing at the end.
  for (char pol : {'d', 'k'}) {
    // The occurred letter is 'y' here, so the silence comes from the policy. Further down it is
    // the other way round: the policy is 'w' and the letter 'n' is what keeps it quiet.
    set_policy(pol, 'y');
    std::string e2;
    EXPECT_EQ(capture([&] { services::krdphs('m', p, o, 0, e2); }), "");
    EXPECT_EQ(e2, "");
  }
  set_policy('w', 'n');
  std::string e3;
  EXPECT_EQ(capture([&] { services::krdphs('m', p, o, 0, e3); }), "");
}

namespace {

// A new Header Array file on unit 60 holding one small character array per
// header.
void write_headers(const std::string& name, const std::vector<std::string>& headers) {
  services::fio::OpenSpec spec;
  spec.name = name;
  spec.form = services::fio::Form::unformatted;
  spec.status = "new";
  ASSERT_EQ(services::fio::open(60, spec), 0);
  const std::vector<std::string> strings = {"ONE "};
  std::string err;
  capture([&] {
    // The writer accepts a header that differs from an earlier one only in case, so duplicates get
    // onto the file and are noticed when it is closed.
    for (const std::string& h : headers)
      header_array::putcv(60, h, strings, 4, 1, 1, 4, std::string(70, ' '), err);
  });
  ASSERT_EQ(err, "");
}

}  // namespace

TEST_F(DupHead, ClosingANewFileUnderEachPolicy) {
  krtest::TempDir dir;
  struct Case {
    char policy;
    bool kept;
    const char* err;
    const char* line;
  };
  const Case cases[] = {
      {'d', false, "E-Duplicate headers", " This new Header Array file deleted because of the above errors."},
      {'k', true, "E-Duplicate headers", " This new Header Array file kept despite the above errors."},
      {'w', true, "W-Duplicate headers", nullptr},
      {'i', true, "W-Duplicate headers", nullptr},
  };
  for (const Case& c : cases) {
    // Puts the occurred letter back to 'n', so that the 'y' checked at the end of the case comes
    // from this closing and not from the previous one.
    set_policy(c.policy, 'n');
    write_headers("new.har", {"ABCD", "XYZW", "abcd"});
    std::string err;
    auto out = lines(capture([&] { header_array::clnwhf(60, "keep", err); }));
    EXPECT_EQ(err, c.err) << c.policy;
    // The caller asks for "keep" every time, but policy 'd' overrides that and the file is
    // deleted.
    EXPECT_EQ(std::filesystem::exists("new.har"), c.kept) << c.policy;
    EXPECT_FALSE(services::fio::connected(60));
    const std::string all = [&] {
      std::string s;
      for (const auto& l : out) s += l + "\n";
      return s;
    }();
    EXPECT_NE(all.find("        3                  abcd"), std::string::npos) << all;
    EXPECT_NE(all.find(" (Headers above are on file 'new.har'.)"), std::string::npos) << all;
    if (c.line) {
      EXPECT_NE(all.find(c.line), std::string::npos) << all;
    }
    EXPECT_EQ(services::krrun.at(18), 'y');
    // The next case opens the same name with status "new", which needs the name to be free.
    std::filesystem::remove("new.har");
  }
  // The run-end warning names the first file with duplicates.
  std::string err;
  char p = ' ', o = ' ';
  // The loop ends with policy 'i' and the letter 'y', so this also shows that 'i' gives the
  // run-end warning, as 'w' does.
  std::string out = capture([&] { services::krdphs('m', p, o, 0, err); });
  EXPECT_NE(out.find("First such file is"), std::string::npos) << out;
}

TEST_F(DupHead, ClosingWithoutACheck) {
  krtest::TempDir dir;
  // "DELETE" in any case: deleted at once, no listing.
  write_headers("gone.har", {"ABCD", "abcd"});
  std::string err;
  // The file holds a duplicate pair, yet nothing is printed and the occurred letter is still 'n'
  // at the end of the test, so a file about to be deleted is not checked.
  EXPECT_EQ(capture([&] { header_array::clnwhf(60, "DELETE", err); }), "");
  EXPECT_EQ(err, "");
  EXPECT_FALSE(std::filesystem::exists("gone.har"));

  // One header, or none: closed with the given status, nothing said.
  for (const auto& headers : std::vector<std::vector<std::string>>{{"ABCD"}, {}}) {
    // The second round passes an empty list, which leaves a file without any records to be closed
    // and kept.
    write_headers("one.har", headers);
    EXPECT_EQ(capture([&] { header_array::clnwhf(60, "keep", err); }), "");
    EXPECT_EQ(err, "");
    EXPECT_TRUE(std::filesystem::exists("one.har"));
    std::filesystem::remove("one.har");
  }
  EXPECT_EQ(services::krrun.at(18), 'n');
}
