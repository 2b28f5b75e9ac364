/*
 * Measures, case-translates and fills fixed-length text fields. Faults are reported through err
 * and its traceback, and both number conversions share one helper, so they differ only in the sign
 * they accept.
 */
#include "services/strings.h"

#include "services/errors.h"
#include "services/kr_types.h"

namespace services {

int fbsll(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t n = kr::rtrim(text).size();
  // "AB  " gives 2; a text of blanks only gives 1, not 0.
  return n == 0 ? 1 : int(n);
}

void fbtrcs(std::string& text, std::string_view kind, std::string& err) {
  if (kind.empty()) {
    seterr(err, "E - Empty TYPE");
    return peretm("FBTRCS", err);
  }
  if (kind == "UPPER" || kind == "upper") {
    text = kr::to_upper(text);
  } else if (kind == "LOWER" || kind == "lower") {
    text = kr::to_lower(text);
  } else {
    // Mixed case such as "Upper" also ends here, with text unchanged.
    seterr(err, "E - Invalid TYPE of case translation");
    peretm("FBTRCS", err);
  }
}

std::string itoc(long long value) { return std::to_string(value); }

namespace {
// The digits of a value, left-justified in the field `chars`.
void digits_into(long long value, std::string& chars, int& nchars, std::string_view name, std::string& err) {
  const std::string d = std::to_string(value);
  nchars = int(d.size());
  // The field's width is read before chars is replaced, since it decides the padding: 123 in five
  // characters gives "123  " and nchars 3.
  const std::size_t width = chars.size();
  chars = kr::pad(d, width);
  if (width < d.size()) {
    internal_error("E-CHAR not long enough", name, err);
  }
}
}  // namespace

void krpitc(long long value, std::string& chars, int& nchars, std::string& err) {
  if (value < 0) {
    // Refused before chars and nchars are touched.
    return internal_error("E-Negative integer not allowed here", "KRPITC", err);
  }
  digits_into(value, chars, nchars, "KRPITC", err);
}

void kraitc(long long value, std::string& chars, int& nchars, std::string& err) {
  digits_into(value, chars, nchars, "KRAITC", err);
}

}  // namespace services
