// Integer matrices and set mappings on text data files.
#include <vector>

#include "../header_array/ha_test_util.h"
#include "ha_text_util.h"
#include "text_output/tx_int_arrays.h"
#include "services/fio.h"

using namespace header_array;
using namespace text_output;
namespace fio = services::fio;

namespace {

// Writes blocks of an integer matrix and mappings between sets to text files on unit 64, and reads
// matrix blocks back. The matrix tests share a 4 x 6 matrix whose values tell their own position,
// so a shifted or transposed block is seen at once. write_block leaves its result in out.txt,
// which later steps of a test open again for reading, so the order of these steps matters. The
// mapping tests compare the written lines, with their comments, against a small table of named and
// unnamed sets.
constexpr int kU = 64;

class HaTextInt : public txtest::TextFileTest<kU> {
 protected:
  // A 4 x 6 matrix with m(i, j) = 10 i + j.
  kr::Vec1<int> matrix() {
    // Stored column by column, as rwi2tx takes it: element (i, j) is at (j - 1) * 4 + i, counted
    // from 1. Element (2, 3) is at 2 * 4 + 2 = 10 and holds 23.
    kr::Vec1<int> m(24);
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 4; ++i) m((j - 1) * 4 + i) = 10 * i + j;
    return m;
  }
  // Writes a block of rows x cols that starts at row 2, column 2 of the 4 x 6 matrix, and returns
  // the file's text. The block may therefore have at most 3 rows and 5 columns. The width is the
  // record length, which decides how many values fit on a line.
  std::string write_block(std::string_view layout, int rows, int cols, int width = 80) {
    kr::Vec1<int> m = matrix();
    open_text("out.txt", "replace");
    int done = 0;
    rwi2tx("w", kU, layout, 2, m, ',', width, 4, 6, 2, 2, rows, cols, nullptr, 0, done, err);
    fio::close(kU);
    EXPECT_EQ(done, 1);
    return krtest::read_file("out.txt");
  }
};

// Keeps the lines that hold values and drops blank lines, comments and the information line, which
// is recognised by its semicolon. This works because the values here are separated by commas; with
// ";" as the separator the value lines would be dropped as well.
std::vector<std::string> value_lines(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& l : krtest::lines(text))
    if (!l.empty() && l.find_first_not_of(' ') != std::string::npos && l.find('!') == std::string::npos &&
        l.find(';') == std::string::npos)
      out.push_back(l);
  return out;
}

}  // namespace

TEST_F(HaTextInt, SpreadsheetOneRecordPerRow) {
  EXPECT_EQ(value_lines(write_block("sso", 1, 5)),
            (std::vector<std::string>{"         22,        23,        24,        25,        26,"}));
  const std::string three = write_block("sso", 3, 5);
  EXPECT_EQ(value_lines(three).size(), 3u) << three;
  EXPECT_NE(three.find(" 3,5, integer spreadsheet;"), std::string::npos) << three;
  // A narrow record: (30 - 1) / 12 = 2 values to a record.
  EXPECT_EQ(value_lines(write_block("sso", 1, 5, 30)).size(), 3u);
}

TEST_F(HaTextInt, RowAndColumnOrderReadBack) {
  for (const char* layout : {"row", "col"}) {
    const std::string text = write_block(layout, 3, 4);
    EXPECT_NE(text.find(std::string(" 3 4  integer ") + layout + "_order;"), std::string::npos) << text;
    // Filled with zeros, a value the matrix does not contain, so any element written outside the
    // block shows up in the comparison.
    kr::Vec1<int> back(24, 0);
    open_text("out.txt", "old");
    int done = 0;
    rwi2tx("r", kU, layout, 2, back, ',', 80, 4, 6, 2, 2, 3, 4, nullptr, 0, done, err);
    fio::close(kU);
    EXPECT_EQ(err, "");
    EXPECT_EQ(done, 1);
    const kr::Vec1<int> m = matrix();
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 4; ++i) {
        // The 3 x 4 block from (2, 2) covers rows 2 to 4 and columns 2 to 5. Elements outside it
        // must still be 0 after the read.
        const bool in = i >= 2 && i <= 4 && j >= 2 && j <= 5;
        EXPECT_EQ(back((j - 1) * 4 + i), in ? m((j - 1) * 4 + i) : 0) << layout << i << j;
      }
  }
  const std::string row = write_block("row", 3, 4);
  EXPECT_NE(row.find("\n          22         23         24         25\n"), std::string::npos) << row;
}

