// Fixture and small systems shared by the tests of the solve layer.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "kr_test.h"
#include "services/clock.h"
#include "services/message.h"
#include "services/settings.h"
#include "sparse/package.h"
#include "sparse/shared.h"
#include "sparse/solvedata.h"

namespace sparsetest {

using kr::Vec1;

// A clean run and clean solver state for each test.
class SolveTest : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    start_clock();
  }
  // The solver's state at its start again, within a test.
  static void clear() {
    sparse::dxwens.reset();
    sparse::fxsin1.reset();
    sparse::ma28h.reset();
    sparse::lu_store.reset();
  }
  // The clock origin that start-up sets: today.
  static void start_clock() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    services::krruni.word(services::kRuniStartDay) = services::krdno(tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    services::krruni.word(services::kRuniStartYear) = tm.tm_year + 1900;
  }
  static int warnings() {
    int w = 0;
    services::krwrn("hm", w);
    return w;
  }
};

// A matrix as triples (1-based rows and columns).
struct Triples {
  int n = 0;
  std::vector<float> v;
  std::vector<int> i, j;
  void add(int r, int c, float a) {
    i.push_back(r);
    j.push_back(c);
    v.push_back(a);
  }
  int ne() const { return int(v.size()); }
  Vec1<float> vals() const { return to_vec(v); }
  Vec1<int> rows() const { return to_vec(i); }
  Vec1<int> cols() const { return to_vec(j); }
  template <class T>
  static Vec1<T> to_vec(const std::vector<T>& s) {
    Vec1<T> out(s.size());
    for (std::size_t k = 0; k < s.size(); ++k) out(long(k) + 1) = s[k];
    return out;
  }
  // A x in double precision, for checking solutions.
  std::vector<double> times(const std::vector<double>& x) const {
    std::vector<double> y(std::size_t(n), 0.0);
    for (std::size_t k = 0; k < v.size(); ++k) y[std::size_t(i[k] - 1)] += double(v[k]) * x[std::size_t(j[k] - 1)];
    return y;
  }
};

// Factors of the 48 form; ok false when the factorisation failed.
inline bool factor48(const Triples& t, sparse::Factors& f) {
  std::string which;
  sparse::lu48_factorise(t.n, t.ne(), t.vals(), t.rows(), t.cols(), f.a, f.irn, f.la, f.keep, f.info, which);
  f.icntl(9) = 10;
  return f.info(1) == 0;
}

// Factors of the 28 form with the copy from position p; mf describes it.
inline bool factor28(const Triples& t, int licn, sparse::Factors& f, sparse::MatrixFile& mf) {
  int iflag = 0;
  sparse::lu28_factorise(t.n, t.ne(), t.vals(), t.rows(), t.cols(), f.a, licn, f.icn, f.irn, f.keep, iflag);
  f.licn = licn;
  f.lirn = t.ne();
  mf.p = licn - t.ne() + 1;
  mf.nz = t.ne();
  return iflag == 0;
}

// The n x n diagonal matrix with v on the diagonal.
inline Triples diagonal(int n, float v) {
  Triples t;
  t.n = n;
  for (int i = 1; i <= n; ++i) t.add(i, i, v);
  return t;
}

// The 3 x 3 system used by several tests, with rows that the package
// reorders: [[1 2 0] [0 3 4] [5 0 6]].
inline Triples three() {
  Triples t;
  t.n = 3;
  t.add(1, 1, 1.0f);
  t.add(1, 2, 2.0f);
  t.add(2, 2, 3.0f);
  t.add(2, 3, 4.0f);
  t.add(3, 1, 5.0f);
  t.add(3, 3, 6.0f);
  return t;
}

}  // namespace sparsetest
