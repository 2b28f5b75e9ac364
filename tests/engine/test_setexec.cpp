// The SET statement executor on statement files written here: every way a
// set gets its size and elements, the checks, and the element store.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/elcheck.h"
#include "engine/setexec.h"
#include "engine_fixture.h"
#include "header_array/ha_write2d.h"
#include "services/hashnames.h"
#include "services/stop_signals.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"
#include "tables/stores.h"

using enginetest::EngineTest;
using enginetest::set_rec;
using enginetest::SetSpec;
using Strings = std::vector<std::string>;

namespace {

struct SetCase {
  const char* what;
  std::vector<SetSpec> sets;  // the last set is the one executed
  engine::SetRecord rec;
  int size;
  Strings elements;  // empty: none checked
  const char* says = "";
};

engine::SetRecord with(engine::SetRecord r, void (*f)(engine::SetRecord&)) {
  f(r);
  return r;
}

std::vector<SetCase> set_cases() {
  const SetSpec ab{"s1", 2, 'n', {"a", "b"}, true};
  const SetSpec bc{"s2", 2, 'n', {"B", "c"}, true};
  return {
      {"fixed size", {{"fx", 3, 'n', {}, false, false}}, set_rec(1, "fx", 3, ' ', 'f'), 3, {}},
      {"intertemporal with brackets",
       {{"p", 11, 'i'}},
       with(set_rec(1, "p", 11, ' ', 'i'),
            [](engine::SetRecord& r) {
              r.type = 'i';
              r.istem = "p";
              r.isin = 0;
              r.iein = 10;
            }),
       11,
       {"p[0]", "p[1]", "p[2]", "p[3]", "p[4]", "p[5]", "p[6]", "p[7]", "p[8]", "p[9]", "p[10]"}},
      {"union keeps the first set's spelling",
       {ab, bc, {"u", 4}},
       set_rec(3, "u", 4, 'u', 'U', 1, 2),
       3,
       {"a", "b", "c"}},
      {"intersection",
       {{"s1", 3, 'n', {"a", "b", "c"}, true}, {"s2", 2, 'n', {"C", "d"}, true}, {"i", 3}},
       set_rec(3, "i", 3, 'i', 'I', 1, 2),
       1,
       {"c"}},
      {"complement",
       {{"s1", 3, 'n', {"a", "b", "c"}, true}, {"s2", 1, 'n', {"B"}, true}, {"c", 3}},
       set_rec(3, "c", 3, 'c', 'C', 1, 2),
       2,
       {"a", "c"}},
      {"product",
       {{"reg", 2, 'n', {"usa", "eu"}, true}, {"com", 2, 'n', {"food", "mnfcs"}, true}, {"p", 4}},
       set_rec(3, "p", 4, 'p', 'p', 1, 2),
       4,
       {"usa_food", "eu_food", "usa_mnfcs", "eu_mnfcs"}},
      {"equality from an intertemporal set drops the brackets",
       {{"t", 2, 'i', {"t[1]", "t[2]"}, true}, {"e", 2}},
       set_rec(2, "e", 2, '=', '=', 1),
       2,
       {"t1", "t2"},
       "[Converting intertemporal set to non-intertemporal]"},
      {"ranked largest first",
       {{"s1", 3, 'n', {"a", "b", "c"}, true}, {"r", 3}},
       with(set_rec(2, "r", 3, 'r', 'R'),
            [](engine::SetRecord& r) {
              r.isin = 1;
              r.iein = 5;
              r.istem = "d";
            }),
       3,
       {"b", "c", "a"}},
      {"size from an integer coefficient",
       {{"n", 9, 'n', {}, false, false}},
       with(set_rec(1, "n", 9, ' ', 'f'), [](engine::SetRecord& r) { r.szst = 'c', r.szcn = 3; }),
       4,
       {}},
  };
}

}  // namespace

