// Set elements on Header Array, text and GAMS text files, and coefficients
// as GAMS SCALAR and PARAMETER blocks.
#include <gtest/gtest.h>

#include "engine/setout.h"
#include "engine_fixture.h"
#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "services/fio.h"
#include "text_output/tx_banner.h"

using enginetest::EngineTest;
namespace fio = services::fio;

namespace {

// Sets COM (food, mfg), REG (north, south, east), NONE (empty) and LATE
// (elements not known).
class SetOutTest : public EngineTest {
 protected:
  // The base SetUp runs first, then the four sets are entered, numbered in the order given: COM is
  // 1, REG 2, NONE 3 and LATE 4. The tests pass these numbers to the writers, so a change of order
  // here changes what each test writes.
  void SetUp() override {
    EngineTest::SetUp();
    make_sets({{"COM", 2, 'n', {"food", "mfg"}, true},
               {"REG", 3, 'n', {"north", "south", "east"}, true},
               {"NONE", 0, 'n', {}, true},
               {"LATE", 2, 'n', {}, false, false}});
    // A reference to the shared table, not a copy: what the loop and the tests set here is what
    // the writers are given. Four blanks in stelhd mean that a set has no header of its own, so
    // fxwase makes one from the set's number.
    tables::pvinc5_t& t = tables::pvinc5;
    for (int s = 1; s <= t.NUMST; ++s) {
      t.stelhd(s) = "    ";
      t.stpostsim(s) = 'n';
      t.stlb(s) = kr::pad("Label of " + std::string(kr::rtrim(t.stnm(s))), 80);
    }
  }

  // Opens a new formatted file on a unit of its own.
  int open_text(const std::string& name) {
    int unit = 0;
    krtest::open_on_new_unit(unit, dir_.file(name), "replace");
    return unit;
  }
  // Every Header Array file uses unit 80, which is closed first so that a test can go from one
  // file to the next. Pass "old" to read a file back, since the default "replace" starts it
  // afresh. A failed open is reported, but the unit is still returned.
  int open_har(const std::string& name, const char* status = "replace") {
    fio::close(80);
    fio::OpenSpec s;
    s.name = dir_.file(name);
    s.form = fio::Form::unformatted;
    s.status = status;
    EXPECT_EQ(fio::open(80, s), 0);
    return 80;
  }
  // The unit is closed before the file is read by name, so that the text compared is complete.
  std::string close_and_read(int unit, const std::string& name) {
    fio::close(unit);
    return krtest::read_file(dir_.file(name));
  }

  // The element names at a header of the Header Array file.
  std::vector<std::string> strings_at(const std::string& name, const std::string& header, std::string* lname = nullptr) {
    const int unit = open_har(name, "old");
    // Room for ten names of 12 characters, the width passed to getcvn; a set with more elements
    // would need a longer vector here.
    std::vector<std::string> v(10, std::string(12, ' '));
    int n = 0, len = 0;
    std::string ln, err;
    krtest::capture([&] { header_array::getcvn(unit, header, v, 12, 1, n, len, ln, err); });
    fio::close(unit);
    EXPECT_EQ(err, "") << header;
    if (lname) *lname = ln;
    // Cuts the list to the count read. A negative count is taken as 0, as its conversion to size_t
    // would otherwise ask for an enormous vector.
    v.resize(std::size_t(std::max(n, 0)));
    for (auto& s : v) s = std::string(kr::rtrim(s));
    return v;
  }
  // Lists the headers in the order lsthd2 gives them, with room for 20, so callers can check both
  // which sets were written and their order.
  std::vector<std::string> headers_of(const std::string& name) {
    const int unit = open_har(name, "old");
    std::vector<std::string> list(20);
    int count = 0;
    std::string err;
    krtest::capture([&] { header_array::lsthd2(unit, 0, 20, "list", list, count, err); });
    fio::close(unit);
    EXPECT_EQ(err, "");
    list.resize(std::size_t(count));
    return list;
  }

  // Returns the error text instead of asserting on it, so the same helper serves writes that
  // succeed and writes that are refused. The terminal output stays in output_ until the next call,
  // and setdn_ carries over from one call to the next within a test.
  std::string wrig(int unit, const engine::GamsArray& a, const std::string& name, std::array<int, 7> sets,
                   bool write_sets = false, bool report = false) {
    std::string err;
    output_ = krtest::capture([&] {
      engine::fxwrig(unit, a, name, sets, tables::pvinc5, tables::pvinc3.stel, report, write_sets, setdn_, true, "",
                     err);
    });
    return err;
  }

