/*
 * Opens the two Auxiliary files of a run, Statement and Table, and takes from them the counts and
 * creation times the run depends on. fxoaxf settles the names and opens both files on new units.
 * fxraxs then reads the Statement file's counts, checks them and copies them to the table modules,
 * using fxaxf.axtun to size the Table file. fxcaxd compares creation times, so it needs the Table
 * file open and the Statement file's time passed in. Failures travel in err, and a failed step
 * ends the routine.
 */
#include "run_files/auxfiles.h"

#include <vector>

#include "command_file/access.h"
#include "command_file/stmtnames.h"
#include "header_array/ha_common.h"
#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "run_files/ax_checks.h"
#include "lifecycle/askname.h"
#include "lifecycle/register.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/names.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace run_files {

using namespace services;
using namespace lifecycle;

fxaxs_t fxaxs;
// fxraxs reads axtun from here; a value of zero or less means there is no Table file to size.
fxaxf_t fxaxf;

namespace {

// Program path less ".exe" (any case) when it ends so; otherwise as it is.
std::string program_root(std::string_view path) {
  std::string p(kr::rtrim(path));
  // "run.EXE" gives "run", but a bare ".exe" has only four characters and is kept, so the root
  // never becomes empty this way.
  if (p.size() >= 5 && kr::same_text_nocase(std::string_view(p).substr(p.size() - 4), ".exe")) p.resize(p.size() - 4);
  return p;
}

// Opens a given name with its suffix appended; ok 0 when it did not open.
void open_given(int unit, std::string_view name, std::string_view type, std::string_view suffix, int& ok,
                std::string& err) {
  std::string actual(kMaxFileName + 8, ' ');
  int recl = 0, alen = 0;
  // The name opsfl hands back is dropped here. A file can fail to open without err being set, so
  // callers must test ok as well.
  opsfl(unit, 1, kr::rtrim(name), "old", type, 1, suffix, 0, "", 0, recl, actual, alen, 0, ok, err);
}

// Reads one unformatted record; end of file and read errors reported.
bool read_rec(int unit, std::vector<unsigned char>& rec, std::string& err) {
  const int st = fio::read_record(unit, rec);
  if (st == 0) return true;
  // Status -1 is end of file; other nonzero statuses go to krrerr as the error number.
  if (st == -1)
    kreofe(unit, err);
  else
    krrerr(unit, st, err);
  return false;
}

// A record too short for what is read from it counts as a read error.
bool record_ok(int unit, const fio::RecReader& r, std::string& err) {
  // One test covers a whole group of reads. Values from a short record are already stored by then,
  // so the caller must not use them when this returns false.
  if (r.ok()) return true;
  krrerr(unit, fio::kShortRecord, err);
  return false;
}

}  // namespace

