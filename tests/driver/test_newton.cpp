// The Newton choice before each pass and the subtotal columns on the ENSUN
// and PNSUN work files.
#include <string>
#include <vector>

#include "../services/input_support.h"
#include "command_file/optstmts.h"
#include "driver/newton.h"
#include "header_array/ha_vec1.h"
#include "kr_test.h"
#include "services/fio.h"

namespace {

// The reference arguments that fxnewt writes are kept here and shared by the calls within a test.
// Their starting values, -1 and '?', differ from every result the tests expect, so an output that
// the routine leaves unwritten fails the comparison.
class NewtonTest : public krtest::RunTest {
 protected:
  std::string err;
  int made = -1, count = -1;
  char letter = '?';
  // A pass of cycle 1 of a Newton simulation with equations.
  driver::NewtonPass pass(int kstepa) const {
    driver::NewtonPass p;
    p.has_equations = 1;
    p.newton = 1;
    p.simulation = 1;
    // The method name is padded with a blank to six characters, as "gragg " is in the tests.
    // Fields not set here, such as prelim and extrnd, keep the defaults of the struct; a test
    // changes them on the returned copy.
    p.method = "euler ";
    p.kstepa = kstepa;
    p.kmstsl = 1;
    p.nmstsl = 1;
    return p;
  }
};

TEST_F(NewtonTest, NewtonNeedsTheEulerMethod) {
  // The refusal is expected in the preliminary pass too, although with Euler's method that pass
  // simply gets the usual shocks. So the method has to be examined before the pass is.
  for (int prelim : {0, 1}) {
    auto p = pass(1);
    p.prelim = prelim;
    p.method = "gragg ";
    int npass = 4;
    // The first round leaves its message in err; without the clearing, the second could pass on
    // that old text.
    err.clear();
    const std::string out = krtest::capture([&] { driver::fxnewt(p, made, letter, count, npass, err); });
    EXPECT_EQ(err, "E - Newton solution needs Euler method");
    EXPECT_TRUE(krtest::has(out, " For Newton solution, you must select Newton's  method or Euler's method."));
    EXPECT_TRUE(krtest::has(out, "  See KRD-3 section 7.5 for details."));
    EXPECT_EQ(npass, 4);
  }
}

TEST_F(NewtonTest, UsualShocksOrNoChoice) {
  struct Case {
    const char* what;
    void (*set)(driver::NewtonPass&);
    int made;
    char letter;
  };
  // Each case spoils one condition of an otherwise complete Newton pass. The results come in two
  // pairs: made 1 with 'u', or made 0 with 'n'. The "no Newton" case also takes the Gragg method,
  // to show that Euler's is demanded only when Newton is on.
  const Case cases[] = {
      {"preliminary pass", [](driver::NewtonPass& p) { p.prelim = 1; }, 1, 'u'},
      {"no Newton", [](driver::NewtonPass& p) { p.newton = 0; p.method = "gragg "; }, 1, 'u'},
      {"no simulation", [](driver::NewtonPass& p) { p.simulation = 0; }, 1, 'u'},
      {"extrapolation", [](driver::NewtonPass& p) { p.extrnd = 1; }, 0, 'n'},
      {"cycle after the solutions", [](driver::NewtonPass& p) { p.kmstsl = 2; }, 0, 'n'},
      {"no equations", [](driver::NewtonPass& p) { p.has_equations = 0; }, 0, 'n'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = pass(1);
    c.set(p);
    int npass = 3;
    driver::fxnewt(p, made, letter, count, npass, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(letter, c.letter);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(npass, 3);
  }
}

// Without the dialogue: words 1 and 2 of the Newton settings 1 and 2. Each
// step adds its passes once; its correction passes add none, so the cycle
// ends.
TEST_F(NewtonTest, StepsAddTheirCorrectionPassesOnce) {
  command_file::newti.w[1] = 1;
  command_file::newti.w[2] = 2;
  command_file::newtc.c = 'u';
  int npass = 2, passes = 0;
  std::vector<int> counts;
  // The bound npass is raised by fxnewt inside the loop: 2 + 1 = 3 at pass 1, then 3 + 3 = 6 at
  // pass 3. The limit of 100 passes ends the test if correction passes ever added passes of their
  // own.
  for (int k = 1; k <= npass && passes < 100; ++k, ++passes) {
    driver::fxnewt(pass(k), made, letter, count, npass, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(letter, 'u');
    counts.push_back(count);
  }
  // Step 1 adds 1 (pass 2 its correction); step at pass 3 = NPASS adds 3.
  EXPECT_EQ(counts, (std::vector<int>{1, 0, 3, 0, 0, 0}));
  EXPECT_EQ(npass, 6);
  // The step's own pass met again adds nothing.
  driver::fxnewt(pass(6), made, letter, count, npass, err);
  EXPECT_EQ(npass, 6);
}

// At the terminal (answers from a Stored-input file): the letter, then the
// count, a negative one counting as 0; a correction pass asks no count.
TEST_F(NewtonTest, TheUserChoosesTheLetterAndCount) {
  krtest::TempDir dir;
  command_file::newtl.w[1] = 1;
  services::krsrec(0);
  // The three calls share these answers in order: pass 1 takes "c" and "-3", pass 2 takes "u" and
  // "2", pass 3 takes only "c".
  inputtest::use_stored_input("c\n-3\nu\n2\nc\n");
  int npass = 2;
  std::string out = krtest::capture([&] { driver::fxnewt(pass(1), made, letter, count, npass, err); });
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(krtest::has(out, "    give the usual shocks                        [u] or"));
  EXPECT_TRUE(krtest::has(out, " How many (if any) subsequent Newton corrections do you want?"));
  EXPECT_EQ(letter, 'c');
  EXPECT_EQ(count, 0);
  EXPECT_EQ(npass, 2);
  // Pass 1 ended with no corrections, so pass 2 is a new step and is asked for a count again; its
  // 2 corrections raise npass from 2 to 4.
  out = krtest::capture([&] { driver::fxnewt(pass(2), made, letter, count, npass, err); });
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(letter, 'u');
  EXPECT_EQ(count, 2);
  EXPECT_EQ(npass, 4);
  out = krtest::capture([&] { driver::fxnewt(pass(3), made, letter, count, npass, err); });
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(letter, 'c');
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(krtest::has(out, "How many"));
  EXPECT_EQ(npass, 4);
}

// ENSUN and PNSUN on units 62 and 63.
class SubtotalColumnsTest : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  std::string err;
  // Filled with -1, a value no test expects in a column, so that leftovers of this array cannot
  // pass for zeros or copied values.
  kr::Vec1<float> pnd{3, -1.0f};
  void open(int unit, const std::string& name, const char* status) {
    // Closing first lets one test open a second file on the same unit.
    services::fio::close(unit);
    services::fio::OpenSpec s;
    s.name = dir.file(name);
    s.form = services::fio::Form::unformatted;
    s.status = status;
    ASSERT_EQ(services::fio::open(unit, s), 0);
  }
  // ENSUN columns: subtotal numbers as given, values j*10 + i.
  void ensun(const std::vector<int>& numbers, int ncomp) {
    open(62, "x.en0", "replace");
    // Each column is a header record, four characters and the subtotal number, followed by its
    // values: subtotal 1 with two components gives 11 and 12, subtotal 0 gives 1 and 2. The unit
    // is not rewound afterwards, so positioning it is left to fxceps.
    for (int j : numbers) {
      services::fio::RecWriter w;
      w.text("ABCD", 4);
      w.i32(j);
      services::fio::write_record(62, w.b);
      std::vector<float> v;
      for (int i = 1; i <= ncomp; ++i) v.push_back(float(j * 10 + i));
      header_array::wr1r1b(62, v, 1, ncomp, 8000, "    ", err);
    }
  }
  // The PNSUN columns: (subtotal, tag, values).
  struct Col {
    // The tag is one less than the subinterval number passed as the last number to fxceps:
    // subinterval 2 gives 1, subinterval 3 gives 2.
    int subtotal, tag;
    std::vector<float> values;
  };
  std::vector<Col> pnsun(int ncols) {
    services::fio::rewind(63);
    std::vector<Col> out;
    for (int c = 0; c < ncols; ++c) {
      std::vector<unsigned char> rec;
      EXPECT_EQ(services::fio::read_record(63, rec), 0);
      services::fio::RecReader r(rec);
      EXPECT_EQ(r.text(4), "    ");
      Col col;
      col.subtotal = r.i32();
      col.tag = r.i32();
      kr::Vec1<float> v(10, 0.0f);
      int total = 0;
      header_array::r1r1bd(63, std::span<float>(v.data(), 10), "X", 1, total, "    ", err);
      // The buffer has room for ten values; only the total reported by the read is kept, so a
      // column of the wrong length shows in the comparison.
      col.values.assign(v.data(), v.data() + total);
      out.push_back(col);
    }
    return out;
  }
};

TEST_F(SubtotalColumnsTest, FirstSubintervalWritesZeroColumns) {
  ensun({2, 1, 0}, 3);  // not read
  open(63, "x.pn0", "replace");
  driver::fxceps(3, pnd, 62, 63, 1, 1, 3, 2, 0, 0, 1, err);
  ASSERT_EQ(err, "");
  const auto cols = pnsun(3);
  // Subtotals come in ascending order with column 0 last, whatever the order on ENSUN, here 2, 1,
  // 0.
  EXPECT_EQ(cols[0].subtotal, 1);
  EXPECT_EQ(cols[1].subtotal, 2);
  EXPECT_EQ(cols[2].subtotal, 0);
  for (const auto& c : cols) {
    EXPECT_EQ(c.tag, 0);
    EXPECT_EQ(c.values, (std::vector<float>{0, 0, 0}));
  }
}

TEST_F(SubtotalColumnsTest, LaterSubintervalCopiesTaggedColumns) {
  ensun({1, 0}, 2);
  open(63, "x.pn0", "replace");
  driver::fxceps(3, pnd, 62, 63, 1, 1, 2, 1, 0, 0, 2, err);
  ASSERT_EQ(err, "");
  const auto cols = pnsun(2);
  EXPECT_EQ(cols[0].subtotal, 1);
  EXPECT_EQ(cols[0].tag, 1);
  EXPECT_EQ(cols[0].values, (std::vector<float>{11, 12}));
  EXPECT_EQ(cols[1].subtotal, 0);
  EXPECT_EQ(cols[1].values, (std::vector<float>{1, 2}));
  // With automatic accuracy nothing is copied.
  ensun({1, 0}, 2);
  open(63, "y.pn0", "replace");
  driver::fxceps(3, pnd, 62, 63, 1, 1, 2, 1, 1, 0, 2, err);
  EXPECT_EQ(err, "");
  std::vector<unsigned char> rec;
  services::fio::rewind(63);
  // The new file holds no record at all, so the first read meets its end.
  EXPECT_EQ(services::fio::read_record(63, rec), -1);
}

TEST_F(SubtotalColumnsTest, NoSubtotalsAndFaultyColumns) {
  // NSUBTO = 0: the single column numbered 0.
  ensun({0}, 2);
  open(63, "x.pn0", "replace");
  driver::fxceps(3, pnd, 62, 63, 1, 1, 2, 0, 0, 0, 3, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(pnsun(1)[0].tag, 2);
  // Columns out of order, or of another length.
  ensun({2, 1, 0}, 2);
  // With two subtotals the first column must be number 1, but ENSUN starts with 2.
  std::string out = krtest::capture([&] { driver::fxceps(3, pnd, 62, 63, 1, 1, 2, 2, 0, 0, 2, err); });
  EXPECT_EQ(err, "E-Unexepcted SubtNoRead (ENSUN)");
  EXPECT_TRUE(krtest::has(out, "A fatal error has occurred"));
  err.clear();
  ensun({1, 0}, 3);
  // The columns hold three values where the call announces two.
  krtest::capture([&] { driver::fxceps(3, pnd, 62, 63, 1, 1, 2, 1, 0, 0, 2, err); });
  EXPECT_EQ(err, "E-Expect FBCOL values on ENSUN");
  err.clear();
  // Only the sixth argument changes, from 1 to 0. ENSUN still has its columns of the wrong length,
  // yet the message is about the units, so that test comes before any column is read.
  krtest::capture([&] { driver::fxceps(3, pnd, 62, 63, 1, 0, 2, 1, 0, 0, 2, err); });
  EXPECT_EQ(err, "E - ENSUN,PNSUN not open");
}

}  // namespace
