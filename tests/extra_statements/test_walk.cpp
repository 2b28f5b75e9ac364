// The extra-statement pass over a whole Command file: each statement through
// its driver into the tables and onto the EXS file; the drivers' own checks;
// xpostsim blocks; and the dispatcher that executes a recorded statement.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cm_store.h"
#include "extra_statements/execute.h"
#include "extra_statements/pass.h"
#include "rwd_model.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/units.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"

namespace {

using namespace extra_statements;
namespace fio = services::fio;

class Walk : public xstest::RwdModel {
 protected:
  void SetUp() override {
    xstest::RwdModel::SetUp();
    std::string e;
    tables::allrig(40, e);
    ASSERT_EQ(e, "");
    services::krbas1.cmffn = "job.cmf";
    // The model's last file (GMS) is not needed here: its row takes the
    // file of an xfile statement.
    tables::pvinc5.NUMFL = 4;
  }
  void TearDown() override {
    if (exsopn) fio::close(exsun);
    exsopn = exshas = false;
    err.clear();
    xstest::RwdModel::TearDown();
  }
  // The pass over the statements; the output it wrote.
  std::string pass(const std::vector<std::string>& statements) {
    krtest::fill_store(cm, statements);
    return krtest::capture([&] { fxpeac(exsun, exsopn, exshas, true, cm, 0, ndisp, err); });
  }
  // The header records of the EXS file ("st", "ss", "3t", "tr", "dn").
  std::vector<std::string> kinds() {
    std::vector<std::string> out;
    if (!exshas) return out;
    std::vector<unsigned char> rec;
    while (fio::read_record(exsun, rec) == 0) {
      const std::string r(rec.begin(), rec.end());
      if (r.size() == 6 && r.compare(0, 4, "    ") == 0) out.push_back(r.substr(4));
    }
    fio::rewind(exsun);
    return out;
  }
  krtest::TempDir dir;
  int exsun = 0, ndisp = 0;
  bool exsopn = false, exshas = false;
  std::string err;
};

using Kinds = std::vector<std::string>;

// What each kind of statement leaves on the EXS file, in statement order.
TEST_F(Walk, RecordsOfEachKind) {
  struct Case {
    std::string stmt;
    Kinds kinds;
  } cases[] = {
      {"xset U = COM union REG ;", {"st", "ss", "ss", "dn"}},
      {"xset D = COM - SUBC ;", {"st", "ss", "dn"}},
      {"xset E = COM ;", {"st", "dn"}},
      {"xset L (a, b) ;", {"st", "dn"}},
      {"xsubset ONE is subset of SUBC ;", {"ss", "dn"}},
      {"xwrite X to file OUT header \"AB1\" ;", {"3t", "dn"}},
      {"xdisplay (all,c,COM) X(c,\"usa\") ;", {"3t", "dn"}},
      {"xtransfer \"ABCD\" from file IN to file OUT2 ;", {"tr", "dn"}},
      {"xfile (new) NEWF \"new.har\" ;", {}},
      {"xpostsim (begin) ;", {}},
  };
  for (const auto& c : cases) {
    SetUp();
    const std::string out = pass({"check-on-read = yes ;", c.stmt});
    EXPECT_EQ(err, "") << c.stmt << "\n" << out;
    EXPECT_EQ(kinds(), c.kinds) << c.stmt << "\n" << out;
    EXPECT_FALSE(std::filesystem::exists("job.inx"));
    TearDown();
  }
}

// The tables the drivers fill: the statement entries with their kinds,
// coefficients and Postsim letters, the write table, the new file.
TEST_F(Walk, TablesOfTheStatements) {
  auto& t = tables::pvinc5;
  const int files = t.NUMFL;
  ndisp = 3;
  const std::string out = pass({"xfile (new) NEWF \"new.har\" ;", "xwrite X to file OUT header \"AB1\" ;",
                                "xdisplay X ;", "xpostsim (begin) ;", "xset P (p1, p2) ;", "xpostsim (end) ;",
                                "xset Q (q1) ;"});
  ASSERT_EQ(err, "") << out;
  ASSERT_EQ(t.NUMIG, 7);
  EXPECT_EQ(t.igtp(1), "fl");
  EXPECT_EQ(t.igtp(2), "wr");
  EXPECT_EQ(t.igtp(3), "ds");
  EXPECT_EQ(t.igtp(4), "ps");
  EXPECT_EQ(t.igtp(7), "st");
  EXPECT_EQ(t.NUMFL, files + 1);
  EXPECT_EQ(t.flsm(t.NUMFL), 1);
  EXPECT_EQ(t.fludst(t.NUMFL), 'n');
  EXPECT_EQ(t.wrvltp(t.NUMWR), 'c');
  EXPECT_EQ(t.ncsrig(2), 1);
  EXPECT_EQ(t.csrig(1), 1);  // X
  EXPECT_EQ(ndisp, 4);
  // The set inside the Postsim block and its statement entry are marked.
  EXPECT_EQ(t.igpostsim(4), 'n');
  EXPECT_EQ(t.igpostsim(5), 'y');
  EXPECT_EQ(t.igpostsim(6), 'y');
  EXPECT_EQ(t.igpostsim(7), 'n');
  EXPECT_EQ(t.stpostsim(t.NUMST - 1), 'y');
  EXPECT_EQ(t.stpostsim(t.NUMST), 'n');
}

// A size coefficient without values is an error of the statement; one with
// only some values a warning, and the set is recorded.
TEST_F(Walk, SizeCoefficientValues) {
  auto& c = tables::pvinc1;
  c.cstp(10) = 'i';
  c.csas(10) = 'n';
  std::string out = pass({"xset N size S0 ;"});
  EXPECT_EQ(err, "E-Errors found in \"extra\" statements on Command file");
  EXPECT_TRUE(krtest::has(out, " Coefficient 'S0' used in \"extra\" statement to define set 'N'.\n")) << out;
  EXPECT_TRUE(krtest::has(out, "%% Semantic problem. No values have been assigned to this coefficient.")) << out;
  EXPECT_FALSE(exshas);
  TearDown();
  SetUp();
  tables::pvinc1.cstp(10) = 'i';
  tables::pvinc1.csas(10) = 's';
  out = pass({"xset N size S0 ;"});
  EXPECT_EQ(err, "W-Only some values assigned to coefficient in \"extra\" set statement") << out;
  EXPECT_TRUE(krtest::has(out, "%%WARNING Only some values have been assigned to this coefficient.")) << out;
  EXPECT_EQ(kinds(), (Kinds{"st", "dn"}));
  EXPECT_EQ(tables::pvinc5.csrig(tables::pvinc5.ncsrig(1) == 1 ? 1 : 0), 10);
}

// Errors in several statements are all reported; the pass stops once, at
// its end. A statement cut short by the end of the Command file is its
// syntax error, not an internal one.
TEST_F(Walk, ErrorsStopThePassAtItsEnd) {
  const std::string out = pass({"xset S1 = NOSUCH - COM ;", "xwrite NOCOEF to terminal ;", "xset S3 (c) ;",
                                "xsubset ONE is subset of SUBC ;", "xset S2 (a, b"});
  EXPECT_EQ(err, "E-Errors found in \"extra\" statements on Command file");
  EXPECT_EQ(krtest::count_of(out, "Semantic error in Command file statement number 1"), 1) << out;
  EXPECT_EQ(krtest::count_of(out, "Semantic error in Command file statement number 2"), 1) << out;
  EXPECT_EQ(krtest::count_of(out, "Syntax error in Command file statement number 5"), 1) << out;
  EXPECT_EQ(krtest::count_of(out, "Stopping because errors have been found in"), 1) << out;
  EXPECT_FALSE(krtest::has(out, "EOF")) << out;
  EXPECT_FALSE(exshas);
  EXPECT_FALSE(std::filesystem::exists("job.inx"));
}

// After a refused statement a later xset is checked but enters no set, so a
// statement that names it is refused as an unknown set; later xfile and
// xsubset statements still enter their file and relation.
TEST_F(Walk, AfterARefusedStatementAnXsetEntersNoSet) {
  const auto& t = tables::pvinc5;
  const int sets = t.NUMST, files = t.NUMFL, relations = t.NUMSS;
  const std::string out = pass({"xwrite NOCOEF to terminal ;", "xset L (a, b) ;", "xsubset L is subset of COM ;",
                                "xfile (new) NEWF \"new.har\" ;", "xsubset ONE is subset of SUBC ;"});
  EXPECT_EQ(err, "E-Errors found in \"extra\" statements on Command file");
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(krtest::count_of(out, "error in Command file statement number " + std::to_string(n) + " "),
              n == 1 || n == 3 ? 1 : 0)
        << n << "\n" << out;
  EXPECT_EQ(krtest::count_of(out, " Unknown set."), 1) << out;
  EXPECT_EQ(t.NUMST, sets);
  EXPECT_EQ(t.NUMFL, files + 1);
  EXPECT_EQ(t.NUMSS, relations + 1);
  EXPECT_EQ(t.NUMIG, 5);
}

// xpostsim: repeated BEGIN keeps the block open, END without BEGIN leaves
// it closed, a missing bracket is a syntax error.
TEST_F(Walk, PostsimBlocks) {
  std::string out = pass({"xpostsim (begin) ;", "xpostsim (BEGIN) ;"});
  EXPECT_EQ(err, "");
  EXPECT_EQ(fbsdc2.block, 'y');
  TearDown();
  SetUp();
  out = pass({"xpostsim (END) ;"});
  EXPECT_EQ(err, "");
  EXPECT_EQ(fbsdc2.block, 'n');
  TearDown();
  SetUp();
  out = pass({"xpostsim begin ;"});
  EXPECT_EQ(err, "E-Errors found in \"extra\" statements on Command file");
  EXPECT_TRUE(krtest::has(out, " Expected '('.")) << out;
}

// A full table stops the pass at once with its capacity.
TEST_F(Walk, FullTableStopsAtOnce) {
  tables::pvinc5.NUMFL = 5;
  const std::string out = pass({"xfile (new) NEWF \"new.har\" ;", "xset S (a) ;"});
  EXPECT_EQ(err, "E-Parameter value problem");
  EXPECT_TRUE(krtest::has(out, "(Parameter problem with 'MMNFL'.)")) << out;
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FXPEAC)")) << out;
  EXPECT_EQ(tables::pvinc5.NUMIG, 1);
  EXPECT_FALSE(std::filesystem::exists("job.inx"));
}

