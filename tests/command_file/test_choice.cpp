// A choice of components in its two forms, and requests applied to it.
#include <string>
#include <vector>

#include "command_file/choice.h"
#include "choice_support.h"
#include "kr_test.h"
#include "services/settings.h"

namespace {

using namespace command_file;

using choicetest::ints;
// Turns a text into a letter vector with one letter per component; text() below does the reverse,
// so whole vectors can be compared as strings.
kr::Vec1<char> letters(const std::string& s) {
  kr::Vec1<char> r(s.size(), ' ');
  for (std::size_t i = 0; i < s.size(); ++i) r(long(i) + 1) = s[i];
  return r;
}
std::string text(const kr::Vec1<char>& l) { return std::string(l.begin(), l.end()); }

// Three variables: x with 6 components, the macro y, z with 4.
class Choice : public krtest::RunTest {
 protected:
  kr::Vec1<std::string> names = [] {
    kr::Vec1<std::string> n(3, "");
    n(1) = "x", n(2) = "y", n(3) = "Zvar";
    return n;
  }();
  // vstart is the offset of a variable's first letter: component k of variable i is letter
  // vstart(i) + k, so component 1 of Zvar is letter 8.
  kr::Vec1<int> ncomp = ints({6, 1, 4}), vstart = ints({0, 6, 7});
  ChoiceVars vars{3, names, ncomp, vstart};
  std::string err;
};

TEST_F(Choice, PointerAndLetterForms) {
  const kr::Vec1<int> counts = ints({2, 1, 4}), list = ints({2, 4, 0});
  kr::Vec1<char> l = letters("????????????");
  // Writes 11 letters from place 2 on, so the first "?" stays. x has 2 of 6 chosen and uses the
  // list entries 2 and 4, giving "nynynn". The counts 1 and 4 of the others are complete, so they
  // become "y" and "yyyy" without any list entry.
  ssltc('y', 'n', counts, list, ncomp, 11, 3, l, 2, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(text(l), "?nynynnyyyyy");
  kr::Vec1<int> back(3, -1);
  int len = -1;
  // The way back from letters to list: just the partly chosen x needs entries, which makes the
  // length 2 although seven components are chosen.
  ssctl('y', 2, l, 3, ncomp, 0, counts, 3, "MMLIST", 0, back, len, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(len, 2);
  EXPECT_EQ(back(1), 2);
  EXPECT_EQ(back(2), 4);
  // Kept letters are not reset first.
  ssltc2(1, 'a', 'n', ints({0, 1, 0}), list, ncomp, 11, 3, l, 2, err);
  EXPECT_EQ(text(l), "?nynynnayyyy");

  // The letter of y is now 'a', so a search for 'y' finds none there while the count still says 1.
  krtest::capture([&] { ssctl('y', 2, l, 3, ncomp, 0, counts, 3, "MMLIST", 0, back, len, err); });
  EXPECT_EQ(err, "E-Count mismatch");
  err.clear();
  kr::Vec1<char> l2 = letters("?nynynnyyyyy");
  // The letters agree with the counts again, but the list may hold one entry and x needs two.
  krtest::capture([&] { ssctl('y', 2, l2, 3, ncomp, 0, counts, 1, "MMLIST", 0, back, len, err); });
  EXPECT_EQ(err, "E-Parameter value problem");
  err.clear();
  // Starting at place 3, the 11 letters would end at 13, beyond the 12 that l has.
  krtest::capture([&] { ssltc('y', 'n', counts, list, ncomp, 11, 3, l, 3, err); });
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 110");
}

TEST_F(Choice, CopiesEmptyAndMacros) {
  kr::Vec1<int> c(3, 9), l(2, 9);
  int len = 9;
  zroptr(3, c, len);
  // The values start at 9, so a sum of 0 shows that the counts and the length were cleared.
  EXPECT_EQ(c(1) + c(2) + c(3) + len, 0);
  // Of the variables, y alone has a single component and is eligible, so mcptr returns 1 and sets
  // its count to 1.
  EXPECT_EQ(mcptr(3, ncomp, ints({6, 1, 0}), c, len), 1);
  EXPECT_EQ(c(2), 1);
  // Copies the counts, the list length and the first two list entries over what the earlier calls
  // left.
  eqptr(3, ints({2, 1, 4}), 2, ints({3, 5}), c, len, l);
  EXPECT_EQ(c(1), 2);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(l(2), 5);
}

class Requests : public Choice {
 protected:
  kr::Vec1<char> elig = letters("yyyyyyyyyyy");
  kr::Vec1<char> chosen = letters("nnnnnnnnnnn");
  kr::Vec1<int> el = ints({6, 1, 4}), ch = ints({0, 0, 0});
  kr::Vec1<int> nominated = ints({0, 0, 0, 0, 0, 0, 0, 0});
  int v = 0, newly = -1, already = -1, success = -1;
  std::string out;
  ChoiceRequest req;
  // Applies req once to the current letters and counts. The list of nominated components is
  // attached on each call because a test may replace req by a fresh request, which would lose it.
  void apply(std::string_view property = "retained", std::string_view eligibility = "endogenous") {
    ChoiceLetters lt{elig, 0, chosen, 0};
    req.nominated = &nominated;
    out = krtest::capture([&] { cai1v2(vars, eligibility, property, lt, req, el, ch, v, newly, already, success, err); });
  }
  // Setting which to 's' restricts the request to the first nnom entries; a request left as
  // created asks for every component. The list has room for eight numbers.
  void nominate(std::vector<int> k) {
    for (std::size_t i = 0; i < k.size(); ++i) nominated(long(i) + 1) = k[i];
    req.nnom = int(k.size());
    req.which = 's';
  }
};

TEST_F(Requests, SomeComponents) {
  // Names are found in either case, and the message uses the spelling stored in names.
  req.name = "X";
  // Given as 4, 2 but reported as 2, 4, since the choice is held as letters by position.
  nominate({4, 2});
  apply();
  ASSERT_EQ(err, "");
  EXPECT_EQ(success, 1);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(newly, 2);
  EXPECT_EQ(ch(1), 2);
  EXPECT_EQ(text(chosen), "nynynnnnnnn");
  EXPECT_EQ(out, "  (The following components of 'x' have been chosen to be retained :\n  2, 4\n") << out;
}

TEST_F(Requests, AllComponentsSomeAlreadyChosen) {
  // Letter 9 is component 2 of Zvar (7 + 2), so its count starts at 1. The request adds the other
  // three, reports one as already chosen and brings the count to 4.
  chosen = letters("nnnnnnnnynn");
  ch(3) = 1;
  req.name = "zvar";
  apply();
  ASSERT_EQ(err, "");
  EXPECT_EQ(newly, 3);
  EXPECT_EQ(already, 1);
  EXPECT_EQ(ch(3), 4);
  EXPECT_EQ(text(chosen), "nnnnnnnyyyy");
  EXPECT_EQ(out,
            "  (All components of 'Zvar' chosen to be retained.)\n  \n  (1 of these components were already retained.)\n")
      << out;
}

// Refused requests change nothing; in recovery mode the caller asks again,
// otherwise the run ends.
TEST_F(Requests, Refusals) {
  struct Case {
    const char* name;
    std::vector<int> nominate;  // empty: all components
    int check;
    std::vector<const char*> lines;
  };
  // With 2 and 7 nominated, the valid 2 is not taken either. Seven numbers for x are refused by
  // their count, before the repeated 1 matters. Eligibility is looked at when check is 1, so the
  // last two cases set it: component 3 of x and the whole of y carry 'n' in elig.
  const std::vector<Case> cases = {
      {"w", {}, 0, {"  'w' is not one of the variables."}},
      {"x", {2, 7}, 0,
       {"  Component number 7 chosen is out of range. Variable 'x' only has 6 components.",
        "  (No change made to components of 'x'.)"}},
      {"x", {1, 2, 3, 4, 5, 6, 1}, 0,
       {"  The number of components nominated (7) is out of range. Variable 'x' only has\n 6 components."}},
      {"x", {3}, 1,
       {"  Component number 3 of variable 'x' is not endogenous", "   and so it cannot be chosen to be retained."}},
      {"y", {}, 1, {"  No components of 'y' are endogenous. Hence none can be chosen to be retained."}},
  };
  for (int rec : {1, 0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " recovery " + std::to_string(rec));
      services::krsrec(rec);
      elig = letters("yynyyynyyyy");
      el = ints({5, 0, 4});
      chosen = letters("nnnnnnnnnnn");
      ch = ints({0, 0, 0});
      err.clear();
      // A fresh request is needed for each case; otherwise which and nnom from the case before
      // would turn "all components" into a nomination.
      req = ChoiceRequest{};
      req.name = c.name;
      req.check = c.check;
      if (!c.nominate.empty()) nominate(c.nominate);
      apply();
      EXPECT_EQ(err, rec ? "" : "E-Unexpected input in non-recovery mode");
      EXPECT_EQ(success, 0);
      EXPECT_EQ(text(chosen), "nnnnnnnnnnn");
      for (const char* l : c.lines) EXPECT_TRUE(krtest::has(out, std::string(l) + "\n")) << l << "\n" << out;
    }
  }
}

// Nothing eligible, but the property lets the request go on: nothing is
// changed and nothing is said.
TEST_F(Requests, NothingEligibleButAllowed) {
  el = ints({6, 0, 4});
  req.name = "y";
  // With check at 1 this is the situation refused for "retained"; here "summed over" lets it
  // through, and so does "shocked" with shock_no_exog set. Success is 1 although the count of y
  // stays 0.
  req.check = 1;
  apply("summed over");
  EXPECT_EQ(err, "");
  EXPECT_EQ(success, 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ch(2), 0);
  req.shock_no_exog = 1;
  apply("shocked");
  EXPECT_EQ(success, 1);
  EXPECT_EQ(out, "");
}

// Shocks with final letter "t": a component already shocked with "a"
// counts as already shocked; the letters end as "N" and "T".
TEST_F(Requests, ShockMode) {
  // Component 2 already has 'a' and component 1 is new. The request turns 'n' into 'N' and 'a'
  // into 'T', adds one to the count of x and reports one as already shocked, while the message
  // names both.
  chosen = letters("nannnnnnnnn");
  req.name = "x";
  req.marker = '?';
  req.final_letter = 't';
  nominate({1, 2});
  apply("shocked");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(text(chosen), "NTnnnnnnnnn");
  EXPECT_EQ(ch(1), 1);
  EXPECT_EQ(already, 1);
  EXPECT_TRUE(krtest::has(out, "have been chosen to be \"tshocked\" :\n  1-2\n")) << out;
  // The letter 'b' on a nominated component is not one that this request can handle, and it ends
  // in an internal error, not a refusal.
  chosen = letters("nbnnnnnnnnn");
  apply("shocked");
  EXPECT_EQ(err, "E-Unexpected SUBSET case 0");
}

}  // namespace
