#include "run_files/filenames.h"

#include <cerrno>

#include <sys/stat.h>

#include <map>
#include <utility>

#include "header_array/duphead.h"
#include "header_array/ha_common.h"
#include "services/constants.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/message.h"
#include "services/names.h"
#include "lifecycle/openfile.h"
#include "services/settings.h"
#include "services/strings.h"
#include "services/units.h"

namespace run_files {

using namespace services;
using namespace lifecycle;

namespace {

// Identity and size of an existing file.
struct FileId {
  bool ok = false;
  dev_t dev = 0;
  ino_t ino = 0;
  long long size = 0;
};

FileId file_id(std::string_view name) {
  FileId id;
  struct stat st;
  const std::string nm(kr::rtrim(name));
  if (nm.empty() || ::stat(nm.c_str(), &st) != 0) return id;
  id.ok = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = static_cast<long long>(st.st_size);
  return id;
}

// An output file closed complete by this run.
struct Output {
  std::string name;
  char form = 'h';
  FileId end;            // identity and size when it was closed
  bool pending = false;  // its duplicate-header check is still to be made
};

std::map<std::pair<int, int>, Output>& outputs() {
  static std::map<std::pair<int, int>, Output> m;
  return m;
}

// The inputs opened so far in the run, by logical file and version, as
// their first opening found them (fio::same_input tells what is compared).
std::map<std::pair<int, int>, fio::InputNote>& inputs() {
  static std::map<std::pair<int, int>, fio::InputNote> m;
  return m;
}

void internal(std::string_view text, std::string_view routine, std::string& err) {
  seterr(err, text);
  krpger(0);
  peretm(routine, err);
}

// A failure that the switching itself finds: its text and its traceback.
void fail_here(std::string_view text, std::string& err) {
  seterr(err, text);
  peretm("FXCOFL", err);
}

// Reopens an output at its remembered end when the file is still exactly as
// this run left it; opened is false when the full road must be taken.
void reopen_at_end(std::string_view name, int unit, char form, int newfile, int version, int recl, bool& opened,
                   std::string& err) {
  opened = false;
  auto it = outputs().find({newfile, version});
  if (it == outputs().end()) return;
  const Output& o = it->second;
  if (kr::rtrim(o.name) != kr::rtrim(name) || o.form != form) return;
  const FileId now = file_id(name);
  if (!now.ok || !o.end.ok || now.dev != o.end.dev || now.ino != o.end.ino || now.size != o.end.size) return;
  fio::OpenSpec spec;
  spec.name = std::string(kr::rtrim(name));
  spec.form = form == 'h' ? fio::Form::unformatted : fio::Form::formatted;
  spec.status = "old";
  spec.append = true;
  // The file is there as this run left it: only its removal meanwhile sends
  // the opening the full road; any other failure is the opening's failure.
  if (const int rc = fio::open(unit, spec); rc != 0) {
    if (rc == ENOENT) return;
    krto1("\\n **UNABLE TO OPEN FILE \\b'%t'.", spec.name, 0, err);
    if (iserr(err)) return peret("FXCOFL");
    if (!report_io_status(rc, err)) return peret("FXCOFL");
    return fail_here("E-New file not opened", err);
  }
  if (form == 't' && recl > 0) {
    int u = unit;
    krunit(recl > 999 ? std::string("w999") : "w" + itoc(recl), u, err);
    if (iserr(err)) return peret("FXCOFL");
  }
  int echo = 0;
  krefo(echo, err);
  if (!iserr(err) && echo != 0) kriefn(0, unit, "Opened, for writing, file", err);
  if (iserr(err)) return peret("FXCOFL");
  opened = true;
}

}  // namespace

void check_input(std::string_view name, int unit, int file, int version, std::string& err) {
  fio::InputNote now;
  if (const int rc = fio::content_key(unit, now.key); rc != 0) {
    krrerr(unit, rc, err);
    return peretm("FXCOFL", err);
  }
  const auto [it, first] = inputs().try_emplace({file, version}, now);
  if (first) {
    // Held for the run; where another run writes the file (or a name that
    // led elsewhere before the lock), what is read is still checked at every
    // later opening and after each read.
    fio::lock(unit, fio::Lock::shared, true);
    fio::watch(unit, now);
    return;
  }
  if (fio::same_input(it->second, now)) {
    fio::watch(unit, now);
    return;
  }
  if (!report_changed_input(name, err)) return peret("FXCOFL");
  peretm("FXCOFL", err);
}

void forget_inputs() { inputs().clear(); }

bool same_actual_name(std::string_view a, std::string_view b, int case_sensitive) {
  if (case_sensitive != 0) return kr::rtrim(a) == kr::rtrim(b);
  std::string priv;
  int eq = 0;
  iccheq(kr::rtrim(a), kr::rtrim(b), eq, priv);
  return eq != 0;
}

bool one_data_file(std::string_view a, std::string_view b, int case_sensitive) {
  return same_actual_name(a, b, case_sensitive) || one_file(a, b);
}

void fxcfn(int mmnfl, const kr::Arr<std::string>& afn, int i, int j, std::string& err) {
  if (i < 1 || i > mmnfl) return internal("E-ARG1 problem", "FXCFN", err);
  if (j < 1 || j > 9) return internal("E-ARG2 problem", "FXCFN", err);
  if (!kr::rtrim(afn(i, j)).empty()) return;
  std::string priv;
  krtog('t', 0, "\\n [AFN(%i,%i) is blank.]", "\\x", "\\x", "", "", "", i, j, 0.0f, 0.0f, priv);
  internal("E-AFN problem", "FXCFN", err);
}

void display_clash(int i, int j, int numfl, std::string_view name, const kr::Vec1<std::string>& fltyp,
                   const kr::Vec1<std::string>& fllnam, std::string_view display_name, int display_len, int cs,
                   std::string& err) {
  if (kr::rtrim(name).empty()) return;
  const std::string_view dsp = display_name.substr(0, std::size_t(std::max(0, std::min<int>(
                                                           display_len, int(display_name.size())))));
  const int m = nlfnam(name, err);
  if (iserr(err)) return peret("FXNTDS");
  if (m < 1 || display_len < 1) return internal("E-FLEN/LDSPF problem", "FXNTDS", err);
  if (!one_data_file(name.substr(0, std::size_t(m)), dsp, cs)) return;
  if (i <= numfl) {
    const char* kind = j == 1 ? (kr::rtrim(fltyp(i)) == "new" ? "output" : "original")
                              : (j == 2 ? "updated" : "intermediate");
    krtog('t', 0, "\\n \\%\\% The name of the %t file with logical name '%t'", "\\x", "\\x", kind, fllnam(i), "",
          0, 0, 0.0f, 0.0f, err);
  } else if (i <= numfl + 2) {
    if (j == 1) return internal("E-Unexpected FSNO", "FXNTDS", err);
    krto1("\\n \\%\\% The name of the %t file ", j == 2 ? "updated terminal or formula initial" : "intermediate extra",
          0, err);
  } else {
    return internal("E-Unexpected LFNO", "FXNTDS", err);
  }
  if (!iserr(err)) krto2("  must be different from the name \\b'%t'", "\\b of the Display file.", dsp, "", 0, 0, err);
  if (!iserr(err)) krto(" You must change one of these names and rerun this.", err);
  if (iserr(err)) return peret("FXNTDS");
  seterr(err, "E-Display file is same as for another file");
  peretm("FXNTDS", err);
}

void fxntds(int mmnfl, int numfl, const kr::Arr<std::string>& afn, const kr::Vec1<std::string>& fltyp,
            const kr::Vec1<std::string>& fllnam, int display_open, std::string_view display_name,
            int display_len, std::string& err) {
  if (display_open == 0) return;
  int cs = 0;
  krbnf1("case-sensitive file names", cs, err);
  if (iserr(err)) return peret("FXNTDS");
  for (int i = 1; i <= mmnfl; ++i) {
    for (int j = 1; j <= 9; ++j) {
      display_clash(i, j, numfl, afn(i, j), fltyp, fllnam, display_name, display_len, cs, err);
      if (iserr(err)) return;
    }
  }
}

void fxcofl(std::string_view name, int unit, int& current, char current_form, char type, char form, int newfile,
            int version, kr::Arr<char>& afs, int recl, std::string& err) {
  if (type != 'r' && type != 'w') return internal("E-Unexpected type", "FXCOFL", err);
  if (form != 'h' && form != 't') return internal("E-Unexpected form", "FXCOFL", err);
  if (recl < 0) return internal("E-Expect RECL=0", "FXCOFL", err);
  if (current != 0) {
    // A Header Array output keeps its duplicate-header check for its final
    // closing; here it is closed as it stands and its end remembered.
    std::string closed;
    const bool named = fio::name_of(unit, closed);
    clseq(unit, "keep", err);
    if (iserr(err)) return peret("FXCOFL");
    if (type == 'w' && named) remember_output(current, version, current_form == 'h' ? 'h' : 't', closed);
    afs(current, version) = 'k';
    current = 0;
  }
  bool opened = false;
  if (type == 'w') {
    inputs().erase({newfile, version});
    reopen_at_end(name, unit, form, newfile, version, recl, opened, err);
    if (iserr(err)) return;
  } else {
    fio::hold("read", kr::rtrim(name));
  }
  if (!opened) {
    const char* status = type == 'r' ? "OLD" : "WRO";
    int ok = 0;
    if (form == 'h') {
      opflpn(unit, name, status, "HEADER", ok, err);
    } else {
      int acrec = 0;
      opsfpn(unit, name, status, "formatted", recl, acrec, ok, err);
      if (iserr(err)) return peret("FXCOFL");
      if (ok == 1 && acrec != recl) return internal("E-ACREC differs from RECL", "FXCOFL", err);
    }
    if (iserr(err)) return peret("FXCOFL");
    if (ok != 1) return fail_here("E-New file not opened", err);
  }
  if (type == 'r') {
    check_input(name, unit, newfile, version, err);
    if (iserr(err)) {
      std::string priv;
      clseq(unit, "keep", priv);
      return;
    }
  }
  current = newfile;
  afs(newfile, version) = type;
  if (type == 'w' && !opened) {
    int ok = 0;
    endseq(unit, form == 'h' ? "header" : "formatted", ok, err);
    if (iserr(err)) return peret("FXCOFL");
    if (ok != 1) return fail_here("E-Could not go to end of file", err);
  }
}

void remember_output(int file, int version, char form, std::string_view name) {
  Output& o = outputs()[{file, version}];
  const bool was_pending = o.pending && kr::rtrim(o.name) == kr::rtrim(name);
  o.name = std::string(kr::rtrim(name));
  o.form = form;
  o.end = file_id(name);
  o.pending = form == 'h' || was_pending;
}

void output_checked(int file, int version) {
  auto it = outputs().find({file, version});
  if (it != outputs().end()) it->second.pending = false;
}

void check_outputs(int unit, std::string& err) {
  int echo = 0;
  krefo(echo, err);
  if (iserr(err)) return peret("FXCOFL");
  krsefo(0);
  for (auto& [key, o] : outputs()) {
    if (!o.pending || o.form != 'h') continue;
    o.pending = false;
    const FileId now = file_id(o.name);
    if (!now.ok) continue;  // removed since: nothing to check
    int ok = 0;
    opflpn(unit, o.name, "WRO", "HEADER", ok, err);
    if (!iserr(err) && ok == 1) header_array::clnwhf(unit, "keep", err);
    if (iserr(err) || ok != 1) krsefo(echo);
    if (iserr(err)) return peret("FXCOFL");
    // The opener has said why a file that is there did not open.
    if (ok != 1) return fail_here("E-New file not opened", err);
    o.end = file_id(o.name);
  }
  krsefo(echo);
}

void forget_outputs() { outputs().clear(); }

}  // namespace run_files
