// Every formula of both programs against the operands its model statement
// names: with each coefficient holding values of its own (different from
// coefficient to coefficient and from element to element), changing every
// value of a named operand changes the formula's result, and changing any
// coefficient the statement does not name leaves the result the same bits.
// A formula that reads another coefficient of the same shape as the one
// its statement names fails both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "decomp_fixture.h"
#include "engine/coefstore.h"
#include "engine/sequencer.h"
#include "kr_test.h"
#include "ledora_fixture.h"
#include "models/decomp/decomp_desc.h"
#include "models/decomp/sequencers.h"
#include "models/ledora/entry.h"
#include "models/ledora/ledora_desc.h"
#include "models/ledora/m00002.h"
#include "models/ledora/m00003_5.h"
#include "models/ledora/sequencers.h"
#include "models/ledora/storage.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace {

namespace ld = models::ledora;

// The value of element i (from 0) of coefficient k: positive, between 1 and
// 9, a multiple of 2^-17 so that sums of a few of them stay exact in
// single precision, and scattered over coefficients and elements.
float own_value(int k, std::size_t i) {
  std::uint32_t h = std::uint32_t(k) * 0x9E3779B1u ^ std::uint32_t(i) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return 1.0f + float(h & 0xFFFFFu) * 0x1p-17f;
}

// A changed value: of the other sign, larger in size and never zero, so
// that sums, products, quotients, absolute values and sign tests all see it.
float changed(float x) { return -(2.0f * x + 1.0f); }

bool same_bits(const engine::CoefVec& a, const engine::CoefVec& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// Runs every formula of the program's sequencers against its statement in
// the description; returns one line per operand whose change the formula
// ignores and per other coefficient whose change it sees, and the number
// of formulas checked.
std::vector<std::string> operand_faults(const models::ModelDesc& d,
                                        std::initializer_list<std::span<const engine::Step>> sequencers,
                                        engine::CoefArrays& a, int& checked) {
  const int ncoef = int(d.coefficients.size());
  for (int k = 1; k <= ncoef; ++k) {
    engine::CoefVec& c = a.c[std::size_t(k)];
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = own_value(k, i);
  }
  const std::vector<engine::CoefVec> base(a.c.begin(), a.c.end());
  std::vector<std::string> faults;
  checked = 0;
  for (std::span<const engine::Step> steps : sequencers) {
    for (const engine::Step& step : steps) {
      if (step.kind != engine::StepKind::formula) continue;
      const models::StmtDesc& st = d.statements.at(std::size_t(step.a - 1));
      EXPECT_EQ(st.no, step.a);
      EXPECT_EQ(st.kind, models::Kind::formula) << "statement " << step.a;
      const int target = st.obj;
      const std::string who = "formula " + std::to_string(st.routine) + " (statement " + std::to_string(st.no) + ")";
      // The target's values after the routine, coefficient k changed first
      // (none when k is 0); every coefficient is as the base holds it after.
      auto result = [&](int k) {
        a.c[std::size_t(target)] = base[std::size_t(target)];
        if (k != 0)
          for (float& x : a.c[std::size_t(k)]) x = changed(x);
        std::string err;
        const std::string out = krtest::capture([&] { step.routine(engine::FormulaArgs{'y', 0}, err); });
        EXPECT_EQ(err, "") << who << " coefficient " << k << "\n" << out;
        engine::CoefVec r = a.c[std::size_t(target)];
        if (k != 0) a.c[std::size_t(k)] = base[std::size_t(k)];
        a.c[std::size_t(target)] = base[std::size_t(target)];
        return r;
      };
      const engine::CoefVec unchanged = result(0);
      for (int k = 1; k <= ncoef; ++k) {
        const bool named = std::find(st.rhs.begin(), st.rhs.end(), k) != st.rhs.end();
        // The target's own values matter only where it is an operand.
        if (k == target && !named) continue;
        const bool same = same_bits(result(k), unchanged);
        if (named && same) faults.push_back(who + " ignores its operand " + d.coefficients[std::size_t(k - 1)].name);
        if (!named && !same) faults.push_back(who + " reads " + d.coefficients[std::size_t(k - 1)].name);
      }
      ++checked;
    }
  }
  return faults;
}

int formula_count(const models::ModelDesc& d) {
  int n = 0;
  for (const models::StmtDesc& st : d.statements) n += st.kind == models::Kind::formula;
  return n;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// ledora on 2 regions, 3 traded commodities (the second the margin one), 1
// capital good and 2 endowments, the subsets placed as the unions and the
// complement make them.
class LedoraOperands : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    ld::reset_program_state();
    const int sizes[] = {2, 3, 1, 2, 1, 2, 1, 4, 5, 6};
    // MARG and NMRG in TRAD, TRAD and CGDS in PROD, ENDW and TRAD in DEMD,
    // DEMD, CGDS, PROD and ENDWC in NSAV.
    const std::map<int, std::vector<int>> maps = {{1, {2}},    {2, {1, 3}},          {3, {1, 2, 3}},
                                                  {4, {4}},    {5, {1, 2}},          {6, {3, 4, 5}},
                                                  {7, {1, 2, 3, 4, 5}}, {8, {6}},   {9, {3, 4, 5, 6}},
                                                  {10, {2}}};
    ASSERT_NO_FATAL_FAILURE(ledoratest::place_sets(sizes, maps));
    tables::fxincf.init = 1;
    tables::fxincf.value = 0.0f;
    std::string err;
    for (int k = 1; k <= ld::kNumCoefficients; ++k) ld::ssal1c(k, 22, tables::pvinc5.ssz, err);
    ASSERT_EQ(err, "");
  }
  void TearDown() override {
    ld::reset_program_state();
    krtest::RunTest::TearDown();
  }
};

TEST_F(LedoraOperands, EachFormulaReadsTheOperandsItsStatementNames) {
  const models::ModelDesc& d = models::ledora_desc();
  int checked = 0;
  const std::vector<std::string> faults =
      operand_faults(d, {ld::m00001_steps(), ld::m00002_steps(), ld::m00003_steps(), ld::m00004_steps(),
                         ld::m00005_steps()},
                     ld::ledora_c1, checked);
  EXPECT_EQ(checked, formula_count(d));
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// decomp on the sets and maps of its formula fixture.
class DecompOperands : public decomptest::DecompRun {};

TEST_F(DecompOperands, EachFormulaReadsTheOperandsItsStatementNames) {
  namespace dc = models::decomp;
  form_all();
  const models::ModelDesc& d = models::decomp_desc();
  int checked = 0;
  const std::vector<std::string> faults =
      operand_faults(d, {dc::m00001_steps(), dc::m00002_steps(), dc::m00003_steps(), dc::m00004_steps(),
                         dc::m00005_steps(), dc::m00006_steps()},
                     dc::decomp_c1, checked);
  EXPECT_EQ(checked, formula_count(d));
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

}  // namespace
