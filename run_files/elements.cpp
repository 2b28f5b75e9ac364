#include "run_files/elements.h"

#include <sys/stat.h>

#include <new>
#include <vector>

#include "header_array/ha_common.h"
#include "header_array/ha_get.h"
#include "run_files/ax_checks.h"
#include "services/alloc.h"
#include "services/cmdline.h"
#include "services/direct.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/names.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace run_files {

using namespace services;

namespace {

constexpr int kElLen = 12;

// The element file's name after the Command file: its ".cmf" (any case,
// significant length at least 5) replaced by ".el2"; empty when the
// Command file's name does not end so.
std::string name_after_cmf() {
  std::string c(kr::rtrim(krbas1.cmffn));
  if (c.size() < 5 || !kr::same_text_nocase(std::string_view(c).substr(c.size() - 4), ".cmf")) return {};
  c.replace(c.size() - 4, 4, ".el2");
  if (c.size() > 512) c.resize(512);
  return c;
}

// One 12-character record of the element file. A failure is reported with
// its Error text and the traceback line of `routine`, the caller's.
bool put_record(int unit, long rec, const std::string& text, std::string_view routine, std::string& err) {
  const std::string t = kr::pad(text, kElLen);
  const std::vector<unsigned char> b(t.begin(), t.end());
  const int st = fio::write_direct(unit, rec, b);
  if (st == 0) return true;
  krto1("\\n Error writing record %i of the element file.", "", int(rec), err);
  if (iserr(err)) return peret(routine), false;
  krwerr(unit, st, err);
  return peretm(routine, err), false;
}

bool get_record(int unit, long rec, std::string& text, std::string_view routine, std::string& err) {
  std::vector<unsigned char> b(kElLen);
  const int st = fio::read_direct(unit, rec, b);
  if (st == 0) {
    text.assign(b.begin(), b.end());
    text = kr::pad(text, kElLen);
    return true;
  }
  krto1("\\n Error reading record %i of the element file.", "", int(rec), err);
  if (iserr(err)) return peret(routine), false;
  if (st == -1)
    kreofe(unit, err);
  else
    krrerr(unit, st, err);
  return peretm(routine, err), false;
}

// Opens the element file. A name after the Command file replaces a file of
// that name only when it is a regular file (never a directory, a device or
// a link); a temporary name is created exclusively.
void open_el2(int unit, int& ok, std::string& err) {
  ok = 0;
  std::string name = name_after_cmf();
  if (!name.empty()) {
    struct stat sb {};
    if (::lstat(name.c_str(), &sb) == 0 && !S_ISREG(sb.st_mode)) {
      krto1("\\n \\%\\% '%t' exists and is not a regular file: it is not replaced.", name, 0, err);
      return;
    }
    krsefo(0);
    opdpfn(unit, name, "new", "unformatted", kElLen, 0, 0, ok, err);
    krsefo(1);
    return;
  }
  krtmpn(".el2", name, err);
  if (iserr(err)) return;
  fio::OpenSpec spec;
  spec.name = name;
  spec.form = fio::Form::direct;
  spec.status = "new";
  spec.recl = kElLen;
  spec.fill = ' ';
  const int rc = fio::open(unit, spec);
  if (rc == 0) {
    ok = 1;
    return;
  }
  // The name was free a moment ago: the opening's I/O status says why.
  report_not_created(name, rc);
}

}  // namespace

