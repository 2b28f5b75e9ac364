// The names the programs' code reads with (their sets, subsets, coefficients
// and the elements of their fixed sets) against the descriptions: each name
// stands for the object of that name, and every object has its name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/decomp/decomp_desc.h"
#include "models/ledora/ledora_desc.h"

namespace modeltest {
namespace {

struct Named {
  std::string name;
  int no;
};
struct NamedSubset {
  std::string name;
  int no, small, big;
};
struct NamedElement {
  std::string set;
  std::string element;
  int set_no, position;
};

struct ProgramNames {
  const char* program;
  const models::ModelDesc& (*desc)();
  std::vector<Named> sets, coefs;
  std::vector<NamedSubset> subsets;
  std::vector<NamedElement> elements;
};

#define NAMED(name, no) {#name, no},
#define NAMED_SUBSET(name, no, small, big) {#name, no, small, big},
#define NAMED_ELEMENT(set, element, no) {#set, #element, set, no},

ProgramNames ledora_names() {
  using namespace models::ledora;
  return {"ledora",
          models::ledora_desc,
          {LEDORA_SETS(NAMED)},
          {LEDORA_COEFS(NAMED)},
          {LEDORA_SUBSETS(NAMED_SUBSET)},
          {LEDORA_ELEMENTS(NAMED_ELEMENT)}};
}

ProgramNames decomp_names() {
  using namespace models::decomp;
  return {"decomp",
          models::decomp_desc,
          {DECOMP_SETS(NAMED)},
          {DECOMP_COEFS(NAMED)},
          {DECOMP_SUBSETS(NAMED_SUBSET)},
          {DECOMP_ELEMENTS(NAMED_ELEMENT)}};
}

#undef NAMED
#undef NAMED_SUBSET
#undef NAMED_ELEMENT

const std::vector<ProgramNames>& programs() {
  static const std::vector<ProgramNames> p{ledora_names(), decomp_names()};
  return p;
}

// A set's name less its "_COMM".
std::string stem(const std::string& set) {
  const std::string suffix = "_COMM";
  return set.ends_with(suffix) ? set.substr(0, set.size() - suffix.size()) : set;
}

// As many names as objects, and each name's number is the object of that name.
template <class Object>
void expect_names(const std::vector<Named>& names, const std::vector<Object>& objects) {
  ASSERT_EQ(names.size(), objects.size());
  for (const auto& n : names) {
    ASSERT_TRUE(n.no >= 1 && n.no <= int(objects.size())) << n.name;
    EXPECT_EQ(objects[std::size_t(n.no - 1)].name, n.name);
  }
}

TEST(ModelNames, EachSetAndCoefficientNameIsItsNumber) {
  for (const auto& p : programs()) {
    SCOPED_TRACE(p.program);
    const models::ModelDesc& d = p.desc();
    expect_names(p.sets, d.sets);
    expect_names(p.coefs, d.coefficients);
  }
}

// A subset is named after its small and big sets ("MARG_in_TRAD"), and
// stands for the subset of those two sets.
TEST(ModelNames, EachSubsetNameIsItsNumber) {
  for (const auto& p : programs()) {
    SCOPED_TRACE(p.program);
    const models::ModelDesc& d = p.desc();
    ASSERT_EQ(p.subsets.size(), d.subsets.size());
    for (const auto& s : p.subsets) {
      SCOPED_TRACE(s.name);
      ASSERT_TRUE(s.no >= 1 && s.no <= int(d.subsets.size()));
      const models::SubsetDesc& ss = d.subsets[std::size_t(s.no - 1)];
      EXPECT_EQ(ss.small, s.small);
      EXPECT_EQ(ss.big, s.big);
      const std::string small = d.sets[std::size_t(ss.small - 1)].name, big = d.sets[std::size_t(ss.big - 1)].name;
      EXPECT_EQ(s.name, stem(small) + "_in_" + stem(big));
    }
  }
}

// The named elements of each fixed set are its elements, in order.
TEST(ModelNames, EachFixedElementNameIsItsPosition) {
  for (const auto& p : programs()) {
    SCOPED_TRACE(p.program);
    const models::ModelDesc& d = p.desc();
    for (std::size_t k = 0; k < d.sets.size(); ++k) {
      const models::SetDesc& set = d.sets[k];
      SCOPED_TRACE(set.name);
      std::vector<std::string> named;
      for (const auto& e : p.elements) {
        if (e.set_no != int(k + 1)) continue;
        EXPECT_EQ(e.set, set.name);
        EXPECT_EQ(e.position, int(named.size() + 1)) << e.element;
        named.push_back(e.element);
      }
      EXPECT_EQ(named, set.elements);
    }
  }
}

}  // namespace
}  // namespace modeltest
