// The statement records of the Auxiliary Statement file and the EXS work
// file: each encoded by its one encoder and read back by the engine's
// reader, field for field; a record cut short anywhere is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/range.h"
#include "engine/setrec.h"
#include "engine/subset.h"
#include "run_files/stmt_records.h"
#include "services/kr_types.h"

namespace {

using namespace run_files;
using Bytes = std::vector<unsigned char>;

constexpr int kMax = std::numeric_limits<std::int32_t>::max();
constexpr int kMin = std::numeric_limits<std::int32_t>::min();

// A text field as it stands on the record: blank-padded or cut to width.
std::string at(const std::string& s, std::size_t width) { return "'" + kr::pad(s, width) + "'"; }

std::string show(const SetRecord& r) {
  std::ostringstream o;
  o << r.setno << at(r.setnm, 12) << r.szub0 << at({r.type}, 1) << at({r.szst}, 1) << at({r.elst}, 1) << r.elfn
    << at(r.elhd, 4) << ' ' << r.isin << ' ' << r.iein << ' ' << r.szcn << ' ' << r.iscn << ' ' << r.iecn
    << at(r.istem, 6) << at({r.setcnd}, 1) << r.set1 << ' ' << r.set2 << ' ' << r.iscomp << at({r.postsim}, 1);
  return o.str();
}

std::string show(const SubsetMapRecord& r) {
  std::ostringstream o;
  o << r.ssno << ' ' << r.small << ' ' << r.big << at({r.kind}, 1) << r.fileno << at(r.header, 4)
    << at(r.small_name, 12) << at(r.big_name, 12) << at({r.postsim}, 1);
  return o.str();
}

std::string show(const SubsetRunRecord& r) {
  std::ostringstream o;
  o << r.ssno << ' ' << r.small << ' ' << r.big << at({r.elst}, 1) << at(r.small_name, 12) << at(r.big_name, 12)
    << at({r.postsim}, 1);
  return o.str();
}

// The reader leaves the complement's Postsim letter, its last byte, alone:
// not compared.
std::string show(const SubsetComplementRecord& r) {
  std::ostringstream o;
  o << r.big << ' ' << r.removed << " [";
  for (int c : r.chain) o << c << ' ';
  o << ']' << at(r.small_name, 12) << at(r.big_name, 12);
  return o.str();
}

std::string show(const RangeCheckRecord& r) {
  std::ostringstream o;
  o << at({r.when}, 1) << at(r.op, 2) << at(r.bound, 20) << r.csno << " [";
  for (int s : r.sets) o << s << ' ';
  o << ']' << at(r.name, 12) << r.skip_initial;
  return o.str();
}

template <class R>
using Cases = std::vector<std::pair<const char*, R>>;

// Each record through encode and parse; then every shorter prefix of its
// bytes, which parse must refuse unless it holds every field the reader
// reads (all but the last `unread` bytes).
template <class R>
void round_trip(const Cases<R>& cases, Bytes (*encode)(const R&), bool (*parse)(const Bytes&, R&),
                std::size_t unread = 0) {
  for (const auto& [what, in] : cases) {
    SCOPED_TRACE(what);
    const Bytes bytes = encode(in);
    R out;
    ASSERT_TRUE(parse(bytes, out));
    EXPECT_EQ(show(out), show(in));
    ASSERT_LE(unread, bytes.size());
    for (std::size_t n = 0; n < bytes.size() - unread; ++n) {
      R cut;
      EXPECT_FALSE(parse(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)), cut)) << n << " bytes";
    }
  }
}

SetRecord set_record(int base, const char* name, char type, char szst, char elst, const char* elhd, const char* stem,
                     char setcnd, bool iscomp, char postsim) {
  SetRecord r;
  r.setno = base + 1;
  r.setnm = name;
  r.szub0 = base + 2;
  r.type = type;
  r.szst = szst;
  r.elst = elst;
  r.elfn = base + 3;
  r.elhd = elhd;
  r.isin = base + 4;
  r.iein = base + 5;
  r.szcn = base + 6;
  r.iscn = base + 7;
  r.iecn = base + 8;
  r.istem = stem;
  r.setcnd = setcnd;
  r.set1 = base + 9;
  r.set2 = base + 10;
  r.iscomp = iscomp;
  r.postsim = postsim;
  return r;
}

}  // namespace

