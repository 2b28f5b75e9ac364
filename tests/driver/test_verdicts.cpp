// The end-of-run verdicts and the printable names of components, on tables
// filled by hand.
#include <array>
#include <ctime>

#include "command_file/optstmts.h"
#include "driver/main_program.h"
#include "driver/reset.h"
#include "driver/verdicts.h"
#include "header_array/ha_find.h"
#include "kr_test.h"
#include "lifecycle/openfile.h"
#include "services/debugopt.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/run_end.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace {

using driver::fxcvac;

class Verdicts : public krtest::RunTest {
 protected:

  // Sets A (a1, a2) and B (b1, b2) with known elements, S (6 elements not
  // known) and E (empty); coefficient V over (A, B), C0 without arguments;
  // condensed and backsolved variables W over S and X over (A, B).
  void tables_by_hand() {
    std::string err;
    tables::allst('p', 4, err);
    tables::allcs(2, err);
    tables::allcss(2, err);
    tables::allbvc(2, err);
    tables::allbvs(3, err);
    ASSERT_EQ(err, "");
    auto& p5 = tables::pvinc5;
    const char* names[] = {"A", "B", "S", "E"};
    const int sizes[] = {2, 2, 6, 0};
    const char known[] = {'k', 'k', 'u', 'k'};
    const int elad[] = {1, 3, 5, 5};
    for (int s = 1; s <= 4; ++s) {
      p5.stnm(s) = kr::pad(names[s - 1], 12);
      p5.ssz(s) = sizes[s - 1];
      p5.stelst(s) = known[s - 1];
      p5.elad(s) = elad[s - 1];
    }
    p5.NUMST = 4;
    tables::pvinc3.stel.assign(4);
    const char* el[] = {"a1", "a2", "b1", "b2"};
    for (int i = 1; i <= 4; ++i) tables::pvinc3.stel(i) = kr::pad(el[i - 1], 12);
    auto& p1 = tables::pvinc1;
    p1.csnam(1) = kr::pad("V", 12);
    p1.csnind(1) = 2;
    p1.csstnp(1) = 1;
    p1.csstn(1) = 1;
    p1.csstn(2) = 2;
    p1.csnam(2) = kr::pad("C0", 12);
    p1.csnind(2) = 0;
    p1.csstnp(2) = 3;
    p1.bvcnam(1) = kr::pad("W", 15);
    p1.bvcnin(1) = 1;
    p1.bvcstn(1) = 3;
    p1.bvcnam(2) = kr::pad("X", 15);
    p1.bvcnin(2) = 2;
    p1.bvcstn(2) = 1;
    p1.bvcstn(3) = 2;
    p1.bvcncp(1) = 6;
    p1.bvcncp(2) = 4;
    p1.KBVC = 2;
  }

  // The name of one component, or the error text.
  std::string name_of(const char* tp, int no, int decode, int cmpno, std::array<int, 7> e = {}, int quote = 0,
                      std::size_t room = 128) {
    std::string name(room, ' '), err;
    int len = -1;
    out = krtest::capture([&] { fxcvac(tp, no, decode, cmpno, e, ",", quote, name, len, err); });
    if (!err.empty()) return err;
    EXPECT_EQ(name.size(), room);
    EXPECT_LE(std::size_t(len), room);
    return name.substr(0, std::size_t(len));
  }

  std::string out;
};

TEST_F(Verdicts, ComponentNames) {
  tables_by_hand();
  struct Case {
    const char* tp;
    int no, decode, cmpno;
    std::array<int, 7> e;
    int quote;
    std::string expect;
  };
  const Case cases[] = {
      {"cs", 1, 1, 0, {}, 1, "V(A,B)"},
      {"cs", 1, 1, 3, {}, 1, "V(\"a1\",\"b2\")"},
      {"cs", 1, 1, 3, {}, 0, "V(a1,b2)"},
      {"cs", 1, 0, 99, {2, 1}, 0, "V(a2,b1)"},
      {"vb", 1, 1, 5, {}, 1, "W(5)"},
      {"vb", 1, 1, 0, {}, 0, "W(S)"},
      // The second variable's sets are found after the first one's.
      {"vb", 2, 1, 4, {}, 0, "X(a2,b2)"},
      {"cs", 2, 1, 0, {}, 0, "C0"},
      {"cs", 2, 1, 1, {}, 0, "C0"},
      {"cs", 2, 1, 2, {}, 0, "E-CMPNO out of range"},
      {"cs", 1, 1, 5, {}, 0, "E-CMPNO out of range"},
      {"cs", 1, 1, -1, {}, 0, "E-Unexpected Cmpno"},
      {"xx", 1, 1, 1, {}, 0, "E-Unexpected CSVCTP:xx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    EXPECT_EQ(name_of(c.tp, c.no, c.decode, c.cmpno, c.e, c.quote), c.expect) << out;
  }
  // The out-of-range report names the object.
  name_of("cs", 2, 1, 2);
  EXPECT_NE(out.find("ThisName=C0, cmpno=2, ThisSize=1"), std::string::npos) << out;
  EXPECT_NE(out.find("CSVCNO=2, CSVCTP=cs"), std::string::npos) << out;
  EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: FXCVAC)"), std::string::npos) << out;
}

