// Finding headers, listing them, descriptors, passing over record groups,
// the file style and the header and long-name checks.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ha_test_util.h"
#include "header_array/ha_find.h"
#include "header_array/ha_special.h"
#include "header_array/ha_write2d.h"
#include "services/fio.h"

using namespace hatest;
using namespace header_array;

namespace {

class HaFind : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  std::string err;

  // A file with 1x1 integer arrays under the given headers, opened for reading.
  void file_with(const std::vector<std::string>& headers) {
    open_new("f.har");
    std::vector<int> v = {1};
    krtest::capture([&] {
      for (const auto& h : headers) putiv(kUnit, h, v, 1, 1, 1, "x", err);
    });
    close();
    ASSERT_EQ(err, "");
    open_old("f.har");
  }
  // The first four characters of the next record.
  std::string next4() {
    std::vector<unsigned char> r;
    EXPECT_EQ(services::fio::read_record(kUnit, r), 0);
    return std::string(r.begin(), r.begin() + 4);
  }
};

}  // namespace

TEST_F(HaFind, SearchIgnoresCaseAndWrapsOnce) {
  file_with({"AAAA", "BBBB", "CCCC"});
  int found = 0;
  ps4bfs(kUnit, "bbbb", found, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(next4(), "    ");  // the descriptor follows the header
  ps4bfs(kUnit, "AaAa", found, err);  // before the current position
  EXPECT_EQ(found, 1);
  ps4bfsbs(kUnit, "CCCC", found, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(next4(), "CCCC");
  ps4bfs(kUnit, "DDDD", found, err);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(next4(), "AAAA");  // rewound
  psfils(kUnit, "bbbb", found, err);
  EXPECT_EQ(found, 0);
  psfils(kUnit, "BBBB", found, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(err, "");
}

TEST_F(HaFind, BlankOrShortHeaderIsRefused) {
  file_with({"AAAA"});
  int found = 7;
  krtest::capture([&] { ps4bfs(kUnit, "    ", found, err); });
  EXPECT_EQ(err, "E-INVALID HEADER: ALL BLANKS");
  err.clear();
  krtest::capture([&] { ps4bfs(kUnit, "AAA", found, err); });
  EXPECT_EQ(err, "E-HEADER HAS WRONG LENGTH");
  err.clear();
  std::string t, n;
  int d1, d2;
  krtest::capture([&] { fndarr(kUnit, "    ", t, d1, d2, n, found, err); });
  EXPECT_EQ(err, "E-HEADER CANNOT BE ALL BLANKS");
}

TEST_F(HaFind, SearchWithReportGivesTheHeaderInTheError) {
  file_with({"ABCD"});
  int found = 0;
  std::string got;
  psfil2(kUnit, "abcd", 1, 1, found, got, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(got, "ABCD");
  std::string out = krtest::capture([&] { psfil2(kUnit, "WXYZ", 1, 1, found, got, err); });
  EXPECT_EQ(found, 0);
  EXPECT_EQ(err, "E-header \"WXYZ\" not found");
  EXPECT_NE(out.find("unable to find header \"WXYZ\"."), std::string::npos);
}

TEST_F(HaFind, HeadersAreListedInFileOrder) {
  file_with({"AAAA", "BBBB", "aaaa"});
  std::vector<std::string> list(3);
  int count = 0;
  lsthd2(kUnit, 0, 3, "MMHEAD", list, count, err);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(list, (std::vector<std::string>{"AAAA", "BBBB", "aaaa"}));
  std::vector<std::string> none;
  lsthd2(kUnit, 1, 0, "MMHEAD", none, count, err);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(err, "");
  std::vector<std::string> two(2);
  krtest::capture([&] { lsthd2(kUnit, 0, 2, "MMHEAD", two, count, err); });
  EXPECT_EQ(err, "E-Parameter value problem");
}

// A file of many headers: each is found where it is, searches wrap from
// anywhere, the list has them all in order, and a header written through
// the unit after the file was searched and listed is found and listed.
TEST_F(HaFind, ManyHeadersAreFoundFromTheOnePass) {
  std::vector<std::string> headers;
  for (int k = 0; k < 1500; ++k) headers.push_back("H" + std::string(1, char('A' + k / 90)) + std::to_string(10 + k % 90));
  file_with(headers);
  int found = 0;
  for (int k : {1499, 0, 750, 751, 3, 1498}) {
    ps4bfs(kUnit, headers[std::size_t(k)], found, err);
    ASSERT_EQ(found, 1) << k;
    EXPECT_EQ(next4(), "    ") << k;
    ps4bfsbs(kUnit, headers[std::size_t(k)], found, err);
    EXPECT_EQ(next4(), headers[std::size_t(k)]) << k;
  }
  ps4bfs(kUnit, "HZ00", found, err);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(next4(), headers[0]);  // rewound
  std::vector<std::string> list(1501);
  int count = 0;
  lsthd2(kUnit, 0, 1501, "MMHEAD", list, count, err);
  ASSERT_EQ(count, 1500);
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 1500), headers);
  EXPECT_EQ(next4(), headers[0]);  // rewound

  while (services::fio::skip_record(kUnit) == 0) {
  }
  std::vector<int> v = {1};
  krtest::capture([&] { putiv(kUnit, "LAST", v, 1, 1, 1, "x", err); });
  lsthd2(kUnit, 0, 1501, "MMHEAD", list, count, err);
  EXPECT_EQ(count, 1501);
  EXPECT_EQ(list[1500], "LAST");
  ps4bfs(kUnit, "last", found, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(err, "");
}

// A damaged record ends what can be learnt about a file: headers before it
// are found, a search or a listing that reaches it fails as reading the
// records does, and the unit is then left after the header record found.
TEST_F(HaFind, DamagedRecordStopsTheSearchesThatReachIt) {
  file_with({"AAAA", "BBBB"});
  close();
  krtest::write_file("f.har", krtest::read_file("f.har") + krtest::le32(3) + "xyz" + krtest::le32(4) +
                                  krtest::framed("CCCC"));
  open_old("f.har");
  int found = 0;
  ps4bfs(kUnit, "BBBB", found, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(err, "");
  // From after BBBB the search meets the damage before it could wrap.
  krtest::capture([&] { ps4bfs(kUnit, "AAAA", found, err); });
  EXPECT_EQ(err, "E-Read error");
  std::string first = err;
  err.clear();
  services::fio::rewind(kUnit);
  ps4bfs(kUnit, "AAAA", found, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(err, "");
  krtest::capture([&] { ps4bfs(kUnit, "CCCC", found, err); });
  EXPECT_EQ(err, first);
  err.clear();
  std::vector<std::string> list(3);
  int count = 0;
  krtest::capture([&] { lsthd2(kUnit, 0, 3, "MMHEAD", list, count, err); });
  EXPECT_EQ(err, first);
  EXPECT_EQ(count, 2);
}

// A record shorter than any of the format (a header record has four
// characters, every other record more) is damage wherever it is met: by the
// search for a header, the listing of the headers, the reading of the
// descriptor after a header, or the look for the file's style. The first one
// ends the read with the damaged-file lines naming the file, however many
// such records follow: a good file followed by zero bytes (as a crash leaves
// a file made ahead of its writing), or a file of zero bytes alone.
TEST_F(HaFind, ARecordShorterThanAnyOfTheFormatIsDamage) {
  const std::string zeros(std::size_t(1) << 20, '\0');
  std::string aaaa;
  {
    file_with({"AAAA"});
    close();
    aaaa = krtest::read_file("f.har");
  }
  struct Read {
    const char* what;
    std::function<void()> call;
  };
  const std::vector<Read> reads = {
      {"search", [&] {
         int found = 0;
         ps4bfs(kUnit, "BBBB", found, err);
       }},
      {"listing", [&] {
         std::vector<std::string> list(3);
         int count = 0;
         lsthd2(kUnit, 0, 3, "MMHEAD", list, count, err);
       }},
      {"descriptor", [&] {
         int found = 0;
         ps4bfs(kUnit, "CCCC", found, err);
         ASSERT_EQ(found, 1);
         std::string type, storage, name;
         int ndim = 0;
         std::array<int, 7> d{};
         rdr2ha(kUnit, type, storage, 7, ndim, d, name, err);
       }},
      {"style", [&] {
         std::string style;
         krflwt("rd", kUnit, style, err);
       }},
  };
  struct File {
    const char* what;
    bool good_first;  // a file of an array comes first
    std::string bad;  // then these bytes
  };
  const std::vector<File> files = {
      {"zero bytes", false, zeros},
      {"a file, then zero bytes", true, zeros},
      {"a record of 3 bytes", true, krtest::framed("abc") + krtest::framed("BBBB")},
  };
  for (const File& f : files) {
    for (const Read& r : reads) {
      SCOPED_TRACE(std::string(f.what) + ", " + r.what);
      // The descriptor read is that of a header just before the bad bytes.
      const bool descriptor = std::string(r.what) == "descriptor";
      krtest::write_file("f.har", (f.good_first || descriptor ? aaaa : "") +
                                      (descriptor ? krtest::framed("CCCC") : "") + f.bad);
      open_old("f.har");
      err.clear();
      const std::string out = krtest::capture(r.call);
      EXPECT_EQ(err, "E-Record shorter than the format allows") << out;
      EXPECT_NE(out.find(" %% The data on this file are not as expected: the file is damaged,"), std::string::npos)
          << out;
      EXPECT_NE(out.find("(File at fault is 'f.har'.)"), std::string::npos) << out;
      close();
    }
  }
}

TEST_F(HaFind, DescriptorSizes) {
  open_new("f.har");
  std::vector<std::string> s(10, "x");
  std::vector<float> r(12, 1.0f);
  krtest::capture([&] {
    putcv(kUnit, "CHAR", s, 12, 1, 10, 12, "c", err);
    putrv(kUnit, "REAL", r, 1, 3, 4, "r", err);
  });
  close();
  open_old("f.har");
  std::int64_t size = 0;
  hahmd1(kUnit, "char", size, err);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(next4(), "    ");  // hahmd0 stepped back to the descriptor
  hahmd1(kUnit, "REAL", size, err);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(err, "");
  std::string out = krtest::capture([&] { hahmd1(kUnit, "NONE", size, err); });
  EXPECT_EQ(err, "E-HEADER NOT FOUND");
  EXPECT_NE(out.find("There is no header 'NONE' on the file."), std::string::npos);
}

TEST_F(HaFind, LabelledArrayFromTheFixture) {
  open_old(std::string(KR_TEST_DATA) + "/header_array/several.har");
  std::int64_t size = 0;
  hahmd1(kUnit, "lab1", size, err);
  EXPECT_EQ(size, 6);
  std::string t, n;
  int d1 = 0, d2 = 0, found = 0;
  krtest::capture([&] { fndarr(kUnit, "LAB1", t, d1, d2, n, found, err); });
  EXPECT_EQ(err, "E-UNEXPECTED DATA TYPE");
  err.clear();
  std::string style;
  krflwt("rd", kUnit, style, err);
  EXPECT_EQ(style, "ha");
  int nb = 0;
  krflnb("rd", kUnit, nb, err);
  EXPECT_EQ(nb, 4);
  EXPECT_EQ(err, "");
}

// Descriptor checks: a damaged descriptor fails with the check's code.
TEST_F(HaFind, DamagedDescriptorsAreRefused) {
  auto desc = [](std::string_view lead, std::string_view type, std::string_view st, std::vector<int> dims,
                 int ndim) {
    Rec r;
    r.t(lead).t(type).t(st).t("n", 70).i(ndim);
    for (int d : dims) r.i(d);
    return r;
  };
  struct Case {
    Rec rec;
    const char* err;
  };
  const std::vector<Case> cases = {
      {desc("    ", "2R", "FULL", {2, 3}, 0), "E--TYPE: 3  POSITION: 105"},
      {desc("    ", "RE", "FULL", {1, 1, 1, 1, 1, 1, 1, 1}, 8), "E--TYPE: 3  POSITION: 110"},
      {desc("  x ", "2R", "FULL", {2, 3}, 2), "E--TYPE: 3  POSITION: 120"},
      {desc("    ", "1C", "SPSE", {2, 3}, 2), "E-UNEXPECTED STORAGE METHOD"},
      {desc("    ", "1C", "FULL", {2, 0}, 2), "E--TYPE: 3  POSITION: 250"},
      {desc("    ", "2I", "FULL", {-1, 3}, 2), "E--TYPE: 3  POSITION: 340"},
      {desc("    ", "2R", "FULL", {2, 3, 1}, 3), "E--TYPE: 3  POSITION: 330"},
      {desc("    ", "RL", "HALF", {1, 1, 1, 1, 1, 1, 1}, 7), "E-UNEXPECTED STORAGE METHOD"},
      {desc("    ", "3R", "FULL", {1, 1}, 2), "E-UNEXPECTED DATA TYPE"},
      {desc("    ", "2R", "FULL", {2}, 2), "E--READ ERROR"},  // record too short
      {desc("    ", "2R", "FULL", {2, 3, 1, 1, 1, 1, 1}, 1000000000), "E--TYPE: 3  POSITION: 110"},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(k++);
    open_image("d.har", {Rec().t("HEAD"), c.rec});
    std::string e;
    std::int64_t size = 0;
    krtest::capture([&] { hahmd1(kUnit, "HEAD", size, e); });
    close();
    EXPECT_EQ(e, c.err);
  }
}

TEST_F(HaFind, GroupsArePassedOverByTheCountdown) {
  Rec a, b, c, d;
  a.t("    ").i(3);
  b.t("    ").i(2);
  c.t("    ").i(1);
  d.t("NEXT");
  open_image("g.har", {a, b, c, d});
  skarb(kUnit, 1, "    ", err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(next4(), "NEXT");
  close();

  struct Case {
    std::vector<Rec> recs;
    const char* err;
  };
  auto r = [](std::string_view lead, int n) { return Rec().t(lead).i(n); };
  const std::vector<Case> cases = {
      {{r("    ", 5), r("    ", 3)}, "E--TYPE: 2  POSITION: 130"},
      {{r("    ", 0)}, "E--TYPE: 2  POSITION: 120"},
      {{r("  x ", 1)}, "E--TYPE: 2  POSITION: 115"},
      {{r("    ", 3), r("  x ", 2), r("    ", 1)}, "E--TYPE: 2  POSITION: 125"},
      {{r("    ", 2), r("    ", 2)}, "E--TYPE: 2  POSITION: 140"},
      {{r("    ", 2), r(" x  ", 1)}, "E--TYPE: 2  POSITION: 135"},
      {{r("    ", 3), r("    ", 2)}, "E--END OF FILE DURING READ"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.err);
    open_image("g.har", k.recs);
    std::string e;
    krtest::capture([&] { skarb(kUnit, 1, "    ", e); });
    close();
    EXPECT_EQ(e, k.err);
  }
}

// Groups without a leading text: each record opens with its NREC. The plain
// reader with the leading-text flag off passes over the rest of its group the
// same way.
TEST_F(HaFind, PlainGroupsArePassedOverByTheCountdown) {
  auto r = [](int nrec) { return Rec().i(nrec).i(7); };
  open_image("g.har", {r(3), r(2), r(1), r(1), Rec().t("NEXT")});
  skar(kUnit, 2, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(next4(), "NEXT");
  close();
  open_image("g.har", {Rec().i(2).i(9), r(1), Rec().t("NEXT")});
  int count = 0;
  rhmd1(kUnit, 0, count, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(count, 9);
  EXPECT_EQ(next4(), "NEXT");
  close();

  struct Case {
    int groups;
    std::vector<Rec> recs;
    const char* err;
  };
  const std::vector<Case> cases = {
      {0, {r(1)}, "E--TYPE: 1  POSITION: 110"},
      {1, {r(3), r(1)}, "E--TYPE: 2  POSITION: 130"},
      {2, {r(1), r(2)}, "E--END OF FILE DURING READ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    open_image("g.har", c.recs);
    std::string e;
    const std::string out = krtest::capture([&] { skar(kUnit, c.groups, e); });
    close();
    EXPECT_EQ(e, c.err);
    EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: SKAR")) << out;
  }
}

TEST_F(HaFind, FileStyleComesFromXxwtAmongTheFirstSixHeaders) {
  for (int before : {5, 6}) {
    SCOPED_TRACE(before);
    open_new("s.har");
    std::vector<int> v = {1};
    krtest::capture([&] {
      for (int k = 0; k < before; ++k) putiv(kUnit, "HDR" + std::to_string(k), v, 1, 1, 1, "x", err);
      std::string st = "ha";
      krflwt("wr", kUnit, st, err);
    });
    close();
    open_old("s.har");
    std::string style;
    krflwt("rd", kUnit, style, err);
    close();
    EXPECT_EQ(err, "");
    EXPECT_EQ(style, before == 5 ? "ha" : "4b");
  }
}

TEST_F(HaFind, PlainStyleFileIsPositionedByItsCount) {
  // "4b" style: a header record and then blocked vector records.
  Rec r1, r2;
  r1.t("    ").i(2).i(9).i(5);
  r2.t("    ").i(1).i(9).i(4);
  open_image("p.har", {Rec().t("SETS"), r1, r2, Rec().t("MORE")});
  std::int64_t count = 0;
  rhmd1h(kUnit, "sets", count, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(count, 9);
  EXPECT_EQ(next4(), "MORE");
  std::string out = krtest::capture([&] { rhmd1h(kUnit, "NONE", count, err); });
  EXPECT_EQ(err, "E-Header not found");
  EXPECT_EQ(count, -1);
  EXPECT_NE(out.find(" Header is NONE"), std::string::npos);
}

TEST_F(HaFind, SpecialHeadersRoundTrip) {
  open_new("x.har");
  int nb = 4;
  std::string out = krtest::capture([&] {
    krflnb("wr", kUnit, nb, err);
    krwpri(kUnit, err);
  });
  close();
  EXPECT_EQ(out, "");  // special headers are never echoed
  open_old("x.har");
  nb = 0;
  krflnb("rd", kUnit, nb, err);
  EXPECT_EQ(nb, 4);
  std::string t, n;
  int d1 = 0, d2 = 0, found = 0;
  fndarr(kUnit, "XXPR", t, d1, d2, n, found, err);
  EXPECT_EQ(d1, 2);
  EXPECT_EQ(d2, 1);
  EXPECT_EQ(kr::rtrim(n), "Program and KORIMAT Release version integers");
  EXPECT_EQ(err, "");
}

TEST_F(HaFind, HeaderAndLongNameChecks) {
  std::string name;
  std::string out = krtest::capture([&] { ckhln("ABCDE", "x", name, err); });
  EXPECT_EQ(err, "E-UNEXPECTED HEADER LENGTH");
  EXPECT_NE(out.find("but, in one call to subroutine 'CKHLN', the"), std::string::npos);
  EXPECT_NE(out.find("header 'ABCDE' has 5 characters."), std::string::npos);
  err.clear();
  out = krtest::capture([&] { ckhln("ABCD", std::string(80, 'n'), name, err); });
  EXPECT_EQ(err, "W-Long name truncated");
  EXPECT_EQ(name, std::string(70, 'n'));
  EXPECT_NE(out.find("long name has 80 characters."), std::string::npos);
  // The writer goes on with the cut name.
  err.clear();
  open_new("l.har");
  std::vector<int> v = {1};
  krtest::capture([&] { putiv(kUnit, "LONG", v, 1, 1, 1, std::string(75, 'z'), err); });
  close();
  EXPECT_EQ(err, "W-Long name truncated");
  auto recs = records(krtest::read_file("l.har"));
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(text_at(recs[1], 10, 70), std::string(70, 'z'));
}

// What one search learnt about a file never outlives the file: a header
// written through the unit after a search, or a different file opened later
// on the same unit, is found; a header seen before is not found once the
// file that held it has been replaced.
TEST_F(HaFind, SearchesFollowTheFileAsItChanges) {
  int found = -1;
  file_with({"AAAA", "BBBB"});
  ps4bfs(kUnit, "BBBB", found, err);
  EXPECT_EQ(found, 1);
  ps4bfs(kUnit, "CCCC", found, err);
  EXPECT_EQ(found, 0);
  // Appended through the same unit: read to the end, then write.
  while (services::fio::skip_record(kUnit) == 0) {
  }
  std::vector<int> v = {1};
  putiv(kUnit, "CCCC", v, 1, 1, 1, "x", err);
  ASSERT_EQ(err, "");
  services::fio::rewind(kUnit);
  ps4bfs(kUnit, "CCCC", found, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(next4(), "    ");  // left after the header record, at its descriptor
  close();

  file_with({"DDDD"});
  for (const char* h : {"AAAA", "BBBB", "CCCC"}) {
    ps4bfs(kUnit, h, found, err);
    EXPECT_EQ(found, 0) << h;
  }
  ps4bfs(kUnit, "dddd", found, err);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(err, "");
}

// A file closed and opened again is searched from what the first search
// learnt while it is unchanged; changed meanwhile, outside this program
// (another size) or through another unit (the same size), its headers are
// those it has now.
TEST_F(HaFind, SearchesOfAFileOpenedAgainSeeItAsItIsNow) {
  auto headers_of = [&](const std::vector<std::string>& headers) {
    open_new("other.har", kUnit + 1);
    std::vector<int> v = {1};
    krtest::capture([&] {
      for (const auto& h : headers) putiv(kUnit + 1, h, v, 1, 1, 1, "x", err);
    });
    hatest::close(kUnit + 1);
    return krtest::read_file("other.har");
  };
  int found = -1;
  file_with({"AAAA", "BBBB"});
  ps4bfs(kUnit, "BBBB", found, err);
  EXPECT_EQ(found, 1);
  close();
  for (int again = 0; again < 2; ++again) {
    open_old("f.har");
    ps4bfs(kUnit, "AAAA", found, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(next4(), "    ");  // after the header record, at its descriptor
    ps4bfs(kUnit, "CCCC", found, err);
    EXPECT_EQ(found, 0);
    close();
  }

  krtest::write_file("f.har", headers_of({"CCCC", "DDDD", "EEEE"}));
  open_old("f.har");
  for (const char* h : {"EEEE", "CCCC", "AAAA"}) {
    ps4bfs(kUnit, h, found, err);
    EXPECT_EQ(found, h[0] != 'A') << h;
  }
  close();

  const std::string same_size = headers_of({"PPPP", "QQQQ", "RRRR"});
  open_old("f.har", kUnit + 2);
  ASSERT_EQ(services::fio::write_bytes(kUnit + 2, reinterpret_cast<const unsigned char*>(same_size.data()),
                                       same_size.size()),
            0);
  hatest::close(kUnit + 2);
  open_old("f.har");
  for (const char* h : {"QQQQ", "CCCC"}) {
    ps4bfs(kUnit, h, found, err);
    EXPECT_EQ(found, h[0] == 'Q') << h;
  }
  close();
  EXPECT_EQ(err, "");
}

// A file changed between what its opening learnt of it (the index of its
// records, made by a search) and the note its reader takes of it to watch
// it: the searches under the watch find the headers of the file as noted,
// never those of the index made before.
TEST_F(HaFind, SearchesOfAWatchedInputUseTheFileAsNoted) {
  file_with({"ABCD", "EFGH"});
  int found = 0;
  ps4bfs(kUnit, "EFGH", found, err);
  ASSERT_EQ(found, 1);
  // Rewritten in place meanwhile, the same size: ABCD becomes WXYZ.
  std::string bytes = krtest::read_file("f.har");
  const std::size_t at = bytes.find("ABCD");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 4, "WXYZ");
  krtest::write_file("f.har", bytes);
  services::fio::InputNote note;
  ASSERT_EQ(services::fio::content_key(kUnit, note.key), 0);
  ASSERT_EQ(services::fio::watch(kUnit, note), 0);
  ps4bfs(kUnit, "WXYZ", found, err);
  EXPECT_EQ(found, 1);
  ps4bfs(kUnit, "ABCD", found, err);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(err, "");
}
