// The records of a READ, WRITE or DISPLAY statement on the statement unit.
// Every field that later indexes a table is checked as soon as it is read,
// so that a damaged statement file gives an internal error, never an access
// outside a table.
#include <algorithm>
#include <cstdlib>

#include "engine/rwdrec.h"
#include "engine/rwdwork.h"
#include "engine/setrec.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"

namespace engine::rwd {

using services::iserr;
namespace fio = services::fio;

namespace {

// Reads one statement, record by record, and turns it into a checked Statement. read_statement
// sets the order: the head, the main record, a long name for writes only, and an argument record
// for forms 'c' and 'S'. That order cannot be changed, because the type, name length, form and
// argument count found in earlier records decide which records follow and how they are taken
// apart. The parse functions only pick fields from bytes, while the record functions around them
// fetch the bytes and test the fields against the tables.
constexpr int kMaxMaps = 60;
// The file of updated data of a DISPLAY without quantifiers.
constexpr int kNoUpdatedFile = -2456;

bool read_rec(int unit, std::vector<unsigned char>& rec, std::string& err) {
  return read_stmt_record(unit, rec, "", kName, err);
}

// A record shorter than its fields is a read error of the unit.
bool short_record(int unit, std::string& err) {
  services::krrerr(unit, fio::kShortRecord, err);
  services::peretm(kName, err);
  return false;
}

// A count that must equal another (check code `code`).
bool same_count(int a, int b, std::string_view code, std::string& err) {
  services::tsteqi(a, b, code, err);
  if (!iserr(err)) return true;
  services::peretm(kName, err);
  return false;
}

char letter(fio::RecReader& q) {
  const std::string t = q.text(1);
  // A blank stands in when no character could be taken. The parse functions notice a short record
  // by q.ok() at their end, not here.
  return t.empty() ? ' ' : t[0];
}

bool set_ok(int s) {
  const tables::pvinc5_t& t = tables::pvinc5;
  // The number is held against the table's size as well as NUMST, so a count larger than the table
  // cannot let an index past its end.
  return s >= 1 && s <= t.NUMST && s <= t.ssz.size();
}

bool subset_ok(int k) {
  const tables::pvinc5_t& t = tables::pvinc5;
  return k >= 1 && k <= t.NUMSS && k <= t.ssmpst.size() && k <= t.ssios.size();
}

bool head_record(int unit, Statement& s, std::string& err) {
  std::vector<unsigned char> rec;
  if (!read_rec(unit, rec, err)) return false;
  if (!kind_record_parse(rec, s.igtype, s.stno)) return short_record(unit, err);
  const tables::pvinc5_t& t = tables::pvinc5;
  if (s.stno < 1 || s.stno > t.doig.size() || s.stno > t.igtp.size()) return internal("E-Unexpected STNO", err);
  if (s.igtype != "wm") return true;
  s.mapping = true;
  // Only "wm" has this second record. The type becomes "wr" here because read_statement accepts
  // just "rd", "wr" and "ds" and expects a long name after "wr".
  s.igtype = "wr";
  if (!read_rec(unit, rec, err)) return false;
  run_files::RwdMappingRecord m;
  if (!mapping_record_parse(rec, m)) return short_record(unit, err);
  s.mpform = m.mpform;
  s.csno = m.csno;
  s.mpname = m.mpname;
  s.mpdom = m.mpdom;
  s.mpcod = m.mpcod;
  if (!set_ok(s.mpdom) || !set_ok(s.mpcod)) return internal("E-Unexpected MPDOM/MPCOD", err);
  return true;
}

bool main_record(int unit, int numfl, Statement& s, std::string& err) {
  std::vector<unsigned char> rec;
  if (!read_rec(unit, rec, err)) return false;
  switch (main_record_parse(rec, s)) {
    case RecordRead::whole: break;
    case RecordRead::cut_short: return short_record(unit, err);
    case RecordRead::bad_count: return internal("E-Unexpected NIND", err);
  }
  for (int i = 0; i < s.nind; ++i)
    if (!set_ok(s.argset[std::size_t(i)])) return internal("E-Unexpected ARGSET", err);
  const tables::pvinc5_t& t = tables::pvinc5;
  const tables::pvinc1_t& c = tables::pvinc1;
  if (s.flno < -1 || s.flno > int(t.afn.extent(1))) return internal("E-Unexpected FLNO", err);
  // The file of updated data serves only a READ and an update-mode WRITE;
  // elsewhere the terminal (-1) and "no file yet" (-2456) may stand there.
  const bool nwfl_used = s.igtype == "rd" || s.updmod;
  const bool nwfl_unset = !nwfl_used && (s.nwflno == -1 || s.nwflno == kNoUpdatedFile);
  if (!nwfl_unset && (s.nwflno < 0 || s.nwflno > int(t.afn.extent(1)))) return internal("E-Unexpected NWFLNO", err);
  // A 0 asks for the next file number: with numfl at 4 it becomes 5. This comes after the range
  // test, which therefore sees the number as recorded.
  if (s.nwflno == 0) s.nwflno = numfl + 1;
  // The name is later laid over a field of 70 characters, so a longer one would make that field
  // grow. A negative length passes and is read as no name.
  if (s.lnlen > 70) return internal("E-Unexpected LNLEN", err);
  // The READ number indexes the READ tables for a READ and an update-mode WRITE.
  if ((s.igtype == "rd" || s.updmod) && (s.readno < 1 || s.readno > c.NUMRD || s.readno > c.rdlnm.size() ||
                                         s.readno > c.rdtxor.size()))
    return internal("E-READNO out of range", err);
  // A negative number in a DISPLAY is minus a variable number.
  const bool var = s.isvar || (s.igtype == "ds" && s.csno < 0);
  const int n = std::abs(s.csno);
  // The meaning of the sign depends on the statement. With -12, type 's' means set 12 and a
  // DISPLAY of another type means variable 12, while a READ of a coefficient is refused. Zero is
  // not looked up in a table, and type 'S' is left out of the test.
  if (s.csno != 0 && s.cstp != 'S') {
    const bool bad = s.cstp == 's' ? (s.csno > 0 || !set_ok(n))
                     : var          ? (n > c.NUMVC || n > c.vcwkst.size())
                                    : (s.csno < 0 || n > c.NUMCS || n > c.cstp.size());
    if (bad) return internal("E-Unexpected CSNO", err);
  }
  return true;
}

bool long_name_record(int unit, Statement& s, std::string& err) {
  std::vector<unsigned char> rec;
  if (!read_rec(unit, rec, err)) return false;
  std::string name;
  if (!long_name_record_parse(rec, s.lnlen, name)) return short_record(unit, err);
  s.longname = std::string(70, ' ');
  s.longname.replace(0, name.size(), name);
  if (kr::rtrim(s.longname).empty()) {
    s.default_longname = true;
  } else if (kr::rtrim(s.longname) == " % Blank long name %") {
    s.longname = std::string(70, ' ');
  }
  return true;
}

// The element record ('c': the fixed elements) or the subset-argument
// record ('S': fixed elements, statement sets, map counts and maps).
bool argument_record(int unit, Statement& s, std::string& err) {
  std::vector<unsigned char> rec;
  if (!read_rec(unit, rec, err)) return false;
  run_files::RwdArgumentRecord r;
  if (!argument_record_parse(rec, s.actp, s.nind, r)) return short_record(unit, err);
  // The record holds nind entries, so the remaining slots of the seven keep their zeros.
  std::copy(r.ieint.begin(), r.ieint.end(), s.ieint.begin());
  if (s.actp == 'c') return true;
  std::copy(r.ssarg.begin(), r.ssarg.end(), s.ssarg.begin());
  std::copy(r.nssmap.begin(), r.nssmap.end(), s.nssmap.begin());
  // This is the count as recorded, while the parser lists at most 60 entries. A count of 75 is
  // thus still seen and refused below, and once the tests pass the list has exactly mxmpsk
  // entries.
  s.mxmpsk = r.nmaps;
  s.sslist = std::move(r.sslist);
  if (s.mxmpsk > kMaxMaps) return internal("E-MXMPSK too small", err);
  if (s.mxmpsk < 0) return internal("E-Unexpected MXMPSK", err);
  std::int64_t sum = 0;
  for (int i = 0; i < s.nind; ++i) {
    const std::size_t k = std::size_t(i);
    if (!set_ok(s.ssarg[k])) return internal("E-Unexpected SSARG", err);
    if (s.ieint[k] >= 1 && s.nssmap[k] != 0) return internal("E-IEINT,NSSMAP error", err);
    // The counts carry a sign, and their sizes add up to the length of the list. The sum is taken
    // in 64 bits because damaged counts could overflow an int.
    sum += std::abs(std::int64_t(s.nssmap[k]));
  }
  // Brings the sum into int range without hiding a mismatch: mxmpsk is at most 60 here, so 61 can
  // never equal it.
  if (sum > kMaxMaps) sum = kMaxMaps + 1;
  if (!same_count(int(sum), s.mxmpsk, "E 1 123", err)) return false;
  // Every entry names a subset: a map step or an offset step.
  for (int e : s.sslist)
    if (!subset_ok(e)) return internal("E-Unexpected SSLIST", err);
  const tables::pvinc5_t& t = tables::pvinc5;
  int k = 0;
  // k is the place in the flat list where the next argument's steps begin. A positive count has
  // its subset numbers replaced by their start in the map table less one, while a negative count
  // leaves them as they are. With counts 2 and -1 and entries 4, 7, 9, the first two become
  // ssmpst(4) - 1 and ssmpst(7) - 1, 9 stays, and k ends at 3. The sum test above keeps j inside
  // the list.
  for (int i = 0; i < s.nind; ++i) {
    const std::size_t a = std::size_t(i);
    if (s.ieint[a] != 0) continue;
    if (s.nssmap[a] > 0)
      for (int j = k; j < k + s.nssmap[a]; ++j) s.sslist[std::size_t(j)] = t.ssmpst(s.sslist[std::size_t(j)]) - 1;
    k += std::abs(s.nssmap[a]);
  }
  // Steps of arguments with a nonzero ieint were passed over, so this also shows that none of the
  // listed steps belonged to them.
  return same_count(k, s.mxmpsk, "E 1 154", err);
}

}  // namespace

bool mapping_record_parse(const std::vector<unsigned char>& bytes, run_files::RwdMappingRecord& r) {
  fio::RecReader q(bytes);
  q.text(4);
  r.mpform = letter(q);
  r.csno = q.i32();
  r.mpname = q.text(12);
  r.mpdom = q.i32();
  r.mpcod = q.i32();
  return q.ok();
}

RecordRead main_record_parse(const std::vector<unsigned char>& bytes, run_files::RwdMainRecord& r) {
  // The calls below follow the layout of the record. Moving, adding or dropping one shifts every
  // field after it.
  fio::RecReader q(bytes);
  q.text(4);
  r.actp = letter(q);
  r.csno = q.i32();
  r.nind = q.i32();
  // Tested before nind is used, so that a record that ends too early is reported as cut short and
  // not as a bad count.
  if (!q.ok()) return RecordRead::cut_short;
  if (r.nind < 0 || r.nind > int(r.argset.size())) return RecordRead::bad_count;
  for (int k = 0; k < r.nind; ++k) r.argset[std::size_t(k)] = q.i32();
  r.flno = q.i32();
  r.nwflno = q.i32();
  r.form = letter(q);
  r.head = q.text(4);
  r.updhead = q.text(4);
  r.lnlen = q.i32();
  r.cstp = letter(q);
  r.csow = q.i32() != 0;
  r.objname = q.text(15);
  r.updmod = q.i32() != 0;
  r.firstact = letter(q);
  r.txoo = q.text(3);
  r.txsep = letter(q);
  r.readno = q.i32();
  r.rd1st = letter(q);
  r.labtxt = q.text(80);
  q.text(1);
  r.isvar = q.i32() != 0;
  r.hdopt = letter(q);
  return q.ok() ? RecordRead::whole : RecordRead::cut_short;
}

bool long_name_record_parse(const std::vector<unsigned char>& bytes, int width, std::string& name) {
  fio::RecReader q(bytes);
  q.text(4);
  name = q.text(std::size_t(width > 0 ? width : 0));
  return q.ok();
}

bool argument_record_parse(const std::vector<unsigned char>& bytes, char actp, int nind,
                           run_files::RwdArgumentRecord& r) {
  fio::RecReader q(bytes);
  const std::size_t n = std::size_t(nind > 0 ? nind : 0);
  auto ints = [&](std::vector<int>& v, std::size_t count) {
    v.assign(count, 0);
    for (int& x : v) x = q.i32();
  };
  r.actp = actp;
  q.text(4);
  ints(r.ieint, n);
  if (actp == 'S') {
    ints(r.ssarg, n);
    ints(r.nssmap, n);
    r.nmaps = q.i32();
    // The clamp keeps a damaged count from sizing the list: -3 gives no entries and 75 gives 60.
    ints(r.sslist, std::size_t(std::clamp(r.nmaps, 0, kMaxMaps)));
  }
  // The closing integer is not kept, but taking it makes a record that lacks it fail the q.ok()
  // test.
  q.i32();
  return q.ok();
}

bool read_statement(int unit, int numfl, Statement& s, std::string& err) {
  if (!head_record(unit, s, err)) return false;
  if (s.igtype != "rd" && s.igtype != "wr" && s.igtype != "ds") return internal("E-Unexpected IGTYPE", err);
  if (!main_record(unit, numfl, s, err)) return false;
  if (s.igtype == "wr" && !long_name_record(unit, s, err)) return false;
  switch (s.actp) {
    case 's':
      // Forms 's' and 'c' carry no statement sets of their own, so the declared argument sets
      // stand in. Form 'S' gets its sets from the argument record.
      for (int i = 0; i < s.nind; ++i) s.ssarg[std::size_t(i)] = s.argset[std::size_t(i)];
      return true;
    case 'c':
      for (int i = 0; i < s.nind; ++i) s.ssarg[std::size_t(i)] = s.argset[std::size_t(i)];
      if (!argument_record(unit, s, err)) return false;
      break;
    case 'S':
      if (!argument_record(unit, s, err)) return false;
      break;
    default:
      return internal("E-Unexpected ACTP", err);
  }
  // Zero marks an argument that runs over its set and a positive number a fixed element, so only
  // negatives are refused. Form 's' has returned by now, as it reads no elements.
  for (int i = 0; i < s.nind; ++i)
    if (s.ieint[std::size_t(i)] < 0) return internal("E-Unexpected IEINT", err);
  return true;
}

}  // namespace engine::rwd
