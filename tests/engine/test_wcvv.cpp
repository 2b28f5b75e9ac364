// The writer of one coefficient or variable to each destination.
#include <gtest/gtest.h>

#include "engine/wcvv.h"
#include "engine_fixture.h"
#include "header_array/ha_find.h"
#include "services/fio.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"

using enginetest::EngineTest;
namespace fio = services::fio;

namespace {

// Sets COM (a, b, c) and REG (x, y); coefficient 1 the real VAL(COM,REG),
// coefficient 2 the integer NUM(COM,COM,REG), coefficient 3 the integer
// CNT(COM), coefficient 4 the real scalar TOT; variable 1 p(REG), condensed.
class WriterTest : public EngineTest {
 protected:
  // Allocation comes before filling: the all... calls size the tables for 4 coefficients with 6
  // index entries and 1 variable with 1 entry, and a failure stops the setup before an entry is
  // stored.
  void SetUp() override {
    EngineTest::SetUp();
    make_sets({{"COM", 3, 'n', {"a", "b", "c"}, true}, {"REG", 2, 'n', {"x", "y"}, true}});
    std::string err;
    tables::allcs(4, err);
    tables::allcss(6, err);
    tables::allvc(1, err);
    tables::allvcs(1, err);
    tables::allsmr(4, err);
    ASSERT_EQ(err, "");
    tables::pvinc1_t& t = tables::pvinc1;
    t.NUMCS = 4;
    t.NUMVC = 1;
    // The index sets of the coefficients stand one after another in csstn: positions 1-2 are COM,
    // REG for VAL, 3-5 are COM, COM, REG for NUM, and 6 is COM for CNT. In the list cs, first
    // gives the start of a run and nind its length, so both lists must change together.
    const int sets[] = {1, 2, 1, 1, 2, 1};
    for (int k = 1; k <= 6; ++k) t.csstn(k) = sets[k - 1];
    struct C {
      const char* name;
      char type;
      int nind, first;
    };
    const C cs[] = {{"VAL", 'r', 2, 1}, {"NUM", 'i', 3, 3}, {"CNT", 'i', 1, 6}, {"TOT", 'r', 0, 1}};
    for (int k = 1; k <= 4; ++k) {
      t.csnam(k) = kr::pad(cs[k - 1].name, 12);
      t.cstp(k) = cs[k - 1].type;
      t.csnind(k) = cs[k - 1].nind;
      t.csstnp(k) = cs[k - 1].first;
      t.cspostsim(k) = 'n';
    }
    t.vcnam(1) = kr::pad("p", 15);
    t.vclb(1) = kr::pad("price of output", 80);
    t.vcnind(1) = 1;
    t.vcstnp(1) = 1;
    t.vcstn(1) = 2;
    t.vcstat(1) = 'c';
    // The values of p start at position 2 of simres, with one for each of the two elements of REG,
    // hence the entries at 2 and 3.
    t.vcwkst(1) = 2;
    tables::simres0.simres(2) = 1.5f;
    tables::simres0.simres(3) = -2.5f;
    // These maps are keyed by coefficient number and hold one value per cell: 3 x 2 = 6 for VAL, 3
    // x 3 x 2 = 18 for NUM.
    enginetest::real_coefs[1] = {1, 2, 3, 4, 5, 6};
    enginetest::int_coefs[2] = std::vector<int>(18, 7);
    enginetest::int_coefs[3] = {10, 20, 30};
    enginetest::real_coefs[4] = {42.0f};
    // Display pages and text heads are recorded so that a test can inspect the call itself.
    // Neither lambda sets the error text, and the lists keep growing over several writes in one
    // test.
    pages_.display = [this](const engine::DisplayCall& c, std::string&) { displays_.push_back(c); };
    pages_.text_head = [this](const engine::TextHeadCall& c, std::string&) { heads_.push_back(c); };
  }

  // Writes to a new file of the given form on unit 80; the error text.
  std::string write(std::string_view kind, int number, std::string_view dest, std::string_view lname = "",
                    bool head = false, bool ints_as_reals = false) {
    fio::close(80);
    fio::OpenSpec s;
    // Destinations other than har, such as ter, dsp or an invalid one, also get a formatted
    // out.txt, so there is a file to examine even when nothing should reach it.
    s.name = dir_.file(dest == "har" ? "out.har" : "out.txt");
    s.form = dest == "har" ? fio::Form::unformatted : fio::Form::formatted;
    // Replacing the file drops the output of an earlier call, so an empty file_ means that this
    // call wrote nothing.
    s.status = "replace";
    EXPECT_EQ(fio::open(80, s), 0);
    std::string err;
    output_ = krtest::capture(
        [&] { engine::fxwcvv("fx", kind, number, dest, 80, "HEAD", lname, head, ints_as_reals, pages_, err); });
    fio::close(80);
    file_ = krtest::read_file(s.name);
    return err;
  }

  engine::PageWriters pages_;
  std::vector<engine::DisplayCall> displays_;
  std::vector<engine::TextHeadCall> heads_;
  std::string file_;
};

}  // namespace

