#include "services/input.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include "services/constants.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"
#include "services/settings.h"
#include "services/stop_signals.h"
#include "services/strings.h"
#include "services/units.h"

namespace services {

namespace {

constexpr int kBufLen = 512;     // line buffer
constexpr int kMaxAnswer = 500;  // longest answer accepted in terminal mode
// Read errors in a row at the terminal after which the run gives up: an
// input that keeps failing (a closed standard input) must not loop for ever.
constexpr int kMaxReadErrors = 10;

// One message to the terminal destination; false when writing it failed.
bool say(std::string_view p1, std::string_view p2, std::string_view p3, std::string_view t1,
         std::string_view t2, int i1, int i2, std::string& err) {
  krtog('t', 0, p1, p2, p3, t1, t2, "", i1, i2, 0.0f, 0.0f, err);
  return !iserr(err);
}
bool say(std::string_view p1, std::string& err) { return say(p1, "\\x", "\\x", "", "", 0, 0, err); }

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// An incomplete Stored-input file has run out: the terminal takes over, and
// the answers typed from now on are added to that file.
void hand_over(int stiunit, std::string& err) {
  krssti('n', 0, err);
  if (iserr(err)) return peret("KRINC2");
  krssif(1, stiunit);
  char log = 'n';
  int logunit = 0;
  krlog(log, logunit, err);
  if (iserr(err)) return peret("KRINC2");
  if (log != 'n') {
    krslog(1, logunit, 'b', err);
    if (iserr(err)) return peret("KRINC2");
  }
  int ok = 0;
  endseq(stiunit, "formatted", ok, err);
  if (iserr(err)) return peret("KRINC2");
  if (ok == 0) {
    seterr(err, "E-ENDSEQ failed");
    return peretm("KRINC2", err);
  }
  kriefn(0, stiunit, "Finished reading incomplete Stored-input file", err);
  if (iserr(err)) return peret("KRINC2");
  if (!say("\\n  Please respond to the previous prompt ", "and to all that follow.\\n%s", "\\x",
           "  Your answers will be added to this Stored-input file.", "", 0, 0, err))
    return peret("KRINC2");
  krcpmt(err);
  if (iserr(err)) peret("KRINC2");
}

enum class Ctl { remembered_ctrlz, ctrlz_inside, other };

// Report of a control character in a terminal-mode line; always an error.
void control_report(Ctl kind, char mode, int pos, int lineno, std::string_view cleaned, int code,
                    std::string& err) {
  const std::string_view source =
      (mode == 'u' || mode == 'a') ? "Stored-input file" : "terminal data (or input file)";
  const std::string_view please = "\\n   Please remove this character and try again.\\n";
  bool ok = true;
  switch (kind) {
    case Ctl::remembered_ctrlz:
      ok = say("\\n \\%\\% Found a Control-Z character in the %t", "\\n   at character position %i in line %i.",
               please, source, "", pos, lineno, err);
      break;
    case Ctl::ctrlz_inside:
      ok = say("\\n \\%\\% Found a Control-Z character in the %t",
               "\\n   at character position %i in line %i \\n%t", please, source, cleaned, pos, lineno, err);
      break;
    case Ctl::other:
      ok = say("\\n \\%\\% Found a Control Character in the %t", "\\n   at character position %i in line %i\\n%t",
               please, source, cleaned, pos, lineno, err) &&
           say("   [The offending character has ICHAR value %i.]\\n", "\\x", "\\x", "", "", code, 0, err);
      break;
  }
  if (ok && kind != Ctl::other)
    ok = say("[Having such a character before the end of the file will",
             "  confuse some compilers and editors.]\\n", "\\x", "", "", 0, 0, err);
  if (!ok) return peret("KRINC2");
  seterr(err, "E-Control character in Stored-input file/terminal input");
  peretm("KRINC2", err);
}

void non_recovery(std::string& err) {
  seterr(err, "E-Unexpected input in non-recovery mode");
  peretm("KRINC2", err);
}

}  // namespace

void krinc2(int unit, std::string& line, int& done, std::string& err) {
  done = 0;
  // The answer is cut to the caller's length: a caller that gives no room
  // would lose every answer without a word. Refused before a line is read.
  if (line.empty()) return internal_error("E-No room for the answer line", "KRINC2", err);
  int tab = 9, ctrlz = 26;
  krbnf1("tab", tab, err);
  if (!iserr(err)) krbnf1("ctrlz", ctrlz, err);
  if (iserr(err)) return peret("KRINC2");
  const char tabc = char(tab), zc = char(ctrlz);
  const bool terminal = unit == 0;
  int rec = 0;
  krrec(rec, err);
  if (iserr(err)) return peret("KRINC2");

  bool prompt = true;
  int read_errors = 0;
  for (;;) {
    if (terminal && prompt) {
      krcpmt(err);
      if (iserr(err)) return peret("KRINC2");
    }
    prompt = true;
    std::string record;
    std::string buf;
    int L = 0;           // significant length of the line as read
    fio::LineCut cut;    // how the reading of the line ended

    if (!terminal) {
      int readlen = kBufLen;
      krbnf1("max read length", readlen, err);
      if (iserr(err)) return peret("KRINC2");
      readlen = std::min(readlen, kBufLen);
      // Text past the read length would be lost: the line is refused
      // without reading its rest. Blanks and a comment past it are passed
      // over.
      int rc = fio::read_text_line(unit, record, {.limit = std::size_t(std::max(readlen, 0)), .zero_stops = false}, cut);
      // A stop asked for while a long line was passed over ends the run.
      stop_check("KRINC2", err);
      if (iserr(err)) return;
      if (rc == 0 && cut.stop == fio::LineStop::text) {
        if (!say("\\n \\%\\% Line too long: only the first %i characters of a line can be read.", "\\x", "\\x",
                 "", "", readlen, 0, err))
          return peret("KRINC2");
        // A reader that goes on after the refusal (recovery mode) reads on
        // from the next line, as it would after any line.
        std::string rest;
        fio::read_line_head(unit, rest, 0);
        stop_check("KRINC2", err);
        if (iserr(err)) return;
        rc = 1;
      }
      if (rc != 0) {
        if (!say("\\n Error reading from file.", err)) return peret("KRINC2");
        if (rec) return;
        return non_recovery(err);
      }
      buf = kr::pad(std::string_view(record).substr(0, std::size_t(readlen)), kBufLen);
      L = fbsll(buf);
    } else {
      char mode = 'n';
      int stiunit = 0;
      krsti(mode, stiunit, err);
      if (iserr(err)) return peret("KRINC2");
      char ch = ' ';
      int i1 = 0, i2 = 0, count = 0;
      krstil('i', mode, ch, i1, i2, count, err);
      if (iserr(err)) return peret("KRINC2");
      // An answer is a step of the run: a terminal that refused the
      // question (or a line before it) stops the run before the read.
      refusal_due("KRINC2", err);
      if (iserr(err)) return;
      int rc = 0;
      // A line is held up to the buffer's length; text past it is refused
      // without reading the rest of the line, and so is a zero byte.
      const fio::TextLine shape{.limit = kBufLen, .comment = '!', .zero_stops = true};
      if (mode == 'n') {
        rc = fio::read_text_line(0, record, shape, cut);
      } else if (mode == 'u' || mode == 'a') {
        rc = fio::read_text_line(stiunit, record, shape, cut);
      } else {
        return internal_error("E-Unexpected ISSTI", "KRINC2", err);
      }
      // A stop asked for while the run waited for an answer (the read then
      // returns at once) ends the run, whatever the read gave.
      stop_check("KRINC2", err);
      if (iserr(err)) return;
      if (rc == -1) {
        if (mode == 'a') {
          hand_over(stiunit, err);
          if (iserr(err)) return;
          prompt = false;
          continue;
        }
        bool ok = mode == 'n' ? say("\\n  **STOP since end of file reached during\\n%s", "\\x", "\\x",
                                    "    a read statement from default input unit *.", "", 0, 0, err)
                              : say("\\n  ** END OF FILE reached during a read from",
                                    "\\n    the Stored-input file on unit number %i.", "\\x", "", "", stiunit,
                                    0, err);
        if (!ok) return peret("KRINC2");
        seterr(err, "E--END OF FILE DURING READ");
        return peretm("KRINC2", err);
      }
      if (rc > 0) {
        if (!say("\\n Error reading your input.", err)) return peret("KRINC2");
        if (!rec) return non_recovery(err);
        if (++read_errors >= kMaxReadErrors) {
          seterr(err, "E-Repeated errors reading input");
          return peretm("KRINC2", err);
        }
        if (!say("\\n Please input it again.", err)) return peret("KRINC2");
        continue;
      }
      read_errors = 0;
      buf = kr::pad(std::string_view(record).substr(0, kBufLen), kBufLen);
      L = fbsll(buf);

      // A Control-Z accepted at the end of an earlier line makes any later
      // non-blank line of the same source an error.
      char zch = ' ';
      int zline = 0, zpos = 0, zcount = 0;
      krstil('?', mode, zch, zline, zpos, zcount, err);
      if (iserr(err)) return peret("KRINC2");
      if (zch == zc && (cut.stop != fio::LineStop::end || !all_blank(buf)))
        return control_report(Ctl::remembered_ctrlz, mode, zpos, zline, "", 0, err);

      std::string clean(kBufLen, ' ');
      int found = 0, p = 0;
      krrmcc(std::string_view(buf).substr(0, std::size_t(L)), std::string(1, tabc), " ", clean, found, p, err);
      if (iserr(err)) return peret("KRINC2");
      if (found) {
        char k = buf[std::size_t(p - 1)];
        std::string_view shown = std::string_view(clean).substr(0, std::size_t(L));
        if (k != zc) return control_report(Ctl::other, mode, p, count, shown, int((unsigned char)k), err);
        if (p != L) return control_report(Ctl::ctrlz_inside, mode, p, count, shown, 0, err);
        krstil('s', mode, k, count, p, zcount, err);
        if (iserr(err)) return peret("KRINC2");
      }
      // A zero byte past the buffer stopped the reading.
      if (cut.stop == fio::LineStop::zero && cut.at > std::size_t(kBufLen))
        return control_report(Ctl::other, mode, int(std::min<std::size_t>(cut.at, INT_MAX)), count,
                              std::string_view(clean).substr(0, std::size_t(L)), 0, err);
      buf = clean;

      // Echo, and the copy for the stored answers: the whole line, comment
      // included.
      const std::string_view shown = std::string_view(buf).substr(0, std::size_t(L));
      krto1("%t", shown, 0, err);
      if (iserr(err)) return peret("KRINC2");
      int sif = 0, sifunit = 0;
      krsif(sif, sifunit, err);
      if (iserr(err)) return peret("KRINC2");
      if (sif) {
        // One answer must stay one line of the stored file: the formatter
        // would wrap it at a narrower record width.
        int width = 0;
        krwide(sifunit, width, err);
        if (!iserr(err) && width < L) {
          int u = sifunit;
          krunit("w512", u, err);
        }
        if (iserr(err)) return peret("KRINC2");
        krtog('f', sifunit, "%t", "\\x", "\\x", shown, "", "", 0, 0, 0.0f, 0.0f, err);
        if (iserr(err)) return peret("KRINC2");
      }
    }

    std::string head = buf.substr(0, std::size_t(L));
    int n = 0;
    krisex(head, n, err);
    if (iserr(err)) return peret("KRINC2");
    if (n == 0) continue;  // a comment line: read the next one
    if (terminal) {
      // A line whose text ran past the buffer has at least the text read
      // up to there.
      const int have = cut.stop == fio::LineStop::text ? int(std::min<std::size_t>(cut.text, INT_MAX)) : n;
      if (have > kMaxAnswer) {
        if (!say("\\n \\%\\% Problem reading input from terminal (or STI file).  ",
                 "\\n  Maximum number of characters accepted is %i but     \\n",
                 "\\n   input line has at least %i non-comment characters.\\n", "", "", kMaxAnswer, have, err))
          return peret("KRINC2");
        seterr(err, "E-Terminal input too long");
        return peretm("KRINC2", err);
      }
    }
    line = kr::pad(std::string_view(head).substr(0, std::size_t(n)), line.size());
    done = 1;
    return;
  }
}

void krincs(std::string& line, std::string& err) {
  int done = 0;
  krinc2(0, line, done, err);
  if (iserr(err)) return peret("KRINCS");
  if (done == 0) {
    internal_error("E-DONEOK problem", "KRINCS", err);
  }
}

void krisex(std::string& line, int& newlen, std::string& /*err*/) {
  const std::size_t n = line.size();
  newlen = int(n);
  std::size_t s = 0;  // 0-based search position
  for (;;) {
    std::size_t p = line.find('!', s);
    if (p == std::string::npos) return;
    if (p == n - 1) {
      line[p] = ' ';
      newlen = int(n) - 1;
      return;
    }
    if (line[p + 1] != '!') {
      std::fill(line.begin() + long(p), line.end(), ' ');
      newlen = int(p);
      return;
    }
    if (p + 1 == n - 1) {
      line[p + 1] = ' ';
      newlen = int(n) - 1;
      return;
    }
    // "!!": drop the second "!" and go on after the pair.
    line.erase(p + 1, 1);
    line.push_back(' ');
    --newlen;
    s = p + 1;
  }
}

void krrmcc(std::string_view in, std::string_view replace, std::string_view allowed, std::string& out,
            int& found, int& pos, std::string& err) {
  found = 0;
  pos = 0;
  std::fill(out.begin(), out.end(), ' ');
  if (out.size() < in.size()) {
    return internal_error("E-OUTSTR not long enough", "KRRMCC", err);
  }
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    const unsigned char u = static_cast<unsigned char>(c);
    if (replace.find(c) != std::string_view::npos) continue;
    if ((u < 32 || u == 127) && allowed.find(c) == std::string_view::npos) {
      if (!found) {
        found = 1;
        pos = int(i) + 1;
      }
      continue;
    }
    out[i] = c;
  }
}

