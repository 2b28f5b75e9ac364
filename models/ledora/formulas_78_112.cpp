// The balance checks of the data base and their sums (CHKMKTCLIMP, SURPLUS,
// VTWR_M, CHKTRANS_D, VSTT, CHKTRANS_S and the totals of their absolute
// values), and the sign coefficients that mark the negative entries of the
// data coefficients. Sums along an index that strides through storage are
// advanced together for neighbouring commodities (fsums); nested sums along
// the storage have their inner sums advanced a few at a time
// (fsum_of_sums); each sum still takes its terms in its own order.
#include <cmath>
#include <vector>

#include "models/ledora/formulas_01_44.h"
#include "models/ledora/formulas_45_112.h"
#include "models/ledora/storage.h"

namespace models::ledora {

namespace {

using engine::FArr;
using engine::FormulaWork;
using engine::fsum;
using engine::fsum_of_sums;
using engine::fsums;
using engine::map;
using engine::sz;

// A loop over every element of a target over sets (a, b, 1), outermost first
// over 1, b, a.
template <class Body>
void all3(int a, int b, Body&& body) {
  for (int i1 = 1; i1 <= sz(1); ++i1)
    for (int j = 1; j <= sz(b); ++j)
      for (int i = 1; i <= sz(a); ++i) body(i, j, i1);
}

// A term x - y added to a partial sum p as (x + p) - y.
double less(double x, double p, double y) { return (x + p) - y; }

// The sign mark of one operand element: 1 below zero, else positive zero.
// The ordered comparison raises the invalid-operation flag for a NaN, which
// the check after the loops reports.
float mark(double x) {
  float r = 0.0f;
  if (x < 0.0) r = 1.0f;
  return r;
}

// A sign formula: every element of the target, first index innermost, marks
// the operand element at the same indices.
void sign(const engine::FormulaId& id, const engine::FormulaArgs& args, std::string& err, int operand, int target) {
  engine::formula(id, args, err, [&](FormulaWork&) {
    std::array<int, 4> n{1, 1, 1, 1};
    std::size_t k = 0;
    for (int set : coefficient_sets(target)) n[k++] = sz(set);
    const FArr x = coef(operand), t = coef(target);
    for (int d4 = 1; d4 <= n[3]; ++d4)
      for (int d3 = 1; d3 <= n[2]; ++d3)
        for (int d2 = 1; d2 <= n[1]; ++d2)
          for (int d1 = 1; d1 <= n[0]; ++d1) t.at(d1, d2, d3, d4) = mark(x(d1, d2, d3, d4));
  });
}

}  // namespace

void s00078(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00078", "CHKMKTCLIMP"}, args, err, [](FormulaWork&) {
    const FArr c15 = coef(15), c17 = coef(17), c19 = coef(19), c21 = coef(21), t = coef(64);
    std::vector<float> imports, firms;
    for (int i1 = 1; i1 <= sz(1); ++i1) {
      fsums(imports, sz(2), sz(1), [&](int i2, int j1) { return c21(i2, j1, i1); });
      fsums(firms, sz(2), sz(8), [&](int i2, int i8) { return c15(i2, i8, i1); });
      for (int i2 = 1; i2 <= sz(2); ++i2) {
        const double s1 = imports[std::size_t(i2 - 1)];
        const double s2 = firms[std::size_t(i2 - 1)];
        t.at(i2, i1) = static_cast<float>(s1 - s2 - c17(i2, i1) - c19(i2, i1));
      }
    }
  });
}

