// Reading a real coefficient with the check of the set and element labels
// stored with it, each check-on-read setting, and reading back from the
// direct-access coefficient work file.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "engine/labelread.h"
#include "engine_fixture.h"
#include "header_array/ha_blocks7.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_write2d.h"
#include "services/errors.h"
#include "services/message.h"

using enginetest::EngineTest;
namespace fio = services::fio;
using header_array::Dims7;

namespace {

constexpr int kUnit = 81;
const Dims7 kOne{1, 1, 1, 1, 1, 1, 1};

// One labelled array as a writer puts it on the file: per dimension its set
// name, its code ("k" the set's names follow, "e" one element) and names.
// No sets: an unlabelled array ("RL"), or with codes "2R" a real matrix.
struct FileArray {
  std::string coef;
  std::vector<std::string> sets;
  std::string codes;
  std::vector<std::vector<std::string>> names;
  Dims7 d;
};

// The check-on-read letters written as one text: sets, elements,
// coefficients, exact ("wynn").
engine::CheckOnRead letters(std::string_view s) {
  return {.sets = s.at(0), .elements = s.at(1), .coefficients = s.at(2), .exact = s.at(3)};
}

const char* kWarning = "W-Check-on-read warning (see KRD-3, section 4.4)";
const char* kFatal = "E:Check-on-read fatal error";

// Sets COM (a, b, c), REG (x, y) and ONE (u).
class LabelReadTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    make_sets({{"COM", 3, 'n', {"a", "b", "c"}, true},
               {"REG", 2, 'n', {"x", "y"}, true},
               {"ONE", 1, 'n', {"u"}, true}});
  }

  // Writes the arrays to a new Header Array file, each at its header, and
  // opens it for reading on kUnit.
  void write_file(const std::vector<std::pair<std::string, FileArray>>& arrays) {
    ASSERT_EQ(enginetest::open_unformatted(kUnit, dir_.file("in.har"), "replace"), 0);
    std::string err;
    krtest::capture([&] {
      for (const auto& [head, a] : arrays) {
        if (services::iserr(err)) break;
        std::vector<float> v(std::size_t(header_array::size_product(a.d)));
        for (std::size_t k = 0; k < v.size(); ++k) v[k] = float(k + 1);
        if (a.codes == "2R") {  // a real matrix
          header_array::putrm(kUnit, head, v, a.d[0], a.d[1], a.d[0], a.d[1], "matrix", err);
          continue;
        }
        if (a.sets.empty()) {
          header_array::put7r(kUnit, head, v, a.d, kOne, a.d, "plain", 8000, 0, err);
          continue;
        }
        std::vector<std::string> elements;
        std::vector<int> elad, per;
        for (const auto& n : a.names) {
          elad.push_back(int(elements.size()) + 1);
          per.push_back(0);
          elements.insert(elements.end(), n.begin(), n.end());
        }
        std::vector<std::string> sets;
        for (const auto& n : a.sets) sets.push_back(kr::pad(n, 12));
        for (auto& e : elements) e = kr::pad(e, 12);
        header_array::LabelsOut L;
        L.flag_dim = 1;
        L.acdim = int(a.sets.size());
        L.coef_name = kr::pad(a.coef, 12);
        L.flag_elements = 1;
        L.set_names = sets;
        L.codes = a.codes;
        L.per_dim = per;
        L.elad = elad;
        L.elements = elements;
        header_array::put7re(kUnit, head, v, a.d, kOne, a.d, &L, "labelled", 8000, 0, err);
      }
    });
    ASSERT_EQ(err, "");
    fio::close(kUnit);
    ASSERT_EQ(enginetest::open_unformatted(kUnit, dir_.file("in.har"), "old"), 0);
  }

  // What the model expects: coefficient name, sets and fixed elements.
  static engine::ExpectedLabels want(const std::string& coef, std::vector<int> sets, std::vector<int> fixed = {}) {
    engine::ExpectedLabels w;
    w.coef_name = kr::pad(coef, 12);
    w.ndim = int(sets.size());
    for (std::size_t k = 0; k < sets.size(); ++k) w.setno[k] = sets[k];
    for (std::size_t k = 0; k < fixed.size(); ++k) w.elno[k] = fixed[k];
    return w;
  }

  // fxgtrv of the whole array; the error text, values in values_.
  std::string read_whole(const std::string& head, std::string_view settings, const engine::ExpectedLabels& w) {
    std::string err, name;
    Dims7 counts{};
    labels_ = header_array::LabelsIn{};
    labels_.list.assign(20, std::string(12, ' '));
    values_.assign(12, 0.0f);
    int before = 0;
    services::krwrn("hm", before);
    output_ = krtest::capture([&] {
      engine::fxgtrv(kUnit, head, values_, "DWA", 1, counts, 7, name, 0, letters(settings), w, labels_, err);
    });
    services::krwrn("hm", warnings_);
    warnings_ -= before;
    return err;
  }

  header_array::LabelsIn labels_;
  std::vector<float> values_;
  int warnings_ = 0;
};

