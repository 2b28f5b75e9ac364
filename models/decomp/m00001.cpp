#include <iterator>

#include "models/decomp/formulas.h"
#include "models/decomp/sequencers.h"
#include "models/decomp/storage.h"
#include "tables/pvinc5.h"

namespace models::decomp {

seqown_t seqown;

engine::Executors with_storage(engine::Executors ex) {
  ex.alloc = [](int csno, std::string& err) { ssal1c(csno, tables::pvinc5.MMNST, tables::pvinc5.ssz, err); };
  return ex;
}

namespace {

using engine::alloc_step;
using engine::formula_step;
using engine::rwd_step;
using engine::set_step;
using engine::subset_step;

// Each group of allocations follows the SET statement of the last set its
// coefficients run over; each SUBSET statement follows the reservation of its
// map, which the runner makes.
constexpr engine::Step kM00001[] = {
    set_step(),  // set 1
    alloc_step(6), alloc_step(7), alloc_step(8), alloc_step(9), alloc_step(10), alloc_step(11), alloc_step(12),
    alloc_step(13), alloc_step(17), alloc_step(18), alloc_step(19), alloc_step(20), alloc_step(21), alloc_step(22),
    alloc_step(23), alloc_step(24), alloc_step(25), alloc_step(26), alloc_step(27), alloc_step(28), alloc_step(29),
    alloc_step(114), alloc_step(115), alloc_step(116), alloc_step(117), alloc_step(118), alloc_step(128),
    alloc_step(129), alloc_step(130), alloc_step(131), alloc_step(132), alloc_step(133),
    set_step(),  // set 2
    alloc_step(31), alloc_step(32), alloc_step(34), alloc_step(35), alloc_step(39), alloc_step(40), alloc_step(44),
    alloc_step(50), alloc_step(58), alloc_step(59), alloc_step(60), alloc_step(61), alloc_step(62), alloc_step(63),
    alloc_step(73), alloc_step(74), alloc_step(75), alloc_step(76), alloc_step(77), alloc_step(78), alloc_step(79),
    alloc_step(80), alloc_step(82), alloc_step(83), alloc_step(84), alloc_step(85), alloc_step(86), alloc_step(87),
    alloc_step(88), alloc_step(89), alloc_step(91), alloc_step(92), alloc_step(94), alloc_step(95), alloc_step(96),
    alloc_step(97), alloc_step(98), alloc_step(99), alloc_step(100), alloc_step(101), alloc_step(102),
    alloc_step(103), alloc_step(104), alloc_step(123), alloc_step(124), alloc_step(125), alloc_step(126),
    set_step(),  // set 3
    alloc_step(45), alloc_step(51), alloc_step(122),
    subset_step(1, 3),
    set_step(),  // set 4
    subset_step(2, 4),
    set_step(),  // set 5
    set_step(),  // set 6
    alloc_step(1), alloc_step(52), alloc_step(106), alloc_step(112), alloc_step(113),
    set_step(),  // set 7
    set_step(),  // set 8
    alloc_step(2), alloc_step(3), alloc_step(4), alloc_step(33), alloc_step(36), alloc_step(37), alloc_step(38),
    alloc_step(43), alloc_step(49), alloc_step(53), alloc_step(65), alloc_step(66), alloc_step(68), alloc_step(69),
    alloc_step(70), alloc_step(71), alloc_step(107), alloc_step(108), alloc_step(109), alloc_step(110),
    alloc_step(120),
    subset_step(3, 2),
    subset_step(4, 5),
    set_step(),  // set 9
    alloc_step(15), alloc_step(16),
    subset_step(5, 6),
    subset_step(6, 2),
    set_step(),  // set 10
    alloc_step(5), alloc_step(41), alloc_step(42), alloc_step(46), alloc_step(47), alloc_step(48), alloc_step(54),
    alloc_step(55), alloc_step(56),
    subset_step(7, 9),
    subset_step(8, 5),
    subset_step(9, 8),
    subset_step(10, 7),
    set_step(),  // set 11
    alloc_step(30),
    set_step(),  // set 12
    alloc_step(93),
    subset_step(11, 12),
    set_step(),  // set 13
    alloc_step(14),
    set_step(),  // set 14
    alloc_step(119),
    set_step(),  // set 15
    set_step(),  // set 16
    alloc_step(67),
    set_step(),  // set 17
    alloc_step(64),
    set_step(),  // set 18
    alloc_step(57), alloc_step(72), alloc_step(81), alloc_step(90), alloc_step(111),
    set_step(),  // set 19
    alloc_step(105),
    set_step(),  // set 20
    alloc_step(127),
    set_step(),  // set 21
    alloc_step(134),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    formula_step(47, s00001, "BVOA"),
    formula_step(48, s00002, "BVOA"),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    formula_step(66, s00003, "WELFARE"),
    formula_step(67, s00004, "WELFARE"),
    formula_step(68, s00005, "WELFARE"),
    formula_step(69, s00006, "WELFARE"),
};

// The steps that form the structure: up to the SET statement of set 21.
constexpr std::size_t kStructure = std::size(kM00001) - 18;
static_assert(kM00001[kStructure - 1].kind == engine::StepKind::alloc && kM00001[kStructure - 1].a == 134 &&
              kM00001[kStructure].kind == engine::StepKind::rwd);

}  // namespace

std::span<const engine::Step> m00001_steps() { return kM00001; }

void m00001(const engine::Executors& ex, std::string& err) {
  engine::run_first_sequencer("M00001", kM00001, kStructure, check_after_prelim, ex, seqown.own[1], err);
}

}  // namespace models::decomp
