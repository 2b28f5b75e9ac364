#include "lifecycle/creation.h"

#include <array>
#include <span>
#include <vector>

#include "header_array/ha_find.h"
#include "header_array/ha_read2d.h"
#include "header_array/ha_write2d.h"
#include "lifecycle/startup.h"
#include "services/clock.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/stop_signals.h"

namespace lifecycle {

using namespace services;

namespace {

constexpr std::size_t kText = 70;
constexpr std::string_view kLongName = "CREATION INFORMATION";

enum class Kind { header, formatted, unformatted, print, other };

Kind file_kind(std::string_view type) {
  if (kr::same_text_nocase(type, "header") && type.size() == 6) return Kind::header;
  if (kr::same_text_nocase(type, "formatted") && type.size() == 9) return Kind::formatted;
  if (kr::same_text_nocase(type, "unformatted") && type.size() == 11) return Kind::unformatted;
  if (kr::same_text_nocase(type, "print") && type.size() == 5) return Kind::print;
  return Kind::other;
}

// Reads the strings of the "1C" array whose descriptor record comes next (as
// fndarr leaves the file) into texts, each 70 characters; failed as for
// rcrepw.
void read_texts(int unit, std::vector<std::string>& texts, std::string& err, int& failed) {
  std::string type, storage, long_name;
  int ndim = 0;
  std::array<int, 7> d{};
  header_array::rdr2ha(unit, type, storage, 7, ndim, d, long_name, err, &failed);
  if (iserr(err)) return peret("RCREPW");
  for (std::string& t : texts) t.assign(kText, ' ');
  int n = 0;
  header_array::xmrcbd(unit, texts, " DIMARR in call to subroutine GETCVC", int(kText), 1, d[1], n, "    ", err,
                       &failed);
  if (iserr(err)) return peret("RCREPW");
  for (std::string& t : texts) t = kr::pad(t, kText);
}

// The read-failure report of the creation information. A read that a stop
// asked for from outside broke off ends the run as interrupted; one that
// found no memory is the run's lack of memory, not the file's fault.
void read_failed(std::string_view type, int status, std::string& err, int& failed) {
  failed = status;
  stop_check("RCREPW", err);
  if (iserr(err)) return;
  if (report_no_memory(status, err)) return peretm("RCREPW", err);
  std::string priv;
  krto("\\n **ERROR reading Creation Information from this file.", priv);
  krto1("    (FILE TYPE IS '%t'.)", type, 0, priv);
  krto1(" (IOSTAT value is %i.)", "", status, priv);
  seterr(err, "E--ERROR READING CREATION INFORMATION");
  peretm("RCREPW", err);
}

}  // namespace

void wrcref(int unit, std::string_view creation_text, std::string_view type, std::string& err) {
  const Kind kind = file_kind(type);
  if (kind == Kind::other) {
    seterr(err, "E-UNEXPECTED FILE TYPE");
    return peretm("WRCREF", err);
  }
  const std::string crea = kr::pad(creation_text, kText);
  std::string rel;
  relinf(rel);
  rel = kr::pad(rel, kText);
  std::string date(kText, ' ');
  krtdc(date, err);
  if (iserr(err)) return peret("WRCREF");

  switch (kind) {
    case Kind::header: {
      const std::array<std::string, 2> cr = {crea, rel};
      header_array::putcv(unit, "XXCR", cr, int(kText), 1, 2, int(kText), kr::pad(kLongName, kText), err);
      if (iserr(err)) return peret("WRCREF");
      const std::array<std::string, 1> cd = {date};
      header_array::putcv(unit, "XXCD", cd, int(kText), 1, 1, int(kText), kr::pad(kLongName, kText), err);
      if (iserr(err)) return peret("WRCREF");
      return;
    }
    case Kind::formatted:
      // Plain writes whose results are not tested.
      fio::write_line(unit, "CREI");
      fio::write_line(unit, crea);
      fio::write_line(unit, rel);
      return;
    case Kind::unformatted: {
      fio::RecWriter head, body;
      head.text("CREI");
      fio::write_record(unit, head.b);
      body.text("    ");
      body.text(crea, kText);
      body.text(rel, kText);
      body.text(date, kText);
      fio::write_record(unit, body.b);
      return;
    }
    default:
      krtog('f', unit, "\\n ! This file was created %t by the program",
            "\\n !  %t\\n ! which accesses some of the routines in",
            " the KORIMAT software release\\n !  %t\\n", date, crea, rel, 0, 0, 0.0f, 0.0f, err);
      if (iserr(err)) return peret("WRCREF");
  }
}

void rcrepw(int unit, std::string_view type, int echo, int dest, std::string& err, CreationFailure* failure) {
  CreationFailure ignored;
  CreationFailure& what = failure ? *failure : ignored;
  what = {};
  int& failed = what.read_status;
  Kind kind = file_kind(type);
  if (kind == Kind::print) {
    return internal_error("E-Print file creation read error", "RCREPW", err);
  }
  if (kind == Kind::other) {
    seterr(err, "E-UNEXPECTED FILE TYPE");
    return peretm("RCREPW", err);
  }

  bool found = false, dated = false;
  std::string crea(kText, ' '), rel(kText, ' '), date(kText, ' ');
  for (;;) {
    krrew(unit, err);
    if (iserr(err)) return peret("RCREPW");

    if (kind == Kind::header) {
      if (echo == 0) break;
      std::string t, long_name;
      int d1 = 0, d2 = 0, there = 0;
      header_array::fndarr(unit, "XXCR", t, d1, d2, long_name, there, err, &failed);
      if (iserr(err)) return peret("RCREPW");
      if (there == 0) {
        krrew(unit, err);
        if (iserr(err)) return peret("RCREPW");
        break;
      }
      std::vector<std::string> two(2);
      read_texts(unit, two, err, failed);
      if (iserr(err)) return;
      crea = two[0];
      rel = two[1];
      found = true;
      header_array::fndarr(unit, "XXCD", t, d1, d2, long_name, there, err, &failed);
      if (iserr(err)) return peret("RCREPW");
      if (there != 0) {
        std::vector<std::string> one(1);
        read_texts(unit, one, err, failed);
        if (iserr(err)) return;
        date = one[0];
        dated = true;
      }
      break;
    }

    if (kind == Kind::unformatted) {
      std::vector<unsigned char> rec;
      // A first read that the system failed has not found the file empty.
      const int first_st = fio::read_record(unit, rec);
      if (fio::system_failure(first_st)) return read_failed(type, first_st, err, failed);
      if (first_st != 0 || rec.size() < 4) {
        // Nothing to read (an empty file): no information, no error.
        krrew(unit, err);
        if (iserr(err)) return peret("RCREPW");
        break;
      }
      const std::string first(rec.begin(), rec.begin() + 4);
      if (first == "XXCR") {
        // A Header Array file after all.
        kind = Kind::header;
        continue;
      }
      if (first != "CREI") {
        krrew(unit, err);
        if (iserr(err)) return peret("RCREPW");
        break;
      }
      int st = fio::read_record(unit, rec);
      if (st == 0 && rec.size() < 4 + 2 * kText) st = fio::kShortRecord;
      if (st != 0) return read_failed(type, st, err, failed);
      fio::RecReader r(rec);
      const std::string lead = r.text(4);
      crea = r.text(kText);
      rel = r.text(kText);
      if (r.remaining() >= kText) {
        // The current form: four blanks, the two texts and the date.
        tsteqc(lead, "    ", "E 3 210", err);
        if (iserr(err)) return peretm("RCREPW", err);
        date = r.text(kText);
        dated = true;
      }
      found = true;
      break;
    }

    // Formatted: only the first characters of each line matter. The first
    // line's head is looked at without reading its rest, which is passed
    // over only when the line begins the creation information: a first
    // line of any length (a file of zero bytes, say) is left for its reader
    // to judge at its first character.
    std::string line;
    if (const int st = fio::read_line_head(unit, line, 4, fio::Rest::leave); st != 0) {
      if (fio::system_failure(st)) return read_failed(type, st, err, failed);
      krrew(unit, err);
      if (iserr(err)) return peret("RCREPW");
      break;
    }
    if (kr::pad(line, 4) != "CREI") {
      krrew(unit, err);
      if (iserr(err)) return peret("RCREPW");
      break;
    }
    if (const int st = fio::read_line_head(unit, line, 0); st > 0) return read_failed(type, st, err, failed);
    for (std::string* t : {&crea, &rel}) {
      const int st = fio::read_line_head(unit, line, kText);
      if (st != 0) return read_failed(type, st, err, failed);
      *t = kr::pad(line, kText);
    }
    found = true;
    break;
  }

  if (echo == 0) return;
  if (found) {
    if (!dated) date.assign(kText, ' ');
    krtog('u', dest, "\\n !  This file was created %t by the program\\n !    %t",
          "\\n !  which accesses some of the routines in the ", "KORIMAT software release\\n !    %t\\n", date, crea,
          rel, 0, 0, 0.0f, 0.0f, err);
  } else {
    krtog('u', dest, "\\n !  (There is no CREATION information on this file.)\\n", "\\x", "\\x", "", "", "", 0, 0,
          0.0f, 0.0f, err);
  }
  if (iserr(err)) {
    what.showing = true;
    peret("RCREPW");
  }
}

}  // namespace lifecycle
