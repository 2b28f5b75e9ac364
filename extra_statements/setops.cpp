/*
 * Works out the set that a set operation makes from two others. When the operands' elements are
 * known, they are copied out of the element store, combined in memory and written back as one run
 * behind the existing elements; otherwise only a size and a set type are recorded. The subset
 * relations that follow from the operation are entered separately. All of it works on the shared
 * set tables, and the elements live in memory or on the element-name file, depending on whether
 * units1.elfun is 0.
 */
#include "extra_statements/setops.h"

#include <cctype>
#include <climits>
#include <unordered_set>

#include "engine/setrec.h"
#include "extra_statements/scratch.h"
#include "services/errors.h"
#include "services/strings.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace extra_statements {

using services::iserr;

namespace {

constexpr int kWidth = 12;

// The name as membership sees it: upper case, trailing blanks dropped.
std::string folded(std::string_view s) {
  std::string out(kr::rtrim(s));
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Checks room for the whole list before writing the first name. With total 40 and three names,
// last is 43 and the names go to positions 41 to 43. In memory the capacity is first cut to the
// real length of the array, and a sum beyond the integer range is passed on with capacity -1 so
// that the check cannot succeed.
void write_elements(const std::vector<std::string>& names, int total, int capacity, std::string& err) {
  auto& el = tables::pvinc3;
  if (units1.elfun == 0 && capacity > el.stel.size()) capacity = int(el.stel.size());
  const long long last = (long long)total + (long long)names.size();
  services::incpar(last > INT_MAX ? INT_MAX : int(last), last > INT_MAX ? -1 : capacity, "MMSTEL", err);
  if (iserr(err)) return;
  int at = total;
  for (const auto& n : names) {
    const std::string name = kr::pad(n, kWidth);
    if (units1.elfun != 0) {
      fbptrc(units1.elfun, ++at, name, err);
      if (iserr(err)) return;
    } else {
      el.stel(++at) = name;
    }
  }
}

void semantic(int pos, const RepCtx& ctx, std::string_view p1, std::string_view p2, std::string_view t1,
              std::string_view t2, std::string& err) {
  fbsme2(fbsdi.line, pos, ctx, err);
  if (iserr(err)) return;
  xsmsg(p1, p2, "\\x", t1, t2, "", 0, 0, err);
  if (iserr(err)) return;
}

// Both tables are tested for room before either count grows, so a relation never gets a statement
// entry without its row in the subset table, or the reverse.
void add_relation(int small, int big, std::string& err) {
  auto& m = tables::pvinc5;
  services::incpar(m.NUMIG + 1, m.MMNIG, "MMNIG", err);
  if (iserr(err)) return;
  services::incpar(m.NUMSS + 1, m.MMNSS, "MMNSS", err);
  if (iserr(err)) return;
  m.igtp(++m.NUMIG) = "ss";
  const int r = ++m.NUMSS;
  m.ssltsn(r) = small;
  m.ssbgsn(r) = big;
}

// The names of the product of set1 (elements a) and set2 (elements b),
// made by the engine's product rule in a store of their own; names that
// cannot be made distinct are a semantic error at position pos.
void product_names(int set1, int set2, const std::vector<std::string>& a, const std::vector<std::string>& b,
                   std::vector<std::string>& out, int pos, const RepCtx& ctx, std::string& err) {
  const auto& m = tables::pvinc5;
  const long long na = (long long)a.size(), nb = (long long)b.size();
  // An empty operand gives an empty product without calling the engine.
  if (na == 0 || nb == 0) return;
  if (na * nb + na + nb > INT_MAX) {
    semantic(pos, ctx, " The size of this set would exceed %t.", "\\x", std::to_string(INT_MAX), "", err);
    return;
  }
  // One store holds both operands and the result. With 2 and 3 elements it has 11 places: the
  // first set at 1 to 2, the second at 3 to 5 and the products at 6 to 11. This is why the size
  // test above counts the operands too.
  kr::Vec1<std::string> store(int(na + nb + na * nb), std::string(kWidth, ' '));
  for (int i = 0; i < int(na); ++i) store(i + 1) = kr::pad(a[std::size_t(i)], kWidth);
  for (int j = 0; j < int(nb); ++j) store(int(na) + j + 1) = kr::pad(b[std::size_t(j)], kWidth);
  int distinct = 1, i1 = 0, j1 = 0;
  std::string e1, e2;
  engine::fxelpr(0, store, m.stnm(set1), m.stnm(set2), 1, int(na) + 1, int(na + nb) + 1, int(na), int(nb), distinct,
                 e1, e2, i1, j1, err);
  if (iserr(err)) return;
  if (distinct == 0) {
    fbsme2(fbsdi.line, pos, ctx, err);
    if (iserr(err)) return;
    xsmsg(" Unable to allocate names for elements of Set product.",
          "\\n [Problem occurs with element \"%t\" (number %i) of first",
          "\\n   set, and element \"%t\" (number %i) of second set.]", kr::rtrim(e1), kr::rtrim(e2), "", i1, j1,
          err);
    if (iserr(err)) return;
    return;
  }
  out.reserve(std::size_t(na * nb));
  for (int p = int(na + nb) + 1; p <= int(na + nb + na * nb); ++p) out.push_back(store(p));
}

}  // namespace

std::vector<std::string> set_elements(int s, std::string& err) {
  return stored_elements(tables::pvinc5.elad(s), tables::pvinc5.szub(s), err);
}

std::vector<std::string> stored_elements(int first, int size, std::string& err) {
  std::vector<std::string> out;
  // A negative size is treated as an empty set.
  out.reserve(std::size_t(size > 0 ? size : 0));
  std::string rec(kWidth, ' ');
  for (int j = 0; j < size; ++j) {
    if (units1.elfun != 0) {
      fbgtrc(units1.elfun, first + j, rec, err);
      if (iserr(err)) return {};
      out.push_back(rec);
    } else {
      out.push_back(tables::pvinc3.stel(first + j));
    }
  }
  return out;
}

void known_operation(int code, int k, int set1, int set2, int total, int capacity, int pos, const RepCtx& ctx,
                     std::string& err) {
  auto& m = tables::pvinc5;
  // The operands are copied before anything is written, so the result never reads from positions
  // being filled.
  const std::vector<std::string> a = set_elements(set1, err);
  if (iserr(err)) return;
  std::vector<std::string> b;
  // Equality has a single operand, so set2 is not looked at.
  if (code != kCodeEquality) {
    b = set_elements(set2, err);
    if (iserr(err)) return;
  }
  std::unordered_set<std::string> in_b;
  for (const auto& e : b) in_b.insert(folded(e));
  std::vector<std::string> out;
  switch (code) {
    case kCodeComplement:
      for (const auto& e : a)
        if (!in_b.count(folded(e))) out.push_back(e);
      // The sizes agree only if every element of set2 was found in set1: {c1, c2, c3} less {C2}
      // leaves 2, which is 3 - 1. An element of set2 that set1 lacks would make the difference too
      // small.
      services::tsteqi(int(out.size()), m.szub(set1) - m.szub(set2), "E 1 640", err);
      if (iserr(err)) return;
      break;
    case kCodeIntersect:
      for (const auto& e : a)
        if (in_b.count(folded(e))) out.push_back(e);
      break;
    case kCodeUnion:
    case kCodeDisjoint: {
      std::unordered_set<std::string> in_a;
      for (const auto& e : a) in_a.insert(folded(e));
      out = a;
      for (const auto& e : b) {
        // For {x, y} and {Y, z}, UNION skips "Y" and gives x, y, z, while "+" reports "Y" and
        // still gives x, y, Y, z.
        if (in_a.count(folded(e))) {
          if (code == kCodeUnion) continue;
          semantic(pos, ctx, " Union is not disjoint since element \"%t\"",
                   "\\n   is in both of the sets whose union is %t.", kr::rtrim(e), "being formed", err);
          if (iserr(err)) return;
        }
        out.push_back(e);
      }
      break;
    }
    case kCodeEquality:
      out = a;
      break;
    case kCodeProduct:
      product_names(set1, set2, a, b, out, pos, ctx, err);
      if (iserr(err)) return;
      break;
    default:
      xs_internal(err, "unknown set operation", "FBSST");
      return;
  }
  // The entries of k are set only after the elements are stored, so a failed write does not leave
  // k pointing at an incomplete run.
  write_elements(out, total, capacity, err);
  if (iserr(err)) return;
  m.elad(k) = total + 1;
  m.szub(k) = int(out.size());
  m.stelst(k) = 'f';
  if (code == kCodeProduct)
    m.sttp(k) = 'n';
  else if (code != kCodeEquality)
    m.sttp(k) = m.sttp(set1) == m.sttp(set2) ? m.sttp(set1) : 'u';
}

// The size is the largest the result can have. Operands of 5 and 3 give 5 for a complement, 8 for
// a union, 3 for an intersection and 15 for a product. Equality is not handled here and ends as an
// internal error.
void unknown_operation(int code, int k, int set1, int set2, int pos, const RepCtx& ctx, std::string& err) {
  auto& m = tables::pvinc5;
  const long long s1 = m.szub(set1), s2 = m.szub(set2);
  const char t1 = m.stelst(set1), t2 = m.stelst(set2);
  // The letter 'u' in either operand carries over to a complement or product; union and
  // intersection take their own letter regardless.
  const bool known = t1 != 'u' && t2 != 'u';
  long long size = 0;
  switch (code) {
    case kCodeComplement:
      size = s1;
      m.stelst(k) = known ? 'C' : 'u';
      break;
    case kCodeUnion:
    case kCodeDisjoint:
      size = s1 + s2;
      m.stelst(k) = 'U';
      break;
    case kCodeIntersect:
      size = s1 < s2 ? s1 : s2;
      m.stelst(k) = 'I';
      break;
    case kCodeProduct:
      size = s1 * s2;
      m.stelst(k) = known ? 'p' : 'u';
      break;
    default:
      xs_internal(err, "unknown set operation", "FBSST");
      return;
  }
  m.sttp(k) = code == kCodeProduct ? 'n' : (m.sttp(set1) == m.sttp(set2) ? m.sttp(set1) : 'u');
  // The arithmetic is done in long long, so 50000 times 50000 is seen as 2500000000 and refused
  // instead of wrapping. The new set then gets size 0.
  if (size > INT_MAX) {
    semantic(pos, ctx, " The size of this set would exceed %t.", "\\x", std::to_string(INT_MAX), "", err);
    m.szub(k) = 0;
    return;
  }
  m.szub(k) = int(size);
}

// Each pair is the smaller set, then the bigger. A complement lies in set1 only, each operand lies
// in its union, and an intersection lies in both operands. Equal sets are entered both ways, but
// for "=" only when their set types match. A product implies nothing.
void implied_relations(int code, int k, int set1, int set2, int& relno, std::string& err) {
  auto& m = tables::pvinc5;
  std::vector<std::pair<int, int>> rel;
  switch (code) {
    case kCodeComplement: rel = {{k, set1}}; break;
    case kCodeUnion:
    case kCodeDisjoint: rel = {{set1, k}, {set2, k}}; break;
    case kCodeIntersect: rel = {{k, set1}, {k, set2}}; break;
    case kCodeEquality:
      if (m.sttp(k) == m.sttp(set1)) rel = {{set1, k}, {k, set1}};
      break;
    case kCodeRanked: rel = {{set1, k}, {k, set1}}; break;
    default: break;
  }
  for (auto [small, big] : rel) {
    add_relation(small, big, err);
    if (iserr(err)) return;
    relno = m.NUMSS;
  }
}

}  // namespace extra_statements
