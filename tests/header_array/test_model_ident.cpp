// Model identity, Environment files and the sizes of Equations files,
// written in both styles and read back.
#include <string>
#include <vector>

#include "ha_test_util.h"
#include "header_array/ha_find.h"
#include "header_array/ha_special.h"
#include "header_array/ha_vec1.h"
#include "header_array/ha_write2d.h"
#include "header_array/model_ident.h"
#include "header_array/model_sets.h"
#include "header_array/model_vars.h"

namespace {

using hatest::kUnit;

// The tests write model.eq with open and the writer under test, rewind, and read it back with the
// matching reader. vcnam and ncp describe three variables with 4, 1 and 3 components.
class ModelIdentTest : public hatest::ArrayTest {
 protected:
  // Closing first lets a loop call this once per style, each round starting with a new file that
  // holds only the style record.
  void open(std::string style) {
    services::fio::close(kUnit);
    hatest::open_new(dir.file("model.eq"));
    header_array::krflwt("wr", kUnit, style, err);
  }
  std::vector<std::string> vcnam = {"p", "qo", "xtot"};
  std::vector<int> ncp = {4, 1, 3};
};

TEST_F(ModelIdentTest, IdentityReadBackInEitherStyle) {
  for (const std::string style : {"ha", "4b"}) {
    SCOPED_TRACE(style);
    open(style);
    header_array::wmodel(kUnit, style, "TRADEMOD", 17, "first release", err);
    ASSERT_EQ(err, "");
    services::fio::rewind(kUnit);
    std::string name, ident;
    int version = 0;
    // The 0 with an empty style leaves the reader to take the style from the file, where open
    // recorded it.
    header_array::rmodel(kUnit, 0, "", name, version, ident, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(name, "TRADEMOD");
    EXPECT_EQ(version, 17);
    EXPECT_EQ(kr::rtrim(ident), "first release");
    // The identifier comes back at a fixed width: 13 characters of text and 47 blanks, which is
    // why the comparison above trims it.
    EXPECT_EQ(ident.size(), 60u);
  }
}

TEST_F(ModelIdentTest, VersionThatIsNotAnIntegerIsAnInternalError) {
  open("ha");
  // The header holds name, version and identifier as three texts, so the version has to be
  // converted on reading, and "x12" cannot be.
  const std::vector<std::string> list = {"M", "x12", "id"};
  header_array::putcv(kUnit, "MODL", list, 60, 1, 3, 60, "Model name", err);
  ASSERT_EQ(err, "");
  std::string name, ident;
  int version = 0;
  const std::string out = krtest::capture([&] { header_array::rmodel(kUnit, 1, "ha", name, version, ident, err); });
  EXPECT_EQ(err, "E-Problem getting model version number");
  EXPECT_NE(out.find("RMODEL"), std::string::npos);
}

TEST_F(ModelIdentTest, NegativeVersionRefusedInArrayStyle) {
  open("ha");
  krtest::capture([&] { header_array::wmodel(kUnit, "ha", "M", -3, "id", err); });
  // Only the error prefix is checked here, not the wording.
  EXPECT_EQ(err.substr(0, 2), "E-");
}

TEST_F(ModelIdentTest, EnvironmentFileInEitherStyle) {
  // The first lists count components per variable, and together they give ncp: 2+2=4, 0+1=1,
  // 3+0=3. Only the first variable is split, so the second lists name its components: 1 and 3 on
  // one side, 2 and 4 on the other.
  const std::vector<int> exo1 = {2, 0, 3}, endo1 = {2, 1, 0}, exo2 = {1, 3}, endo2 = {2, 4};
  for (const std::string style : {"ha", "4b"}) {
    SCOPED_TRACE(style);
    open(style);
    header_array::wren4(kUnit, style, "M", 2, "env", 3, vcnam, ncp, exo1, endo1, 2, exo2, 2, endo2, err);
    ASSERT_EQ(err, "");
    services::fio::rewind(kUnit);
    std::vector<std::string> heads(20);
    int n = 0;
    header_array::lsthd2(kUnit, 0, 20, "N", heads, n, err);
    ASSERT_EQ(err, "");
    std::vector<std::string> got(heads.begin(), heads.begin() + n);
    const std::vector<std::string> want_ha = {"XXWT", "MODL", "VARS", "VNCP", "OREX", "OREL", "ORND", "ORNL"};
    // The list of headers is checked for array style only; the pointer lists below are checked for
    // both styles.
    if (style == "ha") {
      EXPECT_EQ(got, want_ha);
    }
    // l2 has room for four entries but only the first n2 are filled, so only two are compared.
    std::vector<int> l1(3), l2(4);
    int n2 = 0;
    header_array::rptrd(kUnit, "ORND", 1, style, 3, ncp, l1, n2, l2, "N2", err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(l1, endo1);
    EXPECT_EQ(n2, 2);
    EXPECT_EQ(l2[0], 2);
    EXPECT_EQ(l2[1], 4);
  }
}

// A small Equations file: three variables, two sets, optional equations.
void write_equations(int unit, const std::string& s, bool equations, std::string& err) {
  const std::vector<std::string> vcnam = {"p", "qo", "xtot"};
  // nind gives the number of set arguments of each variable and stn lists the sets one after
  // another, so stn has 1+0+1=2 entries: the first variable ranges over set 1 and the third over
  // set 2. This agrees with the sizes 4 and 3 in both ncp and ssz.
  const std::vector<int> ncp = {4, 1, 3}, nind = {1, 0, 1}, stn = {1, 2};
  const std::vector<std::string> vclb = {"a", "b", "c"};
  const std::vector<std::string> stnm = {"COM", "REG"}, stlb = {"goods", "regions"};
  const std::vector<int> ssz = {4, 3};
  const std::vector<char> post = {'n', 'n'};
  header_array::wrvars(unit, s, 'c', 3, vcnam, ncp, err);
  header_array::wrvcal(unit, s, 'c', 3, nind, stn, vclb, err);
  header_array::wrsts(unit, s, 2, stnm, ssz, stlb, {}, post, err);
  // The tests look at the value of nrow but only at the lengths of nonz and cptr, 5 and 3.
  const std::vector<int> nrow = {7}, nonz = {1, 2, 3, 4, 5}, cptr = {1, 2, 3};
  // In record style the single number is one record of four blanks and the integer, built here by
  // hand.
  if (s == "4b") {
    header_array::write_4b_header(unit, "NROW", err);
    services::fio::RecWriter w;
    w.text("    ");
    w.i32(7);
    services::fio::write_record(unit, w.b);
  } else {
    header_array::putiv(unit, "NROW", nrow, 1, 1, 1, "rows", err);
  }
  int mmrli = 0, mmrlch = 0;
  // Must run before the first use of ints, which captures mmrli by reference and passes it on as
  // the record limit.
  header_array::model_write_type(s, mmrli, mmrlch, err);
  auto ints = [&](const char* h, const std::vector<int>& v) {
    if (s == "4b") {
      header_array::write_4b_header(unit, h, err);
      header_array::wr1i1b(unit, v, 1, int(v.size()), mmrli, "    ", err);
    } else {
      header_array::putiv(unit, h, v, 1, int(v.size()), 1, h, err);
    }
  };
  ints("NONZ", nonz);
  ints("CPTR", cptr);
  // Without these two headers the file is accepted in one style and refused in the other, as
  // EquationNamesOptionalOnlyInRecordStyle shows.
  if (equations) {
    const std::vector<std::string> eqnm = {"E_p", "E_q"};
    if (s == "4b") {
      header_array::write_4b_header(unit, "EQNM", err);
      header_array::wr1c1b(unit, eqnm, 15, 1, 2, mmrlch, "    ", err);
    } else {
      header_array::putcv(unit, "EQNM", eqnm, 15, 1, 2, 15, "eqs", err);
    }
    ints("EQAR", {1, 2, 2});
  }
}

TEST_F(ModelIdentTest, EquationsFileSizesInEitherStyle) {
  for (const std::string style : {"ha", "4b"}) {
    SCOPED_TRACE(style);
    open(style);
    write_equations(kUnit, style, true, err);
    ASSERT_EQ(err, "");
    services::fio::rewind(kUnit);
    header_array::EqSizes z;
    header_array::rdneq(kUnit, 0, "", z, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(z.s.numvc, 3);
    EXPECT_EQ(z.s.nvcar, 2);
    // The largest entry of ncp, not the total of 8.
    EXPECT_EQ(z.s.maxncp, 4);
    EXPECT_EQ(z.s.stnm_found, 1);
    EXPECT_EQ(z.s.numst, 2);
    // No element headers were written, so the count is 0, not an error. In the same way, absent
    // subsets and equation labels only clear their found flags.
    EXPECT_EQ(z.s.nel, 0);
    EXPECT_EQ(z.s.vclb_found, 1);
    EXPECT_EQ(z.s.ss_found, 0);
    EXPECT_EQ(z.nrow, 7);
    EXPECT_EQ(z.nonz, 5);
    EXPECT_EQ(z.ncptr, 3);
    EXPECT_EQ(z.numeq, 2);
    EXPECT_EQ(z.neqar, 3);
    EXPECT_EQ(z.eqlb_found, 0);
  }
}

TEST_F(ModelIdentTest, EquationNamesOptionalOnlyInRecordStyle) {
  open("4b");
  write_equations(kUnit, "4b", false, err);
  ASSERT_EQ(err, "");
  services::fio::rewind(kUnit);
  header_array::EqSizes z;
  header_array::rdneq(kUnit, 1, "4b", z, err);
  ASSERT_EQ(err, "");
  // A missing EQNM gives -1, which keeps it apart from a file with zero equations; a missing EQAR
  // gives plain 0.
  EXPECT_EQ(z.numeq, -1);
  EXPECT_EQ(z.neqar, 0);
  EXPECT_EQ(z.eqlb_found, 0);

  open("ha");
  write_equations(kUnit, "ha", false, err);
  ASSERT_EQ(err, "");
  services::fio::rewind(kUnit);
  krtest::capture([&] { header_array::rdneq(kUnit, 1, "ha", z, err); });
  EXPECT_EQ(err, "E-Header not found");
}

TEST_F(ModelIdentTest, UnknownReadTypeIsAnInternalError) {
  open("ha");
  header_array::EqSizes z;
  krtest::capture([&] { header_array::rdneq(kUnit, 1, "xx", z, err); });
  EXPECT_EQ(err, "E-Unexpected ThisReadType:xx");
}

}  // namespace

// A count in a damaged descriptor that the file cannot back (each name takes
// at least one byte) is refused before the local lists are allocated.
TEST_F(ModelIdentTest, CountBeyondTheFileIsRefusedBeforeAllocation) {
  for (const std::string header : {"VARS", "STNM"}) {
    SCOPED_TRACE(header);
    open("ha");
    write_equations(kUnit, "ha", true, err);
    header_array::putcv(kUnit, "ELST", std::vector<std::string>{"k", "k"}, 1, 1, 2, 1, "known", err);
    ASSERT_EQ(err, "");
    // The bytes are changed through the file's path, so the unit has to let go of the file first
    // and open it again afterwards.
    services::fio::close(kUnit);
    // The first dimension of the header's descriptor: four blanks, type and
    // storage, long name and the number of dimensions come first.
    std::string bytes = krtest::read_file(dir.file("model.eq"));
    // Searches for the header with its record length words around it, so the same four letters
    // inside data do not match.
    const std::size_t at = bytes.find(krtest::framed(header));
    ASSERT_NE(at, std::string::npos);
    // 12 bytes for the framed header and 4 for the length word of the next record, then the fields
    // listed above: 100 bytes in all.
    const std::size_t dim1 = at + 12 + 4 + 4 + 2 + 4 + 70 + 4;
    // Four bytes replace four, so the record lengths still agree and only the count is false.
    bytes.replace(dim1, 4, krtest::le32(200000000));
    krtest::write_file(dir.file("model.eq"), bytes);
    hatest::open_old(dir.file("model.eq"));
    header_array::EqSizes z;
    krtest::capture([&] { header_array::rdneq(kUnit, 0, "", z, err); });
    EXPECT_EQ(err, "E-Unexpected size of " + header);
    // The expected error would otherwise still be set when the next header's file is written.
    err.clear();
  }
}
