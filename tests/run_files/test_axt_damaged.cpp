// Table files with a header missing, of the wrong size or type, or with a
// number that would index a table out of its range.
#include "ax_fixture.h"
#include "run_files/ax_writer.h"
#include "services/errors.h"
#include "tables/pvinc1.h"

namespace axtest {
namespace {

using namespace run_files;

struct Damage {
  const char* name;
  const char* header;
  // The replacement: integers or strings (of length len); neither: dropped.
  std::vector<int> ints;
  std::vector<std::string> strs;
  int len;
  const char* err;
};

// The small model has 14 statements, 3 coefficients with 3 argument sets,
// 3 sets, 1 subset, 2 files and one READ (statement 10, object list
// position 1).
const Damage kDamage[] = {
    {"missing", "STNM", {}, {}, 0, "E-HEADER NOT FOUND"},
    {"count", "NCSR", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 1, 1, 0}, {}, 0, "E-SIZES DO NOT MATCH"},
    {"type", "CNIN", {}, {"a", "b", "c"}, 1, "E-Unexpected data type and storage method"},
    {"length", "IGTP", {}, {"fl", "fl", "st", "st", "st", "ss", "cs", "cs", "cs", "rd", "fm", "wr", "ds", "wr"}, 3,
     "E-UNEXPECTED LENGTH OF STRINGS"},
    {"negative count", "NCSR", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, -1, 1, 1}, {}, 0, "E-Unexpected NCSR"},
    {"object sum", "NCSR", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 1, 0}, {}, 0, "E-Unexpected NCSR"},
    {"arguments", "CNIN", {2, 1, 8}, {}, 0, "E-Unexpected CNIN"},
    {"argument sum", "CNIN", {2, 0, 0}, {}, 0, "E-Unexpected CNIN"},
    {"argument set", "CSTN", {2, 4, 1}, {}, 0, "E-Unexpected CSTN"},
    {"owner letter", "CSOW", {}, {"n", "Y", "n"}, 1, "E-Unexpected CSOW"},
    {"position in CSVRST", "CSRP", {0, 0, 2}, {}, 0, "E-Unexpected CSRP"},
    {"READ coefficient", "CSRI", {4, 2, 1, 2, 3, 1}, {}, 0, "E-Unexpected RDCSN"},
    {"READ kinds", "IGTP", {}, {"fl", "fl", "st", "st", "st", "ss", "cs", "cs", "cs", "rd", "fm", "rd", "ds", "wr"}, 2,
     "E-Unexpected number of READs"},
    {"element file", "STEF", {0, 3, 0}, {}, 0, "E-Unexpected STEF"},
    {"small set", "SSLS", {0}, {}, 0, "E-Unexpected SSLS"},
    {"big set", "SSBS", {4}, {}, 0, "E-Unexpected SSBS"},
    {"READ file", "RDFN", {3}, {}, 0, "E-Unexpected RDFN"},
    {"WRITE file", "WRFN", {2, -2}, {}, 0, "E-Unexpected WRFN"},
    {"files updated", "FLUS", {}, {"n", "n"}, 1, "E-UNEXPECTED NUMBER OF STRINGS"},
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedTable : public AxTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedTable, GivesItsErrorText) {
  const Damage& d = GetParam();
  std::string err;
  write_aux_files(small_model(), "m", err);
  ASSERT_EQ(err, "");
  std::string with;
  if (!d.ints.empty()) with = ints_file("with.har", d.header, d.ints);
  if (!d.strs.empty()) with = strings_file("with.har", d.header, d.strs, d.len);
  replace_header("m.axt", d.header, with);
  Loaded L = load("m");
  EXPECT_EQ(L.err, d.err) << L.out;
  // Every failure is reported with a traceback that ends in a table reader.
  EXPECT_TRUE(krtest::has(L.out, "(ERROR RETURN FROM ROUTINE: FXRXT1)")) << L.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedTable, ::testing::ValuesIn(kDamage),
                         [](const auto& i) {
                           std::string n = i.param.name;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// Numbers that index a table are reported with the value and the notice.
TEST_F(AxTest, AnIndexOutOfRangeNamesItsValue) {
  std::string err;
  write_aux_files(small_model(), "m", err);
  ASSERT_EQ(err, "");
  replace_header("m.axt", "CSTN", ints_file("with.har", "CSTN", {2, 7, 1}));
  Loaded L = load("m");
  EXPECT_EQ(L.err, "E-Unexpected CSTN");
  EXPECT_TRUE(krtest::has(L.out, "Unexpected value 7 of CSTN on an Auxiliary file.")) << L.out;
  EXPECT_TRUE(krtest::has(L.out, "internal program error")) << L.out;
}

TEST_F(AxTest, AVariableArgumentSetOutOfRangeStopsTheSecondReader) {
  std::string err;
  write_aux_files(model_with_equations(), "m", err);
  ASSERT_EQ(err, "");
  replace_header("m.axt", "VSTN", ints_file("with.har", "VSTN", {1, 2, 0}));
  Loaded L = load("m");
  EXPECT_EQ(L.err, "E-Unexpected VSTN");
  EXPECT_TRUE(krtest::has(L.out, "(ERROR RETURN FROM ROUTINE: FXRXT2)")) << L.out;
}

// The count of the coefficients' list of READ letters sizes that list: a
// count beyond the bytes of the Table file is refused before the list is
// given room, by the reader of the count.
TEST_F(AxTest, ACountOfReadLettersBeyondTheFileSizesNothing) {
  std::string err;
  write_aux_files(small_model(), "m", err);
  ASSERT_EQ(err, "");
  replace_header("m.axt", "TPCR", ints_file("with.har", "TPCR", {1000000}));
  Loaded L = load("m");
  EXPECT_EQ(L.err, "E-Unexpected TPCR");
  EXPECT_TRUE(krtest::has(L.out, "Unexpected value 1000000 of TPCR on an Auxiliary file.")) << L.out;
  EXPECT_TRUE(krtest::has(L.out, "(ERROR RETURN FROM ROUTINE: RDTPCR)")) << L.out;
  EXPECT_FALSE(tables::pvinc1.csvr_allocated);
}

}  // namespace
}  // namespace axtest
