/*
 * Settles how a simulation pass is shocked and how many corrections follow it, and moves subtotal
 * solution columns between two work files. fxnewt remembers the last step in fxnewt_state, so it
 * relies on pass numbers that rise within a cycle, which it lengthens through the caller's npass.
 * fxceps keeps nothing between calls: its flags and the subinterval number decide whether it
 * writes zeros, copies, or leaves both files alone.
 */
#include "driver/newton.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "command_file/optstmts.h"
#include "header_array/ha_vec1.h"
#include "services/answers.h"
#include "services/constants.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/run_state.h"

namespace driver {

using services::iserr;
using services::peret;
using services::peretm;

fxnewt_t fxnewt_state;

// npass changes only at the very end, so a call that fails leaves it as it was.
void fxnewt(const NewtonPass& p, int& choice_made, char& letter, int& count, int& npass, std::string& err) {
  constexpr std::string_view kName = "FXNEWT";
  choice_made = 1;
  letter = ' ';
  std::string method(p.method.substr(0, 6));
  // Padding to six characters lets "euler" match the blank-filled name tested next.
  method.resize(6, ' ');
  // prelim is not tested here, so a wrong method is refused even in the preliminary pass.
  if (p.simulation && p.newton && method != "euler ") {
    services::krto2("\\n For Newton solution, you must select Newton's  method", " or Euler's method.\\n %t",
                    "  See KRD-3 section 7.5 for details.", "", 0, 0, err);
    if (iserr(err)) return peret(kName);
    services::seterr(err, "E - Newton solution needs Euler method");
    return peretm(kName, err);
  }
  if (!(p.newton && p.simulation && !p.prelim)) {
    count = 0;
    letter = 'u';
    return;
  }
  if (p.extrnd || p.kmstsl > p.nmstsl || !p.has_equations) {
    choice_made = 0;
    count = 0;
    letter = 'n';
    return;
  }
  // A new cycle starts the record of steps afresh.
  fxnewt_t& st = fxnewt_state;
  // The last test catches a cycle begun again under the same numbers, where the pass number falls
  // back below the recorded step.
  if (st.ksint != p.ksint || st.kmstsl != p.kmstsl || p.kstepa < st.step_pass) {
    services::reset_to_start(st);
    st.ksint = p.ksint;
    st.kmstsl = p.kmstsl;
  }
  // A correction pass of the last step (or the step's own pass met again):
  // the choice is made as usual, but no passes are added.
  const bool correction = st.step_pass > 0 && p.kstepa >= st.step_pass && p.kstepa <= st.last_correction;
  count = 0;
  if (command_file::newtl.w[command_file::kNewtlInUse]) {
    services::krto2("\\n Do you want to", "\\n    give the usual shocks                        [u] or", "", "", 0, 0,
                    err);
    if (!iserr(err)) services::krto1("    add a Newton correction to the usual shocks  [c], or", "", 0, err);
    if (!iserr(err)) services::ansck(letter, "uc", err);
    if (iserr(err)) return peret(kName);
    if (letter == 'U') letter = 'u';
    if (letter == 'C') letter = 'c';
    if (!correction) {
      services::krto1("\\n How many (if any) %s", "subsequent Newton corrections do you want?", 0, err);
      if (!iserr(err)) services::krinnt(count, err);
      if (iserr(err)) return peret(kName);
      if (count < 0) count = 0;
    }
  } else {
    letter = command_file::newtc.c;
    if (!correction) {
      std::int64_t n = command_file::newti.w[command_file::kNewtiStepsPerEuler];
      // npass does not yet include this call's passes, so equality means the last pass planned so
      // far. With npass 4, pass 4, 1 correction per step and 2 extra, count is 3 and npass becomes
      // 7.
      if (p.kstepa == npass) n += command_file::newti.w[command_file::kNewtiExtraSteps];
      count = int(std::clamp<std::int64_t>(n, 0, INT32_MAX));
    }
  }
  if (correction) return;
  // Tested in 64 bits, before npass or the recorded step changes.
  if (std::int64_t(npass) + count > INT32_MAX) {
    services::seterr(err, "E-Too many Newton corrections");
    return peretm(kName, err);
  }
  npass += count;
  st.step_pass = p.kstepa;
  st.last_correction = p.kstepa + count;
}

namespace {

// The header record of a PNSUN column: four blanks, the subtotal number and
// the subinterval whose results the column holds.
bool write_pn_header(int pnsun, int subtotal, int tag, std::string& err) {
  services::fio::RecWriter w;
  w.text("    ", 4);
  w.i32(subtotal);
  w.i32(tag);
  const int st = services::fio::write_record(pnsun, w.b);
  if (st != 0) {
    services::krwerr(pnsun, st, err);
    return false;
  }
  return true;
}

}  // namespace

void fxceps(int dpnd, kr::Vec1<float>& pndsol, int ensun, int pnsun, int en_open, int pn_open, int ncomp,
            int nsubto, int autoacc, int nocopy, int ksint, std::string& err) {
  constexpr std::string_view kName = "FXCEPS";
  if (!(en_open && pn_open)) {
    services::seterr(err, "E - ENSUN,PNSUN not open");
    return peretm(kName, err);
  }
  int mbncol = 0;
  services::krbnf1("mmrlr", mbncol, err);
  if (iserr(err)) return peret(kName);
  // The smaller of the stated and the real size bounds col; ncomp must fit in it, since the fill
  // below runs over ncomp entries.
  const int cap = int(std::min<long>(dpnd, pndsol.size()));
  services::incpar(ncomp, cap, "DPNDSOL", err);
  if (iserr(err)) return peret(kName);
  const std::span<float> col(pndsol.data(), std::size_t(cap));
  // Widened to 64 bits so that adding 1 to the largest nsubto cannot overflow.
  const std::int64_t columns = std::int64_t(std::max(nsubto, 0)) + 1;

  if (ksint == 1 && !nocopy) {
    std::fill(col.begin(), col.begin() + ncomp, 0.0f);
    services::krrew(pnsun, err);
    if (iserr(err)) return peret(kName);
    for (std::int64_t j = 1; j <= columns; ++j) {
      // The last column carries subtotal 0: with nsubto 2 the headers run 1, 2, 0.
      if (!write_pn_header(pnsun, j == columns ? 0 : int(j), 0, err)) return peretm(kName, err);
      header_array::wr1r1b(pnsun, col, 1, ncomp, mbncol, "    ", err);
      if (iserr(err)) return peret(kName);
    }
    return;
  }
  // A nonzero nocopy bypasses this exit and the zero columns above, so the copy then runs in any
  // subinterval.
  if (autoacc && !nocopy) return;

  services::krrew(pnsun, err);
  if (!iserr(err)) services::krrew(ensun, err);
  if (iserr(err)) return peret(kName);
  // Without autoacc the columns belong to the subinterval before: at ksint 3 the tag is 2.
  const int tag = autoacc ? ksint : ksint - 1;
  for (std::int64_t j = 1; j <= columns; ++j) {
    const int subtotal = j == columns ? 0 : int(j);
    std::vector<unsigned char> rec;
    const int st = services::fio::read_record(ensun, rec);
    if (st == -1) {
      services::kreofe(ensun, err);
      return peretm(kName, err);
    }
    services::fio::RecReader r(rec);
    r.text(4);
    const int got = r.i32();
    // A record too short for its header is reported like a failed read.
    if (st != 0 || !r.ok()) {
      services::krrerr(ensun, st != 0 ? st : services::fio::kShortRecord, err);
      return peretm(kName, err);
    }
    // ENSUN must hold its columns in the order PNSUN is written, 1 to nsubto and then 0.
    if (got != subtotal) return services::internal_error("E-Unexepcted SubtNoRead (ENSUN)", kName, err);
    int total = 0;
    header_array::r1r1bd(ensun, col, "MBNCOL", 1, total, "    ", err);
    if (iserr(err)) return peret(kName);
    if (total != ncomp) return services::internal_error("E-Expect FBCOL values on ENSUN", kName, err);
    // The header goes out only after the column is read and its length checked, so a bad ENSUN
    // column leaves no header of its own on PNSUN.
    if (!write_pn_header(pnsun, subtotal, tag, err)) return peretm(kName, err);
    header_array::wr1r1b(pnsun, col, 1, ncomp, mbncol, "    ", err);
    if (iserr(err)) return peret(kName);
  }
}

}  // namespace driver
