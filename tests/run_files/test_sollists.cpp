// The lists of condensed and backsolved variables for the Solution file.
#include <string>
#include <vector>

#include "kr_test.h"
#include "run_files/sollists.h"

namespace {

using namespace run_files;

template <typename T>
kr::Vec1<T> vec(std::vector<T> v) {
  kr::Vec1<T> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out(long(i) + 1) = v[i];
  return out;
}

template <typename T>
std::vector<T> items(const kr::Vec1<T>& v, int n) {
  std::vector<T> out;
  for (int i = 1; i <= n; ++i) out.push_back(v(i));
  return out;
}

// Four variables of statuses c, o, b, s with 1, 2, 0 and 1 arguments.
struct Model {
  kr::Vec1<char> stat = vec<char>({'c', 'o', 'b', 's'});
  kr::Vec1<int> nind = vec<int>({1, 2, 0, 1});
  kr::Vec1<int> stn = vec<int>({3, 1, 2, 4});
  kr::Vec1<std::string> names = vec<std::string>({"x", "y", "z", "w"});
  kr::Vec1<char> postsim = vec<char>({'n', 'y', 'n', 'n'});
};

TEST(SolutionVariableLists, SelectsByStatusKeepingTheArgumentSets) {
  krtest::reset_run_state();
  Model m;
  VariableLists out;
  std::string err;
  fxwcva_lists('b', 4, m.stat, m.nind, m.stn, m.names, 0, 4, m.postsim, out, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(out.count, 2);
  EXPECT_EQ(items(out.nind, 2), (std::vector<int>{1, 0}));
  EXPECT_EQ(items(out.status, 2), (std::vector<char>{'c', 'b'}));
  EXPECT_EQ(out.names(2), std::string("z") + std::string(79, ' '));
  EXPECT_EQ(out.nstn, 1);
  EXPECT_EQ(out.stn(1), 3);

  fxwcva_lists('c', 4, m.stat, m.nind, m.stn, m.names, 1, 4, m.postsim, out, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(out.count, 1);
  EXPECT_EQ(out.stn(1), 2);  // set 3 is the second set that is not post-simulation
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
    kr::Vec1<int> stn(std::size_t(c.stn_size), 1);
    kr::Vec1<std::string> names(std::size_t(n), "v");
    kr::Vec1<char> postsim(1, 'n');
    VariableLists out;
    std::string err;
    krtest::capture([&] { fxwcva_lists(c.action, n, vec(c.stat), vec(c.nind), stn, names, 0, 1, postsim, out, err); });
    EXPECT_EQ(err, c.err);
  }
}

}  // namespace
