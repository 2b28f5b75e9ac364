// Texts placed in fields and heading lines with references and blocks.
#include <string>
#include <vector>

#include "kr_test.h"
#include "services/fio.h"
#include "services/units.h"
#include "../services/input_support.h"
#include "text_output/tx_place.h"

using namespace text_output;

namespace {

class TxPlace : public krtest::RunTest {
 protected:
  std::string err;
  // The lines wrparl writes at the terminal for the given heading lines.
  std::vector<std::string> heading(const std::vector<std::string>& lines, const std::vector<std::string>& refs,
                                   int width, int first = 1, int last = -1) {
    std::vector<int> lens;
    for (const std::string& r : refs) lens.push_back(int(r.size()));
    if (last < 0) last = int(lines.size());
    krtest::TempDir dir;
    int unit = 0;
    krtest::open_on_new_unit(unit, "h.txt", "replace");
    services::krunits.width[std::size_t(unit - services::kFirstUnit + 1)] = 200;
    wrparl(unit, lines, first, last, refs, int(refs.size()), lens, width, err);
    services::fio::close(unit);
    return krtest::lines(krtest::read_file("h.txt"));
  }
};

}  // namespace

TEST_F(TxPlace, TextsInFields) {
  struct Case {
    const char* pos;
    std::string text;
    std::size_t width;
    std::string field;
  } cases[] = {
      {"c", "abc", 10, "   abc    "},
      {"r", "abc", 10, "       abc"},
      {"l", "abc", 10, "abc       "},
      {"l", "abcdefgh", 5, "abc.."},
      {"r", "abcdefgh", 3, "a.."},
      {"C", "abcdefgh", 5, "abc.."},  // a text that is cut never looks at the letter
      {"c", "    ", 6, "      "},
      {"c", "abcdef  ", 6, "abcdef"},
      {"r", "12", 11, "         12"},
  };
  for (const Case& c : cases) {
    std::string f(c.width, '?');
    err.clear();
    krptcs(c.pos, c.text, f, err);
    EXPECT_EQ(err, "") << c.pos << c.text;
    EXPECT_EQ(f, c.field) << c.pos << "|" << c.text << "|";
  }
  struct Bad {
    const char* pos;
    std::size_t width;
    const char* err;
  } bad[] = {{"C", 10, "E-Unexpected POSCH"}, {"x", 10, "E-Unexpected POSCH"}, {"l", 2, "E-WIDTH too small"}};
  for (const Bad& b : bad) {
    std::string f(b.width, '?');
    err.clear();
    krtest::capture([&] { krptcs(b.pos, "abc", f, err); });
    EXPECT_EQ(err, b.err);
    EXPECT_EQ(f, std::string(b.width, '?'));  // left as it was
  }
}

TEST_F(TxPlace, HeadingLines) {
  struct Case {
    std::string line;
    std::vector<std::string> refs;
    int width;
    std::string out;
  } cases[] = {
      {"Page %1 of this Display file", {"12"}, 80, "Page 12 of this Display file"},
      {"a %1 b", {""}, 80, "a  b"},
      {"%0 and %7 and %x and 50% of %", {"1"}, 80, "%0 and %7 and %x and 50% of %"},
      {"x %2y z", {"1", "2"}, 80, "x %2y z"},
      {"x %-1 %+1", {"A"}, 80, "x %-1 A"},
      {"a%L(%L)b", {}, 80, "ab"},
      {"%C) stays", {}, 80, "%C) stays"},
      {"Page %1 %R(end%R)", {"3"}, 20, "Page %1          en"},
      {"%C(Title%C)", {}, 20, "       Title"},
      {"ab%L(cd%L)ef", {}, 80, "abcdef"},
      {"%R(right%R)left text", {}, 16, "left text  righ"},
      {"%C(%1 x%C)", {"Pg"}, 10, "   Pg x"},
      // A block closes at the first closing marker of its letter.
      {"%L(a%L(b%L(c%L(d%L)%L)%L)%L)", {}, 40, "a%L(b%L(c%L(d%L)%L)%L)"},
      // A right block inside a centred one: only the centred block's written
      // text ("a") is placed.
      {"%C(a%R(b%R)%C)", {}, 20, "         a"},
      {"%L(ab", {}, 40, "%L(ab"},
      {"123456789012345", {}, 10, "123456789"},
      {"   ", {}, 10, " "},
  };
  for (const Case& c : cases) {
    err.clear();
    const std::vector<std::string> got = heading({c.line + "      "}, c.refs, c.width);
    EXPECT_EQ(err, "");
    ASSERT_EQ(got.size(), 1u) << c.line;
    EXPECT_EQ(got[0], c.out) << c.line;
  }
  // A range of lines; first beyond last writes nothing.
  const std::vector<std::string> lines = {"one", "two", "three"};
  EXPECT_EQ(heading(lines, {}, 80, 2, 3), std::vector<std::string>({"two", "three"}));
  EXPECT_TRUE(heading(lines, {}, 80, 3, 2).empty());
  // Widths beyond the 200-column levels are taken as 200.
  EXPECT_EQ(heading({std::string(300, 'x')}, {}, 500)[0], std::string(199, 'x'));
}

TEST_F(TxPlace, PauseTakesOneAnswerLine) {
  krtest::TempDir dir;
  inputtest::use_stored_input("f\n\nno more\n");
  std::string a(1, '?');
  krtest::capture([&] { krpaus(a, err); });
  EXPECT_EQ(a, "f");
  krtest::capture([&] { krpaus(a, err); });  // an empty line is an answer
  EXPECT_EQ(a, " ");
  krtest::capture([&] { krpaus(a, err); });  // only the first character reaches the caller
  EXPECT_EQ(a, "n");
  EXPECT_EQ(err, "");
}