void s00079(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00079", "SURPLUS"}, args, err, [](FormulaWork&) {
    const FArr c3 = coef(3), c4 = coef(4), c5 = coef(5), c6 = coef(6), c7 = coef(7), c8 = coef(8), c9 = coef(9),
               c11 = coef(11), c12 = coef(12), c14 = coef(14), c15 = coef(15), c16 = coef(16), c17 = coef(17),
               c18 = coef(18), c19 = coef(19), c20 = coef(20), c21 = coef(21), c22 = coef(22), c23 = coef(23),
               c25 = coef(25), c27 = coef(27), c28 = coef(28), c30 = coef(30), c37 = coef(37), t = coef(65);
    // The route sums of c22 less c12 of every commodity and region, before
    // the regions' own sums; the inner sums of the other nested sums are
    // advanced together.
    std::vector<float> exports, inner;
    route_sums(exports, [&](int i, int j1, double p) { return less(route(c22, i, j1), p, route(c12, i, j1)); });
    for (int i1 = 1; i1 <= sz(1); ++i1) {
      // A sum over set 2 of x(i2, i1) - y(i2, i1).
      auto diff2 = [&](const FArr& x, const FArr& y) {
        return fsum(sz(2), [&](int i2, double p) { return less(x(i2, i1), p, y(i2, i1)); });
      };
      // A sum over set 8 of sums over set 2 of x(i2, i8, i1) - y(i2, i8, i1).
      auto diff28 = [&](const FArr& x, const FArr& y) {
        return fsum_of_sums<kChains>(
            inner, sz(8), sz(2), [&](int i8, int i2, double p) { return less(x(i2, i8, i1), p, y(i2, i8, i1)); });
      };
      const double s1 = fsum(sz(6), [&](int i6) { return c28(map(7, map(5, i6)), i1); });
      const double s2 = fsum(sz(10), [&](int i10, double p) { return less(c37(i10, i1), p, c28(i10, i1)); });
      const double s3 = fsum_of_sums<kChains>(
          inner, sz(8), sz(6), [&](int i8, int i6, double p) { return less(c27(map(5, i6), i8, i1), p, c14(i6, i8, i1)); });
      const double s4 = diff2(c6, c17);
      const double s5 = diff2(c7, c18);
      const double s6 = diff2(c8, c19);
      const double s7 = diff2(c9, c20);
      const double s8 = diff28(c4, c15);
      const double s9 = diff28(c5, c16);
      const double s10 = fsum(sz(2), [&](int i2) { return exports[std::size_t(i2 - 1 + (i1 - 1) * sz(2))]; });
      const double s11 = fsum_of_sums(inner, sz(2), sz(1), [&](int i2, int j1, double p) {
        return less(c21(i2, j1, i1), p, c23(i2, j1, i1));
      });
      const double s12 = fsum(sz(2), [&](int i2, double p) { return (c25(i2, i1) + p) + c30(i2, i1); });
      t.at(i1) = static_cast<float>(s1 - c11(i1) + s2 + s3 + s4 + s5 + s6 + s7 + s8 + s9 + s10 + s11 - s12 - c3(i1));
    }
  });
}

void s00080(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00080", "VTWR_M"}, args, err, [](FormulaWork&) {
    const FArr c22 = coef(22), c23 = coef(23), t = coef(66);
    all3(2, 1, [&](int i2, int i1, int j1) { t.at(i2, i1, j1) = static_cast<float>(c23(i2, i1, j1) - c22(i2, i1, j1)); });
  });
}

void s00081(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00081", "CHKTRANS_D"}, args, err, [](FormulaWork&) {
    const FArr c24 = coef(24), c66 = coef(66), t = coef(67);
    all3(2, 1, [&](int i2, int i1, int j1) {
      const double s = fsum(sz(3), [&](int i3) { return c24(i3, i2, i1, j1); });
      t.at(i2, i1, j1) = static_cast<float>(c66(i2, i1, j1) - s);
    });
  });
}

void s00082(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00082", "VSTT"}, args, err, [](FormulaWork&) {
    const FArr t = coef(68);
    for (int i1 = 1; i1 <= sz(1); ++i1)
      for (int i2 = 1; i2 <= sz(2); ++i2) t.at(i2, i1) = 0.0f;
  });
}

void s00083(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00083", "VSTT"}, args, err, [](FormulaWork&) {
    const FArr c13 = coef(13), t = coef(68);
    for (int i1 = 1; i1 <= sz(1); ++i1)
      for (int i3 = 1; i3 <= sz(3); ++i3) t.at(map(1, i3), i1) = c13.at(i3, i1);
  });
}

void s00084(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00084", "CHKTRANS_S"}, args, err, [](FormulaWork&) {
    const FArr c24 = coef(24), c68 = coef(68), t = coef(69);
    const double a = fsum(sz(1), [&](int j1) {
      return fsum(sz(1), [&](int i1) {
        return fsum(sz(2), [&](int i2) { return fsum(sz(3), [&](int i3) { return c24(i3, i2, i1, j1); }); });
      });
    });
    const double b = fsum(sz(1), [&](int i1) { return fsum(sz(2), [&](int i2) { return c68(i2, i1); }); });
    t.at(1) = static_cast<float>(a - b);
  });
}

void s00085(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00085", "SUMTRANS_S"}, args, err, [](FormulaWork&) {
    coef(70).at(1) = static_cast<float>(std::fabs(coef(69)(1)));
  });
}