TEST_F(WriterTest, HeaderArrayLongNames) {
  struct Case {
    const char* kind;
    int number;
    const char* given;
    std::string expected;
  };
  // Expected names include their padding, so the whole field of 70 characters is checked. With no
  // name given, one is built from the tables; a name that starts with %none% gives blanks.
  const std::vector<Case> cases = {
      {"cs", 1, "", kr::pad("VAL", 70)},
      {"cs", 1, "%none% anything", std::string(70, ' ')},
      {"cs", 1, "Values by commodity", kr::pad("Values by commodity", 70)},
      {"vc", 1, "", kr::pad("p #price of output#", 70)},
      {"cs", 3, "", kr::pad("CNT", 70)},  // an integer vector
  };
  // Without pass 2 the variable case would be refused, as the last case of
  // RefusalsLeaveTheFileUntouched shows.
  tables::fxpostsim1.pass2 = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    ASSERT_EQ(write(c.kind, c.number, "har", c.given), "");
    EXPECT_TRUE(has(file_, "HEAD"));
    EXPECT_TRUE(has(file_, c.expected)) << file_;
  }
}

TEST_F(WriterTest, VariableLongNameClosesAfterTheLabel) {
  EXPECT_EQ(engine::variable_long_name("p", std::string(80, ' ')), kr::pad("p ##", 70));
  // The label is cut to fit: "x #" takes 3 characters and the closing # takes 1, which leaves room
  // for 66 of the 80 letters.
  const std::string full = engine::variable_long_name("x", std::string(80, 'L'));
  EXPECT_EQ(full.size(), 70u);
  EXPECT_EQ(full.substr(0, 3), "x #");
  EXPECT_EQ(full.back(), '#');
}

TEST_F(WriterTest, RealCoefficientOnATextFileWithCommentLines) {
  ASSERT_EQ(write("cs", 1, "txt", "", true), "") << output_;
  ASSERT_EQ(heads_.size(), 1u);
  EXPECT_EQ(heads_[0].nind, 2);
  EXPECT_EQ(heads_[0].counts[0], 3);
  EXPECT_EQ(heads_[0].counts[1], 2);
  EXPECT_TRUE(has(file_, " 3 2  real row_order;")) << file_;
  EXPECT_TRUE(has(file_, "The matrix VAL(%1,%2) with %1 in COM and %2 in REG.")) << file_;
  // The first index runs fastest in the stored values 1 to 6, so row c of the 3 by 2 matrix holds
  // the third and the sixth.
  EXPECT_TRUE(has(file_, "   3.0000000       6.0000000     !%1=c")) << file_;
}

TEST_F(WriterTest, TerminalAndDisplay) {
  ASSERT_EQ(write("cs", 3, "ter"), "");
  EXPECT_TRUE(has(output_, "30")) << output_;
  ASSERT_EQ(write("cs", 4, "dsp"), "");
  ASSERT_EQ(displays_.size(), 1u);
  EXPECT_EQ(displays_[0].type, 'r');
  EXPECT_EQ(displays_[0].nind, 0);
  // A scalar has no indices, so its seven extents stay at 1 and a single value is passed.
  EXPECT_EQ(displays_[0].extents, (std::array<int, 7>{1, 1, 1, 1, 1, 1, 1}));
  ASSERT_EQ(displays_[0].reals.size(), 1u);
  EXPECT_EQ(displays_[0].reals[0], 42.0f);
}

TEST_F(WriterTest, IntegerOverThreeSetsOnlyToTheDisplayFileOrAsReals) {
  EXPECT_EQ(write("cs", 2, "txt"), "E-Unable to write in FXWCVV");
  EXPECT_TRUE(has(output_, "upto 2 dimensions - this coefficient has 3")) << output_;
  EXPECT_TRUE(has(output_, "Unable to write coefficient \"NUM\". CSNO=2 in FXWCVV")) << output_;
  EXPECT_TRUE(file_.empty());

  ASSERT_EQ(write("cs", 2, "dsp"), "");
  // A count of 1 also shows that the refused text write above did not reach the display writer.
  ASSERT_EQ(displays_.size(), 1u);
  EXPECT_EQ(displays_[0].type, 'i');
  EXPECT_EQ(displays_[0].nind, 3);
  EXPECT_EQ(displays_[0].ints.size(), 18u);

  // With ints_as_reals set the same coefficient is accepted, and the size line calls it real.
  ASSERT_EQ(write("cs", 2, "txt", "", false, true), "");
  EXPECT_TRUE(has(file_, " 3 3 2  real row_order;")) << file_;
}

TEST_F(WriterTest, RefusalsLeaveTheFileUntouched) {
  struct Case {
    const char* kind;
    int number;
    const char* dest;
    const char* err;
    const char* says;
  };
  // The tables hold one variable and four coefficients, so 2 and 5 are the first numbers past the
  // end and 0 lies below the start. The last case has a valid number but runs without pass2.
  const std::vector<Case> cases = {
      {"vc", 2, "har", "E - vcno out of range", ""},
      {"vc", 0, "har", "E - vcno out of range", ""},
      {"cs", 5, "har", "E - csno out of range", ""},
      {"xx", 1, "har", "E - bad csvctp (cs/vc)", ""},
      {"cs", 1, "xyz", "E-Invalid WriteTo value:xyz", "   (E-Invalid WriteTo value:xyz)"},
      {"vc", 1, "har", "E-Unable to write in FXWCVV", "Can only write variables in Postsim pass2 or 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(write(c.kind, c.number, c.dest), c.err);
    EXPECT_TRUE(file_.empty());
    EXPECT_TRUE(has(output_, c.says)) << output_;
  }
}
