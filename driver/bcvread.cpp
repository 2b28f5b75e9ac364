/*
 * Brings the set and subset tables of an existing BCV file into memory and refuses a file that
 * does not fit the model or itself. The counts from fxntb1 tell fxrtb1 how much to read into the
 * caller's tables, and fxrtb1 in turn returns the number of known elements. fxszub settles the
 * size bounds and raises the model's set count to that of the file, after which fxrtb2 uses the
 * bounds as the length of each set's block of names. Both table readers turn the echo off first
 * and set it as the caller asks once their data has passed the checks.
 */
#include "driver/bcvread.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_vec1.h"
#include "header_array/model_elements.h"
#include "header_array/model_sets.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/message.h"
#include "services/settings.h"

namespace driver {

using services::iserr;
using services::peret;
using services::peretm;

namespace {

// The header readers take 0-based spans while the tables count from 1, so span element 0 is table
// entry 1. The span covers the whole table, not just the entries in use.
template <class T>
std::span<T> all_of(kr::Vec1<T>& v) {
  return std::span<T>(v.data(), std::size_t(v.size()));
}
template <class T>
std::span<const T> all_of(const kr::Vec1<T>& v) {
  return std::span<const T>(v.data(), std::size_t(v.size()));
}

// The refusal of a BCV file that does not fit the model: the heading, the
// line that says what does not fit (none when blank), the advice, and
// "E-Incompatible BCV file" with the traceback of `name`.
void incompatible(std::string_view name, std::string_view detail, int i1, int i2, std::string& err) {
  // The lines are printed while err is still clear, because a failure to print is reported through
  // err as well. Such a failure is what the caller then gets, and the refusal itself is set only
  // after all the lines are out.
  services::krto1("\\n The BCV file you are reading is not compatible %s.", "the model Auxiliary files", 0, err);
  // i1 and i2 fill the %i places of detail in that order; a detail without any simply ignores
  // them.
  if (!iserr(err) && !detail.empty()) services::krto2(detail, "\\x", "", "", i1, i2, err);
  if (!iserr(err)) services::krto1("\\n Rerun this, creating the Equations and BCV %s.\\n", "files from scratch", 0, err);
  if (iserr(err)) return peret(name);
  services::seterr(err, "E-Incompatible BCV file");
  peretm(name, err);
}

// A count found on the file as a table size: it must fit a 4-byte integer.
bool count_fits(std::int64_t n) { return n >= 0 && n <= INT32_MAX; }

// Sets the echo to what the caller asks for, which need not be the state it had before reading.
void echo_back(bool echo, std::string& err) { services::krseha(echo ? "on" : "off", err); }

// The subset tables read back must describe maps into sets of the file:
// set numbers within the file's sets, map starts and map values within the
// map entries read and the sizes of the big sets.
void check_subsets(int numstf, int numss, int nssmp, const BcvSetTables& t, std::string& err) {
  constexpr std::string_view kName = "FXRTB1";
  // All sizes are checked before the subset loop, which uses them as map lengths and as limits for
  // map values.
  for (int j = 1; j <= numstf; ++j) {
    if (t.ssz(j) < 0) return incompatible(kName, " Set %i has size %i on the BCV file.", j, t.ssz(j), err);
  }
  for (int i = 1; i <= numss; ++i) {
    const int small = t.ssltsn(i), big = t.ssbgsn(i);
    // The set numbers are used below as indexes into ssz, so they must be proved to lie in
    // 1..numstf first.
    if (small < 1 || small > numstf)
      return incompatible(kName, " Subset %i has small set number %i on the BCV file.", i, small, err);
    if (big < 1 || big > numstf)
      return incompatible(kName, " Subset %i has big set number %i on the BCV file.", i, big, err);
    const int start = t.ssmpst(i);
    if (start <= 0) continue;  // no map placed for this subset
    // Worked out in 64 bits, since a large start plus a size could pass the int range. With start
    // 11 and a small set of 4 elements last is 14, which is refused if the file has only 13 map
    // entries. An empty small set gives last = start - 1, and the loop below does not run.
    const std::int64_t last = std::int64_t(start) + t.ssz(small) - 1;
    if (last > nssmp)
      return incompatible(kName, " Subset %i has its mapping at %i, beyond the mappings on the file.", i, start, err);
    for (std::int64_t p = start; p <= last; ++p) {
      // Each map entry is the 1-based position of a small-set element within the big set, so it
      // cannot exceed the size of the big set.
      const int v = t.ssmp(long(p));
      if (v < 1 || v > t.ssz(big))
        return incompatible(kName, " Subset %i maps an element to position %i of its big set.", i, v, err);
    }
  }
}

}  // namespace

// The counts are taken from the lengths of three headers. The output counts are already set when
// the file is then refused for having too few sets or subsets.
void fxntb1(int unit, int numst, int numss, int& numstf, int& numssf, int& nssmpf, std::string& err) {
  constexpr std::string_view kName = "FXNTB1";
  std::int64_t nst = 0, nmp = 0, nss = 0;
  header_array::hahmd1(unit, "SSZ ", nst, err);
  if (!iserr(err)) header_array::hahmd1(unit, "SSMP", nmp, err);
  if (!iserr(err)) header_array::hahmd1(unit, "SSIO", nss, err);
  if (iserr(err)) return peret(kName);
  // Has to come before the narrowing to int below, which could turn a huge length into a plausible
  // small number.
  if (!count_fits(nst) || !count_fits(nss) || !count_fits(nmp))
    return incompatible(kName, " The BCV file holds more sets, subsets or mappings than a run can.", 0, 0, err);
  numstf = int(nst);
  nssmpf = int(nmp);
  numssf = int(nss);
  // More sets or subsets than the model has are accepted: with 10 sets in the model a file with 12
  // passes and one with 9 does not.
  if (numstf >= numst && numssf >= numss) return;
  services::krto1("\\n The BCV file you are reading is not compatible %s.", "the model Auxiliary files", 0, err);
  // Both shortages can be reported in one refusal, which is why the messages are written out here:
  // incompatible takes a single detail line.
  if (!iserr(err) && numstf < numst)
    services::krto2(" The BCV file has %i sets but the model has %i.", "\\x", "", "", numstf, numst, err);
  if (!iserr(err) && numssf < numss)
    services::krto2(" The BCV file has %i subsets but the model has %i.", "\\x", "", "", numssf, numss, err);
  if (!iserr(err)) services::krto1("\\n Rerun this, creating the Equations and BCV %s.\\n", "files from scratch", 0, err);
  if (iserr(err)) return peret(kName);
  services::seterr(err, "E-Incompatible BCV file");
  peretm(kName, err);
}

// Works from cheap checks to costly reads: capacity, version, counts, tables, element letters, and
// then the consistency of the subsets. nknown is set only when all of them have passed, whereas
// the tables may already be partly filled when an error is returned.
void fxrtb1(int unit, int mmnst, int numstf, int mmnss, int numss, int dssmp, int nssmp, BcvSetTables& t,
            bool echo, int& nknown, std::string& err) {
  constexpr std::string_view kName = "FXRTB1";
  services::krseha("off", err);
  if (iserr(err)) return peret(kName);
  // The tables must hold what is read into them.
  const int stcap = int(std::min({long(mmnst), t.ssz.size(), t.szub.size(), t.stelst.size(), t.stist.size(),
                                   t.stnm.size(), t.sttp.size()}));
  // The capacity is the smallest of the declared limit and the real table lengths. With mmnss 50
  // but only 40 entries in ssltsn it is 40, so the incpar tests below stop an oversized file
  // before anything is written.
  const int sscap = int(std::min({long(mmnss), t.ssios.size(), t.ssmpst.size(), t.ssltsn.size(), t.ssbgsn.size()}));
  services::incpar(numstf, stcap, "MMNST", err);
  if (!iserr(err)) services::incpar(numss, sscap, "MMNSS", err);
  if (!iserr(err)) services::incpar(nssmp, int(std::min(long(dssmp), t.ssmp.size())), "DSSMP", err);
  if (iserr(err)) return peret(kName);

  // Version of the file's layout.
  services::krrew(unit, err);
  if (iserr(err)) return peret(kName);
  int found = 0;
  header_array::psfils(unit, "VRNO", found, err);
  if (iserr(err)) return peret(kName);
  int version = 0;
  std::string long_name;
  // A file without "VRNO" leaves version at 0 and is refused below just like one with another
  // number.
  if (found) {
    std::vector<int> v(1, 0);
    header_array::getimc(unit, "VRNO", v, 1, 1, 1, 1, long_name, err);
    if (iserr(err)) return peret(kName);
    version = v[0];
  }
  if (version != 2) {
    services::krto1("\\n \\%\\% This BCV file cannot be used. It must have been\\n%s",
                    "  written by a different release of KORIMAT.", 0, err);
    if (!iserr(err)) services::krto(" Rerun this program and create new Equations/BCV files.\\n", err);
    if (iserr(err)) return peret(kName);
    services::seterr(err, "E-Not current BCV file");
    return peretm(kName, err);
  }

  std::int64_t nst = 0, nss = 0;
  header_array::hahmd1(unit, "SSZ ", nst, err);
  if (!iserr(err)) header_array::hahmd1(unit, "SSIO", nss, err);
  if (iserr(err)) return peret(kName);
  // The caller's counts should be those fxntb1 took from the same headers, so a difference points
  // to the program and not to the file.
  if (nst != numstf || nss != numss) return services::internal_error("E-NMSTF/NUMSSF problem", kName, err);

  // With no sets there is nothing to read, and the set headers are left alone.
  if (numstf > 0) {
    header_array::getimc(unit, "SZUB", all_of(t.szub), stcap, 1, numstf, 1, long_name, err);
    if (!iserr(err)) header_array::getimc(unit, "SSZ ", all_of(t.ssz), stcap, 1, numstf, 1, long_name, err);
    if (!iserr(err)) header_array::getimc(unit, "SIST", all_of(t.stist), stcap, 1, numstf, 1, long_name, err);
    if (!iserr(err)) header_array::getcvc(unit, "STNM", all_of(t.stnm), 12, 1, numstf, 12, long_name, err);
    // The reader fills strings while sttp holds single characters, so the types go through this
    // vector; an empty string becomes a blank.
    std::vector<std::string> types(std::size_t(numstf), " ");
    if (!iserr(err)) header_array::getcvc(unit, "STTP", types, 1, 1, numstf, 1, long_name, err);
    if (iserr(err)) return peret(kName);
    for (int j = 1; j <= numstf; ++j) t.sttp(j) = types[std::size_t(j - 1)].empty() ? ' ' : types[std::size_t(j - 1)][0];
  }
  const int mapcap = int(std::min(long(dssmp), t.ssmp.size()));
  header_array::getimc(unit, "SSMP", all_of(t.ssmp), mapcap, 1, nssmp, 1, long_name, err);
  if (!iserr(err)) header_array::getimc(unit, "SSIO", all_of(t.ssios), sscap, 1, numss, 1, long_name, err);
  if (!iserr(err)) header_array::getimc(unit, "SSMS", all_of(t.ssmpst), sscap, 1, numss, 1, long_name, err);
  if (!iserr(err)) header_array::getimc(unit, "SSLS", all_of(t.ssltsn), sscap, 1, numss, 1, long_name, err);
  if (!iserr(err)) header_array::getimc(unit, "SSBS", all_of(t.ssbgsn), sscap, 1, numss, 1, long_name, err);
  if (iserr(err)) return peret(kName);

  // Which sets have known elements.
  std::int64_t n1 = 0;
  header_array::rhmd1h(unit, "ELST", n1, err);
  if (iserr(err)) return peret(kName);
  // There must be one letter for each set, otherwise the copy into stelst would pair letters with
  // the wrong sets.
  if (n1 != numstf) return services::internal_error("E-N1/NUMSTF problem", kName, err);
  const std::string style = header_array::model_read_style(unit, 0, "", err);
  if (iserr(err)) return peret(kName);
  header_array::ps4bfs(unit, "ELST", found, err);
  if (iserr(err)) return peret(kName);
  if (!found) return services::internal_error("E-STELST info not available", kName, err);
  // Kept at least one entry long, even when the set tables have no capacity at all.
  std::vector<std::string> letters(std::size_t(std::max(stcap, 1)), " ");
  int total = 0;
  // The "4b" style reports through total how many letters it read, which the test below compares
  // with numstf. The other branch asks for exactly numstf letters and sets total itself, so that
  // test cannot fail there.
  if (style == "4b") {
    header_array::r1c1bd(unit, letters, 1, "MMNST", 1, total, "    ", err);
  } else {
    services::krbsp(unit, 1, err);
    if (!iserr(err)) header_array::getcvc(unit, "ELST", letters, 1, 1, numstf, 1, long_name, err);
    total = numstf;
  }
  if (iserr(err)) return peret(kName);
  if (total != numstf) return services::internal_error("E-N1/NUMSTF problem", kName, err);
  for (int j = 1; j <= numstf; ++j) t.stelst(j) = letters[std::size_t(j - 1)].empty() ? ' ' : letters[std::size_t(j - 1)][0];

  // Needs every set and subset table in place, so it comes after the last read. It also rules out
  // negative sizes, on which the sum of known elements below relies.
  check_subsets(numstf, numss, nssmp, t, err);
  // No peret here, because the refusal has already been recorded under this routine's name.
  if (iserr(err)) return;

  // Summed in 64 bits: two known sets of 2000000000 elements each fit an int singly, but their sum
  // of 4000000000 does not and is refused.
  std::int64_t known = 0;
  for (int j = 1; j <= numstf; ++j)
    if (t.stelst(j) == 'k') known += t.ssz(j);
  if (!count_fits(known))
    return incompatible(kName, " The known sets of the BCV file have more elements than a run can hold.", 0, 0, err);
  nknown = int(known);
  echo_back(echo, err);
  if (iserr(err)) return peret(kName);
}

// With numst 3 and numstf 5, action "e" sets entries 1 to 5 of szub and "o" only entries 4 and 5.
// An unknown action changes neither szub nor numst.
void fxszub(std::string_view action, int mmnst, int& numst, int numstf, const kr::Vec1<int>& ssz,
            kr::Vec1<int>& szub, const kr::Vec1<int>& szubf, std::string& err) {
  constexpr std::string_view kName = "FXSZUB";
  if (numstf < numst) return services::internal_error("E-NUMST,NUMSTF problem", kName, err);
  services::incpar(numstf, int(std::min({long(mmnst), ssz.size(), szub.size(), szubf.size()})), "MMNST", err);
  if (iserr(err)) return peret(kName);
  // Every bound is tested before any is written, so a bound below its set's size leaves szub as it
  // was.
  for (int j = 1; j <= numstf; ++j)
    if (szubf(j) < ssz(j)) return services::internal_error("E-SZUBF/SSZ problem", kName, err);
  if (action == "e") {
    for (int j = 1; j <= numstf; ++j) szub(j) = ssz(j);
  } else if (action == "o") {
    // Entries 1 to numst keep the bounds they already have.
    for (int j = numst + 1; j <= numstf; ++j) szub(j) = ssz(j);
  } else {
    return services::internal_error("E-Unexpected ACTION " + std::string(action), kName, err);
  }
  // Done last, because the "o" loop needs the old count to know where the added sets begin.
  numst = numstf;
}

// Expects szub to hold the final bounds, since the lengths used for the address check come from it
// and not from the set sizes.
void fxrtb2(int unit, int mmnst, int numst, int nexpect, const kr::Vec1<int>& szub, kr::Vec1<int>& elad,
            kr::Vec1<char>& stelst, int mmel, kr::Vec1<std::string>& stel, bool echo, std::string& err) {
  constexpr std::string_view kName = "FXRTB2";
  services::krseha("off", err);
  if (iserr(err)) return peret(kName);
  const int stcap = int(std::min({long(mmnst), szub.size(), elad.size(), stelst.size()}));
  services::incpar(numst, stcap, "MMNST", err);
  // Makes sure that stel can hold the expected names before the reader is let loose on it.
  if (!iserr(err)) services::incpar(nexpect, int(std::min(long(mmel), stel.size())), "MMEL", err);
  if (iserr(err)) return peret(kName);
  int nst = numst, elad_found = 0, done = 0, nread = 0;
  header_array::rdste2(unit, 0, "", "MMNST", nst, all_of(szub).first(std::size_t(stcap)),
                       all_of(elad).first(std::size_t(stcap)), elad_found, done,
                       all_of(stelst).first(std::size_t(stcap)),
                       all_of(stel).first(std::size_t(std::min(long(mmel), stel.size()))), "MMEL", nread, err);
  if (iserr(err)) return peret(kName);
  // The read can end without an error and still not have found the names, so done has to be tested
  // separately from err.
  if (!done) {
    services::seterr(err, "E-RDSTE2:Elements not on BCV file");
    return peretm(kName, err);
  }
  // Each known set's elements must lie among the names read.
  for (int j = 1; j <= numst; ++j) {
    // Sets that are not marked 'k', and empty ones, have no names to find, so their address is not
    // tested.
    if (stelst(j) != 'k' || szub(j) <= 0) continue;
    // A set starting at 21 with a bound of 5 ends at 25 and is refused when only 24 names were
    // read. The sum is made in 64 bits so that a wild address cannot wrap round and pass.
    if (elad(j) < 1 || std::int64_t(elad(j)) + szub(j) - 1 > nread)
      return incompatible(kName, " Set %i has its elements at %i, beyond the element names on the file.", j, elad(j),
                          err);
  }
  echo_back(echo, err);
  if (iserr(err)) return peret(kName);
}

}  // namespace driver
