#include "lifecycle/newfiles.h"

#include <array>
#include <cstdint>

#include "lifecycle/logfile.h"
#include "lifecycle/openfile.h"
#include "lifecycle/register.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"
#include "services/run_state.h"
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
  // copied as a log file receives the temporary log's lines: each up to its
  // last non-blank character and at most kMaxLogLine long.
  std::int64_t copied_as_then = 0;
};

struct State {
  std::array<Named, 3> files;
  // Every file of the run is named and entered (create_named_files has
  // been called): from now on a file named for later may replace an
  // existing file of its name.
  bool all_named = false;
  // A file of the run has a name that cannot be read (name_left_unread):
  // the run never has every file named.
  bool unread = false;
  bool ended = false;  // the end of the run has created them
  // The log of a Command file's statement is entered in the register
  // (statement_log_entered).
  bool statement_log = false;
  // A file named for later that is not made over an existing file: it
  // stays on its temporary file, which the end of the run names.
  std::array<bool, 3> stays{};
  // The run has asked for a log (named for later, or a log statement
  // entered) and has not made it (log_asked).
  bool log_asked = false;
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
// file on `to`: those before position `then` cut as copied_as_then says,
// the others as they are. A write to `to` that the system refuses ends the copy
// and is handed back in `refused` (err unchanged): the caller reports it.
// The temporary log's own lines that the system could not take (a size
// limit met there first) are the log's failure, reported as such naming the
// log, and what the temporary log holds is copied all the same.
void copy_lines(Later which, int from, int to, std::int64_t then, int& refused, std::string& err) {
  refused = 0;
  // A temporary log that the system refused a write to (now, or earlier
  // while the run went on) has been reported and holds what it could take:
  // that is copied, and the log's failure is the caller's.
  if (which == Later::log) {
    std::string failed;
    flush_log(from, failed);
  } else if (const int rc = fio::flush(from); rc != 0) {
    return krwerr(from, rc, err);
  }
  // A copy that fails leaves the temporary file at its end again before
  // anything is reported: the file stays the run's log, SIF or Report file,
  // whose next line would otherwise cut off what follows the place the copy
  // stopped reading. A size that cannot be asked leaves it where it is, at
  // its end still.
  std::int64_t end = 0;
  if (const int rc = fio::size_of(from, end); rc != 0) return krrerr(from, rc, err);
  auto read_failed = [&](int status) {
    fio::seek(from, end);
    krrerr(from, status, err);
  };
  if (const int rc = fio::rewind(from); rc != 0) return read_failed(rc);
  const CopiedLines copied = copy_log_lines(from, to, then, "");
  if (copied.read != 0) return read_failed(copied.read);
  if ((refused = copied.refused) != 0) {
    fio::seek(from, end);
    return;
  }
  refused = fio::flush(to);
}

// The temporary file of a file named for later deleted, and its unit given
// back.
void delete_temporary(const Named& n) {
  std::string priv;
  clseq(n.unit, "delete", priv);
  int u = n.unit;
  krunit("end", u, priv);
}

// A file that is not created after all: the log and the SIF stay on their
// temporary files (the end of the run names them; a temporary log that only
// doubled the terminal goes at the end), a Report file is given up.
void give_up(Later which, const Named& n) {
  forget_file(key_of(which));
  if (which == Later::log) log_known_as(0, "");
  if (which != Later::report) return;
  delete_temporary(n);
  krsrpt(0, 0);
}

// A file named for later that stays on its temporary file, which the end of
// the run names: the log as the run's log (its failures name it too), the
// SIF as the file the inputs are stored on, the Report file as the file the
// report has been written to. So goes a file not made over an existing file
// before every file of the run is named (the file of that name may be one
// the run has not named yet, an input of a Command file whose reading
// stopped the run, and it keeps its bytes), a file whose lines could not
// all be copied into the file made (removed again), and a log whose file
// could not be made.
void stay(Later which) {
  forget_file(key_of(which));
  state.stays[std::size_t(which)] = true;
  if (which != Later::log) return;
  log_known_as(0, "");
  krtmpl.kept = 1;
}

// Whether making the file of the name would replace an existing file.
bool replaces_a_file(const std::string& name) {
  return fio::exists(name) && existing_kind(name) == Existing::regular;
}

// The file made for a file named for later whose lines could not all be
// copied into it (err holds the failure): closed and removed again, as this
// run made it. One that stays (a device or a pipe written in place, or a
// removal that failed) is announced as a file that may be incomplete.
void drop_made(int unit, std::string& err) { finish_output(unit, true, Told{"", kRetained}, "", err); }

// Whether the run writes the lines of a SIF or Report file into its unit:
// one whose choice on the options screen stopped on a failure after it was
// named holds nothing of the run.
bool in_use(Later which, int unit) {
  if (which == Later::sif) return krrun.at(kRconAnswersStored) == 'y' && krruni.word(kRuniAnswersUnit) == unit;
  if (which == Later::log) return true;
  int rpt = 0, rptunit = -1;
  std::string priv;
  krrpt(rpt, rptunit, priv);
  return rpt == 1 && rptunit == unit;
}

// A file named for later that is not in use: never made, its temporary
// file deleted.
void drop_unused(Later which, const Named& n) {
  forget_file(key_of(which));
  delete_temporary(n);
}

// Takes a file off the files named for later and hands back what it was;
// its entry in the register stays until it is made or refused.
Named take(Later which) {
  const Named n = entry(which);
  services::reset_to_start(entry(which));
  return n;
}

// Creates one file named for later on its own unit: checked, opened under
// its name, given the lines of its temporary file, and the temporary file
// deleted.
void create(Later which, std::string& err) {
  if (!entry(which).on) return;
  const Named n = take(which);
  check_before_making(key_of(which), kRoutine, err);
  if (iserr(err)) return give_up(which, n);
  if (!in_use(which, n.unit)) return drop_unused(which, n);
  if (!state.all_named && replaces_a_file(n.name)) return stay(which);
  // The lines the temporary log holds reach its file before the file named
  // is opened (and an earlier file of its name deleted): a write the system
  // refuses (a size limit) fails here, reported as the log's failure naming
  // the log, and not on a line of the opening after the deletion. The log
  // is then made with what the temporary log could take, and the run stops.
  std::string log_failed;
  if (which == Later::log) flush_log(n.unit, log_failed);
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
  // A file that could not be made, or not whole, stays on its temporary
  // file, which holds every line of it and which the end of the run names,
  // and the run stops: err holds the failure, raised here or, reported
  // below with its own traceback, passed on.
  auto stay_failed = [&](bool raised) {
    release();
    stay(which);
    return raised ? peretm(kRoutine, err) : peret(kRoutine);
  };
  opflpn(unit, n.name, "nwk", "formatted", ok, err);
  bool told = false;
  std::string cut_short;
  if (which == Later::log && iserr(err) && !oseq.note_refused.empty() &&
      oseq.note_refused == kr::rtrim(n.name) && !fio::exists(n.name)) {
    // The log (or the terminal) failed at the note of its earlier file's
    // deletion (the note has reached the other), which cut its opening
    // short: the log is made all the same, to hold what the temporary log
    // could take, as the report of its failure says; the run stops once it
    // is made, its error text already told. Any other failure of the
    // opening has been reported: the log stays unmade.
    told = true;
    cut_short = err;
    err.clear();
    terminal_refusal_taken();
    opflpn(unit, n.name, "nwk", "formatted", ok, err);
  }
  if (iserr(err) || ok == 0) {
    // A log whose file cannot be made (a full disk, a folder that is not
    // there) goes as one whose lines could not be copied: the temporary log
    // holds every line of the run.
    const bool raised = which == Later::log && !iserr(err);
    if (raised) seterr(err, "E-Unable to open log file");
    // So goes a SIF or Report file whose opening failed on an error (the
    // log refused the note of its earlier file's deletion, say: that file
    // is gone, and the temporary file holds all there is of it).
    if (iserr(err)) return stay_failed(raised);
    release();
    give_up(which, n);
    if (which == Later::report) krto1("%t", "(Not writing a report file)", 0, err);
    return;
  }
  // Whatever the temporary file holds goes into the file made. A write the
  // system refuses there (a full disk, a file-size limit) leaves the log as
  // far as it went: the log is then that file, out of use, the end of the
  // run says it was only partly written, and the run stops. A SIF or a
  // Report file that could not be written whole, and any file whose
  // temporary file could not be read, is removed again and fails the run:
  // the file stays on its temporary file, which holds every line of it and
  // which the end of the run names (the log's and the Report file's as
  // well as the SIF's: the made file is gone, and the temporary file is
  // all that is left of the run's lines).
  int refused = 0;
  copy_lines(which, n.unit, unit, n.copied_as_then, refused, err);
  if (!iserr(err) && refused != 0 && which != Later::log) krwerr(unit, refused, err);
  if (iserr(err)) {
    drop_made(unit, err);
    return stay_failed(true);
  }
  // The temporary file goes, and its unit goes on with the file itself,
  // still open (a pipe's reader sees no end of it). A log that a refused
  // write took out of use stays out of use, now as the file that holds the
  // part written (the end of the run says so).
  file_made(key_of(which));
  const int closed = fio::close(n.unit, true);
  if (which == Later::log) {
    krtmpl.reset();
    state.log_asked = false;
  }
  const int moved = fio::move_unit(unit, n.unit);
  release();
  if (moved != 0) return internal_error("E-Unit not moved", kRoutine, err);
  if (which == Later::log) log_known_as(0, "");
  if (refused != 0) {
    log_write_failed(n.unit, refused, err);
    return peretm(kRoutine, err);
  }
  if (which == Later::log && (iserr(log_failed) || log_failure().status != 0)) {
    // The temporary log failed: the log made holds what it could take.
    seterr(err, "E-WRITE ERROR");
    return told ? peret(kRoutine) : peretm(kRoutine, err);
  }
  if (told) {
    // The terminal refused the note: the run stops with that failure.
    err = cut_short;
    return peret(kRoutine);
  }
  // The file is made whole; the close of its temporary file (now its unit's
  // number is the file's) failed: reported, and the run stops.
  if (closed != 0) {
    close_failed(n.unit, closed, err);
    return peretm(kRoutine, err);
  }
}

}  // namespace

