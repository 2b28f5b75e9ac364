// The display coefficients DOMSALESDISP (its third piece), IMPSALESDISP and
// VALOUTPUT, the ratio SUFFICIENCY, the spread value coefficients NVFA, NVPA
// and NVGA, and the percentage rates rTO to rTMS. Sums along an index that
// strides through storage are advanced together for neighbouring
// commodities (fsums), each still in its own order.
#include <vector>

#include "models/ledora/formulas_45_112.h"
#include "models/ledora/storage.h"

namespace models::ledora {

namespace {

using engine::FArr;
using engine::FormulaWork;
using engine::Guard;
using engine::map;
using engine::sz;

// i2 of set 2 taken to its position in set 10, through subsets 3 and 9.
int to10(int i2) { return map(9, map(3, i2)); }

// A copy of a two-index operand (sets 2, 1) into a target over sets 2 and 1
// with the other dimensions fixed: place(target, i2, i1) names the element.
template <class Place>
void copy21(const FArr& a, Place&& place) {
  for (int i1 = 1; i1 <= sz(1); ++i1)
    for (int i2 = 1; i2 <= sz(2); ++i2) place(i2, i1) = a.at(i2, i1);
}

// The difference a - b of two operands over sets 2 and 1, rounded once.
template <class Place>
void diff21(const FArr& a, const FArr& b, Place&& place) {
  for (int i1 = 1; i1 <= sz(1); ++i1)
    for (int i2 = 1; i2 <= sz(2); ++i2) place(i2, i1) = static_cast<float>(a(i2, i1) - b(i2, i1));
}

// A loop over sets 1, 8 and s (outermost first), with the body given.
template <class Body>
void loop_1_8(int s, Body&& body) {
  for (int i1 = 1; i1 <= sz(1); ++i1)
    for (int i8 = 1; i8 <= sz(8); ++i8)
      for (int i = 1; i <= sz(s); ++i) body(i, i8, i1);
}

// The rate 100 * ((num /z div) - 1), rounded once at the store.
float rate(FormulaWork& w, double num, double div) {
  return static_cast<float>((w.div(static_cast<float>(num), static_cast<float>(div)) - 1.0) * 100.0);
}

// A rate routine whose numerator, divisor and target share the sets
// (first, middle, 1), with loops outermost first over 1, middle, first.
void rate3(const engine::FormulaId& id, const engine::FormulaArgs& args, std::string& err, int num, int div,
           int target, int first, int middle) {
  engine::formula(id, args, err, [&](FormulaWork& w) {
    const FArr n = coef(num), d = coef(div), t = coef(target);
    for (int i1 = 1; i1 <= sz(1); ++i1)
      for (int m = 1; m <= sz(middle); ++m)
        for (int f = 1; f <= sz(first); ++f) t.at(f, m, i1) = rate(w, n(f, m, i1), d(f, m, i1));
  });
}

// A rate routine over sets (first, 1).
void rate2(const engine::FormulaId& id, const engine::FormulaArgs& args, std::string& err, int num, int div,
           int target, int first) {
  engine::formula(id, args, err, [&](FormulaWork& w) {
    const FArr n = coef(num), d = coef(div), t = coef(target);
    for (int i1 = 1; i1 <= sz(1); ++i1)
      for (int f = 1; f <= sz(first); ++f) t.at(f, i1) = rate(w, n(f, i1), d(f, i1));
  });
}

}  // namespace

void s00045(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00045", "DOMSALESDISP"}, args, err, [](FormulaWork&) {
    const FArr t = coef(47);
    copy21(coef(20), [&](int i2, int i1) -> float& { return t.at(i2, 3, i1); });
  });
}

void s00046(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00046", "IMPSALESDISP"}, args, err, [](FormulaWork&) {
    const FArr c15 = coef(15), t = coef(48);
    std::vector<float> firms;
    for (int i1 = 1; i1 <= sz(1); ++i1) {
      engine::fsums(firms, sz(2), sz(8), [&](int i2, int i8) { return c15(i2, i8, i1); });
      for (int i2 = 1; i2 <= sz(2); ++i2) t.at(i2, 1, i1) = firms[std::size_t(i2 - 1)];
    }
  });
}

void s00047(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00047", "IMPSALESDISP"}, args, err, [](FormulaWork&) {
    const FArr t = coef(48);
    copy21(coef(17), [&](int i2, int i1) -> float& { return t.at(i2, 2, i1); });
  });
}

