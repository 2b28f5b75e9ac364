#include "lifecycle/newfiles.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "lifecycle/logfile.h"
#include "lifecycle/openfile.h"
#include "services/cmdline.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/units.h"

namespace lifecycle {

using namespace services;

namespace {

constexpr std::string_view kRoutine = "KRCRNF";

bool identity(std::string_view name, dev_t& dev, ino_t& ino) {
  struct stat st {};
  const std::string n(kr::rtrim(name));
  if (n.empty() || ::stat(n.c_str(), &st) != 0) return false;
  dev = st.st_dev;
  ino = st.st_ino;
  return true;
}

// Whether the file of the name is the one of this device and inode.
bool is_file(std::string_view name, dev_t dev, ino_t ino) {
  dev_t d{};
  ino_t i{};
  return identity(name, d, i) && d == dev && i == ino;
}

// The path a name leads to, for names of files that need not exist yet.
std::string path_of(std::string_view name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(std::string(kr::rtrim(name)), ec), ec);
  return ec ? std::string(kr::rtrim(name)) : p.lexically_normal().string();
}

// A file named to be created later, and the unit its lines go to meanwhile.
struct Named {
  bool on = false;
  std::string name;
  int unit = 0;
  // The log's lines up to here, those written before it was named, are
  // copied as a log chosen then would have received them (krplog): each up
  // to its last non-blank character and at most kMaxLogLine long.
  std::int64_t copied_as_then = 0;
};

constexpr std::size_t kMaxLogLine = 1024;

struct State {
  std::array<Named, 3> files;
  RunFileLookup lookup = nullptr;
  bool ended = false;  // the end of the run has created them
};
State state;

Named& entry(Later which) { return state.files[std::size_t(which)]; }

const char* kind_of(Later which) {
  switch (which) {
    case Later::log:
      return "Log";
    case Later::sif:
      return "SIF";
    case Later::report:
      return "Report";
  }
  return "";
}

constexpr Later kLater[] = {Later::log, Later::sif, Later::report};

// The file named for later that name is, if any: compared as files (dev,
// ino) while name exists, else by the paths the names lead to.
std::optional<Later> named_for_later(std::string_view name, dev_t dev, ino_t ino, bool exists) {
  for (Later which : kLater) {
    const Named& n = entry(which);
    if (n.on && (exists ? is_file(n.name, dev, ino) : path_of(n.name) == path_of(name))) return which;
  }
  return std::nullopt;
}

// Copies the lines of the temporary file on `from` (rewound first) to the
// file on `to`: those before position `then` as krplog copies them, the
// others as they are.
void copy_lines(int from, int to, std::int64_t then, std::string& err) {
  // A log that the system refused a write to holds what it could take.
  const LogFailure failed = log_failure();
  int rc = failed.open && failed.unit == from ? 0 : fio::flush(from);
  if (rc != 0) return krwerr(from, rc, err);
  if (rc = fio::rewind(from); rc != 0) return krrerr(from, rc, err);
  std::string line;
  for (;;) {
    std::int64_t at = then;
    if (then > 0 && (rc = fio::tell(from, at)) != 0) return krrerr(from, rc, err);
    rc = fio::read_line(from, line);
    if (rc == -1) return;
    if (rc != 0) return krrerr(from, rc, err);
    std::string_view out = line;
    if (at < then) {
      if (out.size() > kMaxLogLine) out = out.substr(0, kMaxLogLine);
      out = kr::trimmed1(out.empty() ? std::string_view(" ") : out);
    }
    if (rc = fio::write_line(to, out); rc != 0) return krwerr(to, rc, err);
  }
}

// A file that is not created after all: the log and the SIF stay on their
// temporary files (the end of the run names them), a Report file is given
// up.
void give_up(Later which, const Named& n) {
  if (which != Later::report) return;
  std::string priv;
  clseq(n.unit, "delete", priv);
  int u = n.unit;
  krunit("end", u, priv);
  krsrpt(0, 0);
}

// Takes a file off the files named for later (the checks then look at the
// others) and hands back what it was.
Named take(Later which) {
  const Named n = entry(which);
  entry(which) = Named{};
  if (which == Later::log && n.on) log_known_as(0, "");
  return n;
}

// Creates one file named for later on its own unit: checked, opened under
// its name, given the lines of its temporary file, and the temporary file
// deleted.
void create(Later which, std::string& err) {
  if (!entry(which).on) return;
  const Named n = take(which);
  const std::string kind = kind_of(which);
  refuse_file_of_run(kind, n.name, kRoutine, err);
  if (iserr(err)) return give_up(which, n);
  int unit = 0, ok = 0;
  krunit("new", unit, err);
  if (iserr(err)) {
    give_up(which, n);
    return peret(kRoutine);
  }
  auto release = [&] {
    std::string priv;
    krunit("end", unit, priv);
  };
  opflpn(unit, n.name, "nwk", "formatted", ok, err);
  if (iserr(err) || ok == 0) {
    release();
    give_up(which, n);
    if (iserr(err)) return peret(kRoutine);
    if (which == Later::report) {
      krto1("%t", "(Not writing a report file)", 0, err);
      return;
    }
    if (which == Later::sif) return;
    seterr(err, "E-Unable to open log file");
    return peretm(kRoutine, err);
  }
  copy_lines(n.unit, unit, n.copied_as_then, err);
  std::string opened;
  fio::name_of(unit, opened);
  const int closed = fio::close(unit, false);
  release();
  if (iserr(err)) {
    give_up(which, n);
    return peretm(kRoutine, err);
  }
  if (closed != 0) {
    give_up(which, n);
    close_failed(unit, closed, err);
    return peretm(kRoutine, err);
  }
  // The temporary file goes, and its unit goes on with the file itself. A
  // log that a refused write took out of use stays out of use, now as the
  // file that holds the part written (the end of the run says so).
  fio::close(n.unit, true);
  if (which == Later::log) krtmpl.reset();
  fio::OpenSpec spec;
  spec.name = opened;
  spec.status = "old";
  spec.append = true;
  if (const int rc = fio::open(n.unit, spec); rc != 0) {
    // The file has just been made: only a system failure can stop this.
    if (which == Later::log) krslog(0, 0, 'n', err);
    if (which == Later::sif) krssif(0, 0);
    if (which == Later::report) krsrpt(0, 0);
    krtowe('t', 0, 'x', "");
    krtowe('t', 0, 'x', " **UNABLE TO OPEN FILE '" + opened + "'.");
    krtowe('t', 0, 'x', "     (IOSTAT value is " + edit::iw(rc, 6) + ".)");
    krtios(rc);
    seterr(err, "E-Unable to open " + std::string(which == Later::log ? "log" : kind) + " file");
    return peretm(kRoutine, err);
  }
}

}  // namespace