// Names come from the first source that applies: the user's own ("fx"), the program path ("fx"),
// the Command file, or a question to the user ("pv"). When none applies to "fx", the names passed
// in are used. The units are not handed back here on failure.
void fxoaxf(std::string_view caller, std::string& axsname, std::string& axtname, int names_given, int& axsun,
            int& axtun, bool& axs_opened, bool& axt_opened, int cmf_in_use, tables::krcm_t& cm, std::string& err) {
  const bool fx = caller == "fx";
  if (!fx && caller != "pv") {
    seterr(err, "E-Unexpected CALLER");
    krpger(0);
    return peretm("FXOAXF", err);
  }
  // Cleared before anything is opened, so that after a later failure the flags tell the caller
  // which of the two files is open.
  axs_opened = axt_opened = false;
  std::string desc = "AXSUN ";
  kruni2("new", axsun, desc, err);
  desc = "AXTUN ";
  if (!iserr(err)) kruni2("new", axtun, desc, err);
  std::string sufs, suft;
  int lens = 0, lent = 0;
  if (!iserr(err)) krsuf(fx ? "axs" : "pvs", sufs, lens, err);
  if (!iserr(err)) krsuf(fx ? "axt" : "pvt", suft, lent, err);
  if (iserr(err)) return peret("FXOAXF");
  // Cut to the reported length, because the suffix sizes are used below in length tests and to
  // strip the suffix from a name.
  sufs.resize(std::size_t(lens));
  suft.resize(std::size_t(lent));

  krseci(0);
  // A name that does not fit its field is refused, never cut.
  auto refuse_long = [&](std::size_t most) {
    refuse_long_name("the Auxiliary files", most, "FXOAXF", err, "E-Auxiliary file name problem");
  };
  // Both files share one root and differ only in suffix. On false the refusal has already reported
  // itself under FXOAXF, so callers return without peret.
  auto set_names = [&](const std::string& name) {
    if (name.size() <= kMaxFileName) {
      axsname = axtname = kr::pad(name, kMaxFileName);
      return true;
    }
    refuse_long(kMaxFileName);
    return false;
  };
  const krbas1_t& b = krbas1;
  if (fx && names_given != 0) {
    // The user's names win: they are opened as they are.
  } else if (fx && b.exeknown == 1) {
    // A program at /w/model.exe looks for its files as /w/model plus each suffix.
    if (!set_names(program_root(b.exepath))) return;
  } else if (cmf_in_use != 0) {
    int repok = 0;
    std::string root;
    command_file::cmf_root(b.cmffn, repok, root);
    const command_file::NameStatement s =
        command_file::take_name_statement("Auxiliary files =", 4, command_file::CmfStem{repok, root}, cm, err);
    if (iserr(err)) return peret("FXOAXF");
    // Without the statement "fx" goes on with the names it was passed, while "pv" has nothing to
    // fall back on and stops.
    if (s.found) {
      if (root.size() > kMaxFileName) {
        seterr(err, "E-CMROOT not long enough ");
        krpger(0);
        return peretm("FXOAXF", err);
      }
      // Taken before the other faults because it reports the limit carried in s.name.most and
      // writes its own traceback line.
      if (s.name.fault == command_file::GivenName::Fault::too_long) return refuse_long(s.name.most);
      command_file::refuse_given_name(s.name, "the Auxiliary files", err);
      if (iserr(err)) return peret("FXOAXF");
      if (!set_names(s.name.name)) return;
    } else if (!fx) {
      krto("\\n \\%\\% Auxiliary file names not specified\\n", err);
      if (iserr(err)) return peret("FXOAXF");
      seterr(err, "E-Auxiliary file names not specified");
      return peretm("FXOAXF", err);
    }
  } else if (!fx) {
    krto1("\\n PALVIN STATEMENT FILE\\n%s", " ---------------------", 0, err);
    if (iserr(err)) return peret("FXOAXF");
    std::string actual(kMaxFileName, ' ');
    int recl = 0, alen = 0, ok = 0;
    // The user names only the Statement file; the Table file's name is derived from the answer.
    opsfl(axsun, 0, "", "old", "unformatted", 1, sufs, 0, "", 0, recl, actual, alen, 0, ok, err);
    if (iserr(err)) return peret("FXOAXF");
    if (ok != 1) {
      seterr(err, "E-PALVIN Statement file not opened");
      return peretm("FXOAXF", err);
    }
    axs_opened = true;
    // With a 4-character suffix, a 12-character name leaves a root of 8. A length of 4 would leave
    // an empty root, and a smaller one would wrap in the unsigned subtraction below.
    if (std::size_t(alen) <= sufs.size()) {
      seterr(err, "E-Auxiliary file name problem");
      return peretm("FXOAXF", err);
    }
    axsname = axtname = kr::pad(actual.substr(0, std::size_t(alen) - sufs.size()), kMaxFileName);
    open_given(axtun, axtname, "header", suft, ok, err);
    if (iserr(err)) return peret("FXOAXF");
    if (ok != 1) {
      seterr(err, "E-PALVIN Table file not opened");
      return peretm("FXOAXF", err);
    }
    axt_opened = true;
    krseci(1);
    // Both files are open by now, so the common opening code below must not run for this case.
    return;
  }

  // Either file: not opened is a failure raised here, with its message. It
  // is a file of the run from now on: a name that is already one (a log
  // named for later, say) is refused before it is opened.
  bool raised = false, refused = false;
  auto open_one = [&](int unit, const std::string& name, std::string_view type, const std::string& suffix,
                      std::string_view what, bool& opened) {
    int ok = 0;
    const std::string full = std::string(kr::rtrim(name)) + suffix;
    // A root of exactly kMaxFileName characters passes set_names but is too long once a suffix is
    // added. The user's own names skip set_names and are measured only here.
    if (full.size() > kMaxFileName) {
      refuse_long(kMaxFileName);
      refused = true;
      return false;
    }
    lifecycle::name_file(type == "header" ? "axt" : "axs", lifecycle::Role::auxiliary, "Auxiliary", full, false,
                         "FXOAXF", err);
    if (iserr(err)) {
      refused = true;  // its traceback line is written
      return false;
    }
    open_given(unit, name, type, suffix, ok, err);
    if (iserr(err)) return false;
    opened = ok == 1;
    if (opened) return true;
    krto1("\\n Unable to open Auxiliary %s file.", what, 0, err);
    if (iserr(err)) return false;
    seterr(err, "E-Unable to open Auxiliary " + std::string(what) + " file");
    raised = true;
    return false;
  };
  // The Table file is not tried when the Statement file fails. If only the Table file fails, the
  // Statement file stays open and axs_opened says so.
  if (!open_one(axsun, axsname, "unformatted", sufs, "Statement", axs_opened) ||
      !open_one(axtun, axtname, "header", suft, "Table", axt_opened)) {
    // Three endings: a refusal has written its traceback, an error raised in open_one needs
    // peretm, and one from a called routine needs peret.
    if (refused) return;
    return raised ? peretm("FXOAXF", err) : peret("FXOAXF");
  }
  krseci(1);
}

