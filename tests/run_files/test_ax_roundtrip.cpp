// Model descriptions written by the writer and read back by the readers.
#include "ax_fixture.h"
#include "run_files/ax_writer.h"
#include "run_files/axt_tables.h"
#include "services/errors.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace axtest {
namespace {

using namespace run_files;

class RoundTrip : public AxTest {};

// The counts come from a model of 14 statements. NCSSTN is 3 because V1 has two argument sets, V2
// one and TOT none.
TEST_F(RoundTrip, HeaderRecordsCarryTheCountsAndFlags) {
  std::string err;
  write_aux_files(small_model(), "small", err);
  ASSERT_EQ(err, "");
  Loaded L = load("small");
  ASSERT_EQ(L.err, "") << L.out;
  const fxaxs_t& h = L.h;
  EXPECT_EQ(h.XSVN, 55);
  EXPECT_EQ(h.NUMIG, 14);
  EXPECT_EQ(h.NCSRIG, 6);  // rd, fm (2), wr, ds, wr
  EXPECT_EQ(h.NUMCS, 3);
  EXPECT_EQ(h.NUMST, 3);
  EXPECT_EQ(h.NUMSS, 1);
  EXPECT_EQ(h.NUMFL, 2);
  EXPECT_EQ(h.NUMRD, 1);
  EXPECT_EQ(h.NUMWR, 2);
  EXPECT_EQ(h.NUMDS, 1);
  EXPECT_EQ(h.NCSSTN, 3);
  EXPECT_EQ(h.DSTODO, 1);
  EXPECT_EQ(h.WRTODO, 2);
  EXPECT_TRUE(h.L[kAxDisplays] && h.L[kAxWrites] && h.L[kAxExtraStatements]);
  EXPECT_FALSE(h.L[kAxEquations] || h.L[kAxCondensed]);
  EXPECT_EQ(kr::rtrim(h.infofile), "small.inf");
  EXPECT_EQ(kr::rtrim(h.dtxt), "at 10:11:12 on 14-DEC-2026");
  // The time that the loader hands back must equal the one kept in the header record, trailing
  // blanks included.
  EXPECT_EQ(L.time, h.dtxt);
  EXPECT_EQ(h.NUMDS0, 1);
  EXPECT_EQ(h.NUMIG0, 14);
  EXPECT_TRUE(h.L1_0 && h.L8_0);
  EXPECT_EQ(tables::pvinc5.NUMST, 3);
  EXPECT_EQ(tables::pvinc1.NUMCS, 3);
}

// Most values here are positions in other tables, so they are checked against the model's layout
// and not just for being present.
TEST_F(RoundTrip, TablesLoadFromTheTableFile) {
  std::string err;
  write_aux_files(small_model(), "small", err);
  ASSERT_EQ(err, "");
  Loaded L = load("small");
  ASSERT_EQ(L.err, "") << L.out;
  const auto& s = tables::pvinc5;
  const auto& c = tables::pvinc1;
  EXPECT_EQ(s.igtp(10), "rd");
  EXPECT_EQ(s.ncsrig(11), 2);
  // Statement 10, the READ, takes position 1 of the object list, so position 2 is the first of the
  // two objects of statement 11.
  EXPECT_EQ(s.csrig(2), 2);
  EXPECT_EQ(kr::rtrim(c.csnam(1)), "V1");
  EXPECT_EQ(c.csnind(1), 2);
  // CSSTNP gives where a coefficient's argument sets start in CSSTN. V1 fills positions 1 and 2,
  // so V2 starts at 3 and TOT at 4, one past the end because TOT has no arguments.
  EXPECT_EQ(c.csstnp(2), 3);
  EXPECT_EQ(c.csstnp(3), 4);
  EXPECT_EQ(c.csstn(2), 1);
  EXPECT_EQ(c.csow(1), 0);
  EXPECT_EQ(c.cstp(1), 'r');
  EXPECT_EQ(kr::rtrim(c.cslb(1)), "Value flows");
  EXPECT_EQ(c.TPCR, 1);
  // CSVRP points into CSVRST, a list of TPCR letters. TOT holds position 1, the only one.
  EXPECT_EQ(c.csvrp(3), 1);
  EXPECT_EQ(c.csvrst(1), 's');
  EXPECT_EQ(c.NUCS, 3);
  EXPECT_EQ(kr::rtrim(s.stnm(2)), "COM");
  EXPECT_EQ(s.szub(1), 3);
  EXPECT_EQ(s.szub(2), 4);
  // The elements of set 3 start at position 4, straight after the three of REG.
  EXPECT_EQ(s.elad(3), 4);
  EXPECT_EQ(s.stelst(2), 'u');
  EXPECT_EQ(s.stelhd(2), "H2  ");
  EXPECT_EQ(s.stelfn(2), 1);
  // The subset is stored as a pair of set numbers, small set 3 in big set 2.
  EXPECT_EQ(s.ssltsn(1), 3);
  EXPECT_EQ(s.ssbgsn(1), 2);
  EXPECT_EQ(s.flsm(1), 1);
  EXPECT_EQ(kr::rtrim(s.fllnam(2)), "OUTPUT");
  EXPECT_EQ(kr::rtrim(s.fltyp(2)), "new");
  EXPECT_EQ(s.fludst(3), 'n');
  EXPECT_EQ(c.rdfln(1), 1);
  // The READ's arguments are COM (2) and then REG (1), the order of V1's own sets; an argument
  // position that is not used holds 0.
  EXPECT_EQ(c.rdarg(1, 1), 2);
  EXPECT_EQ(c.rdarg(1, 2), 1);
  EXPECT_EQ(c.rdarg(1, 3), 0);
  EXPECT_EQ(c.rdhd(1), "VAL1");
  EXPECT_EQ(c.rdcsn(1), 1);
  EXPECT_EQ(s.wrfln(2), 2);
  EXPECT_EQ(s.wrhd(1), "OUT1");
  EXPECT_EQ(s.wrvltp(1), 'c');
}

// RDCSN takes the first object of each READ statement, wherever it stands.
TEST_F(RoundTrip, ReadCoefficientsComeFromTheirStatementsObjectLists) {
  // The model has a READ at statement 10. One is added before it and one at the end, so the READs
  // stand at statements 5, 11 and 16 with coefficients 3, 1 and 2. RDCSN must follow that order,
  // not the order of the coefficients.
  AxModel m = small_model();
  auto rd = [](int csno) {
    AxStatement s;
    s.kind = "rd";
    s.rwd.csno = csno;
    s.rwd.flno = 1;
    s.rwd.head = "RDXX";
    return s;
  };
  m.statements.insert(m.statements.begin() + 4, rd(3));
  m.statements.push_back(rd(2));
  // Two statements were added to the 14, so the range check is moved to follow the new last one,
  // number 16.
  m.range_checks[0].after = 16;
  std::string err;
  write_aux_files(m, "reads", err);
  ASSERT_EQ(err, "");
  Loaded L = load("reads");
  ASSERT_EQ(L.err, "") << L.out;
  EXPECT_EQ(L.h.NUMRD, 3);
  EXPECT_EQ(tables::pvinc1.rdcsn(1), 3);
  EXPECT_EQ(tables::pvinc1.rdcsn(2), 1);
  EXPECT_EQ(tables::pvinc1.rdcsn(3), 2);
}

// Positions are traced as for the coefficients: NVCSTN is 3 and variable 3 starts at 4, so the
// first two variables use all the argument places. Equation 2 starts at 2, so equation 1 has one
// argument.
TEST_F(RoundTrip, VariablesEquationsAndComplementarities) {
  std::string err;
  write_aux_files(model_with_equations(), "eqs", err);
  ASSERT_EQ(err, "");
  Loaded L = load("eqs");
  ASSERT_EQ(L.err, "") << L.out;
  const auto& c = tables::pvinc1;
  EXPECT_EQ(L.h.NUMVC, 3);
  EXPECT_EQ(L.h.NVCSTN, 3);
  EXPECT_EQ(L.h.NCVC, 2);
  EXPECT_EQ(L.h.NUMBVC, 1);
  EXPECT_EQ(L.h.NBVCSTN, 2);
  EXPECT_EQ(L.h.NCSMVC, 3);
  EXPECT_EQ(kr::rtrim(c.vcnam(2)), "q");
  EXPECT_EQ(c.vcstat(2), 'b');
  EXPECT_EQ(c.vcstnp(3), 4);
  EXPECT_EQ(c.vcstn(3), 1);
  EXPECT_EQ(c.csmvc(3), 3);
  EXPECT_EQ(c.vclev(2), 1);
  EXPECT_EQ(c.vctp(2), 'c');
  EXPECT_EQ(c.cvctp(2), 'p');
  EXPECT_EQ(c.bvctp(1), 'c');
  EXPECT_EQ(kr::rtrim(c.eqnam(2)), "E_q");
  EXPECT_EQ(c.eqstnp(2), 2);
  EXPECT_EQ(c.eqstn(3), 1);
  EXPECT_EQ(tables::pvcomp.cpint(11, 1), 11);
  EXPECT_EQ(tables::pvcomp.cpint(1, 2), 11);
  // Only trailing blanks are trimmed, so the three leading ones must survive the trip through the
  // file.
  EXPECT_EQ(kr::rtrim(tables::pvcomp.cpchar(2)), "   COMP2");
}

// Groups whose counts are 0 are neither written nor read; the subset and
// complementarity headers are there all the same, without values.
TEST_F(RoundTrip, AModelWithNothingButStatementsLoads) {
  // The only statement has no objects, so the object list is empty as well as the tables of sets,
  // files and coefficients.
  AxModel m;
  m.created = "at 00:00:01 on 01-JAN-2026";
  AxStatement f;
  f.kind = "fm";
  m.statements = {f};
  std::string err;
  write_aux_files(m, "bare", err);
  ASSERT_EQ(err, "");
  Loaded L = load("bare");
  EXPECT_EQ(L.err, "") << L.out;
  EXPECT_EQ(L.h.NUMIG, 1);
  EXPECT_EQ(L.h.NUMCS, 0);
}

// With L2 clear no variable or equation header is looked for.
TEST_F(RoundTrip, WithoutEquationsTheVariableHeadersAreNotNeeded) {
  // Only the flag is cleared; the variables and equations stay in the description. The readers
  // must therefore go by the flag and not by finding data.
  AxModel m = model_with_equations();
  m.L[kAxEquations] = false;
  std::string err;
  write_aux_files(m, "noeq", err);
  ASSERT_EQ(err, "");
  Loaded L = load("noeq");
  EXPECT_EQ(L.err, "") << L.out;
  // The complementarity values are still read back, as they do not hang on the equations flag.
  EXPECT_EQ(tables::pvcomp.cpint(3, 1), 3);
}

}  // namespace
}  // namespace axtest