// A transfer to the updated version of a file that is not updated.
TEST_F(Walk, TransferToAnUpdatedFileNotProduced) {
  tables::pvinc5.fludst(3) = 'n';
  const std::string out = pass({"xtransfer \"ABCD\" from file IN to updated file ;"});
  EXPECT_EQ(err, "E-Errors found in \"extra\" statements on Command file");
  EXPECT_TRUE(krtest::has(out, "%% Semantic problem. Nothing on file 'IN' is being\n")) << out;
  EXPECT_TRUE(krtest::has(out, "   Hence transferring to updated version is not allowed.")) << out;
  EXPECT_FALSE(exshas);
}

// The dispatcher: what a generated program may send, the look at a SUBSET
// record (twice the same fields), and an EXS file that ends inside one.
TEST_F(Walk, DispatcherAndSubsetLook) {
  std::string out = pass({"xsubset ONE is subset of SUBC ;"});
  ASSERT_EQ(err, "") << out;
  std::vector<unsigned char> rec;
  ASSERT_EQ(fio::read_record(exsun, rec), 0);  // "    ss"
  SubsetSelect first, again;
  fxrssi(exsun, true, first, err);
  fxrssi(exsun, false, again, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(first.ssno, tables::pvinc5.NUMSS);
  EXPECT_EQ(first.sttp, 'n');
  EXPECT_EQ(first.small, 5);
  EXPECT_EQ(first.type, 'e');
  EXPECT_EQ(again.ssno, first.ssno);
  EXPECT_EQ(again.small, first.small);
  EXPECT_EQ(again.type, first.type);
  // The body, the end record, then the end of the file.
  ASSERT_EQ(fio::read_record(exsun, rec), 0);
  ASSERT_EQ(fio::read_record(exsun, rec), 0);
  out = krtest::capture([&] { fxrssi(exsun, false, again, err); });
  EXPECT_EQ(err, "E--END OF FILE DURING READ");
  EXPECT_TRUE(krtest::has(out, "  **STOP since end of file reached during")) << out;

  std::string lastkind;
  int number = 0;
  err.clear();
  out = krtest::capture([&] { fxdeac("fx", exsun, "st", DeacRun{}, false, lastkind, number, err); });
  EXPECT_EQ(err, "E-CALLER=fx. Unexpected ACTP:st");
  EXPECT_TRUE(krtest::has(out, "A fatal error has occurred")) << out;
  err.clear();
  krtest::capture([&] { fxdeac("fx", exsun, "tr", DeacRun{}, true, lastkind, number, err); });
  EXPECT_EQ(err, "E-Cannot work when LOWMEM is true");
}

}  // namespace
