/*
 * Saves groups of the pvinc5 arrays to work files, frees their memory and later brings them back,
 * so that other steps can use the memory in between. A group's entry in fxmemwf gives its unit and
 * a share flag; with share at 0 nothing is written or read. A save rewinds the unit and writes
 * vectors one after another, and the matching restore rewinds and reads them in the same order, so
 * the two sides must be changed together. Counts such as NMV, NSOLV and TLVAL stay in pvinc5 while
 * the arrays are away and say how much to write or expect back.
 */
#include "tables/sharing.h"

#include <algorithm>

#include "services/alloc.h"
#include "services/constants.h"
#include "services/errors.h"
#include "services/fio.h"
#include "tables/blocked.h"
#include "tables/memory.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"
#include "text_output/krtoar.h"

namespace tables {

using namespace services;

using services::iserr;
using services::peret;

namespace {

pvinc5_t& m = pvinc5;

// Looks up an integer setting, here the record lengths for the write routines. False means err is
// set and peret has been called with the caller's name, so the caller can just return.
bool key(const char* k, int& v, std::string_view name, std::string& err) {
  services::krbnf1(k, v, err);
  if (iserr(err)) peret(name);
  return !iserr(err);
}

// Each save and restore starts at the front of its unit, so a save replaces the previous one.
bool rewind_unit(int unit, std::string_view name, std::string& err) {
  const int st = services::fio::rewind(unit);
  if (st == 0) return true;
  services::krrerr(unit, st, err);
  peret(name);
  return false;
}

// Column c of an array of n x columns, as a vector of n values.
kr::Vec1<float> column(const kr::Arr<float>& a, long n, long c) {
  // At least one element is made even when n is 0. Columns lie one after another, so with n = 5
  // column 3 starts at offset 10.
  kr::Vec1<float> v(std::size_t(std::max(n, 1L)), 0.0f);
  std::copy_n(a.data() + (c - 1) * n, n, v.data());
  return v;
}
// The smaller of the two lengths is copied, so a short v leaves the end of the column as it was.
void put_column(kr::Arr<float>& a, long n, long c, const kr::Vec1<float>& v) {
  std::copy_n(v.data(), std::min<long>(n, v.size()), a.data() + (c - 1) * n);
}

// Prints the first count x M x (S + 1) values of mstsol, in storage order, to
// the terminal.
bool print_mstsol(int count, std::string_view name, std::string& err) {
  // Multiplied in 64 bits and checked against the size before it is narrowed to int. With count =
  // 10, M = 2 and S = 1 it is 40 values.
  const long long n = static_cast<long long>(count) * m.NMSTSL * m.subtotal_columns();
  const long long size = static_cast<long long>(m.mstsol.size());
  if (n > size) {
    internal_error("E-Solution count above the size of MSTSOL", name, err);
    return false;
  }
  text_output::krtoar('t', 0, int(size), m.mstsol.data(), 1, int(n), 1, err);
  if (iserr(err)) peret(name);
  return !iserr(err);
}

// Writes the first count one-letter codes as a vector of texts of width 1.
void write_codes(int unit, const kr::Vec1<char>& codes, int count, int maxrec, std::string& err) {
  // The character writer takes texts, so the codes are widened first; the read side takes the
  // first letter of each text back.
  kr::Vec1<std::string> t(std::size_t(codes.size()));
  for (long k = 1; k <= codes.size(); ++k) t(k) = std::string(1, codes(k));
  wr1c1(unit, t, 1, 1, count, maxrec, err);
}

// Frees a group and allocates it again at its count in use (at least one
// element), the count kept; then reads the group back when asked.
void allocate_again(int& in_use, void (*dall)(std::string&), void (*all)(int, std::string&),
                    void (*read_back)(std::string&), bool read, std::string_view name, std::string& err) {
  // The count is held here because allfga and allmv set it to the size they are given. With
  // nothing in use the group is allocated at 1, yet the count goes back to 0. It is restored
  // before read_back, which replaces it with the count found on the file.
  const int count = in_use;
  dall(err);
  all(std::max(count, 1), err);
  if (iserr(err)) return peret(name);
  in_use = count;
  if (read) read_back(err);
  if (iserr(err)) peret(name);
}

}  // namespace

void fxwfga(std::string& err) {
  const memgroup_t& g = fxmemwf.fga;
  if (g.share == 0) return;
  int mmrlch = 0;
  if (!key("mmrlch", mmrlch, "FXWFGA", err) || !rewind_unit(g.unit, "FXWFGA", err)) return;
  wr1c1(g.unit, m.vnfga, 6, 1, m.NFGA, mmrlch, err);
  if (iserr(err)) peret("FXWFGA");
}

void fxrfga(std::string& err) {
  const memgroup_t& g = fxmemwf.fga;
  if (g.share == 0) return;
  if (!rewind_unit(g.unit, "FXRFGA", err)) return;
  int total = 0;
  rd1c1(g.unit, m.vnfga, 6, 1, total, err);
  if (iserr(err)) return peret("FXRFGA");
  // The count on the file becomes the count in use.
  m.NFGA = total;
}

void fxarfga(bool read, std::string& err) { allocate_again(m.NFGA, dalfga, allfga, fxrfga, read, "FXARFGA", err); }

void fxwmvk(std::string& err) {
  const memgroup_t& g = fxmemwf.mv;
  if (g.share == 0) return;
  int rl = 0, il = 0, cl = 0;
  if (!key("mmrlr", rl, "FXWMVK", err) || !key("mmrli", il, "FXWMVK", err) || !key("mmrlch", cl, "FXWMVK", err) ||
      !rewind_unit(g.unit, "FXWMVK", err))
    return;
  // The order on the file is the four real vectors, then mvsint, then the codes; fxrmvk relies on
  // it.
  for (auto* v : {&m.mvmaxp, &m.mvmaxc, &m.mvmeap, &m.mvmeac}) {
    wr1r1(g.unit, *v, 1, m.NMV, rl, err);
    if (iserr(err)) return peret("FXWMVK");
  }
  wr1i1(g.unit, m.mvsint, 1, m.NMV, il, err);
  if (iserr(err)) return peret("FXWMVK");
  write_codes(g.unit, m.mvxtpc, m.NMV, cl, err);
  if (iserr(err)) peret("FXWMVK");
}

void fxrmvk(std::string& err) {
  const memgroup_t& g = fxmemwf.mv;
  if (g.share == 0) return;
  if (!rewind_unit(g.unit, "FXRMVK", err)) return;
  int total = 0;
  for (auto* v : {&m.mvmaxp, &m.mvmaxc, &m.mvmeap, &m.mvmeac}) {
    rd1r1(g.unit, *v, 1, total, err);
    if (iserr(err)) return peret("FXRMVK");
    m.NMV = total;
  }
  rd1i1(g.unit, m.mvsint, 1, total, err);
  if (iserr(err)) return peret("FXRMVK");
  m.NMV = total;
  // As long as mvxtpc and filled with blanks, so that the loop below, bounded by both lengths,
  // finds a letter in each text.
  kr::Vec1<std::string> codes(std::size_t(m.mvxtpc.size()), " ");
  rd1c1(g.unit, codes, 1, 1, total, err);
  if (iserr(err)) return peret("FXRMVK");
  m.NMV = total;
  for (long k = 1; k <= std::min<long>(total, m.mvxtpc.size()); ++k) m.mvxtpc(k) = codes(k)[0];
}

void fxarmv(bool read, std::string& err) { allocate_again(m.NMV, dallmv, allmv, fxrmvk, read, "FXARMV", err); }

// After a failed save the arrays stay in memory. With sharing off fxwmvk writes nothing and
// reports no error, and the group is still freed.
void fxwdmv(std::string& err) {
  fxwmvk(err);
  if (iserr(err)) return peret("FXWDMV");
  dallmv(err);
}

void fxwdsol1(int count, std::string_view method, std::string& err) {
  const memgroup_t& g = fxmemwf.sol1;
  if (g.share != 0) {
    // Remembered because it decides both whether the lstsol columns are written and whether lstsol
    // is freed below. With sharing off it keeps its earlier value.
    m.sol1_gm = gragg_or_midpoint(method);
    int rl = 0;
    if (!key("mmrlr", rl, "FXWDSOL1", err) || !rewind_unit(g.unit, "FXWDSOL1", err)) return;
    wr1r1(g.unit, m.fulsol, 1, count, rl, err);
    if (!iserr(err)) wr1r1(g.unit, m.cpmsol, 1, count, rl, err);
    // The S + 1 columns of lstsol follow fulsol and cpmsol, one write for each, and stop at the
    // first error.
    for (long c = 1; m.sol1_gm && c <= m.subtotal_columns() && !iserr(err); ++c)
      wr1r1(g.unit, column(m.lstsol, m.lstsol.extent(1), c), 1, count, rl, err);
    if (iserr(err)) return peret("FXWDSOL1");
  }
  dall_sol1(err);
  if (m.sol1_gm) dall_lstsol(err);
}

void fxarsol1(bool read, int& count, std::string_view method, std::string& err) {
  const memgroup_t& g = fxmemwf.sol1;
  if (g.share == 0) return;
  // Must agree with the method given to fxwdsol1, as it decides whether lstsol columns are
  // expected after the first two vectors.
  const bool gm = gragg_or_midpoint(method);
  dall_sol1(err);
  // Allocated at the full solution length NBNC, while the reads below set count to the number of
  // values saved.
  all_sol1(m.NBNC, err);
  if (!iserr(err) && gm) {
    dall_lstsol(err);
    all_lstsol(m.NBNC, err);
  }
  if (iserr(err)) return peret("FXARSOL1");
  if (!read) return;
  if (!rewind_unit(g.unit, "FXARSOL1", err)) return;
  rd1r1(g.unit, m.fulsol, 1, count, err);
  if (!iserr(err)) rd1r1(g.unit, m.cpmsol, 1, count, err);
  for (long c = 1; gm && c <= m.subtotal_columns() && !iserr(err); ++c) {
    kr::Vec1<float> v(std::size_t(std::max(m.NBNC, 1)), 0.0f);
    rd1r1(g.unit, v, 1, count, err);
    if (!iserr(err)) put_column(m.lstsol, m.lstsol.extent(1), c, v);
  }
  if (iserr(err)) peret("FXARSOL1");
}

namespace {

// Slice (k, j) of mstsol: its first-index vector for subtotal k and solution j.
long slice_offset(long k, long j) { return ((j - 1) * m.subtotal_columns() + (k - 1)) * m.mstsol.extent(1); }

}  // namespace

void fxwdmstsol(int count, bool print, std::string& err) {
  const memgroup_t& g = fxmemwf.mstsol;
  // Printing comes first, since the values are gone from memory after the save, and it is done
  // with sharing off as well.
  if (print && !print_mstsol(count, "FXWDMSTSOL", err)) return;
  if (g.share == 0) return;
  int rl = 0;
  if (!key("mmrlr", rl, "FXWDMSTSOL", err) || !rewind_unit(g.unit, "FXWDMSTSOL", err)) return;
  const long n = m.mstsol.extent(1);
  // On the file the solution runs fastest, while in memory the subtotal does. With S = 1 and M = 3
  // the order is (1,1), (1,2), (1,3), (2,1) and so on; fxarmstsol and readpartmstsol follow the
  // same loops.
  for (long k = 1; k <= m.subtotal_columns(); ++k)
    for (long j = 1; j <= m.NMSTSL; ++j) {
      kr::Vec1<float> v(std::size_t(std::max(n, 1L)), 0.0f);
      std::copy_n(m.mstsol.data() + slice_offset(k, j), n, v.data());
      wr1r1(g.unit, v, 1, count, rl, err);
      if (iserr(err)) return peret("FXWDMSTSOL");
    }
  dall_mstsol(err);
  // Leaves a table with a first extent of 1 in place of the full one, so mstsol stays allocated
  // while its values are on the file.
  all_mstsol(1, err);
  if (iserr(err)) peret("FXWDMSTSOL");
}

void fxarmstsol(bool read, int& count, bool print, std::string& err) {
  const memgroup_t& g = fxmemwf.mstsol;
  // With sharing off the table was never shrunk, so it is neither allocated again nor read.
  if (g.share != 0) {
    dall_mstsol(err);
    all_mstsol(m.NBNC, err);
    if (iserr(err)) return peret("FXARMSTSOL");
  }
  if (g.share != 0 && read) {
    if (!rewind_unit(g.unit, "FXARMSTSOL", err)) return;
    const long n = m.mstsol.extent(1);
    for (long k = 1; k <= m.subtotal_columns(); ++k)
      for (long j = 1; j <= m.NMSTSL; ++j) {
        kr::Vec1<float> v(std::size_t(std::max(n, 1L)), 0.0f);
        rd1r1(g.unit, v, 1, count, err);
        if (iserr(err)) return peret("FXARMSTSOL");
        std::copy_n(v.data(), n, m.mstsol.data() + slice_offset(k, j));
      }
  }
  if (print) print_mstsol(count, "FXARMSTSOL", err);
}

void readpartmstsol(int subt, int sol, int dim, kr::Vec1<float>& work, std::string& err) {
  const std::string_view me = "ReadPartMSTSOL";
  // Both the stated and the real length are checked, because a whole slice is read or copied into
  // work.
  if (dim < m.NSOLV || work.size() < dim) return internal_error("E-DimWorkArray is too small", me, err);
  if (subt < 1 || subt > m.subtotal_columns() || sol < 1 || sol > m.NMSTSL)
    return internal_error("E-ThisSubto or ThisMSTSL out of expected range", me, err);
  const memgroup_t& g = fxmemwf.mstsol;
  if (g.share != 0) {
    if (!rewind_unit(g.unit, me, err)) return;
    // The file is read in sequence, so the slices before the wanted one pass through work and are
    // overwritten. With M = 3, subtotal 2 and solution 1 is the fourth read. Each read also sets
    // NSOLV to the count on the file.
    for (long k = 1; k <= m.subtotal_columns(); ++k)
      for (long j = 1; j <= m.NMSTSL; ++j) {
        int total = 0;
        rd1r1(g.unit, work, 1, total, err);
        if (iserr(err)) return peret(me);
        m.NSOLV = total;
        if (k == subt && j == sol) return;
      }
    return;
  }
  // With sharing off the slice is taken straight from memory, and NSOLV is left as it is.
  std::copy_n(m.mstsol.data() + slice_offset(subt, sol), std::min<long>(m.NSOLV, m.mstsol.extent(1)), work.data());
}

// Saves and frees by turns, each group being released as soon as its own vectors are written. With
// write false the arrays are only released and the unit is not touched.
void fxwdsimwk(int ncol, bool write, std::string& err) {
  const memgroup_t& g = fxmemwf.sim;
  if (g.share == 0) return;
  const std::string_view me = "FXWDSIMWK";
  int rl = 0, il = 0, cl = 0;
  if (write && (!key("mmrlr", rl, me, err) || !key("mmrli", il, me, err) || !key("mmrlch", cl, me, err) ||
                !rewind_unit(g.unit, me, err)))
    return;
  // With no level values nothing is written for them, and fxarsimwk skips them by the same test.
  if (write && m.TLVAL > 0)
    for (auto* v : {&m.prelev, &m.pstlev, &m.prelvi, &m.pstlvi}) {
      wr1r1(g.unit, *v, 1, m.TLVAL, rl, err);
      if (iserr(err)) return peret(me);
    }
  // Shrinks the level arrays to one element each; TLVAL keeps the count for the restore.
  alllva(1, false, err);
  if (iserr(err)) return peret(me);
  if (write) {
    wr1r1(g.unit, m.endsol, 1, m.NSOLV, rl, err);
    if (!iserr(err)) wr1r1(g.unit, m.pndsol, 1, m.NSOLV, rl, err);
    if (iserr(err)) return peret(me);
  }
  dallbnc(err);
  if (write) {
    // Only these four vectors of the column group are saved. The shock vectors, env, bgset1 and
    // sbset1 are dropped, and come back from fxarsimwk as zeros and blanks.
    wr1i1(g.unit, m.lhsmap, 1, ncol, il, err);
    if (!iserr(err)) wr1r1(g.unit, m.cpfsol, 1, ncol, rl, err);
    for (auto* codes : {&m.cpxnap, &m.cpshap})
      if (!iserr(err)) write_codes(g.unit, *codes, ncol, cl, err);
    if (iserr(err)) return peret(me);
  }
  // The column group goes; colptr and shenv stay.
  m.free_column_group();
}

// Needs the ncol given to the save, and TLVAL, NSOLV, NBNC and NMNC unchanged since then; the
// counts found on the file are checked against ncol, TLVAL and NSOLV.
void fxarsimwk(int ncol, std::string& err) {
  const memgroup_t& g = fxmemwf.sim;
  if (g.share == 0) return;
  const std::string_view me = "FXARSIMWK";
  if (!rewind_unit(g.unit, me, err)) return;
  alllva(std::max(m.TLVAL, 1), false, err);
  if (iserr(err)) return peret(me);
  if (m.TLVAL > 0)
    for (auto* v : {&m.prelev, &m.pstlev, &m.prelvi, &m.pstlvi}) {
      int total = 0;
      rd1r1(g.unit, *v, 1, total, err);
      if (iserr(err)) return peret(me);
      // A different count means that the file and the tables no longer belong together, so the
      // restore stops here.
      if (total != m.TLVAL) return internal_error("E-NHERE,TLVAL problem", me, err);
    }
  allbnc(m.NBNC, err);
  if (iserr(err)) return peret(me);
  for (auto* v : {&m.endsol, &m.pndsol}) {
    int total = 0;
    rd1r1(g.unit, *v, 1, total, err);
    if (iserr(err)) return peret(me);
    if (total != m.NSOLV) return internal_error("E-NHERE,TBCOL problem", me, err);
  }
  // The column group is made again under the memory bound, as when it was
  // first allocated; a failure is the allocation report, not a crash.
  const std::size_t x = std::size_t(std::max(m.NMNC, 0));
  // Per column these are four reals, one integer and five codes, 25 bytes, so 1000 columns ask for
  // 25000. No allocated flag is passed, since mnc_allocated stayed true while the group was away.
  if (!alloc_group(std::int64_t(x) * (4 * 4 + 4 + 5), [&] { m.make_column_group(x); },
                   [&] { m.free_column_group(); }, me, err))
    return;
  // The four counts are collected first and compared with ncol once all the reads have succeeded.
  int totals[4] = {};
  rd1i1(g.unit, m.lhsmap, 1, totals[0], err);
  if (!iserr(err)) rd1r1(g.unit, m.cpfsol, 1, totals[1], err);
  for (int c = 0; c < 2 && !iserr(err); ++c) {
    kr::Vec1<char>& codes = c == 0 ? m.cpxnap : m.cpshap;
    kr::Vec1<std::string> t(std::size_t(std::max<long>(codes.size(), 1)), " ");
    rd1c1(g.unit, t, 1, 1, totals[2 + c], err);
    for (long k = 1; k <= std::min<long>(totals[2 + c], codes.size()); ++k) codes(k) = t(k)[0];
  }
  if (iserr(err)) return peret(me);
  for (int t : totals)
    if (t != ncol) return internal_error("E-NHERE,TOTCOL problem", me, err);
}

}  // namespace tables
