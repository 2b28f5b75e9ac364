#include "services/clock.h"

#include <ctime>

#include "services/errors.h"
#include "services/kr_types.h"
#include "services/settings.h"

namespace services {

namespace {
bool local_now(std::tm& tm) {
  std::time_t t = std::time(nullptr);
  return localtime_r(&t, &tm) != nullptr;
}
}  // namespace

void krdate(std::string& text, std::string& err) {
  static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  text.assign(11, '?');  // "DD-MON-YYYY" unknown
  text[2] = text[6] = '-';
  std::tm tm{};
  if (!local_now(tm)) {
    if (iserr(err) || kristp() == 1) return;
    seterr(err, "E-Unable to read the clock");
    return peret("KRDATE");
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%s-%04d", tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900);
  text = buf;
}

void krtime(std::string& text) {
  text.assign(8, '?');
  text[2] = text[5] = ':';
  std::tm tm{};
  if (!local_now(tm)) return;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  text = buf;
}

void krtdc(std::string& text, std::string& err) {
  const std::size_t len = text.size();
  if (len < 26 || len < 40) {
    seterr(err, len < 26 ? "E-TMDATE too short" : "E-LEN(TMDATE) problem");
    krpger(0);
    return peretm("KRTDC ", err);
  }
  std::string date, time, priv;
  krdate(date, priv);
  krtime(time);
  text = kr::pad("at " + time + " on " + date, len);
}

}  // namespace services
