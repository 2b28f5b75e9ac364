// The shared shapes of decomp's formulas: values placed through the subset
// maps of NSAV_COMM, and the slices of the tax coefficients.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/share.h"
#include "models/decomp/formulas_copy.h"
#include "models/decomp/storage.h"

namespace models::decomp {

using engine::FArr;
using engine::fsum;

// Each endowment i6 lands on the row found by two maps in turn, ENDW_COMM to DEMD_COMM and then
// DEMD_COMM to NSAV_COMM, so both maps must be filled before this runs. Rows of the target that
// are not endowments keep what they hold.
void endowment_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target,
                    Coef operand) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(target), x = coef(operand);
    for (int i1 = 1; i1 <= sz(REG); ++i1)
      for (int i6 = 1; i6 <= sz(ENDW_COMM); ++i6) t.at(map(DEMD_in_NSAV, map(ENDW_in_DEMD, i6)), i1) = x.at(i6, i1);
  });
}

// Rows are placed as in endowment_copy, but the operand has PROD_COMM as its middle dimension and
// is summed over it. The result is narrowed to float once, after the sum.
void endowment_sum(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target,
                   Coef operand) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(target), x = coef(operand);
    for (int i1 = 1; i1 <= sz(REG); ++i1)
      for (int i6 = 1; i6 <= sz(ENDW_COMM); ++i6)
        t.at(map(DEMD_in_NSAV, map(ENDW_in_DEMD, i6)), i1) =
            static_cast<float>(fsum(sz(PROD_COMM), [&](int i8) { return x.at(i6, i8, i1); }));
  });
}

// The map sub turns element i of own into its position p in TRAD_COMM. dm and xmd are read at p,
// but st is read at i, so st has to be laid out over own itself. An st of 0 means that the sum has
// no third term.
void traded_output(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Subset sub, Set own,
                   Coef target, Coef dm, Coef xmd, Coef st) {
  engine::formula(id, a, err, [&](engine::FormulaWork& w) {
    const FArr t = coef(target), cdm = coef(dm), cxmd = coef(xmd);
    // With st at 0 the target's array fills the place of cst; the test on st in the loop keeps it
    // from being read.
    const FArr cst = coef(st != 0 ? st : target);
    engine::share(w, sz(REG), long(sz(own)) * sz(REG) * sz(REG), [&](long from, long to, engine::FormulaWork&) {
      // The part from..to counts from 0 and excludes its end, while regions count from 1: from 0
      // and to 3 give regions 1, 2 and 3. Each part writes only the columns of its own regions, so
      // parts do not meet in the target.
      for (int i1 = int(from) + 1; i1 <= int(to); ++i1) {
        for (int i = 1; i <= sz(own); ++i) {
          const int p = map(sub, i);
          const double s = fsum(sz(REG), [&](int j1) { return cxmd.at(p, i1, j1); });
          const double v = st != 0 ? cdm(p, i1) + s + cst(i, i1) : cdm(p, i1) + s;
          t.at(map(PROD_in_NSAV, map(TRAD_in_PROD, p)), i1) = static_cast<float>(v);
        }
      }
    });
  });
}

void capital_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, Coef target,
                  Coef operand) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(target), x = coef(operand);
    for (int i1 = 1; i1 <= sz(REG); ++i1) {
      for (int i5 = 1; i5 <= sz(CGDS_COMM); ++i5) {
        // The operand lies over NSAV_COMM like the target, so one position e serves both sides.
        const int e = map(PROD_in_NSAV, map(CGDS_in_PROD, i5));
        t.at(e, i1) = x.at(e, i1);
      }
    }
  });
}

namespace {

// Runs body(ia, ib, ic) over the free dimensions, c outermost; ib is 1 when
// there is no middle dimension.
template <class Body>
void each(const Free& f, Body&& body) {
  const int nb = f.b != kNoSet ? sz(f.b) : 1;
  for (int ic = 1; ic <= sz(f.c); ++ic)
    for (int ib = 1; ib <= nb; ++ib)
      for (int ia = 1; ia <= sz(f.a); ++ia) body(ia, ib, ic);
}

// The element at free indices (ia, ib, ic) and fixed positions p, q.
float& at(const FArr& c, const Free& f, int ia, int ib, int ic, int p = 1, int q = 1) {
  // p and q come straight after the free indices: they are the fourth and fifth index with a
  // middle dimension, the third and fourth without one.
  return f.b != kNoSet ? c.at(ia, ib, ic, p, q) : c.at(ia, ic, p, q);
}

// The sizes of the free dimensions, as the arrays index them.
std::vector<int> free_sizes(const Free& f) {
  // The order must match the index order in at(), or one_run would judge a different layout from
  // the one the loops read.
  return f.b != kNoSet ? std::vector<int>{sz(f.a), sz(f.b), sz(f.c)} : std::vector<int>{sz(f.a), sz(f.c)};
}

// The number of elements of the free dimensions when each array lies side
// by side over them (each slice at fixed positions is then one run, in the
// order of each()); -1 when one does not.
long one_run(const Free& f, std::initializer_list<const FArr*> arrays) {
  return engine::one_run(free_sizes(f), arrays);
}

}  // namespace

