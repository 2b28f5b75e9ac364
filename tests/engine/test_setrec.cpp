// SET records, the look-ahead at them, and the names of ranked and product sets.
#include <gtest/gtest.h>

#include "engine/setrec.h"
#include "engine_fixture.h"
#include "services/fio.h"

using enginetest::EngineTest;
using enginetest::set_rec;
using Strings = std::vector<std::string>;

namespace {

// An element store holding the given names from position 1, with room for
// `extra` more.
kr::Vec1<std::string> store_of(const Strings& names, int extra) {
  kr::Vec1<std::string> s(names.size() + std::size_t(extra), std::string(12, ' '));
  // The store counts from 1 and the vector from 0, so names[0] goes to position 1.
  for (std::size_t k = 0; k < names.size(); ++k) s(long(k) + 1) = kr::pad(names[k], 12);
  return s;
}

Strings names_at(const kr::Vec1<std::string>& s, int from, int n) {
  Strings out;
  for (int k = 0; k < n; ++k) out.emplace_back(kr::rtrim(s(from + k)));
  return out;
}

}  // namespace

TEST(ProductNames, PartsAreCutOrTaggedToFitTwelveCharacters) {
  struct Case {
    const char* what;
    std::string n1, n2;
    Strings first, second;
    Strings product;
  };
  // In each product the first set runs fastest. A tag is the set name's initial in upper case and
  // the element's number: "agric" of "com" becomes C1agri and "northeastern" of "reg" R1nor, and 6
  // + 1 + 5 = 12. A short "usa" stays whole, which leaves 8 characters for R1northe.
  const std::vector<Case> cases = {
      {"short names", "reg", "com", {"usa", "eu"}, {"food", "mnfcs"}, {"usa_food", "eu_food", "usa_mnfcs", "eu_mnfcs"}},
      {"both tagged", "com", "reg", {"agric", "mnfcs", "textil"}, {"northeastern"},
       {"C1agri_R1nor", "C2mnfc_R1nor", "C3text_R1nor"}},
      {"a name already tagged keeps one tag", "COM", "reg", {"aaaaaa", "bbbbbb", "c3"}, {"northeastern"},
       {"C1aaaa_R1nor", "C2bbbb_R1nor", "C3_R1nor"}},
      {"second set tagged", "a", "reg", {"usa"}, {"northeastern"}, {"usa_R1northe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int na = int(c.first.size()), nb = int(c.second.size());
    // Both sets lie one after the other in the store with the products behind them: for 2 and 2
    // elements they start at 1, 3 and 5.
    Strings both = c.first;
    both.insert(both.end(), c.second.begin(), c.second.end());
    kr::Vec1<std::string> st = store_of(both, na * nb);
    // Starts at a value that is neither answer, so the check below shows that the call set it.
    int distinct = -1, i = 0, j = 0;
    std::string e1, e2, err;
    engine::fxelpr(0, st, c.n1, c.n2, 1, na + 1, na + nb + 1, na, nb, distinct, e1, e2, i, j, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(distinct, 1);
    EXPECT_EQ(names_at(st, na + nb + 1, na * nb), c.product);
  }
}

TEST(ProductNames, NamesEqualIgnoringCaseAreAClash) {
  kr::Vec1<std::string> st = store_of({"a", "b", "A", "x", "y"}, 6);
  int distinct = -1, i = 0, j = 0;
  std::string e1, e2, err;
  engine::fxelpr(0, st, "s", "t", 1, 4, 6, 3, 2, distinct, e1, e2, i, j, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(distinct, 0);
  // "a_x" and "A_x" differ only in case. The pair reported is the later one, element 3 of the
  // first set with element 1 of the second. The clash is no error, and all six names are still
  // stored.
  EXPECT_EQ(kr::rtrim(e1), "A");
  EXPECT_EQ(kr::rtrim(e2), "x");
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 1);
  EXPECT_EQ(names_at(st, 6, 6), (Strings{"a_x", "b_x", "A_x", "a_y", "b_y", "A_y"}));
}

TEST(RankedNames, ElementsFollowTheirValues) {
  kr::Vec1<std::string> st = store_of({"a", "b", "c", "d"}, 4);
  kr::Vec1<float> v(4, 0.0f);
  v(1) = 3;
  v(2) = -1;
  v(3) = 7;
  v(4) = 0;
  std::string err;
  // The second argument picks the order: 0 gives rising values (-1, 0, 3, 7), 1 falling ones. Both
  // calls write to positions 5 to 8, so the second replaces the first's names.
  engine::fxstrnk(4, 0, 1, 5, st, v, err);
  EXPECT_EQ(names_at(st, 5, 4), (Strings{"b", "d", "a", "c"}));
  engine::fxstrnk(4, 1, 1, 5, st, v, err);
  EXPECT_EQ(names_at(st, 5, 4), (Strings{"c", "a", "d", "b"}));
  EXPECT_EQ(err, "");
}

TEST_F(EngineTest, LookAheadPutsTheUnitBack) {
  engine::SetRecord r = set_rec(3, "s", 4, ' ', 'f');
  r.szcn = 11;
  r.iscn = 12;
  r.iecn = 13;
  for (bool fx : {true, false}) {
    const int unit = statement_file({r}, fx);
    int setno = 0, a = 0, b = 0, c = 0;
    std::string err;
    engine::fxrsti(fx ? "fx" : "pv", unit, setno, a, b, c, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(setno, 3);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 12);
    EXPECT_EQ(c, 13);
    std::vector<unsigned char> rec;
    // Reading again from the unit shows where the look-ahead left it. In the "fx" form the "
    // st" record must come first, so the look-ahead has to go back over two records; in "pv" there
    // is only the set record.
    ASSERT_EQ(services::fio::read_record(unit, rec), 0);
    if (fx) {
      EXPECT_EQ(std::string(rec.begin(), rec.end()), "    st");
      ASSERT_EQ(services::fio::read_record(unit, rec), 0);
    }
    EXPECT_EQ(rec, run_files::set_record_bytes(r));
    EXPECT_EQ(rec.size(), 75u);
    services::fio::close(unit);
  }
}

TEST_F(EngineTest, LookAheadRefusesAnotherKindAndAnEndOfFile) {
  const int unit = statement_file({});
  services::fio::RecWriter w;
  w.text("    rd");
  services::fio::write_record(unit, w.b);
  // Back to the start, so that the look-ahead meets the "rd" record just written.
  services::fio::rewind(unit);
  int setno = 0, a = 0, b = 0, c = 0;
  std::string err;
  krtest::capture([&] { engine::fxrsti("fx", unit, setno, a, b, c, err); });
  EXPECT_EQ(err, "E-Expected ST");
  err.clear();
  // The file holds a single record and is not rewound between the two calls, so this one runs into
  // the end.
  krtest::capture([&] { engine::fxrsti("pv", unit, setno, a, b, c, err); });
  EXPECT_EQ(err, "E--END OF FILE DURING READ");
}
