// The choice dialogue at the terminal and its list mode, driven by answers
// from a Stored-input file.
#include <string>
#include <vector>

#include "../services/input_support.h"
#include "choice_support.h"
#include "command_file/chdialog.h"
#include "kr_test.h"
#include "services/errors.h"
#include "services/settings.h"

namespace {

using namespace command_file;

using choicetest::ints;

// Variables x(COM,REG) with 6 components, the macro y, and z(IND) with 4
// components of which only 1 and 3 are eligible.
class Dialogue : public inputtest::InputTest {
 protected:
  kr::Vec1<std::string> names = choicetest::texts({"x", "y", "z"});
  kr::Vec1<std::string> setnames = choicetest::texts({"COM", "REG", "IND", "SUB", "ONE"});
  // SUB is {c2, c3} of COM (a position map); ONE is {c3}, the second
  // element of SUB (an offset).
  kr::Vec1<int> setsize = ints({3, 2, 4, 2, 1}), elstart = ints({0, 3, 5, 9, 11});
  // The elements of the sets follow each other, and elstart holds the place before each set's
  // first one: SUB has offset 9 and two elements, so it fills places 10 and 11.
  kr::Vec1<std::string> elements =
      choicetest::texts({"c1", "c2", "c3", "r1", "r2", "i1", "i2", "i3", "i4", "c2", "c3", "c3"});
  // Each column describes one subset relation: set 4 (SUB) in set 1 (COM), then set 5 (ONE) in set
  // 4. By the map, elements 1 and 2 of SUB are elements 2 and 3 of COM. ONE is linked to COM only
  // through SUB: its element 1 is element 1 + 1 = 2 of SUB, and so element 3 of COM.
  kr::Vec1<int> little = ints({4, 5}), big = ints({1, 4}), reloff = ints({0, 1}), mapstart = ints({0, 0}),
                relmap = ints({2, 3});
  kr::Vec1<char> kind = [] {
    kr::Vec1<char> k(2, 'm');
    k(2) = 'i';
    return k;
  }();
  SetTable table{5, setnames, setsize, elstart, elements, 2, little, big, kind, reloff, mapstart, relmap};
  kr::Vec1<int> ncomp = ints({6, 1, 4}), vstart = kr::Vec1<int>(3, 0);
  // argstart is the offset of a variable's first argument in argsets: x uses places 1 and 2, z
  // uses place 3, and y has no arguments.
  kr::Vec1<int> nargs = ints({2, 0, 1}), argstart = ints({0, 2, 2}), argsets = ints({1, 2, 3});
  ChoiceVars vars{3, names, ncomp, vstart};
  VarArgs args{nargs, argstart, argsets};
  // ellist has entries just for a variable that is partly eligible. The counts 6 and 1 equal the
  // component counts of x and y, so the entries 1 and 3 belong to z.
  kr::Vec1<int> el = ints({6, 1, 2}), ellist = ints({1, 3});
  kr::Vec1<int> ch = kr::Vec1<int>(3, -1), chlist = kr::Vec1<int>(30, 0), order = kr::Vec1<int>(3, 0);
  // The letters cover every component in one row, 6 + 1 + 4 = 11.
  kr::Vec1<char> elig = kr::Vec1<char>(11, ' '), choice = kr::Vec1<char>(11, ' ');
  int chlen = -1;
  std::string err, out;
  long long total = -1;
  int nord = 0;

