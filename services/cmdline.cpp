/*
 * Builds one command line from the process arguments, splits it into words and records keys, file
 * names and extra words in krbas1. krpcml runs krcml to get the line and krpcmlt to parse it;
 * krpcmlt can also be given a line directly. The limits mxin, mxout and mxothw must be set before
 * parsing, since words are checked against them as they are met. Parsing stops at the first error,
 * and what was recorded before it stays in krbas1.
 */
#include "services/cmdline.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "services/conversions.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/names.h"
#include "services/settings.h"
#include "services/words.h"

namespace services {

krbas1_t krbas1;

namespace {

// The next word of the line at or after pos (0-based), a double-quoted text
// being one word with its quotes. False at the end of the line, after an
// unmatched quote (reported by the word reader), or when a message cannot be
// written (err then holds the error).
bool next_word(std::string_view line, std::size_t& pos, std::size_t& first, std::size_t& last, std::string& err) {
  // krgnw3 counts characters from 1 and pos counts from 0, hence the shifts by one both ways. pos
  // moves just past the word only on success.
  int found = 0, wfirst = 0, wlast = 0;
  krgnw3(line, int(pos + 1), 0, " ", 1, found, wfirst, wlast, err);
  if (iserr(err) || found == 0) return false;
  first = std::size_t(wfirst - 1);
  last = std::size_t(wlast - 1);
  pos = last + 1;
  return true;
}

// A text in double quotes with nothing after the closing quote loses its
// quotes; any other text is left as it is.
std::string unquoted(std::string_view t) {
  // The private Error text keeps a failure in removing the quotes from reaching the caller.
  std::string text(kr::rtrim(t)), priv;
  kromq(text, priv);
  return std::string(kr::rtrim(text));
}

// Message, then the Error text and the traceback of the detecting routine.
void fail(std::string_view p1, std::string_view p2, std::string_view t1, std::string_view t2,
          std::string_view text, std::string& err) {
  // If the message itself cannot be written, that error is the one returned and text is never set.
  krto2(p1, p2, t1, t2, 0, 0, err);
  if (iserr(err)) return peret("KRPCML");
  seterr(err, text);
  peretm("KRPCML", err);
}

void repeated_key(std::string_view key, std::string& err) {
  fail("\\n \\%\\% \"-%t\" appears twice on the command line.", "\\x", key, "",
       "E-Repeated key on command line", err);
}

// Two keys that exclude each other.
void both_keys(const std::string& a, const std::string& b, std::string& err) {
  fail("\\n \\%\\% Both \"-" + a + "\" and \"-" + b + "\" appear on the command line.", "\\x", "", "",
       "E-" + a + " and " + b + " both on command line", err);
}

// "%sti", "#sti", "%cmf", "#cmf" in front of a log file name: the name is
// derived from the Stored-input or Command file name.
void derived_log_name(std::string& err) {
  // With "-sti run.sti -log %sti" the ending passed on is ".log"; with "#sti.lst" it is what
  // follows the first four characters, ".lst". Any other name is left as typed.
  std::string& name = krbas1.logfn;
  std::string head = kr::to_lower(name.substr(0, 4));
  if (head != "%sti" && head != "#sti" && head != "%cmf" && head != "#cmf") return;
  const bool sti = head.substr(1) == "sti";
  // The source name must already be recorded, so "-sti" or "-cmf" has to stand before the log key
  // on the line.
  if ((sti ? krbas1.clsti : krbas1.clcmf) == 0) {
    const std::string key = sti ? "\"-sti\"" : "\"-cmf\"";
    return fail("\\n \\%\\% \"-log %t\" can only appear after " + key + " part of ", "the command line.", name,
                "", "E-Need " + key + " first", err);
  }
  std::string ending = head[0] == '%' ? std::string(".log") : std::string(kr::rtrim(name.substr(4)));
  const std::string& from = sti ? krbas1.stifn : krbas1.cmffn;
  // The field is at least as long as the file name and the ending together, so the joined name has
  // room; its length is checked later by the caller.
  std::string newname(std::max<std::size_t>(512, from.size() + ending.size()), ' ');
  krcfe(from, ending, newname, err);
  if (iserr(err)) return peret("KRPCML");
  name = std::string(kr::rtrim(newname));
}

}  // namespace

void krcml(std::string& line, std::string& err) {
  line.clear();
  std::vector<std::string> args;
  // Element 0 stands for the program's name, which the joining loop skips; given arguments come
  // without one, so an empty entry takes its place.
  if (krbas1.given_args) {
    args.push_back("");
    args.insert(args.end(), krbas1.given_args->begin(), krbas1.given_args->end());
  } else {
    // Linux ends each argument here with a null character, so blanks inside an argument survive
    // the split.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string cur;
    for (char c : all) {
      if (c == '\0') {
        args.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(c);
      }
    }
    if (!cur.empty()) args.push_back(cur);
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (!line.empty()) line += ' ';
    // The quotes let next_word take an argument holding blanks as a single word again.
    line += args[i].find(' ') == std::string::npos ? args[i] : "\"" + args[i] + "\"";
  }
  // The limit applies to the joined line, so added blanks and quotes count too. The message uses a
  // private Error text, so that failing to print it cannot replace the error set below.
  if (line.size() > kMaxCommandLine) {
    std::string priv;
    krto1("\\n \\%\\% The command line is longer than %i characters.", "", int(kMaxCommandLine), priv);
    seterr(err, "E-Command line too long");
    return peretm("KRCML ", err);
  }
}

void krpcml(std::string_view progname, std::string& err) {
  std::string line;
  krcml(line, err);
  if (iserr(err)) return peret("KRPCML");
  krpcmlt(line, progname, err);
}

void krpcmlt(std::string_view line, std::string_view progname, std::string& err) {
  krbas1_t& b = krbas1;
  // Results of an earlier parse are cleared, but the limits are kept because the program sets them
  // beforehand.
  b.clsti = b.cllog = b.cllon = b.clcmf = 0;
  b.logfn.clear();
  b.stifn.clear();
  b.cmffn.clear();
  b.infn.clear();
  b.outfn.clear();
  b.othwd.clear();
  int los = 0;
  b.cmline = std::string(line);
  // A blank line is valid: nothing is recorded beyond cmline, and krssil gets 0 as it does at the
  // end of a parse without "los".
  if (kr::rtrim(line).empty()) {
    krssil(0);
    return;
  }

  std::size_t pos = 0, first = 0, last = 0;
  while (next_word(line, pos, first, last, err)) {
    std::string word(line.substr(first, last - first + 1));
    // A "-key=" followed by a quoted name that holds blanks runs on to the
    // closing quote.
    if (word[0] == '-') {
      // For -in="a b.txt" the first word is -in="a, with eq 3 and no second quote from position 5
      // on. The search then finds the closing quote at 12, the word is cut again from the line,
      // and pos becomes 13 so that b.txt" is not read as another word.
      std::size_t eq = word.find('=');
      if (eq != std::string::npos && eq + 1 < word.size() && word[eq + 1] == '"' &&
          word.find('"', eq + 2) == std::string::npos) {
        std::size_t close = line.find('"', last + 1);
        if (close == std::string_view::npos) {
          return fail("\\n \\%\\% Processing command line. Did %t \" after %t.", "\\x", "not find matching", word,
                      "E-Did not find matching \" after " + word, err);
        }
        last = close;
        pos = close + 1;
        word = std::string(line.substr(first, last - first + 1));
      }
    }
    const std::string low = kr::to_lower(word);
    std::string key;
    if (low[0] == '-') {
      // Keys match in either case but must be complete, except "in=" and "out=", which match as
      // beginnings. A word starting with "-" that matches none is treated as an extra word.
      const std::string rest = low.substr(1);
      for (const char* k : {"log", "lon", "los", "sti", "cmf"})
        if (rest == k) key = k;
      if (rest.rfind("in=", 0) == 0) key = "in=";
      if (rest.rfind("out=", 0) == 0) key = "out=";
    }

    if (key.empty()) {
      // An extra word: a program option for the main program.
      if (int(b.othwd.size()) >= b.mxothw) {
        if (b.mxothw == 0)
          return fail(" \\%\\% Found unexpected word %t on the Command line.", "\\x", word, "",
                      "E-No extra words allowed on the Command line", err);
        return fail(" \\%\\% Found %t on the Command line", "\\x", word, "",
                    "E-Too many extra words on the Command line", err);
      }
      b.othwd.push_back(unquoted(low));
      continue;
    }

    if (key == "in=" || key == "out=") {
      const bool in = key == "in=";
      std::vector<std::string>& list = in ? b.infn : b.outfn;
      const int mx = in ? b.mxin : b.mxout;
      if (int(list.size()) >= mx) {
        const std::string what = in ? "-in" : "-out";
        return fail(" \\%\\% Found %t on the Command line", "\\x", word, "",
                    mx == 0 ? "E-No " + what + "=<filename> allowed on the Command line here"
                            : "E-Too many " + what + "=<filename> on the Command line",
                    err);
      }
      // The added 1 skips the leading "-": for "-in=a.txt" the key "in=" has 3 characters, so the
      // name starts at 4.
      list.push_back(unquoted(low.substr(key.size() + 1)));
      continue;
    }

    // Keys followed by a file name.
    std::size_t nfirst = 0, nlast = 0;
    // A false return with err clear means the line ended, and only then is the file name reported
    // as missing.
    if (!next_word(line, pos, nfirst, nlast, err)) {
      if (iserr(err)) return peret("KRPCML");
      return fail("\\n \\%\\% Expected a file name to follow '%t' %s.", "\\x", word, "on the command line",
                  "E-File name missing on command line", err);
    }
    // Taken from the line and not from the lower-case copy, so the name keeps its case.
    const std::string name = unquoted(line.substr(nfirst, nlast - nfirst + 1));
    // A name longer than the field that holds it is refused, never cut.
    auto fits = [&](std::string_view n, std::string_view what) {
      if (n.size() <= kMaxFileName) return true;
      refuse_long_name(what, kMaxFileName, "KRPCML", err);
      return false;
    };
    if (key == "sti") {
      if (b.clsti) return repeated_key(key, err);
      if (b.clcmf) return both_keys("sti", "cmf", err);
      if (!fits(name, "the Stored-input file")) return;
      b.clsti = 1;
      b.stifn = name;
    } else if (key == "cmf") {
      if (b.clcmf) return repeated_key(key, err);
      if (b.clsti) return both_keys("sti", "cmf", err);
      const std::string prog(kr::rtrim(kr::to_upper(progname)));
      if (prog != "PALVIN" && prog != "DORIX" && prog != "FXPROG")
        return fail("\\n \\%\\% \"-cmf\" cannot appear on the command line %s.", "\\x", "with this program", "",
                    "E-\"-cmf\" not allowed here on command line", err);
      if (!fits(name, "the Command file")) return;
      b.clcmf = 1;
      b.cmffn = name;
    } else {
      // "los" shares the flag of "lon", so "-lon" with "-los" is reported as a repeated key, and
      // either one with "-log" as a pair that excludes each other.
      const bool log = key == "log";
      if (log) {
        if (b.cllog) return repeated_key(key, err);
        if (b.cllon) return both_keys("log", "lon", err);
        b.cllog = 1;
      } else {
        if (b.cllog) return both_keys("log", "lon", err);
        if (b.cllon) return repeated_key(key, err);
        b.cllon = 1;
        if (key == "los") los = 1;
      }
      if (!fits(name, "the log file")) return;
      b.logfn = name;
      // A derived name can be longer than the one typed, so the length is checked again
      // afterwards.
      derived_log_name(err);
      if (iserr(err) || !fits(b.logfn, "the log file")) return;
    }
  }

  // The loop ends both at the end of the line and on a failed read; only err tells them apart.
  if (iserr(err)) return peret("KRPCML");
  if (los) {
    // Output goes only to the log from now on.
    char letter = 'n';
    // krlog supplies the log's letter and unit. Only the letter 'b' is accepted before the unit
    // goes to krslog.
    int unit = -1;
    krlog(letter, unit, err);
    if (iserr(err)) return peret("KRPCML");
    if (letter != 'b') {
      return internal_error("E-Unexpected TLOGCH", "KRPCML", err);
    }
    krslog(1, unit, 'l', err);
    if (iserr(err)) return peret("KRPCML");
  }
  // Reached only after the log steps succeed, so a failure above returns before this setting
  // changes.
  krssil(los);
}

}  // namespace services
