/*
 * Smoke test: krto1 puts a negative integer into its text, after a leading blank.
 */
#include "kr_test.h"
#include "services/message.h"

using krtest::RunTest;

TEST_F(RunTest, FormatterWritesOneLine) {
  std::string err;
  std::string out = krtest::capture([&] { services::krto1("Found %i items.", "", -12, err); });
  EXPECT_EQ(out, " Found -12 items.\n");
  EXPECT_EQ(err, "");
}