class SetCases : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(SetCases, SizeAndElements) {
  const SetCase c = set_cases()[std::size_t(GetParam())];
  SCOPED_TRACE(c.what);
  enginetest::real_coefs[5] = {2.0f, 9.0f, 4.0f};
  enginetest::int_coefs[3] = {4};
  make_sets(c.sets);
  EXPECT_EQ(run_set(c.rec), "");
  const int n = c.rec.setno;
  EXPECT_EQ(tables::pvinc5.ssz(n), c.size);
  EXPECT_EQ(tables::pvinc5.szub(n), c.size);
  if (!c.elements.empty()) {
    EXPECT_EQ(elements_of(n), c.elements);
  }
  EXPECT_TRUE(has(output_, "Set '" + std::string(kr::rtrim(c.rec.setnm)) + "'")) << output_;
  EXPECT_TRUE(has(output_, "[Set has size " + std::to_string(c.size) + ".]")) << output_;
  EXPECT_TRUE(has(output_, c.says)) << output_;
}

INSTANTIATE_TEST_SUITE_P(Sources, SetCases, ::testing::Range(0, int(set_cases().size())));

TEST_F(EngineTest, LongStemDropsTheBracketsAndAStemThatCannotFitIsRefused) {
  make_sets({{"y", 10000, 'i'}});
  engine::SetRecord r = set_rec(1, "y", 10000, ' ', 'i');
  r.type = 'i';
  r.istem = "abcdef";
  r.isin = 1;
  r.iein = 10000;
  ASSERT_EQ(run_set(r), "");
  const auto el = elements_of(1);
  EXPECT_EQ(el.front(), "abcdef1");
  EXPECT_EQ(el.back(), "abcdef10000");

  // Negative numbers count their sign: "abcdef-100000" would pass 12
  // characters and is refused rather than cut into duplicates.
  make_sets({{"y", 2, 'i'}});
  r.szub0 = 2;
  r.isin = -100000;
  r.iein = -99999;
  EXPECT_EQ(run_set(r), "E-ISTEM too long");
}

TEST_F(EngineTest, DisjointUnionNamesTheSharedElement) {
  make_sets({{"s1", 2, 'n', {"a", "b"}, true}, {"s2", 2, 'n', {"B", "c"}, true}, {"u", 4}});
  engine::SetRecord r = set_rec(3, "u", 4, 'u', 'U', 1, 2);
  r.iscn = -112;
  EXPECT_EQ(run_set(r), "E-Sets not disjoint");
  EXPECT_TRUE(has(output_, "Union is not disjoint since element \"B\"")) << output_;
  EXPECT_TRUE(has(output_, "whose union is being formed.")) << output_;
}

TEST_F(EngineTest, ConditionSetRewritesItsMapAsPositions) {
  make_sets({{"big", 3, 'n', {"x", "y", "z"}, true}, {"sub", 3}});
  std::string err;
  tables::allss('p', 1, err);
  tables::allssm('p', 3, err);
  ASSERT_EQ(err, "");
  tables::pvinc5.ssmpst(1) = 1;
  tables::pvinc6.ssmp(1) = 1;
  tables::pvinc6.ssmp(2) = 0;
  tables::pvinc6.ssmp(3) = 1;
  engine::SetRecord r = set_rec(2, "sub", 3, ' ', 'F', 1, 1);
  r.iscomp = true;
  ASSERT_EQ(run_set(r), "");
  EXPECT_EQ(tables::pvinc5.ssz(2), 2);
  EXPECT_EQ(elements_of(2), (Strings{"x", "z"}));
  EXPECT_EQ(tables::pvinc6.ssmp.raw(), (std::vector<int>{1, 3, 0}));
  EXPECT_EQ(tables::fxtpsi.tpssmp, 2);
}

