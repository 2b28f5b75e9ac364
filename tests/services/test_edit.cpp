#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "services/edit.h"

namespace edit = services::edit;

struct EditCase {
  const char* what;
  std::string got;
  std::string want;
};

TEST(Edit, Descriptors) {
  const EditCase cases[] = {
      {"I5 positive", edit::iw(42, 5), "   42"},
      {"I5 negative", edit::iw(-42, 5), "  -42"},
      {"I3 overflow", edit::iw(12345, 3), "***"},
      {"I12 status", edit::iw(2, 12), "           2"},
      {"F8.2", edit::fw(123.456, 8, 2), "  123.46"},
      {"F4.1 keeps the zero when it fits", edit::fw(-0.5, 4, 1), "-0.5"},
      {"F3.1 drops the optional zero", edit::fw(-0.5, 3, 1), "-.5"},
      {"F5.2 overflow", edit::fw(1234.5, 5, 2), "*****"},
      {"F6.2 negative zero", edit::fw(-0.001, 6, 2), "  0.00"},
      {"E12.4", edit::ew(1234.5, 12, 4), "  0.1235E+04"},
      {"1PE15.8", edit::ew(123456789.0f, 15, 8, 2, 1), " 1.23456792E+08"},
      {"1PE12.3 small", edit::ew(-0.000123, 12, 3, 2, 1), "  -1.230E-04"},
      {"E exponent too wide", edit::ew(1e150, 12, 3, 2, 0), "************"},
      {"1PG15.8 fixed", edit::gw(1.5, 15, 8, 2, 1), "  1.5000000    "},
      {"1PG15.8 0.1", edit::gw(0.1f, 15, 8, 2, 1), " 0.10000000    "},
      {"1PG15.8 12345.678", edit::gw(12345.678f, 15, 8, 2, 1), "  12345.678    "},
      {"1PG15.8 exponent", edit::gw(0.0625, 15, 8, 2, 1), " 6.25000000E-02"},
      {"1PG15.8 large", edit::gw(123456789.0f, 15, 8, 2, 1), " 1.23456792E+08"},
      {"1PG15.8 zero", edit::gw(0.0, 15, 8, 2, 1), "  0.0000000    "},
      {"1PG15.8 rounding up to 10**d", edit::gw(99999999.7, 15, 8, 2, 1), " 9.99999997E+07"},
      {"1PG15.8 rounds into the fixed range", edit::gw(0.0999999999, 15, 8, 2, 1), " 0.10000000    "},
      {"F ties round away from zero", edit::fw(2.5, 3, 0), " 3."},
      {"F ties round away from zero, negative", edit::fw(-0.125, 6, 2), " -0.13"},
      {"F rounds up to a new digit", edit::fw(9.996, 5, 2), "10.00"},
      {"F below the last place", edit::fw(0.004, 5, 2), " 0.00"},
      {"F half of the last place", edit::fw(0.005, 5, 2), " 0.01"},
      {"F0 decimals of a small value", edit::fw(0.4, 3, 0), " 0."},
      {"G12.4 negative", edit::gw(-2.5, 12, 4), "  -2.500    "},
  };
  for (const EditCase& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Edit, InfinityAndNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(edit::gw(inf, 15, 8, 2, 1), "       Infinity");
  EXPECT_EQ(edit::fw(-inf, 6, 2), "  -Inf");
  EXPECT_EQ(edit::ew(std::nan(""), 5, 2), "  NaN");
  EXPECT_EQ(edit::fw(inf, 2, 0), "**");
}

// Fw.d of a value a float holds takes a shorter way than the digits of the
// value; both give the same field for every value, decimals and width: exact
// halves at every count of decimals (rounded away from zero), values that
// round up to a new figure, values at the edge of the shorter way (10**d
// times the value near 2**52), the smallest and largest floats, signed zeros,
// and random floats of every magnitude and of the magnitudes of tables.
TEST(Edit, FixedFormOfFloatsAgreesWithTheDigits) {
  std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, 2.5f, -2.5f, 0.125f, -0.375f, 9.995f, 99.995f,
                               999999.5f, 0.05f, 0.045f, 1e-8f, 5e-9f, 4.9999999e-9f,
                               std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (int d = 0; d <= 8; ++d) {
    const double edge = 4503599627370496.0 / std::pow(10.0, d);  // 2**52 / 10**d
    for (float f = std::nextafter(float(edge), 0.0f), k = 0; k < 4; ++k, f = std::nextafter(f, INFINITY)) {
      values.push_back(f);
      values.push_back(-f);
    }
  }
  std::mt19937_64 rng(20261215);
  for (int i = 0; i < 20000; ++i) {
    const auto bits = std::uint32_t(rng());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    values.push_back(f);
    // Table magnitudes: 1e-9 to 1e12.
    const int ten = int(rng() % 22) - 9;
    values.push_back(float(double(std::int64_t(rng() % 2000001) - 1000000) * std::pow(10.0, ten - 6)));
    // An exact half at d decimals: an odd number over 2**(d+1).
    const int d = int(rng() % 9);
    values.push_back(float(double(2 * std::int64_t(rng() % 1000000) + 1) / std::ldexp(1.0, d + 1)));
  }
  int checked = 0;
  for (const float f : values) {
    for (int d = 0; d <= 9; ++d) {
      for (const int w : {d + 1, d + 2, d + 3, d + 7, d + 20}) {
        ASSERT_EQ(edit::fw(f, w, d), edit::detail::fw_by_digits(f, w, d)) << f << " F" << w << "." << d;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 3000000);
  // Values a float does not hold take the digits.
  EXPECT_EQ(edit::fw(0.1, 20, 18), edit::detail::fw_by_digits(0.1, 20, 18));
  EXPECT_EQ(edit::fw(0.125, 8, 2), "    0.13");
  EXPECT_EQ(edit::fw(-0.125, 8, 2), "   -0.13");
  EXPECT_EQ(edit::fw(-0.125f, 4, 2), "-.13");
  EXPECT_EQ(edit::fw(9.5f, 4, 0), " 10.");
}
