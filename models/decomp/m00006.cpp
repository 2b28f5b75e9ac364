/*
 * Finishes the calculation with the last TOT formula, NETINV, ISBAL and the CGDSCOMP slices, then
 * a range step on BVDEP.
 */
#include "models/decomp/decomp_desc.h"
#include "models/decomp/formulas.h"
#include "models/decomp/sequencers.h"

namespace models::decomp {

namespace {

using engine::formula_step;
using engine::range_step;
using engine::rwd_step;

// Statement 393 completes the TOT formulas begun in M00005, so that sequencer must have run first.
constexpr engine::Step kM00006[] = {
    formula_step(393, s00100, "TOT"),
    rwd_step(), rwd_step(), rwd_step(),
    formula_step(400, s00101, "NETINV"),
    formula_step(402, s00102, "ISBAL"),
    rwd_step(), rwd_step(),
    formula_step(408, s00103, "CGDSCOMP"),
    formula_step(409, s00104, "CGDSCOMP"),
    formula_step(410, s00105, "CGDSCOMP"),
    rwd_step(),
    range_step(BVDEP),
};

}  // namespace

std::span<const engine::Step> m00006_steps() { return kM00006; }

void m00006(const engine::Executors& ex, std::string& err) {
  engine::run_sequencer("M00006", kM00006, ex, seqown.own[6], err);
}

}  // namespace models::decomp
