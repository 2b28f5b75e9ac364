// SUBSET statements of every kind, read from statement files written here.
#include <gtest/gtest.h>

#include "engine/subset.h"
#include "engine_fixture.h"
#include "header_array/ha_write2d.h"
#include "run_files/stmt_records.h"

using enginetest::EngineTest;
using enginetest::SetSpec;
namespace fio = services::fio;

namespace {

// Sets: 1 B (a..e), 2 S, 3 T, 4 S@x (one element); subsets 1 .. 3 with map
// slots of 5 entries each from position 1, 6, 11.
class SubsetTest : public EngineTest {
 protected:
  // The base fixture is set up first, then the default sets. A test may call sets() again to
  // replace them, which also allocates the subset tables anew.
  void SetUp() override {
    EngineTest::SetUp();
    sets({{"B", 5, 'n', {"a", "b", "c", "d", "e"}, true}, {"S", 3, 'n', {"C", "a", "E"}, true},
          {"T", 2, 'n', {"b", "d"}, true}, {"S@x", 1, 'n', {"z"}, true}});
  }
  void sets(const std::vector<SetSpec>& s) {
    make_sets(s);
    std::string err;
    tables::allss('p', 3, err);
    tables::allssm('p', 15, err);
    ASSERT_EQ(err, "");
    // Gives the subsets separate slots of five entries, as many as B has elements: q = 1, 2, 3
    // start at 1, 6 and 11, which uses up the 15 entries allocated.
    for (int q = 1; q <= 3; ++q) tables::pvinc5.ssmpst(q) = 5 * (q - 1) + 1;
  }
  // The names "small" and "big" differ from those in the set table, so a test can tell whether a
  // message took its names from the record or from the table.
  static std::vector<unsigned char> niss(int q, int s, int b, char kind, const char* hd = "    ",
                                         char postsim = 'n') {
    return run_files::subset_map_record_bytes({.ssno = q, .small = s, .big = b, .kind = kind, .fileno = 1,
                                               .header = hd, .small_name = "small", .big_name = "big",
                                               .postsim = postsim});
  }
  // Puts a kind record in front of the given one, since a statement is read as a pair. The printed
  // text stays in output_ for the test to look at; the error text is returned.
  std::string run_niss(const std::vector<unsigned char>& rec, int q = 1) {
    const int unit = records_file({kind_record("ss"), rec});
    std::string err;
    output_ = krtest::capture([&] { engine::fxniss("fx", unit, q, ru_, false, err); });
    return err;
  }
  std::vector<int> map(int q, int n) {
    std::vector<int> m;
    for (int k = 0; k < n; ++k) m.push_back(tables::pvinc6.ssmp(tables::pvinc5.ssmpst(q) + k));
    return m;
  }
  engine::ReadUnit ru_;
};

}  // namespace

TEST_F(SubsetTest, ByNamesIgnoringCase) {
  ASSERT_EQ(run_niss(niss(1, 2, 1, 'e')), "");
  // S is C, a, E and B is a to e, so ignoring case the positions in B are 3, 1 and 5: the map
  // follows the order of S and not that of B.
  EXPECT_EQ(map(1, 3), (std::vector<int>{3, 1, 5}));
  EXPECT_TRUE(has(output_, "'small' as a subset of 'big'")) << output_;
}

TEST_F(SubsetTest, NotASubsetAndTheQuotedElementHint) {
  // T holds b and d, S holds C, a, E, so b is the first element without a match and the one named.
  // The extra hint appears for the one-element set S@x but must stay away here.
  EXPECT_EQ(run_niss(niss(1, 3, 2, 'e')), "E-Subset declaration not satisfied");
  EXPECT_TRUE(has(output_, "Must stop because set 'T' is not")) << output_;
  EXPECT_TRUE(has(output_, "element 'b' of set 'T' is not")) << output_;
  EXPECT_FALSE(has(output_, "introduced by FENRO")) << output_;
  EXPECT_EQ(run_niss(niss(1, 4, 1, 'e')), "E-Subset declaration not satisfied");
  EXPECT_TRUE(has(output_, "introduced by FENRO to handle the quoted element")) << output_;
  EXPECT_TRUE(has(output_, "\"z\" in a statement in your FENRO Input file.")) << output_;
}