void give_up_named(std::string_view key) {
  for (Later which : kLater)
    if (key == key_of(which) && entry(which).on) give_up(which, take(which));
}

namespace {

// Whether the temporary log is there to become the log named.
bool temporary_log_open(std::string& err) {
  if (krtmpl.unit > 0 && fio::connected(krtmpl.unit)) return true;
  internal_error("E-No temporary log for the log file", "KRNLOG", err);
  return false;
}

// The temporary log goes on as the log of the name, made later: from here a
// write the system refuses, already the one of the lines written so far,
// names that log. The lines written so far come into it as a log file
// receives the temporary log's lines, the later ones as written.
void take_temporary_log(std::string_view name, std::string& err) {
  log_known_as(krtmpl.unit, kr::rtrim(name));
  std::int64_t then = 0;
  if (!flush_log(krtmpl.unit, err)) return peretm("KRNLOG", err);
  if (const int rc = fio::tell(krtmpl.unit, then); rc != 0) {
    log_write_failed(krtmpl.unit, rc, err);
    return peretm("KRNLOG", err);
  }
  entry(Later::log) = Named{true, std::string(kr::rtrim(name)), krtmpl.unit, then};
  state.log_asked = true;
}

}  // namespace

void name_log_later(std::string_view name, std::string& err) {
  if (!temporary_log_open(err)) return;
  name_file(key_of(Later::log), Role::log, "Log", name, true, "KRNLOG", err);
  if (iserr(err)) return;
  take_temporary_log(name, err);
}

