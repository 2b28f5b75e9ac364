/*
 * Reads the records of a SET statement back from the statement unit and builds the element names
 * of ranked and product sets. Bytes come in through read_stmt_record, the parse functions take
 * them apart with a RecReader, and a failed read ends in read_failed. fxrsti joins these steps
 * into a look-ahead and then backspaces. The set helpers work on the shared tables pvinc5 (sizes,
 * first positions) and pvinc3 (names), and set_names_ok has to pass before element_index walks a
 * set's names. fxstrnk and fxelpr work on the element store handed to them.
 */
#include "engine/setrec.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "services/alloc.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/files.h"
#include "services/sorting.h"
#include "services/strings.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace engine {

using services::iserr;
using services::peret;
using services::peretm;
namespace fio = services::fio;

namespace {

// The sum of the field widths in set_record_parse: eleven integers of four bytes (44), texts of 4,
// 12, 4 and 6 (26) and five single letters. A field added there must be added here too.
constexpr std::size_t kSetRecordBytes = 75;

}  // namespace

void read_failed(int unit, int status, std::string_view read_error, std::string_view name, std::string& err) {
  if (status < 0) {
    services::kreofe(unit, err);
  } else {
    // The general report comes first because it sets the error text that read_error then replaces.
    services::krrerr(unit, status, err);
    // A lack of memory keeps the text its report gave (or the text of the
    // failure to write that report).
    if (!read_error.empty() && status != ENOMEM) services::seterr(err, read_error);
  }
  peretm(name, err);
}

bool read_stmt_record(int unit, std::vector<unsigned char>& rec, std::string_view read_error, std::string_view name,
                      std::string& err) {
  const int st = fio::read_record(unit, rec);
  if (st == 0) return true;
  read_failed(unit, st, read_error, name, err);
  return false;
}

bool kind_record_parse(const std::vector<unsigned char>& bytes, std::string& kind) {
  fio::RecReader q(bytes);
  // The four leading characters are passed over without a check; the two letters after them
  // decide.
  q.text(4);
  kind = q.text(2);
  return q.ok();
}

bool kind_record_parse(const std::vector<unsigned char>& bytes, std::string& kind, int& stno) {
  fio::RecReader q(bytes);
  q.text(4);
  kind = q.text(2);
  stno = q.i32();
  return q.ok();
}

bool read_kind_record(int unit, std::string_view kind, std::string_view bad_kind, std::string_view read_error,
                      std::string_view name, std::string& err) {
  std::vector<unsigned char> rec;
  if (!read_stmt_record(unit, rec, read_error, name, err)) return false;
  std::string found;
  // A record too short to hold a kind and a record of another kind both end in bad_kind; a failed
  // read was already reported above.
  if (kind_record_parse(rec, found) && found == kind) return true;
  services::internal_error(bad_kind, name, err);
  return false;
}

std::string fold_key(std::string_view name) { return kr::to_upper(kr::rtrim(name)); }

// Both limits matter: the second keeps ssz(s) within its array even if NUMST is larger.
bool set_in_table(int s) { return s >= 1 && s <= tables::pvinc5.NUMST && s <= tables::pvinc5.ssz.size(); }

int set_size(int s) { return tables::pvinc5.ssz(s) < 0 ? 0 : tables::pvinc5.ssz(s); }

bool set_names_ok(int s, std::string_view name, std::string& err) {
  const tables::pvinc5_t& t = tables::pvinc5;
  if (!set_in_table(s)) {
    services::internal_error("E-Unexpected set number", name, err);
    return false;
  }
  const int n = set_size(s);
  // The sum is made in 64 bits so that a large ELAD cannot overflow. With ELAD 10 and 5 elements
  // the last name is at 14, which must not exceed the store's size. An empty set has no names, so
  // its ELAD is not looked at.
  if (n > 0 && (t.elad(s) < 1 || std::int64_t(t.elad(s)) + n - 1 > tables::pvinc3.stel.size())) {
    services::internal_error("E-Unexpected ELAD", name, err);
    return false;
  }
  return true;
}

std::unordered_map<std::string, int> element_index(int s) {
  const int n = set_size(s);
  std::unordered_map<std::string, int> m;
  m.reserve(std::size_t(n));
  // emplace leaves an existing key alone, so of two names equal after folding the lower position
  // stays. The keys are folded, so look-ups must fold their name as well.
  for (int k = 1; k <= n; ++k) m.emplace(fold_key(tables::pvinc3.stel(tables::pvinc5.elad(s) + k - 1)), k);
  return m;
}

