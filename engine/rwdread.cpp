// READ statements: values from a Header Array file, a text file or the
// terminal into the location of the coefficient, the terminal-data file that
// keeps what was typed, and the restoration in later passes of READ data
// saved in the updated-value store.
#include <algorithm>
#include <vector>

#include "engine/rwdwork.h"
#include "header_array/copy7.h"
#include "header_array/ha_blocks7.h"
#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_sizes.h"
#include "header_array/ha_write2d.h"
#include "header_array/work_arrays.h"
#include "run_files/nondata.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/message.h"
#include "services/settings.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"
#include "text_output/tx_int_arrays.h"
#include "text_output/tx_real_arrays.h"

namespace engine::rwd {

using services::iserr;

namespace {

// Brings the values of a READ into the coefficient's location, either from a file or the terminal
// (do_read) or from the values saved in ucmem (restore_read). do_read picks one of four readers by
// the file's form and the value type. Where the arguments are not subset-mapped a reader fills the
// location directly; in form 'S' it fills the shared work array first and a subset copy spreads
// the values from there. The unit, location and argument description in Work must therefore be set
// before either entry is called. The acted flag tells the caller whether the store was changed.
std::span<float> ucmem_from(int pos) {
  kr::Vec1<float>& u = tables::pvinc7.ucmem;
  // Positions count from 1: in a store of 100 values, position 91 gives a span of 10 and position
  // 100 a span of one. A position outside the store gives an empty span, which restore_read then
  // refuses as too short.
  if (pos < 1 || pos > u.size()) return {};
  return {&u(pos), std::size_t(u.size() - pos + 1)};
}

// An integer matrix of the location as the text reader and writer take it
// (the first two declared extents).
kr::Vec1<int> int_matrix(const Work& w) {
  const std::int64_t n = std::int64_t(w.a.ext[0]) * w.a.ext[1];
  kr::Vec1<int> m(std::size_t(n), 0);
  // The whole declared matrix is copied, not just the block to be read, because read_text_int
  // copies all of it back and the elements outside the block must keep their values.
  std::copy_n(w.iloc.begin(), std::size_t(n), m.data());
  return m;
}

// True means go on. A reader can return with done at 0 and no error text, and that case is given
// the text here so that it still ends as a failure.
bool stopped(int done, std::string_view text, std::string& err) {
  if (done != 0) return true;
  return plain(text, err);
}

bool read_ha_real(Work& w, std::string& lname, std::string& err) {
  const Statement& s = w.s;
  const Args& a = w.a;
  // The names found on the file, one per value along each argument.
  std::int64_t names = 0;
  // The sum runs over all seven slots, unused ones included: counts 3 and 4 with five slots at 1
  // make room for 12 names.
  for (int c : a.count) names += c;
  std::vector<std::string> rdstel(std::size_t(names > 1 ? names : 1), std::string(12, ' '));
  if (s.hdopt == 'y') {
    int found = 0;
    header_array::ps4bfsbs(w.unit, s.head, found, err);
    if (!passed(err)) return false;
    if (found == 0) {
      if (w.pass.report) services::krto1("  [Header \"%t\" does not exist so nothing read.]", s.head, 0, err);
      // A missing optional header is no failure. With acted off, do_read leaves the long name
      // recorded for this READ as it was.
      w.acted = false;
      return passed(err);
    }
  }
  if (s.actp != 'S') {
    // The work array of the object's size, only when the stored shape needs it.
    auto work_for = [&w](std::int64_t need, std::string& e) {
      // A work array that already holds need values is kept. Otherwise the new size is the larger
      // of nelem and need, and at least 1: nelem 500 with need 800 asks for 800. The span is taken
      // again after that, since an earlier one would describe the former array.
      if (std::int64_t(rwork().size()) < need) {
        header_array::krdrw(e);
        if (!iserr(e)) header_array::krarw(int(std::max<std::int64_t>({w.nelem, need, 1})), e);
      }
      return rwork();
    };
    return read_block(w, work_for, rdstel, lname, err);
  }
  header_array::Dims7 sizes{1, 1, 1, 1, 1, 1, 1};
  if (!read_whole(w, rwork(), rdstel, sizes, lname, err)) return false;
  int match = 0, exact = 0;
  // The sizes found on the file are held against the counts before the maps are applied, because
  // the subset copy takes the work array to be shaped by those counts.
  header_array::krchmd(a.count, s.nind, sizes, match, exact, err);
  if (!passed(err)) return false;
  if (match == 0) return plain("E-Size mismatch", err);
  return subset_copy_real('t', w, rwork(), w.rloc, err);
}

bool read_ha_int(Work& w, std::string& lname, std::string& err) {
  const Statement& s = w.s;
  const Args& a = w.a;
  if (s.actp != 'S') {
    header_array::getisc(w.unit, s.head, w.iloc, a.ext[0], a.ext[1], a.lower[0], a.lower[1], a.count[0], a.count[1],
                         lname, err);
    return passed(err);
  }
  // The space needed is tested ahead of the read, so that an error stops the statement before the
  // work array is filled. Counts 20 and 30 ask for 600 values.
  services::incpar(int(std::int64_t(a.count[0]) * a.count[1]), header_array::kriwk.size, "DIWA", err);
  if (!passed(err)) return false;
  int rows = 0, cols = 0;
  header_array::getivn(w.unit, s.head, iwork(), 1, rows, cols, lname, err);
  if (!passed(err)) return false;
  // The two sizes are filled up with ones so that the seven-slot check used for reals serves
  // integers as well.
  header_array::Dims7 sizes{rows, cols, 1, 1, 1, 1, 1};
  int match = 0, exact = 0;
  header_array::krchmd(a.count, s.nind, sizes, match, exact, err);
  if (!passed(err)) return false;
  if (match == 0) return plain("E-Size mismatch", err);
  return subset_copy_int('t', w, iwork(), w.iloc, err);
}

bool read_text_real(Work& w, std::string& err) {
  const Statement& s = w.s;
  const Args& a = w.a;
  const text_output::TextLabels tl = text_labels(w);
  header_array::Dims7 n = a.count;
  int done = 0;
  const std::span<float> rw = rwork();
  if (s.actp != 'S') {
    text_output::rwr7tx("r", w.unit, "a", 1, s.nind, a.ext, w.rloc, a.lower, int(rw.size()), "DWA", rw, 1, n, s.txoo,
                         s.txsep, 0, &tl, w.pass.report ? 1 : 0, done, err);
    if (!passed(err)) return false;
    return stopped(done, "E-Stop because of RWR7TX error", err);
  }
  // Mode "v" gets an empty location with extents and bounds of 1. The values land in rw, and the
  // subset copy after it puts them in their places.
  const header_array::Dims7 ones{1, 1, 1, 1, 1, 1, 1};
  text_output::rwr7tx("r", w.unit, "v", 1, s.nind, ones, {}, ones, int(rw.size()), "DWA", rw, 1, n, s.txoo, s.txsep,
                       0, &tl, w.pass.report ? 1 : 0, done, err);
  if (!passed(err)) return false;
  if (!stopped(done, "E-Stop because of RWR7TX error", err)) return false;
  return subset_copy_real('t', w, rw, w.rloc, err);
}

bool read_text_int(Work& w, std::string& err) {
  const Statement& s = w.s;
  const Args& a = w.a;
  const text_output::TextLabels tl = text_labels(w);
  int done = 0;
  if (s.actp != 'S') {
    // The reader works on a copy, and iloc is written only after both checks have passed, so a
    // failed read leaves the location unchanged.
    kr::Vec1<int> m = int_matrix(w);
    text_output::rwi2tx("r", w.unit, s.txoo, s.nind, m, s.txsep, 0, a.ext[0], a.ext[1], a.lower[0], a.lower[1],
                         a.count[0], a.count[1], &tl, w.pass.report ? 1 : 0, done, err);
    if (!passed(err)) return false;
    if (!stopped(done, "E-Stop because of RWI2TX error", err)) return false;
    std::copy_n(m.data(), std::size_t(m.size()), w.iloc.begin());
    return true;
  }
  services::incpar(int(std::int64_t(a.count[0]) * a.count[1]), header_array::kriwk.size, "DIWA", err);
  if (!passed(err)) return false;
  // The work array has no room around the block, so the counts stand for the extents as well and
  // the lower bounds are 1.
  text_output::rwi2tx("r", w.unit, s.txoo, s.nind, header_array::kriwk.iwork, s.txsep, 0, a.count[0], a.count[1], 1, 1,
                       a.count[0], a.count[1], &tl, w.pass.report ? 1 : 0, done, err);
  if (!passed(err)) return false;
  if (!stopped(done, "E-Stop because of RWI2TX error", err)) return false;
  return subset_copy_int('t', w, iwork(), w.iloc, err);
}

// The values typed at the terminal in the preliminary pass go to the
// terminal-data file, where the first pass finds them.
bool keep_terminal_data(Work& w, std::string& err) {
  const Statement& s = w.s;
  const Args& a = w.a;
  const int unit = run_files::rdti.unit;
  // The READ number is the header by which the values are stored: number 7 gives "0007" and the
  // long name "Read number 0007 from terminal".
  const std::string head = four_digits(s.readno);
  const std::string lname = "Read number " + head + " from terminal";
  const header_array::Dims7 ones{1, 1, 1, 1, 1, 1, 1};
  if (s.cstp == 'r') {
    if (s.actp != 'S') {
      header_array::put7r(unit, head, w.rloc, a.ext, a.lower, a.count, lname, w.run.ha_rec, w.pass.report ? 1 : 0,
                          err);
      return passed(err);
    }
    // The typed values have already been spread over the location, so direction 'f' gathers them
    // again into a block shaped by the counts. For the write, a count of 0 gives an extent of 1
    // while the count itself stays 0.
    if (!subset_copy_real('f', w, rwork(), w.rloc, err)) return false;
    header_array::put7r(unit, head, rwork(), at_least_one(a.count), ones, a.count, lname, w.run.ha_rec,
                        w.pass.report ? 1 : 0, err);
    return passed(err);
  }
  if (s.actp != 'S') {
    // The block named by the statement, at its lower bounds.
    header_array::putis(unit, head, w.iloc, a.ext[0], a.ext[1], a.lower[0], a.lower[1], a.count[0], a.count[1], lname,
                        err);
    return passed(err);
  }
  if (!subset_copy_int('f', w, iwork(), w.iloc, err)) return false;
  const header_array::Dims7 e = at_least_one(a.count);
  header_array::putim(unit, head, iwork(), e[0], e[1], a.count[0], a.count[1], lname, err);
  return passed(err);
}

// Typed values are echoed to the log as well when a Command file drives the
// run without a Stored-input file; the log mode is put back afterwards.
struct LogAtTerminal {
  char saved = 'n';
  int unit = 0;
  bool changed = false;
  bool start(std::string& err) {
    services::krlog(saved, unit, err);
    if (!passed(err)) return false;
    // With the mode at 'n' nothing is changed, so finish has nothing to put back.
    if (saved == 'n') return true;
    int cmf = 0;
    services::krcmdf(cmf, err);
    char sti = 'n';
    int su = 0;
    if (!iserr(err)) services::krsti(sti, su, err);
    if (!passed(err)) return false;
    if (cmf != 0 && sti == 'n') {
      services::krslog(1, unit, 'b', err);
      changed = true;
    }
    return passed(err);
  }
  void finish(std::string& err) {
    if (!changed) return;
    std::string quiet;
    // If the read has already failed, an error from this call goes to quiet and is dropped, so
    // that err keeps the first failure.
    services::krslog(1, unit, saved, iserr(err) ? quiet : err);
    if (!iserr(quiet)) passed(err);
  }
};

}  // namespace

bool do_read(Work& w, std::string& err) {
  Statement& s = w.s;
  tables::pvinc1_t& c = tables::pvinc1;
  if (w.pass.report) {
    services::krto1("Reading '%t'", s.objname, 0, err);
    if (!passed(err)) return false;
  }
  if (s.cstp != 'r' && s.cstp != 'i') return internal("E-Unexpected CSTP", err);
  // The integer readers take only two extents, two lower bounds and two counts, so a third
  // argument could not be passed on.
  if (s.cstp == 'i' && s.nind > 2) return internal("E-Int coeffs read must have dim at most 2 here", err);
  // Taken as true from the start; the Header Array reader for reals clears it when an optional
  // header is absent.
  w.acted = true;
  if (w.ha) {
    if (w.tdf) {
      services::krrew(w.unit, err);
      if (!passed(err)) return false;
    }
    std::string lname(70, ' ');
    const bool ok = s.cstp == 'r' ? read_ha_real(w, lname, err) : read_ha_int(w, lname, err);
    if (!ok) return false;
    if (w.acted) c.rdlnm(s.readno) = kr::pad(lname, 70);
  } else {
    LogAtTerminal log;
    if (w.unit == 0 && !log.start(err)) return false;
    // The result is held in ok instead of being returned at once, so that the log mode is put back
    // after a failed terminal read too.
    const bool ok = s.cstp == 'r' ? read_text_real(w, err) : read_text_int(w, err);
    if (w.unit == 0) log.finish(err);
    // A text file's lines are not looked after as they are read: the file
    // is looked at once they are, before any value is used, and a change
    // made meanwhile by another program is what the run reports.
    if (w.unit != 0 && !header_array::input_unchanged(w.unit, kName, err)) return false;
    if (!ok || iserr(err)) return false;
    if (s.txoo != "row" && s.txoo != "col" && s.txoo != "sso") return internal("E-Unexpected TXOO", err);
    // One letter is enough to keep the order, since the three accepted words start differently:
    // 'r', 'c' and 's'.
    c.rdtxor(s.readno) = s.txoo[0];
  }
  if (tables::fxprei.prelim && w.terminal && !keep_terminal_data(w, err)) return false;
  return true;
}

bool restore_read(Work& w, std::string& err) {
  const Statement& s = w.s;
  const Args& a = w.a;
  if (w.pass.report) {
    services::krto1("Reading '%t'", w.sname, 0, err);
    if (!passed(err)) return false;
  }
  // Only real values are saved in the updated-value store.
  if (s.rd1st != 'y' || s.csno <= 0 || s.cstp != 'r') return true;
  const std::span<float> uc = ucmem_from(w.ucpos);
  const std::int64_t whole = product(a.ext);
  // The saved copy has the coefficient's full declared shape, even when the statement names only a
  // part: extents 10 and 5 need 50 values from ucpos on.
  if (std::int64_t(uc.size()) < whole) return internal("E-Unexpected UCWKST", err);
  const header_array::Dims7 ones{1, 1, 1, 1, 1, 1, 1};
  if (!s.csow) {
    kr::Vec1<float>& st = tables::pvinc4.rcmem;
    // The last value used is at cspos + whole - 1, so position 101 with 50 values needs a store of
    // at least 150. The sum is taken in 64 bits to keep it from overflowing.
    if (w.cspos < 1 || std::int64_t(w.cspos) + whole - 1 > st.size()) return internal("E-Unexpected CSPOS", err);
    const std::span<float> loc(&st(w.cspos), std::size_t(st.size() - w.cspos + 1));
    if (s.actp != 'S') {
      header_array::kreqar(a.ext, uc, loc, a.lower, a.count, err);
      // Both arrays have the declared shape, so the same maps serve twice: 'f' gathers the named
      // elements from the saved copy, then 't' puts them in the same places of the store. The
      // second copy depends on the work array filled by the first.
      if (!passed(err)) return false;
    } else if (!subset_copy_real('f', w, rwork(), uc, err) || !subset_copy_real('t', w, rwork(), loc, err)) {
      return false;
    }
    w.acted = true;
    return true;
  }
  // Form 's' has no fixed elements or maps, so the saved copy is written straight to the work file
  // without reading the coefficient first.
  if (s.actp == 's') {
    header_array::wr7rm(w.run.owunit, "dir", "", w.cspos, a.ext, uc, ones, a.count, w.run.ow_rec, err);
    return passed(err);
  }
  // The whole coefficient comes from the work file, takes the saved part and
  // goes back.
  tables::pvinc8_t& cow = tables::pvinc8;
  // Keeps the conversion to int in the allocation below within range.
  if (whole > INT32_MAX) return plain("E-Array size exceeds the largest integer", err);
  // A buffer that is large enough is used again: one of 200 values serves 150, while one of 100 is
  // given up and a new one obtained.
  if (cow.allocated && cow.rcow.size() < whole) tables::allcow('d', 0, err);
  if (!iserr(err) && !cow.allocated) tables::allcow('p', int(whole), err);
  if (!passed(err)) return false;
  const std::span<float> dr(cow.rcow.data(), std::size_t(cow.rcow.size()));
  if (!work_file_read(w, dr, err)) return false;
  if (s.actp == 'c') {
    header_array::kreqar(a.ext, uc, dr, a.lower, a.count, err);
    if (!passed(err)) return false;
  } else if (!subset_copy_real('f', w, rwork(), uc, err) || !subset_copy_real('t', w, rwork(), dr, err)) {
    return false;
  }
  // All declared extents are written, so the read above has to come first; otherwise elements
  // outside the statement's part would be replaced by whatever the buffer held.
  header_array::wr7rm(w.run.owunit, "dir", "", w.cspos, a.ext, dr, ones, a.ext, w.run.ow_rec, err);
  return passed(err);
}

}  // namespace engine::rwd
