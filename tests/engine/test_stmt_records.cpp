// The statement records of the Auxiliary Statement file and the EXS work
// file: each encoded by its one encoder and read back by the engine's
// reader, field for field; a record cut short anywhere is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/range.h"
#include "engine/rwdrec.h"
#include "engine/setrec.h"
#include "engine/subset.h"
#include "engine/transfer.h"
#include "run_files/stmt_records.h"
#include "services/kr_types.h"

namespace {

using namespace run_files;
using Bytes = std::vector<unsigned char>;

// The ends of the 32-bit range show whether a number keeps its four bytes and its sign on the way
// through a record.
constexpr int kMax = std::numeric_limits<std::int32_t>::max();
constexpr int kMin = std::numeric_limits<std::int32_t>::min();

// A text field as it stands on the record: blank-padded or cut to width.
std::string at(const std::string& s, std::size_t width) { return "'" + kr::pad(s, width) + "'"; }

// Turns a record into one line of text, so that a mismatch prints both sides in full. Text fields
// go through at(), because the reader returns them at record width while the input may be shorter
// or longer; without that, a correctly cut name would count as a difference.
std::string show(const SetRecord& r) {
  std::ostringstream o;
  // The braces make a one-character string of each letter. The quotes that at() adds keep
  // neighbouring fields apart, so a character that slips from one field into the next changes the
  // text.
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
  // The brackets around the chain make its length visible: an empty chain prints as "[]", and one
  // entry too many or too few changes the text even if the names agree.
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

std::string show(const TransferRecord& r) {
  std::ostringstream o;
  o << at(r.trhead, 4) << r.fln1 << ' ' << r.fln2;
  return o.str();
}

// The length of the long name that the EXS file adds is not read back: not
// compared.
std::string show(const RwdMappingRecord& r) {
  std::ostringstream o;
  o << at({r.mpform}, 1) << r.csno << at(r.mpname, 12) << r.mpdom << ' ' << r.mpcod;
  return o.str();
}

std::string ints(const std::vector<int>& v) {
  std::ostringstream o;
  o << '[';
  for (int x : v) o << x << ' ';
  o << ']';
  return o.str();
}

// The letter after the label is not read back: not compared.
std::string show(const RwdMainRecord& r) {
  std::ostringstream o;
  // Only the first nind entries of argset carry meaning, so only those are compared. The clamp
  // keeps the copy within seven entries even when nind itself is out of range, for instance in a
  // record that was read back wrongly.
  const std::vector<int> sets(r.argset.begin(), r.argset.begin() + std::clamp(r.nind, 0, 7));
  o << at({r.actp}, 1) << r.csno << ints(sets) << r.flno << ' ' << r.nwflno << at({r.form}, 1) << at(r.head, 4)
    << at(r.updhead, 4) << r.lnlen << at({r.cstp}, 1) << r.csow << at(r.objname, 15) << r.updmod
    << at({r.firstact}, 1) << at(r.txoo, 3) << at({r.txsep}, 1) << r.readno << at({r.rd1st}, 1) << at(r.labtxt, 80)
    << r.isvar << at({r.hdopt}, 1);
  return o.str();
}

std::string show(const RwdArgumentRecord& r) {
  std::ostringstream o;
  o << at({r.actp}, 1) << ints(r.ieint) << ints(r.ssarg) << ints(r.nssmap) << r.nmaps << ints(r.sslist);
  return o.str();
}

// A kind record: its letters and the statement number where it has one.
struct Kind {
  std::string kind;
  // Empty for a record without a number, which is different from the number 0: show() prints "-"
  // for the first and "0" for the second.
  std::optional<int> stno;
};

std::string show(const Kind& r) { return at(r.kind, 2) + (r.stno ? std::to_string(*r.stno) : "-"); }

// A long-name record and its width, which the main record gives the reader.
struct LongName {
  std::string name;
  int width = 0;
};

// A negative width is shown as no characters. Converted to size_t directly, -3 would become a huge
// length to pad to.
std::string show(const LongName& r) { return at(r.name, std::size_t(std::max(r.width, 0))); }

// Each case pairs a label, used in the failure trace, with the record to send through.
template <class R>
using Cases = std::vector<std::pair<const char*, R>>;

// Each record through encode and parse; then every shorter prefix of its
// bytes, which parse must refuse unless it holds every field the reader
// reads (all but the last `unread` bytes).
template <class R, class Encode, class Parse>
void round_trip(const Cases<R>& cases, Encode encode, Parse parse, std::size_t unread = 0) {
  for (const auto& [what, in] : cases) {
    SCOPED_TRACE(what);
    const Bytes bytes = encode(in);
    R out;
    // A fatal assertion, because the comparison and the prefixes say nothing useful once the whole
    // record has been refused.
    ASSERT_TRUE(parse(bytes, out));
    EXPECT_EQ(show(out), show(in));
    // The sizes are unsigned, so a record shorter than `unread` would make the subtraction below
    // wrap round and the loop run far past the bytes.
    ASSERT_LE(unread, bytes.size());
    // Tries the lengths 0 up to size - unread - 1. With unread = 4 and a record of 40 bytes, the
    // longest prefix tried has 35 bytes; one of 36 still holds every field that is read, so it is
    // left out.
    for (std::size_t n = 0; n < bytes.size() - unread; ++n) {
      R cut;
      EXPECT_FALSE(parse(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)), cut)) << n << " bytes";
    }
  }
}

