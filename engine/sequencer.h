// The statement sequencers of a generated program as tables of steps run by
// one runner: formula steps (with their log line and action flag), SET,
// SUBSET and READ/WRITE/DISPLAY steps handed to the executors, coefficient
// allocations and subset-map placements of the preliminary pass, zero-divide
// settings and the range check. The first error stops the sequencer with its
// traceback line.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/frame.h"

namespace engine {

// The executors a sequencer calls, filled by the driver (and the program's
// storage for allocations). Each takes the error text last.
struct Executors {
  // The next SET statement; setno is the sequencer's own word.
  std::function<void(int& setno, std::string& err)> set;
  // The next SUBSET statement, of subset number ssno.
  std::function<void(int ssno, std::string& err)> subset;
  // The next READ, WRITE or DISPLAY statement; the two words are the
  // sequencer's own, which the executor sets for a WRITE.
  std::function<void(int& kind, int& stmt, std::string& err)> rwd;
  // The range check of coefficient csno (the next range-check record).
  std::function<void(int csno, std::string& err)> range;
  // Allocates coefficient csno (preliminary pass only).
  std::function<void(int csno, std::string& err)> alloc;
};

enum class StepKind { alloc, set, subset, rwd, formula, zerodiv, range };

// One step. alloc: a = coefficient. subset: a = subset number, b = its small
// set. formula: a = statement number, routine, target. zerodiv: a = the word
// of /pvzdi/ (a PvzdiWord), value. range: a = coefficient.
struct Step {
  StepKind kind;
  int a = 0;
  int b = 0;
  FormulaRoutine routine = nullptr;
  std::string_view target = {};
  float value = 0.0f;
};

// One step of each kind, as the programs' step tables list them.
constexpr Step alloc_step(int csno) { return {StepKind::alloc, csno}; }
constexpr Step set_step() { return {StepKind::set}; }
constexpr Step subset_step(int ssno, int small) { return {StepKind::subset, ssno, small}; }
constexpr Step rwd_step() { return {StepKind::rwd}; }
constexpr Step formula_step(int stmt, FormulaRoutine s, std::string_view target) {
  return {StepKind::formula, stmt, 0, s, target};
}
constexpr Step zerodiv_step(PvzdiWord word, float value) { return {StepKind::zerodiv, word, 0, nullptr, {}, value}; }
constexpr Step range_step(int csno) { return {StepKind::range, csno}; }

// The words a sequencer keeps from call to call for its executors (zero at
// the start of the run).
struct SeqOwn {
  int setno = 0;
  int rwd1 = 0;
  int rwd2 = 0;
};

// Places the map of subset ssno (small set litsn) in the preliminary pass, or
// in post-simulation pass 2 for a post-simulation subset, when it has no
// place yet; the store grows to hold it. False for a fault of the tables
// (its error text, internal-error notice and traceback line of name
// written); a failed growth of the store is left in the error text.
bool place_map(int ssno, int litsn, std::string_view name, std::string& err);

// Runs the steps in order. name is the sequencer's traceback name
// ("M00001"). An error text beginning "E" after any call ends the run of
// steps with the traceback line; any other text goes on unchanged.
void run_sequencer(std::string_view name, std::span<const Step> steps, const Executors& ex, SeqOwn& own,
                   std::string& err);

// A program's first sequencer: its first `structure` steps (sets, subsets,
// allocations), then, in the preliminary pass only, the program's checks of
// what they gave (check), then the rest of its steps. A failed check ends it
// with the traceback line of name.
void run_first_sequencer(std::string_view name, std::span<const Step> steps, std::size_t structure,
                         void (*check)(std::string& err), const Executors& ex, SeqOwn& own, std::string& err);

}  // namespace engine
