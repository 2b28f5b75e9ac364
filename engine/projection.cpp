/*
 * Fills an integer coefficient with, for each element of a product set, the number of the matching
 * element in one of its two factors. fxpmp reads the record, checks it against the shared tables,
 * decides whether the statement is due, and only then finds room and writes the values. For caller
 * "pv" they stay in a run-time integer store; for "fx" they are built from position 1 of the work
 * store and handed on through ssritc. The records are read before the due test, so a skipped
 * statement still moves the unit past its data.
 */
#include "engine/projection.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "engine/setrec.h"
#include "engine/storage.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "tables/fxincp.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace engine {

namespace {

using services::internal_error;
using services::iserr;
using services::peret;
namespace fio = services::fio;

constexpr std::string_view kName = "FXPMP";

// Places the values of a coefficient that has no position yet after the
// last used position `used` of a run-time store (grown under `store_name`);
// start receives the position.
void place(int coef, int size, int& used, int capacity, std::string_view store_name, int& start, std::string& err) {
  tables::pvinc1.cswkst(coef) = used + 1;
  // The used count moves only after this call succeeds. With used 100 and size 6, start becomes
  // 101 and used 106.
  tables::fxincp(used + size, capacity, store_name, err);
  if (iserr(err)) return;
  start = used + 1;
  used += size;
}

}  // namespace

std::vector<unsigned char> projection_record_bytes(const ProjectionRecord& r) {
  // The field order must stay the same as the reads in fxpmp, which takes the five integers by
  // position.
  fio::RecWriter w;
  w.text("    ");
  w.i32(r.coef);
  w.i32(r.prods);
  w.i32(r.first);
  w.i32(r.second);
  w.i32(r.target);
  return w.b;
}