  // Runs the dialogue with these menu letters on these answers.
  void run(std::string_view menu, const std::string& answers, bool recovery = true) {
    // Replaces the stored answers, runs chss once and keeps its output, total and error. The
    // answers must be in place before chss starts to read, and each call sets the recovery mode
    // anew, so a test can mix both modes.
    err.clear();
    inputtest::use_stored_input(answers);
    services::krsrec(recovery ? 1 : 0);
    // The capital letter in the menu is the default that an empty answer takes. A menu of one
    // letter goes directly to that way of choosing.
    ChoiceDialog d{"endogenous", "retained", menu, vars, 30, "MMLIST", el, 2, ellist, ch, chlen, chlist, vstart, 80,
                   elig, choice};
    d.args = &args;
    d.setnames = &setnames;
    d.nsets = 5;
    d.settable = &table;
    d.setinfo = 1;
    d.keep_order = 1;
    d.order = &order;
    d.ordcap = 3;
    out = krtest::capture([&] { chss(d, total, err); });
    nord = d.nord;
  }
  // The counts, then the pointer list.
  std::vector<int> result() const {
    std::vector<int> r = {ch(1), ch(2), ch(3)};
    for (int i = 1; i <= chlen; ++i) r.push_back(chlist(i));
    return r;
  }
  // The variables in the order they were chosen, which keep_order asks the dialogue to record;
  // nord tells how many places of order are filled.
  std::vector<int> ordered() const {
    std::vector<int> r;
    for (int i = 1; i <= nord; ++i) r.push_back(order(i));
    return r;
  }
};

TEST_F(Dialogue, WaysOfChoosing) {
  struct Case {
    const char* menu;
    const char* answers;
    std::vector<int> result;
    std::vector<int> order;
    const char* shown;  // a text of the output
  };
  // Results are the three counts followed by the listed components. "All" of z means its eligible
  // components, so 'a' gives 6, 1, 2 and the list 1, 3; x and y are complete and need no list.
  // Typing 4 2 for x stores 2 and 4 in rising order. The order of the variables follows the
  // answers: naming y before x with 'f' gives 2, 1.
  const std::vector<Case> cases = {
      {"amn1fsLw", "a\n", {6, 1, 2, 1, 3}, {1, 2, 3}, "  a     ALL components of ALL"},
      {"amn1fsLw", "N\n", {0, 0, 0}, {}, "  Total number (of components) chosen to\n    be retained is 0."},
      {"amn1fsLw", "m\n", {0, 1, 0}, {2}, "  L     LISTS of variables, all or some of whose"},
      {"amn1fsLw", "\na z\nf\n", {0, 0, 2, 1, 3}, {3}, " > Next command (or ? for help)"},
      {"amn1fsLw", "1\nz\n", {0, 0, 2, 1, 3}, {3}, " Enter the NAME of the vector to be retained."},
      {"amn1fsLw", "f\n2\ny\nx\n", {6, 1, 0}, {2, 1}, " Enter the NAME of the last vector to be retained."},
      {"amn1fsLw", "s\nn\na\ns\n1\n3\n", {0, 1, 1, 3}, {2, 3}, " What follows is a list of all the endogenous variables."},
      {"a", "", {6, 1, 2, 1, 3}, {1, 2, 3}, ""},
      {"L", "s x\n2\n4 2\nf\n", {2, 0, 0, 2, 4}, {1}, " Type in the 2 ACTUAL COMPONENT(S) of 'x' you"},
  };
  for (const auto& c : cases) {
    err.clear();
    run(c.menu, c.answers);
    ASSERT_EQ(err, "") << c.menu << " " << c.answers << out;
    EXPECT_EQ(result(), c.result) << c.answers << out;
    // The order is checked apart from the counts, since the counts are kept by variable number and
    // cannot show which was named first.
    EXPECT_EQ(ordered(), c.order) << c.answers;
    EXPECT_TRUE(krtest::has(out, c.shown)) << c.answers << out;
  }
  // A single 'a' asks nothing and shows no heading.
  EXPECT_FALSE(krtest::has(out, "CHOICE OF WHICH")) << out;
}

TEST_F(Dialogue, TurnsThatAreRepeated) {
  // 's' with none chosen is not valid without 'n' among the letters; a
  // repeated name ends the 'f' mode; 'w' lists and asks again; a bad letter.
  run("amsfLw", "s\nn\nn\nn\nf\n2\nx\nx\nw\nx\na\n");
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(result(), std::vector<int>({6, 1, 2, 1, 3}));
  // The total of 9 is 6 for x, 1 for y and the 2 eligible components of z. The final 'a' is what
  // completes the choice, after the 'x' typed at the menu has been refused.
  for (const char* shown : {"This is not a valid choice since there must be at least one.",
                            "   This is a repetition since vector 'x' has", " Please make your choice again.",
                            "  TOTAL NUMBER OF endogenous VARIABLES IS 9.", " Just 2 of the 4 components of 'z'",
                            " You will now be asked again to choose the", " Your choice 'x' is not one of those expected."})
    EXPECT_TRUE(krtest::has(out, shown)) << shown << "\n" << out;
  // In 's', 'w' for z lists z's own eligible components.
  run("s", "n\nn\nw\na\n");
  // With 's' as the sole letter there is no menu question: the two answers n are for x and y, and
  // w and a are for z.
  ASSERT_EQ(err, "") << out;
  EXPECT_TRUE(krtest::has(out, " Just 2 of the 4 components of variable 'z' are\n    endogenous. These are components numbered:\n  1, 3"))
      << out;
  // Brief prompts: the menu on one line.
  services::krsfpr(0);
  // The default is moved to the front of the brief menu and named as such; the next call has no
  // capital letter and so shows no default.
  run("amnL", "n\n");
  EXPECT_TRUE(krtest::has(out, "\n   L(ists - the default) A(ll) M(acros) N(one)\n")) << out;
  run("amn", "n\n");
  EXPECT_TRUE(krtest::has(out, "\n   A(ll) M(acros) N(one)\n")) << out;
  // Full prompts are switched on again because the setting is held outside this fixture.
  services::krsfpr(1);
  // Outside recovery mode a refused turn ends the run.
  run("amn1fsLw", "1\nnothing\n", false);
  EXPECT_EQ(err, "E-Unexpected input in non-recovery mode");
}

TEST_F(Dialogue, ListCommands) {
  struct Case {
    const char* answers;
    std::vector<int> result;
    std::vector<const char*> shown;
  };
  // The first argument runs fastest: x(COM,"r1") is components 1 to 3 and x(COM,"r2") is 4 to 6.
  // So SUB with "R2" gives 2 + 3 = 5 and 3 + 3 = 6, and ONE with REG gives 3 and 6. Adding the
  // latter to 1, 2, 3 leaves four components, as 3 counts once. A bare "(COM,REG)" selects
  // variables with exactly these arguments in this order. An unknown name in a list does not stop
  // the names after it, and q confirmed with y drops the choice made so far.
  const std::vector<Case> cases = {
      {"M\nf\n", {0, 1, 0}, {" (All components of 'y' chosen to be retained.)"}},
      {"a x y\nc\nf\n", {6, 1, 0}, {"  TOTAL NUMBER OF retained VARIABLES (SO FAR) IS 7.", " All 6 components of 'x'"}},
      {"s x\n2\n2 5\nc\nf\n", {2, 0, 0, 2, 5}, {" Just 2 of the 6 components of 'x' -- namely components:\n  2, 5\n"}},
      {"a (COM,REG)\nf\n", {6, 0, 0}, {" (All components of 'x' chosen to be retained.)"}},
      {"a (REG,COM)\nf\n", {0, 0, 0}, {" There are no variables of the form\n  '(REG,COM)'\n", " available for selection."}},
      {"a (COM,REG) y\nf\n", {6, 1, 0}, {}},
      {"a (COM,\nf\n", {0, 0, 0}, {" Ignoring the rest of this input line."}},
      {"a\nf\n", {0, 0, 0}, {" No variables specified. (No change made.)"}},
      {"a x\na x\nf\n", {6, 0, 0}, {" (6 of these components were already retained.)"}},
      {"m x\nn\nf\n", {0, 0, 0}, {" This is not one of the expected commands."}},
      {"zz\n\nf\n", {0, 0, 0}, {"COMMAND          MEANING", "c                Which are the retained variables (so far)?"}},
      {"? a q\nf\n", {0, 0, 0}, {" TO CHOOSE ALL endogenous COMPONENTS OF A VARIABLE", " (Note that if you quit you will"}},
      {"? z\nf\n", {0, 0, 0}, {" There is no command called 'z'."}},
      {"a y\nq\nn\nf\n", {0, 1, 0}, {" Are you sure [y/n] ?"}},
      {"a y\nq\ny\n\na x\nf\n", {6, 0, 0}, {" Please make your choice again."}},
      {"a w x\nf\n", {6, 0, 0}, {" 'w' is not one of the variables."}},
      {"a x(COM,\"r1\")\nc\nf\n", {3, 0, 0, 1, 2, 3}, {" -- namely components:\n  1-3\n"}},
      {"a x(SUB, \"R2\") y\nf\n", {2, 1, 0, 5, 6}, {}},
      {"a x(ONE,REG)\nf\n", {2, 0, 0, 3, 6}, {}},
      {"a x(COM,\"r1\")\na x(ONE,REG)\nf\n", {4, 0, 0, 1, 2, 3, 6},
       {" Some components of 'x' have been specified more than once."}},
      {"a x(\"r1\",COM)\nf\n", {0, 0, 0},
       {" Argument number 1 of variable 'x' is '\"r1\"'.\n   This is not an element of the required set 'COM'."}},
      {"a x(REG,REG)\nf\n", {0, 0, 0}, {"   This is not a subset of the required set 'COM'."}},
      {"a x(COM)\nf\n", {0, 0, 0}, {" Expected 2 arguments for variable 'x', but found 1."}},
      {"a q(COM)\nf\n", {0, 0, 0}, {" Unknown variable 'q'."}},
  };
  for (const auto& c : cases) {
    err.clear();
    // The leading empty line answers the menu with its default, lists; the commands of the case
    // start after it. After a confirmed q the menu returns, which is why that case has another
    // empty line.
    run("amnL", std::string("\n") + c.answers);
    ASSERT_EQ(err, "") << c.answers << out;
    EXPECT_EQ(result(), c.result) << c.answers << out;
    for (const char* shown : c.shown) EXPECT_TRUE(krtest::has(out, shown)) << c.answers << "\n" << shown << "\n" << out;
  }
}

TEST_F(Dialogue, ArgumentListsToComponentNumbers) {
  // Splits the text at "(": clas reads the brackets into an argument list, then clcmpa turns the
  // name and that list into component numbers.
  auto numbers = [&](const std::string& line, int& success, int& sorted) {
    ArgList a(16);
    kr::Vec1<int> list(8, 0);
    CompList l{list, 8, "MMLIST"};
    // The offset of 1 makes clcmpa write from list(2) on, so the results are read back from
    // l.offset + i.
    l.offset = 1;
    out = krtest::capture([&] {
      clas('w', line.substr(line.find('(')), setnames, 5, 1, 0, a, err);
      clcmpa(line.substr(0, line.find('(')), a, table, vars, args, l, nullptr, success, err);
    });
    sorted = l.sorted;
    std::vector<int> r;
    for (int i = 1; i <= l.count; ++i) r.push_back(list(l.offset + i));
    return r;
  };
  int success = 0, sorted = 0;
  EXPECT_EQ(numbers("x(COM,REG)", success, sorted), std::vector<int>({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(sorted, 1);
  // All four components of z are returned although two are eligible; clcmpa works out the numbers
  // and leaves eligibility to its caller. The name is found in spite of its capital.
  EXPECT_EQ(numbers("Z(IND)", success, sorted), std::vector<int>({1, 2, 3, 4}));
  EXPECT_EQ(numbers("x(SUB,\"r2\")", success, sorted), std::vector<int>({5, 6}));
  ASSERT_EQ(err, "");
  // More components than the list holds.
  kr::Vec1<int> small(3, 0);
  // x(COM,REG) needs six places and this list has three. The message must contain the name given
  // here for the limit.
  CompList l{small, 3, "MMLIST"};
  ArgList a(16);
  out = krtest::capture([&] {
    clas('w', "(COM,REG)", setnames, 5, 1, 0, a, err);
    clcmpa("x", a, table, vars, args, l, nullptr, success, err);
  });
  EXPECT_TRUE(services::iserr(err));
  EXPECT_TRUE(krtest::has(out, "MMLIST")) << out;
  // A position map that points outside the superset is an internal fault.
  err.clear();
  // COM has three elements, so position 9 cannot exist. The changed map is used by table at once,
  // and it ends with this test because the fixture is built afresh for the next.
  relmap(2) = 9;
  numbers("x(SUB,REG)", success, sorted);
  EXPECT_TRUE(krtest::has(err, "E-Bad SSMP POS")) << err;
}

// One variable of 1,000,000 components, all but component 2 eligible.
TEST_F(Dialogue, AMillionComponents) {
  constexpr int kN = 1000000;
  const kr::Vec1<std::string> bignames = choicetest::texts({"big"});
  kr::Vec1<int> bigncomp = ints({kN}), bigstart(1, 0), bigel = ints({kN - 1}), bigellist(kN, 0);
  bigellist(1) = 1;
  // Component 2 is left out, so from 3 on each component sits one place lower: 3 goes to place 2
  // and 1000000 to place 999999.
  for (int j = 3; j <= kN; ++j) bigellist(j - 1) = j;
  ChoiceVars big{1, bignames, bigncomp, bigstart};
  kr::Vec1<int> bigch(1, 0), biglist(kN + 1, 0);
  kr::Vec1<char> bigelig(kN, ' '), bigchoice(kN, ' ');
  int biglen = 0;
  // Component 2 in the first request brings the message that it is not eligible; "a big" then
  // takes the 999999 eligible ones.
  inputtest::use_stored_input("s big\n2\n1000000 2\na big\nc\nf\n");
  services::krsrec(1);
  // This dialogue is given no argument lists or set table, as the variable is always named without
  // brackets.
  ChoiceDialog d{"endogenous", "retained", "L", big, kN + 1, "MMLIST", bigel, kN - 1, bigellist, bigch, biglen,
                 biglist, bigstart, 80, bigelig, bigchoice};
  out = krtest::capture([&] { chss(d, total, err); });
  // The output is cut to 4000 characters so that a failure does not print an enormous text.
  ASSERT_EQ(err, "") << out.substr(0, 4000);
  EXPECT_EQ(total, kN - 1);
  EXPECT_EQ(biglen, kN - 1);
  EXPECT_EQ(biglist(2), 3);
  EXPECT_TRUE(krtest::has(out, " Component number 2 of variable 'big' is not endogenous")) << out.substr(0, 4000);
  EXPECT_TRUE(krtest::has(out, " -- namely components:\n  1, 3-1000000\n")) << out.substr(0, 4000);
}

TEST_F(Dialogue, ListCommandsOutsideRecovery) {
  // Recovery mode answers each of these commands with a message and goes on, as in ListCommands;
  // without it the same input has to leave an error. The menu is 'L' alone, so no empty line comes
  // first.
  for (const char* answers : {"m x\n", "a\n", "a (REG,COM)\n", "a nothing\n", "a (COM,\n"}) {
    err.clear();
    run("L", answers, false);
    EXPECT_TRUE(services::iserr(err)) << answers << out;
  }
  run("L", "m x\n", false);
  EXPECT_EQ(err, "E - Error in non-recovery mode");
  // In recovery mode q asks for confirmation and the dialogue carries on; with recovery off this
  // sequence ends in an error.
  run("L", "q\na y\nf\n", false);
  EXPECT_EQ(err, "E-Unexpected input in non-recovery mode") << out;
}

}  // namespace
