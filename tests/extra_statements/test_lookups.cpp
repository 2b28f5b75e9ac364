// Sets, coefficients and variables by name; subset chains.
#include <string>
#include <vector>

#include "extra_statements/lookups.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// Five sets are entered, of which only number 4, PSET, is marked as Postsim. Names are padded to
// 12 characters as the set table holds them. The derived fixture Chains uses the same set numbers
// and the Postsim marks of relations allocated here.
class Lookups : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    std::string err;
    tables::allst('p', 5, err);
    tables::allss('p', 8, err);
    auto& m = tables::pvinc5;
    const char* names[] = {"COM", "REG", "MARG", "PSET", "ENDW"};
    for (int k = 1; k <= 5; ++k) {
      m.stnm(k) = kr::pad(names[k - 1], 12);
      m.stpostsim(k) = 'n';
    }
    m.stpostsim(4) = 'y';
    m.NUMST = 5;
    // Capacity comes first, then the count in use, then the address of the names; the lookup reads
    // the live set table.
    sets = NameTable{5, 5, &m.stnm};
    use({"xset a = b ;"});
    fbsdi.pos = 6;
  }
  NameTable sets;
  kr::Vec1<int> store = kr::Vec1<int>(3, 0);
};

// An unknown name gives set 0 but puts -1 in the store, so the two results differ on failure. A
// Postsim set named in an ordinary statement is reported and clears fbsdl.valid, yet its number 4
// is still returned and stored.
TEST_F(Lookups, SetsByName) {
  struct Case {
    const char* name;
    char postsim;
    int set;
    bool semantic;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"REG", 'n', 2, false, ""},
      {"marg", 'n', 3, false, ""},
      {"PSET", 'y', 4, false, ""},
      {"pset", 'n', 4, true, " This set \"PSET\" is a Postsim one, so is  only allowed in Postsim statements."},
      {"NONE", 'n', 0, true, " Unknown set."},
      {"NONE", 'y', 0, true, " Unknown set."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fbsdl.valid = true;
    std::string err;
    int set = -5;
    const std::string out =
        krtest::capture([&] { fbsmst(c.name, ctx, sets, 1, 2, store, c.postsim, set, err); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(set, c.set);
    EXPECT_EQ(store(2), c.set == 0 ? -1 : c.set);
    EXPECT_EQ(fbsdl.valid, !c.semantic);
    if (c.semantic) {
      EXPECT_TRUE(krtest::has(out, "Semantic error in Command file statement number 1")) << out;
      EXPECT_TRUE(krtest::has(out, "\n" + std::string(" ") + c.message + "\n")) << out;
    } else {
      EXPECT_EQ(out, "");
    }
  }
  std::string err;
  int set = 0;
  // A Postsim flag other than 'y' or 'n' is a mistake of the calling code, so it comes back in
  // err.
  krtest::capture([&] { fbsmst("REG", ctx, sets, 0, 1, store, 'x', set, err); });
  EXPECT_EQ(err, "E-Unexpected value of CurrentPostsim:x");
  // A count beyond the table's capacity is passed on.
  err.clear();
  NameTable bad{5, 6, sets.names};
  krtest::capture([&] { fbsmst("REG", ctx, bad, 0, 1, store, 'n', set, err); });
  EXPECT_EQ(err.substr(0, 1), "E");
}

// "Welfare" is in both tables, as coefficient 2 and variable 2, and the coefficient wins. Its flag
// comes from cspostsim(2), while a variable has a blank flag. A name found in neither table prints
// nothing and sets no error, so the caller must test found.
TEST_F(Lookups, CoefficientsBeforeVariables) {
  std::string err;
  tables::pvinc1.cspostsim = kr::Vec1<char>(2, 'n');
  tables::pvinc1.cspostsim(2) = 'y';
  kr::Vec1<std::string> cs(2, ""), vc(3, "");
  cs(1) = "VFA";
  cs(2) = "WELFARE";
  vc(1) = "p";
  vc(2) = "welfare";
  vc(3) = "qo";
  const NameTable coefs{2, 2, &cs}, vars{3, 3, &vc};
  struct Case {
    const char* name;
    int found;
    char kind;
    int number;
    char flag;
  };
  for (const auto& c : std::vector<Case>{{"vfa", 1, 'c', 1, 'n'},
                                         {"Welfare", 1, 'c', 2, 'y'},
                                         {"QO", 1, 'v', 3, ' '},
                                         {"none", 0, ' ', 0, ' '}}) {
    SCOPED_TRACE(c.name);
    int found = -1, number = -1;
    char kind = '?', flag = '?';
    const std::string out = krtest::capture([&] { fbsmcv(c.name, found, kind, number, coefs, vars, flag, err); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(flag, c.flag);
  }
  EXPECT_EQ(err, "");
}

// Zero is what a failed lookup returns, so these functions must take it, and negative numbers too,
// without reading outside the tables. The answer is then 'n'.
TEST_F(Lookups, FlagsOfNumbersOutsideTheTables) {
  char f = '?';
  for (int k : {0, -3}) {
    fbsstp(k, f);
    EXPECT_EQ(f, 'n');
    fbsssp(k, f);
    EXPECT_EQ(f, 'n');
    fbscsp(k, f);
    EXPECT_EQ(f, 'n');
  }
  fbsstp(4, f);
  EXPECT_EQ(f, 'y');
}

// Relation r says that set lt(r) is a subset of set bg(r). The tests expect relation numbers, not
// set numbers, in the path.
class Chains : public Lookups {
 protected:
  // Relations "small big" in order, with an optional Postsim mark "*".
  void relations(const std::vector<std::string>& rels) {
    auto& m = tables::pvinc5;
    nrel = int(rels.size());
    lt = kr::Vec1<int>(rels.size(), 0);
    bg = kr::Vec1<int>(rels.size(), 0);
    for (int r = 1; r <= nrel; ++r) {
      const std::string& s = rels[std::size_t(r - 1)];
      // Set numbers are single digits at fixed places: "1 2*" gives small set 1, big set 2 and the
      // Postsim mark at index 3.
      lt(r) = s[0] - '0';
      bg(r) = s[2] - '0';
      m.sspostsim(r) = s.size() > 3 && s[3] == '*' ? 'y' : 'n';
    }
  }
  int nrel = 0;
  kr::Vec1<int> lt, bg;
};

// The search goes deep first, in the order of the relations. With "1 4", "1 2", "4 5", "2 3", "5
// 3" it goes 1 to 4 to 5 to 3 and answers 1, 3, 5, though relations 2 and 4 would be shorter.
// After a dead end its relations leave the path: 1 to 2 to 5 fails, so the answer is 2, 3. A set
// is a subset of itself with an empty path.
TEST_F(Chains, SubsetAnswersAndTheirPaths) {
  struct Case {
    std::vector<std::string> rels;
    int a, b, skip;
    int is;
    std::vector<int> path;
  };
  const std::vector<Case> cases = {
      {{}, 3, 3, 1, 1, {}},
      {{"1 2"}, 2, 2, 1, 1, {}},
      {{}, 1, 2, 1, 0, {}},
      {{"1 2", "2 3"}, 1, 3, 1, 1, {1, 2}},
      {{"1 2", "2 1", "2 3"}, 1, 3, 1, 1, {1, 3}},  // a cycle is never followed round
      {{"1 2", "2 1"}, 1, 3, 1, 0, {}},
      {{"1 2", "2 1", "2 2"}, 2, 3, 1, 0, {}},      // a relation of a set with itself
      {{"1 4", "1 2", "4 5", "2 3", "5 3"}, 1, 3, 1, 1, {1, 3, 5}},  // longer chains before siblings
      {{"1 2", "1 4", "4 3", "2 5"}, 1, 3, 1, 1, {2, 3}},            // after backtracking
      {{"1 2*", "2 3"}, 1, 3, 1, 0, {}},  // Postsim relation ignored in an ordinary statement
      {{"1 2*", "2 3"}, 1, 3, 0, 1, {1, 2}},
      {{"3 1", "2 1"}, 1, 2, 1, 0, {}},   // relations only lead from a subset to its set
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rels) + " " + std::to_string(c.a) + " in " + std::to_string(c.b));
    relations(c.rels);
    kr::Vec1<int> path(12, 0);
    int is = -1, depth = -1;
    std::string err;
    // The argument 2 before path is an offset: the first relation goes to path(3), which is why
    // the results are read from 2 + k.
    fbsmis(c.a, c.b, c.skip, nrel, lt, bg, is, depth, 12, "PATH", 2, path, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(is, c.is);
    EXPECT_EQ(depth, int(c.path.size()));
    std::vector<int> got;
    for (int k = 1; k <= depth; ++k) got.push_back(path(2 + k));
    EXPECT_EQ(got, c.path);
  }
}

// Going from set 1 to set 5 takes all four relations, but the room given is 3. The text passed
// with the room is repeated in the message, so it should tell the reader which array is too small.
TEST_F(Chains, APathLongerThanItsRoomIsRefused) {
  relations({"1 2", "2 3", "3 4", "4 5"});
  kr::Vec1<int> path(3, 0);
  int is = 0, depth = 0;
  std::string err;
  const std::string out =
      krtest::capture([&] { fbsmis(1, 5, 1, nrel, lt, bg, is, depth, 3, "DSSDEC declared locally", 0, path, err); });
  EXPECT_EQ(err, "E-Parameter value problem");
  EXPECT_TRUE(krtest::has(out, "(Parameter problem with 'DSSDEC declared locally'.)")) << out;
  EXPECT_TRUE(krtest::has(out, "(Current value is 3 but should be at least 4.)")) << out;
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: FBSMIS)")) << out;
}

}  // namespace
