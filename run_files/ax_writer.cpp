/*
 * Turns a model description into the two Auxiliary files: a sequential file of unformatted records
 * and a Header Array file of tables. write_aux_files settles the creation time, then calls
 * write_axs and write_axt. Both begin with ax_counts, which runs check_model first, so later
 * lookups by 1-based number rest on references already checked there. Output goes through AxsOut
 * and AxtOut, whose methods return false after an error. The callers chain them with &&, so the
 * order of the calls is the order on the file, and the first failure ends the writing and has the
 * new file deleted.
 */
#include "run_files/ax_writer.h"

#include <algorithm>
#include <span>
#include <vector>

#include "header_array/ha_write2d.h"
#include "run_files/stmt_records.h"
#include "services/clock.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "lifecycle/openfile.h"
#include "services/settings.h"
#include "services/units.h"

namespace run_files {

using namespace services;
using namespace lifecycle;

namespace {

// Passed to peret and peretm throughout this file, so the traceback shows this one name whichever
// function failed.
constexpr std::string_view kW = "AXWRIT";

// These three kinds keep their data in s.rwd and share put_rwd; the other kinds use the other
// members of the statement.
bool is_rwd(const std::string& k) { return k == "rd" || k == "wr" || k == "ds"; }

// The object list of statement s as it goes into CSRIG.
std::vector<int> objects_of(const AxStatement& s) {
  // A csno of 0 or less gives an empty list, so the statement adds nothing to CSRI and gets 0 in
  // NCSR. Whatever s.objects holds is ignored for these kinds.
  if (is_rwd(s.kind)) return s.rwd.csno > 0 ? std::vector<int>{s.rwd.csno} : std::vector<int>{};
  return s.objects;
}

// Sets with fixed elements take the size of their element list.
int szub_of(const AxSet& s) { return s.elst == 'f' ? int(s.elements.size()) : s.szub; }

// The result is false in every case, so a check can set its message and leave in one return
// statement.
bool refuse(std::string_view what, std::string& err) {
  seterr(err, "E-Model description: " + std::string(what));
  peretm(kW, err);
  return false;
}

// The references of the description lie within its tables.
bool check_model(const AxModel& m, std::string& err) {
  const int nst = int(m.sets.size()), ncs = int(m.coefficients.size()), nss = int(m.subsets.size());
  const int nfl = int(m.files.size());
  // Set numbers are 1-based: with 3 sets, 3 is accepted and later read as m.sets[2], while 0 and 4
  // are refused.
  auto set_ok = [&](int k) { return k >= 1 && k <= nst; };
  for (const auto& c : m.coefficients) {
    // Seven is also the upper limit fxrxt1 and fxrxt2 set on CNIN, VNIN and ENIN, so a longer list
    // could be written but not read back.
    if (c.sets.size() > 7) return refuse("more than 7 arguments", err);
    for (int k : c.sets)
      if (!set_ok(k)) return refuse("coefficient argument set", err);
  }
  for (const auto& v : m.variables) {
    if (v.sets.size() > 7) return refuse("more than 7 arguments", err);
    for (int k : v.sets)
      if (!set_ok(k)) return refuse("variable argument set", err);
  }
  for (const auto& e : m.equations) {
    if (e.sets.size() > 7) return refuse("more than 7 arguments", err);
    for (int k : e.sets)
      if (!set_ok(k)) return refuse("equation argument set", err);
  }
  // Both set numbers must be real, because put_subset looks up the two names by them. A file
  // number of 0 is allowed, as it is when fxrxt1 reads SSEF.
  for (const auto& s : m.subsets)
    if (!set_ok(s.small) || !set_ok(s.big) || s.enfn < 0 || s.enfn > nfl) return refuse("subset", err);
  // The size can be negative only for a set without fixed elements, whose szub is taken as given.
  // fxrxt1 refuses a SZUB below 0.
  for (const auto& s : m.sets)
    if (s.elfn < 0 || s.elfn > nfl || szub_of(s) < 0) return refuse("set", err);
  for (const auto& s : m.statements) {
    // IGTP holds two characters for each statement, and every comparison of kinds here is with a
    // two-letter text.
    if (s.kind.size() != 2) return refuse("statement kind", err);
    if (is_rwd(s.kind)) {
      const AxRwd& r = s.rwd;
      // Only a READ must name a coefficient: fxrxt1 takes the first object of each READ as its
      // coefficient number and refuses one outside 1 to NUMCS. A WRITE or DISPLAY may go without.
      if (r.argset.size() > 7 || (s.kind == "rd" && (r.csno < 1 || r.csno > ncs))) return refuse("READ", err);
      // The values -1 and 0 are accepted beside the file numbers, the same range fxrxt1 allows in
      // RDFN and WRFN.
      if (r.flno < -1 || r.flno > nfl) return refuse("logical file", err);
      for (int k : r.argset)
        if (!set_ok(k)) return refuse("argument set", err);
      const std::size_t n = r.argset.size();
      // Forms 'c' and 'S' write an argument record with one ieint entry per argument, and 'S' adds
      // ssarg and nssmap in step with them, so the lengths must agree with argset. Other forms
      // write no such record and their lists are not compared.
      if ((r.actp == 'c' || r.actp == 'S') && r.ieint.size() != n) return refuse("IEINT", err);
      if (r.actp == 'S' && (r.ssarg.size() != n || r.nssmap.size() != n)) return refuse("SSARG", err);
    } else if (s.kind == "st" && !set_ok(s.setno)) {
      return refuse("SET statement", err);
    } else if (s.kind == "ss" && (s.subset < 1 || s.subset > nss)) {
      return refuse("SUBSET statement", err);
    } else if (s.kind == "tr" && (s.tr.from < 1 || s.tr.from > nfl || std::abs(s.tr.to) > nfl)) {
      // The target may be a negative file number, so only its magnitude is compared with the file
      // table; the source has to be positive.
      return refuse("TRANSFER statement", err);
    }
  }
  // An after of 0 puts the check before the first statement, and the statement count puts it
  // behind the last one. csno is used as an index by put_range_check and for CSRC.
  for (const auto& r : m.range_checks)
    if (r.csno < 1 || r.csno > ncs || r.after < 0 || r.after > int(m.statements.size()))
      return refuse("range check", err);
  return true;
}

// Unformatted records of the statement file.
struct AxsOut {
  int unit;
  // A reference to the caller's text, so the message of a failed put is already where write_axs
  // hands it back.
  std::string& err;
  bool put(const std::vector<unsigned char>& b) {
    // Status 0 is success. Any other status goes to krwerr with the unit and err, and the false
    // returned here stops the caller's chain.
    const int st = fio::write_record(unit, b);
    if (st == 0) return true;
    krwerr(unit, st, err);
    return false;
  }
  bool put(const fio::RecWriter& w) { return put(w.b); }
  // Every kind record of the file carries the statement number.
  bool kind(std::string_view k, int stno) { return put(kind_record_bytes(k, stno)); }
};

// The records of a READ, WRITE or DISPLAY: the kind record ("wm" for a
// WRITE of a set mapping, then its mapping record), the main record, a
// WRITE's long name and the argument record of form 'c' or 'S'.
bool put_rwd(AxsOut& o, const AxModel& m, const AxStatement& s, int stno, int readno) {
  const AxRwd& r = s.rwd;
  const bool wr = s.kind == "wr";
  // The mapping flag counts only for a WRITE. A READ or DISPLAY with the flag set keeps its own
  // kind and gets no mapping record.
  if (!o.put(kind_record_bytes(wr && r.mapping ? "wm" : s.kind, stno))) return false;
  if (wr && r.mapping &&
      !o.put(rwd_mapping_record_bytes(
          {.mpform = r.mpform, .csno = r.csno, .mpname = r.mpname, .mpdom = r.mpdom, .mpcod = r.mpcod})))
    return false;
  // Cut first and trimmed second: a name of 75 characters keeps its first 70, and if the last 3 of
  // those are blanks, lname has 67. lnlen in the main record and the long name record must both
  // come from this string to agree.
  const std::string lname(kr::rtrim(r.longname.substr(0, std::min<std::size_t>(r.longname.size(), 70))));
  // A name given in the statement wins over the coefficient's own. The range test is needed here
  // because check_model checks csno only for a READ.
  const std::string& objname = r.objname.empty() && r.csno >= 1 && r.csno <= int(m.coefficients.size())
                                   ? m.coefficients[std::size_t(r.csno - 1)].name
                                   : r.objname;
  // A READ takes the running number from write_axs, while WRITE and DISPLAY keep the number in the
  // description. nind tells how many entries of the fixed-size argset are in use.
  RwdMainRecord b{.actp = r.actp, .csno = r.csno, .nind = int(r.argset.size()), .flno = r.flno, .nwflno = r.nwflno,
                  .form = r.form, .head = r.head, .updhead = r.updhead, .lnlen = int(lname.size()), .cstp = r.cstp,
                  .csow = r.csow, .objname = objname, .updmod = r.updmod, .firstact = r.firstact, .txoo = r.txoo,
                  .txsep = r.txsep, .readno = s.kind == "rd" ? readno : r.readno, .rd1st = r.rd1st,
                  .labtxt = r.labtxt, .postsim = ' ', .isvar = r.isvar, .hdopt = r.hdopt};
  std::copy(r.argset.begin(), r.argset.end(), b.argset.begin());  // at most 7 (check_model)
  if (!o.put(rwd_main_record_bytes(b))) return false;
  // Written for each WRITE, also when the long name is empty; the length is then 0.
  if (wr && !o.put(rwd_long_name_record_bytes(lname, int(lname.size())))) return false;
  if (r.actp != 'c' && r.actp != 'S') return true;
  RwdArgumentRecord e{.actp = r.actp, .ieint = r.ieint};
  if (r.actp == 'S') {
    e.ssarg = r.ssarg;
    e.nssmap = r.nssmap;
    // The count as it stands; the reader lists no more than 60 steps.
    e.nmaps = int(r.sslist.size());
    // With 75 steps nmaps is 75, while sslist carries the first 60.
    e.sslist.assign(r.sslist.begin(), r.sslist.begin() + std::ptrdiff_t(std::min<std::size_t>(r.sslist.size(), 60)));
  }
  return o.put(rwd_argument_record_bytes(e));
}

// Every statement record comes from its encoder (stmt_records.h), which the
// EXS work file's writers use too.
bool put_set(AxsOut& o, const AxModel& m, const AxStatement& s, int stno) {
  // The record draws on two places: name, size, type, file, header and postsim come from the set
  // table, the rest from the statement. So elst in the record is the statement's, while szub0
  // follows the table's elst through szub_of.
  const AxSet& t = m.sets[std::size_t(s.setno - 1)];
  const AxSetRecord& r = s.set;
  const SetRecord b{.setno = s.setno, .setnm = t.name, .szub0 = szub_of(t), .type = t.type, .szst = r.szst,
                    .elst = r.elst, .elfn = t.elfn, .elhd = t.elhd, .isin = r.isin, .iein = r.iein, .szcn = r.szcn,
                    .iscn = r.iscn, .iecn = r.iecn, .istem = r.istem, .setcnd = r.setcnd, .set1 = r.set1,
                    .set2 = r.set2, .iscomp = r.iscomp, .postsim = t.postsim};
  return o.kind("st", stno) && o.put(set_record_bytes(b));
}

// Every SUBSET of a description takes the map layout, whatever its kind.
bool put_subset(AxsOut& o, const AxModel& m, const AxStatement& s, int stno) {
  // The three lookups by number below need no test of their own, since check_model has refused
  // subset, small and big numbers outside their tables.
  const AxSubset& q = m.subsets[std::size_t(s.subset - 1)];
  const SubsetMapRecord b{.ssno = s.subset, .small = q.small, .big = q.big, .kind = s.sskind, .fileno = q.enfn,
                          .header = q.enhd, .small_name = m.sets[std::size_t(q.small - 1)].name,
                          .big_name = m.sets[std::size_t(q.big - 1)].name, .postsim = q.postsim};
  return o.kind("ss", stno) && o.put(subset_map_record_bytes(b));
}

bool put_range_check(AxsOut& o, const AxModel& m, const AxRangeCheck& r) {
  // The argument sets and the name are those of the coefficient; the check itself gives only its
  // number.
  const AxCoefficient& c = m.coefficients[std::size_t(r.csno - 1)];
  const RangeCheckRecord b{.when = r.when, .op = r.op, .bound = r.bound, .csno = r.csno, .sets = c.sets,
                           .name = c.name, .skip_initial = r.skip_initial};
  // A range check has no statement number of its own, hence the 0. Its place on the file, right
  // behind the statement named by after, ties it to that statement.
  return o.kind("cv", 0) && o.put(range_check_record_bytes(b));
}

// Named header records of the statement file and their followers.
bool put_header_records(AxsOut& o, const fxaxs_t& h) {
  // Builds and writes one record: a name of four characters, blank for the unnamed records,
  // followed by the integers in the order given.
  auto rec = [&](std::string_view name, std::initializer_list<int> ints) {
    fio::RecWriter w;
    w.text(name, 4);
    for (int v : ints) w.i32(v);
    return o.put(w);
  };
  fio::RecWriter pv;
  pv.text("PVEN");
  for (int v : h.pven) pv.i32(v);
  fio::RecWriter fl;
  fl.text("BPNF");
  // The flags are numbered from 1, so L[0] is not written. Each goes out as the integer 1 or 0.
  for (int i = 1; i <= kAxFlags; ++i) fl.i32(h.L[i] ? 1 : 0);
  fio::RecWriter inf;
  inf.text("    ");
  // The width has to match the padding that ax_counts gives infofile.
  inf.text(h.infofile, 512);
  fio::RecWriter tm;
  tm.text("    ");
  tm.text(h.dtxt, 40);
  // The records prepared above are written only here, so moving a term of this chain moves its
  // record on the file. BCBC has no integers and comes last, closing the header records.
  return rec("XSVN", {h.XSVN}) && rec("BENF", {h.NCVC, h.NCVCSTN, h.NUMBVC, h.NBVCSTN}) &&
         rec("    ", {h.NUMIG, h.NCSRIG, h.NCSMVC}) && o.put(pv) && o.put(fl) &&
         rec("    ", {h.NUMCS, h.NUMVC, h.NUMEQ, h.NUMFL, h.NUMST, h.NUMSS, h.NUMRD, h.NUMWR, h.NUMDS, h.NVCSTN,
                     h.NEQSTN, h.NCSSTN, h.NUMAS, h.NUMTR, h.NUMCP}) &&
         rec("    ", {h.NEQFIL, h.DSTODO, h.WRTODO, h.NEQCMP, h.NUNUSD}) && o.put(inf) && o.put(tm) &&
         rec("BCBC", {});
}

// Arrays of the table file.
struct AxtOut {
  int unit;
  std::string& err;
  bool strs(std::string_view hdr, const std::vector<std::string>& v, int len, std::string_view lname) {
    std::vector<std::string> p;
    p.reserve(v.size() + 1);
    for (const auto& s : v) p.push_back(kr::pad(s, std::size_t(len)));
    // An empty table still gets one blank entry as a buffer, but the count passed to putcv stays
    // 0. The header is then on the file for a reader that asks for it whether or not there are
    // entries.
    if (p.empty()) p.push_back(std::string(std::size_t(len), ' '));
    header_array::putcv(unit, hdr, p, len, 1, int(v.size()), len, lname, err);
    return !iserr(err);
  }
  bool letters(std::string_view hdr, const std::string& v, std::string_view lname) {
    std::vector<std::string> p;
    // Each letter becomes a string of length 1, so "yn" is written as an array of two entries and
    // not as one text.
    for (char c : v) p.push_back(std::string(1, c));
    return strs(hdr, p, 1, lname);
  }
  bool ints(std::string_view hdr, const std::vector<int>& v, std::string_view lname) {
    // Copied because an empty list needs one dummy entry; the count passed to putiv is still that
    // of v.
    std::vector<int> p = v;
    if (p.empty()) p.push_back(0);
    header_array::putiv(unit, hdr, p, 1, int(v.size()), 1, lname, err);
    return !iserr(err);
  }
  bool matrix(std::string_view hdr, const std::vector<int>& v, int rows, int cols, std::string_view lname) {
    std::vector<int> p = v;
    // The buffer is brought to at least one row and one column, filled with zeros where v is
    // short. With 11 rows and no columns it holds 11 zeros, while putim is told 11 by 0. The
    // values are expected column by column.
    p.resize(std::size_t(std::max(rows, 1)) * std::size_t(std::max(cols, 1)), 0);
    header_array::putim(unit, hdr, p, std::max(rows, 1), std::max(cols, 1), rows, cols, lname, err);
    return !iserr(err);
  }
};

template <class S, class F>
auto column(const std::vector<S>& v, F f) {
  // The operand of decltype is not evaluated, so v.front() does no harm when v is empty. f has to
  // return a value, since a vector cannot hold references.
  std::vector<decltype(f(v.front()))> out;
  out.reserve(v.size());
  for (const auto& x : v) out.push_back(f(x));
  return out;
}

template <class S, class F>
std::string letters_of(const std::vector<S>& v, F f) {
  // One character per entry, so the letter at position i belongs to entry i of the table.
  std::string out;
  for (const auto& x : v) out.push_back(f(x));
  return out;
}

bool open_new(int& unit, std::string_view name, std::string_view type, std::string& err) {
  std::string desc = "AXWRIT";
  // The unit obtained here is given up through krunit in close_unit, so a successful open_new must
  // be followed by close_unit.
  kruni2("new", unit, desc, err);
  if (iserr(err)) return false;
  int ok = 0;
  opflpn(unit, name, "new", type, ok, err);
  if (iserr(err)) return false;
  // opflpn reports in two ways, through err and through ok. An ok other than 1 with no error text
  // gets its message here.
  if (ok != 1) {
    seterr(err, "E-Unable to open new Auxiliary file");
    peretm(kW, err);
    return false;
  }
  return true;
}

void close_unit(int unit, std::string_view how, std::string& err) {
  clfile(unit, how, err);
  // krunit works on its own copy of the unit and its own error text, so nothing it reports can
  // replace the message already in err.
  int u = unit;
  std::string e;
  krunit("end", u, e);
}

}  // namespace

// h is reset only once the check has passed, so a refused description leaves it untouched. The
// sums NCSRIG, NCSSTN, NVCSTN, NEQSTN and NCSMVC must equal the lengths of the lists write_axt
// writes, because the reader compares them with the counts per entry.
void ax_counts(const AxModel& m, fxaxs_t& h, std::string& err) {
  if (!check_model(m, err)) return;
  h.reset();
  h.XSVN = m.version;
  for (const auto& v : m.variables) {
    // Variables with other letters count only in the sums below. One 'c' variable with 2
    // arguments, one 'b' with 1 and one other with 3 give NCVC 1, NCVCSTN 2, NUMBVC 1, NBVCSTN 1
    // and NVCSTN 6.
    if (v.stat == 'c') {
      ++h.NCVC;
      h.NCVCSTN += int(v.sets.size());
    } else if (v.stat == 'b') {
      ++h.NUMBVC;
      h.NBVCSTN += int(v.sets.size());
    }
    h.NVCSTN += int(v.sets.size());
    h.NCSMVC += int(v.csmvc.size());
  }
  h.NUMIG = int(m.statements.size());
  for (const auto& s : m.statements) {
    // Using objects_of here as well as for NCSR and CSRI in write_axt keeps the two files in
    // agreement.
    h.NCSRIG += int(objects_of(s).size());
    if (s.kind == "rd") ++h.NUMRD;
    if (s.kind == "wr") ++h.NUMWR;
    if (s.kind == "ds") ++h.NUMDS;
    if (s.kind == "tr") ++h.NUMTR;
  }
  for (int i = 0; i < 8; ++i) h.pven[i] = m.pven[std::size_t(i)];
  for (int i = 1; i <= kAxFlags; ++i) h.L[i] = m.L[std::size_t(i)];
  h.NUMCS = int(m.coefficients.size());
  h.NUMVC = int(m.variables.size());
  h.NUMEQ = int(m.equations.size());
  h.NUMFL = int(m.files.size());
  h.NUMST = int(m.sets.size());
  h.NUMSS = int(m.subsets.size());
  for (const auto& e : m.equations) h.NEQSTN += int(e.sets.size());
  for (const auto& c : m.coefficients) h.NCSSTN += int(c.sets.size());
  h.NUMAS = m.numas;
  h.NUMCP = int(m.complementarities.size());
  h.NEQFIL = m.eqfile_count;
  // A negative number in the description asks for the counted value, while 0 is kept as a real 0.
  // The statement loop has to be finished before this point, as it supplies NUMDS and NUMWR.
  h.DSTODO = m.ds_todo < 0 ? h.NUMDS : m.ds_todo;
  h.WRTODO = m.wr_todo < 0 ? h.NUMWR : m.wr_todo;
  h.NEQCMP = m.eq_compare;
  h.NUNUSD = m.unused5;
  h.infofile = kr::pad(m.info_file, 512);
}

void write_axs(const AxModel& m, std::string_view name, std::string_view created, std::string& err) {
  fxaxs_t h;
  ax_counts(m, h, err);
  if (iserr(err)) return peret(kW);
  // Has to follow ax_counts, which resets h.
  h.dtxt = kr::pad(created, 40);
  int unit = 0;
  if (!open_new(unit, name, "unformatted", err)) return peret(kW);
  AxsOut o{unit, err};
  bool ok = put_header_records(o, h);
  // Goes through the whole list for each statement, so the list need not be sorted by after, and
  // checks behind the same statement keep their order in the description.
  auto checks_after = [&](int stno) {
    for (const auto& r : m.range_checks)
      if (r.after == stno && !put_range_check(o, m, r)) return false;
    return true;
  };
  // Checks with after 0 go between BCBC and the first statement.
  ok = ok && checks_after(0);
  int readno = 0;
  // i is the 1-based statement number written in the kind records and compared with after. A
  // failed record ends the loop through ok.
  for (int i = 1; ok && i <= int(m.statements.size()); ++i) {
    const AxStatement& s = m.statements[std::size_t(i - 1)];
    if (is_rwd(s.kind)) {
      // Raised before the call, so the first READ is number 1. For the kinds rd, wr, rd the two
      // READs get 1 and 2.
      if (s.kind == "rd") ++readno;
      ok = put_rwd(o, m, s, i, readno);
    } else if (s.kind == "st") {
      ok = put_set(o, m, s, i);
    } else if (s.kind == "ss") {
      ok = put_subset(o, m, s, i);
    } else if (s.kind == "tr") {
      // The kind record has this kind in capitals, although the description and IGTP use "tr".
      ok = o.kind("TR", i) && o.put(transfer_record_bytes({.trhead = s.tr.head, .fln1 = s.tr.from, .fln2 = s.tr.to}));
    }
    ok = ok && checks_after(i);
  }
  if (!ok) {
    peret(kW);
    // The file is deleted so that no partly written one stays behind.
    return close_unit(unit, "delete", err);
  }
  close_unit(unit, "keep", err);
  if (iserr(err)) peret(kW);
}

void write_axt(const AxModel& m, std::string_view name, std::string_view created, std::string& err) {
  fxaxs_t h;
  ax_counts(m, h, err);
  if (iserr(err)) return peret(kW);
  // Five blanks give kreha room for the present setting, which is trimmed again before it is put
  // back at the end.
  std::string saved(5, ' ');
  kreha(saved, err);
  if (!iserr(err)) krseha("off", err);
  if (iserr(err)) return peret(kW);
  int unit = 0;
  if (!open_new(unit, name, "header", err)) return peret(kW);
  AxtOut o{unit, err};
  const auto& S = m.statements;
  const auto& C = m.coefficients;
  const auto& T = m.sets;
  const auto& Q = m.subsets;
  const auto& F = m.files;
  bool ok = o.strs("DTXT", {std::string(created)}, 40, "Creation time of the Auxiliary files") &&
            o.letters("90CD", std::string(1, m.code90), "Generation of the Auxiliary files");

  // Statements and their object lists.
  std::vector<int> csrig;
  // The lists are joined without separators; NCSR tells where each ends. Object lists {4, 2}, {}
  // and {7} give CSRI 4 2 7 and NCSR 2 0 1.
  for (const auto& s : S)
    for (int k : objects_of(s)) csrig.push_back(k);
  ok = ok && o.strs("IGTP", column(S, [](const AxStatement& s) { return s.kind; }), 2, "Statement kinds") &&
       o.ints("NCSR", column(S, [](const AxStatement& s) { return int(objects_of(s).size()); }),
              "Objects of each statement") &&
       o.ints("CSRI", csrig, "Objects of all statements") &&
       o.letters("IGPS", letters_of(S, [](const AxStatement& s) { return s.postsim; }), "Post-simulation statements");

  // fxrxt1 reads these tables only when NUMCS is above 0, so they are left out under the same
  // condition.
  if (ok && !C.empty()) {
    std::vector<int> cstn, csrp;
    std::string csrt;
    for (const auto& c : C) {
      for (int k : c.sets) cstn.push_back(k);
      // Positions are 1-based, and 0 means no entry. Texts "ab", "" and "cde" give CSRP 1 0 3,
      // CSRT "abcde" and TPCR 5. The position must be taken before the text is appended.
      csrp.push_back(c.vrst.empty() ? 0 : int(csrt.size()) + 1);
      csrt += c.vrst;
    }
    ok = o.strs("CSNM", column(C, [](const AxCoefficient& c) { return c.name; }), 12, "Coefficient names") &&
         o.ints("CNIN", column(C, [](const AxCoefficient& c) { return int(c.sets.size()); }),
                "Arguments of each coefficient") &&
         o.ints("CSTN", cstn, "Argument sets of the coefficients") &&
         o.letters("CSOW", letters_of(C, [](const AxCoefficient& c) { return c.ow; }), "Values on the work file") &&
         o.letters("CSSM", letters_of(C, [](const AxCoefficient& c) { return c.sm; }), "Coefficient letters SM") &&
         o.letters("CSTP", letters_of(C, [](const AxCoefficient& c) { return c.type; }), "Coefficient types") &&
         o.letters("CSAS", letters_of(C, [](const AxCoefficient& c) { return c.as; }), "Coefficient letters AS") &&
         o.letters("CSNU", letters_of(C, [](const AxCoefficient& c) { return c.nu; }), "Coefficient letters NU") &&
         o.ints("CSMD", column(C, [](const AxCoefficient& c) { return c.mpdm; }), "Coefficient numbers MD") &&
         o.ints("CSMC", column(C, [](const AxCoefficient& c) { return c.mpcd; }), "Coefficient numbers MC") &&
         o.letters("CSIU", letters_of(C, [](const AxCoefficient& c) { return c.iu; }), "Coefficient letters IU") &&
         o.ints("CSDI", column(C, [](const AxCoefficient& c) { return c.dif; }), "Coefficient numbers DI") &&
         o.strs("CSLB", column(C, [](const AxCoefficient& c) { return c.label; }), 80, "Coefficient labels") &&
         o.ints("CSRP", csrp, "Positions in CSVRST") &&
         o.ints("TPCR", {int(csrt.size())}, "Length of CSVRST") && o.letters("CSRT", csrt, "CSVRST") &&
         o.ints("NUCS", {m.nucs < 0 ? int(C.size()) : m.nucs}, "Coefficient count NUCS") &&
         o.letters("CSPI", letters_of(C, [](const AxCoefficient& c) { return c.postsim; }),
                   "Post-simulation coefficients");
  }

  // ELAD points into STEL, which is written much later, so both are built together here. Three
  // sets with 3 fixed elements, none and 2 give ELAD 1 0 4 and five entries in STEL.
  std::vector<int> elad;
  std::vector<std::string> stel;
  for (const auto& t : T) {
    if (t.elst == 'f' && !t.elements.empty()) {
      elad.push_back(int(stel.size()) + 1);
      for (const auto& e : t.elements) stel.push_back(e);
    } else {
      elad.push_back(0);
    }
  }
  if (ok && !T.empty()) {
    ok = o.strs("STNM", column(T, [](const AxSet& t) { return t.name; }), 12, "Set names") &&
         o.ints("SZUB", column(T, [](const AxSet& t) { return szub_of(t); }), "Maximum set sizes") &&
         o.ints("ELAD", elad, "Positions of the first elements") &&
         o.strs("STLB", column(T, [](const AxSet& t) { return t.label; }), 80, "Set labels") &&
         o.strs("STEH", column(T, [](const AxSet& t) { return t.elhd; }), 4, "Headers of set elements") &&
         o.ints("STEF", column(T, [](const AxSet& t) { return t.elfn; }), "Files of set elements") &&
         o.letters("ELST", letters_of(T, [](const AxSet& t) { return t.elst; }), "Element status of the sets") &&
         o.letters("STTP", letters_of(T, [](const AxSet& t) { return t.type; }), "Set types") &&
         o.ints("STIS", column(T, [](const AxSet& t) { return t.iscn; }), "Set numbers IS") &&
         o.ints("STIE", column(T, [](const AxSet& t) { return t.iecn; }), "Set numbers IE") &&
         o.ints("STSI", column(T, [](const AxSet& t) { return t.isin; }), "Set numbers SI") &&
         o.ints("STEI", column(T, [](const AxSet& t) { return t.iein; }), "Set numbers EI") &&
         o.strs("STTM", column(T, [](const AxSet& t) { return t.stem; }), 6, "Element stems") &&
         o.letters("STPS", letters_of(T, [](const AxSet& t) { return t.postsim; }), "Post-simulation sets");
  }

  // No test for an empty table here: fxrxt1 asks for the subset headers even when there are no
  // subsets, so they must be on the file.
  ok = ok && o.ints("SSLS", column(Q, [](const AxSubset& q) { return q.small; }), "Small sets of the subsets") &&
       o.ints("SSBS", column(Q, [](const AxSubset& q) { return q.big; }), "Big sets of the subsets") &&
       o.ints("SSEF", column(Q, [](const AxSubset& q) { return q.enfn; }), "Files of subsets by elements") &&
       o.strs("SSEH", column(Q, [](const AxSubset& q) { return q.enhd; }), 4, "Headers of subsets by elements") &&
       o.letters("SSPS", letters_of(Q, [](const AxSubset& q) { return q.postsim; }), "Post-simulation subsets");

  if (ok && !F.empty()) {
    ok = o.letters("FLSM", letters_of(F, [](const AxFile& f) { return f.sm; }), "Files used by the program") &&
         o.strs("FLTP", column(F, [](const AxFile& f) { return f.type; }), 3, "File types") &&
         o.letters("FLST", letters_of(F, [](const AxFile& f) { return f.stat; }), "File letters ST") &&
         o.letters("FLFM", letters_of(F, [](const AxFile& f) { return f.form; }), "File forms") &&
         o.strs("FLLN", column(F, [](const AxFile& f) { return f.lname; }), 20, "Logical file names") &&
         o.strs("FLAN", column(F, [](const AxFile& f) { return f.aname; }), 40, "Actual names fixed in the model") &&
         o.strs("FLTO", column(F, [](const AxFile& f) { return f.too; }), 3, "File texts TO") &&
         o.letters("FLSP", letters_of(F, [](const AxFile& f) { return f.spsp; }), "File letters SP");
  }
  // fxrxt1 reads NUMFL + 1 letters here, so flus_extra has to supply the one beyond the files.
  ok = ok && o.letters("FLUS", letters_of(F, [](const AxFile& f) { return f.updated; }) + m.flus_extra,
                       "Files whose data are updated");

  // READ, TRANSFER and WRITE tables from their statements.
  std::vector<int> rdfn, rdag, trf1, trf2, wrfn;
  std::vector<std::string> rdhd, trhd, wrhd;
  std::string rdin, wrvl;
  // Points into m.statements, which does not change during the call.
  std::vector<const AxRwd*> reads;
  // Walking the statements in order makes entry k of each READ table belong to the READ that
  // write_axs numbers k.
  for (const auto& s : S) {
    if (s.kind == "rd") {
      reads.push_back(&s.rwd);
      rdfn.push_back(s.rwd.flno);
      rdin.push_back(s.rwd.rdinit);
      rdhd.push_back(s.rwd.head);
    } else if (s.kind == "wr") {
      wrfn.push_back(s.rwd.flno);
      wrhd.push_back(s.rwd.head);
      wrvl.push_back(s.rwd.isvar ? 'v' : 'c');
    } else if (s.kind == "tr") {
      trf1.push_back(s.tr.from);
      trf2.push_back(s.tr.to);
      trhd.push_back(s.tr.head);
    }
  }
  // RDAG: per READ and argument the set, or minus the fixed element; 0 beyond.
  rdag.assign(reads.size() * 7, 0);
  // Stored column by column, one row per READ and seven columns. With 3 READs, the third argument
  // of the second READ has j 2 and i 1 and goes to index 2 * 3 + 1 = 7.
  for (std::size_t i = 0; i < reads.size(); ++i)
    for (std::size_t j = 0; j < reads[i]->argset.size(); ++j) {
      // ieint is tied to the argument count only for forms 'c' and 'S', so a missing entry counts
      // as 0, no fixed element. A fixed element 4 is stored as -4, which keeps it apart from set
      // number 4.
      const int fixed = j < reads[i]->ieint.size() ? reads[i]->ieint[j] : 0;
      rdag[j * reads.size() + i] = fixed >= 1 ? -fixed : reads[i]->argset[j];
    }
  if (ok && !reads.empty())
    ok = o.ints("RDFN", rdfn, "Files of the READs") &&
         o.matrix("RDAG", rdag, int(reads.size()), 7, "Arguments of the READs") &&
         o.letters("RDIN", rdin, "READ letters IN") && o.strs("RDHD", rdhd, 4, "Headers of the READs");
  if (ok && !trf1.empty())
    ok = o.ints("TRF1", trf1, "Files transferred from") && o.ints("TRF2", trf2, "Files transferred to") &&
         o.strs("TRHD", trhd, 4, "Headers transferred");
  if (ok && !wrfn.empty())
    ok = o.ints("WRFN", wrfn, "Files of the WRITEs") && o.strs("WRHD", wrhd, 4, "Headers of the WRITEs") &&
         o.letters("WRVL", wrvl, "What the WRITEs write");

  const auto& V = m.variables;
  const auto& E = m.equations;
  // fxrxt2 makes the same test of flag and count before it asks for the variable tables; the two
  // conditions have to change together.
  if (ok && m.L[kAxEquations] && !V.empty()) {
    std::vector<int> vstn, csmv;
    std::string cvtp, bvtp;
    for (const auto& v : V) {
      for (int k : v.sets) vstn.push_back(k);
      for (int k : v.csmvc) csmv.push_back(k);
      // Picked by the same letters that ax_counts uses for NCVC and NUMBVC, so the lengths of CVTP
      // and BVTP match the counts on the statement file.
      if (v.stat == 'c') cvtp.push_back(v.tp);
      if (v.stat == 'b') bvtp.push_back(v.tp);
    }
    ok = o.strs("VCNM", column(V, [](const AxVariable& v) { return v.name; }), 15, "Variable names") &&
         o.letters("VCST", letters_of(V, [](const AxVariable& v) { return v.stat; }), "Variable status") &&
         o.ints("VNIN", column(V, [](const AxVariable& v) { return int(v.sets.size()); }),
                "Arguments of each variable") &&
         o.ints("VSTN", vstn, "Argument sets of the variables") &&
         o.letters("VCPG", letters_of(V, [](const AxVariable& v) { return v.pgch; }), "Variable letters PG") &&
         o.strs("VCLB", column(V, [](const AxVariable& v) { return v.label; }), 80, "Variable labels") &&
         o.ints("NCSV", column(V, [](const AxVariable& v) { return int(v.csmvc.size()); }), "Entries in CSMVC") &&
         o.ints("CSMV", csmv, "CSMVC") &&
         o.ints("VCLV", column(V, [](const AxVariable& v) { return v.lev; }), "Variable numbers LV") &&
         o.strs("VCLC", column(V, [](const AxVariable& v) { return v.levc; }), 16, "Variable texts LC") &&
         o.letters("VCTP", letters_of(V, [](const AxVariable& v) { return v.tp; }), "Variable types");
    if (ok && m.L[kAxCondensed])
      ok = o.letters("CVTP", cvtp, "Types of the condensed variables") &&
           o.letters("BVTP", bvtp, "Types of the backsolved variables");
  }
  if (ok && m.L[kAxEquations] && !E.empty()) {
    std::vector<int> estn;
    for (const auto& e : E)
      for (int k : e.sets) estn.push_back(k);
    ok = o.strs("EQNM", column(E, [](const AxEquation& e) { return e.name; }), 20, "Equation names") &&
         o.strs("EQLB", column(E, [](const AxEquation& e) { return e.label; }), 80, "Equation labels") &&
         o.letters("EQST", letters_of(E, [](const AxEquation& e) { return e.stat; }), "Equation status") &&
         o.ints("ENIN", column(E, [](const AxEquation& e) { return int(e.sets.size()); }),
                "Arguments of each equation") &&
         o.ints("ESTN", estn, "Argument sets of the equations") &&
         o.letters("EQPG", letters_of(E, [](const AxEquation& e) { return e.pgch; }), "Equation letters PG");
  }
  // Each complementarity fills one column of the 11-row matrix, so its integers are simply laid
  // end to end.
  std::vector<int> cpin;
  for (const auto& c : m.complementarities)
    for (int v : c.ints) cpin.push_back(v);
  ok = ok && o.matrix("CPIN", cpin, 11, int(m.complementarities.size()), "Complementarity numbers") &&
       o.strs("CPCH", column(m.complementarities, [](const AxComplementarity& c) { return c.text; }), 63,
              "Complementarity texts");

  ok = ok && o.strs("STEL", stel, 12, "Fixed elements of the sets");
  if (ok && !C.empty()) {
    // One letter per coefficient: several checks on the same coefficient still leave a single 'y'.
    std::string csrc(C.size(), 'n');
    for (const auto& r : m.range_checks) csrc[std::size_t(r.csno - 1)] = 'y';
    ok = o.letters("CSRC", csrc, "Coefficients with range checks");
  }
  if (ok && !m.model_text.empty()) {
    // The width is that of the longest line without its trailing blanks, and at least 1, so a text
    // of blank lines still has a valid string length.
    std::size_t w = 1;
    for (const auto& l : m.model_text) w = std::max(w, kr::rtrim(l).size());
    ok = o.strs("FBFL", m.model_text, int(w), "Lines of the FENRO Input file");
  }
  if (!ok) {
    peret(kW);
    return close_unit(unit, "delete", err);
  }
  close_unit(unit, "keep", err);
  // The former echo setting is put back only after the file has been closed and kept.
  if (!iserr(err)) krseha(std::string(kr::rtrim(saved)), err);
  if (iserr(err)) peret(kW);
}

void write_aux_files(const AxModel& m, std::string_view root, std::string& err) {
  std::string created = m.created;
  // A blank creation time is replaced by the present one, taken once, so that both files carry the
  // same text.
  if (kr::rtrim(created).empty()) {
    created.assign(40, ' ');
    krtdc(created, err);
    if (iserr(err)) return peret(kW);
  }
  // Trailing blanks would otherwise stand between the root and the suffix.
  const std::string r(kr::rtrim(root));
  write_axs(m, r + ".axs", created, err);
  if (!iserr(err)) write_axt(m, r + ".axt", created, err);
  if (iserr(err)) peret(kW);
}

}  // namespace run_files