bool set_record_parse(const std::vector<unsigned char>& bytes, SetRecord& r) {
  if (bytes.size() < kSetRecordBytes) return false;
  fio::RecReader q(bytes);
  q.text(4);
  r.setno = q.i32();
  r.setnm = q.text(12);
  r.szub0 = q.i32();
  r.type = q.text(1)[0];
  r.szst = q.text(1)[0];
  r.elst = q.text(1)[0];
  r.elfn = q.i32();
  r.elhd = q.text(4);
  r.isin = q.i32();
  r.iein = q.i32();
  r.szcn = q.i32();
  r.iscn = q.i32();
  r.iecn = q.i32();
  r.istem = q.text(6);
  r.setcnd = q.text(1)[0];
  r.set1 = q.i32();
  r.set2 = q.i32();
  r.iscomp = q.i32() != 0;
  r.postsim = q.text(1)[0];
  return q.ok();
}

void read_set_kind(std::string_view caller, int unit, std::string_view name, std::string& err) {
  if (caller == "fx") read_kind_record(unit, "st", "E-Expected ST", "E--READ ERROR", name, err);
}

void read_set_record(int unit, SetRecord& r, std::string_view name, std::string& err) {
  std::vector<unsigned char> rec;
  if (!read_stmt_record(unit, rec, "E--READ ERROR", name, err)) return;
  // A record that arrived but is too short is reported like a failed read, with kShortRecord as
  // its status.
  if (!set_record_parse(rec, r)) read_failed(unit, fio::kShortRecord, "E--READ ERROR", name, err);
}

void fxrsti(std::string_view caller, int unit, int& setno, int& szcn, int& iscn, int& iecn, std::string& err) {
  read_set_kind(caller, unit, "FXRSTI", err);
  if (iserr(err)) return;
  SetRecord r;
  read_set_record(unit, r, "FXRSTI", err);
  if (iserr(err)) return;
  setno = r.setno;
  szcn = r.szcn;
  iscn = r.iscn;
  iecn = r.iecn;
  // The statement must be readable again from its first record, so the kind record read for "fx"
  // is stepped over as well.
  services::krbsp(unit, caller == "fx" ? 2 : 1, err);
  if (iserr(err)) return peret("FXRSTI");
}

void fxstrnk(int n, int desc, int src, int dst, kr::Vec1<std::string>& stel, const kr::Vec1<float>& values,
             std::string& err) {
  // With nothing to rank, src and dst may hold anything; they are checked only for a positive n.
  if (n <= 0) return;
  if (src < 1 || dst < 1 || long(src) + n - 1 > stel.size() || long(dst) + n - 1 > stel.size() ||
      values.size() < n)
    return services::internal_error("E-Ranked set outside the element store", "FXSTRNK", err);
  kr::Vec1<float> xin, xout;
  kr::Vec1<int> perm;
  try {
    xin.assign(std::size_t(n));
    xout.assign(std::size_t(n));
    perm.assign(std::size_t(n));
  } catch (const std::bad_alloc&) {
    return services::alloc_failed(services::kStatNoMemory, "FXSTRNK", err);
  }
  for (int k = 1; k <= n; ++k) xin(k) = values(k);
  // perm(k) is the place in the source set of the element ranked k. Values 3, 9, 5 with desc
  // nonzero give perm 2, 3, 1, so names a, b, c come out as b, c, a.
  services::krrank(n, desc != 0 ? 1 : 0, xin, xout, perm);
  // The names are gathered aside first, since the source and destination ranges may overlap and a
  // direct copy could overwrite a name still to be read.
  std::vector<std::string> names(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) names[std::size_t(k - 1)] = stel(src + perm(k) - 1);
  for (int k = 1; k <= n; ++k) stel(dst + k - 1) = names[std::size_t(k - 1)];
}

namespace {

// The longest significant length of n names from position ad (at least 1).
int longest(const kr::Vec1<std::string>& stel, int ad, int n) {
  int m = 1;
  for (int k = 0; k < n; ++k) m = std::max(m, services::fbsll(stel(ad + k)));
  return m;
}

// Element k of a set named setname, tagged: the set's first letter in upper
// case and the number k, then the name (less a leading copy of the tag).
std::string tagged(std::string_view setname, int k, std::string_view el) {
  std::string tag(1, kr::upper(setname.empty() ? ' ' : setname[0]));
  tag += services::itoc(k);
  std::string_view rest = kr::rtrim(el);
  // For element 3 of a set "com" the tag is "C3": "wheat" becomes "C3wheat", and "C3wheat" or
  // "c3wheat" gives the same instead of a doubled tag.
  if (rest.size() >= tag.size() && kr::same_text_nocase(rest.substr(0, tag.size()), tag))
    rest = rest.substr(tag.size());
  std::string t = tag + std::string(rest);
  if (t.size() > 12) t.resize(12);
  return t;
}

// The part of a product name: the (tagged) name cut to min(limit, its
// significant length).
std::string part(std::string_view name, int limit) {
  std::string_view t = kr::rtrim(name);
  // A blank name counts as one character, so the part is never empty. With limit 6 "agriculture"
  // gives "agricu".
  const std::size_t len = std::min<std::size_t>(std::size_t(limit), t.empty() ? 1 : t.size());
  std::string p(name.substr(0, std::min(len, name.size())));
  p.resize(len, ' ');
  return p;
}

}  // namespace