TEST(StatementRecords, SetRecordsReadBackFieldForField) {
  SetRecord extremes = set_record(0, "", 'n', 'f', 'f', "", "", ' ', false, 'n');
  extremes.setno = kMax;
  extremes.szub0 = kMin;
  extremes.iscn = -100;
  extremes.iecn = -210;
  const Cases<SetRecord> cases = {
      {"every field its own value", set_record(10, "COMMODITIES", 'i', 'c', 'r', "ELMS", "stemab", 'u', true, 'y')},
      {"texts cut to their widths", set_record(-50, "AVERYLONGSETNAME", 'n', 'f', 'U', "HEADER", "stem_too_long", 'p',
                                               false, 'n')},
      {"blank texts and extreme numbers", extremes},
      {"as constructed", SetRecord{}},
  };
  round_trip<SetRecord>(cases, set_record_bytes, engine::set_record_parse);
  EXPECT_EQ(set_record_bytes(cases[0].second).size(), 75u);
}

TEST(StatementRecords, SubsetRecordsOfEachLayoutReadBackFieldForField) {
  round_trip<SubsetMapRecord>(
      {{"by numbers", {.ssno = 2, .small = 12, .big = 22, .kind = 'n', .fileno = 5, .header = "MAPS",
                       .small_name = "MAR", .big_name = "COM", .postsim = 'y'}},
       {"by elements", {.ssno = 3, .small = 13, .big = 23, .kind = 'e', .fileno = 0, .header = "",
                        .small_name = "S", .big_name = "B", .postsim = 'n'}},
       {"fixed elements, texts cut", {.ssno = kMax, .small = kMin, .big = -1, .kind = 'f', .fileno = 7,
                                      .header = "HEADER", .small_name = "SMALLSETNAME_X",
                                      .big_name = "BIGSETNAME_XYZ", .postsim = 'n'}}},
      subset_map_record_bytes, engine::subset_map_parse);

  round_trip<SubsetRunRecord>(
      {{"element origins", {.ssno = 4, .small = 5, .big = 6, .elst = 'i', .small_name = "FWD",
                            .big_name = "ALLTIME", .postsim = 'n'}},
       {"fixed elements", {.ssno = 7, .small = 8, .big = 9, .elst = 'f', .small_name = "T2", .big_name = "T",
                           .postsim = 'y'}},
       {"names cut", {.ssno = -3, .small = kMax, .big = kMin, .elst = '=', .small_name = "SUBINTERVAL_A",
                      .big_name = "INTERVALS_ALL", .postsim = 'n'}}},
      subset_run_record_bytes, engine::subset_run_parse);

  round_trip<SubsetComplementRecord>(
      {{"no chain", {.big = 1, .removed = 3, .chain = {}, .small_name = "S", .big_name = "B", .postsim = 'n'}},
       {"a chain of one", {.big = 5, .removed = 2, .chain = {4}, .small_name = "REST", .big_name = "ALL",
                           .postsim = 'y'}},
       {"a longer chain, names cut", {.big = 9, .removed = 8, .chain = {7, 1, kMax, 3, 2},
                                      .small_name = "COMPLEMENT_OF", .big_name = "THE_BIG_SET_X", .postsim = 'y'}}},
      subset_complement_record_bytes, engine::subset_complement_parse, 1);
}

TEST(StatementRecords, RangeCheckRecordsReadBackFieldForField) {
  round_trip<RangeCheckRecord>(
      {{"a scalar", {.when = 's', .op = "GE", .bound = "0", .csno = 1, .sets = {}, .name = "S",
                     .skip_initial = false}},
       {"seven arguments, initial check skipped",
        {.when = 'u', .op = "LT", .bound = "-1.5E+10", .csno = 42, .sets = {7, 6, 5, 4, 3, 2, 1}, .name = "V",
         .skip_initial = true}},
       {"texts cut to their widths",
        {.when = 's', .op = "GTX", .bound = "123456789012345678901234", .csno = kMax, .sets = {2, 9},
         .name = "COEFFICIENT_NAME", .skip_initial = false}}},
      range_check_record_bytes,
      [](const Bytes& b, RangeCheckRecord& r) { return engine::range_check_parse(b, r).empty(); });
}
