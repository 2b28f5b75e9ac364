// The helpers that the formula routines of both programs call take the
// programs' own names: a set given where a coefficient belongs, a
// coefficient where a set, a subset or an element belongs, or a bare number,
// does not compile. The calls are written as a formula routine writes them,
// unqualified from inside the program's namespace, so that a helper taking a
// plain number brought into that namespace is caught too. Everything here is
// checked when this file is compiled.
#include <array>
#include <string>
#include <type_traits>

#include "engine/frame.h"
#include "models/decomp/formulas_copy.h"
#include "models/description/model_desc.h"
#include "models/ledora/formulas_01_44.h"

namespace models {
namespace {

// A list of names whose numbers skip one, repeat one or start past 1 gives
// no count.
static_assert(numbered_in_order(std::array{1, 2, 3}));
static_assert(!numbered_in_order(std::array{1, 3}));
static_assert(!numbered_in_order(std::array{1, 2, 2}));
static_assert(!numbered_in_order(std::array{2, 3}));

}  // namespace
}  // namespace models

// In a program's namespace: whether coef(t), sz(t) and map(t, 1) compile
// for an argument t of type T, and that each takes its own kind of name only.
#define KR_NAME_CALLS                                                                                \
  template <class T>                                                                                 \
  concept coef_takes = requires(T t) { coef(t); };                                                   \
  template <class T>                                                                                 \
  concept sz_takes = requires(T t) { sz(t); };                                                       \
  template <class T>                                                                                 \
  concept map_takes = requires(T t) { map(t, 1); };                                                  \
  static_assert(coef_takes<Coef> && sz_takes<Set> && map_takes<Subset>);                             \
  static_assert(!coef_takes<Set> && !coef_takes<Subset> && !coef_takes<Element> && !coef_takes<int>); \
  static_assert(!sz_takes<Coef> && !sz_takes<Subset> && !sz_takes<Element> && !sz_takes<int>);        \
  static_assert(!map_takes<Set> && !map_takes<Coef> && !map_takes<int>);                             \
  using Id = const engine::FormulaId&;                                                               \
  using Args = const engine::FormulaArgs&;                                                           \
  using Err = std::string&;

namespace models::ledora {
namespace {

KR_NAME_CALLS

// region_to_element(target, element, from, negate).
static_assert(std::is_invocable_v<decltype(&region_to_element), Id, Args, Err, Coef, Element, Coef, bool>);
static_assert(!std::is_invocable_v<decltype(&region_to_element), Id, Args, Err, Set, Element, Coef, bool>);
static_assert(!std::is_invocable_v<decltype(&region_to_element), Id, Args, Err, Coef, Coef, Coef, bool>);
static_assert(!std::is_invocable_v<decltype(&region_to_element), Id, Args, Err, Coef, int, Coef, bool>);
// The route sums of a subset of the traded commodities: the subset, then its
// small set.
static_assert(std::is_constructible_v<SubsetRoutes, const engine::FArr&, Subset, Set>);
static_assert(!std::is_constructible_v<SubsetRoutes, const engine::FArr&, Set, Subset>);
static_assert(!std::is_constructible_v<SubsetRoutes, const engine::FArr&, int, int>);

}  // namespace
}  // namespace models::ledora

namespace models::decomp {
namespace {

KR_NAME_CALLS

// column_copy(target, operand, element) and region_transpose(target, operand, set).
static_assert(std::is_invocable_v<decltype(&column_copy), Id, Args, Err, Coef, Coef, Element>);
static_assert(!std::is_invocable_v<decltype(&column_copy), Id, Args, Err, Set, Coef, Element>);
static_assert(!std::is_invocable_v<decltype(&column_copy), Id, Args, Err, Coef, Element, Coef>);
static_assert(std::is_invocable_v<decltype(&region_transpose), Id, Args, Err, Coef, Coef, Set>);
static_assert(!std::is_invocable_v<decltype(&region_transpose), Id, Args, Err, Coef, Set, Coef>);
static_assert(!std::is_invocable_v<decltype(&region_transpose), Id, Args, Err, Coef, Coef, int>);
// traded_output(subset, its small set, target, dm, xmd[, st]).
static_assert(std::is_invocable_v<decltype(&traded_output), Id, Args, Err, Subset, Set, Coef, Coef, Coef, Coef>);
static_assert(!std::is_invocable_v<decltype(&traded_output), Id, Args, Err, Set, Subset, Coef, Coef, Coef, Coef>);
static_assert(!std::is_invocable_v<decltype(&traded_output), Id, Args, Err, Subset, Set, Coef, Coef, Coef, int>);
// A slice: its free sets, target, fixed positions, operands.
static_assert(std::is_invocable_v<decltype(&slice_product), Id, Args, Err, const Free&, Coef, Element, Element, Coef,
                                  Coef>);
static_assert(!std::is_invocable_v<decltype(&slice_product), Id, Args, Err, const Free&, Coef, Element, Element, Set,
                                   Coef>);
static_assert(!std::is_invocable_v<decltype(&slice_product), Id, Args, Err, const Free&, Coef, Coef, Element, Coef,
                                   Coef>);
static_assert(std::is_constructible_v<Free, Set, Set, Set> && !std::is_constructible_v<Free, Coef, Set, Set>);
// tot_share(part, operand, negate).
static_assert(std::is_invocable_v<decltype(&tot_share), Id, Args, Err, Element, Coef, bool>);
static_assert(!std::is_invocable_v<decltype(&tot_share), Id, Args, Err, Coef, Element, bool>);

}  // namespace
}  // namespace models::decomp

#undef KR_NAME_CALLS
