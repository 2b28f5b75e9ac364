// The verbal description of a simulation: from the Command file or the
// terminal, with the method line and the Command-file lines.
#include <algorithm>
#include <string>
#include <vector>

#include "../services/input_support.h"
#include "cm_store.h"
#include "kr_test.h"
#include "ondf_fixture.h"
#include "run_files/verbal.h"
#include "services/alloc.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/settings.h"
#include "tables/verbal.h"

namespace {

using namespace run_files;

MethodLine method(const char* name, std::vector<int> steps, int subintervals, int aa) {
  MethodLine m;
  m.method = name;
  m.nsteps = int(steps.size());
  m.steps.assign(steps.size(), 0);
  for (std::size_t i = 0; i < steps.size(); ++i) m.steps(long(i) + 1) = steps[i];
  m.subintervals = subintervals;
  m.automatic_accuracy = aa;
  return m;
}

std::vector<std::string> description() {
  std::vector<std::string> out;
  const auto& v = tables::verbal_description;
  for (int i = 1; i <= v.CURNUM; ++i) out.emplace_back(kr::rtrim(v.desc(i)));
  return out;
}

class Verbal : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  std::string err, out;

  void from_cmf(const std::string& text, const MethodLine& m, const std::string& name = "run.cmf") {
    std::string rerr;
    tables::krcm_t& cm = ondftest::load_cmf(text, rerr, 0, name);
    ASSERT_EQ(rerr, "");
    services::krbas1.cmffn = name;
    services::krscmf(1);
    out = krtest::capture([&] { dxvdcf(cm, m, err); });
  }
};

TEST_F(Verbal, FromTheCommandFile) {
  from_cmf("steps = 2 4 6 ;\nverbal description =\nA test of the method line ;\n",
           method("gragg", {2, 4, 6}, 3, 0));
  ASSERT_EQ(err, "") << out;
  const std::vector<std::string> expect = {"A test of the method line",
                                           "[Solution method is gragg. Steps = 2,4,6. 3 subintervals.]",
                                           "[CMF file: run.cmf]"};
  EXPECT_EQ(description(), expect) << out;
  EXPECT_EQ(tables::verbal_description.NUMDES, 4);
  EXPECT_TRUE(krtest::has(out, " VERBAL DESCRIPTION IS AS FOLLOWS:")) << out;
}

TEST_F(Verbal, LinesAndMethodLines) {
  from_cmf("verbal description =\nfirst\nsecond ;\n", method("Johansen", {1}, 1, 0));
  ASSERT_EQ(err, "") << out;
  const auto d = description();
  ASSERT_GE(d.size(), 3u);
  EXPECT_EQ(d[0], "first");
  EXPECT_EQ(d[1], "second");
  EXPECT_EQ(d[2], "[Solution method is Johansen.]");
  tables::verbal_description.reset();
  err.clear();
  from_cmf("verbal description = a ;\n", method("euler", {2, 4}, 1, 1));
  EXPECT_EQ(description().at(1), "[Solution method is euler. Steps = 2,4. Automatic accuracy.]");
}

TEST_F(Verbal, LongCommandFileNameSpreadsOverLinesWhenThereIsRoom) {
  // A one-line description leaves room for two Command-file lines only.
  const std::string name = std::string(81, 'n') + ".cmf";
  from_cmf("verbal description = a ;\n", method("euler", {2}, 1, 0), name);
  ASSERT_EQ(err, "") << out;
  auto d = description();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[2], "[CMF file: " + name.substr(0, 68));
  EXPECT_EQ(d[3], name.substr(68) + "]");
}

TEST_F(Verbal, Refusals) {
  from_cmf("steps = 2 ;\n", method("euler", {2}, 1, 0));
  EXPECT_EQ(err, "E-no verbal description");
  EXPECT_TRUE(krtest::has(out, " Verbal description missing.")) << out;
  err.clear();
  from_cmf("verbal description = a ;\nverbal description = b ;\n", method("euler", {2}, 1, 0));
  EXPECT_EQ(err, "E-Repeated verbal description");
}

TEST_F(Verbal, AtTheTerminal) {
  services::krscmf(0);
  inputtest::use_stored_input("first line\nsecond line\n**END\n");
  out = krtest::capture([&] { vbdsc(method("euler", {2, 4, 6}, 1, 0), err); });
  ASSERT_EQ(err, "") << out;
  const std::vector<std::string> expect = {"first line", "second line",
                                           "[Solution method is euler. Steps = 2,4,6.]"};
  EXPECT_EQ(description(), expect);
  EXPECT_TRUE(krtest::has(out, "**end               (followed by RETURN)")) << out;
}

// In a process bounded to 64 MiB more address space than it has, a verbal
// description of two million lines, whose lines cannot be had; then a
// later failed allocation of the run (a step of its end) with its
// traceback, and the run's own traceback. Bit 0: the error text not
// "E-Insufficient memory"; bit 1: the report not its own two lines, with
// the allocator's status, once; bit 2: a second report, or the error text
// said other than once, under the routine that raised it.
int description_without_memory() {
  tables::krcm_t cm;
  krtest::fill_store(cm, {"verbal description =" + std::string(2'000'000, '\x01') + "last ;"});
  const MethodLine m = method("euler", {2}, 1, 0);
  if (!krtest::bound_address_space(64L << 20)) return krtest::kChecksNotSetUp;
  services::forget_allocation_report();
  std::string err, step;
  std::string out;
  try {
    out = krtest::capture([&] {
      dxvdcf(cm, m, err);
      services::kraerr(services::kStatNoMemory, step);
      services::peretm("OPSEQ2", step);
      services::peretm("FXPROG", err);
    });
  } catch (...) {
    return krtest::kChecksNotSetUp;
  }
  const std::vector<std::string> l = krtest::lines(out);
  const auto count = [&](const std::string& line) { return std::count(l.begin(), l.end(), line); };
  const auto at = std::find(l.begin(), l.end(), "   (ERROR RETURN FROM ROUTINE: DXVDCF)");
  int found = 0;
  if (err != "E-Insufficient memory") found |= 1;
  if (count("  Unable to allocate sufficient memory.") != 1 || count("  (STAT is 12.)") != 1) found |= 2;
  if (std::any_of(l.begin(), l.end(), [](const std::string& s) { return krtest::has(s, "%% Unable"); }) ||
      count("   (E-Insufficient memory)") != 1 || at == l.end() || at + 1 == l.end() ||
      at[1] != "   (E-Insufficient memory)")
    found |= 4;
  return found;
}

// Lines of the description that cannot be had are a failed allocation of
// the run: its own two lines with the allocator's status, said once in the
// run, and its error text once, under the routine that raised it. (They
// were once reported with status 1, and a later failed allocation, and the
// run's traceback, said the report and the text again.)
TEST_F(Verbal, LinesThatCannotBeHadAreAFailedAllocationSaidOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  krtest::expect_fresh_checks_pass(description_without_memory,
                                   "bit 0 the error text, bit 1 the report's lines, bit 2 said more than once");
}

}  // namespace
