// Whole records of a direct-access scratch file.
#include <string>

#include "extra_statements/scratch.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// Writes records with fbptrc and reads them back with fbgtrc, both addressed by unit and record
// number, on a file that SetUp opens in the temporary directory. A failure sets err and prints the
// record number and the routine's name.
class Scratch : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    // The record length is 12, so every buffer and literal in these tests has exactly 12
    // characters.
    unit = direct_file("elements.tmp", 12);
  }
  krtest::TempDir dir;
  int unit = 0;
};

TEST_F(Scratch, RecordsReadBackAsWritten) {
  std::string err;
  fbptrc(unit, 1, "agric       ", err);
  fbptrc(unit, 2, "services  x ", err);
  fbptrc(unit, 3, "mfg         ", err);  // one past the end extends the file
  std::string buf(12, '?');
  fbgtrc(unit, 1, buf, err);
  EXPECT_EQ(buf, "agric       ");
  fbgtrc(unit, 3, buf, err);
  EXPECT_EQ(buf, "mfg         ");
  fbptrc(unit, 1, "food        ", err);  // rewritten in place
  fbgtrc(unit, 1, buf, err);
  EXPECT_EQ(buf, "food        ");
  // Read after record 1 was rewritten, to show that its neighbour keeps its bytes, inner blanks
  // included.
  fbgtrc(unit, 2, buf, err);
  EXPECT_EQ(buf, "services  x ");
  EXPECT_EQ(err, "");
}

TEST_F(Scratch, RecordsNeverWrittenAreReadFailures) {
  std::string err;
  fbptrc(unit, 1, "a           ", err);
  // Skipping record 2 makes the hole that the loop reads first.
  fbptrc(unit, 3, "c           ", err);
  for (int rec : {2, 4, 0}) {  // a hole inside the file, one past its end, no such number
    SCOPED_TRACE(rec);
    std::string buf(12, ' ');
    // Cleared in each round so that the error seen belongs to this record and not to the one
    // before.
    err.clear();
    const std::string out = krtest::capture([&] { fbgtrc(unit, rec, buf, err); });
    EXPECT_EQ(err, "E-Read error");
    EXPECT_TRUE(krtest::has(out, " [Attempting to read record number " + std::to_string(rec) +
                                     " of direct access file.]"))
        << out;
    EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FBGTRC)")) << out;
  }
}

TEST_F(Scratch, AClosedUnitFailsBothWays) {
  std::string err;
  // The test opens only one unit, so the next number has no file behind it.
  const int closed = unit + 1;
  std::string buf(12, ' ');
  std::string out = krtest::capture([&] { fbgtrc(closed, 1, buf, err); });
  EXPECT_EQ(err, "E-Read error");
  err.clear();
  out = krtest::capture([&] { fbptrc(closed, 5, buf, err); });
  EXPECT_EQ(err, "E-WRITE ERROR");
  EXPECT_TRUE(krtest::has(out, " [Attempting to write record number 5 of direct access file.]")) << out;
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FBPTRC)")) << out;
}

}  // namespace
