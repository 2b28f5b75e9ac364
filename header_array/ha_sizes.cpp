/*
 * Puts array sizes into text and compares them, working on seven-element size arrays in which
 * unused dimensions count as 1. Each public function refuses a count above 7 before it touches an
 * element. They share one joining helper, so size texts and mismatch messages have the same form.
 */
#include "header_array/ha_sizes.h"

#include <vector>

#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"

namespace header_array {

using namespace services;

namespace {
std::string joined(const int* d, int n) {
  if (n <= 0) return "1";
  std::string t;
  for (int k = 0; k < n; ++k) t += (k ? "x" : "") + itoc(d[k]);
  return t;
}
}  // namespace

void krcxsz(int count, const Dims7& sizes, std::string& text, int& length, std::string& err) {
  if (count < 0 || count > 7) return internal_error("E-ACDIM is out of range", "KRCXSZ", err);
  text = joined(sizes.data(), count);
  length = int(text.size());
}

void krcxsz2(int& count, const Dims7& dims, std::string& text, int& length, std::string& err) {
  if (count > 7) return internal_error("E-ACDIM is out of range", "KRCXSZ2", err);
  if (count < 0) {
    // Sizes 3,1,2,1,1,1,1 give count 3 and the text 3x1x2: a 1 between larger sizes stays,
    // trailing ones go.
    count = 0;
    for (int k = 0; k < 7; ++k)
      if (dims[std::size_t(k)] != 1) count = k + 1;
  }
  if (count == 0) count = 1;
  text = joined(dims.data(), count);
  length = int(text.size());
}

void krchmd(const Dims7& expected, int n, Dims7& found, int& match, int& exact, std::string& err) {
  if (n < 0 || n > 7) return internal_error("E-ACDIM is out of range", "KRCHMD", err);
  for (int k = n; k < 7; ++k) found[std::size_t(k)] = 1;
  exact = expected == found ? 1 : 0;
  // Ones are dropped on both sides, so expected 3x1x4 matches found 3x4 with exact 0, while found
  // 4x3 does not match.
  std::vector<int> e, f;
  for (int x : expected)
    if (x > 1) e.push_back(x);
  for (int k = 0; k < n; ++k)
    if (found[std::size_t(k)] > 1) f.push_back(found[std::size_t(k)]);
  match = (exact == 1 || e == f) ? 1 : 0;
  if (match == 1) return;
  krto2("\\n Expecting data of size %s but found data of size %s", " on the file.", joined(e.data(), int(e.size())),
        joined(found.data(), n), 0, 0, err);
  // A mismatch is told through match; err is tested here only for trouble in writing the message.
  if (iserr(err)) return peret("KRCHMD");
}

}  // namespace header_array