const FileArray kComReg{"V", {"COM", "REG"}, "kk", {{"a", "b", "c"}, {"x", "y"}}, {3, 2, 1, 1, 1, 1, 1}};

// V(COM,REG) with one mismatch each: a set (SETS), an element (ELEM), the
// last element of the last set (LAST) and the coefficient's name (COEF).
class MismatchTest : public LabelReadTest {
 protected:
  void SetUp() override {
    LabelReadTest::SetUp();
    FileArray set = kComReg;
    set.sets = {"IND", "REG"};
    FileArray elem = kComReg;
    elem.names = {{"a", "q", "c"}, {"x", "y"}};
    FileArray last = kComReg;
    last.names = {{"a", "b", "c"}, {"x", "z"}};
    FileArray coef = kComReg;
    coef.coef = "W";
    write_file({{"SETS", set}, {"ELEM", elem}, {"LAST", last}, {"COEF", coef}});
  }
};

TEST_F(LabelReadTest, AgreeingLabelsPassEverySetting) {
  FileArray upper = kComReg;
  upper.coef = "v";
  upper.sets = {"com", "Reg"};
  upper.names = {{"A", "b", "C"}, {"X", "Y"}};  // names agree but for case
  write_file({{"VV01", kComReg}, {"VV02", upper}});
  for (const char* s : {"nnnn", "wynn", "fffn", "fffy", "wwwy"}) {
    for (const char* h : {"VV01", "VV02"}) {
      SCOPED_TRACE(std::string(s) + " " + h);
      EXPECT_EQ(read_whole(h, s, want("V", {1, 2})), "");
      EXPECT_EQ(values_[5], 6.0f);
      EXPECT_EQ(warnings_, 0);
      EXPECT_FALSE(krtest::has(output_, "mismatch"));
    }
  }
}

TEST_F(LabelReadTest, NoCheckReadsWithoutTheLabelling) {
  FileArray bad = kComReg;
  bad.sets = {"IND", "REG"};
  write_file({{"VV01", bad}});
  EXPECT_EQ(read_whole("VV01", "nnnn", want("V", {1, 2})), "");
  EXPECT_EQ(kr::rtrim(labels_.coef_name), "");  // the label record was not asked for
  EXPECT_EQ(values_[0], 1.0f);
}

TEST_F(MismatchTest, DefaultSettingsWarnOnceWithoutDetail) {
  struct Case {
    const char* head;
    const char* kind;
  };
  for (const Case c : {Case{"SETS", "Set"}, Case{"ELEM", "Element"}, Case{"LAST", "Element"}}) {
    SCOPED_TRACE(c.head);
    EXPECT_EQ(read_whole(c.head, "wynn", want("V", {1, 2})), kWarning);
    EXPECT_EQ(krtest::lines(output_),
              std::vector<std::string>{std::string(" (%%WARNING. ") + c.kind + " info mismatch reading from header '" +
                                       c.head + "')"});
    EXPECT_EQ(warnings_, 1);
    EXPECT_EQ(values_[5], 6.0f);  // the values read stay in place
  }
  // The coefficient name is not compared by default.
  EXPECT_EQ(read_whole("COEF", "wynn", want("V", {1, 2})), "");
  EXPECT_EQ(read_whole("COEF", "wywn", want("V", {1, 2})), kWarning);
  EXPECT_TRUE(krtest::has(output_, "Coefficient info mismatch reading from header 'COEF'"));
}

