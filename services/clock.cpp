#include "services/clock.h"

#include <ctime>

#include "services/errors.h"
#include "services/conversions.h"
#include "services/kr_types.h"
#include "services/settings.h"
#include "services/strings.h"

namespace services {

krclck_t krclck;

namespace {

bool local_now(std::tm& tm, long long* hundredths = nullptr) {
  std::timespec ts{};
  if (std::timespec_get(&ts, TIME_UTC) == 0) return false;
  std::time_t t = ts.tv_sec;
  if (localtime_r(&t, &tm) == nullptr) return false;
  if (hundredths)
    *hundredths = (tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec) * 100LL + ts.tv_nsec / 10000000L;
  return true;
}

std::string two_digits(int v) {
  std::string s = std::to_string(v % 100);
  return s.size() < 2 ? "0" + s : s;
}

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

}  // namespace

void krdate(std::string& text, std::string& err) {
  text = "?\?-?\?\?-?\?\?\?";  // "??-???-????"
  const bool lenient = iserr(err) || kristp() == 1;
  std::tm tm{};
  if (!local_now(tm)) {
    if (lenient) return;
    seterr(err, "E-Unable to read the clock");
    return peretm("KRDATE", err);
  }
  std::string month(3, ' ');
  std::string priv;
  krmnth(two_digits(tm.tm_mon + 1), month, priv);
  if (iserr(priv)) {
    if (lenient) return;
    err = priv;
    return peret("KRDATE");
  }
  text = two_digits(tm.tm_mday) + "-" + month + "-" + std::to_string(tm.tm_year + 1900);
  text = kr::pad(text, 11);
}

void krtime(std::string& text) {
  text = "??:??:??";
  std::tm tm{};
  if (!local_now(tm)) return;
  text = two_digits(tm.tm_hour) + ":" + two_digits(tm.tm_min) + ":" + two_digits(tm.tm_sec);
}

void krtdc(std::string& text, std::string& err) {
  const std::size_t len = text.size();
  if (len < 40) {
    return internal_error(len < 26 ? "E-TMDATE too short" : "E-LEN(TMDATE) problem", "KRTDC ", err);
  }
  const bool lenient = iserr(err) || kristp() == 1;
  std::string date, time, derr;
  krdate(date, derr);
  if (iserr(derr) && !lenient) {
    err = derr;
    return peret("KRTDC ");
  }
  krtime(time);
  text = kr::pad("at " + time + " on " + date, len);
}

void krmnth(std::string_view number, std::string& name, std::string& err) {
  for (int m = 1; m <= 12; ++m) {
    if (number == two_digits(m)) {
      name = kMonths[m - 1];
      return;
    }
  }
  name = "???";
  if (iserr(err)) return;
  internal_error("E-Unexpected MM", "KRMNTH", err);
}

void krcmn(std::string_view name, int& number, int& found) {
  found = 0;
  for (int m = 1; m <= 12; ++m) {
    if (name == kMonths[m - 1]) {
      number = m;
      found = 1;
      return;
    }
  }
}

int krdno(int month, int day, int year) {
  static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  if (month < 1 || month > 12) return 0;
  int d = before[month - 1] + day;
  if (year % 4 == 0 && month > 2) d += 1;
  return d;
}

int kryno(int yy) { return yy < 90 ? yy + 2000 : yy + 1900; }

void krcpu_at(int month, int day, int yy, long long hundredths, float& seconds, std::string& err) {
  const int start_day = krruni.word(kRuniStartDay);
  const int start_year = krruni.word(kRuniStartYear);
  long long d = krdno(month, day, yy) - start_day;
  const int y = kryno(yy);
  if (y != start_year) {
    if (y == start_year + 1) {
      d += 365;
      if (start_year % 4 == 0) d += 1;
    } else {
      return internal_error("E-Gap too long", "KRCPU ", err);
    }
  }
  seconds = float(0.01 * double(hundredths) + 86400.0 * double(d));
  krclck.read = 1;
}

void krcpu(float& seconds, std::string& err) {
  std::tm tm{};
  long long hundredths = 0;
  if (!local_now(tm, &hundredths)) {
    seterr(err, "E-Unable to read the clock");
    return peretm("KRCPU ", err);
  }
  // The clock gives the date as two-digit texts, as the day numbers expect.
  int month = 0, day = 0, yy = 0;
  krchti(two_digits(tm.tm_mon + 1), 2, month, err);
  if (iserr(err)) return peret("KRCPU ");
  krchti(two_digits(tm.tm_mday), 2, day, err);
  if (iserr(err)) return peret("KRCPU ");
  krchti(two_digits(tm.tm_year + 1900), 2, yy, err);
  if (iserr(err)) return peret("KRCPU ");
  krcpu_at(month, day, yy, hundredths, seconds, err);
  if (iserr(err)) return peret("KRCPU ");
}

float krrand(float low, float high) {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  float r = u(krclck.gen);
  if (r >= 1.0f) r = 0.0f;  // keep r within [0, 1)
  return r * low + (1.0f - r) * high;
}

void krsrnd(int /*unused*/, int flag) {
  if (flag == 0) return;
  std::random_device rd;
  krclck.gen.seed(rd());
}

}  // namespace services
