// Bracketed argument lists of set names and quoted element names.
#include <string>
#include <vector>

#include "command_file/arglist.h"
#include "kr_test.h"

namespace {

using namespace command_file;

// Sets are known by their numbers in this list: COM is 1, REG is 2 and IND is 3.
class ArgLists : public krtest::RunTest {
 protected:
  kr::Vec1<std::string> sets = [] {
    kr::Vec1<std::string> s(3, "");
    s(1) = "COM", s(2) = "REG", s(3) = "IND";
    return s;
  }();
  std::string err, out;
  // Reads one line into a list with room for three arguments, leaving the error text and terminal
  // output in err and out. The action 'w' takes the line as a whole list.
  ArgList read(char action, const std::string& line, int elements_ok = 1, int elem_with_set = 0) {
    ArgList a(3);
    out = krtest::capture([&] { clas(action, line, sets, 3, elements_ok, elem_with_set, a, err); });
    return a;
  }
};

TEST_F(ArgLists, Accepted) {
  struct Case {
    const char* line;
    int elem_with_set;
    std::vector<int> sets;
    std::vector<std::string> elements;
  };
  // For each argument, sets(k) holds the set number, or 0 for an element alone. An element given
  // with its set has the negative number, so "r1":REG gives -2 and "r1". Names match in either
  // case, an element of 12 characters still fits, and text after ")" is ignored.
  const std::vector<Case> cases = {
      {"(COM,\"r1\")", 0, {1, 0}, {"", "r1"}},
      {" ( com , REG ) rest", 0, {1, 2}, {"", ""}},
      {"(\"abcdefghijkl\")", 0, {0}, {"abcdefghijkl"}},
      {"(\"r1\":REG,IND)", 1, {-2, 3}, {"r1", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ArgList a = read('w', c.line, 1, c.elem_with_set);
    ASSERT_EQ(err, "");
    // The three flags are each 1 after a good list, so one sum checks them together.
    EXPECT_EQ(a.goon + a.valid + a.endfound, 3) << out;
    ASSERT_EQ(a.nargs, int(c.sets.size()));
    for (int k = 1; k <= a.nargs; ++k) {
      EXPECT_EQ(a.sets(k), c.sets[std::size_t(k - 1)]);
      EXPECT_EQ(kr::rtrim(a.elements(k)), c.elements[std::size_t(k - 1)]);
    }
  }
}

TEST_F(ArgLists, Refused) {
  struct Case {
    const char* line;
    int elements_ok;
    int goon, valid;
    const char* shown;  // marker and message as printed
  };
  // The line is printed after one blank, so the marker for character n is in column n + 1: in
  // "(COM REG)" the R is character 6 and has six blanks before its "?". When the line ends too
  // early, the marker stands just past its last character.
  const std::vector<Case> cases = {
      {"COM)", 1, 0, 1, " ?\n Expecting '('.\n"},
      {"(COM REG)", 1, 0, 1, "      ?\n Expected ',' or ')'.\n"},
      // After a fault that only makes the list invalid the reading goes on,
      // and the ")" that follows is no set name.
      {"(\"abcdefghijklm\")", 1, 0, 0, "  ?\n Element names are restricted to 12 characters.\n"},
      {"(\"r1\")", 0, 0, 0, "  ?\n Element names not allowed here\n"},
      {"(XYZ)", 1, 0, 0, "  ?\n Unknown set name 'XYZ'.\n"},
      {"(1A)", 1, 0, 1, "  ?\n Expecting a set name\n"},
      {"(COM,REG,IND,COM)", 1, 0, 0, "              ?\n Too many arguments. At most 3 are allowed.\n"},
      {"(COM,", 1, 0, 1, "      ?\n Expecting set/element followed by ')' to end arguments\n"},
      {"(COM,", 0, 0, 1, "      ?\n Expecting set followed by ')' to end arguments\n"},
      {"(COM", 1, 0, 1, "     ?\n Expecting ')' to end arguments\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ArgList a = read('w', c.line, c.elements_ok);
    ASSERT_EQ(err, "");
    EXPECT_EQ(a.goon, c.goon);
    EXPECT_EQ(a.valid, c.valid);
    EXPECT_TRUE(krtest::has(out, " " + std::string(c.line) + "\n" + c.shown)) << out;
  }
}

TEST_F(ArgLists, OverSeveralLines) {
  ArgList a(3);
  krtest::capture([&] {
    // 's' starts a list and 'c' continues it in the same ArgList, so REG becomes argument 2.
    clas('s', "(COM,", sets, 3, 1, 0, a, err);
    clas('c', "REG)", sets, 3, 1, 0, a, err);
  });
  ASSERT_EQ(err, "");
  EXPECT_EQ(a.endfound, 1);
  EXPECT_EQ(a.nargs, 2);
  EXPECT_EQ(a.sets(2), 2);
}

}  // namespace
