/*
 * Clears the caller's switch array, reads a count and then that many numbers, and sets the entry
 * each valid number points at. Each prompt or read is followed by a test of err, and the first
 * failure ends the call with the routine's name passed to peret.
 */
#include "options/debugsel.h"

#include <algorithm>

#include "services/answers.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/settings.h"

namespace options {

using namespace services;

namespace {

// The most numbers one call takes.
constexpr int kMaxListed = 100;

}  // namespace

void krdbsl(int n, kr::Vec1<int>& debug, std::string& err) {
  krto("\\n Setting DEBUG options", err);
  if (iserr(err)) return peret("KRDBSL");
  // Cut to the array's size, so a larger n cannot index past its end.
  n = int(std::min<long>(n, debug.size()));
  for (int i = 1; i <= n; ++i) debug(i) = 0;
  krto("\\n Enter the total number of DEBUG options:", err);
  if (iserr(err)) return peret("KRDBSL");
  int count = 0;
  krbet(0, std::min(n, kMaxListed), count, err);
  if (iserr(err)) return peret("KRDBSL");
  krto("\\n Enter the list of DEBUG numbers:", err);
  if (iserr(err)) return peret("KRDBSL");
  if (count == 0) return;
  kr::Vec1<int> list(kMaxListed, 0);
  krinia(kMaxListed, list, 1, count, 1, err);
  if (iserr(err)) return peret("KRDBSL");
  for (int i = 1; i <= count; ++i) {
    const int k = list(i);
    if (k >= 1 && k <= n) {
      debug(k) = 1;
      continue;
    }
    krtog('t', 0, " DEBUG option number %i is %s", "\\x", "\\x", "invalid and has been ignored.", "", "", k, 0, 0.0f,
          0.0f, err);
    if (iserr(err)) return peret("KRDBSL");
    int rec = 0;
    krrec(rec, err);
    if (iserr(err)) return peret("KRDBSL");
    // Without recovery the first bad number ends the call; switches set before it stay 1.
    if (rec == 0) {
      seterr(err, "E-Unexpected input in non-recovery mode");
      return peretm("KRDBSL", err);
    }
  }
}

}  // namespace options