// Numbers the integer fields base + 1 to base + 10, so that two fields swapped between writer and
// reader show up. With base 10, setno is 11, elfn is 13 and set2 is 20.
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
  // Starts from blank texts and small numbers, then puts the largest and smallest integers and two
  // negative positions into chosen fields.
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
  // A round trip still passes if writer and reader change their layout together. The fixed length
  // catches a change in the size of the record, which files already written would not follow.
  EXPECT_EQ(set_record_bytes(cases[0].second).size(), 75u);
}

TEST(StatementRecords, SubsetRecordsOfEachLayoutReadBackFieldForField) {
  // The same layout serves kinds 'n', 'e' and 'f'. Fields that a kind may not need, such as the
  // header of "by elements", are still on the record and must come back blank or zero.
  round_trip<SubsetMapRecord>(
      {{"by numbers", {.ssno = 2, .small = 12, .big = 22, .kind = 'n', .fileno = 5, .header = "MAPS",
                       .small_name = "MAR", .big_name = "COM", .postsim = 'y'}},
       {"by elements", {.ssno = 3, .small = 13, .big = 23, .kind = 'e', .fileno = 0, .header = "",
                        .small_name = "S", .big_name = "B", .postsim = 'n'}},
       {"fixed elements, texts cut", {.ssno = kMax, .small = kMin, .big = -1, .kind = 'f', .fileno = 7,
                                      .header = "HEADER", .small_name = "SMALLSETNAME_X",
                                      .big_name = "BIGSETNAME_XYZ", .postsim = 'n'}}},
      subset_map_record_bytes, engine::subset_map_parse);

  // This layout carries an elst letter in place of the kind, file number and header of the map
  // record, so it has its own writer and reader.
  round_trip<SubsetRunRecord>(
      {{"element origins", {.ssno = 4, .small = 5, .big = 6, .elst = 'i', .small_name = "FWD",
                            .big_name = "ALLTIME", .postsim = 'n'}},
       {"fixed elements", {.ssno = 7, .small = 8, .big = 9, .elst = 'f', .small_name = "T2", .big_name = "T",
                           .postsim = 'y'}},
       {"names cut", {.ssno = -3, .small = kMax, .big = kMin, .elst = '=', .small_name = "SUBINTERVAL_A",
                      .big_name = "INTERVALS_ALL", .postsim = 'n'}}},
      subset_run_record_bytes, engine::subset_run_parse);

  // Chains of 0, 1 and 5 entries make the record length vary, so the names after the chain are
  // found only if its length is read correctly. The last argument is 1 because the reader leaves
  // the closing Postsim letter, and a record without it is still accepted.
  round_trip<SubsetComplementRecord>(
      {{"no chain", {.big = 1, .removed = 3, .chain = {}, .small_name = "S", .big_name = "B", .postsim = 'n'}},
       {"a chain of one", {.big = 5, .removed = 2, .chain = {4}, .small_name = "REST", .big_name = "ALL",
                           .postsim = 'y'}},
       {"a longer chain, names cut", {.big = 9, .removed = 8, .chain = {7, 1, kMax, 3, 2},
                                      .small_name = "COMPLEMENT_OF", .big_name = "THE_BIG_SET_X", .postsim = 'y'}}},
      subset_complement_record_bytes, engine::subset_complement_parse, 1);
}

