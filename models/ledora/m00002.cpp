/*
 * Lays out the second stretch of the ledora run as a constant table: six READ, WRITE or DISPLAY
 * slots, then formula steps that tie a statement number and a routine to a coefficient name.
 * m00002 hands the table to the engine's runner together with the caller's executors and error
 * string. The coefficients named here are allocated by steps of the first sequencer's table, so
 * that one has to run before this one. DOMSALESDISP gets its formulas 151 and 152 here and 153 in
 * the next table, so the sequencers also have to follow each other in number order.
 */
#include "models/ledora/m00002.h"

#include "models/ledora/formulas_01_44.h"
#include "models/ledora/sequencers.h"

namespace models::ledora {

namespace {

using engine::formula_step;
using engine::rwd_step;

// Statement numbers are those of the model; the numbers between them belong
// to statements with no code here.
constexpr engine::Step kM00002[] = {
    rwd_step(),
    rwd_step(),
    rwd_step(),
    rwd_step(),
    rwd_step(),
    rwd_step(),
    formula_step(87, s00001, "VPA"),
    formula_step(89, s00002, "PRIVEXP"),
    formula_step(91, s00003, "VFA"),
    formula_step(92, s00004, "VFA"),
    formula_step(94, s00005, "VOA"),
    formula_step(95, s00006, "VOA"),
    formula_step(97, s00007, "REGINV"),
    formula_step(99, s00008, "VGA"),
    formula_step(101, s00009, "GOVEXP"),
    formula_step(103, s00010, "VEXPORTS"),
    formula_step(105, s00011, "VIMPORTS"),
    formula_step(107, s00012, "GDPEXP"),
    formula_step(108, s00013, "GDPEXP"),
    formula_step(109, s00014, "GDPEXP"),
    formula_step(110, s00015, "GDPEXP"),
    formula_step(111, s00016, "GDPEXP"),
    formula_step(113, s00017, "NETFACTINC"),
    formula_step(115, s00018, "VDM"),
    formula_step(117, s00019, "VOM"),
    formula_step(118, s00020, "VOM"),
    formula_step(119, s00021, "VOM"),
    formula_step(120, s00022, "VOM"),
    formula_step(122, s00023, "NETAXES"),
    formula_step(124, s00024, "GDPSRC"),
    formula_step(125, s00025, "GDPSRC"),
    formula_step(126, s00026, "GDPSRC"),
    formula_step(128, s00027, "NETINV"),
    formula_step(130, s00028, "CAPITALACCT"),
    formula_step(131, s00029, "CAPITALACCT"),
    formula_step(133, s00030, "CURRENTACCT"),
    formula_step(134, s00031, "CURRENTACCT"),
    formula_step(135, s00032, "CURRENTACCT"),
    formula_step(137, s00033, "VALEXPORTS"),
    formula_step(138, s00034, "VALEXPORTS"),
    formula_step(140, s00035, "VALIMPORTS"),
    formula_step(141, s00036, "VALIMPORTS"),
    formula_step(143, s00037, "CIFDECOMP"),
    formula_step(144, s00038, "CIFDECOMP"),
    formula_step(146, s00039, "OUTDISP"),
    formula_step(147, s00040, "OUTDISP"),
    formula_step(148, s00041, "OUTDISP"),
    formula_step(149, s00042, "OUTDISP"),
    formula_step(151, s00043, "DOMSALESDISP"),
    formula_step(152, s00044, "DOMSALESDISP"),
};

}  // namespace

// The span views the static table itself, so it stays valid for the whole run.
std::span<const engine::Step> m00002_steps() { return kM00002; }

// The index into seqown.own equals the sequencer number, hence 2; the five sequencers use slots 1
// to 5 of the six. Sharing a slot would mix the words two sequencers keep for their executors.
void m00002(const engine::Executors& ex, std::string& err) {
  engine::run_sequencer("M00002", kM00002, ex, seqown.own[2], err);
}

}  // namespace models::ledora
