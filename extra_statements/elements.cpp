/*
 * Resolves a quoted element to a set and a position within it. For a set with a fixed list, fbscen
 * looks the name up directly; for a set filled at run time it finds or creates a one-element set
 * and records that as a subset of the required one. Both ways search through find_element, which
 * reads names from memory or from the element-name file. New sets and relations also append
 * statement entries, which fxpe3t in drivers.cpp walks in the same order to write their records.
 */
#include "extra_statements/elements.h"

#include "extra_statements/lookups.h"
#include "extra_statements/scratch.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/strings.h"
#include "services/words.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace extra_statements {

using services::iserr;
using services::peret;

void find_element(std::string_view name, int set, int& found, int& element, std::string& err) {
  const auto& m = tables::pvinc5;
  auto& el = tables::pvinc3;
  found = 0;
  element = 0;
  // A set's elements lie side by side in the store from elad on, so a store position becomes a set
  // position by taking off first: with first 41, a match at 43 is element 3.
  const int first = m.elad(set), size = m.szub(set);
  if (units1.elfun == 0) {
    int at = 0;
    services::gicfd(name, el.MMEL, el.stel, first, size, found, at, err);
    if (iserr(err)) return peret("FBSCEN");
    if (found != 0) element = at - first + 1;
    return;
  }
  const std::string want = kr::pad(name, kElementWidth);
  std::string rec(kElementWidth, ' ');
  for (int k = 1; k <= size; ++k) {
    fbgtrc(units1.elfun, first + k - 1, rec, err);
    if (iserr(err)) return peret("FBSCEN");
    int eq = 0;
    services::iccheq(rec, want, eq, err);
    if (eq == 1) {
      found = 1;
      element = k;
      return;
    }
  }
}

namespace {

// A semantic error with its message, the results left 0.
void refuse(const RepCtx& ctx, std::string_view p1, std::string_view p2, std::string_view t1, int i1,
            std::string& err) {
  fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
  if (iserr(err)) return peret("FBSCEN");
  xsmsg(p1, p2, "\\x", t1, "", "", i1, 0, err);
  if (iserr(err)) return peret("FBSCEN");
}

// The name of a new singleton set: "S@" and the element, or, while taken,
// its first seven characters ending in a number 1 ... 99999.
void singleton_name(std::string_view elem, std::string& name, std::string& err) {
  auto& m = tables::pvinc5;
  // Element steel gives S@steel; if that is taken, the tries run S@stee1, S@stee2 and, at 12,
  // S@ste12. The digits overwrite the tail of the first seven characters, so five digits still
  // leave S@ in front, which is why 99999 is the last try.
  const std::string base = kr::pad("S@" + std::string(elem.substr(0, 10)), kElementWidth);
  name = base;
  for (int n = 0; n <= 99999; ++n) {
    if (n > 0) {
      const std::string digits = std::to_string(n);
      name = base.substr(0, 7);
      name.replace(7 - digits.size(), digits.size(), digits);
      name = kr::pad(name, kElementWidth);
    }
    int found = 0, at = 0;
    services::gicfd(name, m.MMNST, m.stnm, 1, m.NUMST, found, at, err);
    if (iserr(err)) return peret("FBSCEN");
    if (found == 0) return;
  }
  xsmsg1(" Too many elements of run-time sets used in FENRO Input file", "", 0, err);
  if (iserr(err)) return peret("FBSCEN");
  services::seterr(err, "E - Element set names exhausted");
  services::peretm("FBSCEN", err);
}

}  // namespace