TEST_F(MismatchTest, FatalMismatchesWriteTheirDetail) {
  struct Case {
    const char* head;
    const char* settings;
    std::vector<std::string> detail;
    const char* kind;
  };
  const std::vector<Case> cases = {
      {"SETS", "fnny", {" %% Set at argument 1 on file is 'IND' but expected 'COM'."}, "Set"},
      {"ELEM",
       "wfnn",
       {" %% Element number 2 in set at argument 1 on file", "   is 'q' but expected 'b'.", " (Set is 'COM'.)"},
       "Element"},
      {"LAST",
       "wfnn",
       {" %% Element number 2 in set at argument 2 on file", "   is 'z' but expected 'y'.", " (Set is 'REG'.)"},
       "Element"},
      {"COEF", "nnfn", {" %% Coefficient name on file is 'W' but expected 'V'."}, "Coefficient"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    EXPECT_EQ(read_whole(c.head, c.settings, want("V", {1, 2})), kFatal);
    std::vector<std::string> expect = c.detail;
    expect.push_back(std::string(" (") + c.kind + " information mismatch reading from header '" + c.head + "')");
    expect.push_back("  To turn off check-on-read, see KRD-3 section 4.4.");
    const auto got = krtest::lines(output_);
    ASSERT_GT(got.size(), expect.size());
    EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.begin() + 1 + long(expect.size())), expect);
    EXPECT_TRUE(krtest::has(output_, "(ERROR RETURN FROM ROUTINE: FXCSE)"));
    EXPECT_TRUE(krtest::has(output_, "(ERROR RETURN FROM ROUTINE: FXGTRV)"));
    EXPECT_EQ(warnings_, 0);
  }
}

TEST_F(LabelReadTest, OneElementSetsDropOutUnlessExact) {
  // On the file over (ONE, REG); the model's coefficient over REG alone.
  const FileArray a{"V", {"ONE", "REG"}, "kk", {{"u"}, {"x", "y"}}, {1, 2, 1, 1, 1, 1, 1}};
  write_file({{"ONER", a}});
  EXPECT_EQ(read_whole("ONER", "fffn", want("V", {2})), "");
  EXPECT_EQ(values_[1], 2.0f);
  // Exact: one argument more on the file stops the run.
  EXPECT_EQ(read_whole("ONER", "fnny", want("V", {2})), kFatal);
  const auto got = krtest::lines(output_);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[1], " %% Number of arguments on file is 2, expected 1.");
  EXPECT_EQ(got[2], " (Number of arguments information mismatch reading from header 'ONER')");
}

TEST_F(LabelReadTest, SetOnTheFileThatIsNoModelSet) {
  const FileArray a{"V", {"IND", "REG"}, "kk", {{"i", "j"}, {"x", "y"}}, {2, 2, 1, 1, 1, 1, 1}};
  write_file({{"INDR", a}});
  // Dropped when only warned about; fatal when sets are checked strictly.
  EXPECT_EQ(read_whole("INDR", "wwwn", want("V", {2})), "");
  EXPECT_EQ(read_whole("INDR", "fwwn", want("V", {2})), kFatal);
  EXPECT_TRUE(krtest::has(output_, "  %% Unexpected set 'IND' on the file.\n"));
  EXPECT_TRUE(krtest::has(output_, "(Set information mismatch reading from header 'INDR')"));
}

TEST_F(LabelReadTest, UnlabelledArraysPassEverySetting) {
  const Dims7 d{3, 2, 1, 1, 1, 1, 1};
  write_file({{"RL01", FileArray{"", {}, "", {}, d}}, {"MAT2", FileArray{"", {}, "2R", {}, d}}});
  for (const char* h : {"RL01", "MAT2"})
    for (const char* st : {"nnnn", "wynn", "ffff", "fffy"}) {
      SCOPED_TRACE(std::string(h) + " " + st);
      EXPECT_EQ(read_whole(h, st, want("V", {1, 2})), "");
      EXPECT_EQ(values_[5], 6.0f);
    }
}

