// The residual check: residuals from each matrix form, warning thresholds,
// suppressed warnings, statistics and the matrix file.
#include <cmath>
#include <string>
#include <vector>

#include "services/fio.h"
#include "services/units.h"
#include "sparse/dxrsid.h"
#include "sparse_test.h"

namespace {

using krtest::capture;
using krtest::has;
using sparse::Factors;
using sparse::MatrixFile;
using sparsetest::Triples;
namespace fio = services::fio;

// Holds the vectors that outlive a call of check, so that a test can read the residuals in r after
// the output has been returned.
class ResidualTest : public sparsetest::SolveTest {
 protected:
  // Runs the check of x against b with the given form; returns the output.
  std::string check(int n, MatrixFile& mf, const Factors& f, int ma48, const std::vector<float>& b,
                    const std::vector<float>& x, int warn, int stats, std::string& err) {
    bv = Triples::to_vec(b);
    xv = Triples::to_vec(x);
    r = kr::Vec1<float>(n);
    // These three are scratch space for one call, sized to n like r; no test looks at them.
    kr::Vec1<double> sum(n);
    kr::Vec1<float> sumabs(n), maxv(n);
    return capture([&] { sparse::dxrsid(n, mf, warn, kr::pad("Cumulative solution", 64), f, bv, xv, r, sum, sumabs,
                                        maxv, stats, ma48, err); });
  }
  kr::Vec1<float> bv, xv, r;
};

// Writes the matrix file of the 28 form: a record beginning with the
// header, the count record (count, or the number of entries), then one
// record per entry.
void write_matrix_file(int unit, const Triples& t, bool with_header, int rows_offset = 0, int count = -1) {
  // Without the header only the entry records are written, so a search for the header record must
  // fail.
  if (with_header) {
    fio::RecWriter h;
    h.text("LIW ");
    h.i32(99);
    fio::write_record(unit, h.b);
    fio::RecWriter c;
    c.text("NZ  ");
    // A negative count stands for the true number of entries. A caller can pass another figure so
    // that the count record and the entry records disagree.
    c.i32(count < 0 ? t.ne() : count);
    fio::write_record(unit, c.b);
  }
  for (int k = 0; k < t.ne(); ++k) {
    fio::RecWriter e;
    e.f32(t.v[std::size_t(k)]);
    // Only the row is shifted. An offset larger than the order of the system puts every entry out
    // of range while the columns stay valid.
    e.i32(t.i[std::size_t(k)] + rows_offset);
    e.i32(t.j[std::size_t(k)]);
    fio::write_record(unit, e.b);
  }
}

TEST_F(ResidualTest, SameResidualsFromEveryMatrixForm) {
  const Triples t = sparsetest::three();
  // With all variables 1 the product is the row sums 3, 7 and 11, and the residual is b minus that
  // product: 11.5 - 11 = 0.5 in equation 3. These values are exact in binary, so the comparisons
  // need no tolerance.
  const std::vector<float> b = {3.0f, 7.0f, 11.5f}, x = {1.0f, 1.0f, 1.0f};
  const std::vector<float> expect = {0.0f, 0.0f, 0.5f};
  std::string err;
  // The 48 form (the package reorders rows and columns).
  Factors f48;
  ASSERT_TRUE(sparsetest::factor48(t, f48));
  MatrixFile none;
  check(3, none, f48, 1, b, x, 0, 0, err);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(r(i), expect[std::size_t(i - 1)]) << "48 form, equation " << i;
  // The 28 form in memory, its copy at the end of A and ICN.
  Factors f28;
  MatrixFile mem;
  ASSERT_TRUE(sparsetest::factor28(t, 20, f28, mem));
  // The same expectations hold for this form, which takes its matrix from mem, filled by factor28,
  // where the call above passed an empty MatrixFile.
  check(3, mem, f28, 0, b, x, 0, 0, err);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(r(i), expect[std::size_t(i - 1)]) << "28 form, equation " << i;
  // The matrix file, positioned after its header and read for its count.
  krtest::TempDir dir;
  int unit = 0;
  services::krunit("new", unit, err);
  ASSERT_EQ(fio::open(unit, {dir.file("m.lu"), fio::Form::unformatted, "replace"}), 0);
  write_matrix_file(unit, t, true);
  MatrixFile file;
  file.on_file = 1;
  file.unit = unit;
  // The writes leave the unit at the end of the file and nothing here rewinds it, so the check
  // itself has to go back and find the record that starts with the header text.
  file.position = 1;
  file.header = "LIW ";
  check(3, file, f28, 0, b, x, 0, 0, err);
  // The test never sets nz; the 6 comes from the count record that follows the header.
  EXPECT_EQ(file.nz, 6);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(r(i), expect[std::size_t(i - 1)]) << "file, equation " << i;
  EXPECT_EQ(err, "");
  fio::close(unit, true);
}

TEST_F(ResidualTest, TransposedFormChecksTheTransposedSystem) {
  const Triples t = sparsetest::three();
  Factors f;
  ASSERT_TRUE(sparsetest::factor48(t, f));
  // The flag is set after factoring, so the stored matrix is the same one and only the direction
  // of the product changes. Equation 3 then gives 9 - 10 = -1.
  f.trans = 1;
  MatrixFile none;
  std::string err;
  // Column sums of the matrix are 6, 5 and 10.
  check(3, none, f, 1, {6.0f, 5.0f, 9.0f}, {1.0f, 1.0f, 1.0f}, 0, 0, err);
  EXPECT_EQ(r(1), 0.0f);
  EXPECT_EQ(r(2), 0.0f);
  EXPECT_EQ(r(3), -1.0f);
}

TEST_F(ResidualTest, WarningThresholdsAtEachScale) {
  // One equation 1 * u = w: S = |w| + |u|, residual w - u.
  struct Case {
    const char* label;
    float w, u;
    bool warned;
  };
  // The second value is found by subtraction so that the float sum falls exactly on the boundary.
  // The two assertions below confirm it, since a sum one rounding step away would select the other
  // test.
  const float w01 = 0.00575f, u01 = 0.01f - w01;
  const float w5 = 0.00000625f, u5 = 0.00001f - w5;
  ASSERT_EQ(w01 + u01, 0.01f);
  ASSERT_EQ(w5 + u5, 0.00001f);
  // The ratio is |w - u| / S, and the cases at a scale boundary have a ratio between the two
  // neighbouring limits, so the wrong limit would reverse the result. With S = 1 the ratio is
  // 0.0625, above 0.02 but below 0.1; with S = 0.9375 it is about 0.067, which passes the 0.1
  // test. At S = 0.01 and just below it the ratio is 0.15, between 0.1 and 0.2.
  const std::vector<Case> cases = {
      {"S exactly 1 uses the 0.02 test", 0.53125f, 0.46875f, true},
      {"S below 1 uses the 0.1 test", 0.5f, 0.4375f, false},
      {"S exactly 0.01 uses the 0.1 test", w01, u01, true},
      {"S below 0.01 uses the 0.2 test", 0.0056925f, 0.0042075f, false},
      {"S exactly 0.00001 uses the 0.2 test", w5, u5, true},
      {"S below 0.00001 is never warned about", 0.000009f, 0.0f, false},
      {"b zero and small variables are skipped", 0.0f, 0.00001f, false},
      {"b zero but a variable of size is checked", 0.0f, 0.5f, true},
  };
  Factors f;
  MatrixFile mem;
  // One factored matrix serves all the cases, because only b and x differ between them.
  ASSERT_TRUE(sparsetest::factor28(sparsetest::diagonal(1, 1.0f), 1, f, mem));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The expected counts are those of a single case, so the state left by the case before must be
    // cleared first.
    clear();
    krtest::reset_run_state();
    std::string err;
    const std::string out = check(1, mem, f, 0, {c.w}, {c.u}, 1, 0, err);
    EXPECT_EQ(has(out, " is not satisfied very accurately."), c.warned) << out;
    EXPECT_EQ(err, c.warned ? "W-One equation is not satisfied very accurately" : "");
    EXPECT_EQ(sparse::dxwens.count, c.warned ? 1 : 0);
    EXPECT_EQ(warnings(), c.warned ? 1 : 0);
  }
}