// Records are read in the order they stand in the file, and h is filled as they arrive, so after
// an error it may be partly set.
void fxraxs(int unit, int expected_version, fxaxs_t& h, int& cpflag, std::string& err) {
  std::vector<unsigned char> rec;
  int found = 0;
  header_array::psfils(unit, "XSVN", found, err);
  if (iserr(err)) return peret("FXRAXS");
  if (found == 1) {
    // Steps back so that the record just found can be read whole; its first four characters are
    // skipped before the value.
    krbsp(unit, 1, err);
    if (iserr(err)) return peret("FXRAXS");
    if (!read_rec(unit, rec, err)) return peretm("FXRAXS", err);
    fio::RecReader r(rec);
    r.text(4);
    h.XSVN = r.i32();
    if (!record_ok(unit, r, err)) return peretm("FXRAXS", err);
  }
  // The version must match exactly, so a higher number is refused like a lower one. A file with no
  // XSVN record counts as incompatible, whatever h.XSVN held before.
  if (found != 1 || h.XSVN != expected_version) {
    krtog('t', 0, "\\n \\%\\% This AXS/PVS file must have been written by %s. ",
          "\\n   It is not compatible with the program you are %s.", "\\x", "a different version of FENRO", "running",
          "", 0, 0, 0.0f, 0.0f, err);
    if (!iserr(err)) krto("\\n You need to rerun the current version of FENRO first.", err);
    if (iserr(err)) return peret("FXRAXS");
    seterr(err, "E-Incompatible Auxiliary files");
    return peretm("FXRAXS", err);
  }

  // Each group: a named record, then its followers read in order. The
  // search for a named record reports its own failure (told); a record that
  // cannot be read is reported here.
  bool told = false;
  auto named = [&](std::string_view name) {
    std::string buf(4, ' ');
    posfil(unit, name, buf, err);
    if (!iserr(err)) krbsp(unit, 1, err);
    told = iserr(err);
    return !told;
  };
  fio::RecReader rd(rec);
  fio::RecReader* r = &rd;
  auto next = [&](fio::RecReader*) {
    if (!read_rec(unit, rec, err)) return false;
    // rd reads from rec itself, so refilling rec and clearing pos and bad makes it ready for the
    // next record. Without this, reading would go on from the old position.
    rd.pos = 0;
    rd.bad = false;
    rd.text(4);
    return true;
  };
  bool ok = named("BENF") && next(r);
  if (ok) {
    h.NCVC = r->i32();
    h.NCVCSTN = r->i32();
    h.NUMBVC = r->i32();
    h.NBVCSTN = r->i32();
    // The order matters: record_ok must judge the current record before next overwrites it and
    // clears the bad mark.
    ok = record_ok(unit, *r, err) && next(r);
  }
  if (ok) {
    h.NUMIG = r->i32();
    h.NCSRIG = r->i32();
    h.NCSMVC = r->i32();
    ok = record_ok(unit, *r, err) && named("PVEN") && next(r);
  }
  if (ok) {
    for (int& v : h.pven) v = r->i32();
    ok = record_ok(unit, *r, err) && named("BPNF") && next(r);
  }
  if (ok) {
    // L is used from index 1, and any nonzero value counts as true.
    for (int i = 1; i <= kAxFlags; ++i) h.L[i] = r->i32() != 0;
    ok = record_ok(unit, *r, err) && next(r);
  }
  if (ok) {
    // The order of these pointers is the order of the values in the record, so moving one would
    // put counts in the wrong fields.
    int* c[15] = {&h.NUMCS, &h.NUMVC, &h.NUMEQ,  &h.NUMFL,  &h.NUMST, &h.NUMSS, &h.NUMRD, &h.NUMWR,
                  &h.NUMDS, &h.NVCSTN, &h.NEQSTN, &h.NCSSTN, &h.NUMAS, &h.NUMTR, &h.NUMCP};
    for (int* p : c) *p = r->i32();
    // Only cleared here; with a nonzero count the caller's value stands.
    if (h.NUMCP == 0) cpflag = 0;
    ok = record_ok(unit, *r, err) && next(r);
  }
  if (ok) {
    int* c[5] = {&h.NEQFIL, &h.DSTODO, &h.WRTODO, &h.NEQCMP, &h.NUNUSD};
    for (int* p : c) *p = r->i32();
    ok = record_ok(unit, *r, err) && next(r);
  }
  if (ok) {
    h.infofile = r->text(512);
    ok = record_ok(unit, *r, err) && next(r);
  }
  if (ok) {
    h.dtxt = r->text(40);
    ok = record_ok(unit, *r, err);
  }
  if (!ok) return told ? peret("FXRAXS") : peretm("FXRAXS", err);

  // The counts are checked by themselves and then against the file sizes before any of them
  // reaches the table modules.
  check_axs_counts(h, err);
  if (iserr(err)) return peret("FXRAXS");
  // The Table file is open beside the Statement file when a run reads the
  // counts; without it their bytes are not known and the counts stand.
  const long long axs_bytes = header_array::file_bytes(unit, err);
  if (axs_bytes < 0) return peretm("FXRAXS", err);
  const long long axt_bytes = fxaxf.axtun > 0 ? header_array::file_bytes(fxaxf.axtun, err) : -1;
  if (iserr(err)) return peretm("FXRAXS", err);
  // Files of 3000 and 5000 bytes give 8000 to hold the counts against; with no Table file open, -1
  // is passed instead.
  check_axs_backed(h, axs_bytes < 0 || axt_bytes < 0 ? -1 : axs_bytes + axt_bytes, err);
  if (iserr(err)) return peret("FXRAXS");

  // These second copies keep the values as read, even if the working fields are changed later.
  h.NUMDS0 = h.NUMDS;
  h.NUMWR0 = h.NUMWR;
  h.NUMAS0 = h.NUMAS;
  // Starts at the full count, unlike DSTODO and WRTODO, which were read from the file.
  h.ASTODO = h.NUMAS;
  h.NUMTR0 = h.NUMTR;
  h.NUMIG0 = h.NUMIG;
  h.NUMFL0 = h.NUMFL;
  h.L1_0 = h.L[kAxDisplays];
  h.L8_0 = h.L[kAxWrites];
  h.L16_0 = h.L[kAxAssertions];

  // The table modules hold the counts of their tables.
  tables::pvinc1.NUMCS = h.NUMCS;
  tables::pvinc1.NUMVC = h.NUMVC;
  tables::pvinc1.NUMEQ = h.NUMEQ;
  tables::pvinc1.NUMRD = h.NUMRD;
  tables::pvinc5.NUMST = h.NUMST;
  tables::pvinc5.NUMSS = h.NUMSS;
  tables::pvinc5.NUMWR = h.NUMWR;
  tables::pvinc5.NUMTR = h.NUMTR;
  tables::pvinc5.NUMIG = h.NUMIG;
}