void fxelpr(int scratch, kr::Vec1<std::string>& stel, std::string_view name1, std::string_view name2, int ad1,
            int ad2, int adp, int na, int nb, int& distinct, std::string& el1, std::string& el2, int& i1, int& j1,
            std::string& err) {
  if (scratch != 0) return services::internal_error("E-Unexpected scratch unit", "FXELPR", err);
  // el1, el2, i1 and j1 are set only when a clash is found; while distinct stays 1 they keep the
  // caller's values.
  distinct = 1;
  if (na <= 0 || nb <= 0) return;
  const long total = long(na) * long(nb);
  if (ad1 < 1 || ad2 < 1 || adp < 1 || long(ad1) + na - 1 > stel.size() || long(ad2) + nb - 1 > stel.size() ||
      long(adp) + total - 1 > stel.size())
    return services::internal_error("E-Product set outside the element store", "FXELPR", err);
  const int m1 = longest(stel, ad1, na), m2 = longest(stel, ad2, nb);
  bool tag1 = false, tag2 = false;
  int l1 = m1, l2 = m2;
  // The 12 characters less the underscore leave 11 for the two parts. Longest names of 4 and 9 do
  // not fit, so the second is tagged and cut to 7: element 2 "southwest" of "reg" becomes
  // "R2south". With 8 and 9 both are tagged and cut to 6 and 5. The tag stands in front so that
  // the cut falls on the name.
  if (m1 + m2 <= 11) {
  } else if (m1 <= 5) {
    tag2 = true;
    l2 = 11 - m1;
  } else if (m2 <= 5) {
    tag1 = true;
    l1 = 11 - m2;
  } else {
    tag1 = tag2 = true;
    l1 = 6;
    l2 = 5;
  }
  // The first parts are the same for every j: make them once.
  std::vector<std::string> first(static_cast<std::size_t>(na));
  for (int i = 1; i <= na; ++i) {
    const std::string& e = stel(ad1 + i - 1);
    first[std::size_t(i - 1)] = part(tag1 ? tagged(name1, i, e) : e, l1);
  }
  std::unordered_set<std::string> seen;
  seen.reserve(std::size_t(total));
  bool checking = true;
  std::vector<std::string> second(static_cast<std::size_t>(nb));
  for (int j = 1; j <= nb; ++j) {
    const std::string& e = stel(ad2 + j - 1);
    second[std::size_t(j - 1)] = part(tag2 ? tagged(name2, j, e) : e, l2);
  }
  // The factor names are taken before the product's names are written.
  std::vector<std::string> names1(static_cast<std::size_t>(na)), names2(static_cast<std::size_t>(nb));
  for (int i = 1; i <= na; ++i) names1[std::size_t(i - 1)] = stel(ad1 + i - 1);
  for (int j = 1; j <= nb; ++j) names2[std::size_t(j - 1)] = stel(ad2 + j - 1);
  for (int j = 1; j <= nb; ++j) {
    for (int i = 1; i <= na; ++i) {
      std::string name = first[std::size_t(i - 1)] + "_" + second[std::size_t(j - 1)];
      name = kr::pad(name, 12);
      // insert reports false when the folded name is already there, so the pair returned is the
      // later of the two that clash. The look-up then stops, while the names go on being written.
      if (checking && !seen.insert(fold_key(name)).second) {
        checking = false;
        distinct = 0;
        el1 = names1[std::size_t(i - 1)];
        el2 = names2[std::size_t(j - 1)];
        i1 = i;
        j1 = j;
      }
      // The first set runs fastest: with na 3, the pair i 2, j 2 is product element (2 - 1) * 3 +
      // 2 = 5.
      const long k = long(j - 1) * na + i;
      stel(adp + k - 1) = name;
    }
  }
}

}  // namespace engine
