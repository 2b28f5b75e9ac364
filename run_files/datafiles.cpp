#include "run_files/datafiles.h"

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <vector>

#include "command_file/access.h"
#include "command_file/stmtnames.h"
#include "header_array/duphead.h"
#include "header_array/ha_find.h"
#include "run_files/filenames.h"
#include "run_files/versions.h"
#include "lifecycle/askname.h"
#include "lifecycle/register.h"
#include "services/alloc.h"
#include "services/cmdline.h"
#include "services/constants.h"
#include "lifecycle/creation.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/message.h"
#include "services/names.h"
#include "lifecycle/openfile.h"
#include "services/output.h"
#include "lifecycle/report.h"
#include "services/settings.h"
#include "services/strings.h"
#include "services/units.h"
#include "services/words.h"
#include "tables/krcm.h"
#include "tables/pvinc5.h"
#include "text_output/tx_banner.h"

namespace run_files {

using namespace services;
using namespace lifecycle;

datafile_units_t dfunits;
niouf_t niouf;

namespace {

void fail_here(std::string_view text, std::string& err) {
  seterr(err, text);
  peretm("FXOADF", err);
}

void internal(std::string_view text, std::string& err) {
  seterr(err, text);
  krpger(0);
  peretm("FXOADF", err);
}

bool blank(std::string_view s) { return kr::rtrim(s).empty(); }

// What new data file k is, for the check of its name: a Header Array file
// is binary, any other a text file opened again for each write.
NewFile new_file_kind(int k) { return tables::pvinc5.flfm(k) == 'h' ? NewFile::binary : NewFile::text; }

// The key of logical file k in the register of the run's files.
std::string data_key(int k) { return lifecycle::data_key(tables::pvinc5.fllnam(k)); }

// The name a used file is known by before it is opened: fixed by the program
// or given on the Command file (blank when not yet known).
std::string known_name(int i) {
  auto& t = tables::pvinc5;
  if (t.flstat(i) == 'a') return std::string(kr::rtrim(t.flanam(i)));
  return std::string(kr::rtrim(t.afn(i, 1)));
}

bool used(int i, int writes_done) {
  auto& t = tables::pvinc5;
  const std::string_view ty = kr::rtrim(t.fltyp(i));
  if (t.flsm(i) == 0 || ty == "wuv") return false;
  return !(ty == "new" && writes_done == 0);
}

void conflict(int k, int i, std::string& err) {
  auto& t = tables::pvinc5;
  krto2("\\n \\%\\% The same name has been given for files with", "\\n  logical names '%t' and '%t'.", t.fllnam(k),
        t.fllnam(i), 0, 0, err);
  if (!iserr(err) && t.fltyp(k) == t.fltyp(i))
    krto1(" You must change one of these since both are\\n%s", "  new files and each needs a file of its own.", 0,
          err);
  else if (!iserr(err))
    krto1(" You must change one of these since one is for\\n%s", "  an existing file and the other for a new file.",
          0, err);
  if (iserr(err)) return peret("FXOADF");
  fail_here("E-File name conflict", err);
}

// An original and a new file must never be one file: checked before a new
// file is created (creating it would remove the original) against every
// original file whose name is known, and before an original file is opened
// against every new file whose name is known; names are compared by the
// platform's rule and by where they lead (one_data_file: the same existing
// file, or the same place for a name not made yet). Nor may two
// new files be one file: the second would be written over the first. Nor
// may a data file be the Display file (display, blank when there is none);
// while the Display file waits to be created, an original file is checked
// against it once opened instead (display_input).
void precheck(int k, std::string_view name, int cs, int writes_done, std::string_view display, bool pending,
              std::string& err) {
  auto& t = tables::pvinc5;
  const bool is_new = kr::rtrim(t.fltyp(k)) == "new";
  for (int i = 1; i <= t.NUMFL; ++i) {
    if (i == k || !used(i, writes_done) || (t.fltyp(i) == t.fltyp(k) && !is_new)) continue;
    const std::string other = known_name(i);
    if (other.empty()) continue;
    if (one_data_file(name, other, cs)) return conflict(k, i, err);
  }
  // Nor may it be another file of the run (the Command file, the
  // Auxiliary files, the log ...): it is entered in the register of the
  // run's files, which refuses it, or a log, SIF or Report file named before
  // it that the run would make over it.
  name_file(data_key(k), is_new ? Role::output : Role::input, "Data", name, false, "FXOADF", err);
  if (iserr(err)) return;
  if (!display.empty() && !(pending && !is_new)) {
    display_clash(k, 1, t.NUMFL, name, t.fltyp, t.fllnam, display, int(display.size()), cs, err);
    if (iserr(err)) return peret("FXOADF");
  }
}

// Original file k, just opened under the name it was given, must not be the
// Display file that waits to be created: refused as the same name on the
// Command file is, now that the input is a file the run has open (and by
// its name, when what the run opened is a converted copy).
void display_input(int k, std::string_view name, std::string_view display, int cs, std::string& err) {
  auto& t = tables::pvinc5;
  if (one_file(display, name)) return refuse_same_file("Display", display, name, Role::input, "FXOADF", err);
  display_clash(k, 1, t.NUMFL, name, t.fltyp, t.fllnam, display, int(display.size()), cs, err);
  if (iserr(err)) peret("FXOADF");
}

// An original and a new file of the run whose names were given before k's
// (used or not) must not be one file with k: the check made on each name as
// the files are opened in turn.
void earlier_clash(int k, int cs, std::string& err) {
  auto& t = tables::pvinc5;
  for (int i = 1; i < k; ++i) {
    if (t.fltyp(i) == t.fltyp(k) || blank(t.afn(i, 1))) continue;
    if (one_data_file(t.afn(i, 1), t.afn(k, 1), cs)) return conflict(k, i, err);
  }
}

// A used file with no name from the Command file: refused.
void not_named(int k, std::string& err) {
  const std::string& lname = tables::pvinc5.fllnam(k);
  krto2("\\n \\%\\% No name has been given to ", "data file with logical name '%t'.", lname, "", 0, 0, err);
  if (!iserr(err))
    krtog('t', 0, " (Put a statement of the form", "\\n  \"file %t = <file_name> ;\"", "\\n in your Command file.)",
          lname, "", "", 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret("FXOADF");
  fail_here("E-One data file not named", err);
}

// The record length of text file k, whose longest record holds flrls(k)
// values: 16 characters a value and one more; a width beyond the range of a
// record length is refused, never wrapped.
void text_width(int k, int& width, std::string& err) {
  auto& t = tables::pvinc5;
  const long long w = 16LL * t.flrls(k) + 1;
  if (w > INT_MAX) {
    krto1("\\n \\%\\% The records of text file '%t' would be too long.", t.fllnam(k), 0, err);
    if (iserr(err)) return peret("FXOADF");
    return fail_here("E-Record length too large", err);
  }
  width = int(w);
}

// The line that names logical file k before its opening under a known name,
// and the check of that name.
void announce(int k, std::string& err) {
  auto& t = tables::pvinc5;
  krto1("\\n (Data file with logical name '%t')", t.fllnam(k), 0, err);
  if (!iserr(err)) fxcfn(t.MMNFL, t.afn, k, 1, err);
  if (iserr(err)) peret("FXOADF");
}

// Opens file k under its known name on unit with status "old" or "new", in
// the file's form (a text file of fixed records, width > 0, with that record
// length; recl returns the length in use). A file that does not open is
// refused ("E-File not opened"), an input that is not there first with the
// system's reason, as any other failed opening gives its own.
void open_named(int k, int unit, const char* status, int width, int& recl, std::string& err) {
  auto& t = tables::pvinc5;
  const std::string name(kr::rtrim(t.afn(k, 1)));
  const char fm = t.flfm(k);
  int ok = 0;
  if (fm == 'h') {
    opflpn(unit, name, status, "header", ok, err);
  } else if (fm == 't' && width > 0) {
    std::string actual(kMaxFileName, ' ');
    int alen = 0;
    opsfl(unit, 1, name, status, "formatted", 0, "", 0, "", width, recl, actual, alen, 0, ok, err);
  } else {
    opflpn(unit, name, status, "formatted", ok, err);
  }
  if (iserr(err)) {
    // An output made on the unit before its opening failed (a line of its
    // echo refused) is this run's and may be incomplete: the end of the
    // run settles it and says so.
    if (std::string_view(status) == "new" && fio::connected(unit)) t.afs(k, 1) = 'w';
    return peret("FXOADF");
  }
  if (ok != 1) fail_here("E-File not opened", err);
}

// Whether an input can be opened for reading at all: it is there, is no
// directory, may be read, and can be read as a file.
bool can_read(std::string_view name) {
  const std::string nm(kr::rtrim(name));
  struct stat st {};
  return ::stat(nm.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(nm.c_str(), R_OK) == 0 &&
         lifecycle::readable_as_input(nm);
}

// Takes the "file" statements of the Command file into afn(i, 1), each name
// read as the register of the run's files learnt it when the Command file
// was read (command_file::read_file_statement). The line that a statement
// for a file of updated values alone is not needed is written unless quiet
// (a look ahead at the names).
void file_statements(int repok, std::string_view root, bool quiet, std::string& err) {
  auto& t = tables::pvinc5;
  auto& cm = tables::krcm;
  const command_file::CmfStem stem{repok, std::string(root)};
  for (;;) {
    int n = 0, i = 0, endoff = 0;
    next_file_statement("file", 1, n, i, endoff, err);
    if (iserr(err) || n == 0) return;
    if (!blank(t.afn(i, 1)))
      return refuse_repeat(n, "original", t.fllnam(i), "E-Original file name specified twice", err);
    const command_file::GivenName given = command_file::read_file_statement(n, cm, stem, err).name;
    if (iserr(err)) return peret("FXOADF");
    command_file::refuse_given_name(given, "logical file '" + std::string(kr::rtrim(t.fllnam(i))) + "'", err);
    if (iserr(err)) return peret("FXOADF");
    t.afn(i, 1) = kr::pad(given.name, kMaxFileName);
    if (kr::rtrim(t.fltyp(i)) == "wuv" && quiet) {
      t.afn(i, 1) = std::string(kMaxFileName, ' ');
    } else if (kr::rtrim(t.fltyp(i)) == "wuv") {
      krto2("\\n \\%\\% For information only. Logical file '%t'", " is only to hold updated", t.fllnam(i), "", 0, 0,
            err);
      if (!iserr(err))
        krto2(" values.  Thus a statement of the form", "\\n  \"file %t = ... ;\"\\n is not needed %s.", t.fllnam(i),
              "in your Command file", 0, 0, err);
      if (iserr(err)) return peret("FXOADF");
      t.afn(i, 1) = std::string(kMaxFileName, ' ');
    }
  }
}

// Asks at the terminal for the name of a text file (a carriage return makes
// the terminal the file: terminal is set and nothing is opened). The answer
// takes up to the 512 characters of a name. A name that would be one file
// with another file of the run is refused before anything is opened, as for
// a name given on the Command file. An input is opened; a new file is only
// tried (it is made once every data file is named).
void ask_text_file(int k, int unit, const char* status, int cs, int writes_done, std::string_view display,
                   bool pending, bool& terminal, std::string& err) {
  const bool is_new = std::string_view(status) == "new";
  auto& t = tables::pvinc5;
  terminal = false;
  for (;;) {
    krto1(" Please input the full name %s", "(including suffix) of this file, or", 0, err);
    if (!iserr(err)) krto("  enter a carriage-return to make this the terminal.", err);
    std::string line(kMaxFileName, ' ');
    if (!iserr(err)) krincs(line, err);
    if (iserr(err)) return peret("FXOADF");
    if (blank(line)) {
      terminal = true;
      t.afn(k, 1) = std::string(kMaxFileName, ' ');
      return;
    }
    t.afn(k, 1) = kr::pad(kr::rtrim(line), kMaxFileName);
    precheck(k, kr::rtrim(line), cs, writes_done, display, pending, err);
    if (iserr(err)) return;
    int ok = 0;
    if (is_new)
      krtnew(kr::rtrim(line), NewFile::text, ok, err);
    else
      opflpn(unit, kr::rtrim(line), status, "formatted", ok, err);
    if (iserr(err)) return peret("FXOADF");
    if (ok == 1) return;
    // A file the failed opening left on the unit is closed, so that the
    // next name can be opened there.
    if (!is_new) close_left_file(unit);
    int again = 0;
    krto("\\n Unable to open this.", err);
    if (!iserr(err)) krdfnm(again, err);
    if (iserr(err)) return peret("FXOADF");
    if (again == 0) return fail_here("E-File not opened", err);
  }
}

}  // namespace

void mark_statement(int n, std::string& err) {
  auto& cm = tables::krcm;
  command_file::cmsep("sm", n, std::abs(cm.cmst(n)) + 1, cm, err);
}

void refuse_repeat(int n, std::string_view which, std::string_view lname, std::string_view error, std::string& err) {
  mark_statement(n, err);
  if (!iserr(err))
    krto2("\\n \\%\\% Name of " + std::string(which) + " version of file '%t'",
          "\\n  has been specified twice on the Command file.", lname, "", 0, 0, err);
  if (iserr(err)) return peret("FXOADF");
  fail_here(error, err);
}

void next_file_statement(std::string_view key, int words, int& n, int& file, int& endoff, std::string& err) {
  auto& t = tables::pvinc5;
  auto& cm = tables::krcm;
  n = file = endoff = 0;
  command_file::cmgnck(key, n, cm, err);
  if (iserr(err)) return peret("FXOADF");
  if (n == 0) return;
  std::string lname;
  int found = 0;
  command_file::cmgnwc(lname, n, 1, endoff, words, cm, err);
  if (!iserr(err)) gicfd(lname, t.MMNFL, t.fllnam, 1, t.NUMFL, found, file, err);
  if (iserr(err)) return peret("FXOADF");
  if (found != 0) return;
  mark_statement(n, err);
  if (!iserr(err)) krto1("\\n \\%\\% Unknown logical file name '%t'.", lname, 0, err);
  if (iserr(err)) return peret("FXOADF");
  fail_here("E-Unknown logical file name", err);
}

void report_data_file(int report_unit, bool form_ha, std::string_view role, std::string_view lname,
                      std::string_view given, int unit, std::string& err) {
  const int n = ++niouf.count;
  const std::string digits = itoc(n);
  std::string line(kMaxFileName, ' ');
  auto put = [&](std::size_t col, std::string_view s) {
    for (std::size_t i = 0; i < s.size() && col - 1 + i < line.size(); ++i) line[col - 1 + i] = s[i];
  };
  put(1, "Lfile ");
  put(7, digits);
  put(7 + digits.size(), " =");
  put(15, form_ha ? "HA  " : "text");
  put(20, role);
  put(28, kr::rtrim(lname));
  krtowe('f', report_unit, 'a', kr::rtrim(std::string_view(line).substr(0, 45)));
  if (!blank(given)) {
    krtowe('f', report_unit, 'a', "File " + digits + " = " + std::string(kr::rtrim(given)));
    return;
  }
  krfnrp("File " + digits, unit, err);
  if (iserr(err)) peret("FXOADF");
}

namespace {

// The Header Array input files named so far are listed at once before they
// are opened one by one: each opening then finds its file's listing kept.
// A name that is not the file the run opens in the end (or none at all) costs
// only its listing.
void list_inputs_ahead(int writes_done, bool from_cmf) {
  const auto& t = tables::pvinc5;
  std::vector<std::string> names;
  try {
    for (int k = 1; k <= t.NUMFL; ++k) {
      if (!used(k, writes_done) || kr::rtrim(t.fltyp(k)) != "old" || t.flfm(k) != 'h') continue;
      const std::string& given = t.flstat(k) == 'a' ? t.flanam(k) : t.afn(k, 1);
      const std::string_view name = kr::rtrim(given);
      if ((t.flstat(k) == 'a' || from_cmf) && !name.empty()) names.emplace_back(name);
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  if (names.size() > 1) header_array::list_ahead(names);
}

// The start shared by the naming and its look ahead: the case rule, the
// road of the input and the Command file's root for "<cmf>".
void naming_context(VersionContext& c, std::string& err) {
  krbnf1("case-sensitive file names", c.case_sensitive, err);
  if (!iserr(err)) krcmdf(c.from_cmf, err);
  if (iserr(err)) return peret("FXOADF");
  if (c.from_cmf == 0) return;
  command_file::cmf_root(kr::rtrim(krbas1.cmffn), c.repok, c.cmroot);
  if (c.repok != 0 && c.cmroot.size() > kMaxFileName) return internal("E-CMROOT not long enough", err);
  if (c.repok == 0) c.cmroot.clear();
}

// The look ahead of check_data_names over the names now in afn(., 1).
void check_names(const VersionContext& c, const DataFilePlan& plan, std::string_view display, std::string& err) {
  auto& t = tables::pvinc5;
  if (c.from_cmf != 0) {
    file_statements(c.repok, c.cmroot, true, err);
    if (iserr(err)) return;
  }
  for (int k = 1; k <= t.NUMFL; ++k) {
    if (!used(k, plan.writes_done)) continue;
    if (t.flstat(k) == 'a') t.afn(k, 1) = kr::pad(kr::rtrim(t.flanam(k)), kMaxFileName);
    if (blank(t.afn(k, 1))) {
      if (c.from_cmf != 0) return not_named(k, err);
      continue;  // asked at the terminal, and checked then
    }
    int width = 0;
    if (t.flfm(k) == 't' && t.flrls(k) > 0) text_width(k, width, err);
    const bool pending = plan.display_pending != 0;
    if (!iserr(err)) precheck(k, kr::rtrim(t.afn(k, 1)), c.case_sensitive, plan.writes_done, display, pending, err);
    if (iserr(err)) return;
    if (kr::rtrim(t.fltyp(k)) == "old" && !can_read(t.afn(k, 1))) {
      // The opening that the naming would make, with its messages, fails
      // here, before any new file is created (a file that has come in the
      // meantime is opened and closed again).
      int unit = 0, recl = 0;
      std::string desc = "RDUN  ";
      kruni2("new", unit, desc, err);
      if (iserr(err)) return peret("FXOADF");
      announce(k, err);
      if (!iserr(err)) open_named(k, unit, "old", width, recl, err);
      if (iserr(err)) return;
      clseq(unit, "keep", err);
      if (!iserr(err)) krunit("end", unit, err);
      if (iserr(err)) return peret("FXOADF");
    }
    int status = 0;
    OpenFailure cause = OpenFailure::none;
    if (kr::rtrim(t.fltyp(k)) == "new" && !can_make(t.afn(k, 1), new_file_kind(k), status, cause)) {
      // An output that cannot be made (its folder missing or closed to
      // writing, a folder or device of its name, a name too long) fails
      // here with the messages and the error of its opening (open_named),
      // before any earlier output is replaced.
      announce(k, err);
      if (!iserr(err)) explain_new(t.afn(k, 1), status, cause, err);
      if (iserr(err)) return peret("FXOADF");
      return fail_here("E-File not opened", err);
    }
    earlier_clash(k, c.case_sensitive, err);
    if (iserr(err)) return;
  }
}

// Output k, just opened on the write unit (recl: the record length of a
// text file): its Report-file entry, its creation information, closed and
// kept for the writes of the passes.
void made(int k, int recl, const VersionContext& c, const DataFilePlan& plan, std::string& err) {
  auto& t = tables::pvinc5;
  auto& u = dfunits;
  const char fm = t.flfm(k);
  t.afs(k, 1) = 'w';
  if (fm == 't' && t.flrls(k) > 0) t.flrls(k) = recl;
  if (c.report != 0) {
    report_data_file(c.report_unit, fm == 'h', "output ", t.fllnam(k), "", u.wrun, err);
    if (iserr(err)) return;
  }
  if (fm == 'g') text_output::txtbgf("top", u.wrun, err);
  if (!iserr(err)) wrcref(u.wrun, plan.progid, fm == 'h' ? "header" : "print", err);
  if (iserr(err)) return peret("FXOADF");
  if (fm == 'h')
    header_array::clnwhf(u.wrun, "keep", err);
  else
    clseq(u.wrun, "keep", err);
  if (iserr(err)) return peret("FXOADF");
  t.afs(k, 1) = 'd';
  file_made(data_key(k));
  remember_output(k, 1, fm == 'h' ? 'h' : 't', t.afn(k, 1));
  output_checked(k, 1);
}

}  // namespace

void enter_data_roles(std::string& err) {
  const auto& t = tables::pvinc5;
  for (int k = 1; k <= t.NUMFL; ++k) {
    const std::string key = data_key(k);
    const std::string name = registered_name(key);
    if (name.empty()) continue;
    name_file(key, kr::rtrim(t.fltyp(k)) == "new" ? Role::output : Role::input, "Data", name, false, "FXOADF", err);
    if (iserr(err)) return;
  }
}

void check_data_names(const DataFilePlan& plan, std::string& err) {
  auto& t = tables::pvinc5;
  auto& cm = tables::krcm;
  if (t.NUMFL <= 0 || plan.usoebc != 0) return;
  VersionContext c;
  naming_context(c, err);
  if (iserr(err)) return;
  // Only a look: the statements stay unprocessed and the names unset, for
  // fxoadf to take them as it would without it.
  std::vector<std::string> names;
  kr::Vec1<int> marks;
  try {
    marks = cm.cmst;
    names.reserve(std::size_t(t.MMNFL));
    for (int i = 1; i <= t.MMNFL; ++i) names.push_back(t.afn(i, 1));
  } catch (const std::bad_alloc&) {
    return alloc_failed(kStatNoMemory, "FXOADF", err);
  }
  for (int i = 1; i <= t.MMNFL; ++i) t.afn(i, 1) = std::string(kMaxFileName, ' ');
  check_names(c, plan, kr::rtrim(plan.display), err);
  cm.cmst = std::move(marks);
  for (int i = 1; i <= t.MMNFL; ++i) t.afn(i, 1) = std::move(names[std::size_t(i - 1)]);
}

void fxoadf(DataFilePlan& plan, std::string& err) {
  auto& t = tables::pvinc5;
  auto& u = dfunits;
  VersionContext c;

  naming_context(c, err);
  if (iserr(err)) return;
  if (plan.formula_initial_updated == 0) plan.formula_initial_data = plan.formula_initial_copy = 0;
  krrec(c.recovery, err);
  std::string desc = "RDUN  ";
  if (!iserr(err)) kruni2("new", u.rdun, desc, err);
  desc = "WRUN  ";
  if (!iserr(err)) kruni2("new", u.wrun, desc, err);
  if (iserr(err)) return peret("FXOADF");

  for (int j = 3; j <= 9; ++j) {
    int len = 0;
    krsuf("ud" + std::to_string(j), c.suffix[std::size_t(j)], len, err);
    if (iserr(err)) return peret("FXOADF");
    c.suffix[std::size_t(j)].resize(std::size_t(std::max(len, 0)), ' ');
    if (j == 3) c.suffix_len = len;
    if (len != c.suffix_len) return fail_here("E-Suffix lengths not equal", err);
  }

  u.lfnord = u.lfnowr = 0;
  u.lffowr = ' ';
  if (plan.extra_data != 0) {
    tstlei(t.NUMFL + 1, t.MMNFL, "E 1 110", err);
    if (iserr(err)) return peret("FXOADF");
  }
  c.underline = " " + std::string(74, '-');
  for (int i = 1; i <= t.MMNFL; ++i) {
    for (int j = 1; j <= 9; ++j) t.afn(i, j) = std::string(kMaxFileName, ' ');
    t.flntru(i) = 0;
  }
  krrpt(c.report, c.report_unit, err);
  if (iserr(err)) return peret("FXOADF");

  std::vector<std::string> orig;  // each original file's name as the user gave it
  try {
    orig.assign(std::size_t(std::max(t.MMNFL, 0)) + 1, std::string());
  } catch (const std::bad_alloc&) {
    return alloc_failed(kStatNoMemory, "FXOADF", err);
  }
  const std::string_view display = kr::rtrim(plan.display);
  const bool pending = !display.empty() && plan.display_pending != 0;
  std::vector<int> answered;  // outputs answered at the terminal, made once all are named

  if (t.NUMFL > 0 || plan.extra_data != 0) {
    if (plan.usoebc == 0) {
      if (c.from_cmf != 0) {
        file_statements(c.repok, c.cmroot, false, err);
        if (iserr(err)) return;
      }
      list_inputs_ahead(plan.writes_done, c.from_cmf != 0);
      for (int k = 1; k <= t.NUMFL; ++k) {
        if (!used(k, plan.writes_done)) continue;
        const std::string_view ty = kr::rtrim(t.fltyp(k));
        const std::string& lname = t.fllnam(k);
        const char fm = t.flfm(k);
        if (t.flstat(k) == 'a') t.afn(k, 1) = kr::pad(kr::rtrim(t.flanam(k)), kMaxFileName);
        bool named = t.flstat(k) == 'a';
        if (!named && c.from_cmf != 0) {
          if (blank(t.afn(k, 1))) return not_named(k, err);
          named = true;
        }
        int unit = 0;
        if (ty == "old") {
          if (u.lfnord != 0 && u.lfnord != k) {
            clseq(u.rdun, "keep", err);
            if (iserr(err)) return peret("FXOADF");
            t.afs(u.lfnord, 1) = 'k';
            u.lfnord = 0;
          }
          unit = u.rdun;
        } else if (ty == "new") {
          unit = u.wrun;
        } else {
          return internal("E-Unexpected FLTYP", err);
        }
        const char* status = ty == "old" ? "old" : "new";
        if (fm == 't' && t.flrls(k) > 0) {
          text_width(k, t.flrls(k), err);
          if (iserr(err)) return;
        }
        bool terminal = false;
        int ok = 0, recl = 0;
        if (named) {
          announce(k, err);
          if (iserr(err)) return;
          const std::string name(kr::rtrim(t.afn(k, 1)));
          if (ty == "old") orig[std::size_t(k)] = name;
          precheck(k, name, c.case_sensitive, plan.writes_done, display, pending, err);
          if (iserr(err)) return;
          open_named(k, unit, status, fm == 't' ? t.flrls(k) : 0, recl, err);
          if (iserr(err)) return;
        } else {
          const std::size_t l = kr::rtrim(lname).size();
          krto1(ty == "old" ? "\\n ORIGINAL DATA FILE WITH LOGICAL NAME '%t'" : "\\n NEW DATA FILE WITH LOGICAL NAME '%t'",
                lname, 0, err);
          if (!iserr(err)) krto1("%t", c.underline.substr(0, std::min(c.underline.size(), l + (ty == "old" ? 40 : 35))), 0, err);
          if (iserr(err)) return peret("FXOADF");
          std::string actual(kMaxFileName, ' ');
          // A typed name is checked as a name given on the Command file is,
          // before its opening (which removes an existing file for a new
          // one): a clash ends the run, its traceback line written by the
          // check.
          bool refused = false;
          const NameCheck check = noting_refusal(
              [&](std::string_view typed, std::string& e) {
                precheck(k, typed, c.case_sensitive, plan.writes_done, display, pending, e);
              },
              refused);
          const auto back = [&] {
            if (!refused) peret("FXOADF");
          };
          if (ty == "new" && (fm == 'h' || (fm == 't' && t.flrls(k) > 0))) {
            // An output answered here is only named and tried: it is made
            // once every data file is named (below), so that a later answer
            // that refuses the run replaces no earlier output.
            asknew(check, new_file_kind(k), actual, ok, err);
            if (iserr(err)) return back();
            if (ok != 1) return fail_here(fm == 'h' ? "E-Unable to open original data file" : "E-File not opened", err);
            t.afn(k, 1) = kr::pad(kr::rtrim(actual), kMaxFileName);
          } else if (fm == 'h') {
            opfile(unit, status, "header", check, actual, ok, err);
            if (iserr(err)) return back();
            if (ok != 1) return fail_here("E-Unable to open original data file", err);
            t.afn(k, 1) = kr::pad(kr::rtrim(actual), kMaxFileName);
          } else if (fm == 't' && t.flrls(k) > 0) {
            int alen = 0;
            opsfl(unit, 0, "", status, "formatted", 0, "", 0, "", t.flrls(k), recl, actual, alen, 0, check, ok, err);
            if (iserr(err)) return back();
            if (ok != 1) return fail_here("E-File not opened", err);
            t.afn(k, 1) = kr::pad(kr::rtrim(actual), kMaxFileName);
          } else {
            ask_text_file(k, unit, status, c.case_sensitive, plan.writes_done, display, pending, terminal, err);
            if (iserr(err)) return;
            if (terminal) continue;
          }
          if (ty == "new") {
            earlier_clash(k, c.case_sensitive, err);
            if (iserr(err)) return;
            answered.push_back(k);
            continue;
          }
        }
        if (ty == "old" && pending) {
          display_input(k, kr::rtrim(t.afn(k, 1)), display, c.case_sensitive, err);
          if (iserr(err)) return;
        }
        if (krcvnm.converted == 'y') {
          t.afn(k, 1) = kr::pad(kr::rtrim(krcvnm.opened), kMaxFileName);
          t.fltempcopy(k) = 'y';
          std::string mark(1, ' ');
          int ru = u.rdun;
          kruni2("nottempc", ru, mark, err);
          if (iserr(err)) return peret("FXOADF");
        }
        // The input as this first opening found it, held for the run.
        if (ty == "old") {
          check_input(t.afn(k, 1), unit, k, 1, err);
          if (iserr(err)) return peret("FXOADF");
        }
        earlier_clash(k, c.case_sensitive, err);
        if (iserr(err)) return;
        if (ty == "new") {
          made(k, recl, c, plan, err);
          if (iserr(err)) return;
          continue;
        }
        t.afs(k, 1) = 'r';
        if (c.report != 0) {
          std::string given;
          if (c.from_cmf != 0) {
            given = orig[std::size_t(k)];
            if (blank(given)) return internal("E-AFNOrig1 is blank", err);
          }
          report_data_file(c.report_unit, fm == 'h', "input  ", lname, given, unit, err);
          if (iserr(err)) return;
        }
        u.lfnord = k;
      }
      // The outputs answered above, made now that every data file is named.
      for (const int k : answered) {
        int recl = 0;
        open_named(k, u.wrun, "new", t.flfm(k) == 't' ? t.flrls(k) : 0, recl, err);
        if (!iserr(err)) made(k, recl, c, plan, err);
        if (iserr(err)) return;
      }
    }
    if (u.lfnord > 0) {
      clseq(u.rdun, "keep", err);
      if (iserr(err)) return peret("FXOADF");
      t.afs(u.lfnord, 1) = 'k';
      u.lfnord = 0;
    }
    orig.clear();
    if (plan.model_updates != 0) {
      name_versions(plan, c, err);
      if (iserr(err)) return;
    }
  }

  krseci(0);
  if (c.report != 0) krtowe('f', c.report_unit, 'a', "Number of IOU files = " + itoc(niouf.count));
}

}  // namespace run_files
