// xsubset statements: relations by elements and by numbers, the checks that
// the relation can hold, and their refusals.
#include <string>
#include <vector>

#include "extra_statements/scratch.h"
#include "extra_statements/subsetstmt.h"
#include "services/errors.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// Runs xsubset statements through fbsss and looks at the relation each leaves in tables::pvinc5,
// or at the errors when it is refused. SetUp builds ten sets that differ in type, elements and
// Postsim status, and three files of which one can supply element numbers. check() returns the
// counts and texts of the report together with eot, the relation found and the error text. The
// relation table is shared state, so the loops empty it before each row.
class SubsetStatements : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    make_tables(12, 60);
    add_set("COM", 'f', {"food", "mnfcs", "svces"});    // 1
    // Differs from COM only in case, so accepting it as a subset shows that element names are
    // matched without regard to case.
    add_set("TRAD", 'f', {"Food", "MNFCS"});            // 2
    add_set("BAD", 'f', {"food", "oil"});               // 3
    add_set("LATER", 'u', {});                          // 4
    add_set("READS", 'r', {});                          // 5
    add_set("YEARS", 'f', {"y0", "y1", "y2", "y3"});    // 6
    // All three names are in YEARS, but y2 is skipped, which is enough to refuse an intertemporal
    // subset.
    add_set("GAPPY", 'f', {"y0", "y1", "y3"});          // 7
    add_set("ALLT", 'i', {});                           // 8
    add_set("SOMET", 'i', {});                          // 9
    add_set("POST", 'f', {"food"});                     // 10
    auto& t = tables::pvinc5;
    for (int s : {6, 7, 8, 9}) t.sttp(s) = 'i';
    t.stpostsim(10) = 'y';
    // ALLT and SOMET have no named elements, only the stem t and integer end points, 0 to 10 and 1
    // to 5. SOMET therefore fits within ALLT but not the other way round.
    for (int s : {8, 9}) {
      t.stistm(s) = "t     ";
      t.stiscn(s) = 0;
      t.stiecn(s) = 0;
    }
    t.stisin(8) = 0;
    t.stiein(8) = 10;
    t.stisin(9) = 1;
    t.stiein(9) = 5;
    std::string err;
    tables::allfl(3, err);
    t.NUMFL = 3;
    const char* names[] = {"input", "output", "text"};
    const char* types[] = {"old", "new", "old"};
    const char forms[] = {'h', 'h', 't'};
    // Only the first file can be used for element numbers: the second is refused because its type
    // is new, the third because its form is t and not h.
    for (int i = 1; i <= 3; ++i) {
      t.fllnam(i) = kr::pad(names[i - 1], 20);
      t.fltyp(i) = types[i - 1];
      t.flfm(i) = forms[i - 1];
    }
  }

  struct Outcome : xstest::Checked {
    int eot = 0;
    SubsetFound found;
    std::string err;
  };

  Outcome check(const std::string& text) {
    Outcome o;
    // The checker writes eot, found and err straight into o. The cast assigns just the Checked
    // part, so those three stay as they were written.
    static_cast<xstest::Checked&>(o) = check_statement(text, [&] { fbsss(o.eot, o.found, ctx, o.err); });
    return o;
  }
};

TEST_F(SubsetStatements, AcceptedRelations) {
  struct Case {
    std::string text;
    int small, big;
    char kind;
    int fileno;
    std::string header;
  };
  // The second row declares the relation of the first again with other case and an explicit
  // qualifier, and both give kind e. LATER has no known elements and so is accepted by numbers,
  // once with the header ab filled to four characters. A set may be a subset of itself, and SOMET
  // passes because 1 >= 0 and 5 <= 10.
  const std::vector<Case> cases = {
      {"xsubset trad is subset of com ;", 2, 1, 'e', 0, "    "},
      {"xsubset (BY_ELEMENTS) Trad IS SUBSET OF Com ;", 2, 1, 'e', 0, "    "},
      {"xsubset (by_numbers) later is subset of com read element numbers from file input header \"MAP\" ;", 4, 1,
       'n', 1, "MAP "},
      {"xsubset (by_numbers) later is subset of reads READ ELEMENT NUMBERS FROM FILE INPUT HEADER \"ab\" ;", 4, 5,
       'n', 1, "ab  "},
      {"xsubset years is subset of years ;", 6, 6, 'e', 0, "    "},
      {"xsubset somet is subset of allt ;", 9, 8, 'e', 0, "    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto& t = tables::pvinc5;
    // Emptied so that each row makes relation 1; otherwise the second row would be refused as a
    // repeat of the first.
    t.NUMSS = 0;
    const Outcome o = check(c.text);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.syntax + o.semantic, 0) << o.out;
    EXPECT_EQ(t.NUMSS, 1);
    EXPECT_EQ(o.found.relno, 1);
    EXPECT_EQ(t.ssltsn(1), c.small);
    EXPECT_EQ(t.ssbgsn(1), c.big);
    EXPECT_EQ(o.found.kind, c.kind);
    EXPECT_EQ(o.found.fileno, c.fileno);
    EXPECT_EQ(o.found.header, c.header);
  }
}

