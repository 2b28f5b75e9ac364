/*
 * Runs statements 250 to 320 from a step table: the slices of PRIVATE and GOVT, then the trade
 * taxes, their rates and the first slices of TRADE. Later steps read what earlier ones wrote, so
 * the table order is part of the calculation.
 */
#include "models/decomp/formulas.h"
#include "models/decomp/sequencers.h"

namespace models::decomp {

namespace {

using engine::formula_step;
using engine::rwd_step;
using engine::zerodiv_step;

// TTAX must be filled at 291 and 292 before 317 and 318 copy its two positions into TRADE. The
// four rates at 299 to 313 name a strict guard in their own formulas, unlike the copies and
// products around them.
constexpr engine::Step kM00004[] = {
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    zerodiv_step(engine::kNonzeroByZero, 0.0f),
    formula_step(250, s00056, "PRIVATE"),
    formula_step(251, s00057, "PRIVATE"),
    formula_step(252, s00058, "PRIVATE"),
    formula_step(253, s00059, "PRIVATE"),
    formula_step(254, s00060, "PRIVATE"),
    formula_step(255, s00061, "PRIVATE"),
    formula_step(256, s00062, "PRIVATE"),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    zerodiv_step(engine::kNonzeroByZero, 0.0f),
    formula_step(277, s00063, "GOVT"),
    formula_step(278, s00064, "GOVT"),
    formula_step(279, s00065, "GOVT"),
    formula_step(280, s00066, "GOVT"),
    formula_step(281, s00067, "GOVT"),
    formula_step(282, s00068, "GOVT"),
    formula_step(283, s00069, "GOVT"),
    rwd_step(), rwd_step(), rwd_step(),
    formula_step(291, s00070, "TTAX"),
    formula_step(292, s00071, "TTAX"),
    rwd_step(), rwd_step(), rwd_step(),
    formula_step(299, s00072, "BIMTAX"),
    rwd_step(),
    formula_step(303, s00073, "BEXTAX"),
    rwd_step(), rwd_step(),
    formula_step(309, s00074, "UIMTAX"),
    rwd_step(),
    formula_step(313, s00075, "UEXTAX"),
    rwd_step(),
    formula_step(317, s00076, "TRADE"),
    formula_step(318, s00077, "TRADE"),
    formula_step(319, s00078, "TRADE"),
    formula_step(320, s00079, "TRADE"),
};

}  // namespace

std::span<const engine::Step> m00004_steps() { return kM00004; }

// M00005 copies the four tax rates computed here, so this sequencer has to run before it.
void m00004(const engine::Executors& ex, std::string& err) {
  engine::run_sequencer("M00004", kM00004, ex, seqown.own[4], err);
}

}  // namespace models::decomp
