/*
 * Runs statements 155 to 229 from a step table, working through the updated values and the output
 * tax to the slices of OUTPUT, ATAX, STAX and FIRM. The coefficients are those allocated by the
 * first sequencer, and the common runner takes the steps in table order.
 */
#include "models/decomp/formulas.h"
#include "models/decomp/sequencers.h"

namespace models::decomp {

namespace {

using engine::formula_step;
using engine::rwd_step;
using engine::zerodiv_step;

// The position of a zerodiv step matters as much as that of a formula: one stands just ahead of
// UOUTAX at 177 and another just ahead of the FIRM formulas at 223. A formula moved across one
// would run on its other side.
constexpr engine::Step kM00003[] = {
    formula_step(155, s00028, "BOUTAX"),
    rwd_step(),
    formula_step(160, s00029, "UVDM"),
    rwd_step(), rwd_step(), rwd_step(),
    formula_step(168, s00030, "UVOA"),
    formula_step(169, s00031, "UVOA"),
    formula_step(171, s00032, "UVOM"),
    formula_step(172, s00033, "UVOM"),
    formula_step(173, s00034, "UVOM"),
    formula_step(174, s00035, "UVOM"),
    zerodiv_step(engine::kNonzeroByZero, 0.0f),
    formula_step(177, s00036, "UOUTAX"),
    formula_step(180, s00037, "OUTPUT"),
    formula_step(181, s00038, "OUTPUT"),
    formula_step(182, s00039, "OUTPUT"),
    formula_step(183, s00040, "OUTPUT"),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    formula_step(198, s00041, "ATAX"),
    formula_step(199, s00042, "ATAX"),
    formula_step(200, s00043, "ATAX"),
    formula_step(201, s00044, "ATAX"),
    formula_step(202, s00045, "ATAX"),
    formula_step(203, s00046, "ATAX"),
    rwd_step(), rwd_step(), rwd_step(),
    formula_step(210, s00047, "STAX"),
    formula_step(211, s00048, "STAX"),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    zerodiv_step(engine::kNonzeroByZero, 0.0f),
    formula_step(223, s00049, "FIRM"),
    formula_step(224, s00050, "FIRM"),
    formula_step(225, s00051, "FIRM"),
    formula_step(226, s00052, "FIRM"),
    formula_step(227, s00053, "FIRM"),
    formula_step(228, s00054, "FIRM"),
    formula_step(229, s00055, "FIRM"),
    rwd_step(), rwd_step(), rwd_step(),
};

}  // namespace

// Points into the static table, so the caller may keep the span but does not own the steps.
std::span<const engine::Step> m00003_steps() { return kM00003; }

void m00003(const engine::Executors& ex, std::string& err) {
  engine::run_sequencer("M00003", kM00003, ex, seqown.own[3], err);
}

}  // namespace models::decomp