TEST_F(EngineTest, SetExecutedLateTakesItsPlaceBeforeLaterSets) {
  // Set 3 already has its elements at the start of the store; sets 1 and 2
  // run afterwards and must come before it, in set-number order.
  make_sets({{"a", 2, 'i'}, {"b", 1, 'i'}, {"c", 2, 'n', {"x", "y"}, true}});
  engine::SetRecord r = set_rec(1, "a", 2, ' ', 'i');
  r.type = 'i';
  r.istem = "a";
  r.isin = 1;
  r.iein = 2;
  ASSERT_EQ(run_set(r), "");
  r.setno = 2;
  r.setnm = "b";
  r.szub0 = 1;
  r.istem = "b";
  r.iein = 1;
  ASSERT_EQ(run_set(r), "");
  const tables::pvinc5_t& t = tables::pvinc5;
  EXPECT_EQ(t.elad(1), 1);
  EXPECT_EQ(t.elad(2), 3);
  EXPECT_EQ(t.elad(3), 4);
  EXPECT_EQ(elements_of(1), (Strings{"a[1]", "a[2]"}));
  EXPECT_EQ(elements_of(2), (Strings{"b[1]"}));
  EXPECT_EQ(elements_of(3), (Strings{"x", "y"}));
  EXPECT_EQ(tables::pvinc3.TPSTEL, 5);
}

TEST_F(EngineTest, SetsActOnlyInTheirPass) {
  make_sets({{"a", 3, 'n', {}, false, false}, {"b", 3, 'n', {}, false, false}});
  engine::SetRecord r = set_rec(1, "a", 3, ' ', 'f');
  r.postsim = 'y';
  ASSERT_EQ(run_set(r), "");
  EXPECT_EQ(tables::pvinc5.ssz(1), -1);  // post-simulation set: not in the preliminary pass
  tables::fxprei.didpre = true;
  r = set_rec(2, "b", 3, ' ', 'f');
  ASSERT_EQ(run_set(r), "");
  EXPECT_EQ(tables::pvinc5.ssz(2), -1);  // the stores are sized: nothing more to do
  EXPECT_EQ(output_, "");
  tables::fxprei.didpre = false;
  tables::fxprei.prelim = false;
  tables::fxpostsim1.pass2 = true;
  r = set_rec(1, "a", 3, ' ', 'f');
  r.postsim = 'y';
  ASSERT_EQ(run_set(r, nullptr, true, false), "");
  EXPECT_EQ(tables::pvinc5.ssz(1), 3);
}

TEST_F(EngineTest, RecordsThatDoNotMatchTheTablesAreRefused) {
  struct Bad {
    engine::SetRecord rec;
    const char* err;
  };
  const std::vector<Bad> cases = {
      {set_rec(1, "a", 7, ' ', 'f'), "E-SZUB0 problem"},
      {set_rec(9, "a", 3, ' ', 'f'), "E-Unexpected N1"},
      {set_rec(1, "a", 3, 'c', 'C', 1, 40), "E-Unexpected SET1/SET2"},
      {set_rec(1, "a", 3, 'u', 'U', 0, 1), "E-Unexpected set number"},
  };
  for (const Bad& b : cases) {
    make_sets({{"a", 3, 'n', {}, false, false}});
    EXPECT_EQ(run_set(b.rec), b.err);
  }
}

// Element names read from a header of a data file.
class SetNamesFromFile : public EngineTest {
 protected:
  // claimed > 0: the count of names on the file's descriptor is set to it
  // (a damaged file).
  std::string read_set(const Strings& names, bool strict, char szst = 'e', int szub = 5,
                       const std::vector<SetSpec>& later = {}, int claimed = 0) {
    const std::string file = dir_.file("sets.har");
    services::fio::close(70);
    services::fio::OpenSpec s;
    s.name = file;
    s.form = services::fio::Form::unformatted;
    s.status = "replace";
    EXPECT_EQ(services::fio::open(70, s), 0);
    std::vector<std::string> arr(names.begin(), names.end());
    std::string err;
    int len = 0;
    for (const auto& n : names) len = std::max(len, int(n.size()));
    krtest::capture([&] { header_array::putcv(70, "ELEM", arr, len, 1, int(arr.size()), len, "elements", err); });
    EXPECT_EQ(err, "");
    services::fio::close(70);
    if (claimed > 0) {
      // The header record (4 bytes and its two lengths), then the
      // descriptor's length and its 84 bytes before the count.
      std::string bytes = krtest::read_file(file);
      for (int k = 0; k < 4; ++k) bytes[std::size_t(100 + k)] = char((unsigned(claimed) >> (8 * k)) & 0xff);
      krtest::write_file(file, bytes);
    }
    s.status = "old";
    EXPECT_EQ(services::fio::open(70, s), 0);
    // As on an Auxiliary file, the read set's elements are not known before the run.
    std::vector<SetSpec> sets = {{"r", szub, 'n', {}, false, false}};
    sets.insert(sets.end(), later.begin(), later.end());
    make_sets(sets);
    engine::ReadUnit rf;
    rf.unit = 70;
    rf.file = 1;
    engine::SetRecord r = set_rec(1, "r", szub, ' ', 'r');
    r.szst = szst;
    r.elfn = 1;
    r.elhd = "ELEM";
    return run_set(r, &rf, strict);
  }
};

