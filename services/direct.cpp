#include "services/direct.h"

#include <cerrno>

#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/units.h"

namespace services {

namespace {
// A whole word of exactly this length, case ignored.
bool word_is(std::string_view a, std::string_view b) { return a.size() == b.size() && kr::same_text_nocase(a, b); }
}  // namespace

void opdir(int unit, std::string_view name, std::string_view status, std::string_view form, int characters,
           int integers, int reals, int& ok, std::string& err) {
  ok = 0;
  const bool old = word_is(status, "old");
  const bool formatted = word_is(form, "formatted");
  if ((!old && !word_is(status, "new")) || (!formatted && !word_is(form, "unformatted"))) {
    seterr(err, "E-Unexpected STATUS or FORM");
    return peretm("OPDIR", err);
  }
  long long recl = characters;
  if (!formatted) recl += 4LL * integers + 4LL * reals;
  if (characters < 0 || integers < 0 || reals < 0 || recl <= 0 || recl > 0x7fffffffLL) {
    return internal_error("E-Unexpected record length", "OPDIR", err);
  }
  fio::OpenSpec spec;
  spec.name = std::string(kr::rtrim(name));
  spec.form = fio::Form::direct;
  spec.recl = int(recl);
  spec.fill = formatted ? ' ' : '\0';
  spec.status = "old";
  // A failed opening: its I/O status and the I/O library's explanation (a
  // folder that cannot be written, a file that another run holds).
  auto failed = [&](int rc) {
    if (!report_io_status(rc, err)) return peret("OPDIR");
  };
  if (!old) {
    // An existing version is deleted first, only when no other run holds it
    // (a work file of a run of the same Command file, say); one that is
    // there but cannot be opened or deleted fails the opening with its I/O
    // status.
    spec.lock = fio::Lock::exclusive;
    int rc = fio::open(unit, spec);
    const bool opened = rc == 0;
    if (opened) rc = fio::close(unit, true);
    if (rc == 0) {
      tell_deleted(spec.name, "OPDIR", err);
      if (iserr(err)) return;
    } else if (rc != ENOENT) {
      // A close that failed may have deleted the file all the same.
      std::string priv;
      if (opened && !fio::exists(spec.name)) tell_deleted(spec.name, "OPDIR", priv);
      return failed(rc);
    }
    // The new file is held as the run's outputs are, until it is deleted
    // or the run ends.
    spec.status = "new";
    spec.keep_lock = true;
  }
  int rc = fio::open(unit, spec);
  if (rc == 0) {
    ok = 1;
    return;
  }
  failed(rc);
}

void opdpfn(int unit, std::string_view name, std::string_view status, std::string_view type, int characters,
            int integers, int reals, int& ok, std::string& err) {
  ok = 0;
  const bool old = word_is(status, "old");
  if ((!old && !word_is(status, "new")) || (!word_is(type, "formatted") && !word_is(type, "unformatted"))) {
    seterr(err, "E-UNEXPECTED STATUS OR TYPE");
    return peretm("OPDPFN", err);
  }
  opdir(unit, name, status, type, characters, integers, reals, ok, err);
  if (iserr(err)) return peret("OPDPFN");
  if (ok == 1) {
    int echo = 0;
    krefo(echo, err);
    if (iserr(err)) return peret("OPDPFN");
    if (echo == 1) {
      kriefn(0, unit, old ? "Opened existing file" : "Opened new file", err);
      if (iserr(err)) return peret("OPDPFN");
    }
    return;
  }
  krto1("\\n **UNABLE TO OPEN FILE \\b'%t'.", kr::rtrim(name), 0, err);
  if (iserr(err)) return peret("OPDPFN");
  krto2("\\n This may be because this file does not exist, or", "\\n  because this is not a legal file name, or\\n%s",
        "   for one of several other reasons.", "", 0, 0, err);
  if (iserr(err)) return peret("OPDPFN");
}

}  // namespace services