TEST_F(LabelReadTest, FixedElementsReadIntoTheirBlock) {
  // V(COM,"y") on the file; the model's V(COM,REG) with REG fixed to "y".
  const FileArray good{"V", {"COM", "REG"}, "ke", {{"a", "b", "c"}, {"Y"}}, {3, 1, 1, 1, 1, 1, 1}};
  const FileArray wrong{"V", {"COM", "REG"}, "ke", {{"a", "b", "c"}, {"x"}}, {3, 1, 1, 1, 1, 1, 1}};
  const FileArray whole = kComReg;
  write_file({{"GOOD", good}, {"BAD1", wrong}, {"ALL1", whole}});
  auto read_block = [&](const std::string& head, std::string_view settings, std::vector<float>& a) {
    std::string err, name;
    std::vector<float> work(6, 0.0f);
    labels_ = header_array::LabelsIn{};
    labels_.list.assign(20, std::string(12, ' '));
    a.assign(6, 0.0f);
    output_ = krtest::capture([&] {
      engine::fxgr7c(kUnit, head, a, {3, 2, 1, 1, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1}, {3, 1, 1, 1, 1, 1, 1}, 0, name,
                     [&](std::int64_t, std::string&) { return std::span<float>(work); }, 1, letters(settings),
                     want("V", {1, 2}, {0, 2}), labels_, err);
    });
    return err;
  };
  std::vector<float> a;
  EXPECT_EQ(read_block("GOOD", "fffy", a), "");
  EXPECT_EQ(a, (std::vector<float>{0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(read_block("BAD1", "wfny", a), kFatal);
  EXPECT_TRUE(krtest::has(output_, " %% Element at argument 2 on file is 'x' but\n   expected 'y'.\n"));
  EXPECT_TRUE(krtest::has(output_, "(ERROR RETURN FROM ROUTINE: FXGR7C)"));
  EXPECT_EQ(read_block("BAD1", "wwny", a), kWarning);
  // A check that is not exact leaves fixed arguments alone.
  EXPECT_EQ(read_block("BAD1", "ffnn", a), "");
  EXPECT_EQ(read_block("BAD1", "nnnn", a), "");
}

TEST_F(LabelReadTest, ExactCheckTellsASetFromAnElement) {
  // The model fixes REG to "y"; the file holds the whole of REG there.
  const FileArray set_there{"V", {"COM", "REG"}, "kk", {{"a", "b", "c"}, {"y"}}, {3, 1, 1, 1, 1, 1, 1}};
  // The model wants the whole of REG; the file holds one element.
  const FileArray elem_there{"V", {"COM", "REG"}, "ke", {{"a", "b", "c"}, {"x"}}, {3, 1, 1, 1, 1, 1, 1}};
  // The model wants the whole of ONE; the file holds its element alone.
  const FileArray one_elem{"V", {"COM", "ONE"}, "ke", {{"a", "b", "c"}, {"u"}}, {3, 1, 1, 1, 1, 1, 1}};
  write_file({{"SETT", set_there}, {"ELEM", elem_there}, {"ONEE", one_elem}});
  EXPECT_EQ(read_whole("ONEE", "nfny", want("V", {1, 3})), kFatal);
  EXPECT_TRUE(krtest::has(output_, " %% Found element 'u' at argument 2 on file but\n   expected set 'ONE'.\n"));
  EXPECT_EQ(read_whole("ONEE", "wnny", want("V", {1, 3})), kWarning);
  EXPECT_EQ(read_whole("ONEE", "nnnn", want("V", {1, 3})), "");
  EXPECT_EQ(read_whole("SETT", "fnny", want("V", {1, 2}, {0, 2})), kFatal);
  EXPECT_TRUE(krtest::has(output_, " %% Found set 'REG' at argument 2 on file but\n   expected element 'y'.\n"));
  EXPECT_TRUE(krtest::has(output_, "(Set/Element information mismatch"));
  EXPECT_EQ(read_whole("SETT", "wnny", want("V", {1, 2}, {0, 2})), kWarning);
  EXPECT_TRUE(krtest::has(output_, "Set/Element info mismatch"));
  // Not exact: the fixed argument is not compared.
  EXPECT_EQ(read_whole("SETT", "ffnn", want("V", {1, 2}, {0, 2})), "");
  // The model wants a set of one element as a whole set (REG of 2 would
  // need 2 values): use a model over COM and ONE.
  EXPECT_EQ(read_whole("ELEM", "fnny", want("V", {1, 3})), kFatal);
  EXPECT_TRUE(krtest::has(output_, " %% Set at argument 2 on file is 'REG' but expected 'ONE'.\n"));
}

TEST_F(LabelReadTest, WorkFileArraysMustHaveTheExpectedSizes) {
  fio::OpenSpec s;
  s.name = dir_.file("work.dat");
  s.form = fio::Form::direct;
  s.status = "replace";
  s.recl = 4 * 100;
  ASSERT_EQ(fio::open(kUnit, s), 0);
  const Dims7 d{2, 3, 1, 1, 1, 1, 1};
  const std::vector<float> v{1, 2, 3, 4, 5, 6};
  std::string err;
  header_array::wr7rm(kUnit, "dir", "", 3, d, v, kOne, d, 100, err);
  ASSERT_EQ(err, "");
  std::vector<float> a(6, 0.0f);
  engine::r7rdc(kUnit, 3, d, a, kOne, d, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(a, v);
  const std::string out = krtest::capture([&] {
    engine::r7rdc(kUnit, 3, d, a, kOne, {3, 2, 1, 1, 1, 1, 1}, err);
  });
  EXPECT_EQ(err, "E-Sizes not as expected");
  EXPECT_TRUE(krtest::has(out, "(ERROR RETURN FROM ROUTINE: R7RDC)"));
}

}  // namespace
