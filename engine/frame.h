// The frame every formula routine of a generated program runs in: the checks
// for arithmetic problems before and after the loops, the action-flag test,
// the guarded division in its two forms, the sum with its rounding points,
// the zero-divide report and the error return with its traceback line. A
// formula routine is then its loop nest and its assignment, written with the
// helpers here. Also the zero-divide defaults and the echo flag that the
// sequencers hand to the formula routines, and the checks, made once per run,
// that keep the loops of the formulas inside their arrays.
#pragma once

#include <array>
#include <initializer_list>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "services/run_state.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace engine {

// The words of /pvzdi/ that hold the zero-divide defaults.
enum PvzdiWord : int {
  kZeroByZero = 3,     // the value of a guarded zero divided by zero (dzz)
  kNonzeroByZero = 4,  // the value of a guarded nonzero divided by zero (dnz)
};

// /pvzdi/: the zero-divide defaults. Words 1 and 2 are set by the driver and
// read by nobody here; words kZeroByZero and kNonzeroByZero are dzz and dnz.
struct pvzdi_t {
  int word1 = 1;
  int word2 = 0;
  float dzz = 0.0f;
  float dnz = 0.0f;
  void reset() { services::reset_to_start(*this); }
};
extern pvzdi_t pvzdi;

// The echo flag of the pass: non-zero, the sequencers write their formula
// log lines and the guarded formulas report their zero-divide counts.
struct fxecho_t {
  int ECHO1 = 0;
  void reset() { services::reset_to_start(*this); }
};
extern fxecho_t fxecho;

// The form of a routine's guarded divisions: none; full (both zero-divisor
// cases take a default); strict (a nonzero over zero is arithmetic error 4).
enum class Guard { none, full, strict };

// What is fixed in a formula routine's code: its traceback name ("S00045"),
// its target's name as the model spells it, and its guard form.
struct FormulaId {
  std::string_view name;
  std::string_view target;
  Guard guard = Guard::none;
};

// What the sequencer hands a formula routine besides its arrays: the action
// flag of its statement, the echo flag, and the two zero-divide defaults,
// read at each use.
struct FormulaArgs {
  char flag = 'y';
  int echo = 0;
  const float* dzz = &pvzdi.dzz;
  const float* dnz = &pvzdi.dnz;
};

// A formula routine of a generated program.
using FormulaRoutine = void (*)(const FormulaArgs& args, std::string& err);

// The working values of one call: the arithmetic-error number, the two
// zero-divide counts, and the guarded division.
class FormulaWork {
 public:
  FormulaWork(Guard guard, const FormulaArgs& args) : guard_(guard), args_(args) {}

  // x /z y. The operands arrive rounded to single precision (the caller's
  // double expressions are converted at the call); the quotient is rounded
  // to single precision and given as a double, so that the rest of the
  // expression is carried out in double. No division by zero is ever
  // carried out, so the guard raises no floating-point flag of its own.
  double div(float x, float y) {
    if (y != 0.0f) return static_cast<float>(static_cast<double>(x) / static_cast<double>(y));
    if (x == 0.0f) {
      ++nzz;
      return *args_.dzz;
    }
    if (guard_ == Guard::full) {
      ++nnz;
      return *args_.dnz;
    }
    ier = 4;
    return 1.0;
  }

  // For k = 0 to len - 1: out(k, x(k) /z y(k)), each quotient as div gives
  // it, with the counts and error number that len calls of div in that order
  // leave; x(k) and y(k) give the single-precision operands. There is no
  // branch on the values, so that the compiler may do several at once: a
  // zero divisor (+0 or -0, told from its bits) meanwhile divides 0 by 1,
  // which raises no flag, and its quotient is then chosen as div chooses it.
  // The comparison of x(k) with zero raises the invalid-operation flag for a
  // signalling NaN only, as div's own does.
  template <class X, class Y, class Out>
  void div_each(long len, X&& x, Y&& y, Out&& out) {
    const bool full = guard_ == Guard::full;
    const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f), dzz = std::bit_cast<std::uint32_t>(*args_.dzz),
                        dnz = full ? std::bit_cast<std::uint32_t>(*args_.dnz) : one;
    std::uint32_t zz = 0, nz = 0;
    for (long k = 0; k < len; ++k) {
      const float xk = x(k), yk = y(k);
      const std::uint32_t xb = std::bit_cast<std::uint32_t>(xk), yb = std::bit_cast<std::uint32_t>(yk);
      const std::uint32_t zy = 0u - std::uint32_t((yb & 0x7fffffffu) == 0u);
      const std::uint32_t zx = 0u - std::uint32_t(xk == 0.0f);
      zz += zy & zx & 1u;
      nz += zy & ~zx & 1u;
      const float xs = std::bit_cast<float>(xb & ~zy);
      const float ys = std::bit_cast<float>((yb & ~zy) | (one & zy));
      const float q = static_cast<float>(static_cast<double>(xs) / static_cast<double>(ys));
      const std::uint32_t other = (dzz & zx) | (dnz & ~zx);
      out(k, static_cast<double>(std::bit_cast<float>((std::bit_cast<std::uint32_t>(q) & ~zy) | (other & zy))));
    }
    nzz += static_cast<int>(zz);
    if (full)
      nnz += static_cast<int>(nz);
    else if (nz != 0)
      ier = 4;
  }

  // A FormulaWork of the same guard and defaults with nothing counted, for
  // a piece of the work (engine/share.h); add(piece) then counts what it
  // met as if this one had met it.
  FormulaWork fresh() const { return FormulaWork(guard_, args_); }
  void add(const FormulaWork& piece) {
    nzz += piece.nzz;
    nnz += piece.nnz;
    if (ier == 0) ier = piece.ier;
  }

  int ier = 0;
  int nzz = 0;
  int nnz = 0;

 private:
  Guard guard_;
  const FormulaArgs& args_;
};

