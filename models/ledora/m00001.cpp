#include <iterator>

#include "models/ledora/sequencers.h"
#include "models/ledora/storage.h"
#include "tables/pvinc5.h"

namespace models::ledora {

seqown_t seqown;

engine::Executors with_storage(engine::Executors ex) {
  ex.alloc = [](int csno, std::string& err) { ssal1c(csno, tables::pvinc5.MMNST, tables::pvinc5.ssz, err); };
  return ex;
}

namespace {

using engine::alloc_step;
using engine::rwd_step;
using engine::set_step;
using engine::subset_step;

// Each coefficient is allocated right after the SET statement of the last of
// its sets; each SUBSET statement stands after the SET statement of its small
// set.
constexpr engine::Step kM00001[] = {
    alloc_step(69), alloc_step(70), alloc_step(71), alloc_step(72), alloc_step(73), alloc_step(74),
    set_step(),  // set 1
    alloc_step(3), alloc_step(10), alloc_step(11), alloc_step(26), alloc_step(29), alloc_step(31),
    alloc_step(32), alloc_step(33), alloc_step(35), alloc_step(38), alloc_step(40), alloc_step(65),
    alloc_step(79),
    set_step(),  // set 2
    alloc_step(6), alloc_step(7), alloc_step(8), alloc_step(9), alloc_step(12), alloc_step(17),
    alloc_step(18), alloc_step(19), alloc_step(20), alloc_step(21), alloc_step(22), alloc_step(23),
    alloc_step(25), alloc_step(30), alloc_step(36), alloc_step(50), alloc_step(56), alloc_step(57),
    alloc_step(58), alloc_step(59), alloc_step(62), alloc_step(63), alloc_step(64), alloc_step(66),
    alloc_step(67), alloc_step(68), alloc_step(81), alloc_step(82),
    set_step(),  // set 3
    alloc_step(13), alloc_step(24), alloc_step(77), alloc_step(78),
    subset_step(1, 3),
    set_step(),  // set 4
    subset_step(2, 4),
    set_step(),  // set 5
    set_step(),  // set 6
    alloc_step(1), alloc_step(76),
    set_step(),  // set 7
    set_step(),  // set 8
    alloc_step(2), alloc_step(4), alloc_step(5), alloc_step(14), alloc_step(15), alloc_step(16),
    alloc_step(55), alloc_step(60), alloc_step(61), alloc_step(75), alloc_step(80),
    subset_step(3, 2), subset_step(4, 5),
    set_step(),  // set 9
    alloc_step(27),
    subset_step(5, 6), subset_step(6, 2),
    set_step(),  // set 10
    alloc_step(28), alloc_step(37), alloc_step(54),
    subset_step(7, 9), subset_step(8, 5), subset_step(9, 8), subset_step(10, 7),
    set_step(), alloc_step(34),                // set 11
    set_step(), alloc_step(39),                // set 12
    set_step(), alloc_step(41),                // set 13
    set_step(), alloc_step(42),                // set 14
    set_step(), alloc_step(45),                // set 15
    set_step(), alloc_step(46),                // set 16
    set_step(), alloc_step(47), alloc_step(48),  // set 17
    set_step(),                                // set 18
    set_step(), alloc_step(51), alloc_step(52), alloc_step(53),  // set 19
    set_step(), alloc_step(49),                // set 20
    set_step(), alloc_step(43),                // set 21
    set_step(), alloc_step(44),                // set 22
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
    rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(), rwd_step(),
};

// The steps that form the structure: up to the allocations after set 22.
constexpr std::size_t kStructure = std::size(kM00001) - 18;
static_assert(kM00001[kStructure - 1].kind == engine::StepKind::alloc && kM00001[kStructure - 1].a == 44 &&
              kM00001[kStructure].kind == engine::StepKind::rwd);

}  // namespace

std::span<const engine::Step> m00001_steps() { return kM00001; }

// Once the structure stands in the preliminary pass, the fixed set sizes and
// the subset maps the formulas read are checked, so that the formula loops
// need no checks of their own.
void m00001(const engine::Executors& ex, std::string& err) {
  engine::run_first_sequencer("M00001", kM00001, kStructure, check_after_prelim, ex, seqown.own[1], err);
}

}  // namespace models::ledora
