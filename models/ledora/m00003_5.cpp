/*
 * Carries the last three stretches of the ledora run as constant step tables, with one accessor
 * and one run function for each. The tables continue a single statement numbering, from 153 in the
 * first to 319 in the last, and several coefficients are worked in more than one of them. They
 * therefore depend on running in order, after the two earlier sequencers. The tables hold no run
 * state; what a sequencer keeps sits in its own slot of seqown.
 */
#include "models/ledora/m00003_5.h"

#include <iterator>

#include "models/ledora/formulas_45_112.h"
#include "models/ledora/ledora_desc.h"
#include "models/ledora/sequencers.h"

namespace models::ledora {

namespace {

using engine::formula_step;
using engine::range_step;
using engine::rwd_step;
using engine::zerodiv_step;

// Expands to three steps, not one, so the steps in a row of these must be counted in threes: five
// of them and two single steps make 17.
#define RWD3 rwd_step(), rwd_step(), rwd_step()

// The zero-divide steps are placed by the formulas that follow them. Both cases are set to 0 ahead
// of SUFFICIENCY, and zero by zero is set to 1 ahead of the rates (214 to 223). Moving a formula
// across one of these steps can change its result wherever a divisor is zero.
constexpr engine::Step kM00003[] = {
    formula_step(153, s00045, "DOMSALESDISP"),
    formula_step(155, s00046, "IMPSALESDISP"), formula_step(156, s00047, "IMPSALESDISP"),
    formula_step(157, s00048, "IMPSALESDISP"),
    formula_step(159, s00049, "VALOUTPUT"), formula_step(160, s00050, "VALOUTPUT"),
    zerodiv_step(engine::kZeroByZero, 0.0f),
    zerodiv_step(engine::kNonzeroByZero, 0.0f),
    formula_step(164, s00051, "SUFFICIENCY"),
    formula_step(168, s00052, "NVFA"), formula_step(169, s00053, "NVFA"), formula_step(170, s00054, "NVFA"),
    formula_step(171, s00055, "NVFA"), formula_step(172, s00056, "NVFA"), formula_step(173, s00057, "NVFA"),
    formula_step(174, s00058, "NVFA"), formula_step(175, s00059, "NVFA"),
    formula_step(177, s00060, "NVPA"), formula_step(178, s00061, "NVPA"), formula_step(179, s00062, "NVPA"),
    formula_step(180, s00063, "NVPA"),
    formula_step(182, s00064, "NVGA"), formula_step(183, s00065, "NVGA"), formula_step(184, s00066, "NVGA"),
    formula_step(185, s00067, "NVGA"),
    RWD3, RWD3, RWD3, RWD3, RWD3, rwd_step(), rwd_step(),  // 17
    zerodiv_step(engine::kZeroByZero, 1.0f),
    formula_step(214, s00068, "rTO"), formula_step(215, s00069, "rTF"), formula_step(216, s00070, "rTPD"),
    formula_step(217, s00071, "rTPI"), formula_step(218, s00072, "rTGD"), formula_step(219, s00073, "rTGI"),
    formula_step(220, s00074, "rTFD"), formula_step(221, s00075, "rTFI"), formula_step(222, s00076, "rTXS"),
    formula_step(223, s00077, "rTMS"),
};

// From 277 on, each formula follows one READ, WRITE or DISPLAY step, so the formula numbers rise
// by two. SIGNTPR, for example, is worked at 279 and again at 281 with such a step between them,
// so that step must stay between its neighbours.
constexpr engine::Step kM00004[] = {
    RWD3, RWD3, RWD3, rwd_step(),  // 10
    formula_step(236, s00078, "CHKMKTCLIMP"), formula_step(238, s00079, "SURPLUS"),
    formula_step(240, s00080, "VTWR_M"), formula_step(242, s00081, "CHKTRANS_D"),
    formula_step(244, s00082, "VSTT"), formula_step(245, s00083, "VSTT"),
    formula_step(247, s00084, "CHKTRANS_S"), formula_step(249, s00085, "SUMTRANS_S"),
    formula_step(251, s00086, "SUMTRANS_D"), formula_step(253, s00087, "SUMSURPLUS"),
    formula_step(255, s00088, "SUMMKTCLIMP"), formula_step(257, s00089, "SUMIMBALS"),
    RWD3, RWD3, RWD3,  // 9
    formula_step(275, s00090, "SIGNER"),
    rwd_step(), formula_step(277, s00091, "SIGNEPR"),
    rwd_step(), formula_step(279, s00092, "SIGNTPR"),
    rwd_step(), formula_step(281, s00093, "SIGNTPR"),
    rwd_step(), formula_step(283, s00094, "SIGNTR"),
    rwd_step(), formula_step(285, s00095, "SIGNTR"),
    rwd_step(), formula_step(287, s00096, "SIGNTR"),
    rwd_step(), formula_step(289, s00097, "SIGNTR"),
    rwd_step(), formula_step(291, s00098, "SIGNR"),
    rwd_step(), formula_step(293, s00099, "SIGNR"),
};

// Keeps up the alternation from 295 and closes with a range step, which names a coefficient
// instead of a routine.
constexpr engine::Step kM00005[] = {
    rwd_step(), formula_step(295, s00100, "SIGNTRR"),
    rwd_step(), formula_step(297, s00101, "SIGNMR"),
    rwd_step(), formula_step(299, s00102, "SIGNMTRR"),
    rwd_step(), formula_step(301, s00103, "SIGNEPR"),
    rwd_step(), formula_step(303, s00104, "SIGNTPR"),
    rwd_step(), formula_step(305, s00105, "SIGNTPR"),
    rwd_step(), formula_step(307, s00106, "SIGNTR"),
    rwd_step(), formula_step(309, s00107, "SIGNTR"),
    rwd_step(), formula_step(311, s00108, "SIGNTR"),
    rwd_step(), formula_step(313, s00109, "SIGNTR"),
    rwd_step(), formula_step(315, s00110, "SIGNTRR"),
    rwd_step(), formula_step(317, s00111, "SIGNTRR"),
    rwd_step(), formula_step(319, s00112, "SIGNTRR"),
    rwd_step(), range_step(VST),
};

#undef RWD3

// The counts catch a step lost or added, which the macro makes hard to see. For this table: 6
// display formulas, 2 zero-divide steps, SUFFICIENCY, 16 for NVFA, NVPA and NVGA, 17 slots, 1
// zero-divide step and 10 rates make 53. Order is not checked.
static_assert(std::size(kM00003) == 53);
static_assert(std::size(kM00004) == 50);
static_assert(std::size(kM00005) == 28);

}  // namespace

std::span<const engine::Step> m00003_steps() { return kM00003; }
std::span<const engine::Step> m00004_steps() { return kM00004; }
std::span<const engine::Step> m00005_steps() { return kM00005; }

// As in m00002, the slot index follows the sequencer number.
void m00003(const engine::Executors& ex, std::string& err) { engine::run_sequencer("M00003", kM00003, ex, seqown.own[3], err); }
void m00004(const engine::Executors& ex, std::string& err) { engine::run_sequencer("M00004", kM00004, ex, seqown.own[4], err); }
void m00005(const engine::Executors& ex, std::string& err) { engine::run_sequencer("M00005", kM00005, ex, seqown.own[5], err); }

}  // namespace models::ledora
