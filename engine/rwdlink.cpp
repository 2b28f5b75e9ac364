// The executor's calls into the copies through subset maps, the reads with
// label checks, the set and GAMS writers, the Display pages and the text
// comment blocks, each given what the statement's records and argument
// description say.
#include <vector>

#include "engine/display.h"
#include "engine/labelread.h"
#include "engine/mapcopy.h"
#include "engine/rwdwork.h"
#include "engine/setout.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace engine::rwd {

namespace {

// Turns one statement's records and seven-slot argument description into single calls of the copy,
// read and write routines, so their long argument lists are put together in one place. The calling
// functions take what they need from Work and end in passed, which makes a callee's error a false
// result. Values of subset statements sit in a work array shaped by the counts, and the two subset
// copies move them to or from the whole array.
const header_array::Dims7 kOnes{1, 1, 1, 1, 1, 1, 1};

// The statement's list counts from 0 and the one passed on from 1, hence k + 1: entries 8 and 3
// become list(1) = 8 and list(2) = 3. Without map steps the list still holds a single 0, so it is
// never empty.
kr::Vec1<int> step_list(const Statement& s) {
  kr::Vec1<int> list(s.sslist.empty() ? 1 : s.sslist.size(), 0);
  for (std::size_t k = 0; k < s.sslist.size(); ++k) list(long(k + 1)) = s.sslist[k];
  return list;
}

ExpectedLabels expected(const Work& w) {
  ExpectedLabels e;
  e.coef_name = kr::pad(w.sname, 12);
  e.ndim = w.s.nind;
  e.setno = w.a.stset;
  e.elno = w.a.fixed;
  return e;
}

}  // namespace

bool subset_copy_real(char dir, const Work& w, std::span<float> work, std::span<float> whole, std::string& err) {
  fxtrss(dir, work, "DWA", w.a.count, w.a.ext, whole, w.a.lower, tables::pvinc6.ssmp, w.a.nmap, step_list(w.s),
         tables::pvinc5.ssios, err);
  return passed(err);
}

bool subset_copy_int(char dir, const Work& w, std::span<int> work, std::span<int> whole, std::string& err) {
  fxtiss(dir, work, "DIWA", w.a.count, w.a.ext, whole, w.a.lower, tables::pvinc6.ssmp, w.a.nmap, step_list(w.s),
         tables::pvinc5.ssios, err);
  return passed(err);
}

bool read_block(Work& w, const header_array::WorkFor& work_for, std::vector<std::string>& rdstel, std::string& lname,
                std::string& err) {
  header_array::LabelsIn labels;
  labels.reset(7);
  // The caller's names are lent to the call by a swap and taken back by the second one, which
  // stands before the error test so that rdstel is restored after a failed read too.
  labels.list.swap(rdstel);
  fxgr7c(w.unit, w.s.head, w.rloc, w.a.ext, w.a.lower, w.a.count, w.pass.report ? 1 : 0, lname, work_for, 1, w.chkrd,
         expected(w), labels, err);
  labels.list.swap(rdstel);
  return passed(err);
}

bool read_whole(Work& w, std::span<float> work, std::vector<std::string>& rdstel, header_array::Dims7& sizes,
                std::string& lname, std::string& err) {
  header_array::LabelsIn labels;
  labels.reset(7);
  labels.list.swap(rdstel);
  fxgtrv(w.unit, w.s.head, work, "DWA", 1, sizes, 7, lname, w.pass.report ? 1 : 0, w.chkrd, expected(w), labels,
         err);
  labels.list.swap(rdstel);
  return passed(err);
}

bool work_file_read(Work& w, std::span<float> whole, std::string& err) {
  // Lower bounds of 1 with the declared extents as counts cover the whole coefficient, whatever
  // part the statement names.
  r7rdc(w.run.owunit, w.cspos, w.a.ext, whole, kOnes, w.a.ext, err);
  return passed(err);
}

bool text_head(Work& w, std::string& err) {
  TextHeadCall c;
  c.unit = w.unit;
  c.name = kr::pad(w.s.objname, 15);
  c.nind = w.s.nind;
  c.lower = w.a.lower;
  c.counts = w.a.count;
  c.style = w.sepmode;
  c.label = kr::pad(w.s.labtxt, 80);
  c.sets = w.a.stset;
  c.fixed = w.a.fixed;
  fxhwct(c, tables::pvinc5, tables::pvinc3.stel, err);
  return passed(err);
}

bool write_gams(Work& w, std::span<float> reals, std::span<int> ints, std::string& err) {
  GamsArray a;
  a.dattp = w.s.cstp;
  a.ndim = w.s.nind;
  a.reals = reals;
  a.rdim = w.a.ext;
  a.ints = ints;
  a.idim = w.a.ext;
  kr::Vec1<char> setdn(1, 'w');
  fxwrig(w.unit, a, kr::pad(w.sname, 12), w.s.argset, tables::pvinc5, tables::pvinc3.stel, w.pass.report, false, setdn,
         true, "", err);
  return passed(err);
}

bool display_page(Work& w, std::span<float> reals, std::span<int> ints, std::string& err) {
  const bool sub = w.s.actp == 'S';
  DisplayCall c;
  c.unit = w.run.dspunit;
  c.type = w.s.cstp;
  c.reals = reals;
  c.ints = ints;
  c.name = kr::pad(w.s.objname, 15);
  c.nind = w.s.nind;
  for (std::size_t k = 0; k < 7; ++k) {
    // In form 'S' the values are packed by the counts, so the counts serve as extents and the
    // lower bounds are 1. Extent 10, lower bound 3 and count 4 give 4 and 1 here, but 10 and 3 in
    // the other forms. A count of 0 gives extent 1.
    c.extents[k] = sub ? (w.a.count[k] > 1 ? w.a.count[k] : 1) : w.a.ext[k];
    c.lower[k] = sub ? 1 : w.a.lower[k];
  }
  c.counts = w.a.count;
  c.full = w.a.full;
  c.sets = w.s.argset;
  c.shown_sets = w.a.stset;
  c.fixed = w.a.fixed;
  c.label = kr::pad(w.s.labtxt, 80);
  fxdsp("fx", c, w.run.display, tables::pvinc5, tables::pvinc3.stel, err);
  return passed(err);
}

bool write_set(Work& w, std::string& err) {
  // main_record accepts a csno for type 's' only at zero or below, so the sign is turned here: -5
  // writes set 5.
  fxwse(w.s.form, w.unit, -w.s.csno, tables::pvinc5, tables::pvinc3.stel, w.s.head, w.s.longname, err);
  return passed(err);
}

bool write_all_sets(Work& w, std::string& err) {
  fxwase(w.s.form, w.unit, w.pass.attempt == 1 && w.pass.fstpas, tables::fxpostsim1.pass3, tables::pvinc5,
         tables::pvinc3.stel, err);
  return passed(err);
}

}  // namespace engine::rwd
