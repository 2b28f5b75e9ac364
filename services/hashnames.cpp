/*
 * Finds repeated names by linear probing in a table that holds positions in the caller's list
 * rather than the names themselves. krcda drives the pass: allhst fills a table with -1, then
 * krhashpr hashes each name through krelfhsh and returns either the equal earlier name or the free
 * slot, which krcda fills. The table, the probe count and the last duplicate live in the global
 * krdup1, so a pass can be resumed by a later call, but two passes cannot be interleaved. A
 * resumed pass needs the same list, since the slots point into it.
 */
#include "services/hashnames.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "services/alloc.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/stop_signals.h"
#include "services/strings.h"

namespace services {

krdup1_t krdup1;

namespace {

// Character i of a text taken as a field of blank-padded characters.
inline char at(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : ' '; }

// The two names agree over their first length characters.
bool same_name(std::string_view key, std::string_view other, int length, int upper) {
  for (std::size_t i = 0; i < std::size_t(length); ++i) {
    char a = at(key, i), b = at(other, i);
    if (upper != 0) {
      a = kr::upper(a);
      b = kr::upper(b);
    }
    if (a != b) return false;
  }
  return true;
}

}  // namespace

// Works from the last significant character back to the first. For key "AB" and size 6, v is 66,
// then 66 * 16 + 65 = 1121, and 1121 % 6 + 1 gives slot 6. A blank key gives slot 1.
void krelfhsh(std::string_view key, int size, int& h, std::string& err) {
  tstlei(1, size, "E 1 110", err);
  if (iserr(err)) return peret("KRELFHSH");
  const int len = fbsll(key);
  std::uint32_t v = 0;
  for (int i = len; i >= 1; --i) {
    v = (v << 4) + static_cast<unsigned char>(at(key, std::size_t(i - 1)));
    const std::uint32_t g = v & 0xF0000000u;
    // Folds the top four bits into bits 4 to 7 before they are cleared, so v stays below 2^28 and
    // the next shift loses nothing.
    if (g != 0) v ^= g >> 24;
    v &= ~g;
  }
  h = int(v % std::uint32_t(size)) + 1;
}

// Does not enter the new name: the caller must store its position at pos before the next lookup,
// or a later repeat goes unseen.
void krhashpr(std::string_view name, const kr::Vec1<std::string>& names, int n, int length, int upper,
              kr::Vec1<int>& table, int size, int& pos, int& found, long long& skips, std::string& err) {
  found = 0;
  pos = 0;
  std::string key = kr::pad(name, std::size_t(std::max(length, 0)));
  // Case is folded before hashing as well as in same_name; otherwise "Ab" and "AB" could start at
  // different slots and the match be missed.
  if (upper != 0) {
    fbtrcs(key, "UPPER", err);
    if (iserr(err)) return peret("KRHASHPR");
  }
  int s = 0;
  krelfhsh(key, size, s, err);
  if (iserr(err)) return peret("KRHASHPR");
  // Only the positions the caller has entered may be looked at.
  const long nmax = std::min<long>(n, names.size());
  const int start = s;
  while (true) {
    if (s < 1 || s > size || s > table.size()) {
      return internal_error("E-Inx out of range", "KRHASHPR", err);
    }
    const int q = table(s);
    // An empty slot proves the name absent, which holds because krcda never empties a single slot
    // during a pass.
    if (q == -1) {
      pos = s;
      return;
    }
    // Guards the index into names, for instance when a kept table is used with a shorter list.
    if (q < 1 || q > size || q > nmax) {
      return internal_error("E-Q out of range", "KRHASHPR", err);
    }
    if (same_name(key, names(q), length, upper)) {
      found = 1;
      pos = q;
      return;
    }
    s = s == size ? 1 : s + 1;
    if (s == start) {
      return internal_error("E-Hash table full", "KRHASHPR", err);
    }
    ++skips;
  }
}

void allhst(char action, long long n, std::string& err) {
  if (action != 'p' && action != 'd') return unexpected_action("ALLHST", err);
  // At least one slot, since krelfhsh divides by the size.
  const long long slots = std::max(n, 1LL);
  if (action == 'd') {
    dallhst(err);
    if (iserr(err)) return peret("ALLHST");
  }
  if (krdup1.table_allocated) return alloc_failed(kStatBadState, "ALLHST", err);
  if (slots > INT_MAX) return alloc_failed(kStatNoMemory, "ALLHST", err);
  // The table of a long list takes long to fill: it is filled a piece at a
  // time, giving way to a stop asked for from outside (the table then not
  // allocated).
  std::vector<int>& t = krdup1.table.raw();
  try {
    t.clear();
    // Reserving the full size here keeps the inserts below from reallocating, so running out of
    // memory shows up inside this try.
    t.reserve(std::size_t(slots));
  } catch (const std::bad_alloc&) {
    return alloc_failed(kStatNoMemory, "ALLHST", err);
  }
  for (long long done = 0; done < slots;) {
    const long long piece = std::min<long long>(kStopEvery, slots - done);
    t.insert(t.end(), std::size_t(piece), -1);
    done += piece;
    if (done < slots && stop_due(done, "ALLHST", err)) {
      krdup1.table.clear();
      return;
    }
  }
  // Set after the last piece, so a fill that was stopped leaves the table marked as not allocated.
  krdup1.size = int(slots);
  krdup1.table_allocated = true;
}

void dallhst(std::string& /*err*/) {
  if (!krdup1.table_allocated) return;
  krdup1.table.clear();
  krdup1.size = 0;
  krdup1.table_allocated = false;
}

void alldup1(char action, int n, std::string& err) {
  if (action != 'p' && action != 'd') return unexpected_action("ALLDUP1", err);
  if (action == 'p' && krdup1.list_allocated) return alloc_failed(kStatBadState, "ALLDUP1", err);
  try {
    // Names added by growth are 12 blanks; a negative n gives an empty list.
    krdup1.list.resize(std::size_t(std::max(n, 0)), std::string(12, ' '));
  } catch (const std::bad_alloc&) {
    return alloc_failed(kStatNoMemory, "ALLDUP1", err);
  }
  krdup1.nlist = std::max(n, 0);
  krdup1.list_allocated = true;
}

void dalldup1(std::string& /*err*/) {
  krdup1.list.clear();
  krdup1.nlist = 0;
  krdup1.list_allocated = false;
}

void kredp1(std::string& err) {
  dallhst(err);
  if (iserr(err)) return peret("KREDP1");
  dalldup1(err);
  if (iserr(err)) return peret("KREDP1");
}

void krcda(std::string_view mode, int n, const kr::Vec1<std::string>& names, int upper, int& dup, int& pos1,
           int& pos2, std::string& err) {
  const std::string_view m = kr::rtrim(mode);
  const bool first = m == "first", allfirst = m == "allfirst", allcontinue = m == "allcontinue";
  if (!first && !allfirst && !allcontinue) {
    return internal_error("E-Unexpected Action: " + std::string(m), "KRCDA ", err);
  }
  // Going on needs the table that the previous call kept.
  if (allcontinue && ((krdup1.last_mode != "allfirst" && krdup1.last_mode != "allcontinue") ||
                      (n > 0 && !krdup1.table_allocated))) {
    // Also reached when the previous call ended the pass, because the table was freed then.
    return internal_error("E-PreviousAction problem", "KRCDA ", err);
  }
  dup = 0;
  pos1 = 0;
  pos2 = 0;
  if (n > 0) {
    tstlei(n, int(names.size()), "E 1 110", err);
    if (iserr(err)) return peret("KRCDA ");
    int length = 0;
    // The longest name sets the compared length, so shorter ones match as if padded with blanks.
    for (int k = 1; k <= n; ++k) length = std::max(length, int(names(k).size()));
    int start = 1;
    if (allcontinue) {
      // For A, B, A, A, "allfirst" reports 1 and 3; "allcontinue" starts at 4 and reports 1 and 4.
      start = krdup1.last_dup + 1;
    } else {
      // A table kept by an unfinished "allfirst" is given up.
      dallhst(err);
      if (iserr(err)) return peret("KRCDA ");
      // Three slots per name keep the table at most a third full, so probes stay short and a free
      // slot remains. The product is taken as long long so that a large n cannot overflow.
      allhst('p', 3LL * n, err);
      if (iserr(err)) return peret("KRCDA ");
      krdup1.skips = 0;
    }
    for (int k = start; k <= n; ++k) {
      // A long list gives way to a stop asked for from outside.
      if (stop_due(k, "KRCDA ", err)) return;
      int pos = 0, found = 0;
      krhashpr(names(k), names, n, length, upper, krdup1.table, krdup1.size, pos, found, krdup1.skips, err);
      if (iserr(err)) return peret("KRCDA ");
      if (found == 1) {
        dup = 1;
        pos1 = pos;
        pos2 = k;
        break;
      }
      // A duplicate is not entered, so further repeats are reported against the first occurrence.
      krdup1.table(pos) = k;
    }
    if (krdebg.debg(kDebugHashSkips) == 1) {
      krto1(" [%t. SKIPS=%i]", "KRCDA", int(std::min<long long>(krdup1.skips, INT_MAX)), err);
      if (iserr(err)) return peret("KRCDA ");
    }
    // The table outlives the call just when a duplicate was found before the last name and the
    // mode allows going on.
    if (dup == 0 || first || pos2 == n) {
      dallhst(err);
      if (iserr(err)) return peret("KRCDA ");
    }
  }
  krdup1.last_mode = std::string(m);
  if (allfirst || allcontinue) {
    // The count carries over to the next "allcontinue", so it covers the whole pass.
    krdup1.skips = dup == 1 ? krdup1.skips : 0;
    krdup1.last_dup = dup == 1 ? pos2 : 0;
  }
}

}  // namespace services
