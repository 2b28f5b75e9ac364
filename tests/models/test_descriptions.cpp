// The descriptions of both programs: their counts, their agreement with the
// statement tables the formula and sequencer code is written from, and the
// checks that refuse a description that is out of order.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "model_tables.h"
#include "models/decomp/decomp_desc.h"
#include "models/ledora/ledora_desc.h"
#include "run_files/ax_writer.h"

namespace modeltest {
namespace {

using models::Kind;
using models::ModelDesc;

// One row per program. The description and its statement tables are reached through function
// pointers, so the same loops serve both programs. The numbers are written out by hand here rather
// than derived, so a change to a description that alters a count has to be matched in its row.
struct Counts {
  const char* program;
  const ModelDesc& (*desc)();
  ModelTables (*tables)();
  int statements, files, sets, subsets, coefs, reads, writes, displays, formulas, zd_steps, zd_off;
  // The first two are compared with the counts of the converted model, and the last two with the
  // description itself.
  int csrig, coef_set_entries, fixed_elements, range_coef;
};

// The values are positional, in the order of the fields of Counts. The counts from files to zd_off
// must add up to statements, as each statement has one kind: for ledora 5+22+10+82+24+57+2+112+3+3
// = 320.
const Counts kCounts[] = {
    {"ledora", models::ledora_desc, ledora_tables, 320, 5, 22, 10, 82, 24, 57, 2, 112, 3, 3, 389, 182, 31, 13},
    {"decomp", models::decomp_desc, decomp_tables, 411, 5, 23, 13, 134, 98, 23, 0, 105, 5, 5, 386, 296, 43, 129},
};

TEST(ModelDescriptions, CountsOfEachProgram) {
  for (const auto& c : kCounts) {
    SCOPED_TRACE(c.program);
    const ModelDesc& d = c.desc();
    // Indexed by the numeric value of Kind, so a further kind needs a larger array.
    int n[9] = {};
    int zd_steps = 0, zd_off = 0;
    for (const auto& s : d.statements) {
      ++n[int(s.kind)];
      // Zerodivide statements are split by step: a positive step counts as zd_steps, anything else
      // as zd_off.
      if (s.kind == Kind::zerodivide) ++(s.step > 0 ? zd_steps : zd_off);
    }
    EXPECT_EQ(int(d.statements.size()), c.statements);
    EXPECT_EQ(n[int(Kind::file)], c.files);
    EXPECT_EQ(n[int(Kind::set)], c.sets);
    EXPECT_EQ(n[int(Kind::subset)], c.subsets);
    EXPECT_EQ(n[int(Kind::coefficient)], c.coefs);
    EXPECT_EQ(n[int(Kind::read)], c.reads);
    EXPECT_EQ(n[int(Kind::write)], c.writes);
    EXPECT_EQ(n[int(Kind::display)], c.displays);
    EXPECT_EQ(n[int(Kind::formula)], c.formulas);
    EXPECT_EQ(zd_steps, c.zd_steps);
    EXPECT_EQ(zd_off, c.zd_off);
    // Adds up the elements listed in the description; a set with an empty list adds nothing.
    int fixed = 0;
    for (const auto& s : d.sets) fixed += int(s.elements.size());
    EXPECT_EQ(fixed, c.fixed_elements);
    EXPECT_EQ(d.range.coef, c.range_coef);

    std::string err;
    // The same counts are now checked a second way, on the converted model. Both calls report
    // through err, and ASSERT ends the whole test on a failure, so no counts of a failed
    // conversion are compared.
    const run_files::AxModel m = models::to_ax_model(d, "", err);
    ASSERT_EQ(err, "");
    run_files::fxaxs_t h;
    run_files::ax_counts(m, h, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(h.NUMIG, c.statements);
    EXPECT_EQ(h.NCSRIG, c.csrig);
    EXPECT_EQ(h.NCSSTN, c.coef_set_entries);
    EXPECT_EQ(h.NUMCS, c.coefs);
    EXPECT_EQ(h.NUMST, c.sets);
    EXPECT_EQ(h.NUMSS, c.subsets);
    EXPECT_EQ(h.NUMFL, c.files);
    EXPECT_EQ(h.NUMRD, c.reads);
    EXPECT_EQ(h.NUMWR, c.writes);
    EXPECT_EQ(h.NUMDS, c.displays);
    // The flag has to follow the count: set for ledora with 2 displays, clear for decomp with 0.
    EXPECT_EQ(h.L[run_files::kAxDisplays], c.displays > 0);
    EXPECT_TRUE(h.L[run_files::kAxWrites] && h.L[run_files::kAxExtraStatements]);
    using enum run_files::AxFlag;
    EXPECT_FALSE(h.L[kAxEquations] || h.L[kAxUpdates] || h.L[kAxEquationsFile] || h.L[kAxCondensed]);
  }
}

TEST(ModelDescriptions, AgreeWithTheStatementTables) {
  for (const auto& c : kCounts) {
    SCOPED_TRACE(c.program);
    const auto diff = differences(c.desc(), c.tables());
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(diff.empty()) << diff.front();
  }
}

// A formula's right-hand side holds each coefficient once, and its target
// only where the formula reads it.
TEST(ModelDescriptions, RightHandSidesNameEachCoefficientOnce) {
  for (const auto& c : kCounts) {
    SCOPED_TRACE(c.program);
    for (const auto& s : c.desc().statements) {
      if (s.kind != Kind::formula) continue;
      for (std::size_t i = 0; i < s.rhs.size(); ++i)
        for (std::size_t j = i + 1; j < s.rhs.size(); ++j) EXPECT_NE(s.rhs[i], s.rhs[j]) << s.no;
      const std::string text = s.text;
      // Object numbers count from 1, vector positions from 0.
      const std::string target = c.desc().coefficients[std::size_t(s.obj - 1)].name;
      // A character that cannot be part of a name is required on both sides, so that a target GDP
      // would not be found inside GDPEXP.
      const std::regex use("[^A-Za-z_0-9]" + target + "[^A-Za-z_0-9]");
      // The search starts at the first '=', which leaves out the target's own place on the
      // left-hand side; the '=' itself can serve as the character before the name.
      const bool reads_target = std::regex_search(text.substr(text.find('=')), use);
      EXPECT_EQ(std::find(s.rhs.begin(), s.rhs.end(), s.obj) != s.rhs.end(), reads_target) << s.no;
    }
  }
}

// One change in a description is caught by the tables, and one out of
// order by the description's own check.
TEST(ModelDescriptions, AChangedStatementIsCaught) {
  struct Case {
    const char* what;
    std::function<void(ModelDesc&)> change;
    bool refused;  // the description's own check refuses it too
  };
  // Finds a statement by position, not by its no field, so it still reaches the same one after a
  // case has changed that number.
  auto find_no = [](ModelDesc& d, int no) -> models::StmtDesc& { return d.statements[std::size_t(no - 1)]; };
  const Case cases[] = {
      {"statement number", [&](ModelDesc& d) { find_no(d, 87).no = 88; }, true},
      {"two statements swapped",
       [&](ModelDesc& d) {
         // The first swap exchanges the whole statements and the second puts the numbers back: 186
         // and 187 stay in order with their contents exchanged. The description's own check
         // therefore accepts it, and only the tables tell.
         std::swap(find_no(d, 186), find_no(d, 187));
         std::swap(find_no(d, 186).no, find_no(d, 187).no);
       },
       false},
      {"formula target", [&](ModelDesc& d) { find_no(d, 95).obj = 27; }, false},
      {"formula routine", [&](ModelDesc& d) { find_no(d, 87).routine = 2; }, true},
      {"sequencer step", [&](ModelDesc& d) { find_no(d, 153).step = 51; }, false},
      {"coefficient set", [&](ModelDesc& d) { d.coefficients[12].sets = {2, 1}; }, false},
      {"statement kind", [&](ModelDesc& d) { find_no(d, 201).kind = Kind::write; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, so that each case starts from the unchanged description and holds one change only.
    ModelDesc d = models::ledora_desc();
    c.change(d);
    EXPECT_FALSE(differences(d, ledora_tables()).empty());
    std::string err;
    // Only err matters here; the model returned is dropped.
    models::to_ax_model(d, "", err);
    EXPECT_EQ(err.empty(), !c.refused) << err;
  }
}

TEST(ModelDescriptions, UnsoundDescriptionsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(ModelDesc&)> change;
    const char* err;
  };
  auto st = [](ModelDesc& d, int no) -> models::StmtDesc& { return d.statements[std::size_t(no - 1)]; };
  // Each case breaks one rule, and its message names the statement where the check notices it. The
  // added coefficient X has no statement of its own, so it is reported at the last one, 320.
  const Case cases[] = {
      {"READ from a new file", [&](ModelDesc& d) { st(d, 39).file = 3; },
       "E-Model description, statement 39: file of the wrong type"},
      {"WRITE to an old file", [&](ModelDesc& d) { st(d, 186).file = 2; },
       "E-Model description, statement 186: file of the wrong type"},
      {"coefficient used before its declaration", [&](ModelDesc& d) { st(d, 39).obj = 2; },
       "E-Model description, statement 39: coefficient not declared"},
      {"set defined from a later set", [&](ModelDesc& d) { d.sets[3].set2 = 6; },
       "E-Model description, statement 10: set defined from a later one"},
      {"argument set out of range", [&](ModelDesc& d) { d.coefficients[0].sets = {0}; },
       "E-Model description: argument set of EVOA"},
      {"a declaration with a step", [&](ModelDesc& d) { st(d, 38).step = 1; },
       "E-Model description, statement 38: a declaration has no sequencer step"},
      {"a statement step missing", [&](ModelDesc& d) { st(d, 186).step = 0; },
       "E-Model description, statement 186: no sequencer step"},
      {"a coefficient never declared", [&](ModelDesc& d) { d.coefficients.push_back({"X", {1}, "x"}); },
       "E-Model description, statement 320: an object never declared"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModelDesc d = models::ledora_desc();
    c.change(d);
    std::string err;
    models::to_ax_model(d, "", err);
    // The whole text is compared, so a change refused for another reason, or at another statement,
    // fails the case as well.
    EXPECT_EQ(err, c.err);
  }
}

}  // namespace
}  // namespace modeltest
