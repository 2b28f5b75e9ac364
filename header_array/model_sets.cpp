/*
 * Writes and reads the tables of sets and subsets, and supplies the helpers for styles, header
 * records, flag checks and internal errors that other model-file code also calls. A writer first
 * checks the style and the post-simulation flags, then points its output spans either at the
 * caller's arrays or at filtered copies, and only then writes, so nothing reaches the file until
 * the selection is complete. The "ha" style goes through the array writers, while "4b" puts a
 * header record in front of runs of blocked records. rdsts reads back what wrsts wrote.
 */
#include "header_array/model_sets.h"

#include <algorithm>
#include <vector>

#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_special.h"
#include "header_array/ha_vec1.h"
#include "header_array/ha_write2d.h"
#include "services/constants.h"
#include "services/errors.h"
#include "services/fio.h"

namespace header_array {

using services::iserr;
using services::peret;

namespace {

// Passed to the writers and the readers alike; rdsts must use the lead that wrsts wrote.
constexpr std::string_view kLead = "    ";

// One "4b" item: header record, then one run of blocked records per list.
bool put_4b_ints(int unit, std::span<const int> v, int count, int mmrli, std::string& err) {
  wr1i1b(unit, v, 1, count, mmrli, kLead, err);
  return !iserr(err);
}
bool put_4b_texts(int unit, std::span<const std::string> v, int elen, int count, int mmrlch, std::string& err) {
  wr1c1b(unit, v, elen, 1, count, mmrlch, kLead, err);
  return !iserr(err);
}

// At least one entry, as the scratch lists have.
std::size_t room(int n) { return std::size_t(std::max(n, 1)); }

}  // namespace

// Returns nothing and does not stop the caller, so each use has to return as well, as in "return
// model_internal(...), false". The text goes into err before the routine name is handled.
void model_internal(std::string_view routine, std::string_view text, std::string& err) {
  services::seterr(err, text);
  services::krpger(0);
  services::peretm(routine, err);
}

// Checks the flags and counts what remains. filter is only ever switched on here, so callers pass
// a fresh k. When nothing is to be left out the counts are simply numst and numss, and the flags
// are not read.
bool examine_postsim(std::string_view routine, const PostSim& ps, int numst, std::span<const char> stpostsim, int numss,
             std::span<const char> sspostsim, bool with_subsets, PostSimKept& k, std::string& err) {
  k.sets = numst;
  k.subsets = numss;
  if (!(ps.known && ps.leave_out)) return true;
  if (long(stpostsim.size()) < numst) return model_internal(routine, "E-DimSTPostsim error", err), false;
  k.sets = 0;
  for (int i = 0; i < numst; ++i) {
    const char c = stpostsim[std::size_t(i)];
    // filter needs at least one 'y': flags n, n, n give 3 sets and no filtering, so the writers
    // use the caller's arrays directly, while n, y, n give 2 sets and filtering. Any other letter
    // is an error.
    if (c == 'n') ++k.sets;
    else if (c == 'y') k.filter = true;
    else return model_internal(routine, std::string("E-Unexpected STPostsim value:") + c, err), false;
  }
  // Writers that handle sets alone stop here and pay no attention to the subset flags.
  if (!with_subsets) return true;
  k.subsets = 0;
  for (int j = 0; j < numss; ++j) {
    // Flags beyond the declared size are not looked at: no size check here.
    const char c = std::size_t(j) < sspostsim.size() ? sspostsim[std::size_t(j)] : 'n';
    if (c == 'n') ++k.subsets;
    else if (c == 'y') k.filter = true;
    else return model_internal(routine, std::string("E-Unexpected SSPostsim value:") + c, err), false;
  }
  return true;
}

// Only "4b" works with blocked records, so for "ha" the two record lengths keep the values the
// caller gave them. An unknown style sets err but does not add a routine name, which is why
// callers follow a false with peretm.
bool model_write_type(std::string_view wtype, int& mmrli, int& mmrlch, std::string& err) {
  if (wtype == "ha") return true;
  if (wtype == "4b") {
    services::krbnf1("mmrli", mmrli, err);
    if (!iserr(err)) services::krbnf1("mmrlch", mmrlch, err);
    return !iserr(err);
  }
  services::seterr(err, "E-Unexpected WriteType:" + std::string(wtype));
  services::krpger(0);
  return false;
}

// A given rtype is returned unchanged and the file is consulted only when given is 0. The result
// is not checked against the known styles; the readers do that in their own branches.
std::string model_read_style(int unit, int given, std::string_view rtype, std::string& err) {
  std::string style(rtype);
  if (!given) krflwt("rd", unit, style, err);
  return style;
}

bool write_4b_header(int unit, std::string_view header, std::string& err) {
  services::fio::RecWriter w;
  // The record holds just the four header characters, so the data runs must be written straight
  // after it.
  w.text(header, 4);
  const int st = services::fio::write_record(unit, w.b);
  if (st != 0) services::krwerr(unit, st, err);
  return !iserr(err);
}

void wrsts(int unit, std::string_view wtype, int numst, std::span<const std::string> stnm, std::span<const int> ssz,
           std::span<const std::string> stlb, const PostSim& ps, std::span<const char> stpostsim, std::string& err) {
  constexpr std::string_view kName = "WRSTS";
  int mmrli = 0, mmrlch = 0;
  if (!model_write_type(wtype, mmrli, mmrlch, err)) return services::peretm(kName, err);
  PostSimKept k;
  if (!examine_postsim(kName, ps, numst, stpostsim, 0, {}, false, k, err)) return;
  std::vector<std::string> names, labels;
  std::vector<int> sizes;
  // The spans start on the caller's arrays and move to the copies only after filtering, which lets
  // one piece of writing code serve both cases. They own nothing, so the vectors above must live
  // until the last write.
  std::span<const std::string> n_out = stnm, l_out = stlb;
  std::span<const int> s_out = ssz;
  int count = numst;
  if (k.filter) {
    names.assign(room(k.sets), std::string(12, ' '));
    labels.assign(room(k.sets), std::string(80, ' '));
    sizes.assign(room(k.sets), 0);
    int c = 0;
    for (int i = 0; i < numst; ++i) {
      if (stpostsim[std::size_t(i)] != 'n') continue;
      // The test keeps the copies within their size, while c goes on counting so that a mismatch
      // shows up in the check after the loop.
      if (c < k.sets) {
        names[std::size_t(c)] = stnm[std::size_t(i)];
        sizes[std::size_t(c)] = ssz[std::size_t(i)];
        labels[std::size_t(c)] = stlb[std::size_t(i)];
      }
      ++c;
    }
    if (c != k.sets) return model_internal(kName, "E-NumOrdSets problem", err);
    n_out = names;
    l_out = labels;
    s_out = sizes;
    count = k.sets;
  }
  if (wtype == "ha") {
    putcv(unit, "STNM", n_out, 12, 1, count, 12, "STNAM(NUMST) - names of the sets", err);
    // The trailing blank makes up four characters. "4b" files use STSZ for the same sizes, and
    // rdsts looks for each name in its own style.
    if (!iserr(err)) putiv(unit, "SSZ ", s_out, 1, count, 1, "SSZ(NUMST) - sizes of the sets", err);
    if (!iserr(err))
      putcv(unit, "STLB", l_out, 80, 1, count, 80, "STLB(NUMST) - labelling information for the sets", err);
  } else {
    // The && chain stops at the first failure, so no data run follows a header that could not be
    // written.
    if (write_4b_header(unit, "STNM", err) && put_4b_texts(unit, n_out, 12, count, mmrlch, err) &&
        write_4b_header(unit, "STSZ", err) && put_4b_ints(unit, s_out, count, mmrli, err) &&
        write_4b_header(unit, "STLB", err))
      put_4b_texts(unit, l_out, 80, count, mmrlch, err);
  }
  if (iserr(err)) return peret(kName);
}

// The four subset lists have one entry per subset, and ssmp holds all the mappings, each beginning
// at the position in ssmpst. Leaving sets out changes the set numbers, and leaving subsets out
// moves the mappings, so in that case the numbers and start positions are worked out afresh and
// not just copied.
void wrssmp(int unit, std::string_view wtype, int numss, std::span<const int> ssltsn, std::span<const int> ssbgsn,
            std::span<const int> ssios, std::span<const int> ssmpst, int numst, std::span<const char> sttp,
            std::span<const int> ssz, int nssmp, std::span<const int> ssmp, const PostSim& ps,
            std::span<const char> stpostsim, std::span<const char> sspostsim, std::string& err) {
  constexpr std::string_view kName = "WRSSMP";
  int mmrli = 0, mmrlch = 0;
  if (!model_write_type(wtype, mmrli, mmrlch, err)) return services::peretm(kName, err);
  PostSimKept k;
  if (!examine_postsim(kName, ps, numst, stpostsim, numss, sspostsim, true, k, err)) return;
  // Set types.
  std::vector<std::string> types(room(k.filter ? k.sets : numst), " ");
  int ntypes = 0;
  for (int i = 0; i < numst; ++i)
    if (!k.filter || stpostsim[std::size_t(i)] == 'n') types[std::size_t(ntypes++)] = std::string(1, sttp[std::size_t(i)]);
  // Subsets, rebuilt when anything is left out.
  std::vector<int> small, big, offs, starts, map;
  std::span<const int> o_small = ssltsn, o_big = ssbgsn, o_offs = ssios, o_starts = ssmpst, o_map = ssmp;
  int nss = numss, nmap = nssmp;
  if (k.filter) {
    // New number of each old set, both counted from 1, with 0 for a set left out: flags n, y, n, n
    // give 1, 0, 2, 3.
    std::vector<int> ord(std::size_t(numst) + 1, 0);  // ordinal numbers of the kept sets
    int next = 0;
    for (int i = 1; i <= numst; ++i) ord[std::size_t(i)] = stpostsim[std::size_t(i - 1)] == 'n' ? ++next : 0;
    auto set_ok = [&](int s) { return s >= 1 && s <= numst; };
    // Must agree with examine_postsim, which also counts a subset without a flag as kept;
    // otherwise the count check below fails.
    auto kept_subset = [&](int j) {
      return std::size_t(j) >= sspostsim.size() || sspostsim[std::size_t(j)] == 'n';
    };
    small.assign(room(k.subsets), 0);
    big.assign(room(k.subsets), 0);
    offs.assign(room(k.subsets), 0);
    starts.assign(room(k.subsets), 0);
    long total = 0;
    int c = 0;
    for (int j = 0; j < numss; ++j) {
      if (!kept_subset(j)) continue;
      const int sl = ssltsn[std::size_t(j)], sb = ssbgsn[std::size_t(j)];
      // Checked before either number is used as an index into ord or ssz.
      if (!set_ok(sl) || !set_ok(sb)) return model_internal(kName, "E-Subset set number out of range", err);
      if (c < k.subsets) {
        small[std::size_t(c)] = ord[std::size_t(sl)];
        big[std::size_t(c)] = ord[std::size_t(sb)];
        offs[std::size_t(c)] = ssios[std::size_t(j)];
      }
      ++c;
      // A mapping has one entry for each element of the small set, so its length is that set's
      // size. It is read with the old set number, since ssz is not renumbered.
      total += ssz[std::size_t(sl - 1)];
    }
    if (c != k.subsets) return model_internal(kName, "E-NumOrdSubsets2 problem", err);
    map.assign(room(int(std::min<long>(total, 1L << 30))), 0);
    int copied = 0;
    c = 0;
    // Second pass, possible now that map has its room: it copies the mappings of the kept subsets
    // one behind the other.
    for (int j = 0; j < numss; ++j) {
      if (!kept_subset(j)) continue;
      const int len = ssz[std::size_t(ssltsn[std::size_t(j)] - 1)];
      const long from = ssmpst[std::size_t(j)];
      // The mapping has to lie inside both the array and its declared length nssmp. A start of 4
      // with 3 entries ends at 6, so nssmp must be at least 6.
      if (len < 0 || from < 1 || from - 1 + len > long(ssmp.size()) || from - 1 + len > nssmp)
        return model_internal(kName, "E-Subset mapping out of range", err);
      // Taken before the copy, so it is the position of the first entry: kept mappings of 3 and 2
      // entries start at 1 and 4, and nmap ends as 5.
      starts[std::size_t(c++)] = copied + 1;
      for (int e = 0; e < len; ++e) map[std::size_t(copied++)] = ssmp[std::size_t(from - 1 + e)];
    }
    o_small = small;
    o_big = big;
    o_offs = offs;
    o_starts = starts;
    o_map = map;
    nss = k.subsets;
    nmap = copied;
  }
  if (wtype == "ha") {
    putcv(unit, "STTP", types, 1, 1, ntypes, 1, "STTP(NUMST) - set types (n=nonintertemporal, i=intertemporal)", err);
    if (!iserr(err)) putiv(unit, "SSLS", o_small, 1, nss, 1, "SSLTSN(NUMSS) - Subsets. Small set numbers", err);
    if (!iserr(err)) putiv(unit, "SSBS", o_big, 1, nss, 1, "SSBGSN(NUMSS) - Subsets. Big set numbers", err);
    if (!iserr(err))
      putiv(unit, "SSIO", o_offs, 1, nss, 1, "SSIOS(NUMSS) - Subsets. Offsets when sets are intertemporal", err);
    if (!iserr(err))
      putiv(unit, "SSMS", o_starts, 1, nss, 1, "SSMPST(NUMSS) - Start position in SSMP of subset mappings", err);
    if (!iserr(err))
      putiv(unit, "SSMP", o_map, 1, nmap, 1, "SSMP(NSSMP) - Values of subset mappings - starts at header SSMS", err);
  } else {
    // All four subset lists follow the single header SSI1 as separate runs, so their order is the
    // only thing that tells them apart. In the "ha" style each has a header of its own.
    if (write_4b_header(unit, "STTP", err) && put_4b_texts(unit, types, 1, ntypes, mmrlch, err) &&
        write_4b_header(unit, "SSI1", err) && put_4b_ints(unit, o_small, nss, mmrli, err) &&
        put_4b_ints(unit, o_big, nss, mmrli, err) && put_4b_ints(unit, o_offs, nss, mmrli, err) &&
        put_4b_ints(unit, o_starts, nss, mmrli, err) && write_4b_header(unit, "SSMP", err))
      put_4b_ints(unit, o_map, nmap, mmrli, err);
  }
  if (iserr(err)) return peret(kName);
}

// found becomes 1 only once names, sizes and labels have all been read. In the "4b" style an
// absent header ends the call with found at 0 and no error, and numst and the arrays may already
// be partly filled.
void rdsts(int unit, int given, std::string_view rtype, std::string_view size_name, int& found, int& numst,
           std::span<std::string> stnm, std::span<int> ssz, std::span<std::string> stlb, std::string& err) {
  constexpr std::string_view kName = "RDSTS";
  const std::string style = model_read_style(unit, given, rtype, err);
  if (iserr(err)) return peret(kName);
  found = 0;
  if (style == "4b") {
    int here = 0, total = 0;
    ps4bfs(unit, "STNM", here, err);
    if (iserr(err)) return peret(kName);
    if (!here) return;
    r1c1bd(unit, stnm, 12, size_name, 1, total, kLead, err);
    if (iserr(err)) return peret(kName);
    // The number of names sets numst, and the sizes and labels read afterwards are compared with
    // it.
    numst = total;
    ps4bfs(unit, "STSZ", here, err);
    if (iserr(err)) return peret(kName);
    if (!here) return;
    r1i1bd(unit, ssz, size_name, 1, total, kLead, err);
    if (!iserr(err)) services::tsteqi(total, numst, "E 1 110", err);
    if (iserr(err)) return peret(kName);
    ps4bfs(unit, "STLB", here, err);
    if (iserr(err)) return peret(kName);
    if (!here) return;
    r1c1bd(unit, stlb, 80, size_name, 1, total, kLead, err);
    if (!iserr(err)) services::tsteqi(total, numst, "E 1 120", err);
    if (iserr(err)) return peret(kName);
    found = 1;
    return;
  }
  if (style != "ha") return model_internal(kName, "E-Unexpected ReadType:" + style, err);
  std::string long_name;
  int len = 0;
  getcvn(unit, "STNM", stnm, 12, 1, numst, len, long_name, err);
  if (iserr(err)) return peret(kName);
  // The stored string length must be the one the caller's table is built for: 12 for names here,
  // 80 for labels below.
  if (len != 12) return model_internal(kName, "E-NCRead/LLST problem", err);
  getimc(unit, "SSZ ", ssz, int(ssz.size()), 1, numst, 1, long_name, err);
  if (iserr(err)) return peret(kName);
  // Labels get their own count, so numst still holds the number of names when the two are
  // compared.
  int n = 0;
  getcvn(unit, "STLB", stlb, 80, 1, n, len, long_name, err);
  if (iserr(err)) return peret(kName);
  if (len != 80) return model_internal(kName, "E-NCRead/LLABEL problem", err);
  services::tsteqi(n, numst, "E 1 120", err);
  if (iserr(err)) return peret(kName);
  found = 1;
}

}  // namespace header_array
