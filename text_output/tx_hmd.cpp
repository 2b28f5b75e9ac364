// The "how much data" information: writing, parsing and checking it.
#include "text_output/tx_hmd.h"

#include <algorithm>
#include <cctype>

#include "header_array/ha_sizes.h"
#include "services/answers.h"
#include "services/conversions.h"
#include "services/run_state.h"
#include "services/words.h"
#include "header_array/ha_common.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/settings.h"

namespace text_output {

using namespace services;
namespace fio = services::fio;

namespace {

// Writes a template with one text to the unit (the terminal for unit 0).
void out_t(int unit, std::string_view tmpl, std::string_view text, std::string& err) {
  // The text is passed as an argument, not joined to the template, so only the template holds
  // format codes.
  krtog('u', unit, tmpl, "\\x", "\\x", text, "", "", 0, 0, 0.0f, 0.0f, err);
}

// Any letter but r and i gives "character"; krcdt checks both letters before it calls this.
std::string type_name(char t) { return t == 'r' ? "real" : t == 'i' ? "integer" : "character"; }

// The format reminder written before a syntax message.
void reminder(char type, std::string& err) {
  // An expected type of r or i shows only the numeric form and c only the character form. Any
  // other value, as when the type is still undecided, shows both. Writing stops at the first
  // error, which the caller tests.
  if (type != 'c') {
    krto2(" For real or integer data, the expected format is",
          "\\n   <sizes>  <type>  <order>  <header>  <longname> ; \\n %s",
          " where <sizes> is a list of 1 to 7 positive integers,", "", 0, 0, err);
    if (!iserr(err))
      krto2("        <type> is either 'real' or 'integer', and", "\\n        <order> is either 'row_order', %s",
            "'col_order' or 'spreadsheet'.", "", 0, 0, err);
  }
  if (type != 'r' && type != 'i' && !iserr(err))
    krto2(" For character string data, the expected format is",
          "\\n   <n1>  strings length <n2>  <header> <longname> ; \\n %s %s",
          "      where <n1> and <n2> are positive integers specifying", "respectively", 0, 0, err);
  if (type != 'r' && type != 'i' && !iserr(err)) krto("     the number of strings and the length of each string.", err);
  if (!iserr(err))
    krto2("  <header> and <longname> are optional.", "\\n They take the form HEADER \"....\" and %s.",
          "LONGNAME \".....\" respectively", "", 0, 0, err);
  if (!iserr(err)) krto(" In all cases a semicolon ';' is required at the end.", err);
  if (!iserr(err)) krto(" Detailed syntax and examples are in KRD-4, Chapter 6.", err);
}

}  // namespace

// Makes a text fit to stand between double quotes: txhmdf ends a quoted text at the next double
// quote, so one inside would cut it short and becomes a single quote. Thus a!"b" becomes a!!'b'.
std::string hmd_text(std::string_view t) {
  std::string q;
  for (char c : t) {
    if (c == '!') {
      q += "!!";
    } else {
      q += c == '"' ? '\'' : c;
    }
  }
  return q;
}

// Compares the type found with the type expected. A mismatch is reported in a message and leaves
// ok at 0 without setting err, so a caller has to test both; err is for letters other than r, i
// and c and for failed output.
void krcdt(char extp, char newtpe, int& ok, std::string& err) {
  ok = 0;
  if (extp != 'r' && extp != 'i' && extp != 'c') return services::internal_error("E-Unexpected EXTP", "KRCDT ", err);
  if (newtpe == extp) {
    ok = 1;
    return;
  }
  if (newtpe != 'r' && newtpe != 'i' && newtpe != 'c') return services::internal_error("E-Unexpected NEWTP", "KRCDT ", err);
  krto2(" \\nExpected %t data but found %t data on the file.", "\\x", type_name(extp), type_name(newtpe), 0, 0, err);
  if (iserr(err)) peret("KRCDT ");
}

void txhmdf(int unit, int chktype, HmdParse& p, std::string& err) {
  if (unit == 0) return services::internal_error("E-Unexpected ACTUN", "TXHMDF", err);
  // Everything but p.type is reset, since p.type may carry the expected type. nohmd stays 1 until
  // the first word is found, and good stays 1 until finish_fail clears it.
  p.lnsz.fill(1);
  p.lndim = 0;
  p.nohmd = 1;
  p.good = 1;
  p.order.clear();
  p.header = "    ";
  p.long_name = std::string(70, ' ');
  p.coefnm = std::string(12, ' ');
  p.hdrgiv = p.lngiv = p.coefgiv = 0;
  // These flags hold what has been seen and what must come next. They live outside the line loop,
  // so a keyword and its value may stand on different lines.
  bool type_given = false, order_given = false, want_header = false, want_long = false, strings = false,
       length_seen = false, want_coef = false;
  std::string line;
  std::string msg;     // a syntax message: fails with the reminder
  bool quiet = false;  // fails without the reminder
  // The single way out for bad input. It reports the offending line, clears good and puts "xxx" in
  // order; the type becomes 'x' only when none was expected. krrec then decides: in recovery mode
  // err stays clear and the caller goes by good, otherwise the failure becomes an error.
  auto finish_fail = [&]() {
    if (!quiet) {
      reminder(p.type, err);
      if (!iserr(err))
        krto2("\\n  When reading \"amount of data\" information from a ", "text file,\\n  %t.", msg, "", 0, 0, err);
    }
    if (!iserr(err)) krto1("Line: %t \\n", kr::rtrim(line), 0, err);
    if (iserr(err)) return peret("TXHMDF");
    p.good = 0;
    if (chktype == 0) p.type = 'x';
    p.order = "xxx";
    int rec = 0;
    krrec(rec, err);
    if (iserr(err)) return peret("TXHMDF");
    if (rec == 0) {
      seterr(err, "E-Unexpected input in non-recovery mode");
      peretm("TXHMDF", err);
    }
  };
  // A type word found: checked against the type expected (chktype) or
  // returned. False when reading stops (an error, or a mismatch reported).
  auto take_type = [&](char t) {
    if (chktype != 0) {
      int ok = 0;
      krcdt(p.type, t, ok, err);
      if (iserr(err)) {
        peret("TXHMDF");
        return false;
      }
      if (ok == 0) {
        // krcdt has already told the user about the mismatch, so the format reminder is left out.
        quiet = true;
        finish_fail();
        return false;
      }
    } else {
      p.type = t;
    }
    type_given = true;
    return true;
  };
  // Returns nothing, so a "return fail_with(...)" both reports the fault and ends the parse.
  auto fail_with = [&](std::string m) {
    msg = std::move(m);
    finish_fail();
  };
  for (;;) {
    const int st = fio::read_line(unit, line);
    if (st != 0) {
      // End of file before the first word only means there is no information: nohmd is 1, good is
      // 1 and no message is written. After a word it is a failure.
      if (st == -1 && p.nohmd == 1) return;
      krto1(st == -1 ? "\\n  End of file reached unexpectedly while reading %s" : "\\n  There was an error reading %s",
            "data from a text file.", 0, err);
      if (iserr(err)) return peret("TXHMDF");
      quiet = true;
      return finish_fail();
    }
    int newlen = 0;
    krisex(line, newlen, err);
    if (iserr(err)) return peret("TXHMDF");
    // The line is cut to the length krisex gives, so the words are looked for only in what
    // remains. The limit of 500 characters below also applies to this shortened line, without its
    // trailing blanks.
    line.resize(std::size_t(std::max(newlen, 0)));
    if (int(kr::rtrim(line).size()) > 500) {
      krto1("\\n %s", line, 0, err);
      if (!iserr(err))
        krto2("\\n \\%\\% Unable to read the file since the \\n%s", "\\n  Please modify the file to break this line %s",
              " above line from the file has more than 500 characters.", "into shorter lines.", 0, 0, err);
      if (iserr(err)) return peret("TXHMDF");
      quiet = true;
      return finish_fail();
    }
    // Positions from krgnw2 count from 1, hence the wf - 1 when the word is taken from the string.
    int pos = 1;
    for (;;) {
      // Brackets matter only around a coefficient: "(" ends its name, and after the name both
      // brackets stand apart. Elsewhere ";" and "," are the separators.
      const std::string_view seps = want_coef ? "(;" : p.coefgiv != 0 ? "(;)" : ";,";
      int found = 0, wf = 0, wl = 0;
      krgnw2(line, pos, 1, seps, found, wf, wl, err);
      if (iserr(err)) return peret("TXHMDF");
      if (found == 0) break;
      const std::string word = line.substr(std::size_t(wf - 1), std::size_t(wl - wf + 1));
      const std::string up = kr::to_upper(word);
      pos = wl + 1;
      // Even a lone comma counts as information, so an end of file after it is reported.
      p.nohmd = 0;
      if (word == ",") continue;
      // Tested before ";" and the keywords, so nothing but a quoted text is accepted after HEADER
      // or LONGNAME. The text has to close on the same line.
      if (want_header || want_long) {
        if (word[0] != '"') return fail_with("was expecting \"");
        // wf counts from 1 and find from 0, so wf is already the place after the opening quote.
        // With the quote at position 10 and the closing one at index 15, the text is the 5
        // characters from index 10.
        const std::size_t close = line.find('"', std::size_t(wf));
        if (close == std::string::npos) return fail_with("was expecting closing \"");
        const std::string text = line.substr(std::size_t(wf), close - std::size_t(wf));
        if (text.empty()) return fail_with("did not expect two adjacent \"");
        if (want_header && text.size() > 4) return fail_with("found header name with more than 4 characters");
        if (want_long && text.size() > 70) return fail_with("found a long name with more than 70 characters");
        if (want_header) {
          // Padded to the same width as the blank default; hdrgiv, like lngiv for the long name,
          // tells a given text from the default.
          p.header = kr::pad(text, 4);
          p.hdrgiv = 1;
        } else {
          p.long_name = kr::pad(text, 70);
          p.lngiv = 1;
        }
        want_header = want_long = false;
        // Continues after the closing quote, so words inside the text are not taken for keywords.
        // In the example above, pos becomes 17.
        pos = int(close) + 2;
        continue;
      }
      // After STRINGS the word LENGTH and then an integer must follow, and even ";" is refused
      // until they have. "20 strings length 12" gives sizes 20 and 12 with lndim 2.
      if (strings) {
        if (!length_seen) {
          if (up != "LENGTH") return fail_with("expecting 'length'");
          length_seen = true;
          continue;
        }
        int valid = 0, v = 0;
        krctip(word, valid, v, err);
        if (iserr(err)) return peret("TXHMDF");
        if (valid == 0) return fail_with("expecting integer to indicate length of each string");
        p.lnsz[1] = v;
        p.lndim = 2;
        strings = false;
        continue;
      }
      if (word == ";") {
        // No type word means real. It goes through take_type, so a caller expecting integer or
        // character data gets a mismatch here. take_type has dealt with the failure itself, hence
        // the plain return.
        if (!type_given && !take_type('r')) return;
        if (!order_given) p.order = "row";
        if (p.lndim == 0) return fail_with("no sizes were specified");
        // Integer arrays are limited to two sizes, while real ones may have up to seven.
        if (p.type == 'i' && p.lndim > 2) return fail_with("more than 2 sizes were specified for integer data");
        if (want_coef) return fail_with("no coefficient name was specified");
        return;
      }
      if (up == "STRINGS" || up == "STRING") {
        if (type_given) return fail_with("Type already specified in character case");
        if (!take_type('c')) return;
        // The number of strings has to come first and alone, because the string length becomes the
        // second size.
        if (p.lndim != 1)
          return fail_with(p.lndim == 0 ? "no sizes were specified"
                                        : "more than one size was given before the word 'strings'");
        strings = true;
        continue;
      }
      int valid = 0, v = 0;
      // Only a word starting with a digit is tried as an integer. A signed number goes on to the
      // tests below.
      if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
        krctip(word, valid, v, err);
        if (iserr(err)) return peret("TXHMDF");
      }
      if (valid != 0) {
        // Sizes must come before the type, order, header and long name, so a later integer is a
        // fault.
        if (type_given || order_given || p.hdrgiv != 0 || p.lngiv != 0)
          return fail_with("found an integer after one of order, type etc was specified");
        // Tested before storing, which keeps the index within the seven places of lnsz.
        if (p.lndim == 7) return fail_with("found more than 7 sizes");
        p.lnsz[std::size_t(p.lndim++)] = v;
        continue;
      }
      if (up == "REAL" || up == "INTEGER") {
        if (type_given) return fail_with("type was specified twice");
        if (!take_type(up == "REAL" ? 'r' : 'i')) return;
        continue;
      }
      if (up == "COL_ORDER" || up == "ROW_ORDER" || up == "SPREADSHEET") {
        if (order_given) return fail_with("order found specified twice");
        order_given = true;
        // The short codes are the ones txphmd takes as dftopt, so an order read here can be used
        // for writing.
        p.order = up == "COL_ORDER" ? "col" : up == "ROW_ORDER" ? "row" : "sso";
        continue;
      }
      if (up == "HEADER") {
        want_header = true;
        continue;
      }
      if (up == "LONGNAME") {
        want_long = true;
        continue;
      }
      if (up == "COEFFICIENT") {
        want_coef = true;
        continue;
      }
      if (want_coef) {
        want_coef = false;
        p.coefgiv = 1;
        // The name is cut or padded to 12 characters, the width of the blank default.
        p.coefnm = kr::pad(word.substr(0, 12), 12);
        continue;
      }
      // The argument list is shown to the user, cut to 100 characters, but not stored in p. Other
      // words that reach this point once a coefficient name is known are skipped without a
      // message.
      if (p.coefgiv != 0) {
        if (word == "(") {
          const std::size_t close = line.find(')', std::size_t(wf));
          // As wf counts from 1, a closing bracket at index wf directly follows the opening one,
          // which means "()".
          if (close == std::string::npos || close == std::size_t(wf)) {
            krto(close == std::string::npos ? " Expecting closing )" : " Did not expect adjacent brackets ()", err);
            if (iserr(err)) return peret("TXHMDF");
            quiet = true;
            return finish_fail();
          }
          const std::string list = line.substr(std::size_t(wf - 1), close - std::size_t(wf) + 2).substr(0, 100);
          krto2("\\n Coefficient = %t %t.", " ", p.coefnm, list, 0, 0, err);
          if (iserr(err)) return peret("TXHMDF");
          pos = int(close) + 2;
        }
        continue;
      }
      return fail_with("encoutered unexpected word '" + word.substr(0, 100) + "'");
    }
  }
}