void s00086(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00086", "SUMTRANS_D"}, args, err, [](FormulaWork&) {
    const FArr c67 = coef(67);
    std::vector<float> inner;
    coef(71).at(1) = static_cast<float>(fsum(sz(1), [&](int j1) {
      return fsum_of_sums<kChains>(inner, sz(1), sz(2), [&](int i1, int i2) { return std::fabs(c67(i2, i1, j1)); });
    }));
  });
}

void s00087(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00087", "SUMSURPLUS"}, args, err, [](FormulaWork&) {
    const FArr c65 = coef(65);
    coef(72).at(1) = static_cast<float>(fsum(sz(1), [&](int i1) { return std::fabs(c65(i1)); }));
  });
}

void s00088(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00088", "SUMMKTCLIMP"}, args, err, [](FormulaWork&) {
    const FArr c64 = coef(64);
    coef(73).at(1) = static_cast<float>(
        fsum(sz(1), [&](int i1) { return fsum(sz(2), [&](int i2) { return std::fabs(c64(i2, i1)); }); }));
  });
}

void s00089(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00089", "SUMIMBALS"}, args, err, [](FormulaWork&) {
    coef(74).at(1) = static_cast<float>(coef(70)(1) + coef(71)(1) + coef(72)(1) + coef(73)(1));
  });
}

void s00090(const engine::FormulaArgs& a, std::string& e) { sign({"S00090", "SIGNER"}, a, e, 1, 76); }
void s00091(const engine::FormulaArgs& a, std::string& e) { sign({"S00091", "SIGNEPR"}, a, e, 2, 75); }
void s00092(const engine::FormulaArgs& a, std::string& e) { sign({"S00092", "SIGNTPR"}, a, e, 4, 80); }
void s00093(const engine::FormulaArgs& a, std::string& e) { sign({"S00093", "SIGNTPR"}, a, e, 5, 80); }
void s00094(const engine::FormulaArgs& a, std::string& e) { sign({"S00094", "SIGNTR"}, a, e, 6, 81); }
void s00095(const engine::FormulaArgs& a, std::string& e) { sign({"S00095", "SIGNTR"}, a, e, 7, 81); }
void s00096(const engine::FormulaArgs& a, std::string& e) { sign({"S00096", "SIGNTR"}, a, e, 8, 81); }
void s00097(const engine::FormulaArgs& a, std::string& e) { sign({"S00097", "SIGNTR"}, a, e, 9, 81); }
void s00098(const engine::FormulaArgs& a, std::string& e) { sign({"S00098", "SIGNR"}, a, e, 10, 79); }
void s00099(const engine::FormulaArgs& a, std::string& e) { sign({"S00099", "SIGNR"}, a, e, 11, 79); }
void s00100(const engine::FormulaArgs& a, std::string& e) { sign({"S00100", "SIGNTRR"}, a, e, 12, 82); }
void s00101(const engine::FormulaArgs& a, std::string& e) { sign({"S00101", "SIGNMR"}, a, e, 13, 77); }
void s00102(const engine::FormulaArgs& a, std::string& e) { sign({"S00102", "SIGNMTRR"}, a, e, 24, 78); }
void s00103(const engine::FormulaArgs& a, std::string& e) { sign({"S00103", "SIGNEPR"}, a, e, 14, 75); }
void s00104(const engine::FormulaArgs& a, std::string& e) { sign({"S00104", "SIGNTPR"}, a, e, 15, 80); }
void s00105(const engine::FormulaArgs& a, std::string& e) { sign({"S00105", "SIGNTPR"}, a, e, 16, 80); }
void s00106(const engine::FormulaArgs& a, std::string& e) { sign({"S00106", "SIGNTR"}, a, e, 17, 81); }
void s00107(const engine::FormulaArgs& a, std::string& e) { sign({"S00107", "SIGNTR"}, a, e, 18, 81); }
void s00108(const engine::FormulaArgs& a, std::string& e) { sign({"S00108", "SIGNTR"}, a, e, 19, 81); }
void s00109(const engine::FormulaArgs& a, std::string& e) { sign({"S00109", "SIGNTR"}, a, e, 20, 81); }
void s00110(const engine::FormulaArgs& a, std::string& e) { sign({"S00110", "SIGNTRR"}, a, e, 21, 82); }
void s00111(const engine::FormulaArgs& a, std::string& e) { sign({"S00111", "SIGNTRR"}, a, e, 22, 82); }
void s00112(const engine::FormulaArgs& a, std::string& e) { sign({"S00112", "SIGNTRR"}, a, e, 23, 82); }

}  // namespace models::ledora
