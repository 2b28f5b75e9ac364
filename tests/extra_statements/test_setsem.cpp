// Intertemporal element counts of xset statements and the entry of an
// accepted set.
#include <string>
#include <vector>

#include "extra_statements/setsem.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// Checks the semantic steps of an xset statement one at a time: the name, the checks at the
// operator, the count of intertemporal elements, the end of an element list, equality with another
// set, and the entry of the accepted set. They all work on slots of the shared table pvinc5, where
// the new set is filled in before enter_set counts it. Refusals are printed and err stays empty;
// where the tests look at pflgl.noerr, a refusal has cleared it.
class SetSem : public xstest::XsTest {
 protected:
  void SetUp() override {
    XsTest::SetUp();
    std::string err;
    tables::allst('p', 8, err);
    use({"xset (INTERTEMPORAL) T (t[0] - t[10]) ;"});
  }
};

TEST_F(SetSem, IntertemporalCounts) {
  struct Case {
    Intertemporal t;
    bool maximum;
    char letter_in;
    int size_in;
    char letter_out;
    int size_out;
    const char* message;  // "" when accepted
  };
  // When the first two fields are 0 the count is off2 - off1 + 1, so 0 to 10 gives 11 and 1 to 4
  // gives 4. With 3 in the second field the number is not fixed: a given size is then refused, and
  // with no size the letter becomes 'i'. The extreme offsets span 4294967296 elements, so an int
  // cannot hold the difference. In the refused cases letter and size come back as they went in.
  const std::vector<Case> cases = {
      {{0, 0, 0, 10, false}, false, 'f', 10, 'f', 10, " Number of elements 11 does not agree with set size 10 specified."},
      {{0, 0, 0, 10, false}, false, 'f', 11, 'f', 11, ""},
      {{0, 3, 0, 0, false}, false, 'f', 5, 'f', 5, " Set size fixed but not a fixed number of elements."},
      {{0, 3, 0, 0, false}, false, 'u', 0, 'i', 0, ""},
      {{0, 0, 1, 4, false}, false, 'u', 0, 'f', 4, ""},
      {{2, 0, 1, 0, true}, false, 'u', 0, 'f', 1, ""},
      {{0, 0, 0, 10, false}, true, 'f', 5, 'f', 5, " The fixed number 11 of elements does not agree with the"},
      {{0, 0, 10, 0, false}, false, 'u', 0, 'u', 0, " The end of the intertemporal elements is before their start."},
      {{0, 0, -2147483647 - 1, 2147483647, false}, false, 'u', 0, 'u', 0,
       " The number of intertemporal elements exceeds 2147483647."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.t.off1) + " " + std::to_string(c.t.off2));
    auto& m = tables::pvinc5;
    m.szub(1) = c.size_in;
    m.sttp(1) = 'i';
    // Starts as 'u' so that the 'i' checked after an accepted case must come from the call.
    m.stelst(1) = 'u';
    // A refused case leaves this false, so it is raised again before each one.
    pflgl.noerr = true;
    char letter = c.letter_in;
    std::string err;
    const std::string out =
        krtest::capture([&] { intertemporal_count(c.t, 1, c.maximum, letter, 24, ctx, err); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(letter, c.letter_out);
    EXPECT_EQ(m.szub(1), c.size_out);
    if (*c.message == 0) {
      EXPECT_EQ(out, "");
      EXPECT_EQ(m.stelst(1), 'i');
    } else {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
      EXPECT_FALSE(pflgl.noerr);
    }
  }
}

TEST_F(SetSem, DuplicateElementsOfAListWithCommas) {
  struct Case {
    std::vector<std::string> names;
    bool comma;
    const char* message;  // "" when accepted
  };
  // "a" and "A" are one name, and the report gives their positions in the list, 1 and 3. The same
  // kind of repeat in a list without commas is let through.
  const std::vector<Case> cases = {
      {{"a", "b", "A"}, true, "\"a\" has been used for\n   element numbers 1 and 3 in this set."},
      {{"a", "b", "c"}, true, ""},
      {{"a1", "a2", "A1"}, false, ""},
  };
  for (const auto& c : cases) {
    auto& el = tables::pvinc3;
    el.MMEL = 10;
    el.stel = kr::Vec1<std::string>(10, "");
    // Two places count as used in the call below, so the list's first name belongs at place 3.
    for (std::size_t j = 0; j < c.names.size(); ++j) el.stel(long(3 + j)) = kr::pad(c.names[j], 12);
    pflgl.noerr = true;
    std::string err;
    const std::string out =
        krtest::capture([&] { element_list_end(1, int(c.names.size()), 2, c.comma, 20, ctx, err); });
    EXPECT_EQ(err, "");
    // The size is set to the length of the list even when a duplicate is reported.
    EXPECT_EQ(tables::pvinc5.szub(1), int(c.names.size()));
    if (*c.message == 0) {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
      EXPECT_FALSE(pflgl.noerr);
    }
  }
}

TEST_F(SetSem, ChecksAtTheOperator) {
  // Slots 2 and 3 are written directly: an undefined set, and an intertemporal one with known
  // elements.
  auto& m = tables::pvinc5;
  m.stnm(2) = kr::pad("UND", 12);
  m.stelst(2) = 'u';
  m.sttp(2) = 'n';
  m.stelst(3) = 'f';
  m.sttp(3) = 'i';
  struct Case {
    char op;
    int set1;
    bool inter;
    std::vector<std::string> messages;
  };
  // Undefined elements in set 2 are refused for 'u' but accepted for 'x'. The '-' case has no
  // earlier set and fails on the qualifier alone. The last case breaks two rules and expects both
  // messages, so the checks must not stop at the first.
  const std::vector<Case> cases = {
      {'u', 2, false, {"But the earlier set \"UND\" has unknown elements."}},
      {'x', 2, false, {}},
      {'x', 3, false, {" Intertemporal sets are not allowed in SET"}},
      {'-', 0, true, {" The set qualifier \"(INTERTEMPORAL)\" is not allowed in SET"}},
      {'i', 3, true, {" Intertemporal sets are not allowed", "qualifier \"(INTERTEMPORAL)\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.op) + std::to_string(c.set1));
    pflgl.noerr = true;
    std::string err;
    const std::string out = krtest::capture([&] { operator_checks(c.op, c.set1, c.inter, 12, ctx, err); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(pflgl.noerr, c.messages.empty());
    for (const auto& msg : c.messages) EXPECT_NE(out.find(msg), std::string::npos) << out;
  }
}

TEST_F(SetSem, NameAlreadyUsed) {
  auto& m = tables::pvinc5;
  // One entered set makes COM the only name to compare with; the new name goes to slot 2.
  m.NUMST = 1;
  m.stnm(1) = kr::pad("COM", 12);
  struct Case {
    const char* name;
    bool refused;
  };
  for (const Case c : {Case{"com", true}, Case{"COM2", false}, Case{"LONGNAMEOVER12", false}}) {
    SCOPED_TRACE(c.name);
    pflgl.noerr = true;
    std::string err;
    const std::string out = krtest::capture([&] { set_name(c.name, 2, 6, ctx, err); });
    EXPECT_EQ(err, "");
    // The name is stored even when it is refused, cut to 12 characters: "LONGNAMEOVER12" becomes
    // "LONGNAMEOVER". COM2 passes because whole names are compared.
    EXPECT_EQ(m.stnm(2), kr::pad(std::string(c.name).substr(0, 12), 12));
    EXPECT_EQ(out.find(" This has already been used as a set.") != std::string::npos, c.refused) << out;
  }
}

TEST_F(SetSem, Equality) {
  std::string err;
  tables::allss('p', 6, err);
  tables::allig(10, err);
  auto& el = tables::pvinc3;
  el.MMEL = 10;
  el.stel = kr::Vec1<std::string>(10, "");
  add_set("COM", 'f', {"agric", "mfg"});  // 1
  add_set("RD", 'r', {});                 // 2
  add_set("TIME", 'i', {});               // 3
  tables::pvinc5.sttp(3) = 'i';
  add_set("UND", 'u', {});                // 4
  struct Case {
    int set1;
    char sttp;
    bool qualifier;
    const char* message;  // "" when accepted
    char stelst;
    int relations;
  };
  // A set with known elements gives 'f', one that is only read gives '='. Two relations, one each
  // way, are recorded for type 'n', but none when the new set's type is 'u'. A refused equality
  // leaves the slot at 'u' and records nothing.
  const std::vector<Case> cases = {
      {1, 'n', false, "", 'f', 2},
      {2, 'n', false, "", '=', 2},
      {2, 'u', false, "", '=', 0},
      {3, 'i', true, "where set2 is an intertemporal set are not allowed.", 'u', 0},
      {3, 'n', false, "when an explicit qualifier", 'u', 0},
      {4, 'n', false, "But this set 'UND' has unknown elements.", 'u', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set1);
    auto& m = tables::pvinc5;
    const int k = 5;
    m.sttp(k) = c.sttp;
    m.stelst(k) = 'u';
    m.NUMSS = 0;
    m.NUMIG = 0;
    pflgl.noerr = true;
    char letter = 'u';
    int relno = 0;
    const std::string out = krtest::capture(
        [&] { equality(k, c.set1, c.qualifier, el.TPSTEL, 10, 8, letter, relno, ctx, err); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(m.stelst(k), c.stelst);
    EXPECT_EQ(m.NUMSS, c.relations);
    if (*c.message == 0) {
      EXPECT_EQ(out, "");
      // Acceptance replaces the size letter 'u' with '?'.
      EXPECT_EQ(letter, '?');
    } else {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
  }
  // COM holds places 1 and 2, so the copy made by the first case lies at 3 and 4.
  EXPECT_EQ(el.stel(3), kr::pad("agric", 12));
  EXPECT_EQ(el.stel(4), kr::pad("mfg", 12));
}

TEST_F(SetSem, EnteringASet) {
  auto& m = tables::pvinc5;
  m.stelst(1) = 'f';
  m.szub(1) = 3;
  m.stelst(2) = 'r';
  m.szub(2) = -1;
  int total = 7;
  // Set 1 begins behind the 7 used places, at 8, and its 3 elements bring the total to 10.
  enter_set(1, total);
  EXPECT_EQ(m.NUMST, 1);
  EXPECT_EQ(m.elad(1), 8);
  EXPECT_EQ(total, 10);
  // The set that is read has -1 as its size. Entering it turns that into 0, and the total must
  // stay at 10 instead of going down.
  enter_set(2, total);
  EXPECT_EQ(m.NUMST, 2);
  EXPECT_EQ(m.szub(2), 0);
  EXPECT_EQ(total, 10);
}

}  // namespace
