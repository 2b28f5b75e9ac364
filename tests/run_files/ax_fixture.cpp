/*
 * Builds small models in memory, writes them as a pair of Auxiliary files and loads them back
 * through the run's own readers. A model goes through write_aux_files to disk, and load carries it
 * on into the counts, fxaxf and the table stores. Those stores and the unit table are shared by
 * the whole process, so a test that loads twice calls restart_run in between. A second group of
 * helpers takes files apart into records and joins them again, so that a test can damage one
 * record or swap one array before loading.
 */
#include "ax_fixture.h"
#include "cm_store.h"

#include "header_array/ha_write2d.h"
#include "run_files/ax_writer.h"
#include "run_files/axt_tables.h"
#include "services/fio.h"
#include "services/errors.h"
#include "lifecycle/openfile.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace axtest {

using namespace run_files;

namespace {

AxStatement st(const char* kind) {
  AxStatement s;
  s.kind = kind;
  return s;
}

// The header goes into both head and updhead, so a statement made here starts with the two equal.
AxStatement rwd(const char* kind, int csno, std::vector<int> args, int flno, const char* head) {
  AxStatement s = st(kind);
  s.rwd.csno = csno;
  s.rwd.argset = std::move(args);
  s.rwd.flno = flno;
  s.rwd.head = head;
  s.rwd.updhead = head;
  return s;
}

}  // namespace

// Set, coefficient and file numbers inside the model count from 1, while the vectors that hold the
// rows count from 0. V1 with sets {2, 1} therefore runs over sets[1] and sets[0], COM and REG.
// Tests rely on the totals: three coefficients, three set arguments (2 + 1 + 0) and 14 statements.
// A row added here can turn a count that a test means to be too large into an acceptable one.
AxModel small_model() {
  AxModel m;
  m.created = "at 10:11:12 on 14-DEC-2026";
  m.info_file = "small.inf";
  m.L[kAxDisplays] = m.L[kAxWrites] = m.L[kAxExtraStatements] = true;
  m.files.resize(2);
  m.files[0].lname = "INPUT";
  m.files[0].type = "old";
  m.files[1].lname = "OUTPUT";
  m.files[1].type = "new";
  m.sets.resize(3);
  m.sets[0].name = "REG";
  m.sets[0].elst = 'f';
  m.sets[0].elements = {"north", "south", "east"};
  m.sets[0].label = "Regions";
  m.sets[1].name = "COM";
  // COM lists no elements, unlike the other two sets; its 4 is also the size load_small_sized
  // gives it.
  m.sets[1].szub = 4;
  m.sets[1].label = "Commodities";
  m.sets[1].elhd = "H2";
  m.sets[1].elfn = 1;
  m.sets[2].name = "MAR";
  m.sets[2].elst = 'f';
  m.sets[2].elements = {"trade", "transport"};
  m.subsets.resize(1);
  m.subsets[0].small = 3;
  m.subsets[0].big = 2;
  m.coefficients.resize(3);
  m.coefficients[0].name = "V1";
  m.coefficients[0].sets = {2, 1};
  m.coefficients[1].name = "V2";
  m.coefficients[1].sets = {1};
  m.coefficients[2].name = "TOT";
  m.coefficients[0].label = "Value flows";
  m.coefficients[2].vrst = "s";
  AxStatement s1 = st("st");
  s1.setno = 2;
  s1.set.elst = 'r';
  AxStatement s2 = st("ss");
  s2.subset = 1;
  AxStatement f = st("fm");
  f.objects = {2, 1};
  AxStatement w = rwd("wr", 2, {1}, 2, "OUT1");
  w.rwd.longname = "Totals by region";
  // The display names no file and no header, hence file number 0 and four blanks.
  AxStatement d = rwd("ds", 3, {}, 0, "    ");
  m.statements = {st("fl"), st("fl"), st("st"), s1, st("st"), s2, st("cs"), st("cs"), st("cs"),
                  rwd("rd", 1, {2, 1}, 1, "VAL1"), f, w, d, rwd("wr", 1, {2, 1}, 2, "OUT2")};
  // st() leaves setno at its default, so these two set statements get theirs by position in the
  // list. The indexes 2 and 4 must move along when a statement is put in before them.
  m.statements[2].setno = 1;
  m.statements[4].setno = 3;
  m.range_checks = {{14, 's', "GE", "0", 3}};
  return m;
}