namespace {

// A read that failed, or that a stop asked for from outside broke off (the
// run then ends as interrupted), or that found no memory for its buffer (a
// failed allocation).
void read_failed(int unit, int status, std::string& err) {
  stop_check("ENDSEQ", err);
  if (iserr(err)) return;
  if (report_no_memory(status, err)) return peretm("ENDSEQ", err);
  std::string priv;
  krtog('t', 0, "\\n  **STOP since error during read from unit number %i.", "\\n     (IOSTAT value is %i.)",
        "\\x", "", "", "", unit, status, 0.0f, 0.0f, priv);
  krtios(status);
  seterr(err, "E-Read error");
  peretm("ENDSEQ", err);
}

// A last line without its line end would have the next appended line run
// into it: end it first. The file is already positioned at its end.
bool end_last_line(int unit, std::string& err) {
  std::string name;
  if (!fio::name_of(unit, name)) return true;
  std::error_code ec;
  auto size = std::filesystem::file_size(name, ec);
  if (ec || size == 0) return true;
  std::ifstream in(name, std::ios::binary);
  in.seekg(std::streamoff(size - 1));
  char last = '\n';
  if (!in.get(last) || last == '\n') return true;
  int rc = fio::write_line(unit, "");
  if (rc == 0) return true;
  krwerr(unit, rc, err);
  peretm("ENDSEQ", err);
  return false;
}

}  // namespace

