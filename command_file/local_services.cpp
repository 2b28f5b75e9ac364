#include "command_file/local_services.h"

#include <cerrno>
#include <cstdlib>

#include "services/edit.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"

namespace command_file::local {

using namespace services;

void cmmat(std::string_view word, std::string_view pattern, int& matched, std::string& match,
           int& matchlen, std::string& err) {
  (void)err;
  matched = 0;
  match = " ";
  matchlen = 1;
  std::string_view p = kr::rtrim(pattern);
  if (p == "*" || p == "...") {
    matched = 1;
    match = std::string(word);
    matchlen = int(word.size());
    return;
  }
  int hits = 0;
  std::string_view hit;
  std::size_t from = 0;
  while (from <= p.size()) {
    std::size_t bar = p.find('|', from);
    std::string_view alt = p.substr(from, bar == std::string_view::npos ? p.size() - from : bar - from);
    if (!word.empty() && alt.size() >= word.size() && kr::same_text_nocase(alt.substr(0, word.size()), word)) {
      if (++hits > 1) return;
      hit = alt;
    }
    if (bar == std::string_view::npos) break;
    from = bar + 1;
  }
  if (hits == 1) {
    matched = 1;
    match = std::string(hit);
    matchlen = int(hit.size());
  }
}

void cmsubw(std::string_view line, int n, int& found, int& wfirst, int& wlast, std::string& err) {
  (void)err;
  found = 0;
  int count = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::size_t b = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (++count == n) {
      found = 1;
      wfirst = int(b) + 1;
      wlast = int(i);
      return;
    }
  }
}

void krgnw3(std::string_view line, int pos, int usesep, std::string_view seps, int quotes,
            int& found, int& wfirst, int& wlast, std::string& err) {
  found = 0;
  const std::size_t n = line.size();
  std::size_t i = pos < 1 ? 0 : std::size_t(pos - 1);
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  auto issep = [&](char c) { return usesep != 0 && seps.find(c) != std::string_view::npos; };
  while (i < n && blank(line[i])) ++i;
  if (i >= n) return;
  if (issep(line[i])) {
    found = 1;
    wfirst = wlast = int(i) + 1;
    return;
  }
  if (quotes != 0 && line[i] == '"') {
    std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) {
      std::string marker(i, ' ');
      marker += '?';
      krtog('t', 0, "\\n%t", "\\x", "\\x", line, "", "", 0, 0, 0.0f, 0.0f, err);
      if (iserr(err)) return peret("KRGNW3");
      krtog('t', 0, "\\n%t", "\\x", "\\x", marker, "", "", 0, 0, 0.0f, 0.0f, err);
      if (iserr(err)) return peret("KRGNW3");
      krto1("\\n \\%\\% No matching quote for quote in position %i.", "", int(i) + 1, err);
      if (iserr(err)) return peret("KRGNW3");
      return;
    }
    found = 1;
    wfirst = int(i) + 1;
    wlast = int(close) + 1;
    return;
  }
  std::size_t b = i;
  while (i < n && !blank(line[i]) && !issep(line[i])) ++i;
  found = 1;
  wfirst = int(b) + 1;
  wlast = int(i);
}

void krisex(std::string& line, int& newlen, std::string& err) {
  (void)err;
  const std::size_t n = line.size();
  newlen = int(n);
  std::size_t from = 0;
  while (true) {
    std::size_t p = line.find('!', from);
    if (p == std::string::npos) return;
    if (p == n - 1) {
      line[p] = ' ';
      newlen = int(n) - 1;
      return;
    }
    if (line[p + 1] != '!') {
      for (std::size_t k = p; k < n; ++k) line[k] = ' ';
      newlen = int(p);
      return;
    }
    if (p + 1 == n - 1) {
      line[n - 1] = ' ';
      newlen = int(n) - 1;
      return;
    }
    line.erase(p + 1, 1);
    line.push_back(' ');
    --newlen;
    from = p + 1;
  }
}

void krrmcc(std::string_view in, std::string_view replace, std::string_view allowed,
            std::string& out, int& found, int& pos, std::string& err) {
  (void)err;
  found = 0;
  pos = 0;
  out.assign(in.size(), ' ');
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    const unsigned char u = static_cast<unsigned char>(c);
    if (replace.find(c) != std::string_view::npos) continue;
    if ((u < 32 || u == 127) && allowed.find(c) == std::string_view::npos) {
      if (found == 0) {
        found = 1;
        pos = int(i) + 1;
      }
      continue;
    }
    out[i] = c;
  }
}