namespace axtest {
namespace {

using namespace run_files;

// A function pointer is held, not a model, so each test builds its own copy when it runs and
// nothing is built during static initialization.
struct Described {
  const char* name;
  AxModel (*make)();
};

AxModel bare_model() {
  AxModel m;
  AxStatement f;
  f.kind = "fm";
  m.statements = {f};
  return m;
}

// This case covers what the small model lacks: a transfer from file 1 to file 2, a DSTODO of 0
// although the model has a display, and a nonzero NUMAS.
AxModel transfer_model() {
  AxModel m = small_model();
  AxStatement t;
  t.kind = "tr";
  t.tr = {" % r", 1, 2};
  m.statements.push_back(t);
  m.ds_todo = 0;
  m.numas = 1;
  // Eight different numbers, so that a swapped or shifted entry shows up.
  m.pven = {1, 2, 3, 4, 5, 6, 7, 8};
  return m;
}

const Described kDescribed[] = {
    {"small", small_model},
    {"with_equations", model_with_equations},
    {"bare", bare_model},
    {"with_transfer", transfer_model},
};

class DescribedModel : public AxTest, public ::testing::WithParamInterface<Described> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Described. Without it a failure would print the raw bytes of the struct.
void PrintTo(const Described& d, std::ostream* os) { *os << d.name; }

// What the writer works out from a description is what the readers find.
TEST_P(DescribedModel, CountsReadBackAsWorkedOut) {
  const AxModel m = GetParam().make();
  fxaxs_t want;
  std::string err;
  // The expected counts come from the writer's own counting, so this test proves that writer and
  // readers agree; the fixed numbers in the tests above check the counting itself.
  ax_counts(m, want, err);
  ASSERT_EQ(err, "");
  write_aux_files(m, "d", err);
  ASSERT_EQ(err, "");
  Loaded L = load("d");
  ASSERT_EQ(L.err, "") << L.out;
  const fxaxs_t& h = L.h;
  // The two lists are compared by position, so a count must be added at the same place in both. A
  // failure prints only the index: 0 is NCVC, 4 is NUMIG.
  const int got[] = {h.NCVC,  h.NCVCSTN, h.NUMBVC, h.NBVCSTN, h.NUMIG,  h.NCSRIG, h.NCSMVC, h.NUMCS,
                     h.NUMVC, h.NUMEQ,   h.NUMFL,  h.NUMST,   h.NUMSS,  h.NUMRD,  h.NUMWR,  h.NUMDS,
                     h.NVCSTN, h.NEQSTN, h.NCSSTN, h.NUMAS,   h.NUMTR,  h.NUMCP,  h.NEQFIL, h.DSTODO,
                     h.WRTODO, h.NEQCMP};
  const int exp[] = {want.NCVC,  want.NCVCSTN, want.NUMBVC, want.NBVCSTN, want.NUMIG,  want.NCSRIG, want.NCSMVC,
                     want.NUMCS, want.NUMVC,   want.NUMEQ,  want.NUMFL,   want.NUMST,  want.NUMSS,  want.NUMRD,
                     want.NUMWR, want.NUMDS,   want.NVCSTN, want.NEQSTN,  want.NCSSTN, want.NUMAS,  want.NUMTR,
                     want.NUMCP, want.NEQFIL,  want.DSTODO, want.WRTODO,  want.NEQCMP};
  for (std::size_t i = 0; i < std::size(got); ++i) EXPECT_EQ(got[i], exp[i]) << i;
  // Flags are numbered from 1 on both sides, while pven below starts at 0.
  for (int i = 1; i <= kAxFlags; ++i) EXPECT_EQ(h.L[i], m.L[std::size_t(i)]) << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(h.pven[i], m.pven[std::size_t(i)]);
  EXPECT_EQ(h.ASTODO, m.numas);
  EXPECT_EQ(tables::pvinc5.NUMTR, want.NUMTR);
  // TRHD and TRFLN2 have an entry 1 only when the model has a transfer, so the other models skip
  // this.
  if (want.NUMTR > 0) {
    EXPECT_EQ(tables::pvinc5.trhd(1), " % r");
    EXPECT_EQ(tables::pvinc5.trfln2(1), 2);
  }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DescribedModel, ::testing::ValuesIn(kDescribed),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace axtest
