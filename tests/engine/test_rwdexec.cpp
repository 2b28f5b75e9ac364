// READ, WRITE and DISPLAY statements from Auxiliary files: the records each
// statement consumes, the do-or-ignore rules, long names, the Header Array
// and text transfers, integer coefficients and mappings.
#include <gtest/gtest.h>

#include "header_array/ha_write2d.h"
#include "rwd_fixture.h"


using namespace rwdtest;

namespace {

using krtest::has;

// Works on its own copy of the statement, so it can wrap stmt() or fixed() inside a list without
// changing a shared one.
AxStatement named(AxStatement s, const char* longname) {
  s.rwd.longname = longname;
  return s;
}

TEST_F(RwdTest, WriteToHeaderArrayCarriesLabelsAndTheCoefficientLabelAsLongName) {
  load_model(with({stmt("wr", 1, {1, 2}, 2, "OUTV")}));
  first_pass();
  ASSERT_EQ(exec(), "") << out;
  EXPECT_TRUE(iswr);
  EXPECT_EQ(wrno, 1);
  // The output is closed before it is opened again for reading, here and in the other tests that
  // look at written files.
  close_data();
  const Array a = read_real(file_name(2), "OUTV");
  ASSERT_EQ(a.err, "");
  EXPECT_EQ(kr::rtrim(a.lname), "Value flows");
  // The first argument varies fastest: 1, 2, 3 are the COM elements for north and 4, 5, 6 those
  // for south.
  EXPECT_EQ((std::vector<float>(a.v.begin(), a.v.begin() + 6)), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  // Stops the test before the two set names are indexed if the file carries fewer.
  ASSERT_EQ(a.labels.set_names.size() >= 2, true);
  EXPECT_EQ(kr::rtrim(a.labels.set_names[0]), "COM");
  EXPECT_EQ(kr::rtrim(a.labels.set_names[1]), "REG");
  EXPECT_EQ(kr::rtrim(a.labels.coef_name), "V");
}

// The long names a WRITE gives its array, by what its long-name record holds.
TEST_F(RwdTest, DefaultAndBlankLongNames) {
  struct Case {
    AxStatement s;
    std::string expect;
  };
  // With no long name given, W gets its name and set, the scalar S its bare name, and a part of V
  // the part's description in front of the label. A long name of the special blank form gives an
  // empty one, not the default.
  const std::vector<Case> cases = {
      {stmt("wr", 2, {1}, 2, "OUTW"), "W(COM)"},
      {fixed(stmt("wr", 1, {1, 2}, 2, "OUTC"), {2, 0}), "V(\"manu\":REG) Value flows"},
      {named(stmt("wr", 1, {1, 2}, 2, "OUTB"), " % Blank long name %"), ""},
      {named(stmt("wr", 1, {1, 2}, 2, "OUTN"), "Given long name"), "Given long name"},
      {stmt("wr", 6, {}, 2, "OUTS"), "S"},
  };
  std::vector<AxStatement> all;
  for (const Case& c : cases) all.push_back(c.s);
  load_model(with(all));
  first_pass();
  // All the WRITEs go to one file, so they run in one go and the file is closed once before the
  // arrays are looked up by header.
  ASSERT_EQ(exec(int(cases.size())), "") << out;
  close_data();
  for (const Case& c : cases) {
    const Array a = read_real(file_name(2), c.s.rwd.head);
    EXPECT_EQ(a.err, "") << c.s.rwd.head;
    EXPECT_EQ(kr::rtrim(a.lname), c.expect) << c.s.rwd.head;
  }
  // The part with a fixed element holds that element's values alone.
  const Array part = read_real(file_name(2), "OUTC");
  // The fixed argument keeps its dimension with size 1. Element 2 of COM sits at positions 2 and 2
  // + 3 = 5 of V, which gives the values 2 and 5.
  EXPECT_EQ(part.n[0], 1);
  EXPECT_EQ(part.v[0], 2.0f);
  EXPECT_EQ(part.v[1], 5.0f);
}

TEST_F(RwdTest, StatementThatDoesNotActConsumesItsRecords) {
  const AxStatement map = mapping_write();
  load_model(with({map, fixed(stmt("wr", 1, {1, 2}, 2, "OUTC"), {1, 0}), stmt("wr", 2, {1}, 2, "OUTW")}));
  first_pass();
  // Marks the first two statements as ignored. They have different record layouts, a mapping and a
  // part with a fixed element, so both ways of passing over records are tried.
  tables::pvinc5.doig(1) = 'n';
  tables::pvinc5.doig(2) = 'n';
  ASSERT_EQ(exec(), "") << out;
  EXPECT_TRUE(iswr);  // a mapping WRITE is a WRITE
  EXPECT_EQ(wrno, 1);
  ASSERT_EQ(exec(), "") << out;
  // An ignored WRITE still sets its number, so wrno follows the statements and not the transfers
  // done.
  EXPECT_EQ(wrno, 2);
  ASSERT_EQ(exec(), "") << out;
  EXPECT_EQ(wrno, 3);
  close_data();
  // The third statement can write the right values only if the two before it consumed exactly
  // their own records.
  EXPECT_EQ(read_real(file_name(2), "OUTW").v[2], 9.0f);
  // The ignored WRITE left no array, so looking for its header gives an error text.
  EXPECT_NE(read_real(file_name(2), "OUTC").err, "");
}

TEST_F(RwdTest, MappingWrittenAsNamesAndItsDefaultLongName) {
  const AxStatement map = mapping_write();
  load_model(with({map}));
  first_pass();
  ASSERT_EQ(exec(), "") << out;
  close_data();
  std::string err;
  int unit = 0, ok = 0;
  services::krunit("new", unit, err);
  lifecycle::opflpn(unit, file_name(2), "old", "header", ok, err);
  // The buffers are sized before the call: two names of 12 characters and a long name of 70.
  std::vector<std::string> names(2, std::string(12, ' '));
  std::string lname(70, ' ');
  header_array::getcvc(unit, "MAPP", names, 12, 1, 2, 12, lname, err);
  ASSERT_EQ(err, "");
  // The file holds the names of the REG elements that M points to, not their numbers: the first
  // element of SUB goes to south, element 2, and the second to north, element 1.
  EXPECT_EQ(kr::rtrim(names[0]), "south");
  EXPECT_EQ(kr::rtrim(names[1]), "north");
  EXPECT_EQ(kr::rtrim(lname), "Mapping M from SUB(2) to REG(2)");
}

TEST_F(RwdTest, MappingValueOutsideItsCodomainIsRefusedByName) {
  const AxStatement map = mapping_write();
  // REG has two elements, so 0 and 3 are the nearest values on either side of the valid range 1 to
  // 2.
  for (int bad : {0, 3}) {
    load_model(with({map}));
    first_pass();
    // The first value stays valid, so the check has to look beyond the first element of the
    // mapping.
    rwdtest::ints[5] = {1, bad};
    EXPECT_EQ(exec(), "E-Mapping value out of range") << bad;
    EXPECT_TRUE(has(out, "Mapping 'M' has the value " + std::to_string(bad))) << out;
    // The files and the run's state are cleared before the next round loads its model again.
    services::fio::close_all();
    axtest::restart_run();
  }
}

TEST_F(RwdTest, IntegerCoefficientOverThreeSetsToATextFile) {
  // The header is blank because a text file has no headers; the sets have 3, 2 and 2 elements, so
  // 12 values are written.
  AxStatement whole = stmt("wr", 4, {1, 2, 2}, 3, "    ", 'i');
  load_model(with({whole}));
  first_pass();
  ASSERT_EQ(exec(), "") << out;
  EXPECT_TRUE(has(out, " !  [Writing values of this integer coefficient as real numbers.]")) << out;
  close_data();
  EXPECT_TRUE(has(krtest::read_file(file_name(3)), "12")) << krtest::read_file(file_name(3));
}

TEST_F(RwdTest, IntegerCoefficientOverThreeSetsWithAFixedElementIsRefused) {
  // The same statement without the fixed element succeeds in the test above, so the fixed element
  // is what is refused.
  load_model(with({fixed(stmt("wr", 4, {1, 2, 2}, 3, "    ", 'i'), {1, 0, 0})}));
  first_pass();
  EXPECT_EQ(exec(), "E-Only simple write of int coeff of dim 3 plus allowed");
}

TEST_F(RwdTest, IntegerCoefficientOverThreeSetsCannotBeRead) {
  // The count of 12 matches 3 * 2 * 2, so the text itself gives no reason to fail and the error
  // comes from the number of dimensions.
  krtest::write_file(dir.file("TEXTIN.txt"), "12 integer ;\n1 2 3 4 5 6 7 8 9 10 11 12\n");
  load_model(with({stmt("rd", 4, {1, 2, 2}, 4, "    ", 'i')}));
  EXPECT_EQ(exec(), "E-Int coeffs read must have dim at most 2 here") << out;
  EXPECT_EQ(rwdtest::ints[4][0], 1);
}

TEST_F(RwdTest, IntegerReadFromHeaderArrayFillsTheCoefficient) {
  {
    // The input file is made and closed in its own block, and its unit is handed back, before the
    // model opens the file by name.
    std::string err;
    int unit = 0, ok = 0;
    services::krunit("new", unit, err);
    lifecycle::opflpn(unit, dir.file("INPUT.har"), "new", "header", ok, err);
    const std::vector<int> v = {10, 20, 30, 40, 50, 60};
    krtest::capture([&] { header_array::putiv(unit, "NINT", v, 1, 3, 2, "Counts", err); });
    ASSERT_EQ(err, "");
    services::fio::close(unit);
    services::krunit("end", unit, err);
  }
  load_model(with({stmt("rd", 3, {1, 2}, 1, "NINT", 'i'), fixed(stmt("rd", 3, {1, 2}, 1, "NONE", 'i'), {0, 1})}));
  ASSERT_EQ(exec(), "") << out;
  EXPECT_EQ(rwdtest::ints[3], (std::vector<int>{10, 20, 30, 40, 50, 60}));
  // The long name found on the file is kept under the number of the READ, where a later WRITE can
  // pick it up.
  EXPECT_EQ(kr::rtrim(tables::pvinc1.rdlnm(1)), "Counts");
  // Integer READs do not look at HDOPT: an absent header fails.
  EXPECT_NE(exec(), "");
}

TEST_F(RwdTest, HeaderAbsentWithHdoptLeavesTheCoefficientUnchanged) {
  // The file exists and can be opened but holds only OTHR, so it is the header that is missing and
  // not the file.
  write_real(dir.file("INPUT.har"), "OTHR", {1}, {1, 1, 1, 1, 1, 1, 1}, "other");
  AxStatement r = stmt("rd", 1, {1, 2}, 1, "VAL1");
  r.rwd.hdopt = 'y';
  load_model(with({r}));
  pass.report = true;
  ASSERT_EQ(exec(), "") << out;
  EXPECT_TRUE(has(out, "[Header \"VAL1\" does not exist so nothing read.]")) << out;
  // These are the values V had before the statement ran.
  EXPECT_EQ(rwdtest::reals[1], (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST_F(RwdTest, TextReadOfAWholeCoefficientAndOfOneElement) {
  // One block for each READ: the second statement goes on reading where the first one stopped, so
  // the order of the blocks matters.
  krtest::write_file(dir.file("TEXTIN.txt"), "3 real ;\n0.5 1.5 2.5\n2 real ;\n-1 -2\n");
  load_model(with({stmt("rd", 2, {1}, 4, "    "), fixed(stmt("rd", 1, {1, 2}, 4, "    "), {3, 0})}));
  ASSERT_EQ(exec(), "") << out;
  EXPECT_EQ(rwdtest::reals[2], (std::vector<float>{0.5f, 1.5f, 2.5f}));
  EXPECT_EQ(tables::pvinc1.rdtxor(1), 'r');
  ASSERT_EQ(exec(), "") << out;
  // Only the fixed element's values change.
  EXPECT_EQ(rwdtest::reals[1], (std::vector<float>{1, 2, -1, 4, 5, -2}));
}

TEST_F(RwdTest, DoOrIgnoreRules) {
  struct Case {
    const char* what;
    const char* kind;
    char firstact, rd1st;
    bool prelim, fstpas;
    int pass;
    bool acts;
  };
  // In these cases FIRSTACT decides whether a READ with RD1ST 'n' acts, in the preliminary pass
  // and in the first pass alike. A WRITE to a file acts in the first pass only, even with FIRSTACT
  // 'y'.
  const Case cases[] = {
      {"READ in the preliminary pass, FIRSTACT y", "rd", 'y', 'n', true, false, 0, true},
      {"READ in the preliminary pass, FIRSTACT n", "rd", 'n', 'n', true, false, 0, false},
      {"READ, RD1ST n, FIRSTACT n, first pass", "rd", 'n', 'n', false, true, 1, false},
      {"READ, RD1ST n, FIRSTACT y, first pass", "rd", 'y', 'n', false, true, 1, true},
      {"WRITE to a file in the preliminary pass", "wr", 'y', 'n', true, false, 0, false},
      {"WRITE to a file in a later pass", "wr", 'y', 'n', false, false, 2, false},
      {"WRITE to a file in the first pass", "wr", 'y', 'n', false, true, 1, true},
  };
  for (const Case& c : cases) {
    krtest::write_file(dir.file("TEXTIN.txt"), "3 real ;\n0.5 1.5 2.5\n");
    AxStatement s = std::string(c.kind) == "rd" ? stmt("rd", 2, {1}, 4, "    ") : stmt("wr", 2, {1}, 3, "    ");
    s.rwd.firstact = c.firstact;
    s.rwd.rd1st = c.rd1st;
    load_model(with({s}));
    tables::fxprei.prelim = c.prelim;
    pass.fstpas = c.fstpas;
    pass.pass = c.pass;
    // Known values tell the outcomes apart: a READ that acted turns the 7 into 0.5, and a WRITE
    // that acted leaves a 7 in the text file.
    rwdtest::reals[2] = {7, 8, 9};
    // Ignoring a statement is not an error, so the text is empty in every case.
    EXPECT_EQ(exec(), "") << c.what << out;
    close_data();
    if (s.kind == "rd")
      EXPECT_EQ(rwdtest::reals[2][0] == 0.5f, c.acts) << c.what;
    else
      EXPECT_EQ(krtest::read_file(file_name(3)).find("7") != std::string::npos, c.acts) << c.what;
    // The name is taken while the run's files are still known, and the file is removed after the
    // restart; a 7 left from one round would otherwise make an ignored WRITE in the next look as
    // if it had acted.
    const std::string written = file_name(3);
    services::fio::close_all();
    axtest::restart_run();
    std::remove(written.c_str());
  }
}

TEST_F(RwdTest, WriteToTheTerminalActsInALaterPass) {
  // Logical file -1 is the terminal. A WRITE to a file is ignored in pass 2, as the table above
  // shows, but one to the terminal is not.
  load_model(with({stmt("wr", 2, {1}, -1, "    ")}));
  tables::fxprei.prelim = false;
  pass.pass = 2;
  ASSERT_EQ(exec(), "") << out;
  EXPECT_TRUE(has(out, "9")) << out;
}

}  // namespace
