// The "how much data" information: writing, parsing and checking it.
#include "text_output/tx_hmd.h"

#include <algorithm>
#include <cctype>

#include "header_array/ha_sizes.h"
#include "services/answers.h"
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
  krtog('u', unit, tmpl, "\\x", "\\x", text, "", "", 0, 0, 0.0f, 0.0f, err);
}

std::string type_name(char t) { return t == 'r' ? "real" : t == 'i' ? "integer" : "character"; }

bool all_digits(std::string_view w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The format reminder written before a syntax message.
void reminder(char type, std::string& err) {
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

void txhmdf(int unit, Dims7& lnsz, int& lndim, char type, std::string& order, int& nohmd, int& good,
            std::string& header, std::string& long_name, std::string& err) {
  if (unit == 0) return services::internal_error("E-Unexpected ACTUN", "TXHMDF", err);
  lnsz.fill(1);
  lndim = 0;
  nohmd = 1;
  good = 1;
  header = "    ";
  long_name = std::string(70, ' ');
  order.clear();
  bool type_given = false, order_given = false, want_header = false, want_long = false, strings = false,
       want_coef = false, coef_given = false;
  char found_type = ' ';
  std::string line;
  std::string msg;      // a syntax message: fails with the reminder
  bool quiet = false;   // fails without the reminder
  auto finish_fail = [&]() {
    if (!quiet && !iserr(err)) {
      reminder(type, err);
      if (!iserr(err))
        krto2("\\n  When reading \"amount of data\" information from a ", "text file,\\n  %t.", msg, "", 0, 0, err);
    }
    if (!iserr(err)) krto1("Line: %t \\n", kr::rtrim(line), 0, err);
    if (iserr(err)) return peret("TXHMDF");
    good = 0;
    order = "xxx";
    int rec = 0;
    krrec(rec, err);
    if (iserr(err)) return peret("TXHMDF");
    if (rec == 0) {
      seterr(err, "E-Unexpected input in non-recovery mode");
      peretm("TXHMDF", err);
    }
  };
  // The type word t (or "real" when no type was given) against the type
  // expected; false when reading stops (the error is passed on or the
  // mismatch reported).
  auto take_type = [&](char t) {
    int ok = 0;
    krcdt(type, t, ok, err);
    if (iserr(err)) {
      peret("TXHMDF");
      return false;
    }
    if (ok == 0) {
      quiet = true;
      finish_fail();
      return false;
    }
    type_given = true;
    found_type = t;
    return true;
  };
  for (;;) {
    const int st = fio::read_line(unit, line);
    if (st != 0) {
      if (st == -1 && nohmd == 1) return;
      quiet = true;
      krto1(st == -1 ? "\\n  End of file reached unexpectedly while reading %s" : "\\n  There was an error reading %s",
            "data from a text file.", 0, err);
      return finish_fail();
    }
    int newlen = 0;
    krisex(line, newlen, err);
    if (iserr(err)) return peret("TXHMDF");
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
    std::size_t p = 0;
    const std::size_t n = line.size();
    for (;;) {
      const std::string seps = want_coef ? "(;" : coef_given ? "(;)" : ";,";
      while (p < n && (line[p] == ' ' || line[p] == '\t')) ++p;
      if (p >= n) break;
      std::size_t q = p;
      if (seps.find(line[p]) != std::string::npos) {
        q = p + 1;
      } else {
        while (q < n && line[q] != ' ' && line[q] != '\t' && seps.find(line[q]) == std::string::npos) ++q;
      }
      const std::string word = line.substr(p, q - p);
      const std::string up = kr::to_upper(word);
      nohmd = 0;
      if (word == ",") {
        p = q;
        continue;
      }
      if (want_header || want_long) {
        if (line[p] != '"') {
          msg = "was expecting \"";
          return finish_fail();
        }
        const std::size_t close = line.find('"', p + 1);
        if (close == std::string::npos) {
          msg = "was expecting closing \"";
          return finish_fail();
        }
        const std::string text = line.substr(p + 1, close - p - 1);
        if (text.empty()) {
          msg = "did not expect two adjacent \"";
          return finish_fail();
        }
        if (want_header && text.size() > 4) {
          msg = "found header name with more than 4 characters";
          return finish_fail();
        }
        if (want_long && text.size() > 70) {
          msg = "found a long name with more than 70 characters";
          return finish_fail();
        }
        (want_header ? header : long_name) = kr::pad(text, want_header ? 4 : 70);
        want_header = want_long = false;
        p = close + 1;
        continue;
      }
      p = q;
      if (strings) {
        if (up != "LENGTH" && lndim == 1) {
          msg = "expecting 'length'";
          return finish_fail();
        }
        if (up == "LENGTH" && lndim == 1) {
          lndim = -1;  // "length" seen
          continue;
        }
        if (!all_digits(word) || word.size() > 9) {
          msg = "expecting integer to indicate length of each string";
          return finish_fail();
        }
        lnsz[1] = std::stoi(word);
        lndim = 2;
        strings = false;
        continue;
      }
      if (word == ";") {
        if (!type_given && !take_type('r')) return;
        if (!order_given) order = "row";
        if (lndim == 0) {
          msg = "no sizes were specified";
        } else if (found_type == 'i' && lndim > 2) {
          msg = "more than 2 sizes were specified for integer data";
        } else if (want_coef) {
          msg = "no coefficient name was specified";
        }
        if (!msg.empty()) return finish_fail();
        return;
      }
      if (up == "STRINGS" || up == "STRING") {
        if (type_given) {
          msg = "Type already specified in character case";
          return finish_fail();
        }
        if (!take_type('c')) return;
        if (lndim != 1) {
          msg = lndim == 0 ? "no sizes were specified" : "more than one size was given before the word 'strings'";
          return finish_fail();
        }
        strings = true;
        continue;
      }
      if (all_digits(word)) {
        if (type_given || order_given || header != "    " || !kr::rtrim(long_name).empty()) {
          msg = "found an integer after one of order, type etc was specified";
          return finish_fail();
        }
        if (lndim == 7) {
          msg = "found more than 7 sizes";
          return finish_fail();
        }
        if (word.size() > 9) {
          msg = "encoutered unexpected word '" + word.substr(0, 100) + "'";
          return finish_fail();
        }
        lnsz[std::size_t(lndim++)] = std::stoi(word);
        continue;
      }
      if (up == "REAL" || up == "INTEGER") {
        if (type_given) {
          msg = "type was specified twice";
          return finish_fail();
        }
        if (!take_type(up == "REAL" ? 'r' : 'i')) return;
        continue;
      }
      if (up == "COL_ORDER" || up == "ROW_ORDER" || up == "SPREADSHEET") {
        if (order_given) {
          msg = "order found specified twice";
          return finish_fail();
        }
        order_given = true;
        order = up == "COL_ORDER" ? "col" : up == "ROW_ORDER" ? "row" : "sso";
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
        coef_given = true;
        continue;
      }
      if (coef_given) {
        if (word == "(") {
          const std::size_t close = line.find(')', p);
          if (close == std::string::npos || close == p) {
            krto(close == std::string::npos ? " Expecting closing )" : " Did not expect adjacent brackets ()", err);
            if (iserr(err)) return peret("TXHMDF");
            quiet = true;
            return finish_fail();
          }
          p = close + 1;
        }
        continue;
      }
      msg = "encoutered unexpected word '" + word.substr(0, 100) + "'";
      return finish_fail();
    }
  }
}

void txphmd(std::string_view acttp, int unit, std::string_view rqdtp, const HmdOptions& opt,
            std::string_view dftopt, char sepch, const Dims7& sizes, HmdResult& res, int& ok, std::string& err) {
  ok = 1;
  res = HmdResult{};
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
    Dims7 found{};
    int lndim = 0, nohmd = 0, good = 0;
    std::string header, long_name;
    txhmdf(unit, found, lndim, rqdtp[0], res.order, nohmd, good, header, long_name, err);
    if (iserr(err)) return peret("TXPHMD");
    if (nohmd != 0) {
      krto("\\n There is no \"how much data\" information on the file.", err);
      if (iserr(err)) return peret("TXPHMD");
    }
    if (nohmd != 0 || good == 0) {
      ok = 0;
      return;
    }
    res.lnsz = found;
    res.lndim = lndim;
    if (opt.knowsz != 0) {
      int match = 0, exact = 0;
      Dims7 f = found;
      header_array::krchmd(sizes, lndim, f, match, exact, err);
      if (iserr(err)) return peret("TXPHMD");
      if (match == 0) ok = 0;
    }
    return;
  }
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
  if (dftopt == "sse") return;
  if (dftopt != "col" && dftopt != "row" && dftopt != "sso") return services::internal_error("E-Unexpected DFTOPT", "TXPHMD", err);
  std::string l = " ";
  for (int k = 0; k < res.lndim; ++k) {
    l += std::to_string(res.lnsz[std::size_t(k)]);
    l += dftopt == "sso" ? sepch : ' ';
  }
  l += ' ';
  if (rqdtp == "r") l += "real ";
  if (rqdtp == "i") l += "integer ";
  if ((dftopt == "col" || dftopt == "row") && res.lndim > 1) l += dftopt == "col" ? "col_order" : "row_order";
  if (dftopt == "sso") l += "spreadsheet";
  if (opt.header.empty()) {
    l = std::string(kr::rtrim(l)) + ";";
    out_t(unit, "\\n%t\\n", l, err);
  } else {
    l = std::string(kr::rtrim(l)) + " header \"" + opt.header + "\" longname";
    std::string ln(kr::rtrim(opt.long_name).substr(0, 126));
    out_t(unit, "\\n%t", l, err);
    if (!iserr(err)) out_t(unit, "%t\\n", " \"" + ln + "\" ;", err);
  }
  if (iserr(err)) return peret("TXPHMD");
}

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
  dftopt = (a == 'r' || a == 'R' || a == ' ') ? "row" : "col";
}

}  // namespace text_output