TEST(StatementRecords, RangeCheckRecordsReadBackFieldForField) {
  // This reader returns an error text instead of a bool; the lambda treats an empty text as
  // success. The set lists of 0, 7 and 2 entries move the fields written after them.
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

TEST(StatementRecords, KindRecordsReadBackWithAndWithoutTheirNumber) {
  // "wmx" is written as "wm". The comparison holds because show() cuts the input to two letters as
  // well.
  const Cases<Kind> plain = {{"a SET", {"st", {}}},     {"a TRANSFER in the EXS file", {"tr", {}}},
                             {"the group of a WRITE", {"3t", {}}}, {"the end of the EXS file", {"dn", {}}},
                             {"cut to two letters", {"wmx", {}}}};
  round_trip<Kind>(plain, [](const Kind& r) { return kind_record_bytes(r.kind); },
                   [](const Bytes& b, Kind& r) { return engine::kind_record_parse(b, r.kind); });
  // The number 0 has to come back as 0, not as a missing number, which is why it stands among the
  // cases.
  const Cases<Kind> numbered = {{"a READ", {"rd", 7}},
                                {"a TRANSFER in the Auxiliary file", {"TR", 1}},
                                {"a WRITE of a set mapping, largest number", {"wm", kMax}},
                                {"a range check, no number", {"cv", 0}},
                                {"smallest number, kind cut", {"dsx", kMin}}};
  // The reader fills a plain int, so the lambda copies it into the optional; left empty, the field
  // would print "-" and differ from the input.
  round_trip<Kind>(numbered, [](const Kind& r) { return kind_record_bytes(r.kind, *r.stno); },
                   [](const Bytes& b, Kind& r) {
                     int stno = 0;
                     const bool ok = engine::kind_record_parse(b, r.kind, stno);
                     r.stno = stno;
                     return ok;
                   });
}

TEST(StatementRecords, TransferRecordsReadBackFieldForField) {
  // fln2 can be negative: -3 beside fln1 = 3 stands for the updated version of file 3, so the sign
  // has to survive. " % r" and " % w" begin with a blank that must not be trimmed.
  round_trip<TransferRecord>(
      {{"one header to another file", {.trhead = "ABCD", .fln1 = 1, .fln2 = 2}},
       {"every unread header to the updated file", {.trhead = " % r", .fln1 = 3, .fln2 = -3}},
       {"every unwritten header", {.trhead = " % w", .fln1 = 4, .fln2 = 5}},
       {"short header padded, extreme files", {.trhead = "X", .fln1 = kMax, .fln2 = kMin}},
       {"long header cut", {.trhead = "HEADER", .fln1 = -7, .fln2 = 0}}},
      transfer_record_bytes, engine::transfer_record_parse);
}

TEST(StatementRecords, ReadWriteDisplayRecordsReadBackFieldForField) {
  const Cases<RwdMappingRecord> mapping = {
      {"by names", {.mpform = 'c', .csno = 3, .mpname = "MAP", .mpdom = 4, .mpcod = 5}},
      {"by numbers, name cut, extremes", {.mpform = 'i', .csno = kMax, .mpname = "MAPPING_NAME_X", .mpdom = kMin,
                                          .mpcod = -1}}};
  round_trip<RwdMappingRecord>(mapping, rwd_mapping_record_bytes, engine::rwd::mapping_record_parse);
  // The EXS file adds the length of the long name, which the reader leaves.
  Cases<RwdMappingRecord> exs = mapping;
  // The length is set on a copy, so the cases above stay without it. It makes up the last four
  // bytes, and a prefix that lacks only those is accepted, hence unread = 4.
  for (auto& c : exs) c.second.lnlen = 17;
  round_trip<RwdMappingRecord>(exs, rwd_mapping_record_bytes, engine::rwd::mapping_record_parse, 4);

  // Gives the integers distinct values and the texts distinct contents, so a value read from the
  // wrong place does not match by chance. This record is also the one measured below.
  const RwdMainRecord every{.actp = 'S', .csno = 11, .nind = 3, .argset = {21, 22, 23}, .flno = 31, .nwflno = 32,
                            .form = 't', .head = "HEAD", .updhead = "UPDH", .lnlen = 41, .cstp = 'i', .csow = true,
                            .objname = "OBJECT_NAME_15C", .updmod = true, .firstact = 'n', .txoo = "col",
                            .txsep = ';', .readno = 51, .rd1st = 'y', .labtxt = std::string(80, 'L'),
                            .postsim = 'y', .isvar = true, .hdopt = 'h'};
  // Copies `every` and replaces only what tests cutting and the full list of seven arguments; the
  // other fields keep their distinct values.
  RwdMainRecord cut = every;
  cut.nind = 7;
  cut.argset = {1, 2, 3, 4, 5, 6, 7};
  cut.head = "HEADER";
  cut.updhead = "UPDATED";
  cut.objname = "A_NAME_OF_TWENTY_CHR";
  cut.txoo = "rows";
  cut.labtxt = std::string(90, 'x');
  RwdMainRecord extremes{.actp = 'c', .csno = kMin, .nind = 1, .argset = {kMax}, .flno = kMax, .nwflno = kMin,
                         .lnlen = kMin, .readno = kMax};
  const Cases<RwdMainRecord> main = {{"every field its own value", every},
                                     {"seven arguments, texts cut to their widths", cut},
                                     {"extreme numbers, blank texts", extremes},
                                     {"as constructed", RwdMainRecord{}}};
  // The reader reports one of several outcomes, and only `whole` counts as success here, so any
  // other outcome for a cut record is a refusal.
  round_trip<RwdMainRecord>(main, rwd_main_record_bytes, [](const Bytes& b, RwdMainRecord& r) {
    return engine::rwd::main_record_parse(b, r) == engine::rwd::RecordRead::whole;
  });
  // 154 bytes are fixed and each argument adds four: with nind = 3 the record has 154 + 12 = 166
  // bytes.
  EXPECT_EQ(rwd_main_record_bytes(every).size(), 154u + 4 * 3);
}

TEST(StatementRecords, MainRecordWithAnArgumentCountOutsideZeroToSevenIsRefused) {
  // 8 and -1 lie just outside the accepted range of 0 to 7, and the other two at the ends of the
  // integers. The expected result is bad_count, so the count itself is what gets reported.
  for (const int nind : {8, -1, kMax, kMin}) {
    RwdMainRecord r;
    r.nind = nind;
    r.argset.fill(1);
    RwdMainRecord out;
    EXPECT_EQ(engine::rwd::main_record_parse(rwd_main_record_bytes(r), out), engine::rwd::RecordRead::bad_count)
        << nind;
  }
}

TEST(StatementRecords, LongNameAndArgumentRecordsReadBackAtTheMainRecordsCounts) {
  // The reader takes the width from the main record, as each case gives it.
  for (const auto& c : Cases<LongName>{{"a name at its width", {"the x", 5}},
                                       {"padded to its width", {"name", 70}},
                                       {"cut to its width", {"a long name", 6}},
                                       {"no characters", {"", 0}},
                                       {"a negative width takes none", {"unseen", -3}}})
    round_trip<LongName>({c}, [](const LongName& r) { return rwd_long_name_record_bytes(r.name, r.width); },
                         [&](const Bytes& b, LongName& r) {
                           // Set before parsing, since the record does not supply it; show() also
                           // needs it to pad or cut both names alike.
                           r.width = c.second.width;
                           return engine::rwd::long_name_record_parse(b, r.width, r.name);
                         });

  // The form and the argument count come from the main record.
  std::vector<int> sixty(60);
  // Fills 100 to 159, so a list entry out of place shows by its value.
  for (int k = 0; k < 60; ++k) sixty[std::size_t(k)] = 100 + k;
  // Form 'c' uses only ieint, while 'S' adds the subset lists. In most 'S' cases nmaps is the sum
  // of the sizes of nssmap: {1, -1, 2} gives 4. With nmaps = 61 only 60 steps are on the list, and
  // a negative nmaps goes with an empty list.
  for (const auto& c : Cases<RwdArgumentRecord>{
           {"fixed elements", {.actp = 'c', .ieint = {3, 0, 1}}},
           {"fixed elements, seven arguments", {.actp = 'c', .ieint = {7, 6, 5, 4, 3, 2, kMax}}},
           {"no arguments", {.actp = 'c'}},
           {"through subsets", {.actp = 'S', .ieint = {0, 2}, .ssarg = {5, 6}, .nssmap = {-2, 0}, .nmaps = 2,
                                .sslist = {8, 9}}},
           {"map steps and offset steps",
            {.actp = 'S', .ieint = {0, 0, 0}, .ssarg = {11, 12, 13}, .nssmap = {1, -1, 2}, .nmaps = 4,
             .sslist = {21, 22, 23, 24}}},
           {"more steps than are listed", {.actp = 'S', .ieint = {0}, .ssarg = {1}, .nssmap = {61}, .nmaps = 61,
                                           .sslist = sixty}},
           {"a negative count lists none", {.actp = 'S', .ieint = {0}, .ssarg = {4}, .nssmap = {0}, .nmaps = kMin}}})
    round_trip<RwdArgumentRecord>({c}, rwd_argument_record_bytes, [&](const Bytes& b, RwdArgumentRecord& r) {
      // The size of ieint stands in for the argument count that the main record would supply.
      return engine::rwd::argument_record_parse(b, c.second.actp, int(c.second.ieint.size()), r);
    });
}