void krctip(std::string_view text, int& valid, int& value, std::string& err) {
  (void)err;
  valid = 0;
  std::string_view t = kr::rtrim(text);
  if (t.empty() || t.size() > 9) {
    if (t.size() > 9) {
      for (char c : t)
        if (c < '0' || c > '9') return;
      long long v = std::strtoll(std::string(t).c_str(), nullptr, 10);
      if (v > 2147483647LL) return;
      valid = 1;
      value = int(v);
    }
    return;
  }
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return;
    v = v * 10 + (c - '0');
  }
  valid = 1;
  value = v;
}

void krchtr(std::string_view text, int& valid, float& value, std::string& err) {
  valid = 0;
  std::string_view t = kr::rtrim(text);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  int digits = 0, dots = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.') { if (++dots > 1) return; }
    else break;
  }
  if (digits == 0) return;
  if (i < t.size()) {
    char e = t[i];
    if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    int ed = 0;
    for (; i < t.size(); ++i) {
      if (t[i] < '0' || t[i] > '9') return;
      ++ed;
    }
    if (ed == 0) return;
  }
  std::string s(t);
  for (char& c : s)
    if (c == 'D' || c == 'd') c = 'E';
  errno = 0;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  if (end == s.c_str()) {
    seterr(err, "E-Conversion error");
    return peretm("KRCHTR", err);
  }
  valid = 1;
  value = float(d);
}

void krrew(int unit, std::string& err) {
  int st = fio::rewind(unit);
  if (st == 0 || iserr(err)) return;
  krtowe('t', 0, 'x', "");
  krtowe('t', 0, 'x', "   ** ERROR rewinding file attached to unit number " + edit::iw(unit, 6) + ".");
  krtowe('t', 0, 'x', "      (IOSTAT value is " + edit::iw(st, 6) + ".)");
  krtowe('t', 0, 'x', "   " + fio::message(st));
  seterr(err, "E-ERROR REWINDING FILE");
  peretm("KRREW ", err);
}

void clseq_keep(int unit, std::string& err) {
  krrew(unit, err);
  if (iserr(err)) return peret("CLSEQ");
  int st = fio::close(unit, false);
  if (st != 0) {
    krtowe('t', 0, 'x', "");
    krtowe('t', 0, 'x', "   ** ERROR closing file attached to unit number " + edit::iw(unit, 6) + ".");
    krtowe('t', 0, 'x', "      (IOSTAT value is " + edit::iw(st, 6) + ".)");
    seterr(err, "E-Error closing unit");
    peretm("CLFILE", err);
    return peret("CLSEQ");
  }
}

void kriefn(int dest, int unit, std::string_view text, std::string& err) {
  std::string name;
  if (!fio::name_of(unit, name) || kr::rtrim(name).empty()) {
    if (iserr(err)) return;
    krtowe('t', 0, 'x', "");
    krtowe('t', 0, 'x', "   ** INQUIRE ERROR on unit number " + edit::iw(unit, 6) + ".");
    seterr(err, "E-INQUIRE ERROR");
    return peretm("KRIEFN", err);
  }
  std::string nm(kr::rtrim(name));
  const std::string lead = dest == 0 ? "(" : "! (";
  if (text.size() + nm.size() + (dest == 0 ? 0 : 2) < 72) {
    krtowe('u', dest, 'x', lead + std::string(text) + " '" + nm + "'.)");
  } else {
    krtowe('u', dest, 'x', lead + std::string(text));
    krtowe('u', dest, 'x', std::string(dest == 0 ? "" : "!") + " '" + nm + "'.)");
  }
}

}  // namespace command_file::local

namespace command_file::local {

void cmrfpc(int n, int offset, std::string& text, const tables::krcm_t& cm, std::string& err) {
  (void)err;
  const int st = cm.cmst(n) < 0 ? -cm.cmst(n) : cm.cmst(n);
  std::string s;
  for (int i = st + offset - 1; i <= cm.cmen(n); ++i) s.push_back(cm.cmch(i));
  text = kr::pad(s, text.size());
}

void kromq(std::string& name, std::string& err) {
  using namespace services;
  if (name.size() > 1024) {
    seterr(err, "E-NEWSTR not long enough");
    krpger(0);
    return peretm("KROMQ ", err);
  }
  if (kr::rtrim(name).size() <= 2 || name[0] != '"') return;
  std::size_t close = name.find('"', 1);
  if (close == std::string::npos) return;
  if (!kr::rtrim(std::string_view(name).substr(close + 1)).empty()) return;
  std::string inner = name.substr(1, close - 1);
  name = kr::pad(inner, name.size());
}

}  // namespace command_file::local