void slice_copy(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, const Free& f,
                Coef target, Element p, Element q, Coef source, Element sp, Element sq) {
  engine::formula(id, a, err, [&](engine::FormulaWork&) {
    const FArr t = coef(target), x = coef(source);
    // A length of 0 still counts as a run and returns here, before the address of a first element
    // that does not exist is formed. Only -1 goes on to the element loop.
    if (const long len = one_run(f, {&t, &x}); len >= 0) {
      if (len > 0) std::memmove(&at(t, f, 1, 1, 1, p, q), &at(x, f, 1, 1, 1, sp, sq), std::size_t(len) * sizeof(float));
      return;
    }
    each(f, [&](int ia, int ib, int ic) { at(t, f, ia, ib, ic, p, q) = at(x, f, ia, ib, ic, sp, sq); });
  });
}

// Gives x percent of y, or y percent of x: 200 and 5 make 200 * 5 / 100 = 10. The fixed positions
// p and q apply to the target alone; x and y are read at the default position 1.
void slice_product(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, const Free& f,
                   Coef target, Element p, Element q, Coef x, Coef y) {
  engine::formula(id, a, err, [&](engine::FormulaWork& w) {
    const FArr t = coef(target), cx = coef(x), cy = coef(y);
    if (const long len = one_run(f, {&t, &cx, &cy}); len >= 0) {
      if (len == 0) return;
      const float *px = &at(cx, f, 1, 1, 1), *py = &at(cy, f, 1, 1, 1);
      float* pt = &at(t, f, 1, 1, 1, p, q);
      // Here k counts from 0, so first and last are used as they come, without the shift that the
      // region loops need.
      engine::share(w, len, 3 * len, [&](long first, long last, engine::FormulaWork&) {
        for (long k = first; k < last; ++k) pt[k] = static_cast<float>(double(px[k]) * double(py[k]) / 100.0);
      });
      return;
    }
    each(f, [&](int ia, int ib, int ic) {
      // The arithmetic is the same as in the run above, in double with one narrowing at the end,
      // so the layout of the arrays does not change the result.
      const double v = double(at(cx, f, ia, ib, ic)) * double(at(cy, f, ia, ib, ic)) / 100.0;
      at(t, f, ia, ib, ic, p, q) = static_cast<float>(v);
    });
  });
}

// The percentage change of x from base: 110 against 100 gives (110 - 100) * 100 = 1000, divided by
// 100 = 10. The factor 100 is applied before the division, unlike in rate().
void slice_change(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, const Free& f,
                  Coef target, Element p, Element q, Coef x, Coef base) {
  engine::formula(id, a, err, [&](engine::FormulaWork& w) {
    const FArr t = coef(target), cx = coef(x), cb = coef(base);
    if (const long len = one_run(f, {&t, &cx, &cb}); len >= 0) {
      if (len == 0) return;
      const float *px = &at(cx, f, 1, 1, 1), *pb = &at(cb, f, 1, 1, 1);
      float* pt = &at(t, f, 1, 1, 1, p, q);
      engine::share(w, len, 3 * len, [&](long first, long last, engine::FormulaWork& pw) {
        // div_each numbers its elements from 0 within the part, so the pointers are moved to the
        // part's start: with first at 1000, k = 5 is element 1005 of the run.
        const float *x0 = px + first, *b0 = pb + first;
        float* t0 = pt + first;
        pw.div_each(
            last - first, [&](long k) { return static_cast<float>((double(x0[k]) - double(b0[k])) * 100.0); },
            [&](long k) { return b0[k]; }, [&](long k, double v) { t0[k] = static_cast<float>(v); });
      });
      return;
    }
    each(f, [&](int ia, int ib, int ic) {
      const double b = at(cb, f, ia, ib, ic);
      // The numerator is narrowed to float before the division, as in the run above; dividing the
      // double instead could change the last digits.
      const float num = static_cast<float>((double(at(cx, f, ia, ib, ic)) - b) * 100.0);
      at(t, f, ia, ib, ic, p, q) = static_cast<float>(w.div(num, static_cast<float>(b)));
    });
  });
}

// Gives 100 * (x - y) / base: 110, 100 and 100 make 10 / 100 = 0.1, then 10. The factor comes
// after the division, so whatever quotient is supplied for a zero base is scaled as well. Callers
// often pass the same coefficient as y and base, or as x and base.
void rate(const engine::FormulaId& id, const engine::FormulaArgs& a, std::string& err, const Free& f, Coef target,
          Coef x, Coef y, Coef base) {
  engine::formula(id, a, err, [&](engine::FormulaWork& w) {
    const FArr t = coef(target), cx = coef(x), cy = coef(y), cb = coef(base);
    // All four arrays must lie side by side for the direct path; if one does not, every element
    // goes through the loop below.
    if (const long len = one_run(f, {&t, &cx, &cy, &cb}); len >= 0) {
      if (len == 0) return;
      const float *px = &at(cx, f, 1, 1, 1), *py = &at(cy, f, 1, 1, 1), *pb = &at(cb, f, 1, 1, 1);
      float* pt = &at(t, f, 1, 1, 1);
      engine::share(w, len, 4 * len, [&](long first, long last, engine::FormulaWork& pw) {
        const float *x0 = px + first, *y0 = py + first, *b0 = pb + first;
        float* t0 = pt + first;
        pw.div_each(
            last - first, [&](long k) { return static_cast<float>(double(x0[k]) - double(y0[k])); },
            [&](long k) { return b0[k]; }, [&](long k, double v) { t0[k] = static_cast<float>(100.0 * v); });
      });
      return;
    }
    each(f, [&](int ia, int ib, int ic) {
      const float num = static_cast<float>(double(at(cx, f, ia, ib, ic)) - double(at(cy, f, ia, ib, ic)));
      at(t, f, ia, ib, ic) = static_cast<float>(100.0 * w.div(num, at(cb, f, ia, ib, ic)));
    });
  });
}

}  // namespace models::decomp
