/*
 * Turns the fields of statement records into bytes in memory. An encoder makes its own
 * fio::RecWriter, puts four blanks in, appends the fields one after another and returns the
 * writer's buffer, so no state passes from one call to the next and the caller does the writing to
 * a file. The order of the calls on the writer is the record's layout: moving one shifts the
 * fields after it for the reader. The SUBSET encoders share their head and tail helpers so that
 * the common fields stay alike.
 */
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

// Integers in a row.
void ints(fio::RecWriter& w, const std::vector<int>& v) {
  for (int x : v) w.i32(x);
}

}  // namespace

std::vector<unsigned char> kind_record_bytes(std::string_view kind) {
  fio::RecWriter w;
  w.text("    ");
  w.text(kind, 2);
  return w.b;
}

std::vector<unsigned char> kind_record_bytes(std::string_view kind, int stno) {
  // Starting from the bytes of the unnumbered record keeps the two forms identical up to the kind;
  // the number simply follows.
  fio::RecWriter w{kind_record_bytes(kind)};
  w.i32(stno);
  return w.b;
}

// The widths add up to the 75 bytes: 4 blanks, eleven integers of 4 bytes (44), texts of 12, 4 and
// 6 (22) and five single letters.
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
  // The length goes in front of the chain so that a reader knows where it ends: a chain of 4 and 7
  // is written as 2, 4, 7, and an empty one as 0 alone.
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

std::vector<unsigned char> transfer_record_bytes(const TransferRecord& r) {
  fio::RecWriter w;
  w.text("    ");
  w.text(r.trhead, 4);
  w.i32(r.fln1);
  w.i32(r.fln2);
  return w.b;
}

std::vector<unsigned char> rwd_mapping_record_bytes(const RwdMappingRecord& r) {
  fio::RecWriter w;
  w.text("    ");
  letter(w, r.mpform);
  w.i32(r.csno);
  w.text(r.mpname, 12);
  w.i32(r.mpdom);
  w.i32(r.mpcod);
  // An unset length adds nothing, so the record is then one integer shorter; a length set to 0 is
  // still written.
  if (r.lnlen) w.i32(*r.lnlen);
  return w.b;
}

std::vector<unsigned char> rwd_main_record_bytes(const RwdMainRecord& r) {
  fio::RecWriter w;
  w.text("    ");
  letter(w, r.actp);
  w.i32(r.csno);
  w.i32(r.nind);
  // The second bound keeps the index inside the array of 7. Unused places are not filled, so the
  // position of the later fields depends on nind.
  for (int k = 0; k < r.nind && k < int(r.argset.size()); ++k) w.i32(r.argset[std::size_t(k)]);
  w.i32(r.flno);
  w.i32(r.nwflno);
  letter(w, r.form);
  w.text(r.head, 4);
  w.text(r.updhead, 4);
  w.i32(r.lnlen);
  letter(w, r.cstp);
  w.i32(r.csow ? 1 : 0);
  w.text(r.objname, 15);
  w.i32(r.updmod ? 1 : 0);
  letter(w, r.firstact);
  w.text(r.txoo, 3);
  letter(w, r.txsep);
  w.i32(r.readno);
  letter(w, r.rd1st);
  w.text(r.labtxt, 80);
  letter(w, r.postsim);
  w.i32(r.isvar ? 1 : 0);
  letter(w, r.hdopt);
  return w.b;
}

std::vector<unsigned char> rwd_long_name_record_bytes(std::string_view name, int width) {
  fio::RecWriter w;
  w.text("    ");
  // A negative width must become 0 before the conversion, which would otherwise turn it into a
  // huge unsigned one.
  w.text(name, std::size_t(width > 0 ? width : 0));
  return w.b;
}

std::vector<unsigned char> rwd_argument_record_bytes(const RwdArgumentRecord& r) {
  fio::RecWriter w;
  w.text("    ");
  ints(w, r.ieint);
  // Form 'c' has no subset lists: fixed elements 0 and 3 give the blanks, 0, 3 and the closing 0.
  if (r.actp == 'S') {
    ints(w, r.ssarg);
    ints(w, r.nssmap);
    w.i32(r.nmaps);
    ints(w, r.sslist);
  }
  w.i32(0);
  return w.b;
}

}  // namespace run_files
