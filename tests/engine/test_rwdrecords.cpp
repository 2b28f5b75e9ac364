// The index fields of READ, WRITE and DISPLAY records: a value outside its
// table is refused as soon as the record is read.
#include <gtest/gtest.h>

#include "rwd_fixture.h"


using namespace rwdtest;

namespace {

// Offsets in the records of a statement over two arguments.
constexpr std::size_t kStno = 6;           // head record
constexpr std::size_t kNind = 9;           // main record
constexpr std::size_t kArgset = 13;
constexpr std::size_t kFlno = kArgset + 8;
constexpr std::size_t kLnlen = kFlno + 17;
constexpr std::size_t kReadno = kLnlen + 33;
// Subset-argument record: IEINT, SSARG, NSSMAP (two each), MXMPSK, SSLIST.
constexpr std::size_t kSsarg = 12;
constexpr std::size_t kSslist = 32;

struct Patch {
  const char* what;
  const char* kind;
  int record;  // 0 head, 1 main, 3 the record after the long name or main record
  std::size_t offset;
  int value;
  const char* error;
};

AxStatement statement(const Patch& p) {
  const AxStatement s = stmt(p.kind, 1, {1, 2}, std::string(p.kind) == "rd" ? 3 : 2, "VAL1");
  return p.record == 3 ? over_sub(s) : s;
}

TEST_F(RwdTest, IndexFieldsAreCheckedAsTheyAreRead) {
  const Patch patches[] = {
      {"statement number 0", "wr", 0, kStno, 0, "E-Unexpected STNO"},
      {"statement number past the table", "wr", 0, kStno, 9999, "E-Unexpected STNO"},
      {"eight arguments", "wr", 1, kNind, 8, "E-Unexpected NIND"},
      {"negative argument count", "wr", 1, kNind, -1, "E-Unexpected NIND"},
      {"argument set 0", "wr", 1, kArgset, 0, "E-Unexpected ARGSET"},
      {"argument set past the table", "wr", 1, kArgset + 4, 5, "E-Unexpected ARGSET"},
      {"logical file past the table", "wr", 1, kFlno, 99, "E-Unexpected FLNO"},
      {"logical file below -1", "wr", 1, kFlno, -2, "E-Unexpected FLNO"},
      {"long name of 71 characters", "wr", 1, kLnlen, 71, "E-Unexpected LNLEN"},
      {"READ number 0", "rd", 1, kReadno, 0, "E-READNO out of range"},
      {"READ number past the READs", "rd", 1, kReadno, 2, "E-READNO out of range"},
      {"subset argument past the table", "rd", 3, kSsarg, 77, "E-Unexpected SSARG"},
      {"subset list entry past the subsets", "rd", 3, kSslist, 2, "E-Unexpected SSLIST"},
      {"subset list entry 0", "rd", 3, kSslist, 0, "E-Unexpected SSLIST"},
  };
  for (const Patch& p : patches) {
    patch = [&](std::vector<std::string>& recs) {
      std::size_t at = 0;
      while (at < recs.size() && recs[at] != "BCBC") ++at;
      std::string& r = recs.at(at + 1 + std::size_t(p.record == 3 ? 2 : p.record));
      ASSERT_LE(p.offset + 4, r.size()) << p.what;
      r.replace(p.offset, 4, krtest::le32(std::uint32_t(p.value)));
    };
    AxModel m = base_model();
    m.statements = {statement(p)};
    load_model(m);
    pass.fstpas = true;
    const std::string err = exec();
    EXPECT_EQ(err, p.error) << p.what << out;
    EXPECT_TRUE(krtest::has(out, "FXSCRS")) << p.what;
    services::fio::close_all();
    axtest::restart_run();
    open = engine::OpenFiles{};
  }
}

TEST_F(RwdTest, SubsetRecordWithMoreThanSixtyMapsFailsAfterItIsRead) {
  AxStatement s = over_sub(stmt("rd", 1, {1, 2}, 3, "VAL1"));
  s.rwd.nssmap = {61, 0};
  s.rwd.sslist = std::vector<int>(61, 1);
  AxModel m = base_model();
  m.statements = {s, stmt("wr", 2, {1}, 2, "OUTW")};
  load_model(m);
  EXPECT_EQ(exec(), "E-MXMPSK too small") << out;
  // The record was read whole: the next statement is the WRITE.
  tables::fxprei.prelim = false;
  pass.fstpas = true;
  pass.pass = 1;
  EXPECT_EQ(exec(), "") << out;
  EXPECT_EQ(wrno, 2);
}

TEST_F(RwdTest, FixedElementPastItsSetIsRefused) {
  AxStatement s = stmt("wr", 1, {1, 2}, 2, "OUTC");
  s.rwd.actp = 'c';
  s.rwd.ieint = {4, 0};
  AxModel m = base_model();
  m.statements = {s};
  load_model(m);
  tables::fxprei.prelim = false;
  pass.fstpas = true;
  pass.pass = 1;
  EXPECT_EQ(exec(), "E-Unexpected IEINT") << out;
}

}  // namespace