TEST_F(ResidualTest, TwentyFiveBadEquationsGiveTenWarnings) {
  Factors f;
  MatrixFile mem;
  ASSERT_TRUE(sparsetest::factor28(sparsetest::diagonal(25, 1.0f), 25, f, mem));
  // Starting from 3 shows that the count is carried on from earlier calls: 3 + 25 = 28. It
  // includes the 15 suppressed warnings, while warnings() counts just the 10 that were printed.
  sparse::dxwens.count = 3;
  std::string err;
  const std::string out = check(25, mem, f, 0, std::vector<float>(25, 1.0f), std::vector<float>(25, 0.0f), 1, 0, err);
  EXPECT_EQ(krtest::count_of(out, "%%WARNING. Equation"), 10);
  EXPECT_EQ(krtest::count_of(out, " Cumulative solution"), 1);
  EXPECT_EQ(krtest::count_of(out, "This is serious (see section 12.6.1 of KRD-3) since it"), 10);
  EXPECT_TRUE(has(out, " (%% Another 15 such warnings for this RHS have been suppressed.)")) << out;
  EXPECT_FALSE(has(out, "Tavrel"));
  EXPECT_EQ(sparse::dxwens.count, 28);
  EXPECT_EQ(warnings(), 10);
}

TEST_F(ResidualTest, WarningsOffPrintsAndCountsNothing) {
  Factors f;
  MatrixFile mem;
  ASSERT_TRUE(sparsetest::factor28(sparsetest::diagonal(2, 1.0f), 2, f, mem));
  std::string err;
  // Statistics are requested here, yet nothing is printed, so the warning switch governs them too.
  // The residuals are still formed: r(2) is 2 - 0 = 2.
  const std::string out = check(2, mem, f, 0, {1.0f, 2.0f}, {0.0f, 0.0f}, 0, 1, err);
  EXPECT_EQ(out, "");
  EXPECT_EQ(r(2), 2.0f);
  EXPECT_EQ(sparse::dxwens.count, 0);
  EXPECT_EQ(warnings(), 0);
}

