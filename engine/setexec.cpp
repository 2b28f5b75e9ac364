/*
 * Carries out one SET statement: it reads the statement's records, works out the set's size, gives
 * the set a place in the element store, fills in the element names and checks the result. The work
 * is spread over helpers that share one Work value and return false once an error has been written
 * to err. The size has to be known before place_elements can make room, and the room has to exist
 * before build_elements writes names. Results live in shared tables: ssz, szub, elad and stist
 * describe each set, while one array, stel, holds the names of all sets end to end in set-number
 * order, with TPSTEL as the last place in use. Sets made from other sets read the entries of those
 * sets, so their operands must have been formed first.
 */
#include "engine/setexec.h"

#include <climits>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/elcheck.h"
#include "engine/setrec.h"
#include "engine/storage.h"
#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/stop_signals.h"
#include "services/strings.h"
#include "tables/fxincp.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace engine {

using services::iserr;
using services::krto1;
using services::krto2;
using services::peret;
using services::peretm;
using services::internal_error;

namespace {

constexpr const char* kName = "FXST";

// One statement's working values.
struct Work {
  // "fx" or "pv", which decides where coefficient values come from. It is a view of the argument
  // of fxst and owns no text.
  std::string_view caller;
  SetRecord r;
  int n = 0;                  // the set number
  // Kept in 64 bits so that sums and products can be compared with INT_MAX before they are
  // narrowed.
  std::int64_t size = 0;      // the set's size
  // size_from_names fills both lists and build_elements uses them later. They hold positions
  // within a set, not store addresses, because place_elements may move the sets in between.
  std::vector<int> pick;      // positions of the elements chosen by a union, intersection or complement
  std::vector<int> pick2;     // union: positions in the second set of the elements added
};

// The failure helpers return false so that a caller can report and leave in one return statement.
bool fail_internal(std::string_view text, std::string& err) {
  internal_error(text, kName, err);
  return false;
}

// An error text already in err is kept, so a failure while a message was being written is not
// replaced by the general text.
bool user_fail(std::string_view text, std::string& err) {
  if (!iserr(err)) services::seterr(err, text);
  peretm(kName, err);
  return false;
}

// Used after a call that leaves its error in err: adds this routine's traceback line and gives
// false.
bool passed_on(std::string& err) {
  if (!iserr(err)) return true;
  peret(kName);
  return false;
}

bool set_ok(int s) { return set_in_table(s); }

bool names_ok(int s, std::string& err) { return set_names_ok(s, kName, err); }

// k counts from 1 within the set: with elad 41, k = 3 is place 43. There is no range test here, so
// callers check the set first. The reference points into the store, whose entries change when
// place_elements moves sets.
const std::string& el(int s, int k) { return tables::pvinc3.stel(tables::pvinc5.elad(s) + k - 1); }

// The value of an integer coefficient that fixes a size or an element
// number: slot 1, 2 or 3 of the integer store ("fx"), or the coefficient's
// own position in the interpreter's stores ("pv").
bool coef_value(const Work& w, int csno, int slot, std::string_view what, int& value, std::string& err) {
  const tables::pvinc4_t& s4 = tables::pvinc4;
  // The slots are those filled by fetch_coefficients: 1 for the size, 2 for the first number, 3
  // for the last.
  if (w.caller == "fx") {
    if (slot > s4.icmem.size()) return fail_internal("E-Unexpected ICMEM size", err);
    value = s4.icmem(slot);
    return true;
  }
  const tables::pvinc1_t& t = tables::pvinc1;
  const std::string bad = "E-Unexpected CSWKST(" + std::string(what) + ")";
  if (csno < 1 || csno > t.cspos.size() || csno > t.cspostsim.size()) return fail_internal(bad, err);
  const int pos = t.cspos(csno);
  // A post-simulation coefficient has its position in a store of its own, so the same number read
  // from the other store would give an unrelated value.
  const bool ps = t.cspostsim(csno) != 'n';
  const kr::Vec1<int>& store = ps ? tables::psimmod2.icmemps : s4.icmem;
  if (pos < 1 || pos > store.size()) return fail_internal(bad, err);
  value = store(pos);
  return true;
}

// Grows the element store to hold position last.
bool store_to(std::int64_t last, std::string& err) {
  // Tested before the cast, since a larger value would wrap to a wrong or negative size.
  if (last > INT_MAX) return user_fail("E-Too many set elements", err);
  tables::fxincp(int(last), tables::pvinc3.MMEL, "MMEL", err);
  return passed_on(err);
}

// Writes a name at a position of the element store, checked against its capacity.
bool put(std::int64_t pos, const std::string& name, std::string_view code, std::string& err) {
  // Does not grow the store: store_to must have made room first. A place beyond MMEL ends the
  // statement before anything is written.
  services::tstlei(int(pos), tables::pvinc3.MMEL, code, err);
  if (iserr(err)) {
    services::krpger(0);
    peretm(kName, err);
    return false;
  }
  tables::pvinc3.stel(pos) = kr::pad(name, 12);
  return true;
}

// The records and their consistency.
bool read_statement(Work& w, int stunit, int& setno, std::string& err) {
  if (w.caller == "fx") {
    int szcn = 0, iscn = 0, iecn = 0;
    fxrsti("fx", stunit, setno, szcn, iscn, iecn, err);
    if (!passed_on(err)) return false;
  }
  read_set_kind(w.caller, stunit, kName, err);
  if (iserr(err)) return false;
  read_set_record(stunit, w.r, kName, err);
  if (iserr(err)) return false;
  const SetRecord& r = w.r;
  // Set operations and conditions need type 'n'. Another type may only be plain, with no operation
  // and no condition, or made by equality.
  if (!(r.type == 'n' || (r.setcnd == ' ' && !r.iscomp) || r.setcnd == '='))
    return fail_internal("E-Unexpected ISCOMP/SETCND,TYPE", err);
  // For "fx" the number from fxrsti must agree with the one in the record; for "pv" the record is
  // the source and setno is set from it.
  if (w.caller == "fx") {
    if (r.setno != setno) return fail_internal("E-Unexpected N1", err);
  } else {
    setno = r.setno;
  }
  if (!set_ok(r.setno)) return fail_internal("E-Unexpected N1", err);
  w.n = r.setno;
  return true;
}

// The integer coefficients the size or the element numbers depend on.
bool fetch_coefficients(const Work& w, std::string& err) {
  const SetRecord& r = w.r;
  // An ordinary set takes its coefficients in the preliminary pass and a post-simulation set in
  // pass 2. Elsewhere nothing is fetched and the slots keep what they held.
  const bool act = r.postsim == 'n' ? tables::fxprei.prelim : tables::fxpostsim1.pass2;
  if (w.caller != "fx" || !act) return true;
  tables::allicm('?', 3, err);
  if (!passed_on(err)) return false;
  // The order fixes the slot numbers that coef_value is called with. A number of 0 or less means
  // the statement uses no such coefficient, and its slot is passed over.
  const int nums[3] = {r.szcn, r.iscn, r.iecn};
  tables::pvinc4_t& s4 = tables::pvinc4;
  for (int slot = 1; slot <= 3; ++slot) {
    if (nums[slot - 1] <= 0) continue;
    ssctri(tables::pvinc5.NUMST, tables::pvinc5.ssz, nums[slot - 1], std::span<float>(),
           std::span<int>(&s4.icmem(slot), std::size_t(s4.icmem.size() - slot + 1)), err);
    if (!passed_on(err)) return false;
  }
  return true;
}

bool product_size(std::int64_t a, std::int64_t b, std::int64_t& size, std::string& err) {
  // The product of two int sizes always fits in 64 bits: 100000 by 50000 gives 5000000000, which
  // is above INT_MAX and is refused instead of wrapping.
  size = a * b;
  if (size > INT_MAX) return user_fail("E-Too many set elements", err);
  return true;
}

// The condition set: the slot of SET2 in the subset map holds 1 for each
// member of SET1; it becomes the list of member positions.
bool condition_size(Work& w, std::string& err) {
  const SetRecord& r = w.r;
  tables::pvinc5_t& t = tables::pvinc5;
  if (!set_ok(r.set1) || r.set2 < 1 || r.set2 > t.ssmpst.size()) return fail_internal("E-Unexpected SET1/SET2", err);
  const int big = t.ssz(r.set1) < 0 ? 0 : t.ssz(r.set1);
  const int slot = t.ssmpst(r.set2);
  kr::Vec1<int>& m = tables::pvinc6.ssmp;
  // The map needs one entry for each member of SET1, all inside the store. An empty SET1 needs no
  // map, so its slot is not tested.
  if (big > 0 && (slot < 1 || std::int64_t(slot) + big - 1 > m.size()))
    return fail_internal("E-Unexpected SSMPST", err);
  int count = 0;
  // The list is built over the marks themselves: 1 0 1 1 0 becomes 1 3 4 0 0 with a count of 3.
  // The write place never passes the read place, so no unread mark is lost. The marks are gone
  // afterwards; a second run over 1 3 4 0 0 would count just one member.
  for (int k = 0; k < big; ++k) {
    if (m(slot + k) == 1) m(slot + count++) = k + 1;
  }
  // The leftover marks must go, because build_elements takes each positive entry as a member.
  for (int k = count; k < big; ++k) m(slot + k) = 0;
  w.size = count;
  const bool pass = tables::fxprei.prelim || tables::fxpostsim1.pass2;
  // place_map starts the next map after tpssmp, so the counter moves on by the real count when pgd
  // is set in a forming pass, and by the set's maximum otherwise.
  tables::fxtpsi.tpssmp += (pass && tables::fxtpsi.pgd) ? count : r.szub0;
  return true;
}

bool intertemporal_range(const Work& w, std::int64_t& first, std::int64_t& last, std::string& err) {
  const SetRecord& r = w.r;
  // Each end is a constant plus an optional coefficient: constants 0 and -1 with a last
  // coefficient of 10 give 0 to 9.
  first = r.isin;
  last = r.iein;
  int v = 0;
  if (r.iscn > 0) {
    if (!coef_value(w, r.iscn, 2, "ISCN", v, err)) return false;
    first += v;
  }
  if (r.iecn > 0) {
    if (!coef_value(w, r.iecn, 3, "IECN", v, err)) return false;
    last += v;
  }
  return true;
}

// The size by the set operation, the type and the size status.
bool size_by_kind(Work& w, std::string& err) {
  const SetRecord& r = w.r;
  const tables::pvinc5_t& t = tables::pvinc5;
  switch (r.setcnd) {
    case 'c':
      if (!set_ok(r.set1) || !set_ok(r.set2)) return fail_internal("E-Unexpected SET1/SET2", err);
      // Right only if SET2 lies wholly inside SET1. That is not tested here; build_elements
      // compares this size with the number of elements left.
      w.size = std::int64_t(t.ssz(r.set1)) - t.ssz(r.set2);
      return true;
    case 'r':
      if (!set_ok(r.isin)) return fail_internal("E-Unexpected ISIN", err);
      w.size = t.ssz(r.isin);
      return true;
    case 'p':
      if (!set_ok(r.set1) || !set_ok(r.set2)) return fail_internal("E-Unexpected SET1/SET2", err);
      return product_size(t.ssz(r.set2), t.ssz(r.set1), w.size, err);
    // These sizes depend on the names or the type of the operands and are left to size_from_names.
    case 'u':
    case 'i':
    case '=':
      return true;
    default:
      break;
  }
  if (r.iscomp) return condition_size(w, err);
  if (r.type == 'n' && r.szst == 'f') {
    w.size = r.szub0;
  } else if (r.type == 'n' && r.szst == 'c') {
    if (r.szcn < 1) return fail_internal("E-Unexpected SZCN", err);
    int v = 0;
    if (!coef_value(w, r.szcn, 1, "SZCN", v, err)) return false;
    w.size = v;
  } else if (r.type == 'i' && r.elst == 'f') {
    w.size = r.szub0;
  } else if (r.type == 'i' && r.elst == 'i') {
    std::int64_t first = 0, last = 0;
    if (!intertemporal_range(w, first, last, err)) return false;
    // A last number below the first gives an empty set: 5 to 3 comes to -1 and is taken as 0.
    w.size = last - first + 1 < 0 ? 0 : last - first + 1;
    if (w.size > INT_MAX) return user_fail("E-Too many set elements", err);
    if (r.szst == 'f' && w.size != r.szub0) return fail_internal("E-Size and Max size expected equal", err);
  } else if (r.type == 'n' && r.szst == 'e' && r.elst == 'r') {
    // decided when the header is found
  } else {
    return fail_internal("E-Unexpected TYPE, SZST and/or ELST", err);
  }
  return true;
}

bool too_many_names(const SetRecord& r, std::int64_t found, std::string& err) {
  krto2("\\n  At header '%s' expected at most %i", " names but found %i.", r.elhd, "", r.szub0,
        int(found > INT_MAX ? INT_MAX : found), err);
  return user_fail("E-Too many names", err);
}

// The header of the element names, on the logical file it lies on.
bool find_names(Work& w, ReadUnit& rf, std::int64_t& count, std::string& err) {
  const SetRecord& r = w.r;
  if (r.elfn < 1 || r.elfn > tables::pvinc5.MMNFL) return fail_internal("E-Unexpected ELFN", err);
  // Makes rf stand for the file that has the header; rf.unit is used for the count here and again
  // by names_fit and read_names.
  use_file(r.elfn, rf, err);
  if (!passed_on(err)) return false;
  header_array::hahmd1(rf.unit, r.elhd, count, err);
  if (!passed_on(err)) return false;
  // With szst 'e' the header decides the size. Otherwise the size is already set and count is
  // handed back for names_fit to compare.
  if (r.szst == 'e') {
    if (count > r.szub0 && !tables::fxtpei.pgd) return too_many_names(r, count, err);
    if (count > INT_MAX) return user_fail("E-Too many names", err);
    w.size = count;
  }
  return true;
}

// Sizes that come from comparing element names.
bool size_from_names(Work& w, std::string& err) {
  const SetRecord& r = w.r;
  tables::pvinc5_t& t = tables::pvinc5;
  if (r.setcnd != 'u' && r.setcnd != 'i' && r.setcnd != '=') return true;
  if (!names_ok(r.set1, err)) return false;
  const int n1 = t.ssz(r.set1) < 0 ? 0 : t.ssz(r.set1);
  // Only the size is taken here. A change between intertemporal and ordinary is reported, and
  // build_elements later alters the names if it must.
  if (r.setcnd == '=') {
    w.size = t.ssz(r.set1);
    const char to = t.sttp(w.n), from = t.sttp(r.set1);
    if (to == from) return true;
    if (to == 'i' && from == 'n') {
      services::krto("  [Converting non-intertemporal set to intertemporal]", err);
    } else if (to == 'n' && from == 'i') {
      services::krto("  [Converting intertemporal set to non-intertemporal]", err);
    } else {
      return fail_internal("E-Unexpected STTP combination in Set Equality case", err);
    }
    return passed_on(err);
  }
  if (!names_ok(r.set2, err)) return false;
  const int n2 = t.ssz(r.set2) < 0 ? 0 : t.ssz(r.set2);
  if (r.setcnd == 'u') {
    // The union is the whole first set followed by the members of the second that it lacks: a, b,
    // c with b, d gives pick2 = 2 and a size of 3 + 1 = 4. Names are compared through fold_key, so
    // a lookup with a raw name could miss.
    const std::unordered_map<std::string, int> in1 = element_index(r.set1);
    for (int k = 1; k <= n2; ++k) {
      if (!in1.contains(fold_key(el(r.set2, k)))) {
        w.pick2.push_back(k);
        continue;
      }
      // An iscn of -112 makes a shared element an error; with another value the duplicate is
      // simply left out.
      if (r.iscn != -112) continue;
      services::krtog('t', 0, "\\n \\%\\% Union is not disjoint since element \"%t\"",
                      "\\n   is in both of the sets whose union is %t.", "\\x", kr::rtrim(el(r.set2, k)),
                      "being formed", "", 0, 0, 0.0f, 0.0f, err);
      return user_fail("E-Sets not disjoint", err);
    }
    w.size = std::int64_t(n1) + std::int64_t(w.pick2.size());
    if (w.size > INT_MAX) return user_fail("E-Too many set elements", err);
    return true;
  }
  // The first set is walked, so the intersection keeps its order: a, b, c with c, a gives
  // positions 1 and 3.
  const std::unordered_map<std::string, int> in2 = element_index(r.set2);
  for (int k = 1; k <= n1; ++k)
    if (in2.contains(fold_key(el(r.set1, k)))) w.pick.push_back(k);
  w.size = std::int64_t(w.pick.size());
  return true;
}

// The set's place in the element store, before every later set that
// already has elements; those are moved up to make room.
bool place_elements(Work& w, std::string& err) {
  tables::pvinc5_t& t = tables::pvinc5;
  tables::pvinc3_t& s3 = tables::pvinc3;
  if (w.size < 0) return fail_internal("E-SSZ(SETNO) problem", err);
  const int n = w.n, size = int(w.size);
  const std::int64_t used = std::int64_t(tables::pvinc3.TPSTEL) + size;
  if (used > INT_MAX) return user_fail("E-Too many set elements", err);
  // The place after the last one in use is right when no later set has elements. TPSTEL and the
  // store grow by the full size first, so that the moves below have room.
  t.elad(n) = tables::pvinc3.TPSTEL + 1;
  tables::pvinc3.TPSTEL = int(used);
  if (!store_to(used, err)) return false;
  int later = 0;
  for (int s = n + 1; s <= t.NUMST; ++s)
    if (t.elad(s) > 0) {
      later = s;
      break;
    }
  // An empty set moves nothing but still takes the address of the next placed set, which keeps the
  // run of addresses that final_checks follows.
  if (later == 0 || size == 0) {
    if (later != 0) t.elad(n) = t.elad(later);
    return true;
  }
  // Saved before the loop changes it: the new set goes where this one starts now.
  const int newad = t.elad(later);
  // Goes from the highest set down, and within a set from its last name down, because old and new
  // places overlap and the other order would overwrite names not yet moved. With set 3 at 11 to 15
  // and set 4 at 16 to 17, a new set 2 of size 3 sends set 4 to 19 and set 3 to 14, and itself
  // starts at 11.
  for (int s = t.NUMST; s > n; --s) {
    if (t.elad(s) <= 0) continue;
    const std::int64_t top = std::int64_t(t.elad(s)) + t.szub(s) - 1 + size;
    if (t.szub(s) > 0 && top > s3.stel.size()) return fail_internal("E-Unexpected ELAD", err);
    for (int k = t.szub(s); k >= 1; --k) s3.stel(t.elad(s) + k - 1 + size) = s3.stel(t.elad(s) + k - 1);
    t.elad(s) += size;
  }
  t.elad(n) = newad;
  return true;
}

// The names of an intertemporal set: stem[number] or, when that does not
// fit in 12 characters, stem and number.
bool intertemporal_names(Work& w, std::string& err) {
  const SetRecord& r = w.r;
  tables::pvinc5_t& t = tables::pvinc5;
  std::int64_t first = 0, last = 0;
  if (!intertemporal_range(w, first, last, err)) return false;
  t.stist(w.n) = int(first);
  std::int64_t count = w.size;
  // Names stop at the maximum size unless pgd is set; final_checks then reports the excess from
  // w.size, which is not cut.
  if (!tables::fxtpei.pgd && count > r.szub0) count = r.szub0;
  if (count <= 0) return true;
  const std::string stem(r.istem.substr(0, std::size_t(services::fbsll(r.istem))));
  // Digits and sign are longest at one end of the range, so these two numbers give the widest: -10
  // to 5 gives 3.
  const std::size_t width =
      std::max(services::itoc(first).size(), services::itoc(first + count - 1).size());
  bool brackets = true;
  // One form serves the whole set. A stem of 6 characters with numbers 4 wide needs 6 + 4 + 2 = 12
  // and keeps its brackets; at 5 wide it needs 13, so the brackets go and 11 characters remain.
  if (stem.size() + width + 2 > 12) {
    brackets = false;
    if (stem.size() + width > 12) return fail_internal("E-ISTEM too long", err);
  }
  const int ad = t.elad(w.n);
  for (std::int64_t k = 0; k < count; ++k) {
    const std::string num = services::itoc(first + k);
    const std::string name = brackets ? stem + "[" + num + "]" : stem + num;
    if (!put(ad + k, name, "E 1 101", err)) return false;
  }
  return true;
}

// The count of names on the header, checked before the set is given room:
// against the set's maximum and size, and against what the rest of the
// file can hold. A count the file cannot back is damaged and sizes
// nothing: the reader reads the names that are there and reports it.
bool names_fit(const Work& w, ReadUnit& rf, std::int64_t count, std::string& err) {
  const SetRecord& r = w.r;
  if (count > r.szub0 && !tables::fxtpei.pgd) return too_many_names(r, count, err);
  if (r.szst != 'e' && count != w.size) {
    krto2("\\n  At header '%s' expected %i", " names but found %i.", r.elhd, "", int(w.size), int(count), err);
    return user_fail("E-Unexpected number of names", err);
  }
  const std::int64_t backed = header_array::strings_backed(rf.unit, r.elhd, count, err);
  if (!passed_on(err)) return false;
  if (count <= backed) return true;
  // The read has no destination and serves to let the reader give its own error. If it gives none,
  // the internal error below still ends the statement.
  int nread = 0, len = 0;
  std::string lname;
  header_array::getcvn(rf.unit, r.elhd, {}, 12, 1, nread, len, lname, err);
  if (!passed_on(err)) return false;
  return fail_internal("E-Names not backed by the file", err);
}

// Names read from the header (their count checked by names_fit), so that
// nothing is written beyond the set's places.
bool read_names(Work& w, ReadUnit& rf, std::int64_t count, bool strict, std::string& err) {
  const SetRecord& r = w.r;
  tables::pvinc5_t& t = tables::pvinc5;
  const int ad = t.elad(w.n);
  if (!store_to(std::int64_t(ad) + count - 1, err)) return false;
  int nread = 0, len = 0;
  std::string lname;
  kr::Vec1<std::string>& stel = tables::pvinc3.stel;
  // The whole store is passed with ad as the starting place, so names land directly in the set's
  // own places.
  header_array::getcvn(rf.unit, r.elhd, std::span<std::string>(stel.data(), std::size_t(stel.size())), 12, ad, nread,
                       len, lname, err);
  if (!passed_on(err)) return false;
  services::tsteqi(nread, int(count), "E 1 642", err);
  if (iserr(err)) {
    peretm(kName, err);
    return false;
  }
  // Padding to 12 comes before fxcsen, so that it gets names of the same width as those written by
  // put.
  for (int k = 0; k < nread; ++k) {
    // A long set gives way to a stop asked for from outside.
    if (services::stop_due(k + 1, kName, err)) return false;
    stel(ad + k) = kr::pad(stel(ad + k), 12);
  }
  fxcsen(ad, nread, strict, err);
  if (iserr(err)) {
    peretm(kName, err);
    return false;
  }
  return true;
}

// Copies chosen elements of a set in order; the count must be the size.
bool copy_chosen(Work& w, int from, const std::vector<int>& picks, std::int64_t start, std::string_view code,
                 std::string& err) {
  std::int64_t pos = start;
  for (int k : picks)
    if (!put(pos++, el(from, k), code, err)) return false;
  (void)w;
  return true;
}

bool product_names(Work& w, std::string& err) {
  const SetRecord& r = w.r;
  tables::pvinc5_t& t = tables::pvinc5;
  if (!names_ok(r.set1, err) || !names_ok(r.set2, err)) return false;
  int distinct = 1, i1 = 0, j1 = 0;
  std::string e1, e2;
  fxelpr(0, tables::pvinc3.stel, t.stnm(r.set1), t.stnm(r.set2), t.elad(r.set1), t.elad(r.set2), t.elad(w.n),
         t.ssz(r.set1), t.ssz(r.set2), distinct, e1, e2, i1, j1, err);
  // fxelpr writes the names itself. If distinct comes back other than 1, e1, e2, i1 and j1 tell
  // which pair of elements caused it.
  if (!passed_on(err)) return false;
  if (distinct == 1) return true;
  services::krto(" Unable to allocate names for elements of Set product.", err);
  if (!iserr(err))
    krto2("\\n [Problem occurs with element \"%t\" (number %i) of first", "\\x", kr::rtrim(e1), "", i1, 0, err);
  if (!iserr(err))
    krto2("\\n   set, and element \"%t\" (number %i) of second set.]", "\\x", kr::rtrim(e2), "", j1, 0, err);
  return user_fail("E-Product not set up", err);
}

bool ranked_names(Work& w, std::string& err) {
  const SetRecord& r = w.r;
  tables::pvinc5_t& t = tables::pvinc5;
  if (!names_ok(r.isin, err)) return false;
  const int n = t.ssz(r.isin) < 0 ? 0 : t.ssz(r.isin);
  if (r.iein == 0) return fail_internal("E-Unexpected IEIN value for ranked set", err);
  const std::string stem(kr::rtrim(r.istem));
  if (stem != "d" && stem != "u") return fail_internal("E-Unexpected ISTEM value for Set Ranked:" + stem, err);
  kr::Vec1<float> values(std::size_t(n > 0 ? n : 1), 0.0f);
  // The sign of iein tells the source of the ranking values: -7 means variable 7, read from the
  // simulation results, and 7 means coefficient 7. The coefficient is fetched into rcmem for "fx"
  // and read at its own position for "pv".
  if (r.iein < 0) {
    const int vc = -r.iein;
    const tables::pvinc1_t& t1 = tables::pvinc1;
    if (vc > t1.vcwkst.size()) return fail_internal("E-Unexpected VCWKST", err);
    const int pos = t1.vcwkst(vc);
    const kr::Vec1<float>& sim = tables::simres0.simres;
    if (n > 0 && (pos < 1 || std::int64_t(pos) + n - 1 > sim.size())) return fail_internal("E-Unexpected VCWKST", err);
    for (int k = 1; k <= n; ++k) values(k) = sim(pos + k - 1);
  } else if (w.caller == "fx") {
    tables::allrcm('?', n > 1 ? n : 1, err);
    if (!passed_on(err)) return false;
    tables::pvinc4_t& s4 = tables::pvinc4;
    ssctri(t.NUMST, t.ssz, r.iein, std::span<float>(s4.rcmem.data(), std::size_t(s4.rcmem.size())),
           std::span<int>(), err);
    if (!passed_on(err)) return false;
    for (int k = 1; k <= n; ++k) values(k) = s4.rcmem(k);
  } else {
    const bool pre = tables::fxprei.prelim, ps2 = tables::fxpostsim1.pass2;
    // In other passes neither store is taken as the source, so the names are left alone and this
    // is no error.
    if (!pre && !ps2) return true;
    const tables::pvinc1_t& t1 = tables::pvinc1;
    if (r.iein > t1.cspos.size()) return fail_internal("E-Unexpected CSPOS", err);
    const int pos = t1.cspos(r.iein);
    const kr::Vec1<float>& store = pre ? tables::pvinc4.rcmem : tables::psimmod2.rcmemps;
    if (n > 0 && (pos < 1 || std::int64_t(pos) + n - 1 > store.size())) return fail_internal("E-Unexpected CSPOS", err);
    for (int k = 1; k <= n; ++k) values(k) = store(pos + k - 1);
  }
  // The values are in the order of the source set. The stem gives the direction flag, 1 for "d"
  // and 0 for "u".
  fxstrnk(n, stem == "d" ? 1 : 0, t.elad(r.isin), t.elad(w.n), tables::pvinc3.stel, values, err);
  return passed_on(err);
}

// The element names by the way they are obtained.
bool build_elements(Work& w, ReadUnit& rf, std::int64_t count, bool strict, std::string& err) {
  const SetRecord& r = w.r;
  tables::pvinc5_t& t = tables::pvinc5;
  const int ad = t.elad(w.n);
  // Names read from a header are the exception because read_names makes its own room from the
  // count on the file.
  if (r.elst != 'r' && !store_to(std::int64_t(ad) + w.size - 1, err)) return false;
  switch (r.elst) {
    case 'i':
      return r.type == 'i' ? intertemporal_names(w, err) : true;
    case 'r':
      return r.type == 'n' ? read_names(w, rf, count, strict, err) : true;
    case 'C': {
      if (r.setcnd != 'c') return fail_internal("E-Expect ISCOMP true", err);
      if (!names_ok(r.set1, err) || !names_ok(r.set2, err)) return false;
      const std::unordered_map<std::string, int> in2 = element_index(r.set2);
      std::vector<int> picks;
      for (int k = 1; k <= t.ssz(r.set1); ++k)
        if (!in2.contains(fold_key(el(r.set1, k)))) picks.push_back(k);
      // This is where a SET2 not inside SET1 shows up: a, b, c, d less b, x leaves 3 elements
      // while the size was set to 4 - 2 = 2.
      services::tsteqi(int(picks.size()), int(w.size), "E 1 240", err);
      if (iserr(err)) {
        peretm(kName, err);
        return false;
      }
      return copy_chosen(w, r.set1, picks, ad, "E 1 102", err);
    }
    case 'U': {
      std::vector<int> all;
      for (int k = 1; k <= t.ssz(r.set1); ++k) all.push_back(k);
      services::tsteqi(int(all.size() + w.pick2.size()), int(w.size), "E 1 340", err);
      if (iserr(err)) {
        peretm(kName, err);
        return false;
      }
      // The first set goes in whole and pick2 follows straight after it, in the order on which the
      // size was based.
      if (!copy_chosen(w, r.set1, all, ad, "E 1 103", err)) return false;
      return copy_chosen(w, r.set2, w.pick2, ad + std::int64_t(all.size()), "E 1 103", err);
    }
    case 'I':
      services::tsteqi(int(w.pick.size()), int(w.size), "E 1 440", err);
      if (iserr(err)) {
        peretm(kName, err);
        return false;
      }
      return copy_chosen(w, r.set1, w.pick, ad, "E 1 104", err);
    case '=': {
      const int n1 = t.ssz(r.set1);
      // Brackets go when an intertemporal set becomes an ordinary one, so p[3] becomes p3. The
      // first name decides for the whole set.
      const bool strip = t.sttp(w.n) == 'n' && t.sttp(r.set1) == 'i' && n1 > 0 &&
                         el(r.set1, 1).find('[') != std::string::npos;
      for (int k = 1; k <= n1; ++k) {
        std::string name = el(r.set1, k);
        if (strip) {
          for (char c : {'[', ']'}) {
            const std::size_t p = name.find(c);
            if (p != std::string::npos) name.erase(p, 1);
          }
        }
        if (!put(std::int64_t(ad) + k - 1, name, "E 1 106", err)) return false;
      }
      return true;
    }
    case 'p':
      return product_names(w, err);
    case 'F': {
      if (!r.iscomp) return fail_internal("E-Expect SETCND", err);
      if (!names_ok(r.set1, err)) return false;
      const int n1 = t.ssz(r.set1);
      const int slot = r.set2 >= 1 && r.set2 <= t.ssmpst.size() ? t.ssmpst(r.set2) : 0;
      const kr::Vec1<int>& m = tables::pvinc6.ssmp;
      if (n1 > 0 && (r.set2 < 1 || r.set2 > t.ssmpst.size() || slot < 1 || std::int64_t(slot) + n1 - 1 > m.size()))
        return fail_internal("E-Unexpected SSMPST", err);
      std::int64_t pos = ad;
      for (int k = 0; k < n1; ++k) {
        // condition_size has turned the marks into member positions followed by zeros. The zeros
        // are skipped, and a position beyond SET1 means the map is damaged.
        const int p = m(slot + k);
        if (p <= 0) continue;
        if (p > n1) return fail_internal("E-ELPOS problem", err);
        if (!put(pos++, el(r.set1, p), "E 1 106", err)) return false;
      }
      return true;
    }
    case 'R':
      return ranked_names(w, err);
    default:
      return true;
  }
}

// The size against the maximum, and every known set's place in the
// element store.
bool final_checks(Work& w, std::string& err) {
  const SetRecord& r = w.r;
  tables::pvinc5_t& t = tables::pvinc5;
  // Reported after the names are built, since a size above the maximum is allowed when pgd is set.
  if (w.size > r.szub0 && !tables::fxtpei.pgd) {
    krto1("\\n Error in specifying size of set '%t'.", kr::rtrim(r.setnm), 0, err);
    if (!iserr(err)) krto2(" Specified size %i exceeds maximum size %i.", "\\x", "", "", int(w.size), r.szub0, err);
    return user_fail("E-Unexpected set size", err);
  }
  // An empty set at the end has an address one past the last name, so the store is grown to cover
  // that address too.
  if (t.elad(w.n) > 0 && !store_to(t.elad(w.n), err)) return false;
  krto1("  [Set has size %i.]", "", int(w.size), err);
  if (!passed_on(err)) return false;
  // Placed sets must follow one another without gaps in order of number: if set 1 starts at 1 with
  // 5 elements, set 2 must start at 6. A set without a size yet is counted by its maximum.
  std::int64_t total = 0;
  for (int s = 1; s <= t.NUMST; ++s) {
    // A set whose elements were read or built in this run keeps its status
    // letter but has a place in the store: it counts by its place.
    if (!((t.stelst(s) == 'k' && t.ssz(s) >= 0) || t.elad(s) > 0)) continue;
    if (t.elad(s) != total + 1) {
      services::krtog('t', 0, "\\n \\%\\% For set number %i, ELAD is %i but it should be %r.", "\\x", "\\x", "", "",
                      "", s, t.elad(s), float(total + 1), 0.0f, err);
      if (!passed_on(err)) return false;
      return fail_internal("E-ELAD,SSZ,STELST not consistent", err);
    }
    total += t.ssz(s) >= 0 ? t.ssz(s) : t.szub(s);
  }
  // From here on the maximum is the real size. place_elements moves a set by szub, so a later
  // placement moves just the names that exist.
  t.szub(w.n) = t.ssz(w.n);
  return true;
}

}  // namespace

