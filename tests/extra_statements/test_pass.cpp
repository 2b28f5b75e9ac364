// The beginning of the extra-statement pass: its state, its work files and
// the refusal of extra statements that the program does not allow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cm_store.h"
#include "extra_statements/checker.h"
#include "extra_statements/pass.h"
#include "extra_statements/workfiles.h"
#include "kr_test.h"
#include "services/cmdline.h"

namespace {

using namespace extra_statements;

// Drives the pass through its calls in their working order: fxpbeg opens the work files, fxpnxs
// takes the store of statements, and fxpend closes the pass. The fixture's members carry the open
// flags, the unit and err from one call to the next, while units1, pflgl and fbsdc2 are shared
// state that fxpbeg sets. One test goes the whole way, the other ends at a refusal in fxpnxs.
class Pass : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    services::krbas1.cmffn = "job.cmf";
  }
  krtest::TempDir dir;
  tables::krcm_t cm;
  int exsun = 0;
  bool exsopn = false, infopn = false;
  std::string err;
};

TEST_F(Pass, NoExtraStatementsLeavesOnlyAnEmptyExsFile) {
  krtest::fill_store(cm, {"check-on-read = yes ;"});
  // These three start at the opposite of what is expected below, so the checks prove that fxpbeg
  // itself resets them.
  units1.tkfun = 5;
  pflgl.noerr = false;
  fbsdc2.block = 'y';
  fxpbeg(7, exsun, exsopn, infopn, err);
  ASSERT_EQ(err, "");
  EXPECT_TRUE(exsopn && infopn);
  EXPECT_NE(units1.infun, 0);
  EXPECT_EQ(units1.elfun, 7);
  EXPECT_EQ(units1.tkfun, 0);
  EXPECT_TRUE(pflgl.semchk && pflgl.noerr);
  EXPECT_EQ(fbsdc2.block, 'n');
  EXPECT_TRUE(std::filesystem::exists("job.inx"));
  fxpnxs(false, cm, infopn, err);
  ASSERT_EQ(err, "");
  fxpend(exsun, false, units1.infun, infopn, err);
  ASSERT_EQ(err, "");
  EXPECT_FALSE(std::filesystem::exists("job.inx"));
  EXPECT_EQ(std::filesystem::file_size("job.exs"), 0u);
}

TEST_F(Pass, ExtraStatementsRefusedWhenNotAllowed) {
  krtest::fill_store(cm, {"check-on-read = yes ;", "xset S (a) ;"});
  fxpbeg(0, exsun, exsopn, infopn, err);
  ASSERT_EQ(err, "");
  // With true the xset line in the same store passes; only the call with false refuses it.
  fxpnxs(true, cm, infopn, err);
  EXPECT_EQ(err, "");
  const std::string out = krtest::capture([&] { fxpnxs(false, cm, infopn, err); });
  EXPECT_EQ(err, "E-Extra statements not allowed");
  EXPECT_NE(out.find(" Cannot have \"extra\" statements here.\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" (These can only be allowed if you rerun FENRO\n"
                     "   without selecting option NXS at the Code stage.)"),
            std::string::npos)
      << out;
  // fxpend is not called here, so the refusal itself has to close and remove job.inx.
  EXPECT_FALSE(infopn);
  EXPECT_FALSE(std::filesystem::exists("job.inx"));
}

}  // namespace