  // One mark for each of the four sets: 'n' until the set is written, then 'w'. When sets are to
  // be written, fxwrig refuses another letter, or an array shorter than the number of sets.
  kr::Vec1<char> setdn_{4, 'n'};
};

// Describes a real array with its extents in rdim; an integer array uses idim and ints instead, as
// COUNTS does below. Values run with the first index fastest.
engine::GamsArray reals(int ndim, header_array::Dims7 dim, const std::vector<float>& v) {
  engine::GamsArray a;
  a.dattp = 'r';
  a.ndim = ndim;
  a.rdim = dim;
  a.reals = v;
  return a;
}

}  // namespace

TEST_F(SetOutTest, GamsTextFileByteForByte) {
  const int unit = open_text("model.gms");
  std::string err;
  text_output::txtbgf("top", unit, err);
  engine::fxwse('g', unit, 1, tables::pvinc5, tables::pvinc3.stel, "    ", "", err);
  ASSERT_EQ(err, "");
  // SALESVALUE12(COM,REG): zeros are skipped, the 12-character name is cut.
  const std::vector<float> sales = {1.5f, 0.0f, -2.25f, 0.0f, 0.0f, 0.001f};
  // With extents 2x3, position 1 is food.north (1.5), position 3 is food.south (-2.25) and
  // position 6 is mfg.east (0.001). The last prints as 0.100000004750E-02 because the value is a
  // float shown with twelve digits.
  ASSERT_EQ(wrig(unit, reals(2, {2, 3, 1, 1, 1, 1, 1}, sales), "SALESVALUE12", {1, 2}), "");
  // A scalar and an integer coefficient whose values are all zero.
  const std::vector<float> scalar = {0.1f};
  // No dimensions gives a SCALAR block, so the set numbers are left at zero.
  ASSERT_EQ(wrig(unit, reals(0, {1, 1, 1, 1, 1, 1, 1}, scalar), "TOTAL", {}), "");
  const std::vector<int> zeros = {0, 0, 0};
  engine::GamsArray ints;
  ints.dattp = 'i';
  ints.ndim = 1;
  ints.idim = {3, 1, 1, 1, 1, 1, 1};
  ints.ints = zeros;
  // Although zeros are skipped elsewhere, an array of nothing but zeros still gets one entry, for
  // its last element: "east" with 0.
  ASSERT_EQ(wrig(unit, ints, "COUNTS", {2}), "");
  // The empty set.
  engine::fxwseg(unit, 3, tables::pvinc5, tables::pvinc3.stel, err);
  // A set without elements still gets its SET block, with just the two blank lines between the
  // slashes.
  ASSERT_EQ(err, "");
  const std::string expected =
      "*\n"
      "* In what follows, any part of a line beginning with !\n"
      "* is treated as a comment.\n"
      "* [This is the KORIMAT comment style.]\n"
      "*\n"
      " \n"
      "$offeolcom\n"
      "$eolcom !\n"
      " \n"
      " \n"
      "SET COM /\n"
      " \n"
      "food\n"
      "mfg\n"
      " \n"
      "/;\n"
      " \n"
      "PARAMETER SALESVALUE(COM,REG)  /\n"
      " \n"
      "\"food\".\"north\"    0.150000000000E+01\n"
      "\"food\".\"south\"   -0.225000000000E+01\n"
      "\"mfg\".\"east\"    0.100000004750E-02\n"
      " \n"
      "/;\n"
      " \n"
      "SCALAR TOTAL  /\n"
      " \n"
      "   0.100000001490E+00\n"
      " \n"
      "/;\n"
      " \n"
      "PARAMETER COUNTS(REG)  /\n"
      " \n"
      "\"east\"    0.000000000000E+00\n"
      " \n"
      "/;\n"
      " \n"
      "SET NONE /\n"
      " \n"
      " \n"
      "/;\n";
  EXPECT_EQ(close_and_read(unit, "model.gms"), expected);
}

TEST_F(SetOutTest, WriteSetsFirstAndReportTheWrite) {
  const int unit = open_text("sets.gms");
  const std::vector<float> v(6, 2.0f);
  ASSERT_EQ(wrig(unit, reals(2, {2, 3, 1, 1, 1, 1, 1}, v), "X", {1, 2}, true, true), "");
  EXPECT_EQ(setdn_(1), 'w');
  EXPECT_EQ(setdn_(2), 'w');
  EXPECT_TRUE(has(output_, "(Written real array, size 2x3.)")) << output_;
  // The sets are written once only.
  ASSERT_EQ(wrig(unit, reals(1, {2, 1, 1, 1, 1, 1, 1}, v), "Y", {1}, true), "");
  const std::string file = close_and_read(unit, "sets.gms");
  // COM is used by both X and Y but declared once: the first call left its mark at 'w', so the
  // second passes over it.
  EXPECT_EQ(krtest::count_of(file, "SET COM /"), 1);
  EXPECT_EQ(krtest::count_of(file, "SET REG /"), 1);
  // GAMS needs a set declared before a parameter is given over it, so the order in the file
  // matters as well as the presence of both blocks.
  EXPECT_LT(file.find("SET REG /"), file.find("PARAMETER X(COM,REG)"));
  EXPECT_TRUE(has(file, "PARAMETER Y(COM)  /"));
}