void fbscen(std::string_view name, int reqset, int& element, int& set, char postsim, const RepCtx& ctx,
            std::string& err) {
  auto& m = tables::pvinc5;
  auto& el = tables::pvinc3;
  // Cleared before the first check, so that each refusal below returns 0 for both.
  element = 0;
  set = 0;
  const std::string_view elem = kr::rtrim(name);
  if (int(elem.size()) > kElementWidth)
    return refuse(ctx, " Set element names are restricted to %i characters.", "\\x", "", kElementWidth, err);
  const char status = m.stelst(reqset);
  switch (status) {
    case 'f': {
      int found = 0, at = 0;
      find_element(elem, reqset, found, at, err);
      if (iserr(err)) return;
      if (found == 0)
        return refuse(ctx, " Expected an element of the set '%t'.", "\\x", m.stnm(reqset), 0, err);
      element = at;
      set = reqset;
      return;
    }
    case 'i':
      return refuse(ctx, " Intertemporal elements of intertemporal sets are not",
                    "\\n  allowed as arguments. See section 4.2.4 of KRD-2.", "", 0, err);
    case 'u':
      return refuse(ctx, " No elements of the set '%t' have been declared.", "\\x", m.stnm(reqset), 0, err);
    // The name cannot be checked against a list for these sets, so the work goes on below with a
    // singleton set.
    case 'r': case '=': case 'C': case 'U': case 'I': case 'p': case 'F':
      break;
    default:
      xsmsg1("\\n \\%\\% STELST(EXSETN)=%t", std::string(1, status), 0, err);
      if (iserr(err)) return peret("FBSCEN");
      return xs_internal(err, "E-Unexpected STELST", "FBSCEN");
  }
  // With postsim 'n', sets that fbsstp flags 'y' are passed over in both searches, even if they
  // hold the element; with another letter no set is skipped.
  auto skipped = [&](int k) {
    char flag = 'n';
    fbsstp(k, flag);
    return postsim == 'n' && flag == 'y';
  };
  // A singleton set that is already a subset of the required set.
  kr::Vec1<int> path(200, 0);
  for (int k = 1; k <= m.NUMST; ++k) {
    if (skipped(k) || m.stelst(k) != 'f' || m.szub(k) != 1) continue;
    int is = 0, depth = 0;
    fbsmis(k, reqset, postsim == 'n' ? 1 : 0, m.NUMSS, m.ssltsn, m.ssbgsn, is, depth, 200,
           "MSSDEC declared locally in FBSCEN", 0, path, err);
    if (iserr(err)) return peret("FBSCEN");
    if (is == 0) continue;
    int found = 0, at = 0;
    find_element(elem, k, found, at, err);
    if (iserr(err)) return;
    if (found != 0) {
      // A singleton's element is at position 1. Nothing is added to the tables on this path.
      element = 1;
      set = k;
      return;
    }
  }
  // A singleton set of the element, or a new one.
  int single = 0;
  // No link to reqset is asked for here: a match saves creating a set, but the relation must still
  // be added below.
  for (int k = 1; k <= m.NUMST && single == 0; ++k) {
    if (skipped(k) || m.stelst(k) != 'f' || m.szub(k) != 1) continue;
    int found = 0, at = 0;
    find_element(elem, k, found, at, err);
    if (iserr(err)) return;
    if (found != 0) single = k;
  }
  if (single == 0) {
    // The capacity checks and the choice of name come before any count is raised, so an error
    // return leaves NUMST, NUMIG and TPSTEL as they were.
    services::incpar(m.NUMST + 1, m.MMNST, "MMNST", err);
    if (iserr(err)) return peret("FBSCEN");
    services::incpar(m.NUMIG + 1, m.MMNIG, "MMNIG", err);
    if (iserr(err)) return peret("FBSCEN");
    if (units1.elfun == 0) {
      services::incpar(el.TPSTEL + 1, el.MMEL, "MMSTEL", err);
      if (iserr(err)) return peret("FBSCEN");
      el.stel(el.TPSTEL + 1) = kr::pad(elem, kElementWidth);
    } else {
      fbptrc(units1.elfun, el.TPSTEL + 1, kr::pad(elem, kElementWidth), err);
      if (iserr(err)) return peret("FBSCEN");
    }
    std::string sname;
    singleton_name(elem, sname, err);
    if (iserr(err)) return;
    // The element already stands in slot TPSTEL + 1; raising the count makes it part of the store,
    // and elad then points at it.
    ++el.TPSTEL;
    const int n = ++m.NUMST;
    m.stnm(n) = sname;
    m.stelst(n) = 'f';
    m.szub(n) = 1;
    m.elad(n) = el.TPSTEL;
    m.sttp(n) = m.sttp(reqset);
    m.stiscn(n) = -1;
    m.stiecn(n) = -1;
    m.stisin(n) = 0;
    m.stiein(n) = 0;
    m.stelfn(n) = 0;
    m.stistm(n) = std::string(6, ' ');
    m.stelhd(n) = std::string(4, ' ');
    m.stpostsim(n) = postsim;
    m.stlb(n) = kr::pad("Set " + sname + "for element " + std::string(elem), 80);
    // This entry must come before the "ss" entry of its relation: fxpe3t counts sets and relations
    // up as it meets the entries, and so matches them to their table rows.
    m.igtp(++m.NUMIG) = "st";
    single = n;
  }
  services::incpar(m.NUMSS + 1, m.MMNSS, "MMNSS", err);
  if (iserr(err)) return peret("FBSCEN");
  services::incpar(m.NUMIG + 1, m.MMNIG, "MMNIG", err);
  if (iserr(err)) return peret("FBSCEN");
  const int r = ++m.NUMSS;
  m.ssltsn(r) = single;
  m.ssbgsn(r) = reqset;
  m.ssenhd(r) = std::string(4, ' ');
  m.ssenfn(r) = 0;
  m.sspostsim(r) = postsim;
  m.igtp(++m.NUMIG) = "ss";
  element = 1;
  set = single;
}

}  // namespace extra_statements
