/*
 * Settles on a file name and opens or tries it. The opening calls and asknew are thin wrappers
 * that fix some arguments of one loop, ask_name, which takes a given name or an answer, adds the
 * suffix, fits it to the caller's field and lets the check refuse it before the file is touched.
 * Errors travel in err; a try that fails without one leaves ok other than 1, and in recovery mode
 * an asked name can then be replaced by another.
 */
#include "lifecycle/askname.h"

#include "lifecycle/openfile.h"
#include "services/answers.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/names.h"
#include "services/settings.h"
#include "services/units.h"

namespace lifecycle {

using namespace services;

namespace {

// A failure in the caller's own arguments: text, notice, traceback.
void arg_error(std::string_view text, std::string& err) {
  internal_error(text, "OPSFL ", err);
}

}  // namespace

// The returned check keeps a reference to refused, so that variable must outlive every copy of it.
// Each call sets refused afresh, so it tells of the latest name.
NameCheck noting_refusal(NameCheck check, bool& refused) {
  refused = false;
  return [check = std::move(check), &refused](std::string_view name, std::string& err) {
    if (check) check(name, err);
    refused = iserr(err);
  };
}

void close_left_file(int unit) {
  if (!fio::connected(unit)) return;
  std::string mark(1, ' '), priv;
  int u = unit;
  // The mark is asked for before the close because it decides between keeping and deleting the
  // file, and is taken off afterwards so that it does not stay with the unit. Errors of both calls
  // stay in priv.
  kruni2("tempc?", u, mark, priv);
  fio::close(unit, mark == "y");
  kruni2("nottempc", u, mark, priv);
}

// On an error return answer keeps the value it came with, so a caller must look at err first.
void krdfnm(int& answer, std::string& err) {
  int rec = 0;
  krrec(rec, err);
  if (iserr(err)) return peret("KRDFNM");
  if (rec == 0) {
    seterr(err, "E-Unexpected input in non-recovery mode");
    return peretm("KRDFNM", err);
  }
  krto("\\n Do you wish to enter a different file name?    [Y/n]", err);
  if (iserr(err)) return peret("KRDFNM");
  char a = ' ';
  // A blank passes as well as y and n; since n alone is tested for below, it counts as yes.
  ansck(a, " yn", err);
  if (iserr(err)) return peret("KRDFNM");
  if (a == 'n') {
    krto("  (Not attempting again to open the file.)", err);
    if (iserr(err)) return peret("KRDFNM");
    answer = 0;
    return;
  }
  answer = 1;
}

void opsfl(int unit, int name_given, std::string_view name, std::string_view status, std::string_view type,
           int append_suffix, std::string_view suffix, int offer_default, std::string_view default_name, int maxrecl,
           int& recl, std::string& actual, int& actual_len, int essential, int& ok, std::string& err) {
  opsfl(unit, name_given, name, status, type, append_suffix, suffix, offer_default, default_name, maxrecl, recl,
        actual, actual_len, essential, NameCheck(), ok, err);
}

namespace {

// The asking of opsfl; with open false a name the check passes is only
// tried (krtnew), for a file the caller makes later.
void ask_name(int unit, int name_given, std::string_view name, std::string_view status, std::string_view type,
              int append_suffix, std::string_view suffix, int offer_default, std::string_view default_name,
              int maxrecl, int& recl, std::string& actual, int& actual_len, int essential, const NameCheck& check,
              bool open, NewFile what, int& ok, std::string& err) {
  // The size on entry limits name plus suffix. The field is blanked before name, suffix and
  // default_name are read, so none of them may be a view into actual.
  const int W = int(actual.size());
  actual.assign(std::size_t(W), ' ');
  actual_len = 1;
  ok = 0;

  int S = 0;
  if (append_suffix != 0) {
    S = nlfnam(suffix, err);
    if (S == 0) return arg_error("E-Invalid SUFFIX", err);
  }
  const std::string_view suf = suffix.substr(0, std::size_t(S));
  bool use_default = offer_default != 0;

  // Each pass handles one candidate. The loop ends on success, on an error, after a failed given
  // name, or when the user declines another try; the last two return no error and ok not 1.
  for (;;) {
    // A candidate name: the one given, or an answer.
    std::string cand;
    bool asked_ok = true, took_default = false;
    if (name_given != 0) {
      const int N = nlfnam(name, err);
      if (N > int(kMaxFileName)) return arg_error("E-NAMEXS too short", err);
      cand = std::string(name.substr(0, std::size_t(std::max(N, 1))));
    } else {
      if (append_suffix != 0) {
        krto("\\n Input the full name (excluding suffix) of this file.", err);
        if (!iserr(err))
          krto2("  (The suffix '%s' will be ", "appended automatically to your input.)", suf, "", 0, 0, err);
      } else {
        krto("\\n Input the full name (INCLUDING suffix) of this file.", err);
      }
      if (iserr(err)) return peret("OPSFL ");
      std::string dflt;
      if (use_default) {
        const int D = nlfnam(default_name, err);
        if (D == 0) return arg_error("E-Unexpected DEFNM", err);
        // Tested before the default is shown: with a field of 10 and a suffix of 4, a default of 7
        // is reported as the caller's error instead of being offered.
        if (append_suffix != 0 && W < S + D) return arg_error("E-DEFNM plus SUFFIX too long", err);
        dflt = std::string(default_name.substr(0, std::size_t(D)));
        krto1("   Enter a CARRIAGE-RETURN to use the name \\b   '%t'.", dflt, 0, err);
        if (iserr(err)) return peret("OPSFL ");
      }
      std::string line(kMaxFileName, ' ');
      krincs(line, err);
      if (iserr(err)) return peret("OPSFL ");
      if (use_default && kr::rtrim(line).empty()) {
        cand = dflt;
        // This also catches an entirely blank answer when no default is on offer. Nothing is
        // opened, and the failure handling below decides what follows.
        took_default = true;
      } else if (!use_default && line[0] == ' ') {
        krto(" Filenames should not begin with a blank character.", err);
        if (iserr(err)) return peret("OPSFL ");
        asked_ok = false;
      } else {
        cand = std::string(kr::rtrim(line));
      }
    }

    if (asked_ok) {
      // The name to open, within the caller's field: a given name that does
      // not fit is the caller's fault; an answer that does not fit is
      // refused before anything is opened, never cut to another name.
      const int N = std::max(int(cand.size()), 1);
      // With a field of 12 and a suffix of 4, room is 8: a 9-character answer is refused, while a
      // given name of 9 is an argument error.
      const int room = W - (append_suffix != 0 ? S : 0);
      if (N > room) {
        if (name_given == 0)
          return refuse_long_name("this file", std::size_t(std::max(room, 0)), "OPSFL ", err);
        return arg_error(append_suffix != 0 ? "E-NAME plus SUFFIX too long" : "E-NAME too long", err);
      }
      std::string full = cand.substr(0, std::size_t(N));
      if (append_suffix != 0) full += suf;
      actual = kr::pad(full, std::size_t(W));
      actual_len = int(std::min<std::size_t>(full.size(), std::size_t(W)));
      if (nlfnam(actual, err) != actual_len) return arg_error("E-Unexpected NLFNAM value", err);
      // Refused before the opening could remove a file of that name.
      if (check) {
        check(std::string_view(actual).substr(0, std::size_t(actual_len)), err);
        if (iserr(err)) return peret("OPSFL ");
      }

      // A file made later is only tried here.
      const std::string_view named = std::string_view(actual).substr(0, std::size_t(actual_len));
      if (!open) {
        krtnew(named, what, ok, err);
      } else {
        opsfpn(unit, named, status, type, maxrecl, recl, ok, err);
      }
      if (iserr(err)) return peret("OPSFL ");
      if (ok == 1) return;
    }

    // An essential file gets a single attempt, and an answer turned down for its leading blank
    // uses it up.
    if (essential != 0) {
      seterr(err, "E-Unable to open an essential file");
      return peretm("OPSFL ", err);
    }
    int rec = 0;
    krrec(rec, err);
    if (iserr(err)) return peret("OPSFL ");
    if (rec == 0) {
      seterr(err, "E-Unexpected input in non-recovery mode");
      return peretm("OPSFL ", err);
    }
    // Another pass would try the same given name, so the caller gets control back. The unit is not
    // cleared on this path; close_left_file is there for the caller to do it.
    if (name_given != 0) return;
    // A file the failed opening left on the unit is closed, so that the
    // next name can be opened there.
    if (open) close_left_file(unit);
    // A default that has just failed is not offered again.
    if (took_default) use_default = false;
    int again = 0;
    krdfnm(again, err);
    if (iserr(err)) return peret("OPSFL ");
    if (again == 0) return;
  }
}

}  // namespace

void opsfl(int unit, int name_given, std::string_view name, std::string_view status, std::string_view type,
           int append_suffix, std::string_view suffix, int offer_default, std::string_view default_name, int maxrecl,
           int& recl, std::string& actual, int& actual_len, int essential, const NameCheck& check, int& ok,
           std::string& err) {
  // NewFile::stream is a filler here: with open true, ask_name does not read it.
  ask_name(unit, name_given, name, status, type, append_suffix, suffix, offer_default, default_name, maxrecl, recl,
           actual, actual_len, essential, check, true, NewFile::stream, ok, err);
}

void opflps(int unit, std::string_view status, std::string_view type, std::string_view name, std::string_view suffix,
            std::string& actual, int& ok, std::string& err) {
  int recl = 0, len = 0;
  opsfl(unit, 1, name, status, type, 1, suffix, 0, " ", 0, recl, actual, len, 0, ok, err);
  if (iserr(err)) return peret("OPFLPS");
}

void opfile(int unit, std::string_view status, std::string_view type, std::string& actual, int& ok,
            std::string& err) {
  opfile(unit, status, type, NameCheck(), actual, ok, err);
}

void opfile(int unit, std::string_view status, std::string_view type, const NameCheck& check, std::string& actual,
            int& ok, std::string& err) {
  int recl = 0, len = 0;
  // The blank strings fill positions that the zero flags switch off. The length is dropped, so
  // callers find the name's end from the padding.
  opsfl(unit, 0, " ", status, type, 0, " ", 0, " ", 0, recl, actual, len, 0, check, ok, err);
  if (iserr(err)) return peret("OPFILE");
}

void asknew(const NameCheck& check, std::string& actual, int& ok, std::string& err) {
  asknew(check, NewFile::stream, actual, ok, err);
}

void asknew(const NameCheck& check, NewFile what, std::string& actual, int& ok, std::string& err) {
  int recl = 0, len = 0;
  // With open false the unit, status, type and record lengths go unused; krtnew gets just the name
  // and the kind of file.
  ask_name(0, 0, " ", "new", "formatted", 0, " ", 0, " ", 0, recl, actual, len, 0, check, false, what, ok, err);
  if (iserr(err)) return peret("ASKNEW");
}

void opsfod(int unit, std::string_view default_name, std::string_view status, std::string_view type,
            int append_suffix, std::string_view suffix, std::string& actual, int& ok, std::string& err) {
  int recl = 0, len = 0;
  // The suffix goes on the default as on a typed name: default "model" with suffix ".har" tries
  // "model.har". Once that has failed, later prompts leave the default out.
  opsfl(unit, 0, " ", status, type, append_suffix, suffix, 1, default_name, 0, recl, actual, len, 0, ok, err);
  if (iserr(err)) return peret("OPSFOD");
}

void opapps(int unit, std::string_view status, std::string_view type, std::string_view suffix, std::string& actual,
            int& ok, std::string& err) {
  int recl = 0, len = 0;
  // The suffix takes its share of actual: a field of 20 with a 4-character suffix leaves 16 for
  // the answer.
  opsfl(unit, 0, " ", status, type, 1, suffix, 0, " ", 0, recl, actual, len, 0, ok, err);
  if (iserr(err)) return peret("OPAPPS");
}

}  // namespace lifecycle
