#include "command_file/reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

#include "command_file/templates.h"
#include "lifecycle/logfile.h"
#include "services/constants.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/words.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/stop_signals.h"
#include "services/units.h"

namespace command_file {

using namespace services;
using tables::krcm_t;

namespace {

// The state of one reading pass.
struct Pass {
  Pass(int u, const kr::Vec1<std::string>& t, bool c, krcm_t& store, std::string& e)
      : unit(u), table(t), counting(c), cm(store), err(e) {}
  int unit;
  const kr::Vec1<std::string>& table;
  bool counting;
  krcm_t& cm;
  std::string& err;
  // The statements the counting pass takes, in a store of its own grown as
  // it goes (the sizes are what it counts): a pass that ends in an error
  // leaves them in cm (leave_taken).
  krcm_t taken;
  int next = 1;      // next free position of the store
  int ncm = 0;       // statements begun
  int lineno = 0;    // records read
  int tpl = 0;       // template of the current statement
  int k = 0;         // template word counter
  bool at_start = true;
  bool skipping = false;
  bool verbal = false;
  bool eof_marker = false;  // a Control-Z ended an earlier line
  int eof_line = 0, eof_pos = 0;
  int ok = 1;
  bool raised = false;  // the error was raised here (its traceback line is written)
  std::string last_word;
  char npch = '\x01';  // line-break character of verbal lines
  char tab = '\t';
  char ctrlz = '\x1a';
};

// Stops the pass with an error of the reader's own.
void raise(Pass& p, std::string_view text, bool internal = false) {
  seterr(p.err, text);
  if (internal) krpger(0);
  peretm("CMRDF ", p.err);
  p.raised = true;
}

// The store the pass fills: the storing pass the one it is given, of the
// sizes the counting pass counted; the counting pass its own, made as large
// as each statement and character needs.
krcm_t& store(Pass& p) { return p.counting ? p.taken : p.cm; }

void grow_chars(Pass& p, int last) {
  if (!p.counting || last <= p.taken.MMCMCH) return;
  p.taken.cmch.resize(std::size_t(last), ' ');
  p.taken.MMCMCH = int(p.taken.cmch.size());
}

void put_char(Pass& p, char c) {
  grow_chars(p, p.next);
  krcm_t& s = store(p);
  incpar(p.next, s.MMCMCH, "MMCMCH", p.err);
  if (iserr(p.err)) return;
  s.cmch(p.next) = c;
  ++p.next;
}

void put_text(Pass& p, std::string_view text) {
  grow_chars(p, p.next - 1 + int(text.size()));
  krcm_t& s = store(p);
  krcsca(text, s.MMCMCH, "MMCMCH", s.cmch, p.next - 1, p.err);
  if (iserr(p.err)) return;
  p.next += int(text.size());
}

// A statement begun has no end (cmen 0) until it is ended: one that a
// statement error or a refused line cut short reads as empty.
void begin_statement(Pass& p) {
  ++p.ncm;
  if (p.counting) {
    p.taken.cmst.resize(std::size_t(p.ncm), 0);
    p.taken.cmen.resize(std::size_t(p.ncm), 0);
    p.taken.MMCM = p.ncm;
  }
  krcm_t& s = store(p);
  incpar(p.ncm, s.MMCM, "MMCM", p.err);
  if (iserr(p.err)) return;
  s.cmst(p.ncm) = p.next;
  s.ncmst = p.ncm;
}

void end_statement(Pass& p) {
  store(p).cmen(p.ncm) = p.next - 1;
  p.at_start = true;
  p.verbal = false;
}

// A pass that ends in an error leaves in cm the statements it has taken, as
// the storing pass has them there: those of the counting pass's own store
// when it is that pass (cm keeps its state of allocation).
void leave_taken(Pass& p) {
  if (!p.counting) return;
  krcm_t& cm = p.cm;
  cm.MMCM = p.taken.MMCM;
  cm.MMCMCH = p.taken.MMCMCH;
  cm.ncmst = p.taken.ncmst;
  cm.cmst = std::move(p.taken.cmst);
  cm.cmen = std::move(p.taken.cmen);
  cm.cmch = std::move(p.taken.cmch);
}

// A statement error: noted, reported in the storing pass, and the rest of the
// statement is skipped. An offending ";" ends the statement at once.
void statement_error(Pass& p, std::string_view message, std::string_view word) {
  p.ok = 0;
  if (!p.counting) {
    krtog('t', 0, " \\%\\% %t '%t'", "\\x", "\\x", message, word, "", 0, 0, 0.0f, 0.0f, p.err);
    if (iserr(p.err)) return;
  }
  if (word == ";") {
    p.at_start = true;
    p.skipping = false;
  } else {
    p.skipping = true;
  }
  p.verbal = false;
}

// One word of a statement (step W).
void take_word(Pass& p, std::string_view w) {
  if (p.skipping) {
    if (w == ";") {
      p.skipping = false;
      p.at_start = true;
    }
    return;
  }
  p.last_word = std::string(w);
  if (p.at_start) {
    int count = 0, index = 0;
    std::string stored;
    find_template(w, p.table, count, index, stored, p.err);
    if (iserr(p.err)) {
      p.raised = true;  // the traceback line of CMRDF is written there
      return;
    }
    if (count > 1) return statement_error(p, "Ambiguous keyword", w);
    if (count == 0) return statement_error(p, "Unknown keyword", w);
    p.tpl = index;
    int found = 0, first = 0, last = 0;
    cmsubw(p.table(index), 1, found, first, last, p.err);
    if (iserr(p.err)) return;
    p.verbal = std::string_view(p.table(index)).substr(std::size_t(first - 1), std::size_t(last - first + 1)) == "verbal";
    p.at_start = false;
    begin_statement(p);
    if (iserr(p.err)) return;
    p.k = 1;
    put_text(p, stored);
    if (iserr(p.err)) return;
    p.k = 2;  // no template begins with "..."
    return;
  }
  int found = 0, first = 0, last = 0;
  cmsubw(p.table(p.tpl), p.k, found, first, last, p.err);
  if (iserr(p.err)) return;
  if (found == 0) {
    return raise(p, "E-Word not found in prototype command", true);
  }
  std::string_view tword = std::string_view(p.table(p.tpl)).substr(std::size_t(first - 1), std::size_t(last - first + 1));
  int matched = 0;
  std::string stored;
  match_template_word(w, tword, matched, stored, p.err);
  if (iserr(p.err)) return;
  if (matched == 0) return statement_error(p, "Unexpected input", w);
  put_char(p, ' ');
  if (iserr(p.err)) return;
  put_text(p, stored);
  if (iserr(p.err)) return;
  if (w == ";") return end_statement(p);
  if (tword != "...") ++p.k;
}

// A line of a verbal description (step V): stored whole, with the
// line-break character in place of blanks so that no stretch is longer than
// 79 characters, and after the line unless it ends the statement.
void take_verbal_line(Pass& p, std::string_view line) {
  std::string_view text = kr::trimmed1(line);
  p.last_word = std::string(text);
  std::string out;
  std::string_view rest = text;
  while (int(rest.size()) > kVerbalWidth) {
    std::size_t at = std::string_view::npos;
    for (std::size_t i = kVerbalWidth; i >= 50; --i) {
      if (rest[i - 1] == ' ') {
        at = i - 1;
        break;
      }
    }
    if (at != std::string_view::npos) {
      out.append(rest.substr(0, at));
      out.push_back(p.npch);
      rest = rest.substr(at + 1);
    } else {
      // No blank to break at: break before position 49 of the stretch,
      // keeping every character.
      out.append(rest.substr(0, 48));
      out.push_back(p.npch);
      rest = rest.substr(48);
    }
  }
  out.append(rest);
  put_text(p, out);
  if (iserr(p.err)) return;
  if (text.back() == ';') return end_statement(p);
  put_char(p, p.npch);
}

// The words of one comment-free line.
void take_words(Pass& p, std::string_view line) {
  int pos = 1;
  while (pos <= int(line.size())) {
    int found = 0, first = 0, last = 0;
    krgnw3(line, pos, 1, "=;", 1, found, first, last, p.err);
    if (iserr(p.err)) return;
    if (found == 0) {
      // Only an unmatched double quote leaves something unread: the rest of
      // the line is lost, so the statement it belongs to is in error.
      if (!kr::rtrim(line.substr(std::size_t(pos - 1))).empty()) {
        p.ok = 0;
        p.skipping = true;
        p.verbal = false;
      }
      return;
    }
    take_word(p, line.substr(std::size_t(first - 1), std::size_t(last - first + 1)));
    if (iserr(p.err)) return;
    pos = last + 1;
  }
}

void controlz_report(Pass& p, int pos, int line) {
  krtog('t', 0, "\\n \\%\\% Found a Control-Z character in the Command file",
        "\\n   at character position %i of line number %i.",
        "\\n   Please remove this character and try again.\\n", "", "", "", pos, line, 0.0f, 0.0f, p.err);
  if (iserr(p.err)) return;
  krtog('t', 0, "[Having such a character before the end of the file will",
        "  confuse some compilers and editors.]\\n", "\\x", "", "", "", 0, 0, 0.0f, 0.0f, p.err);
  if (iserr(p.err)) return;
  raise(p, "E-Control character in Command file");
}

// A control character other than a Control-Z, at position pos of the line.
void control_report(Pass& p, int pos, int code) {
  krtog('t', 0, "\\n \\%\\% Found a Control Character in the Command file",
        "\\n   at character position %i of line number %i.",
        "\\n   Please remove this character and try again.\\n", "", "", "", pos, p.lineno, 0.0f, 0.0f, p.err);
  if (iserr(p.err)) return;
  krto1("   [The offending character has ICHAR value %i.]\\n", "", code, p.err);
  if (iserr(p.err)) return;
  raise(p, "E-Control character in Command file");
}

void too_long_report(Pass& p, std::string_view text) {
  std::string tail(text.substr(text.size() - std::min<std::size_t>(text.size(), 41)));
  krtog('t', 0, "\\n \\%\\% This line of the Command file is too long.",
        "\\n  At most %i characters are allowed in each line.", "\\n The line in question ends with \\n  '%t'.",
        tail, "", "", kMaxCommandLine, 0, 0.0f, 0.0f, p.err);
  if (iserr(p.err)) return;
  raise(p, "E-Line too long");
}

// One record of the file as read (cut: how the reading of it ended);
// returns false when reading must stop. A line whose text runs past what the
// reader holds ends the counting pass (the storing pass refuses it there).
bool take_line(Pass& p, std::string& raw, const fio::LineCut& cut) {
  ++p.lineno;
  const int L = std::max(1, int(kr::rtrim(raw).size()));
  if (raw.size() < std::size_t(L)) raw.resize(std::size_t(L), ' ');
  // A line whose reading stopped at a character past what is held goes on
  // after it: it is not blank, and what is held does not end it.
  const bool goes_on = cut.stop != fio::LineStop::end;

  if (p.eof_marker && (goes_on || raw.find_first_not_of(' ') != std::string::npos)) {
    controlz_report(p, p.eof_pos, p.eof_line);
    return false;
  }

  std::string line(std::size_t(L), ' ');
  int found = 0, cpos = 0;
  krrmcc(std::string_view(raw).substr(0, std::size_t(L)), std::string(1, p.tab), "", line, found, cpos, p.err);
  if (iserr(p.err)) return false;
  if (found != 0) {
    const char c = raw[std::size_t(cpos - 1)];
    if (c == p.ctrlz && cpos == L && !goes_on) {
      p.eof_marker = true;
      p.eof_line = p.lineno;
      p.eof_pos = cpos;
    } else if (c == p.ctrlz) {
      controlz_report(p, cpos, p.lineno);
      return false;
    } else {
      control_report(p, cpos, int(static_cast<unsigned char>(c)));
      return false;
    }
  }
  // The character that stopped the reading past what is held, when it is
  // a control character: reported as one found there.
  const int at = int(std::min<std::size_t>(cut.at, INT_MAX));
  if (cut.stop == fio::LineStop::zero) {
    control_report(p, at, 0);
    return false;
  }
  const auto last = static_cast<unsigned char>(cut.last);
  if (cut.stop == fio::LineStop::text && cut.last == p.ctrlz) {
    controlz_report(p, at, p.lineno);
    return false;
  }
  if (cut.stop == fio::LineStop::text && (last < 32 || last == 127) && cut.last != p.tab) {
    control_report(p, at, last);
    return false;
  }
  if (p.counting && cut.stop == fio::LineStop::text) return false;

  if (!p.counting) {
    krto1("%t", line, 0, p.err);
    if (iserr(p.err)) return false;
  }

  int n = 0;
  krisex(line, n, p.err);
  if (iserr(p.err)) return false;
  if (n == 0) return true;
  line.resize(std::size_t(n));

  if (!p.counting && cut.stop == fio::LineStop::text) {
    // The line's text up to the character past what is held: what is held,
    // the blanks after it and that character.
    line.resize(std::size_t(kCommandLineRoom), ' ');
    line.append(std::min<std::size_t>(cut.text - line.size() - 1, 41), ' ');
    line.push_back(cut.last);
  }
  if (!p.counting && (n > kMaxCommandLine || cut.stop == fio::LineStop::text)) {
    too_long_report(p, line);
    return false;
  }

  if (p.verbal && !p.at_start && !p.skipping && p.k >= 4) {
    take_verbal_line(p, line);
  } else {
    take_words(p, line);
  }
  return !iserr(p.err);
}

// The pass over the file.
void read_pass(Pass& p, int& ok) {
  const int unit = p.unit;
  krcm_t& cm = p.cm;
  std::string& err = p.err;
  int code = 0, len = 0;
  krbnf1("tab", code, err);
  if (iserr(err)) return peret("CMRDF ");
  p.tab = char(code);
  krbnf1("ctrlz", code, err);
  if (iserr(err)) return peret("CMRDF ");
  p.ctrlz = char(code);
  std::string npch(1, ' ');
  krbnfc("npch", npch, len, err);
  if (iserr(err)) return peret("CMRDF ");
  p.npch = npch[0];

  if (!p.counting) {
    cm.ncmst = 0;
    krto("\\n --> Reading the Command file.\\n", err);
    if (iserr(err)) return peret("CMRDF ");
  }
  krrew(unit, err);
  if (iserr(err)) return peret("CMRDF ");

  std::string raw;
  const fio::TextLine shape{.limit = kCommandLineRoom, .comment = '!', .zero_stops = true};
  for (std::int64_t lines = 0;; ++lines) {
    // A file of lines without end (empty ones, say) is no reason to keep a
    // stop asked for from outside waiting.
    if (stop_due(lines, "CMRDF ", err)) return;
    fio::LineCut cut;
    int st = fio::read_text_line(unit, raw, shape, cut);
    if (st == -1) break;
    if (st > 0) {
      // A read that a stop asked for from outside broke off.
      stop_check("CMRDF ", err);
      if (iserr(err)) return;
      // A lack of memory is reported as one, with its own text.
      if (report_no_memory(st, err)) return peretm("CMRDF ", err);
      krto1("\\n  **STOP since error during read from unit number %i.", "", unit, err);
      if (iserr(err)) return peret("CMRDF ");
      krto1("\\n     (IOSTAT value is %i.)", "", st, err);
      if (iserr(err)) return peret("CMRDF ");
      seterr(err, "E--READ ERROR");
      return peretm("CMRDF ", err);
    }
    if (!take_line(p, raw, cut)) {
      // A counting pass ends at a line too long as at the end of the file.
      if (p.counting && !iserr(err)) break;
      ok = p.ok;
      if (iserr(err) && !p.raised) peret("CMRDF ");
      return;
    }
  }

  if (!p.at_start && !p.skipping) {
    statement_error(p, "Last command not complete", p.last_word);
    if (iserr(err)) return peret("CMRDF ");
  }
  ok = p.ok;

  if (!p.counting) {
    cm.ncmst = p.ncm;
    krto("\\n (Finished reading the command file.)", err);
    if (iserr(err)) return peret("CMRDF ");
    clseq(unit, "keep", err);
    if (iserr(err)) return peret("CMRDF ");
  } else {
    cm.ncmst = p.ncm;
    if (cm.cmst.size() >= 1) cm.cmst(1) = p.next - 1;
  }
}

}  // namespace

void cmrdf(int unit, const kr::Vec1<std::string>& table, int counting, krcm_t& cm, int& ok,
           std::string& err) {
  Pass p(unit, table, counting != 0, cm, err);
  read_pass(p, ok);
  if (iserr(err)) leave_taken(p);
}

void fxrcmf(int unit, krcm_t& cm, int counting, const kr::Vec1<int>& debg, std::string& err) {
  kr::Vec1<std::string> table;
  const int path = debg.size() >= kDebugMethodPath ? debg(kDebugMethodPath) : 0;
  build_templates(path, table);
  int ok = 1;
  cmrdf(unit, table, counting, cm, ok, err);
  if (iserr(err)) return peret("FXRCMF");
  if (counting != 0 || ok != 0) return;

  krto("\\n There is at least one error in your Command file.", err);
  if (iserr(err)) return peret("FXRCMF");
  char mode = 'n';
  int logunit = 0;
  krlog(mode, logunit, err);
  if (iserr(err)) return peret("FXRCMF");
  if (mode != 'n') {
    // The file named here must still be there when the user reads this:
    // a temporary log stays as the run's log.
    lifecycle::keep_temporary_log(logunit);
    kriefn(0, logunit, "To see the error(s), look at the LOG file", err);
    if (iserr(err)) return peret("FXRCMF");
    krto("(Search for \\%\\% in this LOG file.)", err);
    if (iserr(err)) return peret("FXRCMF");
  }
  seterr(err, "E-Error in command file input");
  peretm("FXRCMF", err);
}

}  // namespace command_file
