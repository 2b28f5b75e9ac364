/*
 * Reads the tables of an Auxiliary Table file into the shared stores pvinc1, pvinc5 and pvcomp.
 * fxrxt1 takes the statements, coefficients, sets, subsets, files and the READ, TRANSFER and WRITE
 * tables; fxrxt2 takes the variables, equations and complementarities; rdtpcr fetches a single
 * count. The numbers of entries come from the header counts in fxaxs_t, which must be filled
 * before fxrxt1 or fxrxt2 runs. AxtReader checks the room in a store before reading into it.
 */
#include "run_files/axt_tables.h"

#include <span>
#include <vector>

#include "header_array/ha_get.h"
#include "run_files/ax_checks.h"
#include "run_files/auxfiles.h"
#include "services/errors.h"
#include "services/settings.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace run_files {

using namespace services;

namespace {

// One table-file reading: its unit, its routine name for the traceback and
// the error text. Every reader returns false after an error.
struct AxtReader {
  int unit;
  std::string_view routine;
  std::string& err;
  std::string lname;

  // Adds the routine name to the traceback and returns false, so a reader can report and leave in
  // one statement.
  bool fail() {
    peret(routine);
    return false;
  }
  // The table must hold at least n entries.
  bool room(long n, long size, std::string_view name) {
    if (n <= size) return true;
    incpar(int(n), int(size), name, err);
    return fail();
  }
  // n strings of length len.
  bool strings(std::string_view hdr, int n, int len, std::vector<std::string>& out) {
    // At least one blank entry is given to getcvc even when n is 0; the resize afterwards brings
    // the list back to n.
    out.assign(std::size_t(n > 0 ? n : 1), std::string(std::size_t(len), ' '));
    header_array::getcvc(unit, hdr, out, len, 1, n, len, lname, err);
    if (iserr(err)) return fail();
    out.resize(std::size_t(n));
    return true;
  }
  bool texts(std::string_view hdr, int n, int len, kr::Vec1<std::string>& t) {
    std::vector<std::string> s;
    if (!room(n, t.size(), hdr) || !strings(hdr, n, len, s)) return false;
    for (int i = 1; i <= n; ++i) {
      // An entry that already has a width keeps it, and one that is still empty takes the length
      // on the file.
      const std::size_t w = t(i).size() > 0 ? t(i).size() : std::size_t(len);
      t(i) = kr::pad(s[std::size_t(i - 1)], w);
    }
    return true;
  }
  bool letters(std::string_view hdr, int n, kr::Vec1<char>& t) {
    std::vector<std::string> s;
    if (!room(n, t.size(), hdr) || !strings(hdr, n, 1, s)) return false;
    for (int i = 1; i <= n; ++i) t(i) = s[std::size_t(i - 1)].empty() ? ' ' : s[std::size_t(i - 1)][0];
    return true;
  }
  // n integers (an n x 1 matrix), each within lo..hi.
  bool ints(std::string_view hdr, int n, kr::Vec1<int>& t, long long lo = -2147483647LL,
            long long hi = 2147483647LL) {
    if (!room(n, t.size(), hdr)) return false;
    // Read through a vector of at least one entry: a table of no entries
    // still has its header on the file.
    std::vector<int> v(std::size_t(n > 0 ? n : 1), 0);
    header_array::getisc(unit, hdr, v, int(v.size()), 1, 1, 1, n, 1, lname, err);
    if (iserr(err)) return fail();
    for (int i = 1; i <= n; ++i) {
      t(i) = v[std::size_t(i - 1)];
      // The default lower limit leaves out the most negative int, so a value that passes can be
      // negated. ax_in_range is given the routine name itself, hence no call of fail.
      if (!ax_in_range(routine, hdr, t(i), lo, hi, err)) return false;
    }
    return true;
  }
  // The integers must also add up to the total given on the statement file.
  bool total(std::string_view hdr, int n, const kr::Vec1<int>& t, long long want) {
    // Summed in long long, so that large entries cannot overflow before the comparison. On a
    // mismatch ax_in_range is called with want as both limits, which makes it report the error.
    long long s = 0;
    for (int i = 1; i <= n; ++i) s += t(i);
    return s == want || ax_in_range(routine, hdr, s, want, want, err);
  }
};

// The header-echo setting is switched off while the tables are read and
// restored afterwards (not after a failure).
bool echo_off(std::string& saved, std::string_view routine, std::string& err) {
  saved.assign(5, ' ');
  kreha(saved, err);
  if (!iserr(err)) krseha("off", err);
  if (iserr(err)) peret(routine);
  return !iserr(err);
}

void echo_back(const std::string& saved, std::string_view routine, std::string& err) {
  krseha(std::string(kr::rtrim(saved)), err);
  if (iserr(err)) peret(routine);
}

// Only the two callers "fx" and "pv" are accepted; any other text ends the reading before the file
// is touched.
bool caller_ok(std::string_view caller, std::string_view routine, std::string& err) {
  if (caller == "fx" || caller == "pv") return true;
  seterr(err, "E-Unexpected CALLER");
  krpger(0);
  peretm(routine, err);
  return false;
}

}  // namespace

