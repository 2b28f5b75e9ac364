// The first sizes of the matrix store from a Command file read by the
// Command-file reader, and the run's debug switches set by its statement.
#include <string>
#include <vector>

#include "command_file/reader.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/fxmnz.h"
#include "command_file/debug_options.h"
#include "command_file/fxsnz.h"
#include "tables/krcm.h"
#include "tables/memory.h"
#include "../tables/tables_fixture.h"

using namespace command_file;
using namespace tables;

namespace {

// read_cmf fills the shared statement store from a file and run calls fxsnz on it, so read_cmf has
// to come first. Whether the run has a Command file is also shared state, not an argument of
// fxsnz.
class StartSizes : public TablesTest {
 protected:
  // Reads the lines as the run's Command file into the statement store.
  void read_cmf(const std::string& text) {
    krtest::write_file("run.cmf", text);
    std::string err;
    int unit = 0;
    // A fatal failure inside the helper returns just from the helper, so this wrapper is needed to
    // stop read_cmf as well.
    ASSERT_NO_FATAL_FAILURE(krtest::open_on_new_unit(unit, "run.cmf", "old", true));
    // Reading takes two passes: the first, on a store of size 1, finds ncmst and cmst(1), and the
    // second fills a store made to those sizes.
    krcm.reset();
    kralcm('p', 1, 1, err);
    krtest::capture([&] { command_file::fxrcmf(unit, krcm, 1, services::krdebg.debg, err); });
    kralcm('d', krcm.ncmst, krcm.cmst(1), err);
    krtest::capture([&] { command_file::fxrcmf(unit, krcm, 0, services::krdebg.debg, err); });
    ASSERT_EQ(err, "");
    // Marks the run as having a Command file. A test that wants the opposite has to call krscmf(0)
    // after read_cmf, or this line undoes it.
    services::krscmf(1);
  }
  // The sizes start at 0, so a -1 in the results was written by fxsnz: it stands for a size that
  // no statement gave.
  struct Sizes {
    int mmnz = 0, mmnz1 = 0, mmnz2 = 0;
    std::string err, out;
  };
  static Sizes run(const char* caller, bool ma48) {
    Sizes s;
    s.out = krtest::capture([&] { fxsnz(caller, ma48, s.mmnz, s.mmnz1, s.mmnz2, krcm, s.err); });
    return s;
  }
  krtest::TempDir dir_;
};

TEST_F(StartSizes, StatementsGiveTheStartSizes) {
  struct Case {
    const char* cmf;
    const char* caller;
    bool ma48, original;
    int mmnz, mmnz1, mmnz2;
    // An empty report means that the text is not compared with anything.
    const char* report;
  };
  // With ma48 true, MMNZ = 100 and MMNZ1 = 200 give MMNZ and MMNZ1 the larger value, 200, while
  // MMNZ2 falls back on the 100 of MMNZ. With ma48 false, MMNZ2 = 7000 gives 7000 to MMNZ1 too and
  // MMNZ stays -1. Caller "dx" reports no MMNZ2, and with the original routines the 900 given for
  // MMNZ2 is dropped for the 100 of MMNZ.
  const std::vector<Case> cases = {
      {"start with MMNZ = 5000 ;\n", "fx", true, false, 5000, 5000, 5000,
       " (Starting with MMNZ=5000, MMNZ1=5000, MMNZ2=5000.)"},
      {"start with mmnz2 = 7000 ;\n", "fx", true, false, -1, -1, 7000,
       " (Starting with MMNZ=-1, MMNZ1=-1, MMNZ2=7000.)"},
      {"start with MMNZ2 = 7000 ;\n", "pv", false, false, -1, 7000, 7000, ""},
      {"start with MMNZ = 300 ;\nstart with MMNZ1 = 200 ;\n", "fx", false, false, 300, 300, 300, ""},
      {"start with MMNZ = 100 ;\nstart with MMNZ1 = 200 ;\n", "fx", true, false, 200, 200, 100, ""},
      {"start with MMNZ = 100 ;\nstart with MMNZ1 = 200 ;\n", "dx", true, false, 200, 200, 100,
       " (Starting with MMNZ=200, MMNZ1=200.)"},
      {"start with MMNZ = 100 ;\nstart with MMNZ2 = 900 ;\n", "fx", true, true, 100, 100, 100,
       "(Ignoring \"start with mmnz2\" statement since are using original MA48 routines.)"},
      {"log file = x.log ;\n", "fx", true, false, -1, -1, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmf);
    // The tables are put back first, so that the use_original flag set next is the one fxsnz
    // finds.
    tables::reset_tables();
    fxma48.use_original = c.original;
    read_cmf(c.cmf);
    const Sizes s = run(c.caller, c.ma48);
    ASSERT_EQ(s.err, "") << s.out;
    EXPECT_EQ(s.mmnz, c.mmnz);
    EXPECT_EQ(s.mmnz1, c.mmnz1);
    EXPECT_EQ(s.mmnz2, c.mmnz2);
    if (*c.report) {
      EXPECT_TRUE(has(s.out, c.report)) << s.out;
    }
    // Without any start size nothing may be written. MMNZ alone does not settle this: with just
    // MMNZ2 = 7000, MMNZ is -1 and there is a report.
    if (c.mmnz == -1 && c.mmnz2 == -1) {
      EXPECT_EQ(s.out, "");
    }
  }
  // Under memory sharing the sizes are only announced.
  tables::reset_tables();
  fxmemwf.master = 1;
  read_cmf("start with MMNZ = 10 ;\n");
  EXPECT_TRUE(has(run("pv", true).out, " (Will start with MMNZ=10, MMNZ1=10, MMNZ2=10.)"));
}

TEST_F(StartSizes, NoCommandFileGivesNoSizes) {
  read_cmf("start with MMNZ = 5000 ;\n");
  // Has to follow read_cmf, which has just switched the Command file on.
  services::krscmf(0);
  const Sizes s = run("fx", true);
  EXPECT_EQ(s.err, "");
  EXPECT_EQ(s.mmnz, -1);
  EXPECT_EQ(s.mmnz2, -1);
  EXPECT_GT(krcm.cmst(1), 0);  // the statement is left for others
}

TEST_F(StartSizes, UnknownStatementsAndCallers) {
  struct Case {
    const char* cmf;
    const char* caller;
    const char* err;
    const char* shown;
  };
  // One good statement does not excuse a bad one: MMNZ = 10 is valid, yet the mmnz3 statement
  // after it still makes the call fail.
  const std::vector<Case> cases = {
      {"start with MMNZ = 10 ;\nstart with mmnz3 = 5 ;\n", "fx", "E-Unexpected \"start with\" statement",
       " Unexpected statement."},
      // The MMNZ2 statement is not read for "dx".
      {"start with MMNZ2 = 10 ;\n", "dx", "E-Unexpected \"start with\" statement", "Semantic error"},
      {"start with MMNZ = x ;\n", "fx", "E-Expected integer in Command file statement", "Expected integer"},
      {"start with MMNZ = 10 ;\n", "zz", "E-Unexpected CALLER: zz", "(ERROR RETURN FROM ROUTINE: FXSNZ)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmf);
    tables::reset_tables();
    read_cmf(c.cmf);
    const Sizes s = run(c.caller, true);
    EXPECT_EQ(s.err, c.err);
    EXPECT_TRUE(has(s.out, c.shown)) << s.out;
    EXPECT_TRUE(has(s.out, "(ERROR RETURN FROM ROUTINE: FXSNZ)")) << s.out;
  }
}

TEST_F(StartSizes, DebugOptionsStatementSwitchesTheTablesRoutines) {
  // The switches that the debug options statement sets are the ones the
  // routines of the tables read: 96 shows the detail of the memory figures.
  read_cmf("debug options = 95 96 ;\n");
  std::string err;
  // cmdbop writes straight into krdebg.debg, the array that the run's own routines look at, so no
  // copying step is needed before fxmem1 is called.
  krtest::capture([&] { command_file::cmdbop(krcm, services::kDebugSwitches, services::krdebg.debg, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(services::debug_on(services::kDebugMemoryProbe));
  mem1_in in;
  in.sim = true;
  const std::string out = krtest::capture([&] { fxmem1("fx", in, err); });
  ASSERT_EQ(err, "");
  EXPECT_TRUE(has(out, "[XBNCOLMEM=")) << out;
  // With the switches off the same call must not show the detail, which proves that the statement
  // caused it. It also leaves no switch on for later tests.
  services::krdebg.reset();
  EXPECT_FALSE(has(krtest::capture([&] { fxmem1("fx", in, err); }), "[XBNCOLMEM="));
}

}  // namespace
