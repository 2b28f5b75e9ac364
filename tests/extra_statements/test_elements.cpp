// Element arguments: elements of fixed sets, and singleton sets with their
// subset relations for sets whose elements are known only at run time.
#include <string>
#include <vector>

#include "extra_statements/elements.h"
#include "extra_statements/scratch.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// Each test starts from the same five sets, and their numbers follow the order of the add_set
// calls: COM is 1, RD 2, RD2 3, TIME 4 and UND 5. The tests pass these numbers as reqset, so a set
// added earlier in SetUp would shift them all. The elements of COM take places 1 to 3 of the
// element store.
class Elements : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    std::string err;
    make_tables(12, 10);
    add_set("COM", 'f', {"agric", "mfg", "svces"});
    add_set("RD", 'r', {});
    add_set("RD2", 'r', {});
    add_set("TIME", 'i', {});
    add_set("UND", 'u', {});
    use({"xwrite ;"});
    fbsdi.pos = 2;
  }
  // Both numbers start at -1 because 0 is a real answer (refused); a call that never sets them
  // therefore shows up.
  struct Result {
    int element = -1, set = -1;
    std::string out, err;
  };
  Result arg(const std::string& name, int reqset, char postsim = 'n') {
    Result r;
    r.out = krtest::capture([&] { fbscen(name, reqset, r.element, r.set, postsim, ctx, r.err); });
    return r;
  }
};

// A refused argument gives element 0 and set 0, prints its message and clears fbsdl.valid, while
// err stays empty because it is kept for failures of the program itself. Names match without
// regard to case: "MFG" finds "mfg", the second element of COM. The last name has 13 characters,
// one over the limit.
TEST_F(Elements, ElementsOfFixedAndRefusingSets) {
  struct Case {
    const char* name;
    int reqset, element, set;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"MFG", 1, 2, 1, ""},
      {"svces", 1, 3, 1, ""},
      {"food", 1, 0, 0, " Expected an element of the set 'COM'."},
      {"1990", 4, 0, 0, " Intertemporal elements of intertemporal sets are not\n   allowed as arguments."},
      {"x", 5, 0, 0, " No elements of the set 'UND' have been declared."},
      {"abcdefghijklm", 2, 0, 0, " Set element names are restricted to 12 characters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused case leaves the flag false, so it must be raised again before the next one.
    fbsdl.valid = true;
    const Result r = arg(c.name, c.reqset);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.element, c.element);
    EXPECT_EQ(r.set, c.set);
    EXPECT_EQ(fbsdl.valid, c.message.empty());
    if (!c.message.empty()) {
      EXPECT_TRUE(krtest::has(r.out, "\n " + c.message)) << r.out;
    }
  }
  EXPECT_EQ(tables::pvinc5.NUMST, 5);  // nothing added
}

TEST_F(Elements, SingletonSetsAreMadeOnceAndReused) {
  auto& m = tables::pvinc5;
  Result r = arg("Agric", 2);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.set, 6);
  EXPECT_EQ(r.element, 1);
  EXPECT_EQ(m.stnm(6), "S@Agric     ");
  EXPECT_EQ(m.stlb(6), kr::pad("Set S@Agric     for element Agric", 80));
  EXPECT_EQ(m.stelst(6), 'f');
  EXPECT_EQ(m.szub(6), 1);
  // Places 1 to 3 hold agric, mfg and svces, so the new element goes to place 4.
  EXPECT_EQ(m.elad(6), 4);
  EXPECT_EQ(tables::pvinc3.stel(4), "Agric       ");
  EXPECT_EQ(m.NUMSS, 1);
  EXPECT_EQ(m.ssltsn(1), 6);
  EXPECT_EQ(m.ssbgsn(1), 2);
  EXPECT_EQ(m.NUMIG, 2);
  EXPECT_EQ(m.igtp(1), "st");
  EXPECT_EQ(m.igtp(2), "ss");
  // The same element of the same set: nothing new.
  r = arg("agric", 2);
  EXPECT_EQ(r.set, 6);
  EXPECT_EQ(m.NUMST, 6);
  EXPECT_EQ(m.NUMSS, 1);
  // Of another run-time set: the singleton set is reused, one relation added.
  r = arg("agric", 3);
  EXPECT_EQ(r.set, 6);
  EXPECT_EQ(m.NUMST, 6);
  EXPECT_EQ(m.NUMSS, 2);
  EXPECT_EQ(m.ssbgsn(2), 3);
  EXPECT_EQ(m.igtp(3), "ss");
  EXPECT_EQ(tables::pvinc3.TPSTEL, 4);
}

// "S@verylongname" cut to 12 characters is "S@verylongna", which is taken. The name is then cut to
// six characters and numbered; "S@very1" is taken too, which leaves 2.
TEST_F(Elements, ClashingNamesGetANumber) {
  add_set("S@verylongna", 'r', {});
  add_set("S@very1", 'r', {});
  const Result r = arg("verylongname", 2);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(tables::pvinc5.stnm(r.set), "S@very2     ");
}

TEST_F(Elements, PostsimSingletonsAreNotReusedInOrdinaryStatements) {
  Result r = arg("x1", 2, 'y');
  EXPECT_EQ(r.set, 6);
  EXPECT_EQ(tables::pvinc5.stpostsim(6), 'y');
  r = arg("x1", 2, 'n');
  EXPECT_EQ(r.set, 7);
  EXPECT_EQ(tables::pvinc5.stnm(7), "S@x1  1     ");  // the number ends the seventh character
}

TEST_F(Elements, FullTablesAreRefused) {
  // Capacity is lowered to the three elements already stored, so one more cannot fit.
  tables::pvinc3.MMEL = 3;
  Result r = arg("new", 2);
  EXPECT_EQ(r.err, "E-Parameter value problem");
  EXPECT_TRUE(krtest::has(r.out, "(Parameter problem with 'MMSTEL'.)")) << r.out;
  EXPECT_EQ(tables::pvinc5.NUMST, 5);
}

TEST_F(Elements, ElementsOnTheElementFile) {
  krtest::TempDir dir;
  std::string err;
  const int unit = direct_file("elements.tmp", 12);
  // Record k holds element k, so the next new element belongs in record 4.
  for (int k = 1; k <= 3; ++k) fbptrc(unit, k, tables::pvinc3.stel(k), err);
  units1.elfun = unit;
  Result r = arg("SVCES", 1);
  EXPECT_EQ(r.element, 3);
  r = arg("z9", 2);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.set, 6);
  std::string rec(12, ' ');
  fbgtrc(unit, 4, rec, err);
  EXPECT_EQ(rec, "z9          ");
  EXPECT_EQ(err, "");
}

}  // namespace