AxModel model_with_equations() {
  AxModel m = small_model();
  m.L[kAxEquations] = m.L[kAxCondensed] = true;
  auto var = [](const char* name, char stat, std::vector<int> sets, std::vector<int> csmvc, int lev, char tp) {
    AxVariable v;
    v.name = name;
    v.stat = stat;
    v.sets = std::move(sets);
    v.csmvc = std::move(csmvc);
    v.lev = lev;
    v.tp = tp;
    v.label = std::string("Label of ") + name;
    return v;
  };
  // The set lists have 1, 2 and 0 entries and the csmvc lists 2, 1 and 0, so each kind adds up to
  // 3 but is divided differently over the rows.
  m.variables = {var("p", 'c', {1}, {1, 2}, 0, 'p'), var("q", 'b', {2, 1}, {3}, 1, 'c'), var("x", 'c', {}, {}, 0, 'p')};
  auto eq = [](const char* name, std::vector<int> sets) {
    AxEquation e;
    e.name = name;
    e.sets = std::move(sets);
    e.stat = 'c';
    return e;
  };
  m.equations = {eq("E_p", {1}), eq("E_q", {2, 1})};
  // The eleven numbers are all different, so a value read from the wrong column shows.
  AxComplementarity c1{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "   COMP1"};
  AxComplementarity c2{{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, "   COMP2"};
  m.complementarities = {c1, c2};
  return m;
}

// EXPECT does not stop the test, so the units come back even after a failed open. Both files stay
// open for the caller to read.
Opened open_aux(const std::string& root) {
  Opened o;
  std::string err;
  int ok = 0;
  services::krunit("new", o.axs, err);
  lifecycle::opflpn(o.axs, root + ".axs", "old", "unformatted", ok, err);
  EXPECT_EQ(ok, 1);
  services::krunit("new", o.axt, err);
  lifecycle::opflpn(o.axt, root + ".axt", "old", "header", ok, err);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(err, "");
  return o;
}

// Each allocator runs only while err holds no error, so the first failure ends the chain and its
// text is kept. Two stores get spare rows: a NUMIG of 14 gives 114 and a NUMFL of 2 gives 5.
void allocate_tables(const fxaxs_t& h, std::string& err) {
  using namespace tables;
  const int ig = h.NUMIG + 100;
  allig(ig, err);
  if (!services::iserr(err)) allrig(h.NCSRIG, err);
  if (!services::iserr(err)) allcs(h.NUMCS, err);
  if (!services::iserr(err)) allcss(h.NCSSTN, err);
  if (!services::iserr(err)) allst('p', h.NUMST, err);
  if (!services::iserr(err)) allss('p', h.NUMSS, err);
  if (!services::iserr(err)) allfl(h.NUMFL + 3, err);
  if (!services::iserr(err)) allrd(h.NUMRD, err);
  if (!services::iserr(err)) allwr(h.NUMWR, err);
  if (!services::iserr(err)) alltr(h.NUMTR, err);
  if (!services::iserr(err)) allvc(h.NUMVC, err);
  if (!services::iserr(err)) allvcs(h.NVCSTN, err);
  if (!services::iserr(err)) allcmv(h.NCSMVC, err);
  if (!services::iserr(err)) alleq(h.NUMEQ, err);
  if (!services::iserr(err)) alleqs(h.NEQSTN, err);
  if (!services::iserr(err)) allcvc(h.NCVC, err);
  if (!services::iserr(err)) allbvc(h.NUMBVC, err);
  if (!services::iserr(err)) fxalcp('p', h.NUMCP, err);
}

Loaded load(const std::string& root) {
  Loaded L;
  L.u = open_aux(root);
  // As a run has them when it reads the counts: both files open.
  fxaxf.axsun = L.u.axs;
  fxaxf.axtun = L.u.axt;
  // Each step needs the one before: fxraxs fills the counts, allocate_tables sizes the stores from
  // them, rdtpcr gives the size for alcsvr, and fxrxt1 and fxrxt2 then have room for their rows.
  // After an error the remaining steps are passed over.
  L.out = krtest::capture([&] {
    std::string& err = L.err;
    int cp = 1;
    fxraxs(L.u.axs, kAxsVersion, L.h, cp, err);
    if (!services::iserr(err)) allocate_tables(L.h, err);
    // L.time stands in both time arguments because load has no program time of its own to give; a
    // test of that check calls fxcaxd itself.
    if (!services::iserr(err)) fxcaxd("fx", L.h.dtxt, L.time, L.u.axt, L.time, err);
    int tpcr = 0;
    // Without coefficients tpcr stays 0, and alcsvr is still called with it.
    if (!services::iserr(err) && L.h.NUMCS > 0) rdtpcr(L.u.axt, tpcr, err);
    if (!services::iserr(err)) tables::alcsvr(tpcr, err);
    std::string t;
    if (!services::iserr(err)) fxrxt1(L.u.axt, "fx", t, L.h, err);
    if (!services::iserr(err)) fxrxt2(L.u.axt, "fx", L.h, err);
  });
  return L;
}

Loaded load_small_sized() {
  std::string e;
  write_aux_files(small_model(), "small", e);
  EXPECT_EQ(e, "");
  Loaded L = load("small");
  auto& s = tables::pvinc5;
  // The rows exist only after a good load, so both loops are skipped when L.err is set.
  for (int i = 1; i <= 3 && L.err.empty(); ++i) {
    s.ssz(i) = std::vector<int>{3, 4, 2}[std::size_t(i - 1)];
    s.stelst(i) = 'u';
  }
  auto& c = tables::pvinc1;
  for (int k = 1; k <= c.NUMCS && L.err.empty(); ++k) {
    c.csow(k) = 0;
    c.cspostsim(k) = 'n';
  }
  return L;
}

// A record is a 4-byte length, low byte first, then the bytes, then the length again. "XSVN" takes
// 12 bytes: length at 0, text at 4, length at 8, and the next record starts at 12. The second
// length is stepped over without being compared.
std::vector<std::string> records_of(const std::string& path) {
  const std::string b = krtest::read_file(path);
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p + 4 <= b.size()) {
    // The cast to uint8_t comes first because a plain char of 128 or more may be negative and
    // would spread its sign over the higher bytes.
    const std::uint32_t n = std::uint32_t(std::uint8_t(b[p])) | std::uint32_t(std::uint8_t(b[p + 1])) << 8 |
                            std::uint32_t(std::uint8_t(b[p + 2])) << 16 | std::uint32_t(std::uint8_t(b[p + 3])) << 24;
    out.push_back(b.substr(p + 4, n));
    p += 8 + n;
  }
  return out;
}

