// The READ, WRITE and DISPLAY executor: for each statement, its records,
// whether it acts in this pass, the staging of the values through the
// coefficient stores, the file, unit and form of the transfer, the location
// of the values, the transfer itself (rwdread.cpp, rwdwrite.cpp) and, for a
// READ of a generated program, the copy back into the coefficient.
#include "engine/rwdexec.h"

#include <climits>
#include <cstdio>
#include <cstdint>
#include <span>

#include "engine/rwdwork.h"
#include "engine/storage.h"
#include "header_array/work_arrays.h"
#include "run_files/filenames.h"
#include "run_files/nondata.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"
#include "tables/fxincp.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace engine {

namespace rwd {

using services::iserr;

bool internal(std::string_view text, std::string& err) {
  services::internal_error(text, kName, err);
  return false;
}

bool plain(std::string_view text, std::string& err) {
  services::seterr(err, text);
  services::peretm(kName, err);
  return false;
}

bool passed(std::string& err) {
  if (!iserr(err)) return true;
  services::peret(kName);
  return false;
}

std::span<float> rwork() {
  kr::Vec1<float>& v = header_array::krrwk.rwork;
  return {v.data(), std::size_t(v.size())};
}

std::span<int> iwork() {
  kr::Vec1<int>& v = header_array::kriwk.iwork;
  return {v.data(), std::size_t(v.size())};
}

header_array::Dims7 at_least_one(const header_array::Dims7& d) {
  header_array::Dims7 e = d;
  for (int& x : e) x = x > 1 ? x : 1;
  return e;
}

text_output::TextLabels text_labels(const Work& w) {
  const tables::pvinc5_t& s = tables::pvinc5;
  text_output::TextLabels tl;
  tl.coef = std::string(kr::rtrim(w.sname));
  // The sets the statement's indices run over (a subset for a part over
  // one) and its fixed elements, as the values are shaped.
  for (int i = 0; i < w.s.nind; ++i) {
    tl.aset[std::size_t(i + 1)] = w.a.stset[std::size_t(i)];
    tl.aelem[std::size_t(i + 1)] = w.a.fixed[std::size_t(i)];
  }
  tl.sets.stnm = std::span<const std::string>(s.stnm.data(), std::size_t(s.stnm.size()));
  tl.sets.stelst = std::string_view(s.stelst.data(), std::size_t(s.stelst.size()));
  tl.sets.elad = std::span<const int>(s.elad.data(), std::size_t(s.elad.size()));
  tl.sets.stel = std::span<const std::string>(tables::pvinc3.stel.data(), std::size_t(tables::pvinc3.stel.size()));
  return tl;
}

std::string four_digits(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d", n);
  return b;
}

std::int64_t product(const header_array::Dims7& d) {
  std::int64_t p = 1;
  for (int x : d) p *= x < 1 ? 1 : x;
  return p;
}

bool describe_args(Work& w, std::string& err) {
  const Statement& s = w.s;
  const tables::pvinc5_t& t = tables::pvinc5;
  Args a;
  for (int i = 0; i < s.nind; ++i) {
    const std::size_t k = std::size_t(i);
    const int size = t.ssz(s.argset[k]);
    const int sub = t.ssz(s.ssarg[k]);
    if (size < 0 || sub < 0) return internal("E-Unexpected SSZ", err);
    a.ext[k] = size > 1 ? size : 1;
    a.full[k] = size;
    a.count[k] = size;
    a.stset[k] = s.ssarg[k];
    a.nmap[k] = s.nssmap[k];
    if (s.actp != 's' && s.ieint[k] >= 1) {
      if (s.ieint[k] > size) return internal("E-Unexpected IEINT", err);
      a.lower[k] = s.ieint[k];
      a.count[k] = 1;
      a.fixed[k] = s.ieint[k];
    } else if (s.actp == 'S') {
      a.count[k] = sub;
    }
  }
  w.a = a;
  return true;
}

}  // namespace rwd

