// A count on an input file that the file does not back, in a real run of
// ledora on its example: the set of margin commodities claims 16777217 or
// 536870913 names on sets.har where one is stored. The run ends with the
// reader's report and exit code 1, without giving the count room: its
// memory stays near that of a clean run.
#include <string>

#include "program_run.h"

namespace modeltest {
namespace {

class DamagedCount : public ProgramRun {
 protected:
  DamagedCount() : ProgramRun("ledora") {}
};

TEST_F(DamagedCount, NamesTheFileDoesNotHoldEndTheRunWithTheReadersReport) {
  // The highest byte of the count of strings of header "MARG".
  const std::size_t at = 471;
  for (const unsigned char high : {0x01, 0x20}) {
    SCOPED_TRACE(int(high));
    copy_example();
    std::string sets = krtest::read_file(dir.file("sets.har"));
    ASSERT_EQ(sets.substr(at - 3, 4), std::string("\x01\0\0\0", 4));
    sets[at] = char(high);
    krtest::write_file(dir.file("sets.har"), sets);
    const drvtest::Outcome o = run();
    EXPECT_EQ(o.code, 1);
    const std::string count = std::to_string((unsigned(high) << 24) + 1);
    EXPECT_TRUE(krtest::has(o.out, "Their values are 1 and " + count + ".")) << o.out;
    EXPECT_TRUE(krtest::has(o.out, "(E--TYPE: 3  POSITION: 510)")) << o.out;
    EXPECT_TRUE(krtest::has(o.out, "(ERROR RETURN FROM ROUTINE: FXST)")) << o.out;
    EXPECT_TRUE(drvtest::has_line(o.lines, drvtest::kFail)) << o.out;
#if !defined(__SANITIZE_ADDRESS__)
    // A clean run of the example takes a few megabytes.
    EXPECT_LT(o.max_rss_kb, 100L * 1024) << o.out;
#endif
  }
}

}  // namespace
}  // namespace modeltest
