/*
 * Carries out the SUBSET statements: where the elements of a small set lie in a big one. fxniss,
 * fxssc and fxiss each read the statement's record, test whether this pass acts on it, echo it,
 * check the numbers and then store the result. fxniss and fxssc fill a map in the shared store
 * pvinc6.ssmp from ssmpst(q), while fxiss stores a single offset in ssios(q) for a subset that is
 * an unbroken run. fxniss leaves the filling to fxssel (by element names) or fxssen (from a header
 * array). Set sizes, names and map starts must already be in the tables.
 */
#include "engine/subset.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/setrec.h"
#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/message.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace engine {

using services::iserr;
using services::krto1;
using services::krto2;
using services::peret;
using services::peretm;
using services::internal_error;
namespace fio = services::fio;

namespace {

// The record of a SUBSET statement (the kind record first for caller "fx").
bool read_subset(std::string_view caller, int unit, std::vector<unsigned char>& rec, std::string_view name,
                 std::string& err) {
  // An unknown caller is refused before anything is read, so the unit does not move.
  if (caller != "fx" && caller != "pv") {
    internal_error("E-Unexpected CALLER", name, err);
    return false;
  }
  if (caller == "fx" && !read_kind_record(unit, "ss", "E-Expected SS", "E--READ ERROR", name, err)) return false;
  return read_stmt_record(unit, rec, "E--READ ERROR", name, err);
}

bool short_record(int unit, std::string_view name, std::string& err) {
  // The read report sets an error text of its own, so the fixed text has to be put in after it.
  services::krrerr(unit, fio::kShortRecord, err);
  services::seterr(err, "E--READ ERROR");
  peretm(name, err);
  return false;
}

// Whether the statement is carried out in this pass.
bool acts(std::string_view caller, char postsim, bool pvswitch) {
  // A post-simulation statement depends on pass2 alone, whoever calls. Other statements follow the
  // preliminary pass for "fx" and the caller's switch for "pv".
  if (postsim == 'y') return tables::fxpostsim1.pass2;
  return caller == "fx" ? tables::fxprei.prelim : pvswitch;
}

bool set_ok(int s) { return set_in_table(s); }

int size_of(int s) { return set_size(s); }

bool names_ok(int s, std::string_view name, std::string& err) { return set_names_ok(s, name, err); }

bool say_subset(std::string_view small, std::string_view big, std::string_view name, std::string& err) {
  services::krtog('t', 0, "'%t' as a subset of '%t'", "\\x", "\\x", kr::rtrim(small), kr::rtrim(big), "", 0, 0, 0.0f,
                  0.0f, err);
  if (!iserr(err)) return true;
  peret(name);
  return false;
}

// The map of subset q, ns entries from ssmpst(q), within the store's
// capacity; with need_map its start must also be placed inside the store.
bool map_room(int q, int ns, bool need_map, std::string_view store_name, std::string_view name, std::string& err) {
  const tables::pvinc5_t& t = tables::pvinc5;
  if (q < 1 || q > t.ssmpst.size()) {
    internal_error("E-Unexpected N1", name, err);
    return false;
  }
  // Position of the map's last entry, in 64 bits against overflow: a start of 101 and 20 entries
  // end at 120. An empty map skips both tests below.
  const std::int64_t last = std::int64_t(t.ssmpst(q)) + ns - 1;
  if (ns > 0 && last > tables::pvinc6.DSSMP) {
    // The report is given the capacity that would be needed, held to the largest int because last
    // may lie beyond it.
    services::incpar(int(last > INT32_MAX ? INT32_MAX : last), tables::pvinc6.DSSMP, store_name, err);
    peret(name);
    return false;
  }
  if (need_map && ns > 0 && (t.ssmpst(q) < 1 || last > tables::pvinc6.ssmp.size())) {
    internal_error("E-Expect SSMPST(SSNO) > 0", name, err);
    return false;
  }
  return true;
}

std::span<int> map_of(int q, int ns) {
  // An empty subset may have no valid start, so its position is not touched. For other sizes
  // map_room with need_map must have passed first.
  if (ns <= 0) return {};
  return std::span<int>(&tables::pvinc6.ssmp(tables::pvinc5.ssmpst(q)), std::size_t(ns));
}

// The first fields of a SUBSET record by map or by run: the subset, its
// small and big set and the letter of the layout.
char subset_head(fio::RecReader& q, int& ssno, int& small, int& big) {
  // The fields are taken in the order they lie in the record, so a change of order here must match
  // the writer.
  q.text(4);
  ssno = q.i32();
  small = q.i32();
  big = q.i32();
  return q.text(1)[0];
}

void subset_names(fio::RecReader& q, std::string& small_name, std::string& big_name) {
  small_name = q.text(12);
  big_name = q.text(12);
}

}  // namespace