TEST_F(SetNamesFromFile, NamesAreReadAndPadded) {
  ASSERT_EQ(read_set({"food", "mnfcs", "svces"}, true), "");
  EXPECT_EQ(tables::pvinc5.ssz(1), 3);
  EXPECT_EQ(elements_of(1), (Strings{"food", "mnfcs", "svces"}));
  EXPECT_EQ(tables::pvinc3.stel(1), "food        ");
}

// A set read from a file keeps the status "elements not known" of the
// Auxiliary file, yet takes its place before a later set whose elements are
// fixed; the check of the store counts it by its place.
TEST_F(SetNamesFromFile, ReadSetGoesBeforeALaterFixedSet) {
  ASSERT_EQ(read_set({"food", "mnfcs", "svces"}, true, 'e', 0,
                     {{"fixed", 2, 'n', {"x", "y"}, true}, {"later", 4, 'n', {}, false, false}}),
            "");
  const tables::pvinc5_t& t = tables::pvinc5;
  EXPECT_EQ(t.elad(1), 1);
  EXPECT_EQ(t.elad(2), 4);
  EXPECT_EQ(elements_of(1), (Strings{"food", "mnfcs", "svces"}));
  EXPECT_EQ(elements_of(2), (Strings{"x", "y"}));
  EXPECT_EQ(tables::pvinc3.TPSTEL, 5);
}

TEST_F(SetNamesFromFile, StrictAndFlexibleStyles) {
  struct NameCase {
    Strings names;
    bool strict;
    const char* err;
    const char* says;
  };
  const std::vector<NameCase> cases = {
      {{"ok", "1abc"}, true, "E-Illegal element name (FENRO style)", "Element number 2 \"1abc\" does not begin with a letter."},
      {{"ok", "1abc"}, false, "", ""},
      {{"two words"}, true, "E-Illegal element name (FENRO style)", "\"two words\" has a space in its name."},
      {{"a-b"}, true, "E-Illegal element name (FENRO style)", "\"a-b\" contains character \"-\"."},
      {{"Ab_9@z"}, true, "", ""},
      {{"AB", "x", "ab"}, true, "E-Duplicate names", "Element numbers 1 and 3 are the same 'AB' (ignoring case)."},
      {{"AB", "x", "ab"}, false, "E-Duplicate names", "(ignoring case)"},
      {{"a", " "}, false, "E-One name blank", "Element name number 2 is all blanks."},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.names.back());
    EXPECT_EQ(read_set(c.names, c.strict), c.err);
    EXPECT_TRUE(has(output_, c.says)) << output_;
    if (std::string(c.err) == "E-Illegal element name (FENRO style)") {
      EXPECT_TRUE(has(output_, "\"set elements read style = flexible ;\"")) << output_;
    }
  }
}

TEST_F(SetNamesFromFile, CountNotAsExpectedIsRefusedBeforeAnythingIsRead) {
  EXPECT_EQ(read_set({"a", "b"}, true, 'f', 3), "E-Unexpected number of names");
  EXPECT_TRUE(has(output_, "At header 'ELEM' expected 3 names but found 2.")) << output_;
}

