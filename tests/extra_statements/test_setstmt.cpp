// Whole xset statements through their checker: the set entered in the set
// table, its elements in the element store, the refusals with their texts,
// and the SET record on the EXS file byte for byte.
#include <string>
#include <vector>

#include "extra_statements/setstmt.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;
using krtest::framed;
using xstest::i4;

// Runs whole xset statements through fbsst and compares what they leave in the shared set tables,
// the element store and the EXS record. SetUp enters five sets (A to R, numbered 1 to 5), one
// subset relation, six coefficients and one variable, and the expected numbers are worked out from
// these. run() clears st and found and then checks one statement, so the tests read the result
// from those members and from tables::pvinc5. The tables keep their contents from one statement to
// the next within a test, which is why the loops take counts before each run and compare against
// them.
class SetStmt : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    make_tables(40, 200, 60, 120);
    add_set("A", 'f', {"a", "b", "c"});
    add_set("B", 'f', {"B"});
    add_set("C", 'f', {"d"});
    add_set("U", 'u', {});
    // U has a size of 5 but no element names, so statements that must know its elements can be
    // refused for that reason alone. R below gets the same size, which enters the expected size of
    // A UNION R: 3 + 5 = 8.
    tables::pvinc5.szub(4) = 5;
    add_set("R", 'r', {});
    tables::pvinc5.szub(5) = 5;
    auto& m = tables::pvinc5;
    m.ssltsn(1) = 2;  // B is a subset of A
    m.ssbgsn(1) = 1;
    m.NUMSS = 1;
    // Coefficients: NSEC integer parameter, NX integer not a parameter,
    // NT integer parameter not in memory, VAL real over A, R2 real over U,
    // IA integer with an argument.
    cnames = kr::Vec1<std::string>(6, "");
    const char* names[] = {"NSEC", "NX", "NT", "VAL", "R2", "IA"};
    for (int i = 1; i <= 6; ++i) cnames(i) = kr::pad(names[i - 1], 12);
    cnind = kr::Vec1<int>(6, 0);
    // Only the last three coefficients take an argument, one each, and cargs lists the argument
    // sets in that order: entry 1 is set 1 (A) for VAL, entry 2 is set 4 (U) for R2, entry 3 is
    // set 1 for IA.
    cnind(4) = cnind(5) = cnind(6) = 1;
    ctype = kr::Vec1<char>(6, 'i');
    ctype(4) = ctype(5) = 'r';
    cnotparam = kr::Vec1<int>(6, 0);
    cnotparam(2) = 1;
    cnotinmem = kr::Vec1<int>(6, 0);
    cnotinmem(3) = 1;
    cargs = kr::Vec1<int>(3, 0);
    cargs(1) = 1;
    cargs(2) = 4;
    cargs(3) = 1;
    coefs = CoefTable{6, 6, &cnames, &cnind, &ctype, &cnotparam, &cnotinmem, &cargs};
    vnames = kr::Vec1<std::string>(1, kr::pad("xv", 15));
    vnind = kr::Vec1<int>(1, 1);
    vargs = kr::Vec1<int>(1, 1);
    vars = VarTable{1, 1, &vnames, &vnind, &vargs};
  }
  // Runs the checker on the statement.
  xstest::Checked run(const std::string& text) {
    // Both results start from their defaults, so a value left by the previous statement cannot
    // pass for one set by this statement.
    st = SetStatement{};
    found = SetFound{};
    return check_statement(text, [&] {
      std::string err;
      fbsst(eot, st, found, coefs, vars, FileTable{}, 200, ctx, err);
      EXPECT_EQ(err, "");
    });
  }
  // The names of set s as stored.
  std::vector<std::string> elements(int s) {
    std::vector<std::string> out;
    const auto& m = tables::pvinc5;
    // elad(s) is the 1-based place of the first element in the store and the rest follow without
    // gaps. For M = A - B with two elements this reads elad and elad + 1; a size of zero gives an
    // empty list. Stored names are blank padded, hence the trim.
    for (int j = 0; j < m.szub(s); ++j) out.push_back(std::string(kr::rtrim(tables::pvinc3.stel(m.elad(s) + j))));
    return out;
  }

  kr::Vec1<std::string> cnames, vnames;
  kr::Vec1<int> cnind, cnotparam, cnotinmem, cargs, vnind, vargs;
  kr::Vec1<char> ctype;
  CoefTable coefs;
  VarTable vars;
  SetStatement st;
  SetFound found;
  int eot = 0;
};