bool subset_map_parse(const std::vector<unsigned char>& bytes, run_files::SubsetMapRecord& r) {
  fio::RecReader q(bytes);
  // The layout letter lands in kind here and in elst in subset_run_parse; the run record has no
  // file number or header.
  r.kind = subset_head(q, r.ssno, r.small, r.big);
  r.fileno = q.i32();
  r.header = q.text(4);
  subset_names(q, r.small_name, r.big_name);
  r.postsim = q.text(1)[0];
  return q.ok();
}

bool subset_run_parse(const std::vector<unsigned char>& bytes, run_files::SubsetRunRecord& r) {
  fio::RecReader q(bytes);
  r.elst = subset_head(q, r.ssno, r.small, r.big);
  subset_names(q, r.small_name, r.big_name);
  r.postsim = q.text(1)[0];
  return q.ok();
}

bool subset_complement_parse(const std::vector<unsigned char>& bytes, run_files::SubsetComplementRecord& r) {
  fio::RecReader q(bytes);
  q.text(4);
  r.big = q.i32();
  r.removed = q.i32();
  // The chain lies between its count and the names, four bytes an entry: a count of 3 needs at
  // least 12 bytes left.
  const int nchain = q.i32();
  // The count is checked against the bytes left before anything is sized by it.
  if (!q.ok() || nchain < 0 || std::size_t(nchain) > q.remaining() / 4) return false;
  r.chain.assign(std::size_t(nchain), 0);
  for (int& c : r.chain) c = q.i32();
  subset_names(q, r.small_name, r.big_name);
  return q.ok();
}

void fxssel(int s, int b, int room, std::span<int> map, std::string& err) {
  const tables::pvinc5_t& t = tables::pvinc5;
  if (!set_ok(s) || !set_ok(b)) return internal_error("E-Unexpected set number", "FXSSEL", err);
  const int ns = size_of(s);
  if (ns > room || std::size_t(ns) > map.size()) return internal_error("E-DIMMAP is too small", "FXSSEL", err);
  // element_index and the loop below read names by position without a test of their own, so both
  // sets are checked first.
  if (!names_ok(s, "FXSSEL", err) || !names_ok(b, "FXSSEL", err)) return;
  const std::unordered_map<std::string, int> in_b = element_index(b);
  for (int k = 1; k <= ns; ++k) {
    const std::string& el = tables::pvinc3.stel(t.elad(s) + k - 1);
    const auto it = in_b.find(fold_key(el));
    if (it != in_b.end()) {
      // The entry is the element's position in b: for s = b, d and b = a, b, c, d the map becomes
      // 2, 4. Case and trailing blanks do not matter, as both sides are folded.
      map[std::size_t(k - 1)] = it->second;
      continue;
    }
    // The first element missing from b ends the work; entries already stored for earlier elements
    // stay in the map.
    const std::string sn(kr::rtrim(t.stnm(s))), bn(kr::rtrim(t.stnm(b)));
    krto1("\\n Must stop because set '%t' is not", sn, 0, err);
    if (!iserr(err)) krto1("  a subset of the set '%t'. This is because", bn, 0, err);
    if (!iserr(err))
      services::krtog('t', 0, "   element '%t' of set '%t' is not", "\\x", "\\x", kr::rtrim(el), sn, "", 0, 0, 0.0f,
                      0.0f, err);
    if (!iserr(err)) krto1("    an element of set '%t'.", bn, 0, err);
    const std::string_view e = kr::rtrim(el);
    // A one-element set whose name begins with "S@" and goes on gets an extra note, because the
    // user did not name it: it stands for a quoted element.
    if (!iserr(err) && ns == 1 && sn.size() > 2 && kr::upper(sn[0]) == 'S' && sn[1] == '@') {
      krto1(" Please note that the set '%t' is probably a set", sn, 0, err);
      if (!iserr(err)) services::krto("\\n  introduced by FENRO to handle the quoted element", err);
      if (!iserr(err))
        services::krtog('t', 0, "\\n  \"%t\" in a statement in your FENRO Input file.\\n%t", "\\x", "\\x", e,
                        "  [See section 4.2.4 of KRD-2.]", "", 0, 0, 0.0f, 0.0f, err);
    }
    if (iserr(err)) return peret("FXSSEL");
    // Set only after the messages went out, so a failure to write them keeps its own error text.
    services::seterr(err, "E-Subset declaration not satisfied");
    return peretm("FXSSEL", err);
  }
}