TEST_F(SubsetStatements, RefusedRelations) {
  struct Case {
    std::string text;
    int syntax, semantic, eot;
    std::vector<std::string> messages;
  };
  // A statement can collect more than one error. ALLT within SOMET fails at both ends, since 0 is
  // below 1 and 10 is above 5. TRAD within COM by numbers is first refused because both sets have
  // elements, yet reading goes on and then misses READ, so it counts one semantic and one syntax
  // error. eot is 1 only in the two rows whose text stops without a semicolon.
  const std::vector<Case> cases = {
      {"xsubset bad is subset of com ;", 0, 1, 0, {" Element 'oil' of the first set is not in this set."}},
      {"xsubset gappy is subset of years ;", 0, 1, 0, {" This intertemporal set has a gap in its elements."}},
      {"xsubset (by_numbers) trad is subset of com ;", 1, 1, 0,
       {" Cannot be 'BY_NUMBERS' as both sets have elements specified.", " Expecting 'READ'."}},
      {"xsubset (by_numbers) later is subset of com ;", 1, 0, 0, {" Expecting 'READ'."}},
      {"xsubset (by_numbers) later is subset of allt read element numbers from file input header \"M\" ;", 0, 1, 0,
       {" Intertemporal sets are not allowed in SUBSET (BY_NUMBERS)."}},
      {"xsubset later is subset of com ;", 0, 1, 0,
       {" Cannot be a subset (BY_ELEMENTS) as no elements of it have been specified."}},
      {"xsubset nosuch is subset of com ;", 0, 1, 0, {" Unknown set."}},
      {"xsubset trad is subset of years ;", 0, 3, 0,
       {" Sets 'TRAD' and 'YEARS' are of different types; one is", "  intertemporal, the other is not."}},
      {"xsubset allt is subset of years ;", 0, 1, 0,
       {" Sets 'ALLT' and 'YEARS' are intertemporal but their", "  elements are not known in the same way."}},
      {"xsubset allt is subset of somet ;", 0, 2, 0,
       {" The first element of 'ALLT' is not in 'SOMET'.", " The last element of 'ALLT' is not in 'SOMET'."}},
      {"xsubset post is subset of com ;", 0, 1, 0,
       {" This set \"POST\" is a Postsim one, so is", "  only allowed in Postsim statements."}},
      {"xsubset (by_elements) (by_numbers) trad is subset of com ;", 1, 0, 0, {" Expecting name of the small set."}},
      {"xsubset (by_names) trad is subset of com ;", 1, 0, 0,
       {" Expecting a SUBSET qualifier (BY_ELEMENTS or BY_NUMBERS)."}},
      {"xsubset (by_elements trad is subset of com ;", 1, 0, 0, {" Expecting ')'."}},
      {"xsubset trad is a subset of com ;", 1, 0, 0, {" Expecting 'SUBSET'."}},
      {"xsubset trad is subset of \"com\" ;", 1, 0, 0, {" Expecting name of the big set."}},
      {"xsubset trad is subset of com read element numbers ;", 1, 0, 0, {" Expecting ';'."}},
      {"xsubset trad is subset of com", 1, 0, 1, {" Expecting ';'."}},
      {"xsubset trad is subset", 1, 0, 1, {}},
      {"xsubset (by_numbers) later is subset of com read element numbers from file output header \"M\" ;", 0, 1, 0,
       {" Wrong file type to read from."}},
      {"xsubset (by_numbers) later is subset of com read element numbers from file text header \"M\" ;", 0, 2, 0,
       {" Header Array file expected.", " Header specified but file is not Header Array file."}},
      {"xsubset (by_numbers) later is subset of com read element numbers from terminal ;", 2, 0, 0,
       {" Header Array file required here."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto& t = tables::pvinc5;
    t.NUMSS = 0;
    const Outcome o = check(c.text);
    EXPECT_EQ(o.err, "");
    xstest::expect_reports(o, c.syntax, c.semantic, c.messages);
    EXPECT_EQ(o.eot, c.eot);
    EXPECT_EQ(t.NUMSS, 0);
    EXPECT_EQ(o.found.relno, 0);
  }
}

TEST_F(SubsetStatements, EarlierRelationsRepeatedOrImplied) {
  auto& t = tables::pvinc5;
  // TRAD within COM, and COM within READS.
  t.NUMSS = 2;
  t.ssltsn(1) = 2;
  t.ssbgsn(1) = 1;
  t.ssltsn(2) = 1;
  t.ssbgsn(2) = 5;
  Outcome o = check("xsubset trad is subset of com ;");
  EXPECT_EQ(o.semantic, 1);
  EXPECT_TRUE(krtest::has(o.out, " This subset declaration has been made before.")) << o.out;
  EXPECT_EQ(t.NUMSS, 2);

  // TRAD within READS follows from relations 1 and 2 (set 2 in 1, set 1 in 5). This is only
  // reported as information, and the relation is still entered as number 3.
  o = check("xsubset trad is subset of reads ;");
  EXPECT_EQ(o.semantic + o.syntax, 0) << o.out;
  EXPECT_TRUE(krtest::has(o.out, "Declaration of 'TRAD' as a SUBSET of 'READS'.")) << o.out;
  EXPECT_TRUE(krtest::has(o.out, "%% Information only.")) << o.out;
  EXPECT_TRUE(krtest::has(o.out, "consequence of earlier subset declarations.")) << o.out;
  EXPECT_EQ(o.found.relno, 3);
  EXPECT_EQ(t.NUMSS, 3);
  EXPECT_EQ(t.ssltsn(3), 2);
  EXPECT_EQ(t.ssbgsn(3), 5);

  // A Postsim relation counts only inside a Postsim block.
  t.sspostsim(2) = 'y';
  // Drops relation 3, as the statement would otherwise be a repeat. With relation 2 marked Postsim
  // and no Postsim block open, the chain from TRAD to READS is broken and no information is
  // printed.
  t.NUMSS = 2;
  o = check("xsubset trad is subset of reads ;");
  EXPECT_FALSE(krtest::has(o.out, "Information only")) << o.out;
  EXPECT_EQ(o.found.relno, 3);
}

TEST_F(SubsetStatements, PostsimSetsInsideAPostsimBlock) {
  fbsdc2.block = 'y';
  // Starts at n so that the y expected afterwards can only come from checking a statement that
  // names the Postsim set POST.
  fbsdc2.current = 'n';
  const Outcome o = check("xsubset post is subset of com ;");
  EXPECT_EQ(o.semantic + o.syntax, 0) << o.out;
  EXPECT_EQ(o.found.relno, 1);
  EXPECT_EQ(fbsdc2.current, 'y');
}

TEST_F(SubsetStatements, DifferentStems) {
  // The end points 1 to 5 still lie within 0 to 10, so the stem is the only thing left to refuse.
  tables::pvinc5.stistm(9) = "T2    ";
  const Outcome o = check("xsubset somet is subset of allt ;");
  EXPECT_EQ(o.semantic, 1);
  EXPECT_TRUE(krtest::has(o.out, " The sets have different intertemporal elements stems.")) << o.out;
}

TEST_F(SubsetStatements, ElementsFromTheElementNameFile) {
  krtest::TempDir dir;
  auto& el = tables::pvinc3;
  units1.elfun = direct_file("elements.tmp", 12);
  std::string err;
  for (int k = 1; k <= el.TPSTEL; ++k) {
    // Each name is copied to the record with its own store number and then blanked in memory, so a
    // later match must have come from the file. The write has to come first.
    fbptrc(units1.elfun, k, el.stel(k), err);
    el.stel(k) = std::string(12, ' ');
  }
  ASSERT_EQ(err, "");
  Outcome o = check("xsubset trad is subset of com ;");
  EXPECT_EQ(o.syntax + o.semantic, 0) << o.out;
  EXPECT_EQ(o.found.relno, 1);
  o = check("xsubset bad is subset of com ;");
  xstest::expect_reports(o, 0, 1, {" Element 'oil' of the first set is not in this set."});
  // A record the file does not hold is a read failure.
  tables::pvinc5.elad(3) = 200;
  // SetUp lists 15 names, so a start at record 200 lies past the end. The failure comes back in
  // err and not just as printed text.
  o = check("xsubset bad is subset of com ;");
  EXPECT_TRUE(services::iserr(o.err));
  EXPECT_TRUE(krtest::has(o.out, "(ERROR RETURN FROM ROUTINE: FBSSS)")) << o.out;
}

TEST_F(SubsetStatements, AFullTableIsAParameterProblem) {
  // The table is made to look full without filling it, so a statement that is correct in itself
  // has no place for its relation. The result is an error in err, unlike the refusals above, which
  // leave err empty.
  tables::pvinc5.NUMSS = tables::pvinc5.MMNSS;
  const Outcome o = check("xsubset trad is subset of com ;");
  EXPECT_EQ(o.err, "E-Parameter value problem");
}

}  // namespace
