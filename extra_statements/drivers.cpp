#include "extra_statements/drivers.h"

#include <climits>
#include <vector>

#include "extra_statements/filestmt.h"
#include "extra_statements/setrecord.h"
#include "extra_statements/setstmt.h"
#include "extra_statements/subsetrecord.h"
#include "extra_statements/subsetstmt.h"
#include "extra_statements/transferstmt.h"
#include "extra_statements/writerecord.h"
#include "extra_statements/writestmt.h"
#include "services/errors.h"
#include "services/message.h"
#include "tables/pvinc1.h"
#include "tables/stores.h"
#include "tables/pvinc5.h"

namespace extra_statements {

using services::iserr;
using services::peret;

namespace {

// Whether the driver stops after its checker. A statement the text ended
// inside has been reported by the checker (it is no longer valid): the pass
// goes on and stops at its end; otherwise the checker and its driver
// disagree, an internal error. A statement with errors gets no entries or
// records; nor does the driver fill entries or write records for any
// statement after an error in an earlier one, since the run stops at the end
// of the pass. (The SET checker enters no set once the pass has errors, so a
// later statement that names such a set is refused as naming an unknown set;
// the FILE and SUBSET checkers still enter a file or relation that is right.)
bool stops(int eot, std::string_view text, std::string_view name, std::string& err) {
  if (eot != 0 && fbsdl.valid) {
    xs_internal(err, text, name);
    return true;
  }
  return eot != 0 || !fbsdl.valid || !pflgl.noerr;
}

// Appends the coefficients to the csrig list as the entries of statement
// entry own (the entries before it own the list up to there).
void attach_coefficients(int own, const std::vector<int>& coefs, std::string_view name, std::string& err) {
  auto& t = tables::pvinc5;
  long long pos = 1;
  for (int k = 1; k < own; ++k) pos += t.ncsrig(k);
  const long long last = pos + (long long)coefs.size() - 1;
  if (!coefs.empty()) {
    services::incpar(int(last > INT_MAX ? INT_MAX : last), std::min(t.DCSRIG, int(t.csrig.size())), "DCSRIG", err);
    if (iserr(err)) return peret(name);
  }
  for (int c : coefs) t.csrig(int(pos++)) = c;
  t.ncsrig(own) = int(coefs.size());
}

// Entries own to NUMIG: no coefficients of their own, and the Postsim letter.
void mark_entries(int own, char postsim) {
  auto& t = tables::pvinc5;
  for (int k = own; k <= t.NUMIG; ++k) {
    t.ncsrig(k) = 0;
    t.igpostsim(k) = postsim;
  }
}

// The subset-map start of relation NUMSS + 1: after the map of relation
// NUMSS, which has one entry per element of its small set.
void next_map_start() {
  auto& t = tables::pvinc5;
  const int q = t.NUMSS;
  if (q < 1 || q + 1 > t.ssmpst.size()) return;
  const int s = t.ssltsn(q);
  const int size = s >= 1 && s <= t.NUMST ? std::max(0, t.szub(s)) : 0;
  t.ssmpst(q + 1) = t.ssmpst(q) + size;
}

void set_record(ExsFile& exs, int k, const SetStatement& st, std::string& err) {
  const auto& t = tables::pvinc5;
  fbcdst(exs.unit, k, fbsdc2.block, t.stnm, t.szub, t.stelst, t.sttp, st, false, err);
}

void subset_record(ExsFile& exs, const SubsetRecord& r, std::string& err) {
  fbcdss(exs.unit, r, fbsdc2.block, false, err);
}

// The coefficient table as the SET checker reads it. The tables hold no
// parameter flag: no coefficient is taken as "not a parameter".
struct Coefficients {
  kr::Vec1<int> notparam;
  CoefTable table;
  Coefficients() {
    const auto& c = tables::pvinc1;
    notparam = kr::Vec1<int>(std::max(1, int(c.csnam.size())), 0);
    table = CoefTable{int(c.csnam.size()), c.NUMCS, &c.csnam, &c.csnind, &c.cstp, &notparam, &c.csow, &c.csstn};
  }
};

// The values of a coefficient that defines the new set: none is a semantic
// error, only some a warning.
void check_values(int coef, int setno, std::string& err) {
  const auto& c = tables::pvinc1;
  const auto& t = tables::pvinc5;
  if (coef < 1 || coef > c.NUMCS) return xs_internal(err, "E-Unexpected coefficient number", "FXPEST");
  const char as = c.csas(coef);
  // Any letter but "n" (none) and "s" (some) means all values.
  if (as != 'n' && as != 's') return;
  xsmsg("\\n Coefficient '%t' used in \"extra\" statement", " to define set '%t'.", "\\x", kr::rtrim(c.csnam(coef)),
        kr::rtrim(t.stnm(setno)), "", 0, 0, err);
  if (iserr(err)) return peret("FXPEST");
  if (as == 'n') {
    xsmsg1("\\%\\% Semantic problem. No values have been %s", "assigned to this coefficient.", 0, err);
    if (iserr(err)) return peret("FXPEST");
    fbsdl.valid = false;
    pflgl.noerr = false;
    return;
  }
  xsmsg1("\\%\\%WARNING Only some values have been %s", "assigned to this coefficient.", 0, err);
  if (iserr(err)) return peret("FXPEST");
  int one = 1;
  services::krwrn("in", one);
  err = "W-Only some values assigned to coefficient in \"extra\" set statement";
}

}  // namespace

void fxpefl(const RepCtx& ctx, std::string& err) {
  int eot = 0, fileno = 0;
  std::string info;
  fbsfl(eot, fileno, info, ctx, err);
  if (iserr(err)) return peret("FXPEFL");
  if (stops(eot, "E-EOF error", "FXPEFL", err)) return;
  auto& t = tables::pvinc5;
  if (fileno < 1 || fileno > t.NUMFL) return xs_internal(err, "E-Unexpected file number", "FXPEFL");
  t.flsm(fileno) = 1;
  t.fludst(fileno) = 'n';
}

void fxpest(ExsFile& exs, const RepCtx& ctx, std::string& err) {
  auto& t = tables::pvinc5;
  const auto& p1 = tables::pvinc1;
  const int own = t.NUMIG;
  int eot = 0;
  SetStatement st;
  SetFound found;
  const Coefficients coefs;
  const VarTable vars{int(p1.vcnam.size()), p1.NUMVC, &p1.vcnam, &p1.vcnind, &p1.vcstn};
  const FileTable files{t.MMNFL, t.NUMFL, &t.fllnam, &t.fltyp, &t.flfm};
  fbsst(eot, st, found, coefs.table, vars, files, INT_MAX - 1, ctx, err);
  if (iserr(err)) return peret("FXPEST");
  if (stops(eot, "E-EOF error", "FXPEST", err)) return;
  const int k = found.setno;
  if (k < 1 || k > t.NUMST) return xs_internal(err, "E-Unexpected set number", "FXPEST");

  // The coefficients that define the set: its size, or its intertemporal
  // start and end.
  const bool inter = t.stelst(k) == 'i';
  std::vector<int> defining;
  for (int c : {st.sizecoef, inter ? st.code1 : 0, inter ? st.code2 : 0})
    if (c > 0) defining.push_back(c);
  for (int c : defining) {
    check_values(c, k, err);
    if (iserr(err)) return;
  }
  if (!fbsdl.valid) return;

  mark_entries(own, fbsdc2.block);
  std::vector<int> attached;
  if (t.sttp(k) == 'n') {
    if (st.sizecoef > 0) attached.push_back(st.sizecoef);
  } else if (t.sttp(k) == 'i') {
    if (inter && st.code1 > 0) attached.push_back(st.code1);
    if (inter && st.code2 > 0) attached.push_back(st.code2);
  } else {
    return xs_internal(err, "E-Unexpected STTP", "FXPEST");
  }
  attach_coefficients(own, attached, "FXPEST", err);
  if (iserr(err)) return;

  set_record(exs, k, st, err);
  if (iserr(err)) return peret("FXPEST");
  exs.has_records = true;
  int relations = 0;
  if (found.op == 'c') relations = 1;
  if (found.op == 'u' || found.op == 'i') relations = 2;
  if (relations == 0) return;
  if (t.NUMSS - nssbfi.nss < relations) return xs_internal(err, "E-Unexpected NUMSS", "FXPEST");
  next_map_start();
  for (int q = t.NUMSS - relations + 1; q <= t.NUMSS; ++q) {
    SubsetRecord r;
    r.q = q;
    r.kind = found.op == 'c' ? found.reltype : 'e';
    r.ops = {st.code1, st.code2, st.op1, st.op2};
    subset_record(exs, r, err);
    if (iserr(err)) return peret("FXPEST");
  }
}

void fxpess(ExsFile& exs, const RepCtx& ctx, std::string& err) {
  int eot = 0;
  SubsetFound found;
  fbsss(eot, found, ctx, err);
  if (iserr(err)) return peret("FXPESS");
  if (stops(eot, "E-EOF error", "FXPESS", err)) return;
  auto& t = tables::pvinc5;
  const int q = found.relno;
  if (q < 1 || q > t.NUMSS) return xs_internal(err, "E-Unexpected subset number", "FXPESS");
  next_map_start();
  t.ssenfn(q) = found.kind == 'n' ? found.fileno : 0;
  t.ssenhd(q) = found.kind == 'n' ? kr::pad(found.header, 4) : std::string(4, ' ');
  SubsetRecord r;
  r.q = q;
  r.kind = found.kind;
  r.fileno = found.fileno;
  r.header = found.header;
  subset_record(exs, r, err);
  if (iserr(err)) return peret("FXPESS");
  exs.has_records = true;
}

void fxpe3t(std::string_view caller, std::string_view kind, ExsFile& exs, WriteScratch& w, const RepCtx& ctx,
            std::string& err) {
  constexpr std::string_view kName = "FXPE3T";
  if (caller != "fx" && caller != "pv") return xs_internal(err, "E-unexpected caller", kName);
  if (kind != "wr" && kind != "ds") return xs_internal(err, "E-Unexpected IGTYPE", kName);
  if (!ctx.cmf) return xs_internal(err, "E-Expect EXTRAS true", kName);
  auto& t = tables::pvinc5;
  if (kind == "wr") {
    services::incpar(t.NUMWR + 1, t.MMNWR, "MMNWR", err);
    if (iserr(err)) return peret(kName);
  }
  const int own = t.NUMIG;
  const int sets_before = t.NUMST;
  int eoi = 0;
  RwdResult r;
  w.active.count = 0;
  w.tl.count = 0;
  fbsrwd(kind, eoi, ctx, w.indices, w.active, w.tl, w.ndisp, r, err);
  if (iserr(err)) return peret(kName);
  if (stops(eoi, "E-EOF encountered", kName, err)) return;

  // What the write writes, for the plan of each pass: "c" a coefficient
  // (then needed), "v" anything else.
  if (kind == "wr") {
    if (r.number < 1 || r.number > t.NUMWR) return xs_internal(err, "E-Unexpected write number", kName);
    t.wrvltp(r.number) = r.objkind == 'c' && r.objno > 0 ? 'c' : 'v';
  }
  mark_entries(own, r.postsim == 'y' ? 'y' : fbsdc2.block);
  attach_coefficients(own, {r.objno}, kName, err);
  if (iserr(err)) return;

  // The singleton sets and relations the statement implies, in the order
  // their entries were added.
  int next_set = sets_before, next_ss = nssbfi.nss, written = 0;
  for (int k = own + 1; k <= t.NUMIG; ++k) {
    if (t.igtp(k) == "st") {
      if (++next_set > t.NUMST) return xs_internal(err, "E-Unexpected NUMST", kName);
      SetStatement st;
      st.sizeletter = 'f';
      set_record(exs, next_set, st, err);
    } else if (t.igtp(k) == "ss") {
      if (++next_ss > t.NUMSS) return xs_internal(err, "E-expect NUMSS=KSS here", kName);
      next_map_start();
      SubsetRecord sr;
      sr.q = next_ss;
      subset_record(exs, sr, err);
      ++written;
    } else {
      return xs_internal(err, "E - Unexpected IGTP", kName);
    }
    if (iserr(err)) return peret(kName);
  }
  if (t.NUMIG > own && written != t.NUMSS - nssbfi.nss) return xs_internal(err, "E-expect NUMSS=KSS here", kName);
  fbcd3t(own, exs.unit, kind, r.first, r.postsim, r.label, w.tl, err);
  if (iserr(err)) return peret(kName);
  exs.has_records = true;
}

void fxpetr(ExsFile& exs, const RepCtx& ctx, std::string& err) {
  int eot = 0, trno = 0;
  fbstr(eot, trno, ctx, err);
  if (iserr(err)) return peret("FXPETR");
  if (stops(eot, "E-EOF error", "FXPETR", err)) return;
  const auto& t = tables::pvinc5;
  if (trno < 1 || trno > t.NUMTR) return xs_internal(err, "E-Unexpected transfer number", "FXPETR");
  const int src = t.trfln1(trno);
  if (t.trfln2(trno) == -src && src >= 1 && src <= t.NUMFL && t.fludst(src) != 'y') {
    xsmsg("\\%\\% Semantic problem. Nothing on file '%t' is being",
          "\\n   updated, so updated version of this file is %s.",
          "\\n  Hence transferring to updated version is not allowed.", kr::rtrim(t.fllnam(src)), " ", "", 0, 0, err);
    if (iserr(err)) return peret("FXPETR");
    fbsdl.valid = false;
    pflgl.noerr = false;
    return;
  }
  fbcdtr(exs.unit, trno, false, err);
  if (iserr(err)) return peret("FXPETR");
  exs.has_records = true;
}

}  // namespace extra_statements