void s00048(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00048", "IMPSALESDISP"}, args, err, [](FormulaWork&) {
    const FArr t = coef(48);
    copy21(coef(19), [&](int i2, int i1) -> float& { return t.at(i2, 3, i1); });
  });
}

void s00049(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00049", "VALOUTPUT"}, args, err, [](FormulaWork&) {
    const FArr c28 = coef(28), t = coef(49);
    for (int i1 = 1; i1 <= sz(1); ++i1)
      for (int i2 = 1; i2 <= sz(2); ++i2) t.at(i2, i1, 1) = c28.at(to10(i2), i1);
  });
}

void s00050(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00050", "VALOUTPUT"}, args, err, [](FormulaWork&) {
    const FArr c28 = coef(28), c37 = coef(37), t = coef(49);
    for (int i1 = 1; i1 <= sz(1); ++i1)
      for (int i2 = 1; i2 <= sz(2); ++i2) {
        const int p = to10(i2);
        t.at(i2, i1, 2) = static_cast<float>(c37(p, i1) - c28(p, i1));
      }
  });
}

void s00051(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00051", "SUFFICIENCY", Guard::full}, args, err, [](FormulaWork& w) {
    const FArr c21 = coef(21), c36 = coef(36), c37 = coef(37), t = coef(50);
    std::vector<float> imports;
    for (int i1 = 1; i1 <= sz(1); ++i1) {
      engine::fsums(imports, sz(2), sz(1), [&](int i2, int j1) { return c21(i2, j1, i1); });
      for (int i2 = 1; i2 <= sz(2); ++i2) {
        const double sum = imports[std::size_t(i2 - 1)];
        const float num = c37.at(to10(i2), i1);
        const float div = static_cast<float>(c36(i2, i1) + sum);
        t.at(i2, i1) = static_cast<float>(w.div(num, div));
      }
    }
  });
}

// NVFA: at the subset-5 positions of set 9 (from set 6) and the subset-6
// positions (from set 2); the subset-6 statements run later, so their values
// stand where a position is named by both.
void s00052(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00052", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr a = coef(14), t = coef(51);
    loop_1_8(6, [&](int i6, int i8, int i1) { t.at(map(5, i6), i8, i1, 1, 1) = a.at(i6, i8, i1); });
  });
}

void s00053(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00053", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr t = coef(51);
    loop_1_8(6, [&](int i6, int i8, int i1) { t.at(map(5, i6), i8, i1, 2, 1) = 0.0f; });
  });
}

void s00054(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00054", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr a = coef(16), t = coef(51);
    loop_1_8(2, [&](int i2, int i8, int i1) { t.at(map(6, i2), i8, i1, 1, 1) = a.at(i2, i8, i1); });
  });
}

void s00055(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00055", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr a = coef(15), t = coef(51);
    loop_1_8(2, [&](int i2, int i8, int i1) { t.at(map(6, i2), i8, i1, 2, 1) = a.at(i2, i8, i1); });
  });
}

void s00056(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00056", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr a = coef(2), b = coef(14), t = coef(51);
    loop_1_8(6, [&](int i6, int i8, int i1) {
      t.at(map(5, i6), i8, i1, 1, 2) = static_cast<float>(a(i6, i8, i1) - b(i6, i8, i1));
    });
  });
}

void s00057(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00057", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr t = coef(51);
    loop_1_8(6, [&](int i6, int i8, int i1) { t.at(map(5, i6), i8, i1, 2, 2) = 0.0f; });
  });
}

void s00058(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00058", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr a = coef(5), b = coef(16), t = coef(51);
    loop_1_8(2, [&](int i2, int i8, int i1) {
      t.at(map(6, i2), i8, i1, 1, 2) = static_cast<float>(a(i2, i8, i1) - b(i2, i8, i1));
    });
  });
}

void s00059(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00059", "NVFA"}, args, err, [](FormulaWork&) {
    const FArr a = coef(4), b = coef(15), t = coef(51);
    loop_1_8(2, [&](int i2, int i8, int i1) {
      t.at(map(6, i2), i8, i1, 2, 2) = static_cast<float>(a(i2, i8, i1) - b(i2, i8, i1));
    });
  });
}