TEST_F(SetOutTest, GamsWriterRefusals) {
  const int unit = open_text("bad.gms");
  const std::vector<float> v(6, 1.0f);
  engine::GamsArray bad = reals(1, {2, 1, 1, 1, 1, 1, 1}, v);
  bad.dattp = 'x';
  EXPECT_EQ(wrig(unit, bad, "X", {1}), "E-Unexpected DATTP");
  // Set numbers start at 1, so 0 is refused. Number 4 in the next call is a valid set, LATE, but
  // its elements are not known.
  EXPECT_EQ(wrig(unit, reals(1, {2, 1, 1, 1, 1, 1, 1}, v), "X", {0}), "E-SETNO problem");
  EXPECT_EQ(wrig(unit, reals(1, {2, 1, 1, 1, 1, 1, 1}, v), "X", {4}),
            "E-The elements of one of the sets have not been specified");
  // The values must hold what the sets give.
  EXPECT_EQ(wrig(unit, reals(1, {2, 1, 1, 1, 1, 1, 1}, v), "X", {2}), "E-Array smaller than its sets");
  // The marks are spoiled only from here on, because setdn_ keeps its state and the calls above
  // need it whole. Both calls that follow ask for sets to be written, which is when the marks
  // count.
  setdn_(1) = 'q';
  EXPECT_EQ(wrig(unit, reals(1, {2, 1, 1, 1, 1, 1, 1}, v), "X", {1}, true), "E-SETDN problem");
  // Three marks for four sets.
  setdn_ = kr::Vec1<char>(3, 'n');
  EXPECT_EQ(wrig(unit, reals(1, {2, 1, 1, 1, 1, 1, 1}, v), "X", {1}, true), "E-MMNST2 problem");
  EXPECT_TRUE(has(output_, "MMNST2")) << output_;
  fio::close(unit);

  std::string err;
  krtest::capture([&] { engine::fxwse('g', 0, 4, tables::pvinc5, tables::pvinc3.stel, "    ", "", err); });
  EXPECT_EQ(err, "E-Unexpected STELST  ");
  // Emptied so that the next check sees only what the next call reports.
  err.clear();
  krtest::capture([&] { engine::fxwse('x', 0, 1, tables::pvinc5, tables::pvinc3.stel, "    ", "", err); });
  EXPECT_EQ(err, "E-Unexpected FLFORM");
}

TEST_F(SetOutTest, OneSetToHeaderArrayAndTextFiles) {
  std::string err;
  int unit = open_har("sets.har");
  krtest::capture([&] {
    engine::fxwse('h', unit, 2, tables::pvinc5, tables::pvinc3.stel, "REGS", kr::pad("Regions", 70), err);
  });
  ASSERT_EQ(err, "");
  fio::close(unit);
  std::string ln;
  EXPECT_EQ(strings_at("sets.har", "REGS", &ln), (std::vector<std::string>{"north", "south", "east"}));
  EXPECT_EQ(kr::rtrim(ln), "Regions");

  unit = open_text("sets.txt");
  krtest::capture([&] {
    engine::fxwse('t', unit, 1, tables::pvinc5, tables::pvinc3.stel, "COMS", kr::pad("Goods", 70), err);
  });
  ASSERT_EQ(err, "");
  const std::string text = close_and_read(unit, "sets.txt");
  EXPECT_TRUE(has(text, "2 strings length 12")) << text;
  // The text form carries the size line and the names, but not the header passed in.
  EXPECT_FALSE(has(text, "COMS")) << text;
  EXPECT_TRUE(has(text, "food")) << text;
  EXPECT_TRUE(has(text, "mfg")) << text;
}

