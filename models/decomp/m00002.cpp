/*
 * Carries the calculation on from statement 70 to 150 as a fixed table of steps, run in order by
 * the common sequencer runner. It reserves nothing itself: its formulas fill coefficients that the
 * first sequencer's table allocates, so that one must have run.
 */
#include "models/decomp/formulas.h"
#include "models/decomp/sequencers.h"

namespace models::decomp {

namespace {

using engine::formula_step;
using engine::rwd_step;
using engine::zerodiv_step;

// The first four formulas continue WELFARE, which the table of M00001 begins with statements 66 to
// 69. The zero-division step stands last, after the formulas of this table.
constexpr engine::Step kM00002[] = {
    formula_step(70, s00007, "WELFARE"),
    formula_step(71, s00008, "WELFARE"),
    formula_step(72, s00009, "WELFARE"),
    formula_step(73, s00010, "WELFARE"),
    rwd_step(), rwd_step(),
    formula_step(78, s00011, "CNTalldemd"),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    formula_step(89, s00012, "CNTallir"),
    rwd_step(), rwd_step(),
    formula_step(95, s00013, "CNTallpr"),
    rwd_step(), rwd_step(),
    formula_step(101, s00014, "CNTallgr"),
    rwd_step(), rwd_step(),
    formula_step(107, s00015, "CNTalleffkr"),
    formula_step(108, s00016, "CNTalleffkr"),
    formula_step(109, s00017, "CNTalleffkr"),
    formula_step(110, s00018, "CNTalleffkr"),
    formula_step(111, s00019, "CNTalleffkr"),
    formula_step(112, s00020, "CNTalleffkr"),
    formula_step(113, s00021, "CNTalleffkr"),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    formula_step(138, s00022, "OTAX"),
    rwd_step(), rwd_step(),
    formula_step(143, s00023, "BVDM"),
    rwd_step(),
    formula_step(147, s00024, "BVOM"),
    formula_step(148, s00025, "BVOM"),
    formula_step(149, s00026, "BVOM"),
    formula_step(150, s00027, "BVOM"),
    rwd_step(),
    zerodiv_step(engine::kNonzeroByZero, 0.0f),
};

}  // namespace

std::span<const engine::Step> m00002_steps() { return kM00002; }

// own[2] belongs to this sequencer; passing another index would mix its state with that of a
// different one.
void m00002(const engine::Executors& ex, std::string& err) {
  engine::run_sequencer("M00002", kM00002, ex, seqown.own[2], err);
}

}  // namespace models::decomp
