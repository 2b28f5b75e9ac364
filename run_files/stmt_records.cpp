#include "run_files/stmt_records.h"

#include "services/fio.h"

namespace run_files {

namespace fio = services::fio;

namespace {

void letter(fio::RecWriter& w, char c) { w.text(std::string(1, c), 1); }

// The first fields of a SUBSET record by map or by run: the subset, its
// small and big set and the letter of the layout.
void subset_head(fio::RecWriter& w, int ssno, int small, int big, char c) {
  w.text("    ");
  w.i32(ssno);
  w.i32(small);
  w.i32(big);
  letter(w, c);
}

// The last fields of every SUBSET record: the two sets' names and the
// Postsim letter.
void subset_tail(fio::RecWriter& w, const std::string& small_name, const std::string& big_name, char postsim) {
  w.text(small_name, 12);
  w.text(big_name, 12);
  letter(w, postsim);
}

}  // namespace

std::vector<unsigned char> set_record_bytes(const SetRecord& r) {
  fio::RecWriter w;
  w.text("    ");
  w.i32(r.setno);
  w.text(r.setnm, 12);
  w.i32(r.szub0);
  letter(w, r.type);
  letter(w, r.szst);
  letter(w, r.elst);
  w.i32(r.elfn);
  w.text(r.elhd, 4);
  w.i32(r.isin);
  w.i32(r.iein);
  w.i32(r.szcn);
  w.i32(r.iscn);
  w.i32(r.iecn);
  w.text(r.istem, 6);
  letter(w, r.setcnd);
  w.i32(r.set1);
  w.i32(r.set2);
  w.i32(r.iscomp ? 1 : 0);
  letter(w, r.postsim);
  return w.b;
}

std::vector<unsigned char> subset_map_record_bytes(const SubsetMapRecord& r) {
  fio::RecWriter w;
  subset_head(w, r.ssno, r.small, r.big, r.kind);
  w.i32(r.fileno);
  w.text(r.header, 4);
  subset_tail(w, r.small_name, r.big_name, r.postsim);
  return w.b;
}

std::vector<unsigned char> subset_run_record_bytes(const SubsetRunRecord& r) {
  fio::RecWriter w;
  subset_head(w, r.ssno, r.small, r.big, r.elst);
  subset_tail(w, r.small_name, r.big_name, r.postsim);
  return w.b;
}

std::vector<unsigned char> subset_complement_record_bytes(const SubsetComplementRecord& r) {
  fio::RecWriter w;
  w.text("    ");
  w.i32(r.big);
  w.i32(r.removed);
  w.i32(int(r.chain.size()));
  for (int c : r.chain) w.i32(c);
  subset_tail(w, r.small_name, r.big_name, r.postsim);
  return w.b;
}

std::vector<unsigned char> range_check_record_bytes(const RangeCheckRecord& r) {
  fio::RecWriter w;
  w.text("    ");
  letter(w, r.when);
  w.text(r.op, 2);
  w.text(r.bound, 20);
  w.i32(r.csno);
  w.i32(int(r.sets.size()));
  for (int k : r.sets) w.i32(k);
  w.text(r.name, 12);
  w.i32(r.skip_initial ? 1 : 0);
  return w.b;
}

}  // namespace run_files
