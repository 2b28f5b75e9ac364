/*
 * Writes and reads the headers that describe a model's variables: names with component counts,
 * argument lists, condensed or backsolved letters, and lists that pick components of each
 * variable. Each writer first has model_write_type check the style and fetch the block lengths,
 * then writes header records followed by blocks for "4b", or whole arrays for "ha". rdvars reads
 * back what wrvars wrote, and rptrd what wrptr wrote; rptrd also needs the component counts, which
 * rdvars delivers in ncp. Failures travel in err, which is tested between steps so that later ones
 * are skipped.
 */
#include "header_array/model_vars.h"

#include <algorithm>
#include <vector>

#include "header_array/ha_get.h"
#include "header_array/ha_special.h"
#include "header_array/ha_vec1.h"
#include "header_array/ha_write2d.h"
#include "header_array/model_sets.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/message.h"

namespace header_array {

using services::iserr;
using services::peret;

namespace {

// Passed to each block write and block read here, so both sides agree on the first four characters
// of a record.
constexpr std::string_view kLead = "    ";

// The kind text of the long names; false for an unknown kind.
bool kind_text(char kind, std::string& text) {
  // '?' is accepted and adds nothing to the long name. An unknown kind leaves text as it was.
  if (kind == 'c') text = "(condensed only)";
  else if (kind == 'b') text = "(condensed+backsolved)";
  else if (kind == '?') text = "";
  else return false;
  return true;
}

// Reports an unknown kind under the name of the calling routine, so the caller returns on false
// without adding a traceback of its own.
bool kind_or_fail(std::string_view routine, char kind, std::string& text, std::string& err) {
  if (kind_text(kind, text)) return true;
  model_internal(routine, std::string("E-Unexpected WhichVar:") + kind, err);
  return false;
}

// The partner header of a component list.
std::string partner(std::string_view header) { return std::string(header.substr(0, 3)) + "L"; }

}  // namespace

void wrvars(int unit, std::string_view wtype, char kind, int numvc, std::span<const std::string> vcnam,
            std::span<const int> ncp, std::string& err) {
  constexpr std::string_view kName = "WRVARS";
  int mmrli = 0, mmrlch = 0;
  if (!model_write_type(wtype, mmrli, mmrlch, err)) return services::peretm(kName, err);
  // The "4b" form stores no long names, so kind is neither used nor checked here. Names and counts
  // share one VARS header, in the order in which rdvars reads them.
  if (wtype == "4b") {
    if (write_4b_header(unit, "VARS", err)) wr1c1b(unit, vcnam, 15, 1, numvc, mmrlch, kLead, err);
    if (!iserr(err)) wr1i1b(unit, ncp, 1, numvc, mmrli, kLead, err);
    if (iserr(err)) return peret(kName);
    return;
  }
  std::string kt;
  if (!kind_or_fail(kName, kind, kt, err)) return;
  putcv(unit, "VARS", vcnam, 15, 1, numvc, 15, "Names of the variables " + kt, err);
  if (!iserr(err)) putiv(unit, "VNCP", ncp, 1, numvc, 1, "Number of components of variables at header VARS", err);
  if (iserr(err)) return peret(kName);
}

void wrvcal(int unit, std::string_view wtype, char kind, int numvc, std::span<const int> vcnind,
            std::span<const int> vcstn, std::span<const std::string> vclb, std::string& err) {
  constexpr std::string_view kName = "WRVCAL";
  int mmrli = 0, mmrlch = 0;
  if (!model_write_type(wtype, mmrli, mmrlch, err)) return services::peretm(kName, err);
  std::string kt;
  // kind matters only for the "ha" long names, and is tested before anything is written.
  if (wtype == "ha" && !kind_or_fail(kName, kind, kt, err)) return;
  // The used length of vcstn is the sum of the argument counts: counts 2, 0 and 3 give 5 entries.
  long total = 0;
  for (int i = 0; i < numvc && std::size_t(i) < vcnind.size(); ++i) total += vcnind[std::size_t(i)];
  // The sum is capped at 2^30 before it becomes an int; otherwise a huge total could wrap to a
  // small or negative number and pass the test.
  services::tstlei(int(std::min<long>(total, 1L << 30)), int(vcstn.size()), "E 1 110", err);
  if (iserr(err)) return peret(kName);
  const int ntot = int(total);
  if (wtype == "4b") {
    if (write_4b_header(unit, "VCNA", err)) wr1i1b(unit, vcnind, 1, numvc, mmrli, kLead, err);
    // The tests chain the steps: a block is written only after its own header record, and a header
    // only if all before it went well.
    if (!iserr(err) && write_4b_header(unit, "VCAR", err)) wr1i1b(unit, vcstn, 1, ntot, mmrli, kLead, err);
    if (!iserr(err) && write_4b_header(unit, "VCLB", err)) wr1c1b(unit, vclb, 80, 1, numvc, mmrlch, kLead, err);
  } else {
    // 43 characters of fixed text and at most 27 of the kind make 70 for VCNA and VCLB. The
    // longest kind text has 22, so at present nothing is cut.
    const std::string k27 = kt.substr(0, 27);
    putiv(unit, "VCNA", vcnind, 1, numvc, 1, "VCNIND - number of arguments for variables " + k27, err);
    if (!iserr(err)) putiv(unit, "VCAR", vcstn, 1, ntot, 1, "VCSTN - arguments for variables " + kt, err);
    if (!iserr(err))
      putcv(unit, "VCLB", vclb, 80, 1, numvc, 80, "VCLB - labelling information for variables " + k27, err);
  }
  if (iserr(err)) return peret(kName);
}

void wrvcst(int unit, std::string_view wtype, int numbvc, std::span<const char> vcstat, std::string& err) {
  constexpr std::string_view kName = "WRVCST";
  int mmrli = 0, mmrlch = 0;
  if (!model_write_type(wtype, mmrli, mmrlch, err)) return services::peretm(kName, err);
  // The loop below indexes vcstat up to numbvc, so this test must come first.
  services::tstlei(numbvc, int(vcstat.size()), "E 1 110", err);
  if (iserr(err)) return peret(kName);
  // The character writers take strings, so each letter becomes a string of length 1. One element
  // is kept even for numbvc = 0.
  std::vector<std::string> letters(std::size_t(std::max(numbvc, 1)), " ");
  for (int i = 0; i < numbvc; ++i) letters[std::size_t(i)] = std::string(1, vcstat[std::size_t(i)]);
  if (wtype == "4b") {
    if (write_4b_header(unit, "VCST", err)) wr1c1b(unit, letters, 1, 1, numbvc, mmrlch, kLead, err);
  } else {
    putcv(unit, "VCST", letters, 1, 1, numbvc, 1,
          "VCSTAT(NUMBVC) c=condensed b=backsolved [condensed+backsolve var only]", err);
  }
  if (iserr(err)) return peret(kName);
}

void wrptr(int unit, std::string_view header, std::string_view wtype, std::string_view long_name, int n1,
           std::span<const int> list1, int n2, std::span<const int> list2, std::string& err) {
  constexpr std::string_view kName = "WRPTR";
  int mmrli = 0, mmrlch = 0;
  if (!model_write_type(wtype, mmrli, mmrlch, err)) return services::peretm(kName, err);
  services::tstlei(n2, int(list2.size()), "E 1 110", err);
  // list2 may be empty, but list1 needs at least one entry, just as rptrd demands at least one
  // variable.
  if (!iserr(err)) services::tstlei(1, n1, "E 1 120", err);
  if (!iserr(err)) services::tstlei(n1, int(list1.size()), "E 1 130", err);
  if (iserr(err)) return peret(kName);
  if (wtype == "4b") {
    // Both lists follow a single header record, list1 first; rptrd relies on that order.
    if (write_4b_header(unit, header, err)) wr1i1b(unit, list1, 1, n1, mmrli, kLead, err);
    if (!iserr(err)) wr1i1b(unit, list2, 1, n2, mmrli, kLead, err);
  } else {
    const std::string second = partner(header);
    // The partner name swaps the fourth character for L, so "ABCP" gives "ABCL". A header that
    // already ends in L would put both lists under one name, and is refused before anything is
    // written.
    if (second == header) return model_internal(kName, "E-Headers must not agree", err);
    putiv(unit, header, list1, 1, n1, 1, long_name, err);
    // The 9 characters of "LIST for " and at most 61 of the long name make 70.
    if (!iserr(err))
      putiv(unit, second, list2, 1, n2, 1, "LIST for " + std::string(long_name.substr(0, 61)), err);
  }
  if (iserr(err)) return peret(kName);
}

void rdvars(int unit, int given, std::string_view rtype, std::string_view size_name, int& maxncp, int& numvc,
            std::span<std::string> vcnam, std::span<int> ncp, std::string& err) {
  constexpr std::string_view kName = "RDVARS";
  const std::string style = model_read_style(unit, given, rtype, err);
  if (iserr(err)) return peret(kName);
  if (style == "4b") {
    std::string buf(4, ' ');
    // The blocks are read from where this leaves the file, so it has to come after the style was
    // found, which can move the file.
    services::posfil(unit, "VARS", buf, err);
    if (iserr(err)) return peret(kName);
    int total = 0;
    r1c1bd(unit, vcnam, 15, size_name, 1, numvc, kLead, err);
    if (!iserr(err)) r1i1bd(unit, ncp, size_name, 1, total, kLead, err);
    // Names and counts arrive with separate totals; unless these agree, a count could not be
    // matched to its name.
    if (!iserr(err)) services::tsteqi(total, numvc, "E 2 110", err);
    if (iserr(err)) return peret(kName);
  } else if (style == "ha") {
    std::string long_name;
    int len = 0;
    getcvn(unit, "VARS", vcnam, 15, 1, numvc, len, long_name, err);
    if (iserr(err)) return peret(kName);
    // wrvars stores the names 15 characters wide, so another width means the array does not have
    // the expected layout.
    if (len != 15) return model_internal(kName, "E-NCRead/LLVC problem", err);
    getimc(unit, "VNCP", ncp, int(ncp.size()), 1, numvc, 1, long_name, err);
    if (iserr(err)) return peret(kName);
  } else {
    return model_internal(kName, "E-Unexpected ReadType:" + style, err);
  }
  // Stays 0 when there are no variables; counts 1, 19 and 4 give 19.
  maxncp = 0;
  for (int i = 0; i < numvc; ++i) maxncp = std::max(maxncp, ncp[std::size_t(i)]);
}

// list1 gets the number of chosen components per variable, and list2 their numbers, end to end. A
// variable with none or all of its components chosen has no entries in list2. With ncp 3, 4, 5 and
// list1 0, 4, 2, a list2 of 1, 5 belongs wholly to the third variable.
void rptrd(int unit, std::string_view header, int given, std::string_view rtype, int nvar, std::span<const int> ncp,
           std::span<int> list1, int& n2, std::span<int> list2, std::string_view size_name, std::string& err) {
  constexpr std::string_view kName = "RPTRD";
  services::tstlei(1, nvar, "E 1 110", err);
  if (!iserr(err)) services::tstlei(nvar, int(std::min(list1.size(), ncp.size())), "E 1 120", err);
  if (iserr(err)) return peret(kName);
  std::string buf(header.size(), ' ');
  // With given set, the "4b" branch reads on from this position.
  services::posfil(unit, header, buf, err);
  if (iserr(err)) return peret(kName);
  const std::string style = model_read_style(unit, given, rtype, err);
  if (iserr(err)) return peret(kName);
  if (style == "4b") {
    if (!given) {
      // Finding the style moved the file: position it at the header again.
      services::posfil(unit, header, buf, err);
      if (iserr(err)) return peret(kName);
    }
    int n1 = 0;
    // The span is narrowed to nvar so that the read cannot run into the rest of list1; the count
    // found must then equal nvar.
    r1i1bd(unit, list1.first(std::size_t(nvar)), "NVAR", 1, n1, kLead, err);
    if (!iserr(err)) services::tsteqi(n1, nvar, "E 2 150", err);
    if (!iserr(err)) r1i1bd(unit, list2, size_name, 1, n2, kLead, err);
    if (iserr(err)) return peret(kName);
  } else if (style == "ha") {
    std::string long_name;
    getimc(unit, header, list1, nvar, 1, nvar, 1, long_name, err);
    int cols = 0;
    if (!iserr(err)) getivn(unit, partner(header), list2, 1, n2, cols, long_name, err);
    if (iserr(err)) return peret(kName);
    if (cols != 1) return model_internal(kName, "E-Expect NCREAD=1", err);
  } else {
    return model_internal(kName, "E-Unexpected ReadType:" + style, err);
  }
  // n2 and the counts come from the file and serve as index limits below, so they are checked
  // against list2 and ncp first.
  services::tstlei(n2, int(list2.size()), "E 3 160", err);
  for (int v = 0; v < nvar && !iserr(err); ++v) {
    services::tstlei(0, list1[std::size_t(v)], "E 2 210", err);
    if (!iserr(err)) services::tstlei(list1[std::size_t(v)], ncp[std::size_t(v)], "E 2 220", err);
  }
  if (iserr(err)) return peret(kName);
  int p = 0;
  for (int v = 0; v < nvar; ++v) {
    const int n = list1[std::size_t(v)], nc = ncp[std::size_t(v)];
    // None or all chosen: nothing is stored in list2, so p must not move.
    if (n == 0 || n == nc) continue;
    // Checked before the entries are touched, as the counts may ask for more than list2 holds.
    services::tstlei(p + n, n2, "E 4 230", err);
    if (iserr(err)) return peret(kName);
    for (int j = 1; j <= n; ++j) {
      const int c = list2[std::size_t(p + j - 1)];
      services::tstlei(1, c, "E 2 230", err);
      if (!iserr(err)) services::tstlei(c, nc, "E 2 240", err);
      if (iserr(err)) return peret(kName);
      // The last entry has no successor within this variable; the next one in list2 belongs to
      // another.
      if (j == n) break;
      const int next = list2[std::size_t(p + j)];
      // Equal neighbours are reported as well: 2, 5, 5 warns at J = 2. Unlike a component outside
      // 1..nc, this does not return once the W- text is set.
      if (next > c) continue;
      services::krto1("\\n \\%\\%WARNING IN %t", "RPTRD", 0, err);
      if (!iserr(err)) services::krto1(" Components in list for variable number  %i", "", v + 1, err);
      if (!iserr(err)) services::krto(" are not in strictly increasing order.", err);
      if (!iserr(err)) services::krto1(" When J= %i", "", j, err);
      if (!iserr(err)) services::krto2(" N3= %i and N4= %i\\n", "\\x", "", "", c, next, err);
      if (iserr(err)) return peret(kName);
      services::krwrn1();
      services::seterr(err, "W-Components not in increasing order");
    }
    p += n;
  }
  // Entries left over are an error too: if the counts use 2 entries, n2 = 3 fails here.
  services::tsteqi(p, n2, "E 4 240", err);
  if (iserr(err)) return peret(kName);
}

}  // namespace header_array
