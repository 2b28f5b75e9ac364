/*
 * Applies the rules of a set statement that need the set table: name clashes, element counts,
 * allowed operands and the final entry of the set. The functions work on entry k, which lies one
 * past NUMST until enter_set accepts it, and share the element total that tells where the set's
 * names begin. A user's mistake is printed and checking goes on; err is kept for failures of the
 * steps themselves, so later steps look at pflgl.noerr.
 */
#include "extra_statements/setsem.h"

#include "extra_statements/setops.h"
#include "services/errors.h"
#include "services/hashnames.h"
#include "services/strings.h"
#include "services/words.h"
#include "tables/pvinc5.h"

namespace extra_statements {

using services::iserr;

namespace {

void semantic(int pos, const RepCtx& ctx, std::string_view p1, std::string_view p2, std::string_view p3, int i1,
              int i2, std::string& err) {
  fbsme2(fbsdi.line, pos, ctx, err);
  if (iserr(err)) return;
  xsmsg(p1, p2, p3, "", "", "", i1, i2, err);
  if (iserr(err)) return;
}

}  // namespace

void intertemporal_count(const Intertemporal& t, int k, bool maximum, char& sizeletter, int pos,
                         const RepCtx& ctx, std::string& err) {
  auto& m = tables::pvinc5;
  const int coef2 = t.single ? t.coef1 : t.coef2;
  const long long off2 = t.single ? t.off1 : t.off2;
  // The subtraction is done in 64 bits because offsets near both ends of the integer range would
  // overflow. With equal coefficients their value cancels: [P] to [P+4] gives 4 - 0 + 1 = 5, and a
  // single bracket gives 1.
  const long long count = off2 - t.off1 + 1;
  const bool same = t.coef1 == coef2;
  if (same && count < 1)
    return semantic(pos, ctx, " The end of the intertemporal elements is before their start.", "\\x", "\\x", 0, 0,
                    err);
  if (same && count > 2147483647LL)
    return semantic(pos, ctx, " The number of intertemporal elements exceeds 2147483647.", "\\x", "\\x", 0, 0,
                    err);
  // Meaningful only when the coefficients agree; the branches for differing ones do not read it.
  const int n = int(count);
  if (sizeletter == 'f' && !maximum) {
    if (!same)
      semantic(pos, ctx, " Set size fixed but not a fixed number of elements.",
               "\\n  [ Use 'MAXIMUM SIZE', not 'SIZE'. ]", "\\x", 0, 0, err);
    else if (n != m.szub(k))
      semantic(pos, ctx, " Number of elements %i does not agree with set size %i ", "specified.", "\\x", n,
               m.szub(k), err);
  } else if (!same) {
    sizeletter = 'i';
  } else {
    sizeletter = 'f';
    // With no size given the count becomes the size; after MAXIMUM SIZE it must equal the maximum
    // exactly, since a count known now leaves nothing to vary.
    if (m.sttp(k) == 'i' && !maximum)
      m.szub(k) = n;
    else if (n != m.szub(k))
      semantic(pos, ctx, " The fixed number %i of elements does not agree with the",
               "\\n  MAXIMUM SIZE %i specified. ", "[ Use just 'SIZE', not 'MAXIMUM SIZE'. ]", n, m.szub(k), err);
  }
  if (iserr(err)) return;
  m.stelst(k) = 'i';
}

void element_list_end(int k, int count, int total, bool had_comma, int pos, const RepCtx& ctx, std::string& err) {
  tables::pvinc5.szub(k) = count;
  if (!had_comma || count < 2) return;
  // The names are read just after the entered total, which does not move until enter_set runs.
  const std::vector<std::string> got = stored_elements(total + 1, count, err);
  if (iserr(err)) return;
  kr::Vec1<std::string> names(count, "");
  for (int j = 1; j <= count; ++j) names(j) = got[std::size_t(j - 1)];
  int dup = 0, p1 = 0, p2 = 0;
  services::krcda("first", count, names, 1, dup, p1, p2, err);
  if (iserr(err)) return;
  if (dup == 0) return;
  fbsme2(fbsdi.line, pos, ctx, err);
  if (iserr(err)) return;
  xsmsg(" The same name (ignoring case) \"%t\" has been used for", "\\n  element numbers %i and %i in this set.",
        "\\x", kr::rtrim(names(p1)), "", "", p1, p2, err);
  if (iserr(err)) return;
}

void operator_checks(char op, int set1, bool intertemporal, int pos, const RepCtx& ctx, std::string& err) {
  const auto& m = tables::pvinc5;
  auto report = [&](std::string_view p1, std::string_view p2, std::string_view p3, std::string_view t1,
                    std::string_view t2, std::string_view t3) {
    fbsme2(fbsdi.line, pos, ctx, err);
    if (iserr(err)) return;
    xsmsg(p1, p2, p3, t1, t2, t3, 0, 0, err);
    if (iserr(err)) return;
  };
  // A set1 of 0 skips the checks on the operand. Each check stands alone, so one operator can draw
  // several messages.
  if (op != 'x' && set1 > 0 && m.stelst(set1) == 'u') {
    report(" Sets in set %t \\n    statements must %t", "\\n   But the earlier set \"%t\" has unknown elements.",
           "\\x", "union/intersect/prod/complement/ranked ", "have element names.", kr::rtrim(m.stnm(set1)));
    if (iserr(err)) return;
  }
  if (set1 > 0 && m.sttp(set1) == 'i') {
    report(" Intertemporal sets are not allowed in SET", "\\n   union/interesct/prod/complement/ranked statements.",
           "\\x", "", "", "");
    if (iserr(err)) return;
  }
  if (intertemporal)
    report(" The set qualifier \"(INTERTEMPORAL)\" is not allowed in SET",
           "\\n   union/interesct/prod/complement/ranked statements.", "\\x", "", "", "");
}

void set_name(std::string_view name, int k, int pos, const RepCtx& ctx, std::string& err) {
  auto& m = tables::pvinc5;
  int found = 0, at = 0;
  // Searched before the name is stored, and only up to NUMST, so the new entry k cannot match
  // itself. A clashing name is still stored; the reported error keeps the set from being entered.
  services::gicfd(name, m.MMNST, m.stnm, 1, m.NUMST, found, at, err);
  if (iserr(err)) return;
  m.stnm(k) = kr::pad(name.substr(0, 12), 12);
  if (found != 0) semantic(pos, ctx, " This has already been used as a set.", "\\x", "\\x", 0, 0, err);
}

void equality(int k, int set1, bool qualifier, int total, int capacity, int pos, char& sizeletter, int& relno,
              const RepCtx& ctx, std::string& err) {
  auto& m = tables::pvinc5;
  auto report = [&](std::string_view p1, std::string_view p2, std::string_view p3, std::string_view t1,
                    std::string_view t2) {
    fbsme2(fbsdi.line, pos, ctx, err);
    if (iserr(err)) return;
    xsmsg(p1, p2, p3, t1, t2, "", 0, 0, err);
    if (iserr(err)) return;
  };
  // An intertemporal set1 passes only with an explicit NON_INTERTEMPORAL: INTERTEMPORAL draws the
  // first message, no qualifier the second.
  if (set1 > 0 && m.sttp(set1) == 'i') {
    if (qualifier && m.sttp(k) == 'i')
      report(" Set statments of the form %t", "\\n   where set2 is an intertemporal set are not allowed.", "\\x",
             "\"SET (INTERTEMPORAL) set1 = set2 ;\"", "");
    else if (!qualifier)
      report(" Intertemporal sets are only allowed in SET statements",
             "\\n  of the form \"set1 = set2 ;\" when an explicit qualifier",
             "\\n   \"(INTERTEMPORAL)\" or \"(NON_INTETEMPORAL)\" is included.", "", "");
    if (iserr(err)) return;
  }
  if (set1 > 0 && m.stelst(set1) == 'u') {
    report(" Sets in set equality statements must have %t", "\\n   But this set '%t' has unknown elements.", "\\x",
           "element names.", kr::rtrim(m.stnm(set1)));
    if (iserr(err)) return;
  }
  if (!pflgl.noerr || set1 <= 0) return;
  sizeletter = '?';
  m.szub(k) = m.szub(set1);
  // Fixed elements are copied at once, with set1 given as both operands; otherwise the entry is
  // only marked '='.
  if (m.stelst(set1) == 'f') {
    known_operation(kCodeEquality, k, set1, set1, total, capacity, pos, ctx, err);
    if (iserr(err)) return;
  } else {
    m.stelst(k) = '=';
  }
  implied_relations(kCodeEquality, k, set1, set1, relno, err);
}

void enter_set(int k, int& total) {
  auto& m = tables::pvinc5;
  m.NUMST = k;
  if (m.szub(k) < 0) m.szub(k) = 0;
  // Other kinds take no positions in the element store. For example, a total of 40 and a fixed set
  // of 3 give elad 41 and a new total of 43; elad must be set before the total grows.
  if (m.stelst(k) == 'f') {
    m.elad(k) = total + 1;
    total += m.szub(k);
  }
}

}  // namespace extra_statements
