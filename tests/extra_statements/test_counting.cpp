// Counting the extra statements of a Command file by kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cm_store.h"
#include "extra_statements/counting.h"
#include "kr_test.h"
#include "services/debugopt.h"

namespace {

using extra_statements::ExtraCounts;
using extra_statements::fxcexs;

ExtraCounts count(const std::vector<std::string>& statements) {
  tables::krcm_t cm;
  krtest::fill_store(cm, statements);
  ExtraCounts c;
  std::string err;
  fxcexs(true, cm, c, err);
  EXPECT_EQ(err, "");
  return c;
}

class Counting : public krtest::RunTest {};

TEST_F(Counting, SubsetsImpliedByXset) {
  struct Case {
    const char* stmt;
    int nexss;
  } cases[] = {
      {"xset S (a, b, c) ;", 0},
      {"xset REG (a,b,c);", 0},  // ";" joined to the last word
      {"xset S (a,b,c)", 0},      // no ";" at all
      {"xset D = A - B ;", 1},
      {"xset D = A-B;", 1},
      {"xset U = A UNION B ;", 2},
      {"xset U = A Intersect B ;", 2},
      {"xset U = A + B ;", 2},
      {"xset U = A - B union C ;", 1},  // the "-" comes first
      {"xset E = A ;", 2},
      {"xset TOP = SEC RANKED DOWN BY VALUE ;", 2},
      {"xset E #long-run set# = A ;", 2},       // a "-" in the information counts nothing
      {"xset U #a-b# = A union B;", 2},
      {"xset I (INTERTEMPORAL) T (t[0] - t[5]) ;", 1},  // over-counting is harmless
  };
  for (const auto& c : cases) {
    const ExtraCounts r = count({c.stmt});
    EXPECT_EQ(r.nexst, 1) << c.stmt;
    EXPECT_EQ(r.nexss, c.nexss) << c.stmt;
    EXPECT_EQ(r.nexig, 1 + c.nexss) << c.stmt;
  }
}

TEST_F(Counting, EveryKindAndQuotedElements) {
  const ExtraCounts r = count({
      "check-on-read = yes ;",
      "xfile (new) out ;",
      "xsubset S is subset of T ;",
      "xwrite v(\"a1\", \"b2\") to file out ;",
      "xdisplay v ;",
      "XTRANSFER h from file a to updated file ;",
      "xpostsim (begin) ;",
      "xpostsim (end) ;",
  });
  EXPECT_EQ(r.nexfl, 1);
  EXPECT_EQ(r.nexwr, 1);
  EXPECT_EQ(r.nexds, 1);
  EXPECT_EQ(r.nextr, 1);
  EXPECT_EQ(r.nexst, 2);  // the singleton sets of "a1" and "b2"
  EXPECT_EQ(r.nexss, 3);
  EXPECT_EQ(r.nexig, 9);
  EXPECT_EQ(r.nexps, 2);  // counted apart: they add nothing to the tables but their own entries
}

TEST_F(Counting, ProcessedStatementsAndNoCommandFileCountNothing) {
  tables::krcm_t cm;
  krtest::fill_store(cm, {"xset S (a) ;", "xfile f ;"});
  cm.cmst(1) = -cm.cmst(1);
  ExtraCounts c;
  c.nexfl = 7;
  std::string err;
  fxcexs(true, cm, c, err);
  EXPECT_EQ(c.nexst, 0);
  EXPECT_EQ(c.nexfl, 1);
  fxcexs(false, cm, c, err);
  EXPECT_EQ(c.nexfl, 0);
  EXPECT_EQ(c.nexig, 0);
}

TEST_F(Counting, DebugOptionPrintsFourLines) {
  services::krdebg.debg(services::kDebugExtraCounts) = 1;
  const std::string out = krtest::capture([] { count({"xfile f ;", "xset U = A union B ;"}); });
  services::krdebg.reset();
  // Each terminal line starts with the blank of its carriage control.
  EXPECT_EQ(out, "  NEXFL=1, NEXIG=4\n  NEXST=1, NEXSS=2\n  NEXWR=0, NEXDS=0\n  NEXTR=0\n");
}

}  // namespace
