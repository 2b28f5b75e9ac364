/*
 * Writes and reads the headers that record which sets have known elements, the names of those
 * elements and where each set's names start. wrstel first settles which sets stay in the file,
 * then writes ELST, in the "4b" style one header per known set, then STEL and, when asked, ELAD.
 * rdste2 runs the other way and fills gaps: it computes ELAD when that header is absent and falls
 * back to the per-set headers when a "4b" file has no STEL. krhmel only counts names. A failure is
 * left in err and ends the call at once.
 */
#include "header_array/model_elements.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_special.h"
#include "header_array/ha_vec1.h"
#include "header_array/ha_write2d.h"
#include "services/errors.h"
#include "services/message.h"

namespace header_array {

using services::iserr;
using services::peret;

namespace {

// The blocked-record writers and readers are handed the same four blanks, so both sides must
// change together.
constexpr std::string_view kLead = "    ";

// The per-set header "E" and three digits; false (with the error) for a set
// numbered above 999.
bool set_header(std::string_view routine, int set, std::string& header, std::string& err) {
  if (set > 999) {
    services::krto1("Unable to write header Eddd for set %i", "", set, err);
    // An error raised while the message is being put out is kept, not replaced by this one.
    if (!iserr(err)) model_internal(routine, "E - too many sets ", err);
    return false;
  }
  // Zero padding keeps the header at four characters: set 7 gives E007, set 42 gives E042, set 123
  // gives E123. The limit above matters here too, as a fourth digit would make 3 - digits.size()
  // wrap round to a huge length.
  std::string digits = std::to_string(set);
  header = "E" + std::string(3 - digits.size(), '0') + digits;
  return true;
}

// Sum of the sizes of the sets with known elements.
long known_total(int numst, std::span<const int> ssz, std::span<const char> stelst) {
  long total = 0;
  // A negative size is skipped, not subtracted: sizes 3, 5, -1 with letters k, u, k give 3.
  for (int i = 0; i < numst; ++i)
    if (ssz[std::size_t(i)] >= 0 && stelst[std::size_t(i)] == 'k') total += ssz[std::size_t(i)];
  return total;
}

// At least one entry, so that a scratch list for nothing still has a first element.
std::size_t room(long n) { return std::size_t(std::max(n, 1L)); }

}  // namespace

// ELST, STEL and ELAD use the same kept() test, so the entry at one position means the same set in
// each; a change to the selection has to reach all three. Headers already written are not undone
// when a later step fails.
void wrstel(int unit, std::string_view wtype, int numst, std::span<const int> ssz, std::span<const char> stelst,
            std::span<const std::string> stel, const PostSim& ps, std::span<const char> stpostsim, int write_elad,
            std::span<const int> elad, std::string& err) {
  constexpr std::string_view kName = "WRSTEL";
  int mmrli = 0, mmrlch = 0;
  if (!model_write_type(wtype, mmrli, mmrlch, err)) return services::peretm(kName, err);
  if (long(ssz.size()) < numst || long(stelst.size()) < numst || (write_elad && long(elad.size()) < numst))
    return model_internal(kName, "E-Set arrays smaller than NUMST", err);
  PostSimKept k;
  if (!examine_postsim(kName, ps, numst, stpostsim, 0, {}, false, k, err)) return;
  // Without filtering the flags are not touched, which matters because examine_postsim checks
  // their length only when sets are to be left out.
  auto kept = [&](int i) { return !k.filter || stpostsim[std::size_t(i)] == 'n'; };
  // ELST.
  std::vector<std::string> letters(room(k.filter ? k.sets : numst), " ");
  int nl = 0;
  for (int i = 0; i < numst; ++i)
    if (kept(i)) letters[std::size_t(nl++)] = std::string(1, stelst[std::size_t(i)]);
  // letters was sized from the count made by examine_postsim, so this second count must agree with
  // it.
  if (k.filter && nl != k.sets) return model_internal(kName, "E-NumOrdSets problem", err);
  if (wtype == "ha") {
    putcv(unit, "ELST", letters, 1, 1, nl, 1, "STELST(NUMST) - whether sets have known elements (k means known)",
          err);
  } else if (!write_4b_header(unit, "ELST", err)) {
    return services::peretm(kName, err);
  } else {
    wr1c1b(unit, letters, 1, 1, nl, mmrlch, kLead, err);
  }
  if (iserr(err)) return peret(kName);
  // Per-set names ("4b") and the total of names to write.
  long total = 0;
  // Start, counted from 1, of the next set's names in stel for the "4b" headers. It moves on by
  // each known set's size, kept or not, because stel holds them all: known sizes 3, 2, 4 start at
  // 1, 4 and 6.
  int pos = 1;
  for (int i = 0; i < numst; ++i) {
    const int n = ssz[std::size_t(i)];
    if (n < 0 || stelst[std::size_t(i)] != 'k') continue;
    // Counted before the style test because STEL is written in both styles and needs this total.
    if (kept(i)) total += n;
    if (wtype != "4b") continue;
    std::string header;
    if (!set_header(kName, i + 1, header, err)) return;
    if (!write_4b_header(unit, header, err)) return services::peretm(kName, err);
    wr1c1b(unit, stel, 12, pos, n, mmrlch, kLead, err);
    if (iserr(err)) return peret(kName);
    pos += n;
  }
  if (!stel.empty() && stel[0].size() != 12) return model_internal(kName, "E-Unexpected size of STEL(1)", err);
  // STEL.
  std::vector<std::string> names;
  std::span<const std::string> out = stel;
  if (k.filter) {
    names.assign(room(total), std::string(12, ' '));
    long c = 0;
    for (int i = 0; i < numst; ++i) {
      if (stelst[std::size_t(i)] != 'k' || !kept(i)) continue;
      const int n = ssz[std::size_t(i)];
      if (n < 0) return model_internal(kName, "E-STSZ should not be negative here", err);
      const long from = elad[std::size_t(i)];
      // elad counts from 1, so a start of 4 with 2 names copies stel[3] and stel[4]. A range
      // outside stel, or more names than were counted into total, is refused before any name of
      // this set is copied.
      if (from < 1 || from - 1 + n > long(stel.size()) || c + n > total)
        return model_internal(kName, "E-NumEltToWrite2 problem", err);
      for (int e = 0; e < n; ++e) names[std::size_t(c++)] = stel[std::size_t(from - 1 + e)];
    }
    if (c != total) return model_internal(kName, "E-NumEltToWrite2 problem", err);
    out = names;
  }
  putcv(unit, "STEL", out, 12, 1, int(total), 12, "STEL array", err);
  if (iserr(err)) return peret(kName);
  // ELAD can be left out because rdste2 computes the positions itself when it finds no such
  // header.
  if (!write_elad) return;
  // ELAD: with sets left out, the positions in the filtered list; a kept set
  // without known elements gets 0, as a reader computing them would give.
  std::vector<int> starts;
  std::span<const int> eout = elad;
  int ne = numst;
  if (k.filter) {
    starts.assign(room(k.sets), 0);
    int p = 1;
    ne = 0;
    for (int i = 0; i < numst; ++i) {
      if (!kept(i)) continue;
      const bool known = stelst[std::size_t(i)] == 'k' && ssz[std::size_t(i)] >= 0;
      // Kept sets of sizes 3 (known), 5 (unknown) and 2 (known) get starts 1, 0 and 4, since an
      // unknown set takes no room in STEL.
      starts[std::size_t(ne++)] = known ? p : 0;
      if (known) p += ssz[std::size_t(i)];
    }
    if (ne != k.sets) return model_internal(kName, "E-NumOrdSets3 problem", err);
    eout = starts;
  }
  putiv(unit, "ELAD", eout, 1, ne, 1, "ELAD array", err);
  if (iserr(err)) return peret(kName);
}

// ssz must be filled beforehand, since computed start positions and the expected number of names
// come from it. numst is the caller's expected count in the "4b" style but is set from ELST in the
// "ha" style. A "4b" file without ELST, or without a per-set header that is needed, leaves done at
// 0 and raises no error.
void rdste2(int unit, int given, std::string_view rtype, std::string_view size_name, int& numst,
            std::span<const int> ssz, std::span<int> elad, int& elad_found, int& done, std::span<char> stelst,
            std::span<std::string> stel, std::string_view mmel_name, int& nread, std::string& err) {
  constexpr std::string_view kName = "RDSTE2";
  const std::string style = model_read_style(unit, given, rtype, err);
  if (iserr(err)) return peret(kName);
  done = 0;
  elad_found = 0;
  nread = 0;
  // The smallest of the three set arrays limits numst, so the loops over sets stay inside all of
  // them.
  const std::size_t cap = std::min({ssz.size(), elad.size(), stelst.size()});
  std::vector<std::string> letters(std::max<std::size_t>(cap, 1), " ");
  if (style == "4b") {
    int here = 0, total = 0;
    ps4bfs(unit, "ELST", here, err);
    if (iserr(err)) return peret(kName);
    if (!here) return;
    r1c1bd(unit, std::span<std::string>(letters).first(cap), 1, size_name, 1, total, kLead, err);
    if (!iserr(err)) services::tsteqi(total, numst, "E 1 110", err);
    if (iserr(err)) return peret(kName);
  } else if (style == "ha") {
    int len = 0;
    std::string long_name;
    getcvn(unit, "ELST", std::span<std::string>(letters).first(cap), 1, 1, numst, len, long_name, err);
    if (iserr(err)) return peret(kName);
    if (len != 1) return model_internal(kName, "E-NCRead problem", err);
  } else {
    return model_internal(kName, "E-Unexpected ReadType:" + style, err);
  }
  if (numst < 0 || std::size_t(numst) > cap) return model_internal(kName, "E-NUMST beyond the set arrays", err);
  // An empty string becomes a blank, which is neither 'k' nor 'u' and so is refused if ELAD has to
  // be computed.
  for (int i = 0; i < numst; ++i) stelst[std::size_t(i)] = letters[std::size_t(i)].empty() ? ' ' : letters[std::size_t(i)][0];
  // ELAD, read or computed.
  int here = 0;
  ps4bfs(unit, "ELAD", here, err);
  if (iserr(err)) return peret(kName);
  if (here) {
    std::string long_name;
    getimc(unit, "ELAD", elad, int(elad.size()), 1, numst, 1, long_name, err);
    if (iserr(err)) return peret(kName);
    elad_found = 1;
  } else {
    // Assumes the names lie in set order without gaps, as wrstel lays them out.
    int p = 1;
    for (int i = 0; i < numst; ++i) {
      if (ssz[std::size_t(i)] < 0) return model_internal(kName, "E-Expect STSZ at least zero", err);
      const char c = stelst[std::size_t(i)];
      if (c == 'k') {
        elad[std::size_t(i)] = p;
        p += ssz[std::size_t(i)];
      } else if (c == 'u') {
        elad[std::size_t(i)] = 0;
      } else {
        return model_internal(kName, std::string("E-Unexpected STELST:") + c, err);
      }
    }
  }
  // The element names.
  const long expected = known_total(numst, ssz, stelst);
  // Preset so that the "ha" style goes straight to STEL; only "4b" looks first and may fall back
  // to the per-set headers.
  here = 1;
  if (style == "4b") {
    ps4bfs(unit, "STEL", here, err);
    if (iserr(err)) return peret(kName);
  }
  if (here) {
    std::int64_t size = 0;
    hahmd1(unit, "STEL", size, err);
    if (iserr(err)) return peret(kName);
    // Set before the size tests, so the caller gets the number found even when the names are
    // refused.
    nread = int(std::min<std::int64_t>(size, INT32_MAX));
    // Fewer names than the known sets need is an error, while extra ones are read as long as stel
    // has room: with 5 expected, 4 are refused and 7 are accepted.
    if (size < expected) {
      services::krto2("NEltExpect=%i, NEltFound=%i", "\\x", "", "", int(expected), nread, err);
      if (!iserr(err)) model_internal(kName, "E-NEltExpect too large", err);
      return;
    }
    if (size > std::int64_t(stel.size())) {
      services::krto2("MMEL=%i, NEltFound=%i", "\\x", "", "", int(stel.size()), nread, err);
      if (!iserr(err)) model_internal(kName, "E-MMEL not large enough", err);
      return;
    }
    std::string long_name;
    getcvc(unit, "STEL", stel, 12, 1, nread, 12, long_name, err);
    if (iserr(err)) return peret(kName);
    done = 1;
    return;
  }
  for (int i = 0; i < numst; ++i) {
    const int n = ssz[std::size_t(i)];
    if (n < 0 || stelst[std::size_t(i)] != 'k') continue;
    std::string header;
    if (!set_header(kName, i + 1, header, err)) return;
    ps4bfs(unit, header, here, err);
    if (iserr(err)) return peret(kName);
    if (!here) return;
    // Position of the set's last name: start 4 with 2 names ends at 5. It is worked out in long
    // and capped before being handed on as an int.
    const long last = long(elad[std::size_t(i)]) + n - 1;
    if (elad[std::size_t(i)] < 1) return model_internal(kName, "E-ELAD out of range", err);
    services::incpar(int(std::min<long>(last, INT32_MAX)), int(stel.size()), mmel_name, err);
    if (iserr(err)) return peret(kName);
    int total = 0;
    r1c1bd(unit, stel, 12, mmel_name, elad[std::size_t(i)], total, kLead, err);
    if (!iserr(err)) services::tsteqi(total, n, "E 1 210", err);
    if (iserr(err)) return peret(kName);
    nread += n;
  }
  done = 1;
}

// When STEL is there its descriptor gives the count and stelst is left untouched. Otherwise the
// letters of ELST are read and the sizes in ssz are added up for the known sets, so ssz must be
// filled already. With neither header, found and nel are both 0.
void krhmel(int unit, int numst, std::span<const int> ssz, int& found, std::span<char> stelst, int& nel,
            std::string& err) {
  constexpr std::string_view kName = "KRHMEL";
  int here = 0;
  ps4bfs(unit, "STEL", here, err);
  if (iserr(err)) return peret(kName);
  if (here) {
    found = 1;
    std::int64_t size = 0;
    hahmd1(unit, "STEL", size, err);
    if (iserr(err)) return peret(kName);
    nel = int(std::min<std::int64_t>(size, INT32_MAX));
    return;
  }
  ps4bfs(unit, "ELST", here, err);
  if (iserr(err)) return peret(kName);
  nel = 0;
  found = here;
  if (!here) return;
  const std::size_t cap = std::min(stelst.size(), ssz.size());
  std::vector<std::string> letters(std::max<std::size_t>(cap, 1), " ");
  int total = 0;
  r1c1bd(unit, std::span<std::string>(letters).first(cap), 1, "NUMST", 1, total, kLead, err);
  if (iserr(err)) return peret(kName);
  // The loop below runs to numst, so the letters read must be exactly that many.
  if (total != numst) return model_internal(kName, "E-NUMST problem", err);
  for (int i = 0; i < numst; ++i) stelst[std::size_t(i)] = letters[std::size_t(i)][0];
  nel = int(std::min<long>(known_total(numst, ssz, stelst), INT32_MAX));
}

}  // namespace header_array
