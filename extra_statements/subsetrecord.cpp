/*
 * Puts one relation of the subset table on a work file as three consecutive records: a kind
 * record, a selection record and a body. The relation number leads to the two set numbers, and the
 * relation kind together with the types of the sets picks one of three body layouts. The body is
 * built in memory first, and the records then go out in fixed order, stopping at the first write
 * that fails.
 */
#include "extra_statements/subsetrecord.h"

#include <vector>

#include "extra_statements/checker.h"
#include "extra_statements/lookups.h"
#include "run_files/stmt_records.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "tables/pvinc5.h"

namespace extra_statements {

using services::iserr;
using services::peret;

namespace {

constexpr std::string_view kName = "FBCDSS";
constexpr int kPath = 200;

// A nonzero status is handed on through err, so the caller has to test err after a call before it
// writes the next record.
void write(int unit, const std::vector<unsigned char>& b, std::string& err) {
  const int status = services::fio::write_record(unit, b);
  if (status == 0) return;
  services::krwerr(unit, status, err);
  services::peretm(kName, err);
}

}  // namespace

void fbcdss(int unit, const SubsetRecord& r, char postsim, bool codegen, std::string& err) {
  if (codegen) {
    fbcdsc(err);
    return peret(kName);
  }
  namespace fio = services::fio;
  const auto& t = tables::pvinc5;
  const int q = r.q;
  // q indexes the relation table and the two numbers found there index the set table, so both
  // steps are range-checked before use. A relation whose set number is still 0 stops here.
  if (q < 1 || q > t.NUMSS) return xs_internal(err, "E-Unexpected subset number", kName);
  const int S = t.ssltsn(q), B = t.ssbgsn(q);
  if (S < 1 || S > t.NUMST || B < 1 || B > t.NUMST) return xs_internal(err, "E-Unexpected set number", kName);

  // Everything is settled before the first record is written, so that a
  // relation that cannot be written leaves no part of itself on the file.
  std::vector<unsigned char> body;
  // The complement is tested before the set types, so it takes its own layout whatever they are.
  // Its first operand, ops[2], has to be the big set itself; ops[3] is the set taken away.
  if (r.kind == 'C') {
    if (r.ops[0] != -100 || r.ops[1] != -100) return xs_internal(err, "E-Unexpected STISECN values", kName);
    services::tsteqi(r.ops[2], B, "E 1 765", err);
    if (iserr(err)) return xs_internal(err, std::string(err), kName);
    const int X = r.ops[3];
    int is = 0, depth = 0;
    kr::Vec1<int> path(kPath, 0);
    // The search runs over the first nssbfi.nss relations, so a relation added by the statement in
    // hand cannot serve as its own proof. The path is one-based and its first depth entries count:
    // depth 2 with path 7, 4 gives the chain {7, 4}.
    fbsmis(X, B, postsim == 'n' ? 1 : 0, nssbfi.nss, t.ssltsn, t.ssbgsn, is, depth, kPath,
           "DSSDEC declared locally in FBCDSS", 0, path, err);
    if (iserr(err)) return peret(kName);
    if (is == 0) return xs_internal(err, "E-Not subset", kName);
    std::vector<int> chain;
    for (int k = 1; k <= depth; ++k) chain.push_back(path(k));
    body = run_files::subset_complement_record_bytes({.big = B, .removed = X, .chain = chain,
                                                      .small_name = t.stnm(S), .big_name = t.stnm(B),
                                                      .postsim = postsim});
  } else if (t.sttp(S) == 'n' && t.sttp(B) == 'n') {
    // The file and header go only with a relation by numbers.
    const bool numbers = r.kind == 'n';
    body = run_files::subset_map_record_bytes({.ssno = q, .small = S, .big = B, .kind = r.kind,
                                               .fileno = numbers ? r.fileno : 0,
                                               .header = numbers ? r.header : std::string(),
                                               .small_name = t.stnm(S), .big_name = t.stnm(B),
                                               .postsim = postsim});
  } else if (t.sttp(S) == 'i' && t.sttp(B) == 'i') {
    // The record has one elst field for both sets, so the two values must agree before S's is
    // written.
    if (t.stelst(S) != t.stelst(B)) return xs_internal(err, "E-Expected ELST equal", kName);
    body = run_files::subset_run_record_bytes({.ssno = q, .small = S, .big = B, .elst = t.stelst(S),
                                               .small_name = t.stnm(S), .big_name = t.stnm(B),
                                               .postsim = postsim});
  } else {
    return xs_internal(err, "E-Subset relation between sets of different types", kName);
  }

  write(unit, run_files::kind_record_bytes("ss"), err);
  if (iserr(err)) return;
  // The set type and the relation kind travel together because both decide the layout: "C" means
  // the complement body, otherwise type "n" means the map body and "i" the run body.
  fio::RecWriter select;
  select.text("    ");
  select.i32(q);
  select.text(std::string(1, t.sttp(S)));
  select.i32(S);
  select.text(std::string(1, r.kind));
  write(unit, select.b, err);
  if (iserr(err)) return;
  write(unit, body, err);
}

}  // namespace extra_statements