// A count of names the rest of the file cannot hold gives the set no room:
// the reader reads the names that are there and reports the count.
TEST_F(SetNamesFromFile, CountBeyondTheFileIsReportedBeforeTheSetIsGivenRoom) {
  EXPECT_EQ(read_set({"food", "mnfcs"}, true, 'e', 5, {}, 16777217), "E--TYPE: 3  POSITION: 510");
  EXPECT_TRUE(has(output_, "Their values are 2 and 16777217.")) << output_;
  EXPECT_TRUE(has(output_, "(ERROR RETURN FROM ROUTINE: GETCVN)")) << output_;
  EXPECT_LT(tables::pvinc3.stel.size(), 100);
  EXPECT_EQ(tables::pvinc3.TPSTEL, 0);
}

// Terminal lines pass through to the test's output; the first line that
// holds `mark` asks for a stop (SIGINT), as a user would at that moment.
class StopAtLine {
 public:
  explicit StopAtLine(std::string mark) : mark_(std::move(mark)), saved_(stdout) {
    std::fflush(stdout);
    cookie_io_functions_t io{};
    io.write = &StopAtLine::write;
    stdout = fopencookie(this, "w", io);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  }
  ~StopAtLine() {
    std::fclose(stdout);
    stdout = saved_;
  }
  StopAtLine(const StopAtLine&) = delete;
  StopAtLine& operator=(const StopAtLine&) = delete;

 private:
  static ssize_t write(void* self, const char* p, std::size_t n) {
    auto* me = static_cast<StopAtLine*>(self);
    me->seen_.append(p, n);
    if (!me->raised_ && me->seen_.find(me->mark_) != std::string::npos) {
      me->raised_ = true;
      std::raise(SIGINT);
    }
    std::fwrite(p, 1, n, me->saved_);
    std::fflush(me->saved_);
    return ssize_t(n);
  }
  std::string mark_, seen_;
  std::FILE* saved_;
  bool raised_ = false;
};

// A stop asked for once the names of a long set have been read (the line
// that says so is the reader's last), before they are checked: the loop
// that pads them gives way to it, before the checks would find the name
// that is not allowed.
TEST_F(SetNamesFromFile, PaddingALongSetsNamesEndsAtAStop) {
  const int n = 5000;
  Strings names;
  for (int k = 1; k <= n; ++k) names.push_back(k == 100 ? "1abc" : "e" + std::to_string(k));
  services::catch_stop_signals();
  std::string err;
  {
    StopAtLine stop("read. Header 'ELEM'");
    err = read_set(names, true, 'e', n);
  }
  EXPECT_EQ(err, "E-Interrupted by signal SIGINT") << output_;
  EXPECT_TRUE(has(output_, "(5000 character strings")) << output_;
  EXPECT_TRUE(has(output_, "(ERROR RETURN FROM ROUTINE: FXST)")) << output_;
  EXPECT_FALSE(has(output_, "does not begin with a letter")) << output_;
  std::signal(SIGINT, SIG_DFL);
  services::reset_stop_signal();
}

// The checks of a long set's names give way to a stop asked for from
// outside: the names one by one (and the copy of them made as they go), the
// filling of the table of the search for two the same, and the search.
TEST_F(EngineTest, ALongSetsNameChecksEndAtAStop) {
  const int n = 10000;
  make_sets({{"big", n, 'n', {}, false, false}});
  std::string err;
  tables::fxincp(n, tables::pvinc3.MMEL, "MMEL", err);
  ASSERT_EQ(err, "");
  kr::Vec1<std::string> names(n);
  for (int k = 1; k <= n; ++k) names(k) = tables::pvinc3.stel(k) = kr::pad("e" + std::to_string(k), 12);
  names(2) = names(1);
  services::catch_stop_signals();
  ASSERT_EQ(std::raise(SIGINT), 0);
  const std::string out = krtest::capture([&] { engine::fxcsen(1, n, true, err); });
  EXPECT_EQ(err, "E-Interrupted by signal SIGINT") << out;
  EXPECT_FALSE(has(out, "KRCDA")) << out;  // ended before the search

  err.clear();
  int dup = 0, p1 = 0, p2 = 0;
  const std::string out2 = krtest::capture([&] { services::krcda("first", n, names, 1, dup, p1, p2, err); });
  EXPECT_EQ(err, "E-Interrupted by signal SIGINT");
  EXPECT_TRUE(has(out2, "(ERROR RETURN FROM ROUTINE: ALLHST)")) << out2;
  EXPECT_TRUE(has(out2, "(ERROR RETURN FROM ROUTINE: KRCDA )")) << out2;
  EXPECT_FALSE(services::krdup1.table_allocated);

  // The search itself, going on with the table an earlier search kept.
  services::catch_stop_signals();
  err.clear();
  krtest::capture([&] { services::krcda("allfirst", n, names, 1, dup, p1, p2, err); });
  ASSERT_EQ(err, "");
  ASSERT_EQ(p2, 2);
  ASSERT_EQ(std::raise(SIGINT), 0);
  const std::string out3 = krtest::capture([&] { services::krcda("allcontinue", n, names, 1, dup, p1, p2, err); });
  EXPECT_EQ(err, "E-Interrupted by signal SIGINT");
  EXPECT_TRUE(has(out3, "(ERROR RETURN FROM ROUTINE: KRCDA )")) << out3;
  EXPECT_FALSE(has(out3, "ALLHST")) << out3;
  std::signal(SIGINT, SIG_DFL);
}