void rdtpcr(int unit, int& tpcr, std::string& err) {
  std::string saved;
  if (!echo_off(saved, "RDTPCR", err)) return;
  kr::Vec1<int> v(1, 0);
  AxtReader r{unit, "RDTPCR", err, {}};
  if (!r.ints("TPCR", 1, v, 0)) return;
  // The list the count sizes is on this file, a letter each: a larger
  // count is a damaged file, refused before the list is given room.
  const long long bytes = header_array::file_bytes(unit, err);
  // A negative size means the size could not be found, and err is passed on.
  if (bytes < 0) return peretm("RDTPCR", err);
  if (!ax_in_range("RDTPCR", "TPCR", v(1), 0, bytes, err)) return;
  // The caller's variable is changed only after both range checks have passed.
  tpcr = v(1);
  echo_back(saved, "RDTPCR", err);
}

void fxrxt1(int unit, std::string_view caller, std::string& time_text, const fxaxs_t& h, std::string& err) {
  if (!caller_ok(caller, "FXRXT1", err)) return;
  std::string saved;
  if (!echo_off(saved, "FXRXT1", err)) return;
  AxtReader r{unit, "FXRXT1", err, {}};
  tables::pvinc1_t& c = tables::pvinc1;
  tables::pvinc5_t& s = tables::pvinc5;
  std::vector<std::string> tmp;

  if (!r.strings("DTXT", 1, 40, tmp)) return;
  time_text = kr::pad(tmp[0], 40);

  // Statements and their object lists.
  const int ig = h.NUMIG;
  // The counts must be non-negative and add up to NCSRIG before CSRI is read, since the search for
  // READ coefficients below steps through CSRI by them.
  if (!r.texts("IGTP", ig, 2, s.igtp) || !r.ints("NCSR", ig, s.ncsrig, 0) || !r.total("NCSR", ig, s.ncsrig, h.NCSRIG))
    return;
  if (!r.ints("CSRI", h.NCSRIG, s.csrig) || !r.letters("IGPS", ig, s.igpostsim)) return;
  s.NUMIG = ig;

  const int ncs = h.NUMCS;
  const int nst = h.NUMST;
  const int nfl = h.NUMFL;
  if (ncs > 0) {
    if (!r.texts("CSNM", ncs, 12, c.csnam) || !r.ints("CNIN", ncs, c.csnind, 0, 7) ||
        !r.total("CNIN", ncs, c.csnind, h.NCSSTN) || !r.ints("CSTN", h.NCSSTN, c.csstn, 1, nst))
      return;
    if (!r.room(ncs, c.csstnp.size(), "CSSTNP")) return;
    c.csstnp(1) = 1;
    // Start positions are running sums: argument counts 2, 0 and 3 give 1, 3 and 3. A coefficient
    // without arguments shares the position of the next one.
    for (int i = 2; i <= ncs; ++i) c.csstnp(i) = c.csstnp(i - 1) + c.csnind(i - 1);
    // cstp serves as a scratch list for the CSOW letters, which become 1 or 0 in csow. The real
    // CSTP letters overwrite it further down, so CSTP must be read after this loop.
    if (!r.letters("CSOW", ncs, c.cstp) || !r.room(ncs, c.csow.size(), "CSOW")) return;
    for (int i = 1; i <= ncs; ++i) {
      if (c.cstp(i) == 'y') {
        c.csow(i) = 1;
      } else if (c.cstp(i) == 'n') {
        c.csow(i) = 0;
      } else {
        seterr(err, "E-Unexpected CSOW");
        krpger(0);
        return peretm("FXRXT1", err);
      }
    }
    if (!r.letters("CSSM", ncs, c.cssmch) || !r.letters("CSTP", ncs, c.cstp) || !r.letters("CSAS", ncs, c.csas) ||
        !r.letters("CSNU", ncs, c.csnud) || !r.ints("CSMD", ncs, c.csmpdm) || !r.ints("CSMC", ncs, c.csmpcd) ||
        !r.letters("CSIU", ncs, c.csiufm) || !r.ints("CSDI", ncs, c.csdif) || !r.texts("CSLB", ncs, 80, c.cslb) ||
        !r.ints("CSRP", ncs, c.csvrp, 0))
      return;
    kr::Vec1<int> one(1, 0);
    if (!r.ints("TPCR", 1, one, 0)) return;
    c.TPCR = one(1);
    // CSRP can only be checked against its upper limit once TPCR is known. A position of 0 is
    // allowed for a coefficient with no entry.
    for (int i = 1; i <= ncs; ++i)
      if (!ax_in_range("FXRXT1", "CSRP", c.csvrp(i), 0, c.TPCR, err)) return;
    if (!r.letters("CSRT", c.TPCR, c.csvrst)) return;
    if (!r.ints("NUCS", 1, one, 0)) return;
    c.NUCS = one(1);
    if (!r.letters("CSPI", ncs, c.cspostsim)) return;
  }
  // Set once the tables are in, and also when there are none, so a count from an earlier reading
  // does not remain.
  c.NUMCS = ncs;

  if (nst > 0) {
    if (!r.texts("STNM", nst, 12, s.stnm) || !r.ints("SZUB", nst, s.szub, 0) || !r.ints("ELAD", nst, s.elad) ||
        !r.texts("STLB", nst, 80, s.stlb) || !r.texts("STEH", nst, 4, s.stelhd) ||
        !r.ints("STEF", nst, s.stelfn, 0, nfl) || !r.letters("ELST", nst, s.stelst) ||
        !r.letters("STTP", nst, s.sttp) || !r.ints("STIS", nst, s.stiscn) || !r.ints("STIE", nst, s.stiecn) ||
        !r.ints("STSI", nst, s.stisin) || !r.ints("STEI", nst, s.stiein) || !r.texts("STTM", nst, 6, s.stistm) ||
        !r.letters("STPS", nst, s.stpostsim))
      return;
  }
  s.NUMST = nst;

  const int nss = h.NUMSS;
  if (!r.ints("SSLS", nss, s.ssltsn, 1, nst) || !r.ints("SSBS", nss, s.ssbgsn, 1, nst) ||
      !r.ints("SSEF", nss, s.ssenfn, 0, nfl) || !r.texts("SSEH", nss, 4, s.ssenhd) ||
      !r.letters("SSPS", nss, s.sspostsim))
    return;
  s.NUMSS = nss;

  if (nfl > 0) {
    // flstat is borrowed here for the FLSM letters, in the same way as cstp above, until FLST is
    // read into it.
    if (!r.letters("FLSM", nfl, s.flstat) || !r.room(nfl, s.flsm.size(), "FLSM")) return;
    for (int i = 1; i <= nfl; ++i) s.flsm(i) = s.flstat(i) == 'y' ? 1 : 0;
    if (!r.texts("FLTP", nfl, 3, s.fltyp) || !r.letters("FLST", nfl, s.flstat) || !r.letters("FLFM", nfl, s.flfm) ||
        !r.texts("FLLN", nfl, 20, s.fllnam) || !r.texts("FLAN", nfl, 40, s.flanam) ||
        !r.texts("FLTO", nfl, 3, s.fltoo) || !r.letters("FLSP", nfl, s.flspsp))
      return;
  }
  // One letter more than there are files, and read even when there are none.
  if (!r.letters("FLUS", nfl + 1, s.fludst)) return;

  const int nrd = h.NUMRD;
  if (nrd > 0) {
    if (!r.ints("RDFN", nrd, c.rdfln, -1, nfl) || !r.room(nrd, c.rdarg.extent(1), "RDAG")) return;
    std::span<int> m(c.rdarg.data(), std::size_t(c.rdarg.size()));
    // Read straight into the store, so getimc needs its full extents beside the nrd by 7 that are
    // wanted.
    header_array::getimc(unit, "RDAG", m, int(c.rdarg.extent(1)), int(c.rdarg.extent(2)), nrd, 7, r.lname, err);
    if (iserr(err)) return peret("FXRXT1");
    // Only the upper limit matters: a negative entry is a fixed element, and 0 fills the places
    // beyond the last argument.
    for (int i = 1; i <= nrd; ++i)
      for (int j = 1; j <= 7; ++j)
        if (!ax_in_range("FXRXT1", "RDAG", c.rdarg(i, j), -2147483647LL, nst, err)) return;
    if (!r.letters("RDIN", nrd, c.rdinit) || !r.texts("RDHD", nrd, 4, c.rdhd)) return;
    // The coefficient of the k-th READ is the first object of its statement.
    if (!r.room(nrd, c.rdcsn.size(), "RDCSN")) return;
    int k = 0;
    long pos = 0;
    for (int i = 1; i <= ig; ++i) {
      // Only the first two characters are compared, because the entries of igtp may be wider than
      // that.
      if (s.igtp(i).substr(0, 2) == "rd") {
        ++k;
        // Tested before rdcsn(k) is written, so more READ statements than NUMRD cannot run past
        // the checked room.
        if (k > nrd) return bad_ax_value("FXRXT1", "number of READs", k, err);
        if (s.ncsrig(i) < 1) return bad_ax_value("FXRXT1", "NCSR", s.ncsrig(i), err);
        if (!ax_in_range("FXRXT1", "RDCSN", s.csrig(pos + 1), 1, ncs, err)) return;
        c.rdcsn(k) = s.csrig(pos + 1);
      }
      // pos counts the objects of the statements passed so far. With object counts 2, 1 and 3 the
      // third statement starts at pos 3, and its first object is csrig(4).
      pos += s.ncsrig(i);
    }
    if (k != nrd) return bad_ax_value("FXRXT1", "number of READs", k, err);
  }
  c.NUMRD = nrd;

  const int ntr = h.NUMTR;
  if (ntr > 0) {
    // The target file may be negative, so its range is taken on both sides of 0.
    if (!r.ints("TRF1", ntr, s.trfln1, 1, nfl) || !r.ints("TRF2", ntr, s.trfln2, -nfl, nfl) ||
        !r.texts("TRHD", ntr, 4, s.trhd))
      return;
  }
  s.NUMTR = ntr;

  const int nwr = h.NUMWR;
  if (nwr > 0) {
    if (!r.ints("WRFN", nwr, s.wrfln, -1, nfl) || !r.texts("WRHD", nwr, 4, s.wrhd) ||
        !r.letters("WRVL", nwr, s.wrvltp))
      return;
  }
  s.NUMWR = nwr;

  echo_back(saved, "FXRXT1", err);
}

