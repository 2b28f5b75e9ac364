// Component numbers turned into element numbers and argument texts.
#include <string>
#include <vector>

#include "kr_test.h"
#include "text_output/tx_component.h"

using namespace text_output;

namespace {

// Sets: 1 REG (3, names known), 2 COM (2, numbers only), 3 PROD (2, names).
const std::vector<int> kSsz = {3, 2, 2};
// Position in kStel of each set's first name, counted from 1: a running sum of kSsz, so 1, 1+3=4,
// 4+2=6. Change the three tables together.
const std::vector<int> kElad = {1, 4, 6};
const std::vector<std::string> kStel = {"north", "south", "east", "c1", "c2", "a_very_long_name_x", "mfg"};
// One letter per set, in set order: the 'k' sets print element names, the 'u' set prints numbers,
// so c1 and c2 must not turn up in any expected text.
const std::string kStelst = "kuk";

class TxComponent : public krtest::RunTest {
 protected:
  std::string err;
};

}  // namespace

TEST_F(TxComponent, ComponentNumbersToElements) {
  // The first argument varies fastest. With sizes 3 and 2, component 4 gives (4-1)%3+1=1 and
  // (4-1)/3+1=2, hence {1, 2}.
  struct Case {
    int cmpno;
    std::vector<int> elem;
  } cases[] = {{1, {1, 1}}, {2, {2, 1}}, {4, {1, 2}}, {6, {3, 2}}};
  const std::vector<int> sz = {3, 2};
  for (const Case& c : cases) {
    std::vector<int> e(2, 0);
    krcnta(c.cmpno, 2, sz, e, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(e, c.elem) << c.cmpno;
  }
  std::vector<int> e(2, 0);
  // One past the 3*2=6 components there are. The call also prints its numbers, so the output is
  // captured and checked.
  std::string out = krtest::capture([&] { krcnta(7, 2, sz, e, err); });
  EXPECT_EQ(err, "E-CMPNO too big");
  EXPECT_TRUE(krtest::has(out, "CMPNO=7, NARG=2, N1=2.0000000, SETSZ(NARG)=2.0000000")) << out;
  struct Bad {
    int cmpno, narg;
    std::vector<int> sz;
    const char* err;
  } bad[] = {{0, 2, {3, 2}, "E-Argument out of range"},
             {1, 8, {1, 1, 1, 1, 1, 1, 1, 1}, "E-NARG too big"},
             {1, 3, {3, 0, 2}, "E-Cannot divide by DIV here"}};
  for (const Bad& b : bad) {
    err.clear();
    // Eight places, so that the case with eight arguments has room for its result whatever the
    // call does.
    std::vector<int> el(8, 0);
    krtest::capture([&] { krcnta(b.cmpno, b.narg, b.sz, el, err); });
    EXPECT_EQ(err, b.err) << b.cmpno;
  }
  // No arguments: nothing to set.
  err.clear();
  krcnta(5, 0, sz, e, err);
  EXPECT_EQ(err, "");
}

TEST_F(TxComponent, ArgumentTexts) {
  // aset names the set of each argument. Element 3 of set 1 is found at kElad 1+3-1=3, "east";
  // element 2 of set 2 stays a number.
  struct Case {
    std::vector<int> elem, aset;
    int quote;
    std::string text;
  } cases[] = {
      {{}, {}, 1, "1"},
      {{2}, {1}, 1, "\"south\""},
      {{2}, {2}, 1, "2"},
      {{3, 2}, {1, 2}, 1, "(\"east\",2)"},
      {{3, 2}, {1, 2}, 0, "(east,2)"},
      {{1, 2}, {3, 3}, 0, "(a_very_long_,mfg)"},  // names cut to 12
  };
  for (const Case& c : cases) {
    // The buffer keeps its full length; only the first len characters are the result, and the '?'
    // fill would show up if len were too large.
    std::string t(40, '?');
    int len = 0;
    err.clear();
    kratc2(int(c.elem.size()), 7, c.elem, c.aset, kStelst, kElad, kStel, ",", c.quote, t, len, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(t.substr(0, std::size_t(len)), c.text);
    EXPECT_EQ(t.size(), 40u);
  }
  // The full text ("east",2) needs 10 characters, so 6 cannot hold it.
  std::string shortt(6, ' ');
  int len = 0;
  const std::vector<int> el = {3, 2}, as = {1, 2};
  kratc2(2, 7, el, as, kStelst, kElad, kStel, ",", 1, shortt, len, err);
  EXPECT_EQ(err, "E-CHAR too short");
  err.clear();
  krtest::capture([&] { kratc2(2, 1, el, as, kStelst, kElad, kStel, ",", 1, shortt, len, err); });
  EXPECT_EQ(err.substr(0, 1), "E");  // the internal bound test

  const std::vector<std::string> names = {"SETA", "SETB  ", "REG"};
  const std::vector<int> ix = {3, 1, 2};
  std::string t(20, ' ');
  err.clear();
  // Two names are taken from position 2 of ix on: ix holds 1 and 2 there, giving SETA and SETB.
  // The trailing blanks of "SETB  " are dropped, which makes the length 1+4+1+4+1=11.
  kragst(2, ix, 2, names, ",", t, len, err);
  EXPECT_EQ(t.substr(0, std::size_t(len)), "(SETA,SETB)");
  EXPECT_EQ(len, 11);
  // No arguments give an empty text here, whereas kratc2 gives "1".
  kragst(0, ix, 1, names, ",", t, len, err);
  EXPECT_EQ(len, 0);
  std::string tiny(8, ' ');
  krtest::capture([&] { kragst(2, ix, 2, names, ",", tiny, len, err); });
  EXPECT_EQ(err.substr(0, 1), "E");
}

TEST_F(TxComponent, VariableComponents) {
  // Variables: 1 p (no argument), 2 x(REG), 3 qlongvariablename_over20(REG,COM).
  const std::vector<std::string> names = {"p", "x", "qlongvariablename_over20"};
  const std::vector<int> nargs = {0, 1, 2};
  // The argument sets of all variables run on in one list: p takes none, x the first entry, the
  // third variable the last two.
  const std::vector<int> asets = {1, 1, 2};
  const VariableTable vars{names, nargs, asets};
  const SetColumns sets{kStelst, kSsz, kElad, kStel};
  // Component 5 over REG (3) and COM (2) is (2, 2), so "south" and 2. The variable name is cut to
  // 20 characters, and a result longer than cap is cut without an error.
  struct Case {
    int vcno, cmpno;
    std::size_t cap;
    std::string out;
  } cases[] = {
      {1, 1, 40, "p"},
      {2, 3, 40, "x(\"east\")"},
      {3, 5, 40, "qlongvariablename_ov(\"south\",2)"},
      {3, 5, 10, "qlongvaria"},
  };
  for (const Case& c : cases) {
    std::string out(c.cap, '?');
    int len = 0;
    err.clear();
    krcta2(c.vcno, c.cmpno, 3, vars, sets, ",", 1, out, len, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.substr(0, std::size_t(len)), c.out);
    EXPECT_EQ(len, int(c.out.size()));
  }
  std::string out(40, ' ');
  int len = 0;
  krtest::capture([&] { krcta2(4, 1, 3, vars, sets, ",", 1, out, len, err); });
  EXPECT_EQ(err, "E-VCNO out of range");
}