void fxssen(int lfn, ReadUnit& ru, std::string_view header, int ns, int nb, std::span<int> map, std::string& err) {
  use_file(lfn, ru, err);
  if (iserr(err)) return peret("FXSSEN");
  std::string type, lname;
  int d1 = 0, d2 = 0, found = 0;
  // Only the shape is fetched here. A header that is not found passes both shape tests and is left
  // to getivn.
  header_array::fndarr(ru.unit, header, type, d1, d2, lname, found, err);
  if (iserr(err)) return peret("FXSSEN");
  // The shape is checked before anything is read into the map.
  if (found != 0 && d1 != 1 && d2 != 1) {
    krto1("\\n  At header '%s' expected vector of %i integers but", header, ns, err);
    if (!iserr(err)) krto2("   found a matrix of size %i by %i.", "\\x", "", "", d1, d2, err);
    if (iserr(err)) return peret("FXSSEN");
    services::seterr(err, "E-Matrix found when vector expected");
    return peretm("FXSSEN", err);
  }
  // A row and a column serve equally: for ns 5 both 5 by 1 and 1 by 5 pass. One dimension is 1 by
  // now, so the larger one is the length found.
  if (found != 0 && !((d1 == ns && d2 == 1) || (d2 == ns && d1 == 1))) {
    services::krtog('t', 0, "\\n  At header '%s' expected %i integers but found %i.", "\\x", "\\x", header, "", "", ns,
                    std::max(d1, d2), 0.0f, 0.0f, err);
    if (iserr(err)) return peret("FXSSEN");
    services::seterr(err, "E-Size mismatch");
    return peretm("FXSSEN", err);
  }
  if (std::size_t(ns) > map.size()) return internal_error("E-DIMMAP is too small", "FXSSEN", err);
  int rows = 0, cols = 0;
  header_array::getivn(ru.unit, header, map.subspan(0, std::size_t(ns)), 1, rows, cols, lname, err);
  if (iserr(err)) return peret("FXSSEN");
  // The range test must come before the search for duplicates, which uses the values as indexes.
  for (int k = 0; k < ns; ++k) {
    const int v = map[std::size_t(k)];
    if (v >= 1 && v <= nb) continue;
    krto1("\\n  At header '%s' expected numbers between one and %i", header, nb, err);
    if (!iserr(err)) krto1("\\n    but one is equal to %i.", "", v, err);
    if (iserr(err)) return peret("FXSSEN");
    services::seterr(err, "E-Value out of range");
    return peretm("FXSSEN", err);
  }
  bool increasing = true;
  // Strictly increasing values cannot repeat, so this usual case needs no table. Values in another
  // order are still accepted if they are distinct.
  for (int k = 1; k < ns && increasing; ++k) increasing = map[std::size_t(k)] > map[std::size_t(k - 1)];
  if (increasing) return;
  // The first value (in order) that appears again later.
  std::vector<int> last(std::size_t(nb) + 1, 0);
  // Later places overwrite earlier ones, so last holds the final place of a value. For 4, 2, 4 it
  // gives place 2 for the value 4, and the loop below stops at place 0 because the two differ.
  for (int k = 0; k < ns; ++k) last[std::size_t(map[std::size_t(k)])] = k;
  for (int k = 0; k < ns; ++k) {
    const int v = map[std::size_t(k)];
    if (last[std::size_t(v)] == k) continue;
    krto1("\\n  At header '%s' expected numbers to be distinct,but", header, 0, err);
    if (!iserr(err)) krto1("\\n   found two equal to %i.", "", v, err);
    if (iserr(err)) return peret("FXSSEN");
    services::seterr(err, "E-Values not distinct");
    return peretm("FXSSEN", err);
  }
}

