// A new write or transfer against earlier writes, transfers and reads.
#include <string>
#include <tuple>
#include <vector>

#include "extra_statements/conflicts.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// Earlier statements: writes "file:header", transfers "from:to:header",
// reads "file:header"; file 1 "in", 2 "out", 3 "other".
struct Known {
  std::vector<std::pair<int, std::string>> writes;
  std::vector<std::tuple<int, int, std::string>> transfers;
  std::vector<std::pair<int, std::string>> reads;
};

// Builds the tables of earlier statements from a short description and checks one new write
// against them. The table vectors are members because the structure passed to the checker merely
// points at them.
class Conflicts : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    use({"xtransfer ;"});
    fbsdi.pos = 3;
    fllnam = kr::Vec1<std::string>(3, "");
    fllnam(1) = kr::pad("in", 20);
    fllnam(2) = kr::pad("out", 20);
    fllnam(3) = kr::pad("other", 20);
  }
  // The tables of k, with room for a new transfer from newfrom.
  WriteTables tables_of(const Known& k, int newfrom) {
    // One spare row is added to each table, so the vectors are not empty even when there are no
    // earlier statements. The counts returned below leave this row out.
    wrfln = kr::Vec1<int>(k.writes.size() + 1, 0);
    wrhd = kr::Vec1<std::string>(k.writes.size() + 1, "");
    for (std::size_t i = 0; i < k.writes.size(); ++i) {
      wrfln(long(i) + 1) = k.writes[i].first;
      wrhd(long(i) + 1) = k.writes[i].second;
    }
    trfln1 = kr::Vec1<int>(k.transfers.size() + 1, 0);
    trfln2 = kr::Vec1<int>(k.transfers.size() + 1, 0);
    trhd = kr::Vec1<std::string>(k.transfers.size() + 1, "");
    for (std::size_t i = 0; i < k.transfers.size(); ++i) {
      trfln1(long(i) + 1) = std::get<0>(k.transfers[i]);
      trfln2(long(i) + 1) = std::get<1>(k.transfers[i]);
      trhd(long(i) + 1) = std::get<2>(k.transfers[i]);
    }
    // The source file of the new transfer goes in the row just after the earlier ones. With one
    // earlier transfer that is row 2, while the count stays 1, so the new statement is not taken
    // for an earlier one.
    trfln1(long(k.transfers.size()) + 1) = newfrom;
    rdfln = kr::Vec1<int>(k.reads.size() + 1, 0);
    rdhd = kr::Vec1<std::string>(k.reads.size() + 1, "");
    for (std::size_t i = 0; i < k.reads.size(); ++i) {
      rdfln(long(i) + 1) = k.reads[i].first;
      rdhd(long(i) + 1) = k.reads[i].second;
    }
    // The result holds pointers into this fixture, and the next call refills the same vectors, so
    // a previous result must not be used after that.
    return WriteTables{int(k.writes.size()), &wrfln, &wrhd, int(k.transfers.size()), &trfln1, &trfln2, &trhd,
                       int(k.reads.size()), &rdfln, &rdhd, &fllnam};
  }
  kr::Vec1<int> wrfln, trfln1, trfln2, rdfln;
  kr::Vec1<std::string> wrhd, trhd, rdhd, fllnam;
};