void fxiafs(int mmnfl, kr::Arr<char>& afs, kr::Vec1<char>& fltempcopy, std::string& err) {
  // Both arrays must hold mmnfl entries, and afs nine columns, before anything is written. Zero is
  // accepted and blanks nothing; entries beyond mmnfl are left alone.
  if (mmnfl < 0 || afs.extent(1) < mmnfl || afs.extent(2) < 9 || fltempcopy.size() < mmnfl) {
    seterr(err, "E-Unexpected MMNFL");
    krpger(0);
    return peretm("FXIAFS", err);
  }
  for (long v = 1; v <= 9; ++v)
    for (long f = 1; f <= mmnfl; ++f) afs(f, v) = ' ';
  for (long f = 1; f <= mmnfl; ++f) fltempcopy(f) = ' ';
}

// "pv" needs only the two file times to agree; "fx" also needs the program's time and the 90CD
// mark to fit. axt_time is set even when the times then turn out to differ.
void fxcaxd(std::string_view caller, std::string_view axs_time, std::string& axt_time, int axtun,
            const std::string& program_time, std::string& err) {
  const bool fx = caller == "fx";
  if (!fx && caller != "pv") {
    seterr(err, "E-Unexpected CALLER");
    krpger(0);
    return peretm("FXCAXD", err);
  }
  std::vector<std::string> t(1, std::string(40, ' '));
  std::string lname;
  header_array::getcvc(axtun, "DTXT", t, 40, 1, 1, 40, lname, err);
  if (iserr(err)) return peret("FXCAXD");
  axt_time = kr::pad(t[0], 40);
  const std::string stime = kr::pad(axs_time, 40);
  // Times are compared as text padded to 40 characters, so trailing blanks do not matter but any
  // other difference does.
  if (axt_time != stime) {
    krto("\\n \\%\\% Auxiliary files were created at different times.", err);
    if (!iserr(err))
      krtog('t', 0, fx ? "\\n AXS file was created %t while" : "\\n PVS file was created %t while",
            fx ? "\\n AXT was created %t." : "\\n PVT was created %t.", "\\x", stime, axt_time, "", 0, 0, 0.0f, 0.0f,
            err);
    if (iserr(err)) return peret("FXCAXD");
    seterr(err, "E-AX date problem");
    return peretm("FXCAXD", err);
  }
  if (!fx) return;
  if (kr::pad(program_time, 40) != stime) {
    krtog('t', 0, "\\n \\%\\% Program and Auxiliary files were created at",
          "different times.\\n Program was created %t", "while\\n AXS,AXT files were created %t.",
          kr::pad(program_time, 40), stime, "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return peret("FXCAXD");
    seterr(err, "E-PG date problem");
    return peretm("FXCAXD", err);
  }
  // The current echo setting is saved so that reading 90CD goes unechoed; it is put back once the
  // mark is accepted.
  std::string echo(5, ' ');
  kreha(echo, err);
  if (!iserr(err)) krseha("off", err);
  if (iserr(err)) return peret("FXCAXD");
  std::vector<std::string> c(1, std::string(1, ' '));
  header_array::getcvc(axtun, "90CD", c, 1, 1, 1, 1, lname, err);
  if (iserr(err)) return peret("FXCAXD");
  // An empty text becomes a blank, which ends in the error at the bottom.
  const char ch = c[0].empty() ? ' ' : c[0][0];
  if (ch == 'y') {
    krseha(std::string(kr::rtrim(echo)), err);
    if (iserr(err)) return peret("FXCAXD");
    return;
  }
  if (ch == 'n') {
    krto2("\\n \\%\\% These Auxiliary files were written for programs of the older generation,",
          "\\n   but this program and its library are of the newer generation.", "", "", 0, 0, err);
    if (iserr(err)) return peret("FXCAXD");
    seterr(err, "E-Auxiliary files of the older generation");
    return peretm("FXCAXD", err);
  }
  // Only lower-case 'y' and 'n' are known, so a blank or 'Y' arrives here.
  seterr(err, "E-Unexpected CH90CD");
  krpger(0);
  peretm("FXCAXD", err);
}

}  // namespace run_files