void fxniss(std::string_view caller, int stunit, int q, ReadUnit& ru, bool pvswitch, std::string& err) {
  std::vector<unsigned char> rec;
  if (!read_subset(caller, stunit, rec, "FXNISS", err)) return;
  run_files::SubsetMapRecord r;
  if (!subset_map_parse(rec, r)) return (void)short_record(stunit, "FXNISS", err);
  const int s = r.small, b = r.big;
  const char kind = r.kind;
  // The record was read before this test, so the unit moves past the statement even in a pass that
  // does nothing with it.
  if (!acts(caller, r.postsim, pvswitch)) return;
  if (!say_subset(r.small_name, r.big_name, "FXNISS", err)) return;
  if (r.ssno != q) return internal_error("E-Unexpected N1", "FXNISS", err);
  if (!set_ok(s) || !set_ok(b)) return internal_error("E-Unexpected set number", "FXNISS", err);
  const int ns = size_of(s);
  // Kind 'f' ends after this capacity test and fills no map here, so the start need not be placed
  // yet.
  if (!map_room(q, ns, false, "DSSMP", "FXNISS", err)) return;
  if (kind == 'f') return;
  if (kind != 'e' && kind != 'n') return internal_error("E-Unexpected SSTP", "FXNISS", err);
  // This holds for an empty subset too, which map_room would let through.
  if (tables::fxprei.prelim && tables::pvinc5.ssmpst(q) < 1)
    return internal_error("E-Expect SSMPST(SSNO) > 0", "FXNISS", err);
  if (!map_room(q, ns, true, "DSSMP", "FXNISS", err)) return;
  if (kind == 'e')
    fxssel(s, b, ns, map_of(q, ns), err);
  else
    fxssen(r.fileno, ru, r.header, ns, size_of(b), map_of(q, ns), err);
  if (iserr(err)) return peret("FXNISS");
}

void fxssc(std::string_view caller, int stunit, bool pvswitch, int q, int s, std::string_view store_name,
           std::string& err) {
  std::vector<unsigned char> rec;
  if (!read_subset(caller, stunit, rec, "FXSSC", err)) return;
  run_files::SubsetComplementRecord r;
  if (!subset_complement_parse(rec, r)) return (void)short_record(stunit, "FXSSC", err);
  const int b = r.big, tset = r.removed;
  const std::vector<int>& chain = r.chain;
  // The record carries no post-simulation letter, so the statement is treated as an ordinary one.
  if (!acts(caller, 'n', pvswitch)) return;
  if (!say_subset(r.small_name, r.big_name, "FXSSC", err)) return;
  if (!set_ok(s) || !set_ok(b) || !set_ok(tset)) return internal_error("E-Unexpected set number", "FXSSC", err);
  const int ns = size_of(s), nbig = size_of(b), nt = size_of(tset);
  if (!map_room(q, ns, true, store_name, "FXSSC", err)) return;
  const tables::pvinc5_t& t = tables::pvinc5;
  const kr::Vec1<int>& m = tables::pvinc6.ssmp;
  // Which elements of B are taken by T, each element of T mapped up the chain.
  std::vector<char> taken(std::size_t(nbig) + 1, 0);
  // Each link of the chain turns a position in one set into a position in the next larger one.
  // With a single link whose map starts at 11, element 3 of the removed set reads entry 13; if
  // that holds 7, element 7 of the big set is taken. With no links the position is k itself.
  for (int k = 1; k <= nt; ++k) {
    std::int64_t pos = k;
    for (int c : chain) {
      if (c < 1 || c > t.ssmpst.size()) return internal_error("E-Unexpected subset number", "FXSSC", err);
      const std::int64_t at = std::int64_t(t.ssmpst(c)) + pos - 1;
      if (at < 1 || at > m.size()) return internal_error("E-Unexpected SSMPST", "FXSSC", err);
      pos = m(at);
    }
    // The position comes from stored maps or from k, so it is tested before it serves as an index
    // into taken.
    if (pos < 1 || pos > nbig) return internal_error("E-Unexpected subset map entry", "FXSSC", err);
    taken[std::size_t(pos)] = 1;
  }
  // Counted before anything is stored, so that nothing is written beyond
  // the set's own entries.
  int count = 0;
  for (int i = 1; i <= nbig; ++i) count += taken[std::size_t(i)] ? 0 : 1;
  services::tsteqi(count, ns, "E 1 100", err);
  if (iserr(err)) return peretm("FXSSC", err);
  // The chain's maps lie in the same store and have all been read by now. The entries come out in
  // increasing order: a big set of 5 with 2 and 4 taken gives 1, 3, 5.
  std::span<int> map = map_of(q, ns);
  std::size_t out = 0;
  for (int i = 1; i <= nbig; ++i)
    if (!taken[std::size_t(i)]) map[out++] = i;
}