TEST_F(Conflicts, CasesOfTheNewWrite) {
  const std::string all_unread = std::string(kAllUnread), all_unwritten = std::string(kAllUnwritten);
  struct Case {
    const char* what;
    Known known;
    int f, newfrom;
    std::string h;
    char type;
    std::vector<std::string> messages;  // one per conflict
  };
  // The full message is expected for unread after unwritten; for the reverse order dup2 below
  // checks just its opening, which has the two words exchanged.
  const std::string dup = " This transfers all unread from file \"in\" to file \"out\".\n"
                          "  A previous TRANSFER statement transfers all unwritten\n"
                          "   between the same files.\n"
                          "  Together these will produce duplicate headers on the new file.";
  const std::string dup2 = " This transfers all unwritten from file \"in\" to file \"out\".\n"
                           "  A previous TRANSFER statement transfers all unread\n";
  // Type 'w' is a write to the file itself and 'u' one to its updated version. An earlier read of
  // file 1 therefore clashes with 'u' but not with 'w'. A transfer target of -1 marks an updated
  // file. Headers match without regard to case, and the message repeats the new header as given:
  // "abcd" clashes with "ABCD" and is printed as "abcd".
  const std::vector<Case> cases = {
      {"same header written twice", {{{2, "ABCD"}}, {}, {}}, 2, 0, "abcd", 'w',
       {" A previous WRITE statement writes to the\n   same header \"abcd\" on this file 'out'."}},
      {"other file", {{{3, "ABCD"}}, {}, {}}, 2, 0, "ABCD", 'w', {}},
      {"transfer wrote it", {{}, {{1, 2, "ABCD"}}, {}}, 2, 1, "ABCD", 'w',
       {" A previous TRANSFER statement writes to the\n   same header \"ABCD\" on this file 'out'."}},
      {"write and transfer both", {{{2, "AB"}}, {{1, 2, "ab"}}, {}}, 2, 1, "Ab", 'w',
       {" A previous WRITE statement", " A previous TRANSFER statement writes to the"}},
      {"updated file of a read", {{}, {}, {{1, "COMM"}}}, 1, 1, "comm", 'u',
       {" A previous READ statement means is a write to the\n   same header \"comm\" on updated file 'in'."}},
      {"read of another file", {{}, {}, {{3, "COMM"}}}, 1, 1, "COMM", 'u', {}},
      {"written to the file, not its update", {{}, {}, {{1, "COMM"}}}, 1, 1, "COMM", 'w', {}},
      {"updated file by a transfer", {{}, {{3, -1, "COMM"}}, {{1, "COMM"}}}, 1, 1, "COMM", 'u',
       {" A previous READ statement", " A previous TRANSFER statement writes to the\n   same header \"COMM\" on updated"}},
      {"unread after unwritten", {{}, {{1, 2, all_unwritten}}, {}}, 2, 1, all_unread, 'w', {dup}},
      {"unwritten after unread", {{}, {{1, 2, all_unread}}, {}}, 2, 1, all_unwritten, 'w', {dup2}},
      {"unread twice", {{}, {{1, 2, all_unread}}, {}}, 2, 1, all_unread, 'w',
       {" A previous TRANSFER statement already does this."}},
      {"unread between other files", {{}, {{3, 2, all_unwritten}}, {}}, 2, 1, all_unread, 'w', {}},
      {"unread to the updated file twice", {{}, {{1, -1, all_unread}}, {}}, 1, 1, all_unread, 'u',
       {" A previous TRANSFER statement already does this."}},
      {"unwritten to the updated file", {{}, {{1, -1, all_unread}}, {}}, 1, 1, all_unwritten, 'u', {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The tables are rebuilt for each case, so no earlier statement carries over to the next one.
    const WriteTables w = tables_of(c.known, c.newfrom);
    std::string err;
    // Starting from -1 shows that the checker itself sets 0 when there is no conflict.
    int conflict = -1;
    // A conflict clears this flag, so it is set again for each case; otherwise the check at the
    // end of the loop would fail after the first clash.
    fbsdl.valid = true;
    const std::string out = krtest::capture([&] { fbswtr(c.f, c.h, c.type, w, ctx, conflict, err); });
    EXPECT_EQ(err, "");
    // The result is a flag and not a count: a header both written and transferred earlier gives
    // two messages but still a conflict of 1.
    EXPECT_EQ(conflict, c.messages.empty() ? 0 : 1);
    EXPECT_EQ(krtest::count_of(out, "%% Semantic error"), int(c.messages.size())) << out;
    for (const auto& m : c.messages) EXPECT_TRUE(krtest::has(out, m)) << out;
    EXPECT_EQ(fbsdl.valid, c.messages.empty());
  }
}

TEST_F(Conflicts, MisuseIsAnInternalError) {
  const WriteTables w = tables_of({}, 1);
  struct Case {
    int f;
    const char* h;
    char type;
    const char* err;
  };
  // The first two cases share one error text, for file number 0 and for a blank header; the third
  // has a valid file and header but a type other than 'w' or 'u'.
  for (const auto& c : std::vector<Case>{{0, "ABCD", 'w', "E-Unexpected WRFLNO/WRHEAD"},
                                         {1, "    ", 'w', "E-Unexpected WRFLNO/WRHEAD"},
                                         {1, "ABCD", 'x', "E-Unexpected WRFLTP"}}) {
    std::string err;
    int conflict = 0;
    // Misuse by the caller is reported twice, in the error text and as a printed internal error,
    // unlike a conflict, which leaves err empty.
    const std::string out = krtest::capture([&] { fbswtr(c.f, c.h, c.type, w, ctx, conflict, err); });
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(krtest::has(out, "internal program error")) << out;
  }
}

}  // namespace