// NVPA and NVGA: (set 19, set 18) = (#1, #1) the partner of the first term,
// (#2, #1) that of the second, (#1, #2) and (#2, #2) each term less its
// partner.
namespace {

void spread_copy(const engine::FormulaId& id, const engine::FormulaArgs& args, std::string& err, int src,
                 int target, int e19) {
  engine::formula(id, args, err, [&](FormulaWork&) {
    const FArr t = coef(target);
    copy21(coef(src), [&](int i2, int i1) -> float& { return t.at(i2, i1, e19, 1); });
  });
}

void spread_diff(const engine::FormulaId& id, const engine::FormulaArgs& args, std::string& err, int a, int b,
                 int target, int e19) {
  engine::formula(id, args, err, [&](FormulaWork&) {
    const FArr t = coef(target);
    diff21(coef(a), coef(b), [&](int i2, int i1) -> float& { return t.at(i2, i1, e19, 2); });
  });
}

}  // namespace

void s00060(const engine::FormulaArgs& args, std::string& err) { spread_copy({"S00060", "NVPA"}, args, err, 18, 52, 1); }
void s00061(const engine::FormulaArgs& args, std::string& err) { spread_copy({"S00061", "NVPA"}, args, err, 17, 52, 2); }
void s00062(const engine::FormulaArgs& args, std::string& err) { spread_diff({"S00062", "NVPA"}, args, err, 7, 18, 52, 1); }
void s00063(const engine::FormulaArgs& args, std::string& err) { spread_diff({"S00063", "NVPA"}, args, err, 6, 17, 52, 2); }
void s00064(const engine::FormulaArgs& args, std::string& err) { spread_copy({"S00064", "NVGA"}, args, err, 20, 53, 1); }
void s00065(const engine::FormulaArgs& args, std::string& err) { spread_copy({"S00065", "NVGA"}, args, err, 19, 53, 2); }
void s00066(const engine::FormulaArgs& args, std::string& err) { spread_diff({"S00066", "NVGA"}, args, err, 9, 20, 53, 1); }
void s00067(const engine::FormulaArgs& args, std::string& err) { spread_diff({"S00067", "NVGA"}, args, err, 8, 19, 53, 2); }

// The rates: a nonzero over zero is an arithmetic error; zero over zero
// takes the default the sequencer set (1).
void s00068(const engine::FormulaArgs& args, std::string& err) {
  rate2({"S00068", "rTO", Guard::strict}, args, err, 28, 37, 54, 10);
}

void s00069(const engine::FormulaArgs& args, std::string& err) {
  engine::formula({"S00069", "rTF", Guard::strict}, args, err, [](FormulaWork& w) {
    const FArr c14 = coef(14), c27 = coef(27), t = coef(55);
    loop_1_8(6, [&](int i6, int i8, int i1) { t.at(i6, i8, i1) = rate(w, c27(map(5, i6), i8, i1), c14(i6, i8, i1)); });
  });
}

void s00070(const engine::FormulaArgs& args, std::string& err) { rate2({"S00070", "rTPD", Guard::strict}, args, err, 7, 18, 56, 2); }
void s00071(const engine::FormulaArgs& args, std::string& err) { rate2({"S00071", "rTPI", Guard::strict}, args, err, 6, 17, 57, 2); }
void s00072(const engine::FormulaArgs& args, std::string& err) { rate2({"S00072", "rTGD", Guard::strict}, args, err, 9, 20, 58, 2); }
void s00073(const engine::FormulaArgs& args, std::string& err) { rate2({"S00073", "rTGI", Guard::strict}, args, err, 8, 19, 59, 2); }
void s00074(const engine::FormulaArgs& args, std::string& err) { rate3({"S00074", "rTFD", Guard::strict}, args, err, 5, 16, 60, 2, 8); }
void s00075(const engine::FormulaArgs& args, std::string& err) { rate3({"S00075", "rTFI", Guard::strict}, args, err, 4, 15, 61, 2, 8); }
void s00076(const engine::FormulaArgs& args, std::string& err) { rate3({"S00076", "rTXS", Guard::strict}, args, err, 12, 22, 62, 2, 1); }
void s00077(const engine::FormulaArgs& args, std::string& err) { rate3({"S00077", "rTMS", Guard::strict}, args, err, 21, 23, 63, 2, 1); }

}  // namespace models::ledora
