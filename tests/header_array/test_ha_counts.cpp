// Counts read from a file that size memory: a count of strings or of sparse
// entries beyond what the rest of the file can hold is damaged, and is
// reported by its reader without room being asked for it.
#include <array>
#include <vector>

#include "ha_test_util.h"
#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_records.h"
#include "services/errors.h"

using namespace hatest;
using namespace header_array;

namespace {

class HaCounts : public ArrayTest {};

// A file whose "NAME" array of strings of length 12 claims `count` strings
// while its group holds the names given; `pad` blank records of 100 bytes
// follow it (room on the file after the group).
void names_file(int count, const std::vector<std::string>& names, int pad) {
  std::vector<Rec> recs;
  recs.push_back(Rec().t("NAME"));
  recs.push_back(Rec().t("    ").t("1C").t("FULL").t("names", 70).i(2).i(count).i(12));
  Rec g;
  g.t("    ").i(1).i(int(names.size())).i(int(names.size()));
  for (const std::string& n : names) g.t(n, 12);
  recs.push_back(g);
  for (int k = 0; k < pad; ++k) recs.push_back(Rec().t("", 100));
  open_image("n.har", recs);
}

}  // namespace

// The strings a file can back, and how getcvc meets a count beyond them:
// the names that are there are read into room of the reader's own and
// their number reported against the count, whatever room the caller gave.
TEST_F(HaCounts, AStringCountBeyondTheFileIsReportedAsTheStringsFound) {
  struct Case {
    const char* what;
    int count;
    int pad;
    std::int64_t backed;   // what strings_backed gives
    std::size_t room;      // the caller's room
    const char* err;       // getcvc's error ("" none)
    const char* line;      // a line of its report
  };
  // Bytes after the descriptor: the group (16 + 12 x names + 8) and the pads (108 each).
  const std::vector<Case> cases = {
      {"count as on the file", 2, 0, 2, 2, "", ""},
      {"count 16777217", 16777217, 0, 4, 1, "E--TYPE: 3  POSITION: 510", "Their values are 2 and 16777217."},
      {"count 536870913", 536870913, 0, 4, 1, "E--TYPE: 3  POSITION: 510", "Their values are 2 and 536870913."},
      {"count backed by later records", 20, 2, 20, 20, "E--TYPE: 3  POSITION: 510", "Their values are 2 and 20."},
      {"backed count, caller's room too small", 20, 2, 20, 5, "E-INSUFFICIENT MEMORY TO READ DATA",
       "vector in (ii) to at least 20."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    names_file(c.count, {"north", "south"}, c.pad);
    std::string e;
    EXPECT_EQ(strings_backed(kUnit, "NAME", c.count, e), c.backed);
    EXPECT_EQ(e, "");
    // The file is left at the array's descriptor.
    DescriptorRecord d;
    std::array<int, 2> dims{};
    EXPECT_EQ(read_descriptor(kUnit, d, dims), 0);
    EXPECT_EQ(dims[0], c.count);
    std::vector<std::string> v(c.room + 1, "#");
    std::string name;
    const std::string out = krtest::capture([&] {
      getcvc(kUnit, "NAME", std::span<std::string>(v).first(c.room), 12, 1, c.count, 12, name, e);
    });
    close();
    EXPECT_EQ(e, c.err) << out;
    if (*c.line) {
      EXPECT_TRUE(krtest::has(out, c.line)) << out;
    }
    EXPECT_EQ(v[c.room], "#");
    if (!*c.err) {
      EXPECT_EQ(kr::rtrim(v[1]), "south");
    }
  }
}

// Another kind of array, or no array, at the header: strings_backed leaves
// the count to its reader, or reports the header missing.
TEST_F(HaCounts, StringsBackedLeavesOtherArraysToTheirReaders) {
  std::vector<Rec> recs = {Rec().t("INTS"), Rec().t("    ").t("2I").t("FULL").t("ints", 70).i(2).i(900000).i(1)};
  open_image("i.har", recs);
  std::string e;
  EXPECT_EQ(strings_backed(kUnit, "INTS", 900000, e), 900000);
  EXPECT_EQ(e, "");
  krtest::capture([&] { EXPECT_EQ(strings_backed(kUnit, "NONE", 5, e), -1); });
  EXPECT_EQ(e, "E-HEADER NOT FOUND");
  close();
}