TEST_F(HaTextInt, ArgumentErrors) {
  kr::Vec1<int> m = matrix();
  int done = 0;
  // The limits are those of the 4 x 6 matrix. A start row of 0 is below the first row, and start
  // row 3 with 3 rows ends at 3 + 3 - 1 = 5, beyond row 4. Unit 0 is the terminal, where
  // spreadsheet output is refused.
  struct Case {
    const char* layout;
    int unit, row1, rows;
    const char* error;
  } cases[] = {
      {"sse", 0, 1, 2, "E-Spreadsheet to terminal not allowed"},
      {"abc", 0, 1, 2, "E-Unexpected DFTOPT:abc"},
      {"row", 0, 0, 2, "E-Start pos error"},
      {"row", 0, 3, 3, "E-End pos error"},
  };
  for (const Case& c : cases) {
    err.clear();
    krtest::capture([&] { rwi2tx("w", c.unit, c.layout, 2, m, ',', 80, 4, 6, c.row1, 1, c.rows, 2, nullptr, 0, done, err); });
    EXPECT_EQ(err, c.error) << c.layout;
  }
  // A file written for 3 x 4 read as 4 x 3: the sizes are reported, no error.
  err.clear();
  // Leaves out.txt with a 3 x 4 block for the read below. 4 x 3 has the same 12 elements, so a
  // check of the total count alone would not notice the difference.
  write_block("row", 3, 4);
  open_text("out.txt", "old");
  const std::string out =
      krtest::capture([&] { rwi2tx("r", kU, "row", 2, m, ',', 80, 4, 6, 1, 1, 4, 3, nullptr, 0, done, err); });
  fio::close(kU);
  EXPECT_EQ(err, "");
  EXPECT_EQ(done, 0);
  EXPECT_NE(out.find("Expecting data of size 4x3 but found data of size 3x4"), std::string::npos) << out;
  // Real data where integers are expected.
  krtest::write_file("out.txt", "3 4 ;\n");
  // The text names no type and is therefore taken as real, although its sizes match the ones
  // requested.
  open_text("out.txt", "old");
  const std::string out2 = krtest::capture([&] {
    rwi2tx("r", kU, "row", 2, m, ',', 80, 4, 6, 1, 1, 3, 4, nullptr, 0, done, err);
  });
  fio::close(kU);
  EXPECT_NE(out2.find("Expected integer data but found real data on the file."), std::string::npos) << out2;
}

// Sets: 1 FROM (3 elements, no names), 2 TO (2 elements, named), 3 REG
// (named), 4 AGG.
struct MapSets {
  // The vectors are indexed by set number less one. A positive elad entry is the position in stel,
  // counted from 1, of the set's first name: TO begins at "alpha" and REG at "r1". FROM and AGG
  // have 0 because they have no element names.
  std::vector<int> ssz = {3, 2, 3, 3};
  std::vector<std::string> stnm = {"FROM", "TO", "REG", "AGG"};
  std::vector<int> elad = {0, 1, 3, 0};
  std::vector<std::string> stel = {"alpha", "beta", "r1", "r2", "r3"};
};

