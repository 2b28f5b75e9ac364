#include "lifecycle/openfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "lifecycle/creation.h"
#include "services/constants.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/layout.h"
#include "services/message.h"
#include "services/names.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/stop_signals.h"
#include "services/strings.h"
#include "services/units.h"

namespace lifecycle {

using namespace services;

oseq_t oseq;
krcvnm_t krcvnm;

namespace {

// A word compared whole, of exactly its own length, case ignored.
bool is_word(std::string_view arg, std::string_view word) {
  return arg.size() == word.size() && kr::same_text_nocase(arg, word);
}

enum class Status { old_, new_, wro, bad };


Status decode_status(std::string_view s) {
  if (is_word(s, "old")) return Status::old_;
  if (is_word(s, "new") || is_word(s, "nwk")) return Status::new_;
  if (is_word(s, "wro")) return Status::wro;
  return Status::bad;
}

// The I/O status report of a failed open, close, rewind or inquiry.
void report_status(std::string_view name, int status, int quiet, std::string& err, bool inquiry = false) {
  opnofh(name, int(name.size()), status, err);
  if (quiet != 0) return;
  std::string priv;
  krto1(inquiry ? "     (IOSTAT value is %i, an Inquire error.)" : "     (IOSTAT value is %i.)", "", status, priv);
  krtios(status);
}

// Explains why a file could not be opened, naming the name asked for.
void explain(Status st, std::string_view name, OpenFailure code, std::string& err) {
  using enum OpenFailure;
  if (st == Status::new_) {
    krto1("\\n **UNABLE TO OPEN NEW FILE \\b'%t'.", name, 0, err);
    // A folder of the name is an existing version that cannot be deleted:
    // those lines, and then what it is.
    if (code == cannot_delete || code == folder) {
      krto1(" It seems that the existing version of this file\\n%s", "  may be in use in another application.", 0,
            err);
      krto1(" [If so, you will need to close the file in \\n%s.]", "  that application before proceeding here", 0,
            err);
      krto1(" Alternatively, perhaps the file is owned by another \\n%s.", "  user and you are not able to delete it",
            0, err);
      if (code == folder) krto(" This is the name of a folder, not of a file.", err);
    } else if (code == cannot_write) {
      krto1(" Unable to write to new file \\n%s", name, 0, err);
      krto1(" Is this file open in another application or\\n%s", " is writing not permitted in this directory?", 0,
            err);
    } else if (code == not_a_file) {
      krto1(" This is the name of a device, a pipe or a socket, not of a\\n%s",
            " regular file: it is kept as it is, and this file cannot be written to it.", 0, err);
    } else if (code == pipe_reopened) {
      krto1(" This is the name of a pipe, which is kept as it is: a data file\\n%s",
            " is opened again for each write, which a pipe cannot take.", 0, err);
    } else if (code == pipe_unread) {
      krto1(" This is the name of a pipe that no program is reading: what\\n%s",
            " is written to it would reach nobody.", 0, err);
    } else {
      krto2("\\n This may be because this is not a legal file name, or",
            "\\n an existing version of this file may be in use\\n%s\\n%s",
            " in another application. If so, you will need to close the",
            " file in that application before proceeding here.", 0, 0, err);
    }
    return;
  }
  if (code == cannot_open || code == input_not_a_file || code == fixed_marker || code == variable_marker) {
    krto1("\\n **UNABLE TO OPEN EXISTING FILE \\b'%t'.", name, 0, err);
    if (code == input_not_a_file) {
      krto1(" This is the name of a device, a pipe or a socket, not of a\\n%s",
            " regular file: an input is opened more than once, which only a file can take.", 0, err);
    } else if (code == cannot_open) {
      krto1(" It seems that the file may be in use in %s.", "another application", 0, err);
      krto1(" If so, you will need to close the file in \\n%s.", "  that application before proceeding here", 0, err);
    } else {
      const bool fixed = code == fixed_marker;
      krto2(fixed ? "This file is a fixed-marker binary file. You need to %t"
                  : "This file is a variable-marker binary file. You need to %t",
            fixed ? "\\n to a variable-marker binary file before this program %t."
                  : "\\n to a fixed-marker binary file before this program %t.",
            "convert it", "read it", 0, 0, err);
    }
    return;
  }
  krto1("\\n **UNABLE TO OPEN FILE \\b'%t'.", name, 0, err);
  krto2("\\n This may be because this file does not exist, or", "\\n  because this is not a legal file name,\\n%s\\n%s",
        "  or an existing version of this file may be in use", "  in another application. If so, you will need to", 0,
        0, err);
  krto1("  close the file in that application before\\n%s", "  proceeding here.", 0, err);
}

}  // namespace

Existing existing_kind(std::string_view name) {
  struct stat st {};
  if (::stat(std::string(kr::rtrim(name)).c_str(), &st) != 0 || S_ISREG(st.st_mode)) return Existing::regular;
  if (S_ISDIR(st.st_mode)) return Existing::folder;
  if (S_ISCHR(st.st_mode)) return Existing::device;
  if (S_ISFIFO(st.st_mode)) return Existing::pipe;
  return Existing::other;
}

bool readable_as_input(std::string_view name) {
  const Existing kind = existing_kind(name);
  if (kind == Existing::regular || kind == Existing::folder) return true;
  if (kind != Existing::device) return false;
  struct stat st {}, null {};
  return ::stat(std::string(kr::rtrim(name)).c_str(), &st) == 0 && ::stat("/dev/null", &null) == 0 &&
         S_ISCHR(null.st_mode) && st.st_rdev == null.st_rdev;
}

void opnofh(std::string_view /*name*/, int /*length*/, int /*status*/, std::string& /*err*/) {}

void opseq2(int unit, std::string_view name, std::string_view status, std::string_view form, int maxrecl, int& recl,
            int& ok, int quiet, std::string& err) {
  ok = 0;
  oseq.code = OpenFailure::none;
  oseq.note_refused.clear();
  const Status st = decode_status(status);
  const bool formatted = is_word(form, "formatted");
  if (st == Status::bad || (!formatted && !is_word(form, "unformatted"))) {
    seterr(err, "E-Unexpected STATUS or FORM");
    return peretm("OPSEQ2", err);
  }
  const fio::Form fm = formatted ? fio::Form::formatted : fio::Form::unformatted;
  const fio::Form other = formatted ? fio::Form::unformatted : fio::Form::formatted;
  const std::string nm(kr::rtrim(name));

  // Record width of a formatted file.
  recl = 0;
  if (formatted && maxrecl > 0) {
    int mx = 32000;
    krbnf1("mxrecl", mx, err);
    if (iserr(err)) return peret("OPSEQ2");
    const int r = std::max(80, std::min(maxrecl, mx));
    int u = unit;
    krunit(r > 999 ? std::string("w999") : "w" + itoc(r), u, err);
    if (iserr(err)) return peret("OPSEQ2");
    recl = r;
  }

  // A failure: the file opened here is closed again; the unit stays taken.
  auto fail = [&](OpenFailure code) {
    oseq.code = code;
    if (fio::connected(unit) && unit != 0) fio::close(unit, false);
  };
  // A status of a failed allocation is the run's lack of memory, not the
  // file's: reported as one, and the opening fails with that error.
  auto io_fail = [&](OpenFailure code, int status_value) {
    fail(code);
    if (report_no_memory(status_value, err)) return peretm("OPSEQ2", err);
    report_status(nm, status_value, quiet, err);
  };
  // The existence checks: a failed inquiry fails the opening with its
  // report, never passing for an absent file. An input that is not there
  // fails it with the system's reason, as any other failed opening gives
  // its own.
  int inquiry = 0;
  auto there = [&]() {
    bool found = false;
    int absent = 0;
    inquiry = fio::inquire(nm, found, &absent);
    if (report_no_memory(inquiry, err)) {
      peretm("OPSEQ2", err);
      return false;
    }
    if (inquiry != 0) report_status(nm, inquiry, quiet, err, true);
    if (!found && absent != 0 && st == Status::old_) report_status(nm, absent, quiet, err);
    return found;
  };

  const int attempts = st == Status::old_ ? 1 : 2;
  bool told_deleted = false;
  for (int i = 1; i <= attempts; ++i) {
    if (st == Status::old_ || st == Status::wro) {
      if (!there()) return fail(OpenFailure::none);
      if (st == Status::old_ && !formatted) {
        int code = int(OpenFailure::none), probe = 0;
        krlahtbf(nm, code, err, &probe);
        if (iserr(err)) return peret("OPSEQ2");
        if (probe != 0) return io_fail(OpenFailure::none, probe);
        if (code == kFixedMarkerFile || code == kVariableMarkerFile) return fail(OpenFailure(code));
      }
      fio::OpenSpec spec;
      spec.name = nm;
      spec.form = fm;
      spec.status = "old";
      spec.read_only = st == Status::old_;
      if (const int rc = fio::open(unit, spec); rc != 0) return io_fail(OpenFailure::none, rc);
      if (!fio::connected(unit)) return fail(OpenFailure::cannot_open);
      if (i == attempts) {
        if (const int rc = fio::rewind(unit); rc != 0) return io_fail(OpenFailure::cannot_open, rc);
      }
      if (st == Status::wro && i == 1) {
        if (const int rc = fio::close(unit, false); rc != 0) return io_fail(OpenFailure::cannot_open, rc);
      }
      continue;
    }

    // New: delete an existing version first. A name that is not a regular
    // file is never deleted: a text file is written in place into a
    // character device or a pipe (no lock, no trial write), anything else
    // fails the opening.
    const bool existing = there();
    if (inquiry != 0) return fail(OpenFailure::none);
    if (existing) {
      const Existing what = existing_kind(nm);
      if (what == Existing::folder) return fail(OpenFailure::folder);
      if (what == Existing::other) return fail(OpenFailure::not_a_file);
      if (what == Existing::device || what == Existing::pipe) {
        if (!formatted) return fail(OpenFailure::not_a_file);
        fio::OpenSpec spec;
        spec.name = nm;
        spec.form = fm;
        spec.status = "old";
        spec.append = true;
        // A pipe is written only while a program reads it.
        if (const int rc = fio::open(unit, spec); rc != 0)
          return io_fail(what == Existing::pipe && rc == ENXIO ? OpenFailure::pipe_unread : OpenFailure::none, rc);
        ok = 1;
        return;
      }
    }
    // Only a file whose lock this run holds is deleted: one that another run
    // made and still writes is left as it is (the opening fails then), and
    // one that another run has just deleted is not deleted again.
    bool deleted = false;
    if (existing) {
      fio::OpenSpec spec;
      spec.name = nm;
      spec.form = fm;
      spec.status = "old";
      spec.lock = fio::Lock::exclusive;
      int rc = fio::open(unit, spec);
      if (rc != 0 && rc != fio::kLockedElsewhere && rc != ENOENT) {
        spec.form = other;
        rc = fio::open(unit, spec);
      }
      if (rc == fio::kLockedElsewhere) return fail(OpenFailure::cannot_delete);
      if (rc != 0 && rc != ENOENT) return io_fail(OpenFailure::cannot_delete, rc);
      if (rc == 0) {
        if (!fio::connected(unit)) return fail(OpenFailure::cannot_delete);
        rc = fio::close(unit, true);
        deleted = !fio::exists(nm);
        if (rc != 0 || !deleted) {
          // A close that failed may have deleted the file all the same:
          // the user is told, whatever the opening does then.
          std::string priv;
          if (deleted) tell_deleted(nm, "OPSEQ2", priv);
          return rc != 0 ? io_fail(OpenFailure::cannot_delete, rc) : fail(OpenFailure::cannot_delete);
        }
      }
    }
    if (deleted && !told_deleted) {
      tell_deleted(nm, "OPSEQ2", err);
      if (iserr(err)) {
        oseq.note_refused = nm;
        return;
      }
      told_deleted = true;
    }
    // The file is made locked: the test-write file while it is tried, the
    // file made for good for the rest of the run, so that another run does
    // not delete it while this one writes it. One that another run took
    // before its lock could be taken is left to that run.
    fio::OpenSpec spec;
    spec.name = nm;
    spec.form = fm;
    spec.status = "new";
    spec.lock = fio::Lock::exclusive;
    spec.keep_lock = i == attempts;
    if (const int rc = fio::open(unit, spec); rc == fio::kLockedElsewhere) {
      return fail(OpenFailure::cannot_delete);
    } else if (rc != 0) {
      return io_fail(OpenFailure::none, rc);
    }
    if (!fio::exists(nm) || !fio::connected(unit)) return fail(OpenFailure::none);
    if (i == 1) {
      // Test write: one record, then the file is deleted again.
      int rc = 0;
      if (formatted) {
        rc = fio::write_line(unit, "OPSEQ2");
      } else {
        fio::RecWriter w;
        w.text("OPSEQ2");
        rc = fio::write_record(unit, w.b);
      }
      // A failed test write removes the file it made, as a passed one does.
      if (rc != 0) {
        fio::close(unit, true);
        return io_fail(OpenFailure::cannot_write, rc);
      }
      if (rc = fio::close(unit, true); rc != 0) return io_fail(OpenFailure::cannot_write, rc);
      if (fio::exists(nm)) return fail(OpenFailure::cannot_write);
    }
  }
  ok = 1;
}

void opseq(int unit, std::string_view name, std::string_view status, std::string_view form, int maxrecl, int& recl,
           int& ok, std::string& err) {
  opseq2(unit, name, status, form, maxrecl, recl, ok, 0, err);
  if (iserr(err)) return peret("OPSEQ ");
}

void opsfpn(int unit, std::string_view name, std::string_view status, std::string_view type, int maxrecl, int& recl,
            int& ok, std::string& err) {
  ok = 0;
  oseq.code = OpenFailure::none;
  oseq.note_refused.clear();
  const Status st = decode_status(status);
  const bool header = is_word(type, "header"), fmt = is_word(type, "formatted"),
             unf = is_word(type, "unformatted"), print = is_word(type, "print");
  if (st == Status::bad || !(header || fmt || unf || print)) {
    seterr(err, "E-UNEXPECTED STATUS OR TYPE");
    return peretm("OPSFPN", err);
  }
  if (print && st != Status::new_) {
    seterr(err, "E--PRINT FILES CANNOT BE OLD FILES");
    return peretm("OPSFPN", err);
  }
  const std::string given(kr::rtrim(name));
  if (given.size() > kMaxFileName) {
    return internal_error("E-CONVNM not long enough", "OPSFPN", err);
  }
  const bool binary = header || unf;

  // An input that no opening could read as a file (a pipe would wait here
  // for a program to write it) is refused before any is tried.
  if (st == Status::old_ && !readable_as_input(given)) {
    oseq.code = OpenFailure::input_not_a_file;
    explain(st, given, oseq.code, err);
    return;
  }

  // An existing file of the foreign record layout is opened as a converted copy.
  int converted = 0;
  std::string to_open = given;
  if (binary && st == Status::old_) {
    int probe = 0;
    krcvbf(given, converted, to_open, err, &probe);
    if (iserr(err)) return peret("OPSFPN");
    if (report_no_memory(probe, err)) return peretm("OPSFPN", err);
    if (probe != 0) {
      // There but not to be opened: the opening fails as opseq2 fails it.
      report_status(given, probe, 0, err);
      explain(st, given, oseq.code, err);
      if (iserr(err)) return peret("OPSFPN");
      return;
    }
  }
  krcvnm.converted = converted != 0 ? 'y' : 'n';
  krcvnm.opened = to_open;
  krcvnm.given = given;

  opseq(unit, to_open, status, binary ? "unformatted" : "formatted", maxrecl, recl, ok, err);
  if (iserr(err)) return peret("OPSFPN");

  if (ok != 1) {
    explain(st, given, oseq.code, err);
    if (iserr(err)) return peret("OPSFPN");
    return;
  }

  if (converted != 0) {
    std::string mark(1, ' ');
    int u = unit;
    kruni2("tempcopy", u, mark, err);
    if (!iserr(err)) kruni2("tempc?", u, mark, err);
    if (iserr(err)) return peret("OPSFPN");
    if (mark != "y") {
      return internal_error("E-Expect UNDESC=y but found UNDESC=" + mark, "OPSFPN", err);
    }
  }
  int echo_open = 0, echo_crea = 0;
  krefo(echo_open, err);
  if (!iserr(err)) kreci(echo_crea, err);
  if (iserr(err)) return peret("OPSFPN");

  if (st == Status::new_) {
    if (echo_open != 0) kriefn(0, unit, "Opened new file", err);
    if (iserr(err)) return peret("OPSFPN");
    return;
  }
  if (st == Status::wro) {
    if (echo_open != 0) kriefn(0, unit, "Opened, for writing, file", err);
    if (!iserr(err) && header) krrew(unit, err);
    if (iserr(err)) return peret("OPSFPN");
    return;
  }

  if (echo_open != 0) kriefn(0, unit, "Opened existing file", err);
  if (iserr(err)) return peret("OPSFPN");
  std::string crerr;
  CreationFailure crfail;
  rcrepw(unit, header ? "header" : (unf ? "unformatted" : "formatted"), echo_open != 0 && echo_crea != 0 ? 1 : 0, 0,
         crerr, &crfail);
  // A read that found no memory, reported by the reader as a failed
  // allocation, is the run's lack of memory, not the file's, and a line of
  // the information that the terminal or the log refused is the run's
  // failed write; one that failed while a stop asked for from outside is
  // due (the stop broke it off, the reader having said so, or it comes at
  // this point) ends the run as interrupted. Either way the opening fails
  // with that error.
  if (iserr(crerr)) {
    const bool own = crfail.read_status == ENOMEM || crfail.showing;
    std::string stopped;
    if (!own) stop_check("", stopped);
    if (own || iserr(stopped)) {
      ok = 0;
      err = own ? crerr : stopped;
      return peret("OPSFPN");
    }
  }
  if (iserr(crerr)) {
    seterr(err, "W-Problem reading Creation Information");
    krwrn1();
    ok = 0;
    std::string priv;
    krto1("\\n  \\%\\% WARNING. Problem in reading the %s.", "Creation Information from this file.", 0, priv);
    if (header) krto("    (Is this file really a Header Array file?)", priv);
    krto(" Despite that, continue executing the program.", priv);
  }
  if (header) {
    std::string rerr;
    krrew(unit, rerr);
    if (iserr(rerr)) {
      err = rerr;
      return peret("OPSFPN");
    }
  }
}

namespace {

// The check of krtnew: ok, the cause, and the I/O status of a trial that
// failed (0 none).
bool probe_new(const std::string& nm, NewFile what, int& status, OpenFailure& cause) {
  status = 0;
  cause = OpenFailure::none;
  bool there = false;
  const int inquiry = fio::inquire(nm, there);
  if (inquiry == ENOMEM) {
    // Whether the name is there is not known: no trial can tell more.
    status = inquiry;
    return false;
  }
  if (inquiry == 0 && there) {
    // The existing file would be deleted and made again: its directory must
    // take that, and it must be a file; a device or a pipe is written in
    // place, by the files that may be.
    const std::filesystem::path p(nm);
    const std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
    const Existing kind = existing_kind(nm);
    if (kind == Existing::folder) {
      cause = OpenFailure::folder;
    } else if (kind == Existing::other || ((kind == Existing::device || kind == Existing::pipe) &&
                                           what == NewFile::binary)) {
      cause = OpenFailure::not_a_file;
    } else if (kind == Existing::pipe && what == NewFile::text) {
      cause = OpenFailure::pipe_reopened;
    } else if (kind == Existing::device || kind == Existing::pipe) {
      return true;
    } else if (::access(dir.c_str(), W_OK | X_OK) != 0) {
      // The folder's refusal (read-only, not the user's) is the reason.
      cause = OpenFailure::cannot_write;
      status = errno;
    } else {
      return true;
    }
    return false;
  }
  if (nm.empty()) return false;
  // A name that does not exist is made and removed again.
  int unit = 0;
  std::string priv;
  krunit("new", unit, priv);
  if (iserr(priv)) return false;
  fio::OpenSpec spec;
  spec.name = nm;
  spec.status = "new";
  int rc = fio::open(unit, spec);
  if (rc == 0) rc = fio::close(unit, true);
  krunit("end", unit, priv);
  if (rc == EACCES || rc == EROFS) cause = OpenFailure::cannot_write;
  status = rc;
  return rc == 0;
}

}  // namespace

bool can_make(std::string_view name, NewFile what, int& status, OpenFailure& cause) {
  return probe_new(std::string(kr::rtrim(name)), what, status, cause);
}

void explain_new(std::string_view name, int status, OpenFailure cause, std::string& err) {
  // A trial that found no memory says nothing of the name: the run's lack
  // of memory is reported as one, and the check fails with that error.
  if (report_no_memory(status, err)) return peretm("KRTNEW", err);
  const std::string nm(kr::rtrim(name));
  if (status != 0) report_status(nm, status, 0, err);
  explain(Status::new_, nm, cause, err);
}

void krtnew(std::string_view name, NewFile what, int& ok, std::string& err) {
  int status = 0;
  OpenFailure cause = OpenFailure::none;
  ok = can_make(name, what, status, cause) ? 1 : 0;
  if (ok == 0) explain_new(name, status, cause, err);
}

void krtnew(std::string_view name, int& ok, std::string& err) { krtnew(name, NewFile::stream, ok, err); }

void opflpn(int unit, std::string_view name, std::string_view status, std::string_view type, int& ok,
            std::string& err) {
  int recl = 0;
  opsfpn(unit, name, status, type, 0, recl, ok, err);
  if (iserr(err)) return peret("OPFLPN");
}

}  // namespace lifecycle