namespace {

using namespace rwd;
using services::iserr;

bool postsim_pass() {
  const tables::fxpostsim1_t& p = tables::fxpostsim1;
  return p.pass1 || p.pass2 || p.pass3;
}

int file_rows() {
  const tables::pvinc5_t& t = tables::pvinc5;
  return t.afn.size() == 0 ? 0 : int(t.afn.extent(1));
}

bool ordinary_coefficient(const Work& w) {
  return !w.variable && w.s.csno > 0 && tables::pvinc1.cspostsim(w.s.csno) == 'n';
}

// Whether the statement acts in this pass.
bool acts(const Work& w) {
  const Statement& s = w.s;
  const RwdPass& p = w.pass;
  const bool prelim = tables::fxprei.prelim;
  const tables::fxpostsim1_t& ps = tables::fxpostsim1;
  const char doig = tables::pvinc5.doig(s.stno);
  bool act = false;
  if (w.rd) {
    if (prelim)
      act = s.firstact == 'y';
    else if (postsim_pass())
      act = doig == 'y';
    else
      act = (s.rd1st == 'y' || p.fstpas) && !(s.firstact != 'y' && p.pass == 1 && p.subint == 1);
    if (doig == 'n') act = false;
  } else if (w.ds) {
    act = doig == 'y';
  } else if (s.updmod) {
    act = ordinary_coefficient(w) && p.upwrit;
  } else if (s.cstp == 'S') {
    act = (p.attempt == 1 && p.fstpas) || ps.pass3;
  } else {
    act = doig == 'y';
  }
  if ((w.wr || w.ds) && (prelim || ps.pass1 || ps.pass2))
    act = w.wr && s.flno == -1 && (prelim || ps.pass2) && doig == 'y';
  return act;
}

std::span<float> whole(kr::Vec1<float>& v) { return {v.data(), std::size_t(v.size())}; }
std::span<int> whole(kr::Vec1<int>& v) { return {v.data(), std::size_t(v.size())}; }

bool save_updated(int csno, int size, std::string& err) {
  tables::allucm('?', size > 1 ? size : 1, err);
  if (!passed(err)) return false;
  const tables::pvinc5_t& t = tables::pvinc5;
  ssctu(t.NUMST, t.ssz, csno, whole(tables::pvinc7.ucmem), err);
  return passed(err);
}

bool copy_out(int csno, std::string& err) {
  const tables::pvinc5_t& t = tables::pvinc5;
  ssctri(t.NUMST, t.ssz, csno, whole(tables::pvinc4.rcmem), whole(tables::pvinc4.icmem), err);
  return passed(err);
}

// Whether a READ of this pass restores its values from the updated-value
// store instead of a file.
bool restoring(const Work& w) { return !postsim_pass() && !w.pass.fstpas && w.rd && !tables::fxprei.prelim; }

// A READ, WRITE or DISPLAY of the whole values of an ordinary real
// coefficient that the program keeps laid out as the real store would hold
// them works on the coefficient in place: the copy out to the store before,
// the copy back after a READ, and the store's room for it are not needed.
std::span<float> in_place(const Work& w, int size) {
  const Statement& s = w.s;
  if (s.csno <= 0 || s.cstp != 'r' || s.updmod || s.csow || !ordinary_coefficient(w) || restoring(w)) return {};
  if (engine::fxstor.where == nullptr || size < 1) return {};
  const std::span<float> c = engine::fxstor.where(tables::pvinc5.ssz, s.csno);
  return std::int64_t(c.size()) == size ? c : std::span<float>{};
}

// The stores of a generated program hold the object's values from
// position 1 (and the updated-value store its saved values).
bool prepare_fx(Work& w, std::string& err) {
  const Statement& s = w.s;
  const tables::fxpostsim1_t& ps = tables::fxpostsim1;
  const bool prelim = tables::fxprei.prelim;
  if (s.updmod && !w.wr) return internal("E-Expect wr or wm in UPDMOD", err);
  if (s.csno > 0) {
    int size = 0;
    tables::fxcvsiz(w.variable ? "vc" : "cs", s.csno, size, err);
    if (!passed(err)) return false;
    w.objsize = size;
    w.in_place = in_place(w, size);
    const int room = size > 1 ? size : 1;
    if (s.cstp == 'r' && w.in_place.empty()) tables::allrcm('?', room, err);
    if (s.cstp == 'i') tables::allicm('?', room, err);
    if (!passed(err)) return false;
    if (!s.updmod) {
      if (w.wr || w.ds || (w.rd && s.actp != 's')) {
        if (w.variable) {
          if (ps.pass3) {
            const kr::Vec1<float>& sim = tables::simres0.simres;
            const int at = tables::pvinc1.vcwkst(s.csno);
            if (size > 0 && (at < 1 || std::int64_t(at) + size - 1 > sim.size() || size > tables::pvinc4.rcmem.size()))
              return internal("E-Unexpected VCWKST", err);
            for (int k = 0; k < size; ++k) tables::pvinc4.rcmem(k + 1) = sim(at + k);
          }
        } else if (w.in_place.empty() && (tables::pvinc1.cspostsim(s.csno) != 'y' || ps.pass2 || ps.pass3)) {
          if (!copy_out(s.csno, err)) return false;
        }
      }
      if (w.rd && s.rd1st == 'y' && ordinary_coefficient(w) && !w.pass.fstpas && !prelim && !ps.pass2 && !ps.pass3 &&
          !save_updated(s.csno, size, err))
        return false;
    } else if (ordinary_coefficient(w)) {
      if (s.rd1st == 'y' ? !save_updated(s.csno, size, err) : !copy_out(s.csno, err)) return false;
    }
  }
  if (!tables::pvinc7.allocated) {
    tables::allucm('?', 1, err);
    if (!passed(err)) return false;
  }
  return true;
}


// Whether the transfer of the statement goes through a work array the size
// of the object: every transfer through subset maps; a READ of reals from a
// text file or the terminal (the text reader takes the array's room); a
// WRITE of reals to a text file (the text writer takes the array's room).
// A READ of reals from a Header Array file needs one only when the file
// holds the array in another shape, known once its descriptor is read: it
// starts with one element and asks for the whole size then (read_ha_real).
// The others move the values between the file and the location directly and
// get a work array of one element.
bool uses_work(const Work& w) {
  const Statement& s = w.s;
  if (s.actp == 'S') return true;
  if (s.cstp != 'r') return false;
  if (w.rd) return !restoring(w) && s.form != 'h' && !w.pass.later;
  const bool to_ha = s.form == 'h' || s.updmod;
  return w.wr && !to_ha && s.form != 'g';
}

// The element count and the work arrays.
bool element_count(Work& w, std::string& err) {
  const Statement& s = w.s;
  std::int64_t n = 1;
  for (int i = 0; i < s.nind; ++i) {
    const int z = tables::pvinc5.ssz(s.argset[std::size_t(i)]);
    if (z < 0) return internal("E-Unexpected SSZ", err);
    n *= z;
    if (n > INT_MAX) return plain("E-Array size exceeds the largest integer", err);
  }
  w.nelem = n;
  const int room = n > 1 && uses_work(w) ? int(n) : 1;
  if (s.cstp == 'r' || s.cstp == 'i') {
    header_array::krarw(s.cstp == 'r' ? room : 1, err);
    if (!passed(err)) return false;
    w.work_real = true;
    header_array::kraiw(s.cstp == 'i' ? room : 1, err);
    if (!passed(err)) return false;
    w.work_int = true;
  }
  return true;
}

void free_work(Work& w, std::string& err) {
  // After an error the arrays are released quietly, keeping the first error.
  std::string quiet;
  std::string& e = iserr(err) ? quiet : err;
  if (w.work_real) header_array::krdrw(e);
  if (w.work_int && !iserr(e)) header_array::krdiw(e);
  w.work_real = w.work_int = false;
  if (iserr(quiet) || !iserr(e)) return;
  services::peret(kName);
}

// Where the values are in the stores.
bool positions(Work& w, std::string& err) {
  const Statement& s = w.s;
  if (s.csno <= 0) return true;
  if (w.caller == "fx") {
    w.cspos = w.ucpos = 1;
    return true;
  }
  tables::pvinc1_t& c = tables::pvinc1;
  const bool ps2 = tables::fxpostsim1.pass2;
  if (tables::fxprei.prelim || ps2) {
    if (s.csno > c.cswkst.size()) return internal("E-Unexpected CSNO", err);
    if (c.cswkst(s.csno) > 0) {
      w.cspos = w.variable ? c.vcwkst(s.csno) : c.cswkst(s.csno);
      return true;
    }
    if (s.csow) return internal("E-CSOW/CSWKST problem", err);
    for (int i = 0; i < s.nind; ++i) c.csdim(s.csno, i + 1) = tables::pvinc5.ssz(s.argset[std::size_t(i)]);
    int* counter = nullptr;
    int current = 0;
    const char* name = nullptr;
    if (s.cstp == 'r') {
      counter = ps2 ? &tables::psimmod2.tprcmps : &tables::fxtpri.tprcm;
      current = ps2 ? tables::psimmod2.DRCMEMPS : tables::pvinc4.DRCMEM;
      name = ps2 ? "DRCMEMPS" : "DRCMEM";
    } else if (s.cstp == 'i') {
      counter = ps2 ? &tables::psimmod2.tpicmps : &tables::fxtpri.tpicm;
      current = ps2 ? tables::psimmod2.DICMEMPS : tables::pvinc4.DICMEM;
      name = ps2 ? "DICMEMPS" : "DICMEM";
    } else {
      return internal("E-Unexpected CSTP", err);
    }
    const std::int64_t want = std::int64_t(*counter) + (w.nelem > 1 ? w.nelem : 1);
    if (std::int64_t(*counter) + w.nelem > INT_MAX || want > INT_MAX)
      return plain("E-Array size exceeds the largest integer", err);
    c.cswkst(s.csno) = *counter + 1;
    const int old = *counter;
    *counter += int(w.nelem);
    tables::fxincp(int(std::int64_t(old) + (w.nelem > 1 ? w.nelem : 1)), current, name, err);
    if (!passed(err)) return false;
    w.cspos = c.cswkst(s.csno);
    return true;
  }
  if (tables::fxprei.didpre && tables::fxtpri.runtcs && !w.variable) {
    if (s.csno > c.cswkst.size() || s.csno > c.ucwkst.size()) return internal("E-Unexpected CSNO", err);
    if (!s.csow) w.cspos = c.cswkst(s.csno);
    w.ucpos = c.ucwkst(s.csno);
  }
  return true;
}

// Form, file and unit of the transfer.
bool settle_transfer(Work& w, int& flno, std::string& err) {
  Statement& s = w.s;
  const RwdRun& r = w.run;
  if (s.updmod && !w.wr) return internal("E-Expected write in update mode", err);
  flno = s.flno;
  w.wrver = w.pass.wrver;
  if (s.form == 'h') {
    w.ha = true;
  } else if (s.updmod) {
    w.ha = true;
    if (s.nwflno != r.numfl + 1) return internal("E-Unexpected NWFLNO", err);
    flno = s.nwflno;
    if (w.wrver == 2) w.wrver = 5;
  } else if (w.rd && w.pass.later) {
    w.ha = true;
    s.head = s.updhead;
    flno = s.nwflno;
  }
  if (flno > file_rows()) return internal("E-Unexpected FLNO", err);
  if (w.ha) {
    w.unit = w.rd ? r.rdunit : r.wrunit;
  } else if (flno == -1 && !s.updmod) {
    w.unit = 0;
    w.terminal = w.rd;
  } else if (flno >= 1 && !s.updmod && kr::rtrim(tables::pvinc5.afn(flno, 1)).empty()) {
    w.unit = 0;
  } else {
    w.unit = w.rd ? r.rdunit : r.wrunit;
  }
  // A value typed at the terminal in the preliminary pass is read back from
  // the terminal-data file in the first pass.
  if (w.terminal && w.pass.pass == 1 && w.pass.subint == 1 && tables::fxprei.didpre) {
    w.terminal = false;
    w.tdf = true;
    w.ha = true;
    w.unit = run_files::rdti.unit;
    if (s.readno > 9999) return internal("E-READNO out of range", err);
    s.head = four_digits(s.readno);
  }
  return true;
}

// WRITEs that are skipped.
bool write_skipped(const Work& w) {
  const Statement& s = w.s;
  const RwdPass& p = w.pass;
  if ((p.attempt == 1 && p.fstpas) || s.updmod || tables::fxpostsim1.pass3)
    return s.firstact == 'n' && !p.final_update && s.updmod && p.pass == p.last_pass && p.subint == p.nsubint;
  return w.ha || w.unit != 0;
}

// The logical file on the read or write unit.
bool switch_file(Work& w, int flno, std::string& err) {
  if (flno <= 0 || w.tdf || !(w.rd || w.wr) || (!w.ha && w.unit == 0)) return true;
  tables::pvinc5_t& t = tables::pvinc5;
  const char form = w.ha ? 'h' : 't';
  if (w.rd && flno != w.open.read_file) {
    const int ver = w.pass.rdver;
    run_files::fxcfn(t.MMNFL, t.afn, flno, ver, err);
    if (!passed(err)) return false;
    run_files::fxcofl(kr::rtrim(t.afn(flno, ver)), w.run.rdunit, w.open.read_file, ' ', 'r', form, flno, ver, t.afs, 0,
                      err);
    if (!passed(err)) return false;
  }
  if (w.wr && flno != w.open.write_file) {
    const int rls = flno <= t.flrls.size() ? t.flrls(flno) : 0;
    const bool sized = !w.ha && rls > 0;
    const int ver = sized ? w.pass.wrver : w.wrver;
    run_files::fxcfn(t.MMNFL, t.afn, flno, ver, err);
    if (!passed(err)) return false;
    run_files::fxcofl(kr::rtrim(t.afn(flno, ver)), w.run.wrunit, w.open.write_file, w.open.write_form, 'w', form,
                      flno, ver, t.afs, sized ? rls : 0, err);
    if (!passed(err)) return false;
    w.open.write_form = form;
  }
  return true;
}

bool out_of_range(std::string_view line, std::int64_t size, std::string_view text, const Work& w,
                  std::string& err) {
  services::krto2(line, "\\x", "", "", w.cspos, int(size > INT_MAX ? INT_MAX : size), err);
  if (iserr(err)) return passed(err);
  return internal(text, err);
}

template <class T>
bool place(kr::Vec1<T>& store, std::int64_t n, std::span<T>& loc, std::string_view line, std::string_view text,
           const Work& w, std::string& err) {
  if (w.cspos < 1 || w.cspos > store.size() || std::int64_t(w.cspos) + n - 1 > store.size())
    return out_of_range(line, store.size(), text, w, err);
  loc = std::span<T>(&store(w.cspos), std::size_t(store.size() - w.cspos + 1));
  return true;
}

// The location of the values.
bool locate(Work& w, std::string& err) {
  const Statement& s = w.s;
  if (s.csno <= 0 || (s.cstp != 'r' && s.cstp != 'i')) return true;
  const bool pv = w.caller == "pv";
  const bool ps = pv && !w.variable && tables::pvinc1.cspostsim(s.csno) == 'y';
  const std::int64_t n = product(w.a.ext);
  if (s.cstp == 'r' && !w.in_place.empty()) {
    w.rloc = w.in_place;
    return true;
  }
  if (s.cstp == 'r') {
    const bool in_stores = !s.csow && !(s.updmod && s.rd1st == 'y');
    if (!in_stores) {
      if (s.updmod && w.wr && s.rd1st == 'y') {
        w.from_ucmem = true;
        return true;
      }
      return internal("E-Expect UPDMOD,ISWR true but RD1ST false", err);
    }
    if (w.variable && pv)
      return place(tables::simres0.simres, n, w.rloc, "\\n \\%\\% CSPOS=%i, DSMRES=%i, CSPOS out of range",
                   "E-CSPOS out of range, variable case", w, err);
    if (!ps)
      return place(tables::pvinc4.rcmem, n, w.rloc, "\\n \\%\\% CSPOS=%i, DRCMEM=%i, CSPOS out of range",
                   "E-CSPOS out of range, RCMEM case", w, err);
    return place(tables::psimmod2.rcmemps, n, w.rloc, "\\n \\%\\% CSPOS=%i, DRCMEMPS=%i, CSPOS out of range",
                 "E-CSPOS out of range, RCMEMPS case", w, err);
  }
  if (s.csow) return internal("E-Integers should be in memory", err);
  if (!ps)
    return place(tables::pvinc4.icmem, n, w.iloc, "\\n \\%\\% CSPOS=%i, DICMEM=%i, CSPOS out of range",
                 "E-CSPOS out of range, ICMEM case", w, err);
  return place(tables::psimmod2.icmemps, n, w.iloc, "\\n \\%\\% CSPOS=%i, DICMEMPS=%i, CSPOS out of range",
               "E-CSPOS out of range, ICMEMPS case", w, err);
}

// After a READ of a generated program: the store copied into the coefficient.
bool copy_back(Work& w, std::string& err) {
  const Statement& s = w.s;
  if (w.caller != "fx" || s.csno <= 0 || !w.rd || !w.acted || s.updmod || !w.in_place.empty()) return true;
  tables::pvinc4_t& st = tables::pvinc4;
  const bool fits = (s.cstp == 'r' && w.objsize <= st.rcmem.size()) || (s.cstp == 'i' && w.objsize <= st.icmem.size());
  if (!fits) return internal("E-DRCMEM/DICMEM problem", err);
  if (!st.icm_allocated) tables::allicm('?', 1, err);
  if (!iserr(err) && !st.rcm_allocated) tables::allrcm('?', 1, err);
  if (!passed(err)) return false;
  const tables::pvinc5_t& t = tables::pvinc5;
  ssritc(t.NUMST, t.ssz, s.csno, whole(st.rcmem), whole(st.icmem), err);
  return passed(err);
}

// One statement, steps 1 to 20.
bool one_statement(Work& w, bool& iswr, int& wrno, std::string& err) {
  Statement& s = w.s;
  iswr = false;
  if (!read_statement(w.run.stunit, w.run.numfl, s, err)) return false;
  w.rd = s.igtype == "rd";
  w.wr = s.igtype == "wr";
  w.ds = s.igtype == "ds";
  if (w.wr) {
    iswr = true;
    wrno = s.stno;
  }
  w.sname = kr::pad(s.objname, 12);
  const std::string_view obj = kr::rtrim(s.objname);
  w.dname = obj.size() <= 12 ? kr::pad(obj, 12) : std::string(obj.substr(0, 10)) + "..";
  w.variable = s.isvar;
  if (w.ds && s.csno < 0) {
    s.csno = -s.csno;
    w.variable = true;
  }
  w.sepmode = (s.txsep == ',' && (s.txoo == "sso" || s.txoo == "sse")) ? ':' : ',';
  if (!acts(w)) return true;
  if (w.caller == "fx" && !prepare_fx(w, err)) return false;
  const bool ok = [&] {
    if (!element_count(w, err) || !positions(w, err)) return false;
    if (restoring(w)) {
      if (!describe_args(w, err)) return false;
      if (!restore_read(w, err)) return false;
      return copy_back(w, err);
    }
    int flno = 0;
    if (!settle_transfer(w, flno, err)) return false;
    if (w.wr && write_skipped(w)) return true;
    if (!describe_args(w, err)) return false;
    if (w.wr && w.ha && !write_long_name(w, err)) return false;
    if (!switch_file(w, flno, err)) return false;
    if (!locate(w, err)) return false;
    if (w.rd) {
      if (!do_read(w, err)) return false;
      return copy_back(w, err);
    }
    return do_write(w, err);
  }();
  free_work(w, err);
  return ok && !iserr(err);
}

}  // namespace

void fxscrs(std::string_view caller, int count, RwdRun& run, const RwdPass& pass, OpenFiles& open, bool& iswr,
            int& wrno, std::string& err) {
  if (caller != "fx" && caller != "pv") return services::internal_error("E-Unexpected CALLER", kName, err);
  if (run.ucshm) return services::internal_error("E-Expect UCSHM to be false", kName, err);
  const CheckOnRead chkrd = pass.subint == 1 && pass.fstpas ? run.check_on_read : kNoCheckOnRead;
  for (int k = 0; k < count; ++k) {
    Work w{caller, run, pass, open};
    w.chkrd = chkrd;
    if (!one_statement(w, iswr, wrno, err)) return;
  }
}

}  // namespace engine
