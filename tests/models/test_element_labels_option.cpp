// "NEL = yes ;" takes the element labels off the values written to row- and
// column-order text files, and off nothing else: a spreadsheet file with
// labels and the terminal keep them. Shown in a run of ledora for its real
// arrays, and on the WRITE executor for integer arrays, which neither
// program has.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../engine/rwd_fixture.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

class LedoraElementLabels : public modeltest::ProgramRun {
 protected:
  LedoraElementLabels() : ProgramRun("ledora") {}
  std::string file(const std::string& name) { return fs::exists(dir.file(name)) ? krtest::read_file(dir.file(name)) : ""; }
};

TEST_F(LedoraElementLabels, NelTakesLabelsOffRowAndColumnOrderTextFilesOnly) {
  // GDPEXP on the SUMMARY file (row order, from the example), on a
  // column-order file, on a spreadsheet file with labels (with the
  // three-dimensional VXMD, written as one matrix per region) and on the
  // terminal.
  const std::string example = krtest::read_file(dir.file("run.cmf")) +
                              "xfile (new, text, col_order) COLS ;\nfile COLS = cols.txt ;\n"
                              "xwrite GDPEXP to file COLS ;\n"
                              "xfile (new, text, sse) SHEET ;\nfile SHEET = sheet.csv ;\n"
                              "xwrite GDPEXP to file SHEET ;\n"
                              "xwrite VXMD to file SHEET ;\n"
                              "xwrite GDPEXP to terminal ;\n";
  std::string sheet_without_nel;
  for (const bool nel : {false, true}) {
    SCOPED_TRACE(nel ? "NEL = yes" : "NEL = no");
    copy_example();
    krtest::write_file(dir.file("run.cmf"), example + (nel ? "NEL = yes ;\n" : ""));
    const drvtest::Outcome r = run();
    ASSERT_EQ(r.code, 0) << r.out;
    // Row order: a label line over the values and the region after them.
    EXPECT_EQ(krtest::has(file("run-summary.txt"), "!%2= privexp"), !nel) << file("run-summary.txt");
    EXPECT_EQ(krtest::has(file("run-summary.txt"), "!%1=reg1"), !nel);
    // Column order: the item after each column.
    EXPECT_EQ(krtest::has(file("cols.txt"), "!%2=privexp"), !nel) << file("cols.txt");
    // The spreadsheet keeps its row of items and its column of regions.
    EXPECT_TRUE(krtest::has(file("sheet.csv"), " GDPEXP(REG:GDPEXPITEM),privexp        ,reginv")) << file("sheet.csv");
    EXPECT_TRUE(krtest::has(file("sheet.csv"), "\n reg1        ,  1012.0000    ,")) << file("sheet.csv");
    // The spreadsheet's arrays are the same bytes either way (the banner
    // above them holds the time): the three-dimensional one announced once,
    // each of its matrices followed by one blank line.
    const std::string sheet = file("sheet.csv");
    const std::size_t arrays = sheet.find(" ! Values of ");
    ASSERT_NE(arrays, std::string::npos) << sheet;
    if (!nel) sheet_without_nel = sheet.substr(arrays);
    EXPECT_EQ(sheet.substr(arrays), sheet_without_nel);
    const std::string vxmd = sheet.substr(sheet.find(" ! Values of VXMD"));
    EXPECT_EQ(krtest::count_of(vxmd, " ! (This array is shown as "), 1) << vxmd;
    int blank = 0;
    for (const std::string& l : krtest::lines(vxmd)) blank += l == " " ? 1 : 0;
    EXPECT_EQ(blank, krtest::count_of(vxmd, " ! The matrix VXMD(")) << vxmd;
    EXPECT_GT(blank, 1) << vxmd;
    // So does the terminal.
    EXPECT_TRUE(drvtest::has_line(r.lines, " !%2= privexp        reginv          govexp          exports")) << r.out;
    EXPECT_TRUE(krtest::has(r.out, "!%1=reg1")) << r.out;
  }
}

// The WRITE executor on a small model (rwd_fixture.h): the real V(COM,REG)
// and the integer N(COM,REG) to the terminal and to a text file in each
// layout, with and without the element labels of text files. Labels are the
// "!%" comments of the row and column layouts and the element names (food,
// north, ...) of the spreadsheet; an integer spreadsheet has none either
// way. Where the option does not act, the output is the same bytes.
class ElementLabelsOnWrites : public rwdtest::RwdTest {
 protected:
  // What the WRITE wrote: the terminal output or the text file.
  std::string written(int csno, char cstp, int flno, const char* txoo, bool labels) {
    rwdtest::AxStatement w = rwdtest::stmt("wr", csno, {1, 2}, flno, "    ", cstp);
    w.rwd.txoo = txoo;
    load_model(rwdtest::with({w}));
    first_pass();
    run.text_labels = labels;
    const std::string err = exec();
    EXPECT_EQ(err, "") << out;
    close_data();
    const std::string text_file = file_name(3);
    const std::string text = flno < 0 ? out : krtest::read_file(text_file);
    services::fio::close_all();
    axtest::restart_run();
    std::remove(text_file.c_str());
    return text;
  }
  static bool labelled(const std::string& text) {
    return krtest::has(text, "!%") || krtest::has(text, "food") || krtest::has(text, "north");
  }
};

TEST_F(ElementLabelsOnWrites, OnlyRowAndColumnOrderFilesLoseThem) {
  struct Case {
    int csno;
    char cstp;
    int flno;          // -1 the terminal, 3 the text file
    const char* txoo;  // layout of the text file
    bool labelled;     // with the labels of text files
    bool nel_acts;     // without them, the labels go
  };
  const Case cases[] = {
      {1, 'r', -1, "row", true, false}, {1, 'r', 3, "row", true, true}, {1, 'r', 3, "col", true, true},
      {1, 'r', 3, "sse", true, false},  {3, 'i', -1, "row", true, false}, {3, 'i', 3, "row", true, true},
      {3, 'i', 3, "col", true, true},   {3, 'i', 3, "sse", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "coefficient " << c.csno << " to " << (c.flno < 0 ? "terminal" : c.txoo));
    const std::string with = written(c.csno, c.cstp, c.flno, c.txoo, true);
    const std::string without = written(c.csno, c.cstp, c.flno, c.txoo, false);
    EXPECT_EQ(labelled(with), c.labelled) << with;
    EXPECT_EQ(labelled(without), c.labelled && !c.nel_acts) << without;
    if (!c.nel_acts) {
      EXPECT_EQ(without, with);
    }
  }
}

}  // namespace
