// Text files carried as headers of model files and read back line for line.
#include <string>
#include <vector>

#include "ha_test_util.h"
#include "header_array/model_text.h"

namespace {

namespace fio = services::fio;
using hatest::kUnit;

// The fixture keeps the text side on this unit and the model file on kUnit, for both directions of
// copying.
constexpr int kText = 62;   // the text or direct-access file
constexpr int kOther = 63;  // a second model file

// A test puts lines on kText, has run store them in the model file, rewinds, and has run bring
// them back to a new file on kText. The action string names the direction, such as "tto4b" from
// text into record style and "4btot" back.
class ModelTextTest : public hatest::ArrayTest {
 protected:
  void SetUp() override {
    hatest::ArrayTest::SetUp();
    hatest::open_new(dir.file("model.sl4"));
  }
  // Does not close kText first, as new_text and open_direct do, so a loop has to close the unit
  // before calling it again.
  void open_text(const std::string& name, const std::string& contents) {
    krtest::write_file(dir.file(name), contents);
    ASSERT_EQ(fio::open(kText, {dir.file(name), fio::Form::formatted, "old"}), 0);
  }
  void new_text(const std::string& name) {
    fio::close(kText);
    ASSERT_EQ(fio::open(kText, {dir.file(name), fio::Form::formatted, "replace"}), 0);
  }
  void open_direct(const std::string& name, int recl, const char* status) {
    fio::close(kText);
    fio::OpenSpec s{dir.file(name), fio::Form::direct, status};
    s.recl = recl;
    s.fill = ' ';
    ASSERT_EQ(fio::open(kText, s), 0);
  }
  std::string text_of(const std::string& name) {
    fio::close(kText);
    return krtest::read_file(dir.file(name));
  }
  // The units are passed in the same order for both directions; only the action decides which one
  // is read. nlines goes in as well as out: actions from a direct-access file take the number of
  // lines from it.
  int run(const std::string& action, int recl = 0, const std::string& header = "CMDF") {
    found = -1;
    header_array::krdt4b(action, kText, kUnit, recl, header, found, nlines, err);
    return found;
  }
  // The records of the model file, closed first.
  std::vector<hatest::Bytes> model_records() {
    fio::close(kUnit);
    return hatest::records(krtest::read_file(dir.file("model.sl4")));
  }
  int found = -1, nlines = 0;
};

// Differs from kBack only in the three blanks after "indented line". Trailing blanks are lost on
// the way, while leading blanks and the empty line are kept.
const std::string kLines = "! a Command file\nfile input = in.har ;\n\n   indented line   \nlast ;\n";
const std::string kBack = "! a Command file\nfile input = in.har ;\n\n   indented line\nlast ;\n";

TEST_F(ModelTextTest, TextThroughEitherStyleAndBack) {
  for (const std::string style : {"4b", "ha"}) {
    SCOPED_TRACE(style);
    fio::close(kUnit);
    hatest::open_new(dir.file("model.sl4"));
    open_text("run.cmf", kLines);
    run("tto" + style);
    ASSERT_EQ(err, "");
    EXPECT_EQ(nlines, 5);
    new_text("back.cmf");
    fio::rewind(kUnit);
    // Cleared so that the 5 checked below must come from the file and not from the writing call.
    nlines = 0;
    EXPECT_EQ(run(style + "tot"), 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(nlines, 5);
    EXPECT_EQ(text_of("back.cmf"), kBack);
  }
}

TEST_F(ModelTextTest, PlainStyleRecords) {
  open_text("run.cmf", "ab\n\n  c\n");
  run("tto4b");
  const auto recs = model_records();
  // One header record, one count record and one record for each of the three lines.
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_EQ(hatest::text_at(recs[0], 0, 4), "CMDF");
  EXPECT_EQ(hatest::i32_at(recs[1], 4), 3);
  EXPECT_EQ(hatest::i32_at(recs[1], 8), 3) << "the longest line";
  // Four blanks come first, then the line padded to the longest length: "  c" has 3 characters, so
  // "ab" gets one blank.
  EXPECT_EQ(hatest::text_at(recs[2], 0, recs[2].size()), "    ab ");
  EXPECT_EQ(hatest::text_at(recs[3], 0, recs[3].size()), "       ");
  EXPECT_EQ(hatest::text_at(recs[4], 0, recs[4].size()), "      c");
}

TEST_F(ModelTextTest, BlankLinesHaveLengthOne) {
  open_text("run.cmf", "   \n \n");
  run("tto4b");
  const auto recs = model_records();
  ASSERT_EQ(recs.size(), 4u);
  // Both lines are empty once trimmed, yet the stored length is 1, so it never falls to 0 for a
  // text of blank lines.
  EXPECT_EQ(hatest::i32_at(recs[1], 8), 1);
}

TEST_F(ModelTextTest, LongLinesCutTo256) {
  const std::string longline(300, 'x');
  open_text("run.cmf", longline + "\n");
  run("ttoha");
  new_text("back.cmf");
  fio::rewind(kUnit);
  run("hatot");
  // Of 300 characters the last 44 are dropped.
  EXPECT_EQ(text_of("back.cmf"), std::string(256, 'x') + "\n");
}

TEST_F(ModelTextTest, DirectAccessThroughEitherStyleAndBack) {
  for (const std::string style : {"4b", "ha"}) {
    SCOPED_TRACE(style);
    fio::close(kUnit);
    hatest::open_new(dir.file("model.sl4"));
    open_direct("lines.da", 20, "replace");
    const std::vector<std::string> lines = {"first", "  second", "third line here"};
    for (int k = 0; k < 3; ++k) {
      std::string r = lines[std::size_t(k)];
      // Direct-access records have a fixed length, so each line is filled up to the 20 bytes given
      // to open_direct.
      r.resize(20, ' ');
      fio::write_direct(kText, k + 1, std::vector<unsigned char>(r.begin(), r.end()));
    }
    // The caller has to say how many records to take; on the way back the count is read from the
    // header, so it is cleared first.
    nlines = 3;
    run("dto" + style, 20, "STFL");
    ASSERT_EQ(err, "");
    open_direct("copy.da", 20, "replace");
    fio::rewind(kUnit);
    nlines = 0;
    EXPECT_EQ(run(style + "tod", 20, "STFL"), 1);
    EXPECT_EQ(nlines, 3);
    for (int k = 0; k < 3; ++k) {
      std::vector<unsigned char> b;
      ASSERT_EQ(fio::read_direct(kText, k + 1, b), 0);
      EXPECT_EQ(kr::rtrim(std::string(b.begin(), b.end())), lines[std::size_t(k)]);
    }
  }
}

TEST_F(ModelTextTest, PlainStyleCopiedToAnotherModelFile) {
  open_text("run.cmf", kLines);
  run("tto4b", 0, "FBFL");
  fio::close(kText);
  // The source model file is unit 1 of the copy.
  ASSERT_EQ(fio::open(kOther, {dir.file("other.sl4"), fio::Form::unformatted, "replace"}), 0);
  found = -1;
  // Goes past run because both units are model files here. The source is not rewound after
  // writing, and the header is still found.
  header_array::krdt4b("4bto4b", kUnit, kOther, 0, "FBFL", found, nlines, err);
  EXPECT_EQ(found, 1);
  fio::close(kUnit);
  fio::close(kOther);
  const auto a = hatest::records(krtest::read_file(dir.file("model.sl4")));
  const auto b = hatest::records(krtest::read_file(dir.file("other.sl4")));
  EXPECT_EQ(a, b);
}

TEST_F(ModelTextTest, EmptyTextCannotBeStored) {
  for (const std::string action : {"tto4b", "ttoha"}) {
    SCOPED_TRACE(action);
    err.clear();
    open_text("empty.cmf", "");
    krtest::capture([&] { run(action); });
    // The count is 0, but the call ends in the end-of-file error, so callers cannot store a text
    // without lines.
    EXPECT_EQ(nlines, 0);
    EXPECT_EQ(err, "E--END OF FILE DURING READ");
    fio::close(kText);
  }
}

TEST_F(ModelTextTest, AbsentHeader) {
  // An arbitrary value that shows whether the reader touches nlines when the header is absent.
  nlines = 7;
  new_text("back.cmf");
  EXPECT_EQ(run("4btot"), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(nlines, 7) << "left as it was";
  // The array style treats the same absence as an error, unlike the record style above, which only
  // returns 0.
  krtest::capture([&] { run("hatot"); });
  EXPECT_EQ(err.substr(0, 1), "E");
}

TEST_F(ModelTextTest, RefusedCalls) {
  struct Case { const char* action; int recl; const char* header; const char* err; };
  // The refused lengths lie above the 256 characters a line can hold, 257 by just one, and are
  // checked in both directions. The last case has a header of three characters instead of four.
  const std::vector<Case> cases = {
      {"ttoxx", 0, "CMDF", "E-Unexpected ACTION: ttoxx"},
      {"dto4b", 257, "CMDF", "E-MMLINE is too small"},
      {"4btod", 300, "CMDF", "E-MMLINE is too small"},
      {"tto4b", 0, "CMD", "E-HEADER problem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    err.clear();
    // No text file is open on kText, so these errors must come from checking the arguments, before
    // any line is read.
    const std::string out = krtest::capture([&] { run(c.action, c.recl, c.header); });
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: KRDT4B)"));
  }
}

TEST_F(ModelTextTest, DamagedCountRecordRefused) {
  // A count record claiming a negative number of lines.
  fio::close(kUnit);
  // The count record has the layout seen in PlainStyleRecords: four blanks, number of lines,
  // longest length. Only the number of lines is invalid.
  hatest::open_image(dir.file("bad.sl4"), {hatest::Rec().t("CMDF"), hatest::Rec().t("    ").i(-5).i(3)});
  new_text("back.cmf");
  krtest::capture([&] { run("4btot"); });
  EXPECT_EQ(err.substr(0, 1), "E");
}

}  // namespace
