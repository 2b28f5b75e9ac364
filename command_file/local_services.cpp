/*
 * Reads blank-padded text as a whole or real number and strips the quotes from names. The number
 * readers check the characters first and convert afterwards. Malformed text gives valid = 0 with
 * value untouched, and no error, so a caller must test valid before it uses value.
 */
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

void krctip(std::string_view text, int& valid, int& value, std::string& err) {
  (void)err;
  valid = 0;
  std::string_view t = kr::rtrim(text);
  // Up to nine digits cannot overflow an int and are summed directly. Longer text goes through a
  // 64-bit value and is accepted up to 2147483647, so 2147483648 stays invalid.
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
  // strtod knows no D exponent, so 1.5D2 becomes 1.5E2 and reads as 150.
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

}  // namespace command_file::local

namespace command_file::local {

void kromq(std::string& name, std::string& err) {
  using namespace services;
  if (name.size() > 1024) {
    seterr(err, "E-NEWSTR not long enough");
    krpger(0);
    return peretm("KROMQ ", err);
  }
  // Two characters or fewer, such as an empty pair of quotes, stay as they are. A quoted AB
  // becomes AB, padded with blanks to the old length.
  if (kr::rtrim(name).size() <= 2 || name[0] != '"') return;
  std::size_t close = name.find('"', 1);
  if (close == std::string::npos) return;
  if (!kr::rtrim(std::string_view(name).substr(close + 1)).empty()) return;
  std::string inner = name.substr(1, close - 1);
  name = kr::pad(inner, name.size());
}

}  // namespace command_file::local
