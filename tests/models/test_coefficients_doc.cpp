// docs/COEFFICIENTS.md, the modeller's reference of the names of both
// programs, written from the model descriptions: it must be what the
// descriptions give today, and every change of a description that a
// modeller would see must change it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kr_test.h"
#include "models/decomp/decomp_desc.h"
#include "models/description/names_doc.h"
#include "models/ledora/ledora_desc.h"

namespace modeltest {
namespace {

std::string doc_of(const models::ModelDesc& ledora, const models::ModelDesc& decomp) {
  return models::names_doc({&ledora, &decomp});
}

TEST(CoefficientsDoc, FileIsWhatTheDescriptionsGive) {
  const std::string want = doc_of(models::ledora_desc(), models::decomp_desc());
  const std::string have = krtest::read_file(std::string(KR_SOURCE_DIR) + "/docs/COEFFICIENTS.md");
  if (have == want) return;
  const std::vector<std::string> a = krtest::lines(have), b = krtest::lines(want);
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  ADD_FAILURE() << "docs/COEFFICIENTS.md is out of step with the model descriptions from line " << i + 1
                << ":\n  file:         " << (i < a.size() ? a[i] : "(end)")
                << "\n  descriptions: " << (i < b.size() ? b[i] : "(end)")
                << "\nWrite it anew with: cmake --build build --target coefficients_doc";
}

// Rows of the reference as a modeller reads them: a set read from a file, a
// set of fixed elements, a union with the sets it is a subset of, a
// coefficient read from the data base, one computed, written and displayed,
// one written under several headers, and a single number.
TEST(CoefficientsDoc, RowsNameWhereEachNameComesFromAndGoes) {
  const std::vector<std::string> lines = krtest::lines(doc_of(models::ledora_desc(), models::decomp_desc()));
  for (const char* row : {
           "| `REG` | read from `SETS` header \"H1\" |  | Regions |",
           "| `GDPEXPITEM` | (privexp, reginv, govexp, exports, imports) |  | Items of GDP from the expenditure side |",
           "| `PROD_COMM` | `TRAD_COMM` union `CGDS_COMM` | `NSAV_COMM` | Produced commodities |",
           "| `VST` | `MARG_COMM`, `REG` | Margin services sold to international transport | `BASEDATA` \"VST\" |  |",
           "| `GDPEXP` | `REG`, `GDPEXPITEM` | GDP from the expenditure side | formula | `VIEWS` \"GDPE\"; "
           "Display file |",
           "| `SIGNR` | `REG` | 1 where a regional value is negative | formula | `CHECKS` \"VKB\"; `CHECKS` \"VDEP\" |",
           "| `SUMIMBALS` | one number | Sum of all absolute imbalances | formula | `SUMMARY` \"SIMB\" |",
           "| `WELFOUT` | output, Header Array | Welfare decomposition tables |",
           "| `SUMMARY` | output, text | Regional surplus and totals of the balance checks |",
       })
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), row) != lines.end()) << row;
  EXPECT_TRUE(std::find(lines.begin(), lines.end(),
                        "The range test of initial values checks that every value of `VST` is GE 0.") != lines.end());
}

// Each change a modeller would see changes the reference, so the file test
// above fails until the file is written anew.
TEST(CoefficientsDoc, EveryVisibleChangeOfADescriptionChangesIt) {
  using Change = std::function<void(models::ModelDesc&)>;
  const struct {
    const char* what;
    Change change;
  } cases[] = {
      {"coefficient meaning", [](models::ModelDesc& d) { d.coefficients[33].label = "GDP by expenditure"; }},
      {"coefficient name", [](models::ModelDesc& d) { d.coefficients[33].name = "GDPEXPEND"; }},
      {"coefficient sets", [](models::ModelDesc& d) { d.coefficients[33].sets = {1}; }},
      {"set elements", [](models::ModelDesc& d) { d.sets[10].elements.back() = "imp"; }},
      {"set meaning", [](models::ModelDesc& d) { d.sets[0].label = "Countries"; }},
      {"set header", [](models::ModelDesc& d) { d.sets[0].header = "REG"; }},
      {"file meaning", [](models::ModelDesc& d) { d.files[2].label = "Views"; }},
      {"header of a write",
       [](models::ModelDesc& d) {
         for (auto& s : d.statements)
           if (s.kind == models::Kind::write && s.obj == 34) s.header = "GDPX";
       }},
      {"header of a read",
       [](models::ModelDesc& d) {
         for (auto& s : d.statements)
           if (s.kind == models::Kind::read && s.obj == 13) s.header = "VSTX";
       }},
      {"range test", [](models::ModelDesc& d) { d.range.bound = "1"; }},
  };
  const std::string today = doc_of(models::ledora_desc(), models::decomp_desc());
  for (const auto& c : cases) {
    models::ModelDesc changed = models::ledora_desc();
    c.change(changed);
    EXPECT_NE(doc_of(changed, models::decomp_desc()), today) << c.what;
  }
}

}  // namespace
}  // namespace modeltest
