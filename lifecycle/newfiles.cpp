#include "lifecycle/newfiles.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "lifecycle/logfile.h"
#include "lifecycle/openfile.h"
#include "lifecycle/register.h"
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
  bool ended = false;  // the end of the run has created them
};
State state;

Named& entry(Later which) { return state.files[std::size_t(which)]; }

// Each file: its word in a refusal, its key and role in the register of the
// run's files (in the order of Later).
struct What {
  const char* kind;
  const char* key;
  Role role;
};
constexpr What kWhat[] = {{"Log", "log", Role::log}, {"SIF", "sif", Role::sif}, {"Report", "report", Role::report}};

const char* kind_of(Later which) { return kWhat[std::size_t(which)].kind; }
const char* key_of(Later which) { return kWhat[std::size_t(which)].key; }
Role role_of(Later which) { return kWhat[std::size_t(which)].role; }

constexpr Later kLater[] = {Later::log, Later::sif, Later::report};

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
  forget_file(key_of(which));
  if (which != Later::report) return;
  std::string priv;
  clseq(n.unit, "delete", priv);
  int u = n.unit;
  krunit("end", u, priv);
  krsrpt(0, 0);
}

// Takes a file off the files named for later and hands back what it was;
// its entry in the register stays until it is made or refused.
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
  check_before_making(key_of(which), kRoutine, err);
  if (iserr(err)) {
    forget_file(key_of(which));
    return give_up(which, n);
  }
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
  file_made(key_of(which));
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

void give_up_named(std::string_view key) {
  for (Later which : kLater)
    if (key == key_of(which) && entry(which).on) give_up(which, take(which));
}

void name_log_later(std::string_view name, std::string& err) {
  if (krtmpl.unit <= 0 || !fio::connected(krtmpl.unit)) {
    return internal_error("E-No temporary log for the log file", "KRNLOG", err);
  }
  name_file(key_of(Later::log), Role::log, "Log", name, true, "KRNLOG", err);
  if (iserr(err)) return;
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
  name_file(key_of(which), role_of(which), kind_of(which), name, true, "KRNFIL", err);
  if (iserr(err)) return;
  std::string temp;
  if (!open_temporary(unit, which == Later::sif ? ".sif" : ".rpt", "temporary file", temp)) {
    forget_file(key_of(which));
    seterr(err, "E-Unable to open temporary file");
    return peretm("KRNFIL", err);
  }
  entry(which) = Named{true, std::string(kr::rtrim(name)), unit};
}

bool named_later(Later which) { return entry(which).on; }

void forget_named_later(Later which) {
  take(which);
  forget_file(key_of(which));
}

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
