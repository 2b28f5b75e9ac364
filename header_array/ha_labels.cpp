/*
 * Reads and writes the labels of a real array: its set names, a code for how each dimension is
 * labelled, and the element names. On the file a label record comes first, then one group of names
 * for each distinct set. rdhset reads the record and rdhseb the groups, in that order, with
 * LabelsIn carrying counts and codes from one to the other; without storing, the same steps only
 * pass over the labels. For writing, check_labels tests the labels and builds the two lists that
 * write_labels then needs.
 */
#include "header_array/ha_labels.h"

#include <algorithm>
#include <vector>

#include "header_array/ha_common.h"
#include "header_array/ha_find.h"
#include "header_array/ha_read2d.h"
#include "header_array/ha_write2d.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/run_state.h"

namespace header_array {

using namespace services;

// list and list_name are moved out and put back because they belong to the caller: list is the
// room for element names, and its size is the limit tested later. The rest returns to its starting
// state, with names of 12 blanks.
void LabelsIn::reset(int capacity) {
  std::vector<std::string> keep_list = std::move(list);
  std::string keep_name = std::move(list_name);
  services::reset_to_start(*this);
  list = std::move(keep_list);
  list_name = std::move(keep_name);
  const std::size_t c = std::size_t(std::max(capacity, 0));
  single_names.assign(c, std::string(12, ' '));
  set_names.assign(c, std::string(12, ' '));
  dim_set.assign(c, 0);
  codes.assign(c, ' ');
  per_dim.assign(c, 0);
  first_elt.assign(c, 0);
  set_sizes_read.assign(c, 0);
}

// Turns a flag into 1 or 0 by its low byte alone: 0x101 gives 1, 0x100 gives 0.
void krclog(std::int32_t& value) { value = (std::uint32_t(value) & 0xffu) != 0 ? 1 : 0; }

namespace {

// Reads the label record: only NKSET (store false, mode "t") or all of it
// (mode "T"); ACDIM and NELT are checked before the names and codes they
// count are read.
bool read_label_record(int unit, LabelsIn& L, int capacity, bool store, std::string& err) {
  std::vector<unsigned char> rec;
  int st = read_rec(unit, rec);
  fio::RecReader r(rec);
  if (st == 0) {
    r.text(4);
    L.nkset = r.i32();
    // Without storing, the number of name groups is all that is needed to skip them later, so the
    // rest of the record is not decoded.
    if (store) {
      std::int32_t fd = r.i32();
      L.acdim = r.i32();
      L.coef_name = r.text(12);
      std::int32_t fe = r.i32();
      krclog(fd);
      krclog(fe);
      L.flag_dim = fd;
      L.flag_elements = fe;
    }
    if (r.bad) st = fio::kShortRecord;
  }
  if (st != 0) {
    report_read_stop(unit, st, err);
    peretm("RDHSE ", err);
    return false;
  }
  if (!store) return true;
  const int lim = std::min(capacity, 7);
  // Tested before the names are taken, since acdim then limits the index into vectors sized by
  // capacity.
  if (L.acdim > lim) {
    plain_err("RDHSE ", "E-ACDIM problem", err);
    return false;
  }
  const int ac = std::max(L.acdim, 0);
  for (int i = 0; i < ac; ++i) L.set_names[std::size_t(i)] = r.text(12);
  for (int i = 0; i < ac; ++i) L.codes[std::size_t(i)] = r.text(1)[0];
  for (int i = 0; i < ac; ++i) L.per_dim[std::size_t(i)] = r.i32();
  L.nelt = r.i32();
  // If the record has run out, nelt means nothing; the short record is then reported below instead
  // of a wrong count.
  if (!r.bad && L.nelt > lim) {
    plain_err("RDHSE ", "E-NELTRD problem", err);
    return false;
  }
  for (int i = 0; i < std::max(L.nelt, 0); ++i) L.single_names[std::size_t(i)] = r.text(12);
  if (r.bad) {
    report_read_stop(unit, fio::kShortRecord, err);
    peretm("RDHSE ", err);
    return false;
  }
  for (int i = ac; i < capacity; ++i) {
    L.set_names[std::size_t(i)] = std::string(12, ' ');
    L.codes[std::size_t(i)] = ' ';
    if (L.flag_elements != 0) L.per_dim[std::size_t(i)] = 0;
  }
  for (int i = std::max(L.nelt, 0); i < capacity; ++i) L.single_names[std::size_t(i)] = std::string(12, ' ');
  return true;
}

}  // namespace

// 't' and 'b' only pass over the label record and the name groups; 'T' and 'B' store them. 'T'
// also walks the dimensions, using sizes, to work out how many list places are counted, and 'B'
// repeats the walk while reading the names and must reach the same total, kept in tpstel.
void rdhse(int unit, std::span<const int> sizes, char mode, LabelsIn& L, int capacity, std::string& err) {
  if (mode == 't') {
    read_label_record(unit, L, capacity, false, err);
    return;
  }
  if (mode == 'b') {
    if (L.nkset >= 1) skarb(unit, L.nkset, kBlanks4, err);
    if (iserr(err)) return peret("RDHSE ");
    return;
  }
  if (mode != 'T' && mode != 'B') return internal_error("E-Unexpected HMTORD", "RDHSE ", err);
  if (capacity < 7 || sizes.size() < 7) return internal_error("E-DDSET problem", "RDHSE ", err);
  if (int(L.set_names.size()) < capacity || int(L.codes.size()) < capacity) L.reset(capacity);
  if (mode == 'T' && !read_label_record(unit, L, capacity, true, err)) return;
  if (mode == 'B') L.sets_read = 0;
  // Without element labels no groups are read, so the number of sets and the number of single
  // names are both expected to be 0.
  if (L.flag_elements == 0) {
    if (mode == 'B') {
      tsteqi(L.sets_read, L.nkset, "E 1 160", err);
      if (!iserr(err)) tsteqi(0, L.nelt, "E 1 170", err);
      if (iserr(err)) return peretm("RDHSE ", err);
    }
    return;
  }
  const int list_cap = int(L.list.size());
  std::int64_t counter = 0;
  int ecount = 0;
  const int ac = std::max(L.acdim, 0);
  for (int i = 0; i < ac; ++i) {
    L.dim_set[std::size_t(i)] = i + 1;
    const char c = L.codes[std::size_t(i)];
    if (c == 'k') {
      int j = 0;
      for (; j < i; ++j)
        if (L.codes[std::size_t(j)] == 'k' && kr::same_text_nocase(L.set_names[std::size_t(j)], L.set_names[std::size_t(i)]))
          break;
      std::int64_t size = 0;
      if (j < i) {
        if (mode == 'B') {
          // A set met before is not read a second time. If dimensions 1 and 3 are both the set
          // REG, dimension 3 takes first_elt from dimension 1 and gets dim_set 1.
          L.first_elt[std::size_t(i)] = L.first_elt[std::size_t(j)];
          L.dim_set[std::size_t(i)] = j + 1;
        }
        size = sizes[std::size_t(j)];
      } else if (mode == 'B') {
        L.first_elt[std::size_t(i)] = int(counter + 1);
        int nread = 0;
        // The group goes in behind the places already counted. nread comes from the file and must
        // equal the size of the dimension, which is tested after the branches.
        xmrcbd(unit, L.list, L.list_name, 12, int(counter + 1), 12, nread, kBlanks4, err);
        if (iserr(err)) return peret("RDHSE ");
        L.set_sizes_read[std::size_t(L.sets_read++)] = nread;
        size = nread;
      } else {
        size = sizes[std::size_t(i)];
      }
      counter += size;
      if (size != sizes[std::size_t(i)]) return content_fault(unit, {}, "E-Size problem", "RDHSE ", err);
    } else if (c == 'e') {
      ++ecount;
      ++counter;
      if (mode == 'B') {
        incpar(int(std::min<std::int64_t>(counter, INT32_MAX)), list_cap, L.list_name, err);
        if (iserr(err)) return peret("RDHSE ");
        L.list[std::size_t(counter - 1)] = L.single_names[std::size_t(ecount - 1)];
        L.first_elt[std::size_t(i)] = int(counter);
      }
    } else if (c == 'u') {
      if (mode == 'B') L.first_elt[std::size_t(i)] = 0;
    } else {
      return content_fault(unit, {}, "E-Unexpected RDELST " + std::string(1, c), "RDHSE ", err);
    }
  }
  for (int i = ac; i < capacity; ++i) L.dim_set[std::size_t(i)] = 0;
  if (mode == 'T') {
    // A set of 10 names, one single name and an unlabelled dimension give 10 + 1 + 0 = 11.
    L.tpstel = int(std::min<std::int64_t>(counter, INT32_MAX));
  } else {
    if (counter != L.tpstel) return internal_error("E-TPSTEL problem", "RDHSE ", err);
    tsteqi(L.sets_read, L.nkset, "E 1 160", err);
    if (!iserr(err)) tsteqi(ecount, L.nelt, "E 1 170", err);
    if (iserr(err)) return peretm("RDHSE ", err);
  }
}

void rdhset(int unit, std::span<const int> sizes, int store, LabelsIn& L, int capacity, std::string& err) {
  rdhse(unit, sizes, store != 0 ? 'T' : 't', L, capacity, err);
  if (iserr(err)) return peret("RDHSET");
}

void rdhseb(int unit, std::span<const int> sizes, int store, LabelsIn& L, int capacity, std::string& err) {
  rdhse(unit, sizes, store != 0 ? 'B' : 'b', L, capacity, err);
  if (iserr(err)) return peret("RDHSEB");
}

// The record must come before the groups, because rdhseb works from what rdhset has put into L.
void rdhase(int unit, std::span<const int> sizes, int store, LabelsIn& L, int capacity, std::string& err) {
  rdhset(unit, sizes, store, L, capacity, err);
  if (!iserr(err)) rdhseb(unit, sizes, store, L, capacity, err);
  if (iserr(err)) return peret("RDHASE");
}

// Appends to marked the first dimension of each distinct set and to singles the name for each 'e'
// dimension, so both should arrive empty. No record is written here, so a refusal comes before any
// output of labels.
bool check_labels(const LabelsOut& L, const Dims7& d, std::vector<int>& marked, std::vector<std::string>& singles,
                  std::string& err) {
  if (L.acdim < 0 || L.acdim > 7) {
    seterr(err, "E-Unexpected ACDIM");
    return false;
  }
  const std::size_t ac = std::size_t(L.acdim);
  if (L.set_names.size() < ac || L.codes.size() < ac || L.per_dim.size() < ac || L.elad.size() < ac) {
    seterr(err, "E-Unexpected ACDIM");
    return false;
  }
  if (L.flag_dim != 0) {
    // With flag_dim set, dimensions beyond acdim may not be larger than 1: acdim 2 with 3 x 4 x 2
    // is refused.
    for (int k = L.acdim; k < 7; ++k)
      if (d[std::size_t(k)] > 1) {
        seterr(err, "E-ACDIM,ARDIM problem");
        return false;
      }
  }
  if (L.flag_elements == 0) return true;
  const int list = int(L.elements.size());
  for (int i = 0; i < L.acdim; ++i) {
    const char c = L.codes[std::size_t(i)];
    if (c == 'k') {
      bool seen = false;
      for (int j = 0; j < i && !seen; ++j)
        seen = L.codes[std::size_t(j)] == 'k' && kr::same_text_nocase(L.set_names[std::size_t(j)], L.set_names[std::size_t(i)]);
      if (!seen) marked.push_back(i);
    } else if (c == 'e') {
      const int e = L.elad[std::size_t(i)];
      if (e < 1 || e > list) {
        seterr(err, "E-Unexpected ELAD");
        return false;
      }
      singles.push_back(L.elements[std::size_t(e - 1)]);
    } else if (c != 'u') {
      seterr(err, "E-Unexpected STELST " + std::string(1, c));
      return false;
    }
  }
  int mr = mmrl("mmrlch", err);
  for (int i : marked) {
    if (iserr(err) || !xmpwcb_fits(L.elements.size(), 12, L.elad[std::size_t(i)], d[std::size_t(i)], 12, mr, err))
      return false;
  }
  return true;
}

// Lays the record out in the order read_label_record takes it: all set names, then all codes, then
// all per_dim values, not dimension by dimension. marked and singles must be those check_labels
// made for the same L and d.
bool write_labels(int unit, const LabelsOut& L, const Dims7& d, const std::vector<int>& marked,
                  const std::vector<std::string>& singles, std::string_view name, std::string& err) {
  fio::RecWriter w;
  w.text(kBlanks4);
  w.i32(int(marked.size()));
  w.i32(L.flag_dim != 0 ? 1 : 0);
  w.i32(L.acdim);
  w.text(L.coef_name, 12);
  w.i32(L.flag_elements != 0 ? 1 : 0);
  for (int i = 0; i < L.acdim; ++i) w.text(L.set_names[std::size_t(i)], 12);
  for (int i = 0; i < L.acdim; ++i) w.text(std::string(1, L.codes[std::size_t(i)]), 1);
  for (int i = 0; i < L.acdim; ++i) w.i32(L.per_dim[std::size_t(i)]);
  w.i32(int(singles.size()));
  for (const std::string& s : singles) w.text(s, 12);
  if (!write_rec(unit, w.b, err)) return peretm(name, err), false;
  // The record length and each group of names report their own failures.
  int mr = mmrl("mmrlch", err);
  int groups = 0;
  for (int i : marked) {
    if (iserr(err)) return peret(name), false;
    xmpwcb(unit, L.elements, 12, L.elad[std::size_t(i)], d[std::size_t(i)], 12, mr, kBlanks4, err);
    ++groups;
  }
  if (iserr(err)) return peret(name), false;
  tsteqi(groups, int(marked.size()), "E 1 160", err);
  if (iserr(err)) return peretm(name, err), false;
  return true;
}

}  // namespace header_array