// The form for callers that know the type: it always checks against type, and does not pass back
// the coefficient name or the flags for what was given. The results are copied even after a
// failure, so err and good must be tested before using them.
void txhmdf(int unit, Dims7& lnsz, int& lndim, char type, std::string& order, int& nohmd, int& good,
            std::string& header, std::string& long_name, std::string& err) {
  HmdParse p;
  p.type = type;
  txhmdf(unit, 1, p, err);
  lnsz = p.lnsz;
  lndim = p.lndim;
  order = p.order;
  nohmd = p.nohmd;
  good = p.good;
  header = p.header;
  long_name = p.long_name;
}

// Works in one of three ways. Reading from the terminal only announces the expected size; reading
// from a file parses the information and compares it with sizes when they are known; writing
// produces notes and then the information line. An ok of 0 without err means the file's
// information is absent, faulty or does not match. Writing and terminal input need known sizes.
void txphmd(std::string_view acttp, int unit, std::string_view rqdtp, const HmdOptions& opt,
            std::string_view dftopt, char sepch, const Dims7& sizes, HmdResult& res, int& ok, std::string& err) {
  ok = 1;
  services::reset_to_start(res);
  if (acttp == "r") {
    res.reading = 1;
  } else if (acttp == "w") {
    res.writing = 1;
  } else {
    return services::internal_error("E-Unexpected ACTTP", "TXPHMD", err);
  }
  res.toterm = unit == 0 ? 1 : 0;
  if (rqdtp != "r" && rqdtp != "i" && rqdtp != "c") return services::internal_error("E-Unexpected RQDTP", "TXPHMD", err);
  if (opt.knowsz == 0 && (res.writing || res.toterm)) return services::internal_error("E-Unexpected KNOWSZ", "TXPHMD", err);
  if (opt.knowsz != 0) {
    // Sizes 3, 1, 4 stay as they are with lndim 3 when keepall is set; otherwise the ones are
    // dropped, leaving 3, 4 with lndim 2. If all are 1, lndim is 1 either way. The dropping branch
    // counts up from lndim as reset above.
    if (opt.keepall != 0) {
      res.lnsz = sizes;
      res.lndim = 1;
      for (int k = 0; k < 7; ++k)
        if (sizes[std::size_t(k)] != 1) res.lndim = k + 1;
    } else {
      for (int k = 0; k < 7; ++k)
        if (sizes[std::size_t(k)] != 1) res.lnsz[std::size_t(res.lndim++)] = sizes[std::size_t(k)];
      res.lndim = std::max(res.lndim, 1);
    }
  }
  std::string sz;
  int len = 0;
  if (opt.knowsz != 0) {
    header_array::krcxsz(res.lndim, res.lnsz, sz, len, err);
    if (iserr(err)) return peret("TXPHMD");
  }
  if (res.reading && res.toterm) {
    out_t(0, "\\n%s", " Expecting input of an array of size " + sz, err);
    if (iserr(err)) return peret("TXPHMD");
    return;
  }
  if (res.writing && opt.showsz != 0) {
    out_t(unit, "\\n%s", " ! Showing this as an array of size " + sz, err);
    if (iserr(err)) return peret("TXPHMD");
  }
  if (res.reading) {
    HmdParse p;
    p.type = rqdtp[0];
    txhmdf(unit, 1, p, err);
    if (iserr(err)) return peret("TXPHMD");
    res.order = p.order;
    const int nohmd = p.nohmd, good = p.good, lndim = p.lndim;
    const Dims7 found = p.lnsz;
    if (nohmd != 0) {
      krto("\\n There is no \"how much data\" information on the file.", err);
      if (iserr(err)) return peret("TXPHMD");
    }
    // The sizes from the file are taken over only below this point, so after a failure res does
    // not hold half-read ones.
    if (nohmd != 0 || good == 0) {
      ok = 0;
      return;
    }
    res.lnsz = found;
    res.lndim = lndim;
    if (opt.knowsz != 0) {
      int match = 0, exact = 0;
      // krchmd gets a copy, so res.lnsz keeps the sizes as found in the file whatever is done to
      // f.
      Dims7 f = found;
      header_array::krchmd(sizes, lndim, f, match, exact, err);
      if (iserr(err)) return peret("TXPHMD");
      res.exact = exact;
      if (match == 0) ok = 0;
    }
    return;
  }
  // The number of entries per line quoted in the notes: 4 for real data with labels, 5 otherwise.
  const char D = (opt.labels != 0 && rqdtp == "r") ? '4' : '5';
  if (res.lndim > 1) {
    std::string per;
    if (dftopt == "col") {
      per = opt.solns ? std::string(" ! Solutions in rows, each column is a different component (max of ") + D + "/line),"
                      : std::string(" ! (Entries are written one \"column\" at a time - maximum of ") + D + " per line.)";
    } else if (dftopt == "row") {
      per = opt.solns ? std::string(" ! Solutions in columns (max of ") + D + "/line) - each row is a different component"
                      : std::string(" ! (Entries are written one \"row\" at a time - maximum of ") + D + " per line.)";
    } else if (dftopt == "sso" && opt.solns) {
      per = " ! Solutions in columns - each row is a different component";
    }
    if (!per.empty()) out_t(unit, "\\n%t", per, err);
    // Sizes 3, 4, 2, 5 are announced as 2*5 = 10 matrices, each of the size made by the first two.
    if (!iserr(err) && res.lndim >= 3 && opt.solns == 0 &&
        (dftopt == "sso" || (dftopt == "sse" && opt.labels == 0))) {
      long long nmat = 1;
      for (int k = 2; k < res.lndim; ++k) nmat *= res.lnsz[std::size_t(k)];
      Dims7 two = res.lnsz;
      std::string ab;
      header_array::krcxsz(2, two, ab, len, err);
      if (!iserr(err))
        out_t(unit, "\\n%t", " ! (The next array is shown as " + std::to_string(nmat) + " matrices - each of size " + ab +
                                 ".)",
              err);
    }
    if (iserr(err)) return peret("TXPHMD");
  }
  // For "sse" only the notes are written, with no information line.
  if (dftopt == "sse") return;
  if (dftopt != "col" && dftopt != "row" && dftopt != "sso") return services::internal_error("E-Unexpected DFTOPT", "TXPHMD", err);
  // Builds the line in the form txhmdf parses. Sizes 3 and 4 of real data in row order give " 3 4
  // real row_order". For a spreadsheet each size is followed by sepch, the last one too; if that
  // is a comma, txhmdf skips it.
  std::string l = " ";
  for (int k = 0; k < res.lndim; ++k) {
    l += std::to_string(res.lnsz[std::size_t(k)]);
    l += dftopt == "sso" ? sepch : ' ';
  }
  l += ' ';
  if (rqdtp == "r") l += "real ";
  if (rqdtp == "i") l += "integer ";
  // With a single size there is no order to state, so the word is left out.
  if ((dftopt == "col" || dftopt == "row") && res.lndim > 1) l += dftopt == "col" ? "col_order" : "row_order";
  if (dftopt == "sso") l += "spreadsheet";
  if (opt.header.empty()) {
    out_t(unit, "\\n", "", err);
    if (!iserr(err)) out_t(unit, "%t\\n", l + ";", err);
  } else {
    l += " header \"" + hmd_text(opt.header) + "\" longname";
    // The cut is made before hmd_text, so a doubled "!" is not split. The long name goes on a line
    // of its own, which txhmdf accepts because it still waits for the text when a new line starts.
    const std::string ln = hmd_text(kr::rtrim(opt.long_name).substr(0, 126));
    out_t(unit, "\\n%t", l, err);
    if (!iserr(err)) out_t(unit, "%t\\n", " \"" + ln + "\" ;", err);
  }
  if (iserr(err)) return peret("TXPHMD");
}

// Asks for the order of input only when there are two or more dimensions; with fewer the order
// makes no difference, and "col" is set without a question.
void txortr(int ndim, std::string& dftopt, std::string& err) {
  if (ndim < 2) {
    dftopt = "col";
    return;
  }
  krto2("\\n Are you going to input the data in row order [R] %s",
        "                       or in column order     [c] ?", "  (the default)", "", 0, 0, err);
  if (iserr(err)) return peret("TXORTR");
  char a = ' ';
  ansck(a, "rc ", err);
  if (iserr(err)) return peret("TXORTR");
  // A blank answer is accepted as the default, row order. After an error dftopt keeps the value it
  // came with.
  dftopt = (a == 'r' || a == 'R' || a == ' ') ? "row" : "col";
}

}  // namespace text_output