TEST_F(SetOutTest, AllSetsNumberedHeadersAndClashes) {
  tables::pvinc5_t& t = tables::pvinc5;
  t.stelhd(1) = "CM01";
  // REG has no element header; its number 0002 is taken by NONE, so it moves
  // to 0002 + 4 = 0006 (compared without regard to case: "0006" is free).
  t.stelhd(3) = "0002";
  t.stelst(4) = 'k';  // LATE: known only after the simulation
  t.stpostsim(4) = 'y';
  // LATE gets one element by pointing at COM's first name in the element store, so the pass after
  // the simulation has something to write.
  t.ssz(4) = 1;
  t.elad(4) = t.elad(1);
  t.stlb(2) = std::string(80, 'L');
  std::string err;
  int unit = open_har("all.har");
  std::string out = krtest::capture([&] { engine::fxwase('h', unit, true, false, t, tables::pvinc3.stel, err); });
  ASSERT_EQ(err, "");
  fio::close(unit);
  EXPECT_TRUE(has(out, "(Writing all sets with known elements.)")) << out;
  EXPECT_TRUE(has(out, "(Set 'REG')")) << out;
  // The headers come in set order, with REG under its moved number. LATE is absent, being known
  // only after the simulation.
  EXPECT_EQ(headers_of("all.har"), (std::vector<std::string>{"CM01", "0006", "0002"}));
  std::string ln;
  EXPECT_EQ(strings_at("all.har", "0006", &ln), (std::vector<std::string>{"north", "south", "east"}));
  // The long name holds 70 characters: "Set ", the name padded to 12 and a blank make 17, which
  // leaves 53 of the label's 80.
  EXPECT_EQ(ln, "Set REG          " + std::string(53, 'L'));

  // Post-simulation pass 3 writes only the sets known after the simulation.
  unit = open_har("post.har");
  krtest::capture([&] { engine::fxwase('h', unit, false, true, t, tables::pvinc3.stel, err); });
  ASSERT_EQ(err, "");
  fio::close(unit);
  // LATE has a blank header, so its own number, 4, is used.
  EXPECT_EQ(headers_of("post.har"), (std::vector<std::string>{"0004"}));

  // Element headers are compared without regard to case, and a set moves on
  // by the number of sets while its header clashes: COM's "abcd" clashes
  // with NONE's "ABCD" (0005), then with LATE's "0005" (0009); NONE's own
  // "ABCD" clashes with COM's "abcd" (0007).
  t.stelhd(1) = "abcd";
  t.stelhd(3) = "ABCD";
  t.stelhd(4) = "0005";
  unit = open_har("chain.har");
  krtest::capture([&] { engine::fxwase('h', unit, true, false, t, tables::pvinc3.stel, err); });
  ASSERT_EQ(err, "");
  fio::close(unit);
  // REG keeps 0002 this time, because NONE has given that header up for "ABCD".
  EXPECT_EQ(headers_of("chain.har"), (std::vector<std::string>{"0009", "0002", "0007"}));
}

TEST_F(SetOutTest, AllSetsRefusals) {
  std::string err;
  // One of the two pass flags must be true, as they decide which sets are written.
  krtest::capture([&] { engine::fxwase('h', 0, false, false, tables::pvinc5, tables::pvinc3.stel, err); });
  EXPECT_EQ(err, "E-Expect FSTPAS or PostsimPass3 to be true here");
  err.clear();
  krtest::capture([&] { engine::fxwase('t', 0, true, false, tables::pvinc5, tables::pvinc3.stel, err); });
  EXPECT_EQ(err, "E-Unexpected FLFORM");
  // A header number beyond four digits is a failed internal write: set 1
  // moves from 0001 to 5001 and then past 9999.
  err.clear();
  tables::pvinc5_t& t = tables::pvinc5;
  for (auto* v : {&t.stnm, &t.stlb, &t.stelhd}) v->resize(5000, "    ");
  for (auto* v : {&t.stelst, &t.stpostsim}) v->resize(5000, ' ');
  for (auto* v : {&t.ssz, &t.elad}) v->resize(5000, 0);
  // The number of sets is also the step by which a clashing header moves, so 5000 takes set 1 out
  // of four digits in two moves.
  t.NUMST = 5000;
  t.MMNST = 5000;
  t.stelst(1) = 'k';
  t.stpostsim(1) = 'n';
  t.ssz(1) = 0;
  t.elad(1) = 1;
  // Set 1 has a blank header and starts at 0001, which set 2 holds; 1 + 5000 = 5001 is held by set
  // 3; 5001 + 5000 = 10001 needs five digits.
  t.stelhd(2) = "0001";
  t.stelhd(3) = "5001";
  ASSERT_EQ(err, "");
  const int unit = open_har("x.har");
  const std::string out =
      krtest::capture([&] { engine::fxwase('h', unit, true, false, t, tables::pvinc3.stel, err); });
  fio::close(unit);
  EXPECT_EQ(err, "E-Internal write error");
  EXPECT_TRUE(has(out, "ERROR during internal write.")) << out;
}