// SUM over positions 1 to n (nothing when n is 0 or less) with its own
// single-precision partial sum. term(i) gives the term, added to the partial
// sum in double and rounded; a term of several operands is given as
// term(i, partial), which adds the partial sum itself in the order the
// formula writes ((x + partial) + y), with the one rounding after it. The
// sum's single-precision value is given as a double, for the expression
// around it.
//
// A term given as a float (an element itself, or its absolute value) is
// added in single precision: the sum of two floats formed in double and
// rounded once to float is the float sum itself (double has more than twice
// float's precision and two bits more, so the second rounding changes
// nothing), and raises the same overflow and invalid-operation flags; the
// float addition alone waits a third as long for its result.
template <class Term>
double fsum(int n, Term&& term) {
  float s = 0.0f;
  for (int i = 1; i <= n; ++i) {
    if constexpr (std::is_invocable_v<Term&, int, double>) {
      s = static_cast<float>(term(i, static_cast<double>(s)));
    } else if constexpr (std::is_same_v<std::invoke_result_t<Term&, int>, float>) {
      s = s + term(i);
    } else {
      s = static_cast<float>(static_cast<double>(s) + static_cast<double>(term(i)));
    }
  }
  return static_cast<double>(s);
}

// Term k of sum i added to the partial sum acc of that sum, rounded, as fsum
// adds it.
template <class Term>
float fsum_step(float acc, Term& term, int i, int k) {
  if constexpr (std::is_invocable_v<Term&, int, int, double>) {
    return static_cast<float>(term(i, k, static_cast<double>(acc)));
  } else if constexpr (std::is_same_v<std::invoke_result_t<Term&, int, int>, float>) {
    return acc + term(i, k);
  } else {
    return static_cast<float>(static_cast<double>(acc) + static_cast<double>(term(i, k)));
  }
}

// Sums first to last of the n independent SUMs of fsums below, all
// advanced at each position (its Group 0): s[i - 1] becomes sum i, the
// same bit for bit as when all n are made at once. s[first - 1] to
// s[last - 1] must be zero before.
template <class Term>
void fsums_part(float* s, int first, int last, int len, Term& term) {
  for (int k = 1; k <= len; ++k) {
    for (int i = first; i <= last; ++i) s[i - 1] = fsum_step(s[i - 1], term, i, k);
  }
}

// n independent SUMs over positions 1 to len (none when len is 0 or less),
// advanced together one position at a time: sums[i - 1] becomes what
// fsum(len, term of sum i) gives, bit for bit, since each keeps its own
// single-precision partial sum and takes its terms in position order.
// term(i, k) gives term k of sum i, or term(i, k, partial) as in fsum.
// sums is set to n values (none when n is 0 or less); a vector kept across
// calls is not allocated again.
//
// With every sum advanced at each position (Group 0), the inner loop runs
// along i: for sums whose terms lie side by side in storage for
// neighbouring i while their positions k lie far apart. With Group > 0 the
// sums go in groups of that many, kept in registers, each group over all
// positions before the next (the last few sums one by one): for terms that
// lie side by side along k, where a few sums advanced together keep one
// another's additions from waiting while each group's terms stay in cache.
template <int Group = 0, class Term>
void fsums(std::vector<float>& sums, int n, int len, Term&& term) {
  sums.assign(n > 0 ? static_cast<std::size_t>(n) : 0u, 0.0f);
  float* s = sums.data();
  if constexpr (Group > 0) {
    int first = 1;
    for (; first + Group - 1 <= n; first += Group) {
      float acc[Group] = {};
      for (int k = 1; k <= len; ++k) {
#pragma GCC unroll 16
        for (int g = 0; g < Group; ++g) acc[g] = fsum_step(acc[g], term, first + g, k);
      }
      for (int g = 0; g < Group; ++g) s[first - 1 + g] = acc[g];
    }
    for (int i = first; i <= n; ++i) {
      float acc = 0.0f;
      for (int k = 1; k <= len; ++k) acc = fsum_step(acc, term, i, k);
      s[i - 1] = acc;
    }
  } else {
    fsums_part(s, 1, n, len, term);
  }
}

