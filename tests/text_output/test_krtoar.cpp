// Printing real values five to a line, at the terminal and on a file.
#include <string>
#include <vector>

#include "kr_test.h"
#include "services/fio.h"
#include "services/units.h"
#include "text_output/krtoar.h"

namespace {

using text_output::krtoar;

class Krtoar : public krtest::RunTest {};

TEST_F(Krtoar, FiveValuesALineInFixedOrExponentForm) {
  const std::vector<float> v = {1.0f, 12.345678f, 0.12345678f, 12345678.0f, -1.953125e-3f, 123456789.0f, 0.0f};
  std::string err;
  std::string out = krtest::capture([&] { krtoar('t', 0, 7, v.data(), 1, 7, 1, err); });
  ASSERT_EQ(err, "");
  const std::vector<std::string> lines = krtest::lines(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  EXPECT_EQ(lines[0],
            "   1.0000000       12.345678      0.12345678       12345678.     -1.95312500E-03");
  EXPECT_EQ(lines[1], "  1.23456792E+08   0.0000000");
  // Every other value from the second: a stride of 2.
  out = krtest::capture([&] { krtoar('u', 0, 7, v.data(), 2, 3, 2, err); });
  EXPECT_EQ(krtest::lines(out), std::vector<std::string>({"   12.345678       12345678.      1.23456792E+08"}));
  // No values: one empty line; a negative count: nothing.
  EXPECT_EQ(krtest::capture([&] { krtoar('t', 0, 7, v.data(), 1, 0, 1, err); }), "  \n");
  EXPECT_EQ(krtest::capture([&] { krtoar('t', 0, 7, v.data(), 1, -1, 1, err); }), "");
  EXPECT_EQ(err, "");
}

TEST_F(Krtoar, FileLinesMoveOneColumnRight) {
  krtest::TempDir dir;
  std::string err;
  int unit = 0;
  ASSERT_NO_FATAL_FAILURE(krtest::open_on_new_unit(unit, "values.txt", "new"));
  const std::vector<float> v = {1.0f, 2.0f};
  std::string out = krtest::capture([&] { krtoar('b', unit, 2, v.data(), 1, 2, 1, err); });
  ASSERT_EQ(err, "");
  services::fio::close(unit);
  // The terminal line has the formatter's leading blank, the file line the
  // blank put before it.
  EXPECT_EQ(out, "   1.0000000       2.0000000\n");
  EXPECT_EQ(krtest::read_file("values.txt"), "   1.0000000       2.0000000\n");
}

TEST_F(Krtoar, RunOutsideTheArray) {
  const std::vector<float> v = {1.0f, 2.0f, 3.0f};
  struct Case { char dest; int start, count, stride; const char* err; };
  for (const Case& c : std::vector<Case>{{'t', 1, 4, 1, "E-Values outside the array"},
                                         {'t', 2, 2, 2, "E-Values outside the array"},
                                         {'t', 0, 1, 1, "E-Values outside the array"}}) {
    std::string err;
    std::string out = krtest::capture([&] { krtoar(c.dest, 0, 3, v.data(), c.start, c.count, c.stride, err); });
    EXPECT_EQ(err, c.err);
    EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KRTOAR)"), std::string::npos) << out;
  }
}

}  // namespace