TEST_F(ResidualTest, StatisticsOfAnExactSolution) {
  // Equation 3 has b = 0 and only small variables: no ratio for it.
  Triples t;
  t.n = 3;
  t.add(1, 1, 2.0f);
  t.add(2, 2, 4.0f);
  t.add(3, 3, 1.0f);
  Factors f;
  MatrixFile mem;
  ASSERT_TRUE(sparsetest::factor28(t, 3, f, mem));
  std::string err;
  // Both switches are on, as the statistics need. Equations 1 and 2 are met exactly (2 * 1 = 2 and
  // 4 * 2 = 8), so each ratio counted is zero.
  const std::string out = check(3, mem, f, 0, {2.0f, 8.0f, 0.0f}, {1.0f, 2.0f, 0.0f}, 1, 1, err);
  EXPECT_EQ(err, "");
  EXPECT_FALSE(has(out, "WARNING"));
  EXPECT_TRUE(has(out, " Max (absolute) residual is 0.0000000.")) << out;
  EXPECT_TRUE(has(out, " Sum of (absolute) residuals is 0.0000000."));
  EXPECT_TRUE(has(out, " Average (absolute) residual is 0.0000000."));
  EXPECT_TRUE(has(out, " Number of residual ratios is 2.")) << out;
  EXPECT_TRUE(has(out, " Max residual ratio is 0.0000000."));
  EXPECT_TRUE(has(out, " Average residual ratio is 0.0000000."));
  EXPECT_EQ(sparse::dxwens.count, 0);
}

TEST_F(ResidualTest, MatrixFileFaults) {
  const Triples t = sparsetest::three();
  Factors f;
  MatrixFile mem;
  ASSERT_TRUE(sparsetest::factor28(t, 6, f, mem));
  struct Case {
    const char* label;
    bool header;
    int rows_offset;
    int drop;  // entry records left off the end
    const char* err;
  };
  // An offset of 5 moves rows 1 to 3 to 6 to 8 in a system of order 3. Dropping two entries leaves
  // four records against a count of six, so the fifth read meets the end of the file. An empty err
  // means that only the leading E is checked, not the wording.
  const std::vector<Case> cases = {
      {"entry row beyond the system", true, 5, 0, "E-Matrix file entry out of range"},
      {"file ends before the entries", true, 0, 2, "E--END OF FILE DURING READ"},
      {"header never found", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    krtest::reset_run_state();
    krtest::TempDir dir;
    std::string err;
    int unit = 0;
    services::krunit("new", unit, err);
    ASSERT_EQ(fio::open(unit, {dir.file("m.lu"), fio::Form::unformatted, "replace"}), 0);
    // The entries are cut from a copy, so t stays whole for the next case.
    Triples w = t;
    w.v.resize(w.v.size() - std::size_t(c.drop));
    w.i.resize(w.v.size());
    w.j.resize(w.v.size());
    // The count record always says six entries.
    write_matrix_file(unit, w, c.header, c.rows_offset, 6);
    MatrixFile file;
    file.on_file = 1;
    file.unit = unit;
    file.position = 1;
    file.header = "LIW ";
    // The factors are sound and x and b play no part in the outcome; the fault lies in the file
    // alone, and the routine must name itself in the error return.
    const std::string out = check(3, file, f, 0, {1, 1, 1}, {1, 1, 1}, 0, 0, err);
    if (*c.err) EXPECT_EQ(err, c.err);
    else EXPECT_EQ(err.substr(0, 1), "E");
    EXPECT_TRUE(has(out, "(ERROR RETURN FROM ROUTINE: DXRSID)")) << out;
    fio::close(unit, true);
  }
}

}  // namespace