void fxpmp(std::string_view caller, int unit, int due, std::string& err) {
  if (caller != "fx" && caller != "pv") return internal_error("E-Unexpected CALLER", kName, err);
  std::vector<unsigned char> bytes;
  if (caller == "fx") {
    if (!read_stmt_record(unit, bytes, "", kName, err)) return;
    // The kind follows the 4 leading bytes. A record too short to hold it gives an empty kind and
    // so the error below.
    const std::string kind = bytes.size() >= 6 ? std::string(bytes.begin() + 4, bytes.begin() + 6) : std::string();
    if (kind != "pm") return internal_error("E-Unexpected ACTP: " + kind, kName, err);
  }
  if (!read_stmt_record(unit, bytes, "", kName, err)) return;
  fio::RecReader r(bytes);
  ProjectionRecord rec;
  r.text(4);
  rec.coef = r.i32();
  rec.prods = r.i32();
  rec.first = r.i32();
  rec.second = r.i32();
  rec.target = r.i32();
  // One test after all the reads covers every field, and it comes before any of them is used as an
  // index.
  if (r.bad) {
    services::krrerr(unit, fio::kShortRecord, err);
    return services::peretm(kName, err);
  }
  // Numbers from the statement file index the tables only once checked.
  tables::pvinc1_t& cs = tables::pvinc1;
  const tables::pvinc5_t& st = tables::pvinc5;
  if (rec.coef < 1 || rec.coef > cs.NUMCS || rec.coef > cs.cstp.size())
    return internal_error("E-Unexpected coefficient number", kName, err);
  for (int s : {rec.prods, rec.first, rec.second, rec.target})
    if (s < 1 || s > st.NUMST || s > st.ssz.size()) return internal_error("E-Unexpected set number", kName, err);
  if (cs.cstp(rec.coef) != 'i') return internal_error("E-Expect CSTP=i for projection map", kName, err);
  if (cs.csnind(rec.coef) != 1) return internal_error("E-Expect CSNIND=1 for projection map", kName, err);

  const char postsim = cs.cspostsim(rec.coef);
  // The due argument counts only for coefficients that are not post-simulation ones; the others
  // follow the post-simulation passes alone.
  bool is_due = false;
  if (postsim == 'n')
    is_due = due != 0 || tables::fxprei.prelim;
  else if (postsim == 'y')
    is_due = tables::fxpostsim1.pass2 || tables::fxpostsim1.pass3;
  else
    return internal_error("E-Unexpected CSPOSTSIM value: " + std::string(1, postsim), kName, err);
  if (!is_due) return;

  services::krto2("Projection mapping from \"%t\" to \"%t\"", "\\x", kr::rtrim(st.stnm(rec.prods)),
                  kr::rtrim(st.stnm(rec.target)), 0, 0, err);
  if (iserr(err)) return peret(kName);
  // With equal factors the target would match both, and the choice of codpos would be arbitrary.
  if (rec.first == rec.second) return internal_error("E-PRODS problem", kName, err);
  int codpos = 0;
  if (rec.target == rec.first) codpos = 1;
  else if (rec.target == rec.second) codpos = 2;
  else return internal_error("E-CODPOS problem", kName, err);
  const int s1 = st.ssz(rec.first), s2 = st.ssz(rec.second);
  // Multiplied in 64 bits, so two large factor sizes cannot overflow and match by accident.
  if (s1 < 0 || s2 < 0 || std::int64_t(st.ssz(rec.prods)) != std::int64_t(s1) * s2)
    return internal_error("E-Set map problem", kName, err);

  int size = 0;
  tables::fxcvsiz("cs", rec.coef, size, err);
  if (iserr(err)) return peret(kName);
  // The values fill the coefficient exactly: a coefficient over another set
  // would be written past its end.
  if (size != st.ssz(rec.prods)) return internal_error("E-Unexpected size of projection map", kName, err);

  const bool postsim_store = caller == "pv" && postsim == 'y';
  int start = 1;
  if (caller == "fx") {
    // Asks for at least one integer, even when the product set is empty.
    tables::allicm('?', std::max(size, 1), err);
    if (iserr(err)) return peret(kName);
  } else if (cs.cswkst(rec.coef) >= 1) {
    // A position given in an earlier pass is reused. New ones are handed out only in the
    // preliminary pass, or in pass2 for post-simulation coefficients, which have a store and a
    // used count of their own; in other passes a missing position is an error.
    start = cs.cswkst(rec.coef);
  } else if (postsim == 'n' && tables::fxprei.prelim) {
    place(rec.coef, size, tables::fxtpri.tpicm, tables::pvinc4.DICMEM, "DICMEM", start, err);
    if (iserr(err)) return peret(kName);
  } else if (postsim == 'y' && tables::fxpostsim1.pass2) {
    place(rec.coef, size, tables::psimmod2.tpicmps, tables::psimmod2.DICMEMPS, "DICMEMPS", start, err);
    if (iserr(err)) return peret(kName);
  } else {
    return internal_error("E-Expect CSWKST > 0", kName, err);
  }
  kr::Vec1<int>& store = postsim_store ? tables::psimmod2.icmemps : tables::pvinc4.icmem;
  // Start 101 with size 6 needs a store of at least 106 values.
  if (std::int64_t(start) - 1 + size > store.size()) return internal_error("E-Unexpected CSWKST", kName, err);

  int k = 0;
  // The first factor varies fastest. For sizes 2 and 3, projecting onto the first gives 1, 2, 1,
  // 2, 1, 2 and onto the second 1, 1, 2, 2, 3, 3.
  for (int j = 1; j <= s2; ++j)
    for (int i = 1; i <= s1; ++i) store(start + k++) = codpos == 1 ? i : j;

  if (caller == "fx") {
    kr::Vec1<float>& rcmem = tables::pvinc4.rcmem;
    ssritc(st.NUMST, st.ssz, rec.coef, std::span<float>(rcmem.data(), std::size_t(rcmem.size())),
           std::span<int>(store.data(), std::size_t(store.size())), err);
    if (iserr(err)) return peret(kName);
  }
}

}  // namespace engine