// SUM over j = 1 to n of the SUM over k = 1 to len of term(j, k) (or
// term(j, k, partial) as in fsum): the inner sums advanced together in inner
// (fsums, in groups of Group), then added in the order of j. The value is
// that of the nested fsum, bit for bit; the inner sums no longer wait for
// one another.
template <int Group = 0, class Term>
double fsum_of_sums(std::vector<float>& inner, int n, int len, Term&& term) {
  fsums<Group>(inner, n, len, term);
  return fsum(n, [&](int j) { return inner[static_cast<std::size_t>(j - 1)]; });
}

// A coefficient array as a formula reads and writes it: its first element
// and its extents (first index fastest). Values read come widened to double
// so that every operation of an expression is carried out in double; at()
// gives the element itself, for a store or a bit-for-bit copy.
class FArr {
 public:
  FArr(float* first, const std::array<int, 7>& ext) : p_(first) {
    long stride = 1;
    for (int k = 0; k < 7; ++k) {
      stride_[k] = stride;
      stride *= ext[k] < 0 ? 0 : ext[k];
    }
  }
  double operator()(int i1, int i2 = 1, int i3 = 1, int i4 = 1, int i5 = 1, int i6 = 1, int i7 = 1) const {
    return static_cast<double>(p_[off(i1, i2, i3, i4, i5, i6, i7)]);
  }
  float& at(int i1, int i2 = 1, int i3 = 1, int i4 = 1, int i5 = 1, int i6 = 1, int i7 = 1) const {
    return p_[off(i1, i2, i3, i4, i5, i6, i7)];
  }

 private:
  long off(int i1, int i2, int i3, int i4, int i5, int i6, int i7) const {
    return (i1 - 1) + (i2 - 1) * stride_[1] + (i3 - 1) * stride_[2] + (i4 - 1) * stride_[3] +
           (i5 - 1) * stride_[4] + (i6 - 1) * stride_[5] + (i7 - 1) * stride_[6];
  }
  float* p_;
  std::array<long, 7> stride_{};
};

// Whether the elements of a over a loop nest of the sizes n (first index
// fastest, at most seven) lie side by side in storage, so that the whole
// nest is one run of the product of the sizes.
bool side_by_side(const FArr& a, std::span<const int> n);
// The number of elements of a loop nest of the sizes n when each of the
// arrays lies side by side over it (the nest is then one run of each, in
// storage order); -1 when one does not.
long one_run(std::span<const int> n, std::initializer_list<const FArr*> arrays);

// The current size of set k.
inline int sz(int k) { return tables::pvinc5.ssz(k); }
// map(s, x): the position in its big set of element x of subset s.
inline int map(int s, int x) { return tables::pvinc6.ssmp(tables::pvinc5.ssmpst(s) + x - 1); }

// Steps before the loops: the check for arithmetic problems left by earlier
// work, then the action flag. False when the loops must not run (flag 'n',
// or an error, whose traceback line is written).
bool formula_open(const FormulaId& id, char flag, std::string& err);
// Steps after the loops: the zero-divide report, the arithmetic error, the
// check for problems raised by the loops, and the traceback on an error.
void formula_close(const FormulaId& id, const FormulaWork& w, const FormulaArgs& args, std::string& err);

// One formula routine: the frame around its loop nest, loops(w).
template <class Loops>
void formula(const FormulaId& id, const FormulaArgs& args, std::string& err, Loops&& loops) {
  FormulaWork w(id.guard, args);
  if (!formula_open(id, args.flag, err)) return;
  loops(w);
  formula_close(id, w, args, err);
}

// A set whose size the program's code fixes.
struct FixedSet {
  int set;
  int size;
};
// Each set must have the size the code fixes; another size is "E-Unexpected
// set size" with a message naming the set, before anything is stored by that
// size. name is the caller's traceback name.
void check_fixed_sets(std::span<const FixedSet> sets, std::string_view name, std::string& err);

// A subset map a formula reads: subset number, its small set and its big set.
struct MapUse {
  int subset;
  int small;
  int big;
};
// Each map must be placed inside the subset-map store, belong to the expected
// sets, and hold only positions within the big set; otherwise "E-Subset map
// not usable" with a message naming the subset. Made once per run after the
// preliminary pass, so that the formula loops need no checks.
void check_maps(std::span<const MapUse> uses, std::string_view name, std::string& err);

}  // namespace engine