void fxiss(std::string_view caller, int stunit, int q, bool pvswitch, std::string& err) {
  std::vector<unsigned char> rec;
  if (!read_subset(caller, stunit, rec, "FXISS", err)) return;
  run_files::SubsetRunRecord r;
  if (!subset_run_parse(rec, r)) return (void)short_record(stunit, "FXISS", err);
  const int s = r.small, b = r.big;
  const char elst = r.elst;
  if (!acts(caller, r.postsim, pvswitch)) return;
  if (!say_subset(r.small_name, r.big_name, "FXISS", err)) return;
  tables::pvinc5_t& t = tables::pvinc5;
  if (r.ssno != q || q < 1 || q > t.ssios.size()) return internal_error("E-N1 unexpected value", "FXISS", err);
  if (!set_ok(s) || !set_ok(b)) return internal_error("E-Unexpected set number", "FXISS", err);
  std::int64_t offset = 0;
  if (elst == 'i') {
    // The offset is what must be added to a position in s to get the position in b. Here it is the
    // difference of the STIST entries: 5 and 2 give 3, and a negative result is refused below.
    offset = std::int64_t(t.stist(s)) - t.stist(b);
  } else if (elst == 'f' || elst == '=') {
    // Just the first name of s is looked up; the elements after it are taken to follow in b and
    // are not compared.
    if (!names_ok(s, "FXISS", err) || !names_ok(b, "FXISS", err)) return;
    const std::unordered_map<std::string, int> in_b = element_index(b);
    // The size is tested first because an empty set has no first name; it ends in the same error
    // as a name not found.
    const auto it = size_of(s) > 0 ? in_b.find(fold_key(tables::pvinc3.stel(t.elad(s)))) : in_b.end();
    if (it == in_b.end()) return internal_error("E-Element not found", "FXISS", err);
    offset = it->second - 1;
  } else {
    return internal_error("E-Unexpected ELST:" + std::string(1, elst), "FXISS", err);
  }
  const char* which = nullptr;
  // With 3 elements in s and 5 in b, offset 2 still fits (3 + 2 = 5) and offset 3 puts the last
  // element outside.
  if (offset < 0)
    which = "\\n The first element of '%t' is not in '%t'.";
  else if (size_of(s) + offset > size_of(b))
    which = "\\n The last element of '%t' is not in '%t'.";
  if (which != nullptr) {
    services::krtog('t', 0, which, "\\x", "\\x", kr::rtrim(t.stnm(s)), kr::rtrim(t.stnm(b)), "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return peret("FXISS");
    services::seterr(err, "E-Not a subset");
    return peretm("FXISS", err);
  }
  // The tests above leave the offset between 0 and the size of b, so the cast to int loses
  // nothing.
  t.ssios(q) = int(offset);
}

}  // namespace engine
