/*
 * Moves the lines of a text or direct-access file into a model-file header and back, and copies
 * such a header between two "4b" files. krdt4b checks its arguments and hands the work to one of
 * three routes: from_file, from_4b or from_ha. Lines travel through a blank-filled buffer of kLine
 * characters; the "4b" style passes them on one at a time, while the "ha" style holds them all in
 * a list. The "4b" records have a fixed order, first the header, then the count and length, then
 * the lines, and are read back in that order. The helpers put failures in err, and the routes add
 * the traceback.
 */
#include "header_array/model_text.h"

#include <algorithm>
#include <new>
#include <vector>

#include "header_array/ha_common.h"
#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_write2d.h"
#include "header_array/model_sets.h"
#include "services/alloc.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/strings.h"

namespace header_array {

namespace fio = services::fio;
using services::iserr;

namespace {

constexpr std::string_view kName = "KRDT4B";
// Longer text lines are cut to this on reading, and a "4b" header with longer lines is refused. It
// must not exceed kString, since from_file copies up to this many characters into one list
// element.
constexpr std::size_t kLine = 256;   // the line buffer
constexpr std::size_t kString = 512; // elements of the "ha" list

void internal(std::string_view text, std::string& err) { model_internal(kName, text, err); }

// The line length: position of the last non-blank character, at least 1.
int line_length(const std::string& buf) { return std::max(services::fbsll(buf), 1); }

// One line of a text file into the blank-filled buffer; -1 at the end.
int get_text(int unit, std::string& buf, std::string& err) {
  std::string line;
  const int st = fio::read_line(unit, line);
  // A positive status is an error and is reported in err. The end of the file gives a negative
  // status with err untouched, because pass 1 of from_file ends its count that way.
  if (st > 0) services::krrerr(unit, st, err);
  if (st != 0) return st;
  buf = line.substr(0, std::min(line.size(), kLine));
  buf.resize(kLine, ' ');
  return 0;
}

// Record k of the direct-access file into the buffer.
bool get_direct(int unit, int k, int recl, std::string& buf, std::string& err) {
  std::vector<unsigned char> bytes;
  const int st = fio::read_direct(unit, k, bytes);
  if (st < 0) return services::kreofe(unit, err), false;
  if (st > 0) return services::krrerr(unit, st, err), false;
  // The shortest of the record read, recl and the buffer wins: with recl 80 at most 80 characters
  // are taken, and blanks fill the rest up to 256.
  const std::size_t n = std::min({bytes.size(), std::size_t(recl), kLine});
  buf.assign(bytes.begin(), bytes.begin() + long(n));
  buf.resize(kLine, ' ');
  return true;
}

// The record starts out all blank, so a short text is padded and a longer one is cut at recl: with
// recl 80, the first 80 characters of the 256-character buffer are written.
bool put_direct(int unit, int k, int recl, std::string_view text, std::string& err) {
  std::vector<unsigned char> bytes(std::size_t(recl), ' ');
  std::copy_n(text.begin(), std::min(text.size(), bytes.size()), bytes.begin());
  const int st = fio::write_direct(unit, k, bytes);
  if (st != 0) services::krwerr(unit, st, err);
  return !iserr(err);
}

bool put_record(int unit, const fio::RecWriter& w, std::string& err) {
  const int st = fio::write_record(unit, w.b);
  if (st != 0) services::krwerr(unit, st, err);
  return !iserr(err);
}

// Record 2 of the "4b" form.
bool put_count(int unit, int n, int l, std::string& err) {
  fio::RecWriter w;
  w.text("    ");
  w.i32(n);
  w.i32(l);
  return put_record(unit, w, err);
}
// Trailing blanks up to l are written too, so that the line records of one header share a length
// and get_line can demand 4 + l bytes.
bool put_line(int unit, const std::string& buf, int l, std::string& err) {
  fio::RecWriter w;
  w.text("    ");
  w.text(buf, std::size_t(l));
  return put_record(unit, w, err);
}

bool get_record(int unit, std::vector<unsigned char>& rec, std::string& err) {
  const int st = fio::read_record(unit, rec);
  if (st < 0) return services::kreofe(unit, err), false;
  if (st > 0) return services::krrerr(unit, st, err), false;
  return true;
}

// Record 2 of the "4b" form: the number of lines and their length.
bool get_count(int unit, int& n, int& l, std::string& err) {
  std::vector<unsigned char> rec;
  if (!get_record(unit, rec, err)) return false;
  fio::RecReader r(rec);
  r.text(4);
  n = r.i32();
  l = r.i32();
  // One test after both reads covers the whole record: if it is too short for the lead and two
  // integers, n and l are not used.
  if (!r.ok()) return services::krrerr(unit, fio::kShortRecord, err), false;
  // Reported as the other failures here are: its caller writes the text.
  if (n < 0 || l < 0) {
    services::seterr(err, "E-Line count or length out of range");
    services::krpger(0);
    return false;
  }
  return true;
}

// One line record of the "4b" form into the blanked buffer.
bool get_line(int unit, int l, std::string& buf, std::string& err) {
  std::vector<unsigned char> rec;
  if (!get_record(unit, rec, err)) return false;
  // With l = 80 a record needs 84 bytes; anything beyond that is ignored. from_4b has already held
  // l to kLine, so the resize below only adds blanks.
  if (rec.size() < 4 + std::size_t(l)) return services::krrerr(unit, fio::kShortRecord, err), false;
  buf.assign(rec.begin() + 4, rec.begin() + 4 + l);
  buf.resize(kLine, ' ');
  return true;
}

std::string long_name_of(std::string_view header) {
  if (header == "FBFL") return "Lines of the FENRO Input file";
  if (header == "CMDF") return "Lines of the Command file";
  if (header == "STFL") return "Lines of the STI file used to run FENRO";
  return "[Written by KRDT4B]";
}

// The line written back to a text file: up to its last non-blank character.
std::string shown(const std::string& buf) {
  std::size_t n = buf.find_last_not_of(' ');
  return n == std::string::npos ? std::string() : buf.substr(0, n + 1);
}

// From a text or direct-access file to a header.
void from_file(bool text, bool to4b, int unit1, int unit2, int recl, std::string_view header, int& nlines,
               std::string& err) {
  std::string buf;
  if (text) {
    services::krrew(unit1, err);
    if (iserr(err)) return services::peret(kName);
  }
  // The count and the common length must be known before the first line is stored, hence two
  // passes over the source. The length starts at 1, so a source of blank lines still stores one
  // character per line.
  int l = 1;
  int n = 0;
  if (text) {
    for (;;) {
      const int st = get_text(unit1, buf, err);
      if (st > 0) return services::peretm(kName, err);
      if (st < 0) break;
      ++n;
      l = std::max(l, line_length(buf));
    }
    nlines = n;
    services::krrew(unit1, err);
    if (iserr(err)) return services::peret(kName);
  } else {
    n = nlines;
    // Record 1 is read even when nlines is 0, so a failing read is reported then too; the test on
    // k keeps that record out of the length.
    for (int k = 1; k <= std::max(n, 1); ++k) {
      if (!get_direct(unit1, k, recl, buf, err)) return services::peretm(kName, err);
      if (k <= n) l = std::max(l, line_length(buf));
    }
  }
  std::vector<std::string> list;
  if (!to4b) {
    try {
      // Each element starts as kString blanks, so whatever a line does not cover stays blank. One
      // element is kept even for n = 0.
      list.assign(std::size_t(std::max(n, 1)), std::string(kString, ' '));
    } catch (const std::bad_alloc&) {
      return services::alloc_failed(services::kStatNoMemory, kName, err);
    }
  } else {
    if (!write_4b_header(unit2, header, err) || !put_count(unit2, n, l, err)) return services::peretm(kName, err);
  }
  // Pass 2 reads at least one line, as pass 1 of a direct-access source does.
  for (int k = 1; k <= std::max(n, 1); ++k) {
    if (text) {
      // Here the end of the file is an error, unlike in pass 1. For an empty text file n is 0, the
      // single read meets the end and the action fails.
      const int st = get_text(unit1, buf, err);
      if (st < 0) services::kreofe(unit1, err);
      if (st != 0) return services::peretm(kName, err);
    } else if (!get_direct(unit1, k, recl, buf, err)) {
      return services::peretm(kName, err);
    }
    // Only n = 0 gets here with k above n: record 1 was read as a check and must not be stored.
    if (k > n) break;
    if (to4b) {
      if (!put_line(unit2, buf, l, err)) return services::peretm(kName, err);
    } else {
      // Swapping l characters for l characters keeps the element at its full kString width.
      list[std::size_t(k - 1)].replace(0, std::size_t(l), buf.substr(0, std::size_t(l)));
    }
  }
  if (!to4b) {
    putcv(unit2, header, list, int(kString), 1, n, l, long_name_of(header), err);
    if (iserr(err)) return services::peret(kName);
  }
}

// From a "4b" header to a text or direct-access file, or to another model file.
void from_4b(std::string_view action, int unit1, int unit2, int recl, std::string_view header, int& found,
             int& nlines, std::string& err) {
  const bool copy = action == "4bto4b";
  // A copy reads unit1 and writes unit2; the other two actions read the model file on unit2 and
  // write the lines to unit1.
  const int src = copy ? unit1 : unit2;
  if (copy) {
    services::krrew(src, err);
    if (iserr(err)) return services::peret(kName);
  }
  int here = 0;
  ps4bfs(src, header, here, err);
  if (iserr(err)) return services::peret(kName);
  // An absent header is not an error: found becomes 0, nlines keeps the caller's value and nothing
  // is written.
  found = here;
  if (!here) return;
  int n = 0, l = 0;
  if (!get_count(src, n, l, err)) return services::peretm(kName, err);
  nlines = n;
  // Both limits are tested before the first write, so a refusal leaves the target without a
  // partial result. Lines of length 100 would be cut by records of 80.
  if (action == "4btod" && l > recl) return internal("E-LLDAF,MAXL problem", err);
  if (l > int(kLine)) return internal("E-MMLINE is too small", err);
  // Count and length go out as they were read. A header with n = 0 is copied as these two records
  // with no lines after them.
  if (copy && (!write_4b_header(unit2, header, err) || !put_count(unit2, n, l, err)))
    return services::peretm(kName, err);
  std::string buf;
  for (int k = 1; k <= n; ++k) {
    if (!get_line(src, l, buf, err)) return services::peretm(kName, err);
    bool ok = true;
    if (copy) ok = put_line(unit2, buf, l, err);
    else if (action == "4btod") ok = put_direct(unit1, k, recl, buf, err);
    else {
      const int st = fio::write_line(unit1, shown(buf));
      if (st != 0) services::krwerr(unit1, st, err);
      ok = !iserr(err);
    }
    if (!ok) return services::peretm(kName, err);
  }
}

// From an "ha" header to a text or direct-access file.
void from_ha(bool text, int unit1, int unit2, int recl, std::string_view header, int& found, int& nlines,
             std::string& err) {
  std::int64_t size = 0;
  hahmd1(unit2, header, size, err);
  if (iserr(err)) return services::peret(kName);
  // Each stored string takes at least one byte of the file.
  const std::int64_t bytes = file_bytes(unit2, err);
  if (bytes < 0) return services::peretm(kName, err);
  // The size read from the file decides how much memory the list takes, 512 characters per line,
  // so an impossible value must stop here: a file of 1000 bytes cannot hold 5000 lines.
  if (size < 0 || size > bytes) return internal("E-Number of lines out of range", err);
  const int n = int(size);
  nlines = n;
  // Set before the strings are read, so found and nlines are filled even if a later step fails.
  found = 1;
  std::vector<std::string> list;
  try {
    list.assign(std::size_t(std::max(n, 1)), std::string(kString, ' '));
  } catch (const std::bad_alloc&) {
    return services::alloc_failed(services::kStatNoMemory, kName, err);
  }
  int nread = 0, len = 0;
  std::string long_name;
  getcvn(unit2, header, list, int(kString), 1, nread, len, long_name, err);
  if (iserr(err)) return services::peret(kName);
  // The list was sized by n and the loop below writes n lines, so the read must have delivered
  // exactly that many.
  if (nread != n) return internal("E-NSRead problem", err);
  // Only a direct-access record can be too short for the stored strings; text output is cut at
  // kLine characters instead.
  if (!text && len > recl) return internal("E-ChLRead is too large", err);
  for (int k = 1; k <= n; ++k) {
    std::string buf = list[std::size_t(k - 1)].substr(0, kLine);
    bool ok = true;
    if (text) {
      const int st = fio::write_line(unit1, shown(buf));
      if (st != 0) services::krwerr(unit1, st, err);
      ok = !iserr(err);
    } else {
      ok = put_direct(unit1, k, recl, buf, err);
    }
    if (!ok) return services::peretm(kName, err);
  }
}

}  // namespace

void krdt4b(std::string_view action, int unit1, int unit2, int recl, std::string_view header, int& found,
            int& nlines, std::string& err) {
  static constexpr std::string_view kActions[] = {"dto4b", "tto4b", "dtoha", "ttoha", "4bto4b",
                                                   "4btod", "4btot", "hatod", "hatot"};
  // The tests further down pick the action apart by position, as in "dtoha" with 'd' at 0 and "ha"
  // from 3, so an unlisted name has to be stopped first.
  if (std::find(std::begin(kActions), std::end(kActions), action) == std::end(kActions))
    return internal("E-Unexpected ACTION: " + std::string(action), err);
  // The "ha" actions accept longer records, of which the first 256 characters are used.
  if ((action == "dto4b" || action == "4btod") && recl > int(kLine)) return internal("E-MMLINE is too small", err);
  if (header.size() != 4) return internal("E-HEADER problem", err);
  // from_file gets no found argument, so the storing actions leave it as the caller set it.
  if (action == "dto4b" || action == "tto4b" || action == "dtoha" || action == "ttoha")
    return from_file(action[0] == 't', action.substr(3) == "4b", unit1, unit2, recl, header, nlines, err);
  if (action.substr(0, 2) == "4b") return from_4b(action, unit1, unit2, recl, header, found, nlines, err);
  from_ha(action == "hatot", unit1, unit2, recl, header, found, nlines, err);
}

}  // namespace header_array