void fxrxt2(int unit, std::string_view caller, const fxaxs_t& h, std::string& err) {
  if (!caller_ok(caller, "FXRXT2", err)) return;
  std::string saved;
  if (!echo_off(saved, "FXRXT2", err)) return;
  AxtReader r{unit, "FXRXT2", err, {}};
  tables::pvinc1_t& c = tables::pvinc1;
  const int nst = h.NUMST;

  const int nvc = h.NUMVC;
  // The tables are on the file only when the flag is set, whatever NUMVC says; write_axt makes the
  // same test.
  if (h.L[kAxEquations] && nvc > 0) {
    if (!r.texts("VCNM", nvc, 15, c.vcnam) || !r.letters("VCST", nvc, c.vcstat) ||
        !r.ints("VNIN", nvc, c.vcnind, 0, 7) || !r.total("VNIN", nvc, c.vcnind, h.NVCSTN) ||
        !r.room(nvc, c.vcstnp.size(), "VCSTNP"))
      return;
    c.vcstnp(1) = 1;
    for (int i = 2; i <= nvc; ++i) c.vcstnp(i) = c.vcstnp(i - 1) + c.vcnind(i - 1);
    if (!r.ints("VSTN", h.NVCSTN, c.vcstn, 1, nst) || !r.letters("VCPG", nvc, c.vcpgch) ||
        !r.texts("VCLB", nvc, 80, c.vclb) || !r.ints("NCSV", nvc, c.ncsmvc, 0) ||
        !r.total("NCSV", nvc, c.ncsmvc, h.NCSMVC) || !r.ints("CSMV", h.NCSMVC, c.csmvc) ||
        !r.ints("VCLV", nvc, c.vclev) || !r.texts("VCLC", nvc, 16, c.vclevc) || !r.letters("VCTP", nvc, c.vctp))
      return;
    // These two lists cover only the variables counted in NCVC and NUMBVC, not all of them.
    if (h.L[kAxCondensed] && (!r.letters("CVTP", h.NCVC, c.cvctp) || !r.letters("BVTP", h.NUMBVC, c.bvctp))) return;
  }

  const int neq = h.NUMEQ;
  if (h.L[kAxEquations] && neq > 0) {
    if (!r.texts("EQNM", neq, 20, c.eqnam) || !r.texts("EQLB", neq, 80, c.eqlb) ||
        !r.letters("EQST", neq, c.eqstat) || !r.ints("ENIN", neq, c.eqnind, 0, 7) ||
        !r.total("ENIN", neq, c.eqnind, h.NEQSTN) || !r.room(neq, c.eqstnp.size(), "EQSTNP"))
      return;
    c.eqstnp(1) = 1;
    for (int i = 2; i <= neq; ++i) c.eqstnp(i) = c.eqstnp(i - 1) + c.eqnind(i - 1);
    if (!r.ints("ESTN", h.NEQSTN, c.eqstn, 1, nst) || !r.letters("EQPG", neq, c.eqpgch)) return;
  }

  tables::pvcomp_t& p = tables::pvcomp;
  const int ncp = h.NUMCP;
  if (!r.room(ncp, p.cpint.extent(2), "CPIN") || !r.room(11, p.cpint.extent(1), "CPIN")) return;
  // At least one column is kept, so the buffer is not empty when there are no complementarities;
  // the header is read in that case too.
  std::vector<int> cp(11 * std::size_t(ncp > 0 ? ncp : 1), 0);
  header_array::getimc(unit, "CPIN", cp, 11, ncp > 0 ? ncp : 1, 11, ncp, r.lname, err);
  if (iserr(err)) return peret("FXRXT2");
  // The buffer is filled column by column, 11 to a column: row 2 of column 3 is at index 2 * 11 +
  // 1 = 23.
  for (int j = 1; j <= ncp; ++j)
    for (int i = 1; i <= 11; ++i) p.cpint(i, j) = cp[std::size_t(j - 1) * 11 + std::size_t(i - 1)];
  if (!r.texts("CPCH", ncp, 63, p.cpchar)) return;

  echo_back(saved, "FXRXT2", err);
}

}  // namespace run_files