bool same_file(std::string_view name, std::string_view other) {
  dev_t d{};
  ino_t i{};
  return identity(name, d, i) && is_file(other, d, i);
}

bool open_in_run(std::string_view name, std::string& other) {
  dev_t d{};
  ino_t i{};
  const bool exists = identity(name, d, i);
  if (const auto which = named_for_later(name, d, i, exists)) {
    other = entry(*which).name;
    return true;
  }
  if (!exists) return false;
  for (int unit = kFirstUnit; unit <= kLastUnit; ++unit) {
    std::string open;
    if (!fio::connected(unit) || !fio::name_of(unit, open)) continue;
    if (is_file(open, d, i)) {
      other = std::string(kr::rtrim(open));
      return true;
    }
  }
  // The Command file is closed once it has been read, but stays the run's;
  // the files the command line names are the run's before they are opened.
  for (const std::string* own : {&krbas1.cmffn, &krbas1.stifn}) {
    const std::string file(kr::rtrim(*own));
    if (!file.empty() && is_file(file, d, i)) {
      other = file;
      return true;
    }
  }
  return false;
}

void refuse_same_file(std::string_view kind, std::string_view name, std::string_view other,
                      std::string_view routine, std::string& err) {
  const std::string k(kind);
  krtog('t', 0, "\\n \\%\\% The name of the %t file '%t'", "\\n  is the same file as '%t', which the run reads.",
        "\\n You must change one of these names and rerun this.", k, kr::rtrim(name), other, 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret(routine);
  seterr(err, "E-" + k + " file is same as for another file");
  peretm(routine, err);
}

void set_run_file_lookup(RunFileLookup lookup) { state.lookup = lookup; }

void refuse_file_of_run(std::string_view kind, std::string_view name, std::string_view routine, std::string& err) {
  std::string other;
  if (open_in_run(name, other) || (state.lookup != nullptr && state.lookup(name, other)))
    refuse_same_file(kind, name, other, routine, err);
}

void refuse_input_named_later(std::string_view input, std::string_view routine, std::string& err) {
  dev_t d{};
  ino_t i{};
  const bool exists = identity(input, d, i);
  const auto which = named_for_later(input, d, i, exists);
  if (!which) return;
  // Refused for good: the end of the run does not make it after all.
  const Named refused = take(*which);
  refuse_same_file(kind_of(*which), refused.name, kr::rtrim(input), routine, err);
  give_up(*which, refused);
}

void name_log_later(std::string_view name, std::string& err) {
  if (krtmpl.unit <= 0 || !fio::connected(krtmpl.unit)) {
    return internal_error("E-No temporary log for the log file", "KRNLOG", err);
  }
  std::int64_t then = 0;
  int rc = fio::flush(krtmpl.unit);
  if (rc == 0) rc = fio::tell(krtmpl.unit, then);
  if (rc != 0) {
    log_write_failed(krtmpl.unit, rc, err);
    return peretm("KRNLOG", err);
  }
  entry(Later::log) = Named{true, std::string(kr::rtrim(name)), krtmpl.unit, then};
  log_known_as(krtmpl.unit, kr::rtrim(name));
}

void name_file_later(Later which, int unit, std::string_view name, std::string& err) {
  std::string temp;
  if (!open_temporary(unit, which == Later::sif ? ".sif" : ".rpt", "temporary file", temp)) {
    seterr(err, "E-Unable to open temporary file");
    return peretm("KRNFIL", err);
  }
  entry(which) = Named{true, std::string(kr::rtrim(name)), unit};
}

bool named_later(Later which) { return entry(which).on; }

void forget_named_later(Later which) { take(which); }

void create_named_files(std::string& err) {
  for (Later which : kLater) {
    create(which, err);
    if (iserr(err)) return;
  }
}

void create_named_files_at_end(std::string& err) {
  if (state.ended) return;
  state.ended = true;
  for (Later which : kLater) {
    std::string priv;
    create(which, priv);
    if (iserr(priv) && !iserr(err)) err = priv;
  }
}

void create_named_log(int unit) {
  const Named& n = entry(Later::log);
  if (!n.on || n.unit != unit || state.ended) return;
  std::string priv;
  create(Later::log, priv);
}

void reset_named_files() { state = State{}; }

}  // namespace lifecycle
