#include "header_array/ha_find.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "header_array/ha_common.h"
#include "header_array/ha_records.h"
#include "header_array/ha_special.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"
#include "services/recent.h"
#include "services/units.h"

namespace header_array {

using namespace services;

namespace {

// Reads the first n characters of the next record: 0, -1 end of file, or a
// failure status (a record shorter than n is a failure; one the format never
// holds is kUndersizedRecord: shorter than any of it, or a header record
// right after another, as `before` tells, which is the length of the record
// read before, 0 for none, and becomes this one's).
int lead_chars(int unit, std::size_t n, std::string& out, std::size_t& before) {
  std::vector<unsigned char> rec;
  std::size_t length = 0;
  int st = fio::read_lead(unit, n, rec, &length);
  if (st != 0) return st;
  if (fio::undersized(length, std::exchange(before, length), fio::kLeastHeaderArrayRecord))
    return fio::kUndersizedRecord;
  if (rec.size() < n) return fio::kShortRecord;
  out.assign(rec.begin(), rec.begin() + long(n));
  return 0;
}

// The records of a file as one listing of it found them: where each begins
// and ends and its first bytes. Searches use it instead of reading the file
// again, for as long as the file on the unit is unchanged (its generation);
// a file closed and opened again unchanged (its content key) has it still.
constexpr std::size_t kLead = 64;
struct RecordIndex {
  using Entry = fio::RecordStart;  // lead: the first kLead bytes, or the whole record
  bool usable = false;  // the listing reached the end of the file undamaged
  std::vector<Entry> recs;
};

struct UnitIndex {
  std::uint64_t gen = 0;
  std::shared_ptr<const RecordIndex> ix;
};

std::map<int, UnitIndex>& indexes() {
  static std::map<int, UnitIndex> m;
  return m;
}

// The listings of the files met most recently, by content key, newest first.
using KeptListing = std::pair<fio::ContentKey, std::shared_ptr<const RecordIndex>>;
Recent<KeptListing, 8>& listings() {
  static Recent<KeptListing, 8> v;
  return v;
}

// Keeps the listing of a file's content; one listing a file: an older one of
// the same file no longer holds.
void keep_listing(const fio::ContentKey& key, std::shared_ptr<const RecordIndex> ix) {
  listings().add({key, std::move(ix)},
                 [&](const KeptListing& e) { return e.first.dev == key.dev && e.first.ino == key.ino; });
}

// The listing of the file on the unit: one kept for the same content, else
// a new one (kept unless a read failure of the system stopped it, or the
// file changed while it was listed). A failure of the system, or a watched
// input found changed, sets failed to its status.
std::shared_ptr<const RecordIndex> listing(int unit, int& failed) {
  fio::ContentKey key;
  const int keyed_st = fio::content_key(unit, key);
  if (keyed_st == fio::kChangedMeanwhile) {
    failed = keyed_st;
    return nullptr;
  }
  const bool keyed = keyed_st == 0;
  auto& kept = listings();
  if (keyed) {
    if (const KeptListing* e = kept.find([&](const KeptListing& k) { return k.first == key; })) return e->second;
  }
  auto ix = std::make_shared<RecordIndex>();
  const int st = fio::list_records(unit, kLead, ix->recs, fio::kLeastHeaderArrayRecord);
  ix->usable = st == -1;
  if (!ix->usable) ix->recs = {};
  fio::ContentKey after;
  if (fio::system_failure(st) || st == fio::kChangedMeanwhile) {
    failed = st;
  } else if (keyed && fio::content_key(unit, after) == 0 && after == key) {
    keep_listing(key, ix);
  }
  return ix;
}

// The index of the file on the unit, from a listing when the file is new to
// it; null when the file cannot be indexed (then it is searched by
// reading). A listing that a read failure of the system stopped (not damage,
// which the reading search meets and reports itself) sets failed to its
// status. The position of the unit is kept.
const RecordIndex* record_index(int unit, int& failed) {
  const std::uint64_t gen = fio::generation(unit);
  if (gen == 0 || fio::form_of(unit) != fio::Form::unformatted) return nullptr;
  UnitIndex& ux = indexes()[unit];
  if (ux.gen != gen) {
    // Indexes of units since written or closed are dropped, so that only
    // files as they stand are held by unit.
    std::erase_if(indexes(),
                  [&](const auto& kv) { return kv.first != unit && fio::generation(kv.first) != kv.second.gen; });
    ux = UnitIndex{gen, listing(unit, failed)};
  }
  return ux.ix && ux.ix->usable ? ux.ix.get() : nullptr;
}

// The first n characters of record k of the index as lead_chars would read
// them (-1 past the last record); on failure the unit is left after the
// record, as reading it would.
int indexed_lead(int unit, const RecordIndex& ix, std::size_t k, std::size_t n, std::string& text) {
  if (k >= ix.recs.size()) return -1;
  const RecordIndex::Entry& e = ix.recs[k];
  if (e.lead.size() < n) return fio::seek(unit, e.next), fio::kShortRecord;
  text = e.lead.substr(0, n);
  return 0;
}

}  // namespace

const std::vector<fio::RecordStart>* indexed_records(int unit) {
  const std::uint64_t gen = fio::generation(unit);
  const auto it = indexes().find(unit);
  if (gen == 0 || it == indexes().end() || it->second.gen != gen || !it->second.ix || !it->second.ix->usable)
    return nullptr;
  return &it->second.ix->recs;
}

void list_ahead(const std::vector<std::string>& names) {
  std::vector<fio::NamedListing> files;
  try {
    files.resize(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) files[k].name = names[k];
  } catch (const std::bad_alloc&) {
    return;  // each file is listed when a search first needs it
  }
  fio::list_files(files, kLead, fio::kLeastHeaderArrayRecord);
  // Only whole listings are kept: a damaged or unreadable file is listed
  // again when it is searched, which reports what it meets as before.
  for (fio::NamedListing& f : files) {
    if (f.status != -1) continue;
    if (listings().find([&](const KeptListing& k) { return k.first == f.key; })) continue;
    try {
      auto ix = std::make_shared<RecordIndex>();
      ix->usable = true;
      ix->recs = std::move(f.records);
      keep_listing(f.key, std::move(ix));
    } catch (const std::bad_alloc&) {
      return;
    }
  }
}

void forget_record_listings() {
  indexes().clear();
  listings().clear();
}

namespace {

// wrap_search through the index: the same records are met in the same order
// and the unit is left where reading them would have left it. -2 when the
// index cannot serve this search.
template <class Match>
int indexed_search(int unit, std::size_t n, Match match, int& found, std::string& text) {
  if (n > kLead) return -2;
  int failed = 0;
  const RecordIndex* ix = record_index(unit, failed);
  if (failed != 0) return failed;
  std::int64_t here = 0;
  if (!ix || fio::tell(unit, here) != 0) return -2;
  // The first record at or after the position (the records are in file order).
  std::size_t k = std::size_t(std::lower_bound(ix->recs.begin(), ix->recs.end(), here,
                                               [](const RecordIndex::Entry& e, std::int64_t at) { return e.at < at; }) -
                              ix->recs.begin());
  const bool at_end = k == ix->recs.size() && (ix->recs.empty() ? here == 0 : here == ix->recs.back().next);
  if (!at_end && (k == ix->recs.size() || ix->recs[k].at != here)) return -2;
  for (int pass = 1; pass <= 2; ++pass) {
    for (; k < ix->recs.size(); ++k) {
      if (int st = indexed_lead(unit, *ix, k, n, text)) return st;
      if (match(text)) {
        found = 1;
        return fio::seek(unit, ix->recs[k].next), 0;
      }
    }
    fio::rewind(unit);
    k = 0;
  }
  return 0;
}

// The search of ps4bfs and its relatives: from the current position to the
// end, then once more from the start. On failure the status is returned.
template <class Match>
int wrap_search(int unit, std::size_t n, Match match, int& found, std::string& text) {
  found = 0;
  if (int st = indexed_search(unit, n, match, found, text); st != -2) return st;
  for (int pass = 1; pass <= 2; ++pass) {
    // The record before the first one read is not known.
    std::size_t before = 0;
    for (;;) {
      int st = lead_chars(unit, n, text, before);
      if (st == -1) break;
      if (st != 0) return st;
      if (match(text)) {
        found = 1;
        return 0;
      }
    }
    fio::rewind(unit);
  }
  return 0;
}

}  // namespace

namespace {
// ps4bfs, giving the status of a read that failed the search (0 none).
int search_header(int unit, std::string_view header, int& found, std::string& err) {
  found = 0;
  if (header.size() != 4) return plain_err("PS4BFS", "E-HEADER HAS WRONG LENGTH", err), 0;
  if (all_blank(header)) return plain_err("PS4BFS", "E-INVALID HEADER: ALL BLANKS", err), 0;
  std::string text;
  int st = wrap_search(unit, 4, [&](const std::string& t) { return kr::same_text_nocase(t, header) && !all_blank(t); },
                       found, text);
  if (st != 0) {
    report_read_std(unit, st, err);
    peretm("PS4BFS", err);
  }
  return st;
}
}  // namespace

void ps4bfs(int unit, std::string_view header, int& found, std::string& err) {
  search_header(unit, header, found, err);
}

void ps4bfsbs(int unit, std::string_view header, int& found, std::string& err) {
  ps4bfs(unit, header, found, err);
  if (iserr(err)) return peret("PS4BFSBS");
  if (found == 1) {
    int st = fio::backspace(unit);
    if (st != 0) {
      report_read_std(unit, st, err);
      return peretm("PS4BFSBS", err);
    }
  }
}

void psfils(int unit, std::string_view text, int& found, std::string& err) {
  std::string buf;
  int st = wrap_search(unit, text.size(), [&](const std::string& t) { return t == text; }, found, buf);
  if (st != 0) {
    krtowe('t', 0, 'x', "Header is: " + std::string(text.substr(0, 69)));
    report_read_std(unit, st, err);
    return peretm("PSFILS", err);
  }
}

void psfil2(int unit, std::string_view text, int ignore_case, int report, int& found, std::string& text_found,
            std::string& err) {
  text_found = " ";
  found = 0;
  if (text.size() > 256) return internal_error("E-LENCH too large", "PSFIL2", err);
  const std::string want = ignore_case ? kr::to_upper(text) : std::string(text);
  std::string buf;
  int st = wrap_search(
      unit, text.size(), [&](const std::string& t) { return (ignore_case ? kr::to_upper(t) : t) == want; }, found,
      buf);
  if (st != 0) {
    report_read_std(unit, st, err);
    return peretm("PSFIL2", err);
  }
  if (found == 1) {
    text_found = buf;
    return;
  }
  if (report == 0) return;
  krto2("\\n \\%\\% while searching unit number %i,", " unable to find header \"%s\".\\n", text, "", unit, 0, err);
  if (iserr(err)) return peret("PSFIL2");
  seterr(err, "E-header \"" + std::string(text) + "\" not found");
  peretm("PSFIL2", err);
}

void lsthd2(int unit, int count_only, int capacity, std::string_view capacity_name, std::span<std::string> list,
            int& count, std::string& err) {
  count = 0;
  if (count_only == 0 && long(list.size()) < capacity) return internal_error("E-Header list too small", "LSTHD2", err);
  fio::rewind(unit);
  // The headers come from the file's index when it has one, else from
  // reading the records.
  int failed = 0;
  const RecordIndex* ix = record_index(unit, failed);
  if (failed != 0) {
    report_read_std(unit, failed, err);
    return peretm("LSTHD2", err);
  }
  std::size_t k = 0, before = 0;
  std::string t;
  for (;;) {
    int st = ix ? indexed_lead(unit, *ix, k++, 4, t) : lead_chars(unit, 4, t, before);
    if (st == -1) break;
    if (st != 0) {
      report_read_std(unit, st, err);
      return peretm("LSTHD2", err);
    }
    if (all_blank(t)) continue;
    ++count;
    if (count_only != 0) continue;
    incpar(count, capacity, capacity_name, err);
    if (iserr(err)) return peret("LSTHD2");
    list[std::size_t(count - 1)] = t;
  }
  fio::rewind(unit);
}

void rdr2ha(int unit, std::string& type, std::string& storage, int capacity, int& ndim, std::span<int> dims,
            std::string& long_name, std::string& err, int* read_status) {
  if (read_status) *read_status = 0;
  if (capacity < 0 || long(dims.size()) < capacity) return internal_error("E-Unexpected dimension capacity", "RDR2HA", err);
  DescriptorRecord dr;
  const int st = read_descriptor(unit, dr, dims.first(std::size_t(capacity)));
  if (read_status) *read_status = st;
  const std::string& four = dr.lead;
  if (st == 0) {
    type = dr.type;
    storage = dr.storage;
    long_name = dr.long_name;
    ndim = dr.ndim;
  }
  if (st != 0) {
    report_read_plain(unit, st, err);
    return peretm("RDR2HA", err);
  }
  tstlei(1, ndim, "E 3 105", err);
  if (!iserr(err)) chk_le(ndim, capacity, "E 3 110", err);
  if (!iserr(err)) tsteqc(four, kBlanks4, "E 3 120", err);
  if (iserr(err)) return peretm("RDR2HA", err);
  if (type == "1C") {
    if (storage != "FULL") return plain_err("RDR2HA", "E-UNEXPECTED STORAGE METHOD", err);
    tsteqi(ndim, 2, "E 3 230", err);
    if (!iserr(err)) tstlei(0, dims[0], "E 3 240", err);
    if (!iserr(err)) tstlei(1, dims[1], "E 3 250", err);
  } else if (type == "2I" || type == "2R") {
    if (storage != "FULL") return plain_err("RDR2HA", "E-UNEXPECTED STORAGE METHOD", err);
    tsteqi(ndim, 2, "E 3 330", err);
    if (!iserr(err)) tstlei(0, dims[0], "E 3 340", err);
    if (!iserr(err)) tstlei(0, dims[1], "E 3 350", err);
  } else if (type == "RL" || type == "RE") {
    if (storage != "FULL" && storage != "SPSE") return plain_err("RDR2HA", "E-UNEXPECTED STORAGE METHOD", err);
  } else {
    return plain_err("RDR2HA", "E-UNEXPECTED DATA TYPE", err);
  }
  if (iserr(err)) return peretm("RDR2HA", err);
}

void hahmd0(int unit, std::int64_t& size, std::string& err) {
  std::string type, storage, name;
  int ndim = 0;
  std::array<int, 7> d{};
  rdr2ha(unit, type, storage, 7, ndim, d, name, err);
  if (iserr(err)) return peret("HAHMD0");
  size = (type == "1C") ? d[0] : size_product(std::span<const int>(d.data(), std::size_t(ndim)));
  int st = fio::backspace(unit);
  if (st != 0) {
    report_read_std(unit, st, err);
    return peretm("HAHMD0", err);
  }
}

void hahmd1(int unit, std::string_view header, std::int64_t& size, std::string& err) {
  if (!find_at_header(unit, header, 0, "HAHMD1", err)) return;
  hahmd0(unit, size, err);
  if (iserr(err)) return peret("HAHMD1");
}

std::int64_t strings_backed(int unit, std::string_view header, std::int64_t count, std::string& err) {
  if (!find_at_header(unit, header, 0, "STRINGS_BACKED", err)) return -1;
  std::int64_t at = 0;
  if (const int st = fio::tell(unit, at); st != 0) {
    report_read_std(unit, st, err);
    return peretm("STRINGS_BACKED", err), -1;
  }
  DescriptorRecord d;
  std::array<int, 2> dims{};
  const int st = read_descriptor(unit, d, dims);
  // A damaged descriptor is left to the array's reader, which reports it; a
  // read the system failed is reported here, not passed over.
  if (fio::system_failure(st)) {
    report_read_std(unit, st, err);
    return peretm("STRINGS_BACKED", err), -1;
  }
  std::int64_t backed = count;
  if (st == 0 && d.type == "1C" && d.ndim >= 2 && dims[1] >= 1) {
    const std::int64_t left = bytes_after(unit, err);
    if (left < 0) return peretm("STRINGS_BACKED", err), -1;
    backed = std::min(count, left / dims[1]);
  }
  if (const int back = fio::seek(unit, at); back != 0) {
    report_read_std(unit, back, err);
    return peretm("STRINGS_BACKED", err), -1;
  }
  return backed;
}

void fndarr(int unit, std::string_view header, std::string& type, int& dim1, int& dim2, std::string& long_name,
            int& found, std::string& err, int* read_status) {
  found = 0;
  int ignored = 0;
  int& failed = read_status ? *read_status : ignored;
  failed = 0;
  if (header.size() != 4) return plain_err("FNDARR", "E-UNEXPECTED HEADER LENGTH", err);
  if (all_blank(header)) return plain_err("FNDARR", "E-HEADER CANNOT BE ALL BLANKS", err);
  failed = search_header(unit, header, found, err);
  if (iserr(err)) return peret("FNDARR");
  if (found == 0) return;
  std::string storage;
  int ndim = 0;
  std::array<int, 7> d{};
  rdr2ha(unit, type, storage, 7, ndim, d, long_name, err, &failed);
  if (iserr(err)) return peret("FNDARR");
  if (type != "2I" && type != "2R" && type != "1C") return plain_err("FNDARR", "E-UNEXPECTED DATA TYPE", err);
  if (storage != "FULL") return plain_err("FNDARR", "E-UNEXPECTED STORAGE METHOD", err);
  dim1 = d[0];
  dim2 = ndim >= 2 ? d[1] : 0;
  if (dim1 < 0 || dim2 < (type == "1C" ? 1 : 0)) return plain_err("FNDARR", "E-UNEXPECTED SIZE OF DATA", err);
  int st = fio::backspace(unit);
  if (st != 0) {
    failed = st;
    report_read_std(unit, st, err);
    return peretm("FNDARR", err);
  }
}

namespace {
// Passes over record groups; lead is empty for groups without leading text.
void skip_groups(int unit, int groups, std::string_view lead, std::string_view name, std::string& err) {
  tstlei(1, groups, "E 1 110", err);
  if (iserr(err)) return peretm(name, err);
  std::vector<unsigned char> rec;
  for (int g = 1; g <= groups; ++g) {
    int prev = 0;
    for (int k = 1;; ++k) {
      int st = read_rec(unit, rec);
      std::string lt;
      int nrec = 0;
      if (st == 0) {
        fio::RecReader r(rec);
        lt = r.text(lead.size());
        nrec = r.i32();
        if (r.bad) st = fio::kShortRecord;
      }
      if (st != 0) {
        report_read_stop(unit, st, err);
        return peretm(name, err);
      }
      // The heads are the file's: a check that fails is its fault.
      if (k == 1) {
        if (!lead.empty() && !file_lead(unit, lt, lead, "E 2 115", name, err)) return;
        if (!file_le(unit, 1, nrec, "E 2 120", name, err)) return;
      } else {
        bool last = prev - 1 <= 1;
        if (!lead.empty() && !file_lead(unit, lt, lead, last ? "E 2 135" : "E 2 125", name, err)) return;
        if (!file_eq(unit, nrec, prev - 1, last ? "E 2 140" : "E 2 130", name, err)) return;
        if (last && !file_eq(unit, nrec, 1, "E 2 150", name, err)) return;
      }
      if (nrec <= 1) break;
      prev = nrec;
    }
  }
}
}  // namespace

void skar(int unit, int groups, std::string& err) { skip_groups(unit, groups, "", "SKAR  ", err); }

void skarb(int unit, int groups, std::string_view lead, std::string& err) {
  if (lead.empty()) return internal_error("E 1 105", "SKARB ", err);
  skip_groups(unit, groups, lead, "SKARB ", err);
}

void rhmd1(int unit, int lead_flag, int& count, std::string& err) {
  std::vector<unsigned char> rec;
  int st = read_rec(unit, rec);
  int nrec = 0;
  if (st == 0) {
    fio::RecReader r(rec);
    if (lead_flag != 0) r.text(4);
    nrec = r.i32();
    count = r.i32();
    if (r.bad) st = fio::kShortRecord;
  }
  if (st != 0) {
    report_read_stop(unit, st, err);
    return peretm("RHMD1 ", err);
  }
  if (nrec > 1) {
    if (lead_flag != 0) skarb(unit, 1, kBlanks4, err);
    else skar(unit, 1, err);
    if (iserr(err)) return peret("RHMD1 ");
  }
}

void rhmdv2(int unit, std::string_view style, std::string_view header, int report, int& found, std::int64_t& count,
            std::string& err) {
  ps4bfs(unit, header, found, err);
  if (iserr(err)) return peret("RHMDV2");
  if (found == 1) {
    if (style == "ha") {
      hahmd0(unit, count, err);
    } else if (style == "4b") {
      int c = 0;
      rhmd1(unit, 1, c, err);
      count = c;
    } else {
      return internal_error("E-Unexpected ReadStyle:" + std::string(style), "RHMDV2", err);
    }
    if (iserr(err)) return peret("RHMDV2");
    return;
  }
  count = -1;
  if (report == 0) return;
  krto1("Header \"%t\" not found.", header, 0, err);
  if (iserr(err)) return peret("RHMDV2");
  internal_error("E-Header not found", "RHMDV2", err);
}

void rhmd1h(int unit, std::string_view header, std::int64_t& count, std::string& err) {
  std::string style = "  ";
  krflwt("rd", unit, style, err);
  if (!iserr(err)) {
    int found = 0;
    rhmdv2(unit, style, header, 1, found, count, err);
  }
  if (iserr(err)) {
    krtowe('t', 0, 'x', "Header is " + std::string(header));
    return peret("RHMD1H");
  }
}

bool find_at_header(int unit, std::string_view header, int notice, std::string_view name, std::string& err) {
  if (header.size() != 4) {
    if (notice != 0) internal_error("E-UNEXPECTED HEADER LENGTH", name, err);
    else plain_err(name, "E-UNEXPECTED HEADER LENGTH", err);
    return false;
  }
  int found = 0;
  ps4bfs(unit, header, found, err);
  if (iserr(err)) return peret(name), false;
  if (found == 0) {
    krto1("\\n There is no header '%s' on the file.", header, 0, err);
    if (iserr(err)) return peret(name), false;
    plain_err(name, "E-HEADER NOT FOUND", err);
    return false;
  }
  return true;
}

void ckhln(std::string_view header, std::string_view long_name, std::string& out_name, std::string& err) {
  if (header.size() != 4) {
    krto2("\\n Headers on Header Array files must have exactly %i%s", "\\x", " characters,", "", 4, 0, err);
    if (iserr(err)) return peret("CKHLN ");
    krto2("  but, in one call to subroutine '%t', the", "\\n   header '%t' has %i characters.", "CKHLN", header,
          int(header.size()), 0, err);
    if (iserr(err)) return peret("CKHLN ");
    return plain_err("CKHLN ", "E-UNEXPECTED HEADER LENGTH", err);
  }
  if (all_blank(header)) {
    krto1("  ** ERROR in subroutine '%t'.", "CKHLN", 0, err);
    if (iserr(err)) return peret("CKHLN ");
    krto1("   When called in that subroutine, the variable HEADER%s\\n", "    contained only blank characters.", 0,
          err);
    if (iserr(err)) return peret("CKHLN ");
    krto("   This is not a valid header.", err);
    if (iserr(err)) return peret("CKHLN ");
    return plain_err("CKHLN ", "E-INVALID HEADER", err);
  }
  out_name = kr::pad(long_name, 70);
  if (long_name.size() <= 70) return;
  krto("\\n  \\%\\%WARNING **", err);
  if (iserr(err)) return peret("CKHLN ");
  krto2("\\n Long names on Header Array files must have exactly %i%s", "\\x", " characters,", "", 70, 0, err);
  if (iserr(err)) return peret("CKHLN ");
  krto2("  but, in one call to subroutine '%t', the", "\\n   long name has %i characters.", "CKHLN", "",
        int(long_name.size()), 0, err);
  if (iserr(err)) return peret("CKHLN ");
  krto1(" It has been truncated to:\\n   '%t'.", out_name, 0, err);
  if (iserr(err)) return peret("CKHLN ");
  krto("  ** END OF WARNING **", err);
  if (iserr(err)) return peret("CKHLN ");
  krwrn1();
  seterr(err, "W-Long name truncated");
}

namespace {

// The header of the array the unit is in: the last header record (a record
// of four characters) that begins before its position; blank when the file
// has no record index.
std::string header_before_position(int unit) {
  const auto* recs = indexed_records(unit);
  std::int64_t pos = 0;
  if (recs == nullptr || fio::tell(unit, pos) != 0) return "";
  std::string header;
  for (const auto& r : *recs) {
    if (r.at >= pos) break;
    if (r.lead.size() == 4) header = r.lead;
  }
  return header;
}

}  // namespace

void report_content_fault(int unit, std::string_view header, std::string_view text, std::string& err) {
  report_damaged_file(unit, kr::rtrim(header).empty() ? header_before_position(unit) : std::string(header), text,
                      err);
}

void content_fault(int unit, std::string_view header, std::string_view text, std::string_view name,
                   std::string& err) {
  report_content_fault(unit, header, text, err);
  peretm(name, err);
}

}  // namespace header_array