void endseq(int unit, std::string_view filetype, int& ok, std::string& err) {
  ok = 0;
  int formatted = 0, unformatted = 0, header = 0;
  iccheq(filetype, "formatted", formatted, err);
  iccheq(filetype, "unformatted", unformatted, err);
  iccheq(filetype, "header", header, err);
  unformatted = unformatted || header;
  if (!formatted && !unformatted) {
    seterr(err, "E-UNEXPECTED FILE TYPE");
    return peretm("ENDSEQ", err);
  }
  // Only the lines are counted: none is kept, whatever its length.
  auto next = [&](std::string& line) { return formatted ? fio::read_line_head(unit, line, 0) : fio::skip_record(unit); };

  krrew(unit, err);
  if (iserr(err)) return peret("ENDSEQ");
  long count = 0;
  std::string line;
  for (;;) {
    int rc = next(line);
    if (rc == -1) break;
    if (rc != 0) return read_failed(unit, rc, err);
    ++count;
  }
  krrew(unit, err);
  if (iserr(err)) return peret("ENDSEQ");
  if (count == 0) {
    ok = 1;
    return;
  }
  for (long i = 0; i < count; ++i) {
    int rc = next(line);
    if (rc == -1) {
      std::string priv;
      krtog('t', 0, "\\n Premature end-of-file on second pass", "  (Unit number is %i, IOSTAT value is %i.)",
            "\\x", "", "", "", unit, rc, 0.0f, 0.0f, priv);
      seterr(err, "E-Premature EOF");
      return peretm("ENDSEQ", err);
    }
    if (rc != 0) return read_failed(unit, rc, err);
  }
  if (formatted && !end_last_line(unit, err)) return;
  ok = 1;
}

}  // namespace services