TEST_F(SubsetTest, ByNumbersReadFromAHeader) {
  struct Case {
    std::vector<int> values;
    int rows, cols;
    const char* err;
  };
  // A single row is accepted as readily as a single column. The refused rows cover a repeated
  // position, positions just below 1 and just above the 5 elements of B, a true matrix, and 4
  // values for the 3 elements of S.
  const std::vector<Case> cases = {
      {{3, 1, 2}, 3, 1, ""},
      {{2, 4, 5}, 1, 3, ""},
      {{1, 1, 2}, 3, 1, "E-Values not distinct"},
      {{0, 1, 2}, 3, 1, "E-Value out of range"},
      {{6, 1, 2}, 3, 1, "E-Value out of range"},
      {{1, 2, 3, 4}, 2, 2, "E-Matrix found when vector expected"},
      {{1, 2, 3, 4}, 4, 1, "E-Size mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // The previous case leaves unit 70 open on the same file, so it is closed before the file is
    // written again.
    fio::close(70);
    fio::OpenSpec s;
    s.name = dir_.file("map.har");
    s.form = fio::Form::unformatted;
    s.status = "replace";
    ASSERT_EQ(fio::open(70, s), 0);
    std::string err;
    krtest::capture([&] { header_array::putiv(70, "MAPS", c.values, 1, c.rows, c.cols, "map", err); });
    ASSERT_EQ(err, "");
    fio::close(70);
    s.status = "old";
    ASSERT_EQ(fio::open(70, s), 0);
    ru_.unit = 70;
    // ru_.file below is 1, the file number that niss() puts on the record, so the statement reads
    // from this unit.
    ru_.file = 1;
    // -7 cannot be a position in B, so any entry that still holds it was not written.
    for (int k = 1; k <= 5; ++k) tables::pvinc6.ssmp(k) = -7;
    EXPECT_EQ(run_niss(niss(1, 2, 1, 'n', "MAPS")), c.err);
    if (std::string(c.err).empty()) {
      EXPECT_EQ(map(1, 3), c.values);
    }
    if (c.rows > 1 && c.cols > 1) {
      EXPECT_EQ(map(1, 3), (std::vector<int>{-7, -7, -7}));  // nothing read
    }
  }
}

TEST_F(SubsetTest, ComplementThroughAChainOfMaps) {
  // T (b, d) is subset 2 of B: map 2, 4. S is B without T.
  tables::pvinc6.ssmp(6) = 2;
  tables::pvinc6.ssmp(7) = 4;
  // Set 3 is taken out of B by way of subset 2, whose map {2, 4} was just stored. That leaves
  // positions 1, 3 and 5 for S, and the fourth entry of the slot stays 0.
  const std::vector<unsigned char> rec = run_files::subset_complement_record_bytes(
      {.big = 1, .removed = 3 /* T */, .chain = {2}, .small_name = "S", .big_name = "B"});
  int unit = records_file({kind_record("ss"), rec});
  std::string err;
  output_ = krtest::capture([&] { engine::fxssc("fx", unit, false, 1, 2, "DSSMP", err); });
  ASSERT_EQ(err, "") << output_;
  EXPECT_EQ(map(1, 4), (std::vector<int>{1, 3, 5, 0}));

  // S declared with another size: counted first, so nothing is stored past
  // its own entries.
  tables::pvinc5.ssz(2) = 2;
  for (int k = 1; k <= 5; ++k) tables::pvinc6.ssmp(k) = 0;
  unit = records_file({kind_record("ss"), rec});
  output_ = krtest::capture([&] { engine::fxssc("fx", unit, false, 1, 2, "DSSMP", err); });
  EXPECT_EQ(err, "E--TYPE: 1  POSITION: 100");
  EXPECT_EQ(map(1, 5), (std::vector<int>(5, 0)));
}

TEST_F(SubsetTest, ConsecutiveRunsCheckBothEnds) {
  // Offsets from element origins ("i") and from the first element ("f").
  auto rec = [](int s, int b, char elst) {
    return run_files::subset_run_record_bytes(
        {.ssno = 1, .small = s, .big = b, .elst = elst, .small_name = "S", .big_name = "B"});
  };
  struct Case {
    int stist_s, s_size;
    char elst;
    const char* err;
    int offset;
  };
  // With 'i' the offset is the difference of the origins, 3 - 1 = 2. With 'f' the first element C
  // is found at position 3, again offset 2; size 2 then ends at 4, but size 4 would end at 6, past
  // the 5 elements of B.
  const std::vector<Case> cases = {
      {3, 3, 'i', "", 2},        // elements 3..5 of B
      {4, 3, 'i', "E-Not a subset", -1},  // runs past the last element
      {0, 3, 'i', "E-Not a subset", -1},  // starts before the first
      {0, 2, 'f', "", 2},        // S = c, d: found at position 3
      {0, 4, 'f', "E-Not a subset", -1},  // c, d, e and one more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // Makes the sets afresh for each case, so an offset from the previous one cannot pass for a
    // result. The origins and the size must be set after this call.
    sets({{"B", 5, 'n', {"a", "b", "c", "d", "e"}, true}, {"S", 4, 'n', {"C", "d", "e", "f"}, true}});
    tables::pvinc5.stist(1) = 1;
    tables::pvinc5.stist(2) = c.stist_s;
    tables::pvinc5.ssz(2) = c.s_size;
    const int unit = records_file({kind_record("ss"), rec(2, 1, c.elst)});
    std::string err;
    output_ = krtest::capture([&] { engine::fxiss("fx", unit, 1, false, err); });
    EXPECT_EQ(err, c.err) << output_;
    EXPECT_EQ(tables::pvinc5.ssios(1), c.offset < 0 ? -9653 : c.offset);
  }
}

TEST_F(SubsetTest, StatementsOutsideTheirPassOnlyConsumeTheirRecords) {
  tables::fxprei.prelim = false;
  // The second statement carries Postsim 'y', the first 'n'. With prelim off neither does any
  // work, yet both must read their two records, or the second call would start in the wrong place.
  const int unit = records_file({kind_record("ss"), niss(1, 2, 1, 'e'), kind_record("ss"),
                                 niss(2, 2, 1, 'e', "    ", 'y')});
  std::string err;
  output_ = krtest::capture([&] {
    engine::fxniss("fx", unit, 1, ru_, false, err);
    engine::fxniss("fx", unit, 2, ru_, false, err);
  });
  EXPECT_EQ(err, "");
  EXPECT_EQ(output_, "");
  tables::fxpostsim1.pass2 = true;
  // The same records are read again, now in the second pass: only the statement marked 'y' prints
  // its line and fills its map.
  fio::rewind(unit);
  output_ = krtest::capture([&] {
    engine::fxniss("fx", unit, 1, ru_, false, err);
    engine::fxniss("fx", unit, 2, ru_, false, err);
  });
  EXPECT_EQ(err, "");
  EXPECT_EQ(krtest::count_of(output_, "as a subset of"), 1);
  EXPECT_EQ(map(2, 3), (std::vector<int>{3, 1, 5}));
}

TEST_F(SubsetTest, WrongKindOrSubsetNumberIsAnInternalError) {
  int unit = records_file({kind_record("st"), niss(1, 2, 1, 'e')});
  std::string err;
  krtest::capture([&] { engine::fxniss("fx", unit, 1, ru_, false, err); });
  EXPECT_EQ(err, "E-Expected SS");
  err.clear();
  // The record says subset 2 while the caller is at subset 1, so statement file and tables are out
  // of step.
  EXPECT_EQ(run_niss(niss(2, 2, 1, 'e'), 1), "E-Unexpected N1");
  EXPECT_EQ(run_niss(niss(1, 2, 1, 'x'), 1), "E-Unexpected SSTP");
  // Kind "f" needs no map: nothing is placed, whatever the map's start.
  tables::pvinc5.ssmpst(1) = -9653;
  EXPECT_EQ(run_niss(niss(1, 2, 1, 'f'), 1), "");
  EXPECT_EQ(run_niss(niss(1, 2, 1, 'e'), 1), "E-Expect SSMPST(SSNO) > 0");
}