TEST_F(Verdicts, ComponentNameNeverLongerThanItsRoom) {
  tables_by_hand();
  EXPECT_EQ(name_of("cs", 1, 1, 3, {}, 1, 5), "V(\"a1");
  EXPECT_EQ(name_of("cs", 1, 1, 0, {}, 0, 2), "V(");
}

TEST_F(Verdicts, EmptySetHasNoComponent) {
  tables_by_hand();
  tables::pvinc1.csstn(2) = 4;  // V over (A, E)
  EXPECT_EQ(name_of("cs", 1, 1, 1), "E-CMPNO out of range");
}

TEST_F(Verdicts, ConvergenceProblems) {
  tables_by_hand();
  kr::Vec1<int> mv(10, 0);
  std::string err;
  std::string o = krtest::capture([&] { driver::fxwmve(2, tables::pvinc1.bvcncp, 10, mv, err); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(o, "");
  mv(2) = 1;
  mv(9) = 3;
  o = krtest::capture([&] { driver::fxwmve(2, tables::pvinc1.bvcncp, 10, mv, err); });
  EXPECT_EQ(err, "W-Convergence problems");
  const auto l = krtest::lines(o);
  EXPECT_NE(o.find("%%WARNING. One or more convergence problems have been reported;"), std::string::npos) << o;
  EXPECT_TRUE(std::find(l.begin(), l.end(), "  %% W(2) in subinterval number 1.") != l.end()) << o;
  EXPECT_TRUE(std::find(l.begin(), l.end(), "  %% X(a1,b2) in subinterval number 3.") != l.end()) << o;
  // A component beyond the last variable.
  kr::Vec1<int> beyond(11, 0);
  beyond(11) = 1;
  err.clear();
  krtest::capture([&] { driver::fxwmve(2, tables::pvinc1.bvcncp, 11, beyond, err); });
  EXPECT_EQ(err, "E-I,BVC problem");
}

TEST_F(Verdicts, RangeCheckAndAssertionSummary) {
  std::string err;
  tables::fxrcw1.updated = {2, 9};  // left over from an earlier run
  driver::fxirwa(err);
  tables::fxrcw1_t& r = tables::fxrcw1;
  EXPECT_EQ((std::array<int, 6>{r.initial.limit, r.initial.count, r.updated.limit, r.updated.count,
                                r.extrapolated.limit, r.extrapolated.count}),
            (std::array<int, 6>{5, 0, 5, 0, 5, 0}));
  EXPECT_EQ(command_file::fxbas1.assert_limit, 5);
  EXPECT_EQ(krtest::capture([&] { driver::fxerwa(err); }), "");
  r.extrapolated.count = 2;
  std::string o = krtest::capture([&] { driver::fxerwa(err); });
  EXPECT_NE(o.find("%%WARNING. There have been 2 range-check warnings."), std::string::npos) << o;
  EXPECT_NE(o.find("These warnings relate to the following types of values:\n  Extrapolated\n"), std::string::npos)
      << o;
  r.initial.count = 1;
  command_file::fxbas1.assert_count = 3;
  command_file::fxbas1.assert_values_file = kr::pad("fails.har", 512);
  o = krtest::capture([&] { driver::fxerwa(err); });
  EXPECT_NE(o.find("There have been 3 range-check warnings."), std::string::npos) << o;
  EXPECT_NE(o.find("  Initial Extrapolated\n"), std::string::npos) << o;
  EXPECT_NE(o.find("There have been 3 warnings that an assertion failed."), std::string::npos) << o;
  EXPECT_NE(o.find("\"fails.har\"."), std::string::npos) << o;
  EXPECT_EQ(err, "");
}

TEST_F(Verdicts, FaceNumbers) {
  struct Case {
    std::vector<int> vars, data;
    std::string kase, when;
    int aa;
    std::string expect_err;
    std::vector<std::string> lines;
    int lowacc;
  };
  const std::vector<int> v9 = {1, 9, 0, 0, 0, 0, 0}, v8 = {2, 8, 0, 0, 0, 0, 0}, v60 = {0, 0, 0, 0, 0, 0, 4},
                         four = {0, 0, 0, 1, 1, 0, 0}, three = {0, 0, 0, 1, 0, 0, 0}, zero(7, 0);
  const Case cases[] = {
      // Score 9 gives face 1, 8 gives 0, 60 gives 10.
      {v9, v60, "b", "end", 0, "", {" Variable accuracy \"face\" number is 1 (out of 10).", " Data accuracy \"face\" number is 10 (out of 10)."}, 1},
      {v8, zero, "b", "end", 0, "", {" Variable accuracy \"face\" number is 0 (out of 10)."}, 1},
      {v60, v60, "v", "end", 0, "", {" Variable accuracy \"face\" number is 10 (out of 10)."}, 0},
      // Faces 4 and 3: too low; 4 and 4 pass.
      {four, three, "b", "end", 0, "", {" %%WARNING. Accuracy is too low - see the"}, 1},
      {four, four, "b", "end", 0, "", {" Data accuracy \"face\" number is 4 (out of 10)."}, 0},
      // Only a data face: written, never too low.
      {zero, three, "b", "end", 0, "", {" Data accuracy \"face\" number is 3 (out of 10)."}, 0},
      // All counts zero: nothing written, not too low.
      {zero, zero, "b", "end", 0, "", {}, 0},
      // Not the last subinterval: the run stops.
      {three, zero, "v", "endint", 0, "E-Accuracy too low", {" %% Stopping because accuracy is too low."}, 0},
      // Not the last subinterval with automatic accuracy: no test.
      {three, zero, "v", "endint", 1, "", {" Variable accuracy \"face\" number is 3 (out of 10)."}, 0},
      {three, zero, "x", "end", 0, "E-Unexpected CASE:x", {}, 0},
      {three, zero, "v", "later", 0, "E-Unexpected WhenCalled:later", {}, 0},
      {zero, zero, "b", "veryend", 0, "E-Accuracy too low",
       {" %% Stopping with a fatal error since accuracy", "  was too low at the end of the final subinterval."}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kase + " " + c.when + " " + c.expect_err);
    driver::fxlowacc.reset();
    std::string err;
    const std::string o = krtest::capture(
        [&] { driver::fxface(c.when, c.kase, 3, c.aa, 1, 2, driver::kMaxFigures, c.data, c.vars, err); });
    EXPECT_EQ(err, c.expect_err) << o;
    const auto l = krtest::lines(o);
    // Terminal lines begin with one blank of their own.
    for (const std::string& line : c.lines)
      EXPECT_TRUE(std::find(l.begin(), l.end(), " " + line) != l.end()) << line << "\n" << o;
    if (c.lines.empty() && c.expect_err.empty()) {
      EXPECT_EQ(o, "");
    }
    EXPECT_EQ(driver::fxlowacc.w, c.lowacc) << o;
  }
  // Only three multi-step solutions have face numbers.
  std::string err;
  EXPECT_EQ(krtest::capture([&] { driver::fxface("veryend", "b", 2, 0, 1, 1, 20, v60, v60, err); }), "");
  EXPECT_EQ(err, "");
}

TEST_F(Verdicts, EquationsNotSatisfied) {
  std::string err;
  EXPECT_EQ(krtest::capture([&] { driver::dxrens(0, err); }), "");
  std::string o = krtest::capture([&] { driver::dxrens(100, err); });
  EXPECT_EQ(err, "");
  EXPECT_NE(o.find("%%Warning. There have been 100 warnings about"), std::string::npos) << o;
  EXPECT_NE(o.find("[See section 12.6.1 of KRD-3 for details.]"), std::string::npos) << o;
  EXPECT_EQ(o.find("Because of the large number"), std::string::npos) << o;
  o = krtest::capture([&] { driver::dxrens(101, err); });
  EXPECT_EQ(err, "E-Too many equations not well satisfied");
  EXPECT_NE(o.find("%% Because of the large number of these warnings,"), std::string::npos) << o;
  EXPECT_NE(o.find("(ERROR RETURN FROM ROUTINE: DXRENS)"), std::string::npos) << o;
}

TEST_F(Verdicts, AccuracySummaries) {
  krtest::TempDir dir;
  std::string err;
  int unit = 0, ok = 0;
  services::krunit("new", unit, err);
  krtest::capture([&] { lifecycle::opflpn(unit, "acc.har", "new", "header", ok, err); });
  ASSERT_EQ(ok, 1);
  std::string echo(5, ' ');
  services::kreha(echo, err);
  // Nothing to write: nothing written, the header echo as it was.
  driver::krwiacs("i", unit, 0, err);
  EXPECT_EQ(krtest::capture([&] { driver::krwiacs("w", unit, 0, err); }), "");
  std::string after(5, ' ');
  services::kreha(after, err);
  EXPECT_EQ(after, echo);
  driver::fxacsall('v', 3, err);
  driver::fxacsall('d', 2, err);
  auto& s = driver::kraccsum;
  s.var[0].replace(0, 10, "first line");
  s.var[1].replace(0, 3, "two");
  s.nvar = 2;
  s.vartype = 'o';
  s.data[0].replace(0, 4, "data");
  s.ndata = 1;
  s.datatype = '1';
  krtest::capture([&] { driver::krwiacs("w", unit, 0, err); });
  EXPECT_EQ(err, "");
  int found = 0;
  krtest::capture([&] {
    header_array::psfils(unit, "ACSV", found, err);
    EXPECT_EQ(found, 1);
    header_array::psfils(unit, "ACSD", found, err);
    EXPECT_EQ(found, 1);
  });
  s.vartype = 'x';
  krtest::capture([&] { driver::krwiacs("w", unit, 0, err); });
  EXPECT_EQ(err, "E-Unexpected VarAccSumType:x");
  err.clear();
  krtest::capture([&] { driver::krwiacs("q", unit, 0, err); });
  EXPECT_EQ(err, "E-Unexpected ACTION:q");
  err.clear();
  krtest::capture([&] { driver::fxacsall('z', 1, err); });
  EXPECT_EQ(err, "E-Unexpected SumType");
  services::fio::close(unit);
}

}  // namespace

namespace {

// The end of the process, turned into a return to the test.
struct RunEnded {
  int code;
};
[[noreturn]] void end_by_throw(int code) { throw RunEnded{code}; }

// The normal end of a run with three multi-step solutions (the runs whose
// end looks at the low-accuracy state): its exit code and terminal output.
// (The reset of a run forgets the end of the process a harness installed.)
int end_of_run(std::string& out) {
  services::set_process_end(&end_by_throw);
  // The run's clock started today.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  services::krruni.word(services::kRuniStartDay) = tm.tm_yday + 1;
  services::krruni.word(services::kRuniStartYear) = tm.tm_year + 1900;
  driver::fxmain.sm.NMSTSL = 3;
  int code = -1;
  out = krtest::capture([&] {
    try {
      driver::normal_end();
    } catch (const RunEnded& e) {
      code = e.code;
    }
  });
  return code;
}

}  // namespace

// A run whose accuracy was too low at the end of its last subinterval ends
// with "E-Accuracy too low"; the reset at the start of the next run in the
// process forgets that, so the next run ends as a fresh run does. (Neither
// program solves, so no run of theirs can leave the state.)
TEST_F(Verdicts, TheNextRunForgetsThatAccuracyWasTooLow) {
  std::string fresh, low, next;
  driver::reset_run();
  const int fresh_code = end_of_run(fresh);
  EXPECT_EQ(fresh_code, 0) << fresh;

  driver::reset_run();
  std::vector<int> vars(driver::kMaxFigures + 1, 0);
  vars[0] = 10;  // every variable inaccurate: face 0
  std::string err;
  krtest::capture([&] { driver::fxface("end", "v", 3, 0, 1, 1, driver::kMaxFigures, {}, vars, err); });
  ASSERT_EQ(err, "");
  EXPECT_EQ(end_of_run(low), 1);
  EXPECT_NE(low.find("(E-Accuracy too low)"), std::string::npos) << low;

  driver::reset_run();
  EXPECT_EQ(end_of_run(next), fresh_code);
  EXPECT_EQ(next, fresh);
}