TEST_F(HaTextInt, MappingAsNumbers) {
  MapSets s;
  // The leading 0 is not part of the mapping: the offset 1 passed below skips it, leaving 2, 1 and
  // 3. The 3 exceeds the two elements of TO, so it is still written but with a comment giving the
  // valid range.
  const std::vector<int> map = {0, 2, 1, 3};
  open_text("map.txt", "replace");
  wrmptx('i', kU, "MAPX", map, 1, 1, 2, s.ssz, s.stnm, s.elad, s.stel, err);
  fio::close(kU);
  EXPECT_EQ(err, "");
  EXPECT_EQ(krtest::read_file("map.txt"),
            " 3 integer longname\n"
            " \"Mapping MAPX from FROM(3) to TO(2)\" ;\n"
            "2         ! Element number 1 of set FROM maps to beta\n"
            "1         ! Element number 2 of set FROM maps to alpha\n"
            "3         ! %% Value not in the required range 1 to 2\n");
  // Names on both sides, and names on the domain only.
  const std::vector<int> ident = {1, 2, 3};
  open_text("map2.txt", "replace");
  wrmptx('i', kU, "M", ident, 0, 3, 3, s.ssz, s.stnm, s.elad, s.stel, err);
  wrmptx('i', kU, "M", ident, 0, 3, 4, s.ssz, s.stnm, s.elad, s.stel, err);
  fio::close(kU);
  const auto l = krtest::lines(krtest::read_file("map2.txt"));
  // Each mapping takes five lines, two of information and three of values, so l[2] is the first
  // value of the first mapping and l[7] that of the second.
  EXPECT_EQ(l[2], "1         ! r1 maps to r1");
  EXPECT_EQ(l[7], "1         ! r1           maps to element number 1 of set AGG");
}

TEST_F(HaTextInt, MappingAsNamesChecksEveryValue) {
  MapSets s;
  // The 7 is outside the two elements of TO and has no name, so the number itself is written in
  // the name's place. The valid values around it are still written as names.
  const std::vector<int> map = {2, 7, 1};
  open_text("map.txt", "replace");
  wrmptx('c', kU, "MAPN", map, 0, 3, 2, s.ssz, s.stnm, s.elad, s.stel, err);
  fio::close(kU);
  EXPECT_EQ(err, "");
  EXPECT_EQ(krtest::read_file("map.txt"),
            " 3 strings length 12 longname\n"
            " \"Mapping MAPN from REG(3) to TO(2)\" ;\n"
            "beta           ! r1 maps to beta\n"
            "7              ! %% Value not in the required range 1 to 2\n"
            "alpha          ! r3 maps to alpha\n");
  err.clear();
  // Set 1 as the target has no element names, so its values cannot be written as names and the
  // call ends with an error.
  krtest::capture([&] { wrmptx('c', kU, "MAPN", map, 0, 3, 1, s.ssz, s.stnm, s.elad, s.stel, err); });
  EXPECT_EQ(err, "E-Unexpected CODESK for WRTP c");
  err.clear();
  krtest::capture([&] { wrmptx('x', kU, "MAPN", map, 0, 3, 2, s.ssz, s.stnm, s.elad, s.stel, err); });
  EXPECT_EQ(err, "E-Unexpected WRTP");
}

TEST_F(HaTextInt, MappingLongName) {
  EXPECT_EQ(mapping_long_name("MAPX", "REG", 10, "AGG", 3), "Mapping MAPX from REG(10) to AGG(3)");
  // Untruncated, the text would have 8 + 40 + 6 + 12 + 6 + 4 + 12 + 3 = 91 characters. The result
  // is held to 70, the longest long name the reader accepts.
  EXPECT_EQ(mapping_long_name(std::string(40, 'M'), std::string(12, 'F'), 1000, std::string(12, 'T'), 5).size(), 70u);
}

TEST_F(HaTextInt, SpreadsheetWriteFailureIsAnError) {
  kr::Vec1<int> m = matrix();
  // On Linux /dev/full fails writes as if the disk were full. Where it cannot be opened the test
  // is skipped, not failed.
  if (!txtest::open_full_device(kU)) GTEST_SKIP() << "no /dev/full";
  // The size must be 100 x 200 = 20000 to match the call below. So much output makes it likely
  // that a failed write shows during the call, even if the output is buffered.
  kr::Vec1<int> big(20000, 7);
  int done = 0;
  krtest::capture([&] { rwi2tx("w", kU, "sso", 2, big, ',', 80, 100, 200, 1, 1, 100, 200, nullptr, 0, done, err); });
  fio::close(kU);
  // Just the leading "E" that marks an error is checked, so the wording of the message may change.
  EXPECT_EQ(err.substr(0, 1), "E") << err;
}
