// Formulas run alone and then with their work shared among helper threads
// however small it is (engine/share.h): the same Error text, terminal
// output and coefficient bits are expected either way.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/share.h"
#include "kr_test.h"

namespace modeltest {

// What a run of formulas left: its Error text, its terminal output and the
// values of every coefficient.
struct FormulaOutcome {
  std::string err, out;
  std::vector<std::vector<float>> c;
};

// Every formula's work shared in pieces among three helpers however small
// it is, for the life of the object.
struct SharedAlways {
  SharedAlways() { engine::share_setup(3, 0); }
  ~SharedAlways() { engine::share_defaults(); }
};

// run() (which sets its data up afresh and gives a FormulaOutcome) once
// with no helper, once with every formula's work shared in pieces among
// three; the two must agree bit for bit, and the output must hold `shows`.
template <class Run>
void expect_same_when_shared(Run&& run, std::string_view shows) {
  engine::share_setup(0, 0);
  const FormulaOutcome alone = run();
  const FormulaOutcome shared = [&] {
    SharedAlways helpers;
    return run();
  }();
  EXPECT_EQ(shared.err, alone.err);
  EXPECT_EQ(shared.out, alone.out);
  EXPECT_TRUE(krtest::has(alone.out, std::string(shows))) << alone.out;
  ASSERT_EQ(shared.c.size(), alone.c.size());
  for (std::size_t k = 0; k < alone.c.size(); ++k) {
    ASSERT_EQ(shared.c[k].size(), alone.c[k].size());
    for (std::size_t i = 0; i < alone.c[k].size(); ++i)
      ASSERT_EQ(std::bit_cast<std::uint32_t>(shared.c[k][i]), std::bit_cast<std::uint32_t>(alone.c[k][i]))
          << "coefficient " << k + 1 << " element " << i;
  }
}

}  // namespace modeltest