void name_statement_log(std::string_view name, std::string& err) {
  if (!temporary_log_open(err)) return;
  // The lines the temporary log holds in memory are written out before the
  // log takes its name. A temporary log that the system refused a write to,
  // now or before, has been reported under its own name and holds what it
  // could take: it stays the run's log, kept and named at the end, and an
  // earlier file of the log's name keeps its bytes.
  std::string failed;
  flush_log(krtmpl.unit, failed);
  if (const LogFailure f = log_failure(); f.status != 0 && f.unit == krtmpl.unit) {
    stay(Later::log);
    seterr(err, "E-WRITE ERROR");
    return peretm("KRNLOG", err);
  }
  take_temporary_log(name, err);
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

bool stays_on_temporary(Later which) { return state.stays[std::size_t(which)]; }

void forget_named_later(Later which) {
  take(which);
  forget_file(key_of(which));
}

void name_left_unread() { state.unread = true; }

void create_named_files(std::string& err) {
  state.all_named = !state.unread;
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
  // The log of a Command file's statement, still entered (not refused),
  // whose statement the run stopped before taking.
  if (state.statement_log && !registered_name(key_of(Later::log)).empty()) log_stays_unmade();
}

void statement_log_entered() {
  state.statement_log = true;
  state.log_asked = true;
}

bool log_asked() { return state.log_asked; }

void log_stays_unmade() {
  if (entry(Later::log).on || krtmpl.unit <= 0 || !fio::connected(krtmpl.unit)) return;
  stay(Later::log);
}

void create_named_log(int unit) {
  const Named& n = entry(Later::log);
  if (!n.on || n.unit != unit || state.ended) return;
  std::string priv;
  create(Later::log, priv);
}

void reset_named_files() { services::reset_to_start(state); }

}  // namespace lifecycle