TEST_F(SetStmt, AcceptedForms) {
  struct Case {
    const char* text;
    int size;
    char type, tp, sizeletter;
    std::vector<std::string> elems;  // checked for type "f"
    int relations;                   // subset relations added
  };
  // The sizes can be worked out by hand. a08 - a11 gives 4 names and keeps the leading zero, t[0]
  // - t[10] gives 10 - 0 + 1 = 11, A - B gives 3 - 1 = 2, and A UNION B stays at 3 because b and B
  // match. With t[NSEC + 1] the end is not a plain number, so the stated maximum of 50 is stored.
  // A union adds two relations, one per operand, a complement adds one, and E = A adds two.
  const std::vector<Case> cases = {
      {"xset REG (usa, eu, row) ;", 3, 'f', 'n', 'f', {"usa", "eu", "row"}, 0},
      {"xset YR (a08 - a11) ;", 4, 'f', 'n', 'f', {"a08", "a09", "a10", "a11"}, 0},
      {"xset Y2 (x, a8 - a11) ;", 5, 'f', 'n', 'f', {"x", "a8", "a9", "a10", "a11"}, 0},
      {"xset S SIZE 3 ;", 3, 'u', 'n', 'f', {}, 0},
      {"xset S Size NSEC ;", 0, 'u', 'n', 'c', {}, 0},
      {"xset S MAXIMUM SIZE 9 SIZE NSEC ;", 9, 'u', 'n', 'c', {}, 0},
      {"xset (INTERTEMPORAL) T SIZE 11 (t[0] - t[10]) ;", 11, 'i', 'i', 'f', {}, 0},
      {"xset (INTERTEMPORAL) T (t[1] - t[4]) ;", 4, 'i', 'i', 'f', {}, 0},
      {"xset (INTERTEMPORAL) T MAXIMUM SIZE 50 (t[0] - t[NSEC + 1]) ;", 50, 'i', 'i', 'i', {}, 0},
      {"xset (INTERTEMPORAL) T (y1, y2) ;", 2, 'f', 'i', 'f', {"y1", "y2"}, 0},
      {"xset (non_intertemporal) W (OR, AND) ;", 2, 'f', 'n', 'f', {"OR", "AND"}, 0},
      {"xset Z ( ) ;", 0, 'f', 'n', 'f', {}, 0},
      {"xset M = A - B ;", 2, 'f', 'n', 'C', {"a", "c"}, 1},
      {"xset AC = A + C ;", 4, 'f', 'n', 'U', {"a", "b", "c", "d"}, 2},
      {"xset AB = A UNION B ;", 3, 'f', 'n', 'U', {"a", "b", "c"}, 2},
      {"xset AI = A INTERSECT B ;", 1, 'f', 'n', 'I', {"b"}, 2},
      {"xset AR = A UNION R ;", 8, 'U', 'n', 'U', {}, 2},
      {"xset P = A X C ;", 3, 'f', 'n', 'p', {"a_d", "b_d", "c_d"}, 0},
      {"xset E = A ;", 3, 'f', 'n', '?', {"a", "b", "c"}, 2},
      {"xset EU = U ;", 0, 'u', 'n', '?', {}, 0},
      {"xset TOP = A RANKED DOWN BY VAL ;", 3, 'R', 'n', '?', {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto& m = tables::pvinc5;
    const int sets = m.NUMST, rels = m.NUMSS, total = tables::pvinc3.TPSTEL;
    const auto out = run(c.text);
    // The size, letters and relation count in this row are not compared, because the loop moves on
    // before it reaches them.
    if (std::string(c.text) == "xset EU = U ;") {
      // An equality with a set of unknown elements is refused.
      EXPECT_EQ(out.semantic, 1) << out.out;
      EXPECT_EQ(m.NUMST, sets);
      continue;
    }
    EXPECT_EQ(out.syntax + out.semantic, 0) << out.out;
    EXPECT_TRUE(pflgl.noerr);
    EXPECT_EQ(m.NUMST, sets + 1);
    EXPECT_EQ(found.setno, sets + 1);
    const int k = m.NUMST;
    EXPECT_EQ(m.szub(k), c.size);
    EXPECT_EQ(m.stelst(k), c.type);
    EXPECT_EQ(m.sttp(k), c.tp);
    EXPECT_EQ(st.sizeletter, c.sizeletter);
    EXPECT_EQ(m.NUMSS - rels, c.relations);
    if (c.type == 'f') {
      // New names go directly behind the ones already stored. The empty set Z also gets a start of
      // total + 1, though the total does not move.
      EXPECT_EQ(m.elad(k), total + 1);
      EXPECT_EQ(tables::pvinc3.TPSTEL, total + c.size);
      EXPECT_EQ(elements(k), c.elems);
    } else {
      // A type other than f takes no room in the element store, even when the size is known, as
      // with the 11 of t[0] - t[10] or the 3 of the ranked set.
      EXPECT_EQ(tables::pvinc3.TPSTEL, total);
    }
    // Later statements may reuse the names.
    m.stnm(k) = kr::pad("", 12);
  }
}

// Each row gives the number of syntax and semantic errors and the texts expected in the report. A
// refused statement leaves the set table as it was, so nearly every row can declare the same name
// N.
TEST_F(SetStmt, Refusals) {
  struct Case {
    const char* text;
    int syntax, semantic;
    std::vector<std::string> messages;
  };
  // Several rows differ from an accepted form in one point. t[0] - t[10] has 11 elements against a
  // size of 10; (a, b, A) repeats element 1 at place 3 because case is ignored; A + B fails where
  // A UNION B passes, since + demands that no element is shared. VAL, IA, NX and NT each fail a
  // different test on a size coefficient: integer, no arguments, parameter, in memory.
  const std::vector<Case> cases = {
      {"xset A ;", 1, 1, {" This has already been used as a set.", "Looking for information, 'MAXIMUM', 'SIZE' or '('."}},
      {"xset N #info# ;", 1, 0, {"Expecting 'MAXIMUM', 'SIZE' or '('."}},
      {"xset N #a# #b# SIZE 2 ;", 1, 0, {" More than one lot of information given.  All but the first are ignored."}},
      {"xset N MAXIMUM SIZE 10 ;", 1, 0, {"Expecting 'SIZE <coef>' or 'READ ELEMENTS FROM ...'."}},
      {"xset N SIZE 3 (a, b, d) ;", 1, 0, {"Expecting ';' or 'READ ELEMENTS FROM ...'."}},
      {"xset N SIZE 2.5 ;", 1, 0, {" Set sizes cannot contain a decimal point."}},
      {"xset N SIZE 0 ;", 0, 1, {" At present, size zero is not allowed."}},
      {"xset N SIZE 1234567890 ;", 1, 0, {" Set sizes are restricted to 9 characters."}},
      {"xset SUM SIZE 3 ;", 1, 0, {" SUM is reserved as an operator. It cannot be used as a SET name."}},
      {"xset 9N SIZE 3 ;", 1, 0, {" Set names must begin with a letter."}},
      {"xset ABCDEFGHIJKLM SIZE 3 ;", 1, 0, {" Set names are restricted to 12 characters."}},
      {"xset (NONINTERTEMPORAL) N (a) ;", 0, 1, {" Unexpected SET qualifier. Expected 'INTERTEMPORAL' or 'NON_INTERTEMPORAL'."}},
      {"xset N (a, ) ;", 1, 0, {"Expecting a set element name."}},
      {"xset N (9a) ;", 1, 0, {" Set element names must begin with a letter."}},
      {"xset N (abcdefghijklm) ;", 0, 1, {" Set element names are restricted to 12 characters."}},
      {"xset N (a, b, A) ;", 0, 1, {"\"a\" has been used for\n   element numbers 1 and 3 in this set."}},
      {"xset N (y2000 - y1999) ;", 0, 1, {" After the common stem, expected first integer to be less than the second."}},
      {"xset N (a01 - a100) ;", 0, 1, {"Expected 'a1 - a100' or 'a001 - a100'"}},
      {"xset N SIZE NONE ;", 0, 1, {" Unknown coefficient."}},
      {"xset N SIZE VAL ;", 0, 1, {" This is not an integer coefficient."}},
      {"xset N SIZE IA ;", 0, 1, {" Set size coefficients must have no arguments."}},
      {"xset N SIZE NX ;", 0, 1, {" Set size coefficients must be parameters."}},
      {"xset N SIZE NT ;", 0, 1, {" Coefficient 'NT' cannot be used in the definition of\n   an \"extra\" set since it is not in memory."}},
      {"xset (INTERTEMPORAL) T SIZE 10 (t[0] - t[10]) ;", 0, 1,
       {" Number of elements 11 does not agree with set size 10 specified."}},
      {"xset (INTERTEMPORAL) T (t[0] - s[3]) ;", 0, 1, {" Intertemporal elements stems are different."}},
      {"xset (INTERTEMPORAL) T (t[xv]) ;", 0, 1, {" Variables are not expected here."}},
      {"xset (INTERTEMPORAL) T (abcdefg[1]) ;", 1, 0, {" Intertemporal element stem names are restricted to 6 characters."}},
      {"xset (INTERTEMPORAL) T READ ELEMENTS FROM FILE f HEADER \"h\" ;", 1, 0,
       {" \"READ ELEMENTS\" is not allowed for intertemporal sets."}},
      {"xset (INTERTEMPORAL) T SIZE 3 ;", 1, 0, {"Expecting '(', ';' or 'READ ELEMENTS FROM ...'."}},
      {"xset (INTERTEMPORAL) T = A UNION B ;", 0, 1, {" The set qualifier \"(INTERTEMPORAL)\" is not allowed in SET"}},
      {"xset N = A D ;", 1, 0, {"Expecting '-',UNION,INTERSECT,'+' in set complement/union/intersect."}},
      {"xset N = C - B ;", 0, 1, {" Set 'B' is not a subset of set 'C'."}},
      {"xset N = A + B ;", 0, 1, {" Union is not disjoint since element \"B\"\n    is in both of the sets whose union is being formed."}},
      {"xset N = A UNION U ;", 0, 1, {"   But this set 'U' has unknown elements."}},
      {"xset N = U INTERSECT A ;", 0, 1, {"   But the earlier set \"U\" has unknown elements."}},
      {"xset N = A INTERSECT U ;", 0, 1, {"   But this set 'U' has unknown elements."}},
      {"xset N = A RANKED UP BY R2 ;", 0, 1, {" The argument of this Coefficient does not range over the set \"A\"."}},
      {"xset N = A RANKED UP BY NSEC ;", 0, 1, {" This Coefficient \"NSEC\" is not a REAL Coefficient so is not allowed here."}},
      {"xset N = A RANKED UP BY xv ;", 0, 1, {" This variable \"xv\" is only allowed in Postsim statements."}},
      {"xset N = A RANKED SIDEWAYS BY VAL ;", 1, 0, {"Expecting \"UP\" or \"DOWN\" as part of Set Ranked statement."}},
      {"xset N = A RANKED UP VAL ;", 1, 0, {" Expecting 'BY'."}},
      {"xset N = (ALL, i, A) ;", 0, 1,
       {" At present, sets defined by a condition are not\n   allowed in \"extra\" statements (that is, those on a Command file)."}},
      {"xset N SIZE", 1, 0, {"Expecting set size."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const int sets = tables::pvinc5.NUMST;
    const auto out = run(c.text);
    if (c.syntax + c.semantic == 0) {
      EXPECT_EQ(out.syntax + out.semantic, 0) << out.out;
      tables::pvinc5.stnm(tables::pvinc5.NUMST) = kr::pad("", 12);
      continue;
    }
    xstest::expect_reports(out, c.syntax, c.semantic, c.messages);
    // A refused set must not be entered; otherwise the next row would fail because N was already
    // in use.
    EXPECT_EQ(tables::pvinc5.NUMST, sets);
  }
}

TEST_F(SetStmt, ReadElementsFromAFile) {
  kr::Vec1<std::string> fnames(2, kr::pad("", 20)), fstatus(2, "old");
  // Both files are of the same kind, so the refusal to read from the second one comes from its
  // status new.
  kr::Vec1<char> fkind(2, 'h');
  fnames(1) = kr::pad("base", 20);
  fnames(2) = kr::pad("out", 20);
  fstatus(2) = "new";
  const FileTable files{2, 2, &fnames, &fstatus, &fkind};
  // Does the same as run() but passes the file table, which run() leaves empty.
  auto read = [&](const std::string& text) {
    st = SetStatement{};
    found = SetFound{};
    return check_statement(text, [&] {
      std::string err;
      fbsst(eot, st, found, coefs, vars, files, 200, ctx, err);
      EXPECT_EQ(err, "");
    });
  };
  auto out = read("xset S1 MAXIMUM SIZE 50 READ ELEMENTS FROM FILE base HEADER \"SEC\" ;");
  EXPECT_EQ(out.syntax + out.semantic, 0) << out.out;
  const auto& m = tables::pvinc5;
  EXPECT_EQ(found.setno, 6);
  EXPECT_EQ(m.stelst(6), 'r');
  EXPECT_EQ(m.szub(6), 50);
  // With MAXIMUM SIZE alone the 50 is stored as the size and the letter is e; a plain SIZE gives
  // f, as the next statement shows.
  EXPECT_EQ(st.sizeletter, 'e');
  EXPECT_EQ(st.fileno, 1);
  EXPECT_EQ(st.header, "SEC ");
  out = read("xset S2 SIZE 4 READ ELEMENTS FROM FILE base HEADER \"SEC\" ;");
  EXPECT_EQ(out.syntax + out.semantic, 0) << out.out;
  EXPECT_EQ(st.sizeletter, 'f');
  EXPECT_EQ(m.stelst(7), 'r');
  out = read("xset S3 READ ELEMENTS FROM FILE out HEADER \"SEC\" ;");
  xstest::expect_reports(out, 0, 1, {" Wrong file type to read from."});
  out = read("xset S3 READ ELEMENT FROM FILE base HEADER \"SEC\" ;");
  xstest::expect_reports(out, 1, 0, {" Expecting 'ELEMENTS'."});
  EXPECT_EQ(m.NUMST, 7);
}

// eot tells a statement that runs out before its semicolon from one that is refused but complete.
// run() does not reset eot, so the 0 after the second statement shows that the checker clears it
// itself.
TEST_F(SetStmt, EndOfTextAndCondition) {
  run("xset N SIZE");
  EXPECT_EQ(eot, 1);
  run("xset N = (ALL, i, A) ;");
  EXPECT_EQ(found.condition, 1);
  EXPECT_EQ(eot, 0);
}

TEST_F(SetStmt, RecordsOnTheExsFile) {
  struct Case {
    const char* text;
    std::string body;  // items 2 to 18 after the filler
  };
  // The three letters after the size are sttp, sizeletter and stelst, so the intertemporal set
  // gives ifi. N2 then carries its operand sets 1 and 2 with the code -100 twice; N3 carries set 1
  // and coefficient 4 (VAL) with -210 and u for UP; N4 carries the end points 0 and 10 and the
  // stem t. The set numbers run from 6 to 9, so the order of the rows matters.
  const std::vector<Case> cases = {
      {"xset N1 (a, b) ;",
       i4(6) + kr::pad("N1", 12) + i4(2) + "nff" + i4(0) + "    " + i4(0) + i4(0) + i4(0) + i4(-1) + i4(-1) +
           "      " + " " + i4(0) + i4(0)},
      {"xset N2 = A - B ;",
       i4(7) + kr::pad("N2", 12) + i4(2) + "nCf" + i4(0) + "    " + i4(1) + i4(2) + i4(0) + i4(-100) + i4(-100) +
           "      " + "c" + i4(1) + i4(2)},
      {"xset N3 = A RANKED UP BY VAL ;",
       i4(8) + kr::pad("N3", 12) + i4(3) + "n?R" + i4(0) + "    " + i4(1) + i4(4) + i4(0) + i4(-210) + i4(-210) +
           "u     " + "r" + i4(0) + i4(0)},
      {"xset (INTERTEMPORAL) N4 SIZE 11 (t[0] - t[10]) ;",
       i4(9) + kr::pad("N4", 12) + i4(11) + "ifi" + i4(0) + "    " + i4(0) + i4(10) + i4(0) + i4(0) + i4(0) +
           "t     " + " " + i4(0) + i4(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto out = run(c.text);
    ASSERT_EQ(out.syntax + out.semantic, 0) << out.out;
    const auto& m = tables::pvinc5;
    std::string err;
    const std::string bytes = exs_bytes([&](int unit) {
      fbcdst(unit, found.setno, fbsdc2.block, m.stnm, m.szub, m.stelst, m.sttp, st, false, err);
    });
    EXPECT_EQ(err, "");
    const std::string body = "    " + c.body + i4(0) + "n";
    // Two records are written for each set: a short one with the keyword st, then the body, which
    // opens with four blanks of filler and closes with a zero and n.
    EXPECT_EQ(bytes, framed("    st") + framed(body));
  }
}

}  // namespace