TEST_F(EngineTest, ProductTooLargeToCountIsRefused) {
  make_sets({{"a", 1, 'n', {"x"}, true}, {"b", 1, 'n', {"y"}, true}, {"p", 4}});
  tables::pvinc5.ssz(1) = 70000;
  tables::pvinc5.ssz(2) = 70000;
  EXPECT_EQ(run_set(set_rec(3, "p", 4, 'p', 'p', 1, 2)), "E-Too many set elements");
  EXPECT_EQ(tables::pvinc5.ssz(3), -1);
}

TEST_F(EngineTest, InterpreterTakesTheSetNumberAndCoefficientValuesFromItsStores) {
  make_sets({{"a", 9, 'n', {}, false, false}, {"b", 9, 'n', {}, false, false}});
  std::string err;
  tables::allcs(2, err);
  tables::allicm('p', 10, err);
  ASSERT_EQ(err, "");
  tables::pvinc1.NUMCS = 2;
  tables::pvinc1.cspos.assign(2, 0);
  tables::pvinc1.cspos(2) = 7;
  tables::pvinc1.cspostsim(2) = 'n';
  tables::pvinc4.icmem(7) = 5;
  engine::SetRecord r = set_rec(2, "b", 9, ' ', 'f');
  r.szst = 'c';
  r.szcn = 2;
  const int unit = statement_file({r}, false);
  int setno = 0;
  engine::ReadUnit none;
  output_ = krtest::capture([&] { engine::fxst("pv", unit, setno, true, true, none, err); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(setno, 2);
  EXPECT_EQ(tables::pvinc5.ssz(2), 5);
  // A position outside the store is refused.
  tables::pvinc1.cspos(2) = 11;
  services::fio::rewind(unit);
  tables::pvinc5.szub(2) = 9;
  output_ = krtest::capture([&] { engine::fxst("pv", unit, setno, true, true, none, err); });
  EXPECT_EQ(err, "E-Unexpected CSWKST(SZCN)");
}

TEST_F(EngineTest, RankedByAVariable) {
  make_sets({{"s1", 3, 'n', {"a", "b", "c"}, true}, {"r", 3}});
  std::string err;
  tables::allvc(1, err);
  tables::allsmr(5, err);
  ASSERT_EQ(err, "");
  tables::pvinc1.vcwkst(1) = 3;
  tables::simres0.simres(3) = 5.0f;
  tables::simres0.simres(4) = 1.0f;
  tables::simres0.simres(5) = 3.0f;
  engine::SetRecord r = set_rec(2, "r", 3, 'r', 'R');
  r.isin = 1;
  r.iein = -1;
  r.istem = "u";
  ASSERT_EQ(run_set(r), "");
  EXPECT_EQ(elements_of(2), (Strings{"b", "c", "a"}));
  r.istem = "x";
  make_sets({{"s1", 3, 'n', {"a", "b", "c"}, true}, {"r", 3}});
  EXPECT_EQ(run_set(r), "E-Unexpected ISTEM value for Set Ranked:x");
}
