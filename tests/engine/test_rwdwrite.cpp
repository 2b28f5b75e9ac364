// WRITE and DISPLAY statements from Auxiliary files: Display pages, writes
// through subset maps with the subsets' labels, set elements and all sets,
// GAMS text files and update-mode writes.
#include <gtest/gtest.h>

#include <cstdio>

#include "header_array/ha_get.h"
#include "rwd_fixture.h"


using namespace rwdtest;

namespace {

using krtest::has;

// Builds a WRITE of a set rather than of a coefficient: the set number goes in negated, with no
// index sets. Only two names are known here, so set 1 is COM and every other number gets REG. The
// caller's cstp tells one set's elements ('s') from all sets ('S').
AxStatement set_write(int set, char cstp, int flno, char form, const char* head) {
  AxStatement s = stmt("wr", -set, {}, flno, head, cstp);
  s.rwd.form = form;
  s.rwd.objname = set == 1 ? "COM" : "REG";
  return s;
}

class WriteTest : public RwdTest {
 protected:
  // A Display file on a unit of its own.
  void display_file() {
    // krunit fills in run.dspunit, so it has to come before the open. ASSERT_EQ can stand only in
    // a function returning void, hence the results kept in locals and no return value.
    std::string err;
    int ok = 0;
    services::krunit("new", run.dspunit, err);
    krtest::capture([&] { lifecycle::opflpn(run.dspunit, dir.file("run.dsp"), "new", "formatted", ok, err); });
    ASSERT_EQ(ok, 1);
  }
  // Closes the unit first so that buffered lines reach the disk before the file is read back. Call
  // it after the last exec, since the Display file is no longer open afterwards.
  std::string display_text() {
    services::fio::close(run.dspunit);
    return krtest::read_file(dir.file("run.dsp"));
  }
};

TEST_F(WriteTest, DisplayWritesItsPageToTheDisplayFile) {
  load_model(with({stmt("ds", 1, {1, 2}, 0, "    "), over_sub(stmt("ds", 1, {1, 2}, 0, "    "))}));
  display_file();
  first_pass();
  pass.report = true;
  // Runs both statements in one call, so the single page file must hold the full display as well
  // as the SUB part.
  ASSERT_EQ(exec(2), "") << out;
  EXPECT_TRUE(has(out, "Displaying 'V'")) << out;
  const std::string page = display_text();
  EXPECT_TRUE(has(page, "Display of (all of) 'V(COM,REG)'.")) << page;
  EXPECT_TRUE(has(page, "Display of the V(SUB,REG) part of")) << page;
  EXPECT_TRUE(has(page, "north")) << page;
  EXPECT_TRUE(has(page, "serv")) << page;
}

TEST_F(WriteTest, DisplayOfAnIntegerCoefficientOverASubset) {
  AxStatement d = over_sub(stmt("ds", 3, {1, 2}, 0, "    ", 'i'));
  load_model(with({d}));
  display_file();
  first_pass();
  // COM varies fastest, three values to a region. SUB holds manu and serv, the second and third
  // commodities, so 222, 333, 555 and 666 belong to the part, while 1 and 4 are food's.
  rwdtest::ints[3] = {1, 222, 333, 4, 555, 666};
  ASSERT_EQ(exec(), "") << out;
  const std::string page = display_text();
  EXPECT_TRUE(has(page, "Display of the N(SUB,REG) part of")) << page;
  EXPECT_TRUE(has(page, "666")) << page;
  // The blanks around the 4 make the search look for the value standing alone, not for a digit
  // inside another number.
  EXPECT_FALSE(has(page, " 4 ")) << page;
}

// Unlike the other tests, this one does not call first_pass, so the statement meets the
// preliminary pass: it must return no error and leave the page unwritten even though the file is
// open.
TEST_F(WriteTest, DisplayDoesNotActInThePreliminaryPass) {
  load_model(with({stmt("ds", 1, {1, 2}, 0, "    ")}));
  display_file();
  ASSERT_EQ(exec(), "") << out;
  EXPECT_FALSE(has(display_text(), "Display of"));
}

TEST_F(WriteTest, WriteThroughSubsetMapsCarriesTheSubsetsLabels) {
  load_model(with({over_sub(stmt("wr", 1, {1, 2}, 2, "OUTS"))}));
  first_pass();
  ASSERT_EQ(exec(), "") << out;
  close_data();
  const Array a = read_real(file_name(2), "OUTS");
  ASSERT_EQ(a.err, "");
  // V holds 1 to 6 with COM fastest. The map picks positions 2 and 3 in each region, giving 2, 3
  // for north and 5, 6 for south.
  EXPECT_EQ((std::vector<float>(a.v.begin(), a.v.begin() + 4)), (std::vector<float>{2, 3, 5, 6}));
  // Names come back padded with blanks, so they are trimmed before comparing.
  EXPECT_EQ(kr::rtrim(a.labels.set_names[0]), "SUB");
  EXPECT_EQ(kr::rtrim(a.lname), "V(SUB:REG) Value flows");
}

// A part written to a text file is labelled with the sets the statement's
// indices run over: a subset's own elements, in order, and the element an
// argument is fixed at, in every layout that carries labels.
TEST_F(WriteTest, TextWriteOfAPartNamesItsOwnElements) {
  struct Case {
    const char* what;
    AxStatement s;
    const char* txoo;
    std::vector<std::string> shown;    // lines (or parts of lines) written
    std::vector<std::string> unshown;  // labels of elements outside the part
  };
  // Takes the statement by value, so the layout is set on a copy and the case table stays
  // unchanged.
  auto text = [](AxStatement s, const char* txoo) {
    s.rwd.txoo = txoo;
    return s;
  };
  // In the lists given to fixed, a number is the element position an argument is held at and 0
  // leaves it free: {2, 0} is manu over all regions, values 2 and 5, and {0, 2} is south over all
  // commodities, values 4, 5 and 6.
  const Case cases[] = {
      {"V(SUB,REG) in row order", over_sub(stmt("wr", 1, {1, 2}, 3, "    ")), "row",
       {" ! The matrix V(%1,%2) with %1 in SUB and %2 in REG. +", "  2.0000000       5.0000000     !%1=manu\n",
        "  3.0000000       6.0000000     !%1=serv\n"},
       {"food"}},
      {"V(SUB,REG) in column order", over_sub(stmt("wr", 1, {1, 2}, 3, "    ")), "col",
       {" ! The matrix V(%1,%2) with %1 in SUB and %2 in REG. +"}, {"food"}},
      {"V(SUB,REG) as a spreadsheet", over_sub(stmt("wr", 1, {1, 2}, 3, "    ")), "sse",
       {" V(SUB:REG),north          ,south          ,\n", " manu        ,  2.0000000    ,  5.0000000    ,\n",
        " serv        ,  3.0000000    ,  6.0000000    ,\n"},
       {"food"}},
      {"N(SUB,REG) in row order", over_sub(stmt("wr", 3, {1, 2}, 3, "    ", 'i')), "row",
       {" ! The matrix N(%1,%2) with %1 in SUB and %2 in REG. +", "=manu\n", "=serv\n"}, {"food"}},
      {"V(\"manu\",REG) in row order", fixed(stmt("wr", 1, {1, 2}, 3, "    "), {2, 0}), "row",
       {"  2.0000000       5.0000000     !%1=manu\n"}, {"food"}},
      {"V(COM,\"south\") in column order", fixed(stmt("wr", 1, {1, 2}, 3, "    "), {0, 2}), "col",
       {"  4.0000000       5.0000000       6.0000000     !%2=south\n"}, {"north"}},
      {"V(COM,\"south\") as a spreadsheet", fixed(stmt("wr", 1, {1, 2}, 3, "    "), {0, 2}), "sse",
       {",south          ,\n", " serv        ,  6.0000000    ,\n"}, {"north"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load_model(with({text(c.s, c.txoo)}));
    first_pass();
    ASSERT_EQ(exec(), "") << out;
    close_data();
    const std::string name = file_name(3);
    const std::string written = krtest::read_file(name);
    for (const std::string& l : c.shown) EXPECT_TRUE(has(written, l)) << l << "\n" << written;
    // Catches labels taken from the start of the whole set: numbering SUB's elements within COM
    // would name the first row food instead of manu.
    for (const std::string& l : c.unshown) EXPECT_FALSE(has(written, l)) << l << "\n" << written;
    // Every case writes to the same file 3, so units are closed, the run state is restarted and
    // the file is removed before the next model is loaded.
    services::fio::close_all();
    axtest::restart_run();
    std::remove(name.c_str());
  }
}

TEST_F(WriteTest, SetElementsAndTheirLongNames) {
  AxModel m = with({set_write(1, 's', 2, 'h', "SCOM"), set_write(2, 's', 2, 'h', "SREG")});
  // Index 1 is set number 2, REG. Its label is made longer than a header's long name can hold, to
  // show where it is cut.
  m.sets[1].label = std::string(80, 'x');
  load_model(m);
  first_pass();
  pass.report = true;
  ASSERT_EQ(exec(2), "") << out;
  EXPECT_TRUE(has(out, "Writing elements of set 'COM")) << out;
  close_data();
  std::string err;
  int unit = 0, ok = 0;
  services::krunit("new", unit, err);
  lifecycle::opflpn(unit, file_name(2), "old", "header", ok, err);
  // A long name has 70 characters. "Set REG " takes 8 of them, so 62 of the 80 x's remain; "Set
  // COM Commodities" is 19 long and is filled up with 51 blanks.
  for (const auto& [head, want] : std::vector<std::pair<std::string, std::string>>{
           {"SCOM", "Set COM Commodities"}, {"SREG", "Set REG " + std::string(62, 'x')}}) {
    std::vector<std::string> names(3, std::string(12, ' '));
    std::string lname(70, ' ');
    int n = 0, len = 0;
    header_array::getcvn(unit, head, names, 12, 1, n, len, lname, err);
    ASSERT_EQ(err, "") << head;
    EXPECT_EQ(lname, kr::pad(want, 70)) << head;
    EXPECT_EQ(lname.size(), 70u);
  }
}

TEST_F(WriteTest, AllSetsGoOnlyToAHeaderArrayFile) {
  load_model(with({set_write(1, 'S', 2, 'h', "    "), set_write(1, 'S', 3, 't', "    ")}));
  first_pass();
  pass.attempt = 1;
  // Each exec() goes on to the next statement: this one runs the header array write, and the call
  // below meets the text file write, which is refused.
  ASSERT_EQ(exec(), "") << out;
  EXPECT_TRUE(has(out, "(Writing all sets with known elements.)")) << out;
  EXPECT_EQ(exec(), "E-Problem when CSTP=S") << out;
}

TEST_F(WriteTest, GamsTextFileGetsAParameterBlock) {
  AxStatement g = stmt("wr", 1, {1, 2}, 3, "    ");
  g.rwd.form = 'g';
  load_model(with({g}));
  first_pass();
  ASSERT_EQ(exec(), "") << out;
  close_data();
  const std::string text = krtest::read_file(file_name(3));
  EXPECT_TRUE(has(text, "PARAMETER V(COM,REG)")) << text;
  // The comment block that heads an ordinary text write, checked in the next test, must not appear
  // in GAMS output.
  EXPECT_FALSE(has(text, "! Values of")) << text;
}

TEST_F(WriteTest, TextWriteIsHeadedByItsCommentBlock) {
  AxStatement w = stmt("wr", 1, {1, 2}, 3, "    ");
  w.rwd.labtxt = "Value flows";
  load_model(with({w}));
  first_pass();
  ASSERT_EQ(exec(), "") << out;
  close_data();
  const std::string text = krtest::read_file(file_name(3));
  EXPECT_TRUE(has(text, " ! Values of V(COM,REG)")) << text;
  EXPECT_TRUE(has(text, "Value flows")) << text;
}

// An update-mode WRITE of data read from a text file goes to the file of
// updated data, with the long name its READ found.
TEST_F(WriteTest, UpdateModeWriteReusesTheLongNameOfItsRead) {
  write_labelled(dir.file("INPUT.har"),
                 {{"VAL1", {1, 2, 3, 4, 5, 6}, {{"COM", {"food", "manu", "serv"}}, {"REG", {"north", "south"}}},
                   "Flows read", "V"}});
  // The write names file 4, but in update mode its data goes to the updated file belonging to the
  // file of its READ. readno 1 ties it to the first statement of the model, where the long name is
  // found.
  AxStatement u = stmt("wr", 1, {1, 2}, 4, "UPDV");
  u.rwd.updmod = true;
  u.rwd.readno = 1;
  u.rwd.form = 't';
  load_model(with({stmt("rd", 1, {1, 2}, 1, "VAL1"), u}));
  const std::string upd = dir.file("updated.har");
  // Row 5 of the file names holds the name of the updated data file, here for file 1, padded to
  // the full 512 characters.
  tables::pvinc5.afn(5, 1) = kr::pad(upd, 512);
  {
    std::string err;
    int unit = 0, ok = 0;
    // The updated file is created with its header format and closed again beforehand, so that the
    // write finds it already there.
    services::krunit("new", unit, err);
    krtest::capture([&] { lifecycle::opflpn(unit, upd, "new", "header", ok, err); });
    services::fio::close(unit);
    services::krunit("end", unit, err);
  }
  first_pass();
  pass.upwrit = true;
  // Zeroing the values means that whatever is written later can only come from the READ or from
  // the change made below.
  rwdtest::reals[1] = {0, 0, 0, 0, 0, 0};
  ASSERT_EQ(exec(), "") << out;
  // Changed between the READ and the WRITE: the 9 in the result shows that current values are
  // written, and the 6 at the end that the others came from the READ.
  rwdtest::reals[1][0] = 9;
  ASSERT_EQ(exec(), "") << out;
  close_data();
  const Array a = read_real(upd, "UPDV");
  ASSERT_EQ(a.err, "");
  EXPECT_EQ(kr::rtrim(a.lname), "Flows read");
  EXPECT_EQ(a.v[0], 9.0f);
  EXPECT_EQ(a.v[5], 6.0f);
}

}  // namespace