void write_records(const std::string& path, const std::vector<std::string>& recs) {
  std::string b;
  for (const auto& r : recs) b += krtest::framed(r);
  krtest::write_file(path, b);
}

void replace_header(const std::string& path, const std::string& header, const std::string& with) {
  const std::vector<std::string> recs = records_of(path);
  std::vector<std::string> out;
  bool dropping = false, done = false;
  for (const auto& r : recs) {
    // A record of exactly four bytes counts as a header record and ends the dropping. This test
    // stands before the match below, so the header looked for can start a new drop at once. With
    // records AAAA, a, b, BBBB, c, dropping AAAA leaves BBBB, c.
    if (r.size() == 4) dropping = false;
    // Only the first match is replaced; a later array with the same header stays.
    if (r == header && !done) {
      dropping = done = true;
      if (!with.empty())
        for (const auto& w : records_of(with))
          if (w.substr(0, 2) != "XX") out.push_back(w);
    }
    if (!dropping) out.push_back(r);
  }
  write_records(path, out);
}

namespace {

// Opens a new Header Array file, lets f write to it, closes it.
template <class F>
std::string ha_file(const std::string& name, F f) {
  std::string err;
  int unit = 0, ok = 0;
  services::krunit("new", unit, err);
  lifecycle::opflpn(unit, name, "new", "header", ok, err);
  std::string out = krtest::capture([&] { f(unit, err); });
  EXPECT_EQ(err, "") << out;
  // The file is closed before its unit number is given back, so the number is not handed out while
  // still connected.
  services::fio::close(unit);
  services::krunit("end", unit, err);
  return name;
}

}  // namespace

std::string ints_file(const std::string& name, const std::string& header, const std::vector<int>& v) {
  return ha_file(name, [&](int unit, std::string& err) {
    std::vector<int> p = v;
    // An empty vector still needs one element to pass, but the count given to putiv is taken from
    // v and stays 0.
    if (p.empty()) p.push_back(0);
    header_array::putiv(unit, header, p, 1, int(v.size()), 1, "changed", err);
  });
}

std::string strings_file(const std::string& name, const std::string& header, const std::vector<std::string>& v,
                         int len) {
  return ha_file(name, [&](int unit, std::string& err) {
    std::vector<std::string> p;
    for (const auto& x : v) p.push_back(kr::pad(x, std::size_t(len)));
    header_array::putcv(unit, header, p, len, 1, int(v.size()), len, "changed", err);
  });
}

void fill_cmf(tables::krcm_t& cm, const std::vector<std::string>& statements) { krtest::fill_store(cm, statements); }

void restart_run() {
  krtest::reset_run_state();
  std::string err;
  services::krscmp(err);
}

void AxTest::SetUp() {
  krtest::RunTest::SetUp();
  restart_run();
}

}  // namespace axtest
