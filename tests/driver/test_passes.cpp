// The extra statements of a pass read back from the EXS work file: records
// up to "dn", an unknown kind refused, an end of file reported.
#include <string>
#include <vector>

#include "driver/passes.h"
#include "kr_test.h"
#include "run_files/nondata.h"
#include "services/fio.h"
#include "services/units.h"

namespace {

class ExsRecords : public krtest::RunTest {
 protected:
  krtest::TempDir dir;

  // Writes the kinds as EXS kind records and opens the file on word 26.
  void exs(const std::vector<std::string>& kinds) {
    std::string err;
    int unit = 0;
    services::krunit("new", unit, err);
    services::fio::OpenSpec spec;
    spec.name = "run.exs";
    spec.form = services::fio::Form::unformatted;
    spec.status = "replace";
    ASSERT_EQ(services::fio::open(unit, spec), 0);
    for (const auto& k : kinds) {
      services::fio::RecWriter w;
      w.text("    ");
      w.text(k, 2);
      services::fio::write_record(unit, w.b);
    }
    services::fio::close(unit);
    spec.status = "old";
    ASSERT_EQ(services::fio::open(unit, spec), 0);
    ASSERT_EQ(err, "");
    run_files::fxun1.w[run_files::kUnExs] = unit;
  }

  driver::Exit read(std::string& err, std::string& out) {
    driver::Exit e = driver::Exit::none;
    out = krtest::capture([&] { e = driver::extra_statements(err); });
    return e;
  }
};

}  // namespace

TEST_F(ExsRecords, DoneEndsTheStatementsOfThePass) {
  exs({"dn", "zz"});
  std::string err, out;
  EXPECT_EQ(read(err, out), driver::Exit::none);
  EXPECT_EQ(err, "");
  EXPECT_EQ(driver::fxpass.lstxkd, "??");
  EXPECT_EQ(driver::fxpass.lstxno, -4);
}

TEST_F(ExsRecords, UnknownKindAndEndOfFile) {
  struct Case {
    std::vector<std::string> kinds;
    std::string error;
  };
  for (const Case& c : {Case{{"zz", "dn"}, "E-Unexpected ACTP on extra (EXS) file"},
                        Case{{}, "E--END OF FILE DURING READ"}}) {
    exs(c.kinds);
    std::string err, out;
    EXPECT_NE(read(err, out), driver::Exit::none);
    EXPECT_EQ(err, c.error) << out;
    services::fio::close(run_files::fxun1.w[run_files::kUnExs]);
  }
}