// Runs one SET statement; the outcome is seen in err and in the tables. The records are read
// before the tests of the pass, so setno is set even when the statement then has nothing to do.
void fxst(std::string_view caller, int stunit, int& setno, bool fstpas, bool strict, ReadUnit& rf,
          std::string& err) {
  if (caller != "fx" && caller != "pv") return internal_error("E-Unexpected CALLER", kName, err);
  Work w;
  w.caller = caller;
  if (!read_statement(w, stunit, setno, err)) return;
  if (!fetch_coefficients(w, err)) return;
  const SetRecord& r = w.r;
  tables::pvinc5_t& t = tables::pvinc5;
  // Taken before ssz is overwritten, because the placing test below needs to know whether the set
  // had no size yet.
  const int oldsz = t.ssz(w.n);
  const bool prelim = tables::fxprei.prelim, ps2 = tables::fxpostsim1.pass2;
  // An ordinary set is worked out in the first pass or the preliminary pass, and a post-simulation
  // set in pass 2. The first pass is skipped when a preliminary pass has already done the work,
  // which also keeps condition_size from running over its own result.
  if (r.postsim == 'n' && !fstpas && !prelim) return;
  if (r.postsim == 'y' && !ps2) return;
  if (fstpas && tables::fxprei.didpre) return;
  if (r.szub0 != t.szub(w.n)) {
    krto2("SZUB0=%i, SZUB(SETNO)=%i", "\\x", "", "", r.szub0, t.szub(w.n), err);
    if (!passed_on(err)) return;
    return internal_error("E-SZUB0 problem", kName, err);
  }
  krto1("Set '%t'", kr::rtrim(r.setnm), 0, err);
  if (!passed_on(err)) return;
  if (!size_by_kind(w, err)) return;
  std::int64_t count = 0;
  if (r.type == 'n' && r.elst == 'r' && !find_names(w, rf, count, err)) return;
  if (!size_from_names(w, err)) return;
  if (w.size > INT_MAX || w.size < INT_MIN) return (void)user_fail("E-Too many set elements", err);
  t.ssz(w.n) = int(w.size);
  t.stist(w.n) = 0;
  // Names are stored in the preliminary pass, or in pass 2 for a set whose size was still -1, so
  // that a set already in the store is not given a second place. The letters are those that
  // build_elements has a case for.
  const bool placing = (prelim || ps2) && tables::fxtpei.runtel && (prelim || (oldsz == -1 && ps2)) &&
                       std::string_view("riCUIpF=R").find(r.elst) != std::string_view::npos;
  if (placing) {
    // Comes before place_elements so that a wrong count moves no other set.
    if (r.type == 'n' && r.elst == 'r' && !names_fit(w, rf, count, err)) return;
    if (!place_elements(w, err)) return;
    if (!build_elements(w, rf, count, strict, err)) return;
  }
  final_checks(w, err);
}

}  // namespace engine
