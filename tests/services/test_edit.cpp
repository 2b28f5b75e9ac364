#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
