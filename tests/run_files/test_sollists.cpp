// The lists of condensed and backsolved variables for the Solution file.
#include <string>
#include <vector>

#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_special.h"
#include "header_array/ha_vec1.h"
#include "kr_test.h"
#include "ondf_fixture.h"
#include "run_files/sollists.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/units.h"

namespace {

using namespace run_files;

template <typename T>
kr::Vec1<T> vec(std::vector<T> v) {
  // Vec1 is indexed from 1 and is given its full size here, because the loop assigns to existing
  // elements and does not append. Element 0 of the source lands at index 1.
  kr::Vec1<T> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out(long(i) + 1) = v[i];
  return out;
}

template <typename T>
std::vector<T> items(const kr::Vec1<T>& v, int n) {
  // Copies the first n entries back to an ordinary vector for comparison. n comes from the caller,
  // so entries beyond the expected count go unexamined.
  std::vector<T> out;
  for (int i = 1; i <= n; ++i) out.push_back(v(i));
  return out;
}

// Four variables of statuses c, o, b, s with 1, 2, 0 and 1 arguments.
struct Model {
  kr::Vec1<char> stat = vec<char>({'c', 'o', 'b', 's'});
  kr::Vec1<int> nind = vec<int>({1, 2, 0, 1});
  // The argument sets of all variables lie end to end, so a start is found by adding up the
  // earlier nind values. x owns entry 1 (set 3), y entries 2 and 3 (sets 1 and 2), z none, and w
  // entry 4 (set 4).
  kr::Vec1<int> stn = vec<int>({3, 1, 2, 4});
  kr::Vec1<std::string> names = vec<std::string>({"x", "y", "z", "w"});
  // Indexed by set number, not by variable: set 2 is the post-simulation one.
  kr::Vec1<char> postsim = vec<char>({'n', 'y', 'n', 'n'});
};

TEST(SolutionVariableLists, SelectsByStatusKeepingTheArgumentSets) {
  krtest::reset_run_state();
  Model m;
  VariableLists out;
  std::string err;
  // Action 'b' takes statuses c and b, so x and z are kept and y and w dropped. The entries of y
  // must still be stepped over in stn. x brings set 3 and z brings none, which leaves nstn at 1.
  fxwcva_lists('b', 4, m.stat, m.nind, m.stn, m.names, 0, 4, m.postsim, out, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(out.count, 2);
  EXPECT_EQ(items(out.nind, 2), (std::vector<int>{1, 0}));
  EXPECT_EQ(items(out.status, 2), (std::vector<char>{'c', 'b'}));
  // Names come out padded with blanks to 80 characters, the width also used for VCLB on the file.
  EXPECT_EQ(out.names(2), std::string("z") + std::string(79, ' '));
  EXPECT_EQ(out.nstn, 1);
  EXPECT_EQ(out.stn(1), 3);

  // Action 'c' keeps x alone. The 1 after the names asks for set numbers that leave out
  // post-simulation sets; with 0, as above, the original number is kept.
  fxwcva_lists('c', 4, m.stat, m.nind, m.stn, m.names, 1, 4, m.postsim, out, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(out.count, 1);
  EXPECT_EQ(out.stn(1), 2);  // set 3 is the second set that is not post-simulation
  // Now set 3 is itself post-simulation and has no number among the remaining sets, which is
  // reported as 0.
  m.postsim(3) = 'y';
  fxwcva_lists('c', 4, m.stat, m.nind, m.stn, m.names, 1, 4, m.postsim, out, err);
  EXPECT_EQ(out.stn(1), 0);
}

TEST(SolutionVariableLists, Refusals) {
  struct Case {
    char action;
    std::vector<char> stat;
    std::vector<int> nind;
    int stn_size;
    const char* err;
  };
  // The first row selects nothing, as action 'c' finds no status c, and an empty selection is an
  // error. In the third row 2 + 3 = 5 arguments exceed a table of 4. The last row has 9 arguments
  // and a table of 9, so its refusal comes from a limit other than the table size.
  const std::vector<Case> cases = {
      {'c', {'b', 'b'}, {1, 1}, 2, "E-Unexpected TempNUMVC"},
      {'x', {'c'}, {1}, 1, "E-Unexpected ACTION"},
      // More arguments than the argument table holds.
      {'b', {'c', 'b'}, {2, 3}, 4, "E-Count problem"},
      {'b', {'c'}, {9}, 9, "E-Count problem"},
  };
  for (const auto& c : cases) {
    krtest::reset_run_state();
    const int n = int(c.stat.size());
    // The argument entries all name set 1, the one set postsim describes, so the set numbers are
    // valid and the refusal has another cause.
    kr::Vec1<int> stn(std::size_t(c.stn_size), 1);
    kr::Vec1<std::string> names(std::size_t(n), "v");
    kr::Vec1<char> postsim(1, 'n');
    VariableLists out;
    std::string err;
    krtest::capture([&] { fxwcva_lists(c.action, n, vec(c.stat), vec(c.nind), stn, names, 0, 1, postsim, out, err); });
    EXPECT_EQ(err, c.err);
  }
}

// The lists written on a Solution file in either style and read back with
// the file's own readers.
TEST(SolutionVariableLists, WrittenOnTheSolutionFileAndReadBack) {
  for (const std::string style : {"ha", "4b"}) {
    SCOPED_TRACE(style);
    krtest::reset_run_state();
    krtest::TempDir dir;
    int unit = ondftest::open_unformatted("run.sl4", "new", "SLNUN ");
    ASSERT_NE(unit, 0);
    std::string err;
    // The loop variable is const, so krflwt is given a string of its own.
    std::string st = style;
    // The style is set on the unit before fxwcva writes, and again after the file is replaced
    // below.
    header_array::krflwt("wr", unit, st, err);
    Model m;
    fxwcva('b', unit, style, 4, m.stat, m.nind, m.stn, m.names, 0, 4, m.postsim, err);
    ASSERT_EQ(err, "");
    // Four places are offered although two variables are selected, and the -1 fill tells a value
    // that was read from one that was not.
    std::vector<int> nind(4, -1), stn(4, -1);
    std::vector<std::string> lb(4), stat(4);
    // Header-array readers find each header by name and return its dimensions. In the other style
    // the test first positions the file with posfil and then reads the data, getting one total.
    if (style == "ha") {
      int rows = 0, cols = 0, n = 0, len = 0;
      std::string ln;
      header_array::getivn(unit, "VCNA", nind, 1, rows, cols, ln, err);
      EXPECT_EQ(rows, 2);
      header_array::getivn(unit, "VCAR", stn, 1, rows, cols, ln, err);
      EXPECT_EQ(rows, 1);
      header_array::getcvn(unit, "VCLB", lb, 80, 1, n, len, ln, err);
      EXPECT_EQ(n, 2);
      EXPECT_EQ(len, 80);
      header_array::getcvn(unit, "VCST", stat, 1, 1, n, len, ln, err);
      EXPECT_EQ(n, 2);
      // This long name is the one for action 'b', which lists both condensed and backsolved
      // variables.
      EXPECT_EQ(kr::rtrim(ln), "VCSTAT(NUMBVC) c=condensed b=backsolved [condensed+backsolve var only]");
    } else {
      std::string buf(4, ' ');
      int total = 0;
      // The file was just written and stands at its end. One rewind serves the four reads, which
      // follow in the order VCNA, VCAR, VCLB, VCST.
      services::fio::rewind(unit);
      services::posfil(unit, "VCNA", buf, err);
      header_array::r1i1bd(unit, nind, "N", 1, total, "    ", err);
      EXPECT_EQ(total, 2);
      services::posfil(unit, "VCAR", buf, err);
      header_array::r1i1bd(unit, stn, "N", 1, total, "    ", err);
      EXPECT_EQ(total, 1);
      services::posfil(unit, "VCLB", buf, err);
      header_array::r1c1bd(unit, lb, 80, "N", 1, total, "    ", err);
      services::posfil(unit, "VCST", buf, err);
      header_array::r1c1bd(unit, stat, 1, "N", 1, total, "    ", err);
      EXPECT_EQ(total, 2);
    }
    ASSERT_EQ(err, "");
    EXPECT_EQ(nind[0], 1);
    // z has no arguments, so it adds a 0 here and nothing to VCAR, which is why that list has one
    // entry for two variables.
    EXPECT_EQ(nind[1], 0);
    EXPECT_EQ(stn[0], 3);
    EXPECT_EQ(lb[0], std::string("x") + std::string(79, ' '));
    EXPECT_EQ(lb[1], std::string("z") + std::string(79, ' '));
    EXPECT_EQ(stat[0].substr(0, 1), "c");
    EXPECT_EQ(stat[1].substr(0, 1), "b");
    // Action 'c' writes no status letters; no variable selected writes nothing.
    services::fio::close(unit);
    // Replacing the file removes the VCST header written for action 'b'; otherwise the search
    // below would find the old one.
    services::fio::OpenSpec spec{"run.sl4", services::fio::Form::unformatted, "replace"};
    ASSERT_EQ(services::fio::open(unit, spec), 0);
    header_array::krflwt("wr", unit, st, err);
    fxwcva('c', unit, style, 4, m.stat, m.nind, m.stn, m.names, 0, 4, m.postsim, err);
    ASSERT_EQ(err, "");
    std::string buf(4, ' ');
    // Starts at 1 so that the 0 expected below has to come from psfils.
    int found = 1;
    services::fio::rewind(unit);
    krtest::capture([&] { header_array::psfils(unit, "VCST", found, err); });
    EXPECT_EQ(found, 0);
    // x was the only variable of status c. Without it action 'c' selects nothing, and fxwcva
    // passes on the error of the list builder.
    m.stat(1) = 'o';
    krtest::capture([&] { fxwcva('c', unit, style, 4, m.stat, m.nind, m.stn, m.names, 0, 4, m.postsim, err); });
    EXPECT_EQ(err, "E-Unexpected TempNUMVC");
    services::fio::close(unit);
  }
}

}  // namespace