void fxrfe(int axtun, int mmnst, int numst, const kr::Vec1<char>& stelst, kr::Vec1<int>& elad,
           const kr::Vec1<int>& szub, int& el2un, std::string& err) {
  if (numst < 0 || numst > mmnst || stelst.size() < numst || elad.size() < numst || szub.size() < numst) {
    seterr(err, "E-Unexpected NUMST");
    krpger(0);
    return peretm("FXRFE", err);
  }
  std::string desc = "EL2UN ";
  kruni2("new", el2un, desc, err);
  if (iserr(err)) return peret("FXRFE");
  int ok = 0;
  open_el2(el2un, ok, err);
  if (iserr(err)) return peret("FXRFE");
  if (ok != 1) {
    seterr(err, "E-EL2UN not open");
    return peretm("FXRFE", err);
  }
  // Deleted at the end of the run should the run stop before fxtem.
  std::string mark(1, ' ');
  kruni2("tempcopy", el2un, mark, err);
  if (iserr(err)) return peret("FXRFE");

  std::string lname;
  if (numst > 0) {
    std::span<int> m(elad.data(), std::size_t(elad.size()));
    header_array::getisc(axtun, "ELAD", m, int(elad.size()), 1, 1, 1, numst, 1, lname, err);
    if (iserr(err)) return peret("FXRFE");
  }
  long long mmel = 0;
  for (int i = 1; i <= numst; ++i)
    if (stelst(i) == 'f') mmel += szub(i);
  if (!ax_in_range("FXRFE", "MMEL", mmel, 0, 2147483647LL, err)) return;
  // Only sets with fixed elements lie in STEL, each within its MMEL names.
  for (int i = 1; i <= numst; ++i) {
    const bool fixed = stelst(i) == 'f';
    if (elad(i) >= 1 || (fixed && szub(i) > 0)) {
      if (!fixed) return bad_ax_value("FXRFE", "ELAD", elad(i), err);
      if (!ax_in_range("FXRFE", "ELAD", elad(i), 1, mmel - szub(i) + 1, err)) return;
    }
  }

  // The names must be on the file before they are given room.
  const long long bytes = header_array::file_bytes(axtun, err);
  if (bytes < 0) return peretm("FXRFE", err);
  if (mmel * kElLen > bytes) return bad_ax_value("FXRFE", "MMEL", mmel, err);
  std::vector<std::string> names;
  try {
    names.assign(std::size_t(mmel > 0 ? mmel : 1), std::string(kElLen, ' '));
  } catch (const std::bad_alloc&) {
    return alloc_failed(kStatNoMemory, "FXRFE", err);
  }
  header_array::getcvc(axtun, "STEL", names, kElLen, 1, int(mmel), kElLen, lname, err);
  if (iserr(err)) return peret("FXRFE");
  tables::pvinc3.TPSTEL = int(mmel);

  for (int i = 1; i <= numst; ++i) {
    if (elad(i) < 1) continue;
    for (int u = 1; u <= szub(i); ++u) {
      const long rec = long(elad(i)) + u - 1;
      if (!put_record(el2un, rec, names[std::size_t(rec - 1)], "FXRFE", err)) return;
    }
  }
}

void fxtem(int mmnst, int numst, const kr::Vec1<char>& stelst, const kr::Vec1<int>& elad, const kr::Vec1<int>& szub,
           int el2un, std::string& err) {
  if (numst < 0 || numst > mmnst || stelst.size() < numst || elad.size() < numst || szub.size() < numst) {
    seterr(err, "E-Unexpected NUMST");
    krpger(0);
    return peretm("FXTEM", err);
  }
  const int mmel = tables::pvinc3.TPSTEL;
  tables::allel('p', mmel, err);
  if (iserr(err)) return peret("FXTEM");
  kr::Vec1<std::string>& stel = tables::pvinc3.stel;
  std::string t;
  if (tables::fxprei.word1 != 0 && tables::fxtpei.runtel) {
    for (int r = 1; r <= mmel; ++r) {
      if (!get_record(el2un, r, t, "FXTEM", err)) return;
      stel(r) = t;
    }
  } else {
    for (int i = 1; i <= numst; ++i) {
      if (stelst(i) != 'f') continue;
      incpar(elad(i) + szub(i) - 1, mmel, "MMEL", err);
      if (iserr(err)) return peret("FXTEM");
      for (int r = elad(i); r <= elad(i) + szub(i) - 1; ++r) {
        if (r < 1) continue;
        if (!get_record(el2un, r, t, "FXTEM", err)) return;
        stel(r) = t;
      }
    }
  }
  clfile(el2un, "delete", err);
  if (iserr(err)) return peret("FXTEM");
  int u = el2un;
  krunit("end", u, err);
  if (iserr(err)) return peret("FXTEM");
}

void fxmels(int mmnst, int numst, kr::Vec1<char>& stelst, std::string& err) {
  if (numst < 0 || numst > mmnst || stelst.size() < numst) {
    seterr(err, "E-Unexpected NUMST");
    krpger(0);
    return peretm("FXMELS", err);
  }
  for (int i = 1; i <= numst; ++i)
    if (stelst(i) != 'u') stelst(i) = 'k';
}

}  // namespace run_files
