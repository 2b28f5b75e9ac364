#include "run_files/closefiles.h"

#include <algorithm>

#include "header_array/duphead.h"
#include "run_files/datafiles.h"
#include "run_files/filenames.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/message.h"
#include "lifecycle/openfile.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/pvinc5.h"

namespace run_files {

using namespace services;
using namespace lifecycle;

namespace {

bool read_by_model(int i) {
  auto& t = tables::pvinc5;
  const std::string_view ty = kr::rtrim(t.fltyp(i));
  return t.flsm(i) != 0 && (ty == "old" || ty == "wuv");
}

bool updated(int i) {
  auto& t = tables::pvinc5;
  return t.fludst(i) == 'y' || kr::rtrim(t.fltyp(i)) == "wuv";
}

// Versions 8 and 9 of a model file from which nothing is updated are its
// original file.
bool is_original(int i, int version) {
  if (version == 1) return true;
  return (version == 8 || version == 9) && i <= tables::pvinc5.NUMFL && !updated(i);
}

// A version the run writes for the user: a new file, or a final updated
// version.
bool for_user(int i, int version) {
  auto& t = tables::pvinc5;
  return version == 2 || (version == 1 && i <= t.NUMFL && kr::rtrim(t.fltyp(i)) == "new");
}

// A version the run makes for its own use between passes.
bool intermediate(int i, int version) {
  return (version >= 3 && version <= 7) || ((version == 8 || version == 9) && !is_original(i, version));
}

// Whether the run may have left the version on disk after writing it: open
// for writing ('w'), closed or switched away from ('k'), or, for the final
// version of a model file, created empty and not yet written ('n').
bool left_by_run(int i, int version, char state) {
  return state == 'w' || state == 'k' || (state == 'n' && version == 2 && i <= tables::pvinc5.NUMFL);
}

bool open_unit(int unit) { return unit > 0 && fio::connected(unit); }

// Opens a completed version on `unit` and keeps it with the notice (versions
// 1 and 2) or deletes it.
void settle_completed(int unit, int i, int j, char form, std::string& e) {
  auto& t = tables::pvinc5;
  int ok = 0, recl = 0;
  const std::string_view name = kr::rtrim(t.afn(i, j));
  opseq(unit, name, "wro", form == 'h' ? "unformatted" : "formatted", 0, recl, ok, e);
  if (iserr(e) || ok != 1) {
    // A file the run wrote for the user that cannot be opened again to be
    // settled stays as the run left it, and is said so.
    if ((j == 1 || j == 2) && fio::exists(name)) {
      std::string told;
      tell_fate_note(name, kRetained, "", told);
    }
    return;
  }
  if (j == 1 || j == 2) {
    clseq(unit, "keep", Told{kRetained, kRetained}, e);
  } else {
    clseq(unit, "delete", e);
  }
}

}  // namespace

void fxcdf(char phase, const CloseRun& run, std::string& err) {
  auto& t = tables::pvinc5;
  auto& u = dfunits;
  if (u.lfnord != 0) {
    clseq(u.rdun, "keep", err);
    if (iserr(err)) return peret("FXCDF ");
    t.afs(u.lfnord, u.rdfsno) = u.rdfsno >= 3 && u.rdfsno <= 7 ? 'd' : 'k';
    u.lfnord = 0;
  }
  if (u.lfnowr != 0) {
    std::string name;
    const bool named = fio::name_of(u.wrun, name);
    if (u.lffowr == 'h')
      header_array::clnwhf(u.wrun, "keep", err);
    else
      clseq(u.wrun, "keep", err);
    if (iserr(err)) return peret("FXCDF ");
    // Closed complete and checked: the next pass reopens it at this end.
    if (named) {
      remember_output(u.lfnowr, u.wrfsno, u.lffowr == 'h' ? 'h' : 't', name);
      output_checked(u.lfnowr, u.wrfsno);
    }
    t.afs(u.lfnowr, u.wrfsno) = u.wrfsno >= 3 && u.wrfsno <= 7 ? 'd' : 'k';
    u.lfnowr = 0;
    u.lffowr = ' ';
  }
  // The outputs switched away from during the pass get their duplicate-header
  // check now, once each.
  check_outputs(u.wrun, err);
  if (iserr(err)) return peret("FXCDF ");
  if (phase != 'c') {
    seterr(err, "E-Unexpected PHASE");
    krpger(0);
    return peretm("FXCDF ", err);
  }
  const int v = u.rdfsno;
  int last = t.NUMFL;
  if (v == 8 || v == 9) {
    bool text_read = false;
    for (int i = 1; i <= t.NUMFL; ++i)
      if (read_by_model(i) && t.flfm(i) == 't') text_read = true;
    if (run.extra_data != 0 || text_read) {
      last = t.NUMFL + 1;
      tstlei(last, t.MMNFL, "E 1 430", err);
      if (iserr(err)) return peret("FXCDF ");
    }
  }
  if (v != 8 && v != 9) return;
  if (debug_on(kDebugKeepVersions) || run.keep_intermediate != 0 || run.automatic_accuracy != 0) return;
  int echo = 0;
  krefo(echo, err);
  if (iserr(err)) return peret("FXCDF ");
  for (int i = 1; i <= last; ++i) {
    if (i <= t.NUMFL && !(read_by_model(i) && t.flfm(i) == 'h' && updated(i))) continue;
    fxcfn(t.MMNFL, t.afn, i, v, err);
    if (iserr(err)) return peret("FXCDF ");
    int ok = 0;
    opflpn(u.wrun, kr::rtrim(t.afn(i, v)), "wro", "unformatted", ok, err);
    if (iserr(err)) return peret("FXCDF ");
    if (ok != 1) {
      seterr(err, "E-Unable to open file");
      return peretm("FXCDF ", err);
    }
    clseq(u.wrun, "delete", err);
    if (iserr(err)) return peret("FXCDF ");
    t.afs(i, v) = 'n';
    if (echo != 0) krtowe('t', 0, 'a', "      ... and has now been deleted.");
  }
}

void fxcdfe(const CloseRun& run, std::string& err) {
  auto& t = tables::pvinc5;
  auto& u = dfunits;
  const std::string saved = err;
  const bool error_run = iserr(saved);
  err.clear();

  // Temporary copies of original files.
  int fu = 0;
  std::string e;
  krunit("new", fu, e);
  if (iserr(e)) {
    e.clear();  // no unit free: the copies stay
  } else {
    for (int i = 1; i <= t.MMNFL; ++i) {
      if (t.fltempcopy(i) != 'y') continue;
      if (u.rdfsno == 1 && u.lfnord == i) {
        clseq(u.rdun, "keep", e);
        u.lfnord = 0;
      }
      int ok = 0, recl = 0;
      if (!iserr(e)) opsfpn(fu, kr::rtrim(t.afn(i, 1)), "old", "unformatted", 0, recl, ok, e);
      if (iserr(e)) break;
      if (ok != 1) continue;
      clseq(fu, "delete", e);
      if (iserr(e)) break;
      t.fltempcopy(i) = 'n';
      krtowe('t', 0, 'a', "Deleted following file - it is a temporary copy of an original file:");
      krtowe('t', 0, 'a', " " + std::string(kr::rtrim(t.afn(i, 1))));
    }
    std::string rel;
    krunit("end", fu, rel);
    if (!iserr(e) && iserr(rel)) e = rel;
  }
  if (!error_run) {
    if (iserr(e)) {
      err = e;
      return peret("FXCDFE");
    }
    err = saved;
    return;
  }

  // The error run: every version the run wrote for the user (a new file, a
  // final updated version) that is left is kept and announced, whether it
  // was being written, closed complete or switched away from; original files
  // are never deleted; intermediate versions are removed. The ending of each
  // file says what became of it (finish_output).
  std::string x;
  krsefo(0);
  const int rows = std::min(t.NUMFL + 1, t.MMNFL);
  // The file being read, through its unit while that is open: a unit whose
  // close has failed is already released, and that failure reported.
  if (run.extrapolate == 0 && u.lfnord > 0) {
    if (t.afs(u.lfnord, u.rdfsno) != 'r')
      krtowe('t', 0, 'a', "[Inconsistent LFNORD]");
    else if (open_unit(u.rdun))
      clseq(u.rdun, is_original(u.lfnord, u.rdfsno) ? "keep" : "delete", x);
  }
  // The file being written, announced through its unit while that is open;
  // a unit a failed close has already released leaves it to the sweep below.
  int wi = 0, wj = 0;
  if (u.lfnowr > 0 && (run.extrapolate == 0 || u.wrfsno == 1)) {
    if (t.afs(u.lfnowr, u.wrfsno) != 'w') {
      krtowe('t', 0, 'a', "[Inconsistent LFNOWR]");
    } else if (open_unit(u.wrun)) {
      wi = u.lfnowr;
      wj = u.wrfsno;
      x.clear();
      if (wj == 1 || wj == 2) {
        clseq(u.wrun, "keep", Told{kRetained, kRetained}, x);
      } else {
        clseq(u.wrun, "delete", x);
      }
    }
  }
  // A file still open on either unit (a step that failed between opening
  // and closing it) is closed first; the sweep settles it by name.
  for (int unit : {u.wrun, u.rdun}) {
    x.clear();
    if (open_unit(unit)) clseq(unit, "keep", x);
  }
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= 9; ++j) {
      if (i == wi && j == wj) continue;
      const char s = t.afs(i, j);
      x.clear();
      if (run.extrapolate != 0 && j != 1) {
        if (j == 3 || j == 4) continue;
        if (s == 'r' || s == 'w') {
          const int unit = j == 5 ? run.uxun[1] : j == 6 ? run.uxun[2] : j == 7 ? run.uxun[3] : run.uxun[4];
          clseq(unit, is_original(i, j) ? "keep" : "delete", x);
        } else if (s == 'd') {
          char form = 'h';
          if (j == 2) form = i <= t.NUMFL ? (t.flfm(i) == 'h' ? 'h' : 't') : 't';
          settle_completed(u.rdun, i, j, form, x);
        }
        continue;
      }
      if (s != 'd' && !(left_by_run(i, j, s) && (for_user(i, j) || intermediate(i, j)))) continue;
      char form = 'h';
      if (i <= t.NUMFL) {
        form = t.flfm(i) == 'h' ? 'h' : 't';
      } else {
        form = j == 2 ? 't' : 'h';
        if (run.extra_data == 0) krtowe('t', 0, 'a', "[EXTIF problem]");
      }
      settle_completed(u.rdun, i, j, form, x);
    }
  }
  err = saved;
}

}  // namespace run_files
