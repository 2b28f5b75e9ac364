// The element names of the sets a run reads or builds (regions,
// commodities, endowments) in what both programs write: the labels of every
// Header Array output, the Display file, text files, extra statements that
// name an element or write a set, and the check of the names stored with
// the arrays read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../run_files/ax_fixture.h"
#include "ha_read.h"
#include "kr_test.h"
#include "models/decomp/decomp_desc.h"
#include "models/ledora/ledora_desc.h"
#include "program_run.h"
#include "services/kr_types.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using drvtest::has_line;
using drvtest::Outcome;
using models::ModelDesc;

const ModelDesc& desc_of(const std::string& program) {
  return program == "ledora" ? models::ledora_desc() : models::decomp_desc();
}

std::string trimmed(const std::string& s) { return std::string(kr::rtrim(s)); }

// A clean run state, for the readers of the files the runs leave.
class ElementNames : public krtest::RunTest {};

// Every array of every Header Array output carries, for each of its
// arguments, the set's name and the names of its elements as the run made
// them; the Display file labels its rows by name.
TEST_F(ElementNames, OutputsNameTheElementsOfTheirSets) {
  struct Case {
    const char* program;
    std::vector<const char*> outputs;
  };
  const Case cases[] = {{"ledora", {"run-views.har", "run-checks.har"}}, {"decomp", {"run-welfare.har"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    krtest::TempDir dir;
    const Outcome r = run_example(dir, c.program, "");
    ASSERT_EQ(r.code, 0) << r.out;
    const ModelDesc& d = desc_of(c.program);
    const auto el = set_elements(d, dir.path());
    auto set_no = [&](const std::string& name) {
      for (std::size_t k = 0; k < d.sets.size(); ++k)
        if (name == d.sets[k].name) return int(k + 1);
      return 0;
    };
    int arrays = 0;
    for (const char* out : c.outputs) {
      std::string err;
      const auto heads = headers(dir.file(out), err);
      ASSERT_EQ(err, "") << out;
      for (const std::string& h : heads) {
        if (h.rfind("XX", 0) == 0) continue;  // creation information
        SCOPED_TRACE(std::string(out) + " " + h);
        const Arr a = read_real(dir.file(out), h, err);
        ASSERT_EQ(err, "");
        const auto& L = a.li;
        ASSERT_EQ(L.flag_elements, 1);
        ++arrays;
        for (int j = 0; j < L.acdim; ++j) {
          const int s = set_no(trimmed(L.set_names[std::size_t(j)]));
          ASSERT_GT(s, 0) << L.set_names[std::size_t(j)];
          ASSERT_EQ(L.codes[std::size_t(j)], 'k') << j;
          const auto& want = el[std::size_t(s - 1)];
          ASSERT_EQ(a.n[std::size_t(j)], int(want.size()));
          for (std::size_t e = 0; e < want.size(); ++e)
            EXPECT_EQ(trimmed(L.list[std::size_t(L.first_elt[std::size_t(j)] - 1) + e]), want[e]) << j;
        }
      }
    }
    EXPECT_GT(arrays, 10);
    // The regions by name at the left of the Display file's rows.
    const std::string dis = krtest::read_file(dir.file("run.dis"));
    const auto& regions = el[std::size_t(set_no("REG") - 1)];
    for (std::size_t k = 0; k < regions.size(); ++k) {
      const std::string row = "\n" + std::string(3, ' ') + std::to_string(k + 1) + " " + regions[k] + " ";
      EXPECT_NE(dis.find(row), std::string::npos) << regions[k];
    }
  }
}

// A text file names the element of each block it writes.
TEST_F(ElementNames, TextFilesNameTheElements) {
  krtest::TempDir dir;
  const Outcome r = run_example(dir, "ledora", "");
  ASSERT_EQ(r.code, 0) << r.out;
  const std::string summary = krtest::read_file(dir.file("run-summary.txt"));
  for (const char* reg : {"reg1", "reg2", "reg3"})
    EXPECT_NE(summary.find(std::string("!%1=") + reg + "\n"), std::string::npos) << reg;
}

// Extra statements use the elements of these sets (the sets written to the
// terminal are in the test of such writes): a display of one region's row,
// a set made of named regions and its complement, and an element that is
// not a region.
TEST_F(ElementNames, ExtraStatementsUseTheElements) {
  // One region's GDP by item, named by the region; and a subset of regions
  // made of named elements, with its complement.
  krtest::TempDir dir;
  const Outcome r = run_example(dir, "ledora",
                                "xdisplay (all,i,GDPEXPITEM) GDPEXP(\"reg2\",i) ;\n"
                                "xset TWO (reg1, reg3) ;\n"
                                "xsubset TWO is subset of REG ;\n"
                                "xset REST = REG - TWO ;\n"
                                "xwrite (set) REST to terminal ;\n");
  ASSERT_EQ(r.code, 0) << r.out;
  const std::string dis = krtest::read_file(dir.file("run.dis"));
  // The element makes a set of its own, "S@reg2", that the display names.
  EXPECT_NE(dis.find("Display of the GDPEXP(S@reg2,GDPEXPITEM) part of"), std::string::npos) << dis;
  // reg2's items as the views file holds them.
  std::string err;
  const Arr gdpe = read_real(dir.file("run-views.har"), "GDPE", err);
  ASSERT_EQ(err, "");
  EXPECT_NE(dis.find(" 1064.000000"), std::string::npos);
  EXPECT_FLOAT_EQ(float(gdpe(1, 0)), 1064.0f);
  const auto rest = std::find(r.lines.begin(), r.lines.end(), " Writing elements of set 'REST'");
  ASSERT_NE(rest, r.lines.end()) << r.out;
  const auto hmd = std::find(rest, r.lines.end(), "  1 strings length 12 ;");
  ASSERT_LT(hmd + 1, r.lines.end()) << r.out;
  EXPECT_EQ(*(hmd + 1), " reg2");

  // An element that is not a region stops the run when the set is made.
  krtest::TempDir bad;
  const Outcome b = run_example(bad, "ledora", "xdisplay (all,i,GDPEXPITEM) GDPEXP(\"reg9\",i) ;\n");
  EXPECT_EQ(b.code, 1);
  EXPECT_TRUE(has_line(b.lines, "    element 'reg9' of set 'S@reg9' is not")) << b.out;
  EXPECT_TRUE(has_line(b.lines, "   (E-Subset declaration not satisfied)")) << b.out;
}

// A GAMS file takes a coefficient over the regions, named by element.
TEST_F(ElementNames, GamsFileNamesTheElements) {
  krtest::TempDir dir;
  const Outcome r = run_example(dir, "ledora",
                                "xfile (new, gams) GF \"out.gms\" ;\n"
                                "xwrite GDPEXP to file GF ;\n");
  ASSERT_EQ(r.code, 0) << r.out;
  const std::string g = krtest::read_file(dir.file("out.gms"));
  EXPECT_NE(g.find("PARAMETER GDPEXP(REG,GDPEXPITEM)  /"), std::string::npos) << g;
  EXPECT_NE(g.find("\"reg2\".\"privexp\"    0.106400000000E+04"), std::string::npos) << g;
}

// A sets file whose first region has another name than the data base's
// arrays say: a different element name stops the read by default, is a
// warning or is passed over as the Command file asks.
TEST_F(ElementNames, CheckOnReadComparesTheNames) {
  struct Case {
    const char* statement;
    int code;
    bool detail, fatal, warning;
  };
  const Case cases[] = {
      {"", 1, true, true, false},
      {"check-on-read elements = warn ;\n", 0, false, false, true},
      {"check-on-read elements = no ;\n", 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    krtest::TempDir dir;
    const Outcome r = run_example(dir, "ledora", c.statement, [&] {
      const std::string with =
          axtest::strings_file(dir.file("with.har"), "H1  ", {"north", "reg2", "reg3"}, 12);
      axtest::replace_header(dir.file("sets.har"), "H1  ", with);
    });
    EXPECT_EQ(r.code, c.code) << r.out;
    // The first array read over the regions is EVOA(ENDW_COMM,REG).
    EXPECT_EQ(has_line(r.lines, " %% Element number 1 in set at argument 2 on file") &&
                  has_line(r.lines, "   is 'reg1' but expected 'north'."),
              c.detail)
        << r.out;
    EXPECT_EQ(has_line(r.lines, "   (E:Check-on-read fatal error)"), c.fatal) << r.out;
    bool warned = false;
    for (const auto& l : r.lines) warned = warned || l.find("(%%WARNING. Element info mismatch reading") != l.npos;
    EXPECT_EQ(warned, c.warning) << r.out;
  }
}

}  // namespace
}  // namespace modeltest
