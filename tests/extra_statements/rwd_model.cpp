/*
 * Fills the shared set, coefficient, variable and file tables with a small fixed model, and turns
 * a stored token list back into readable strings. The tables are allocated first and then filled
 * by number, so the order in which sets and coefficients are added fixes the numbers that tests
 * use. Token records that a test puts in the list sized here are read back by the second method.
 */
#include "rwd_model.h"

#include "services/errors.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"

namespace xstest {

void RwdModel::SetUp() {
  XsTest::SetUp();
  std::string err;
  make_tables(10, 30);
  add_set("COM", 'f', {"agric", "mfg", "svces"});
  add_set("REG", 'f', {"eu", "usa"});
  add_set("SUBC", 'f', {"agric", "mfg"});
  add_set("UNK", 'u', {});
  add_set("ONE", 'f', {"mfg"});
  add_set("TIME", 'f', {"t0", "t1"});
  auto& t = tables::pvinc5;
  t.sttp(6) = 'i';
  t.NUMSS = 2;
  // Each relation names the smaller set in ssltsn and the larger in ssbgsn: set 3 lies in set 1,
  // and set 5 lies in set 1.
  t.ssltsn(1) = 3, t.ssbgsn(1) = 1, t.sspostsim(1) = 'n';
  t.ssltsn(2) = 5, t.ssbgsn(2) = 1, t.sspostsim(2) = 'n';
  auto& c = tables::pvinc1;
  tables::allcs(10, err);
  tables::allcss(30, err);
  tables::allvc(2, err);
  tables::allvcs(4, err);
  tables::allrd(2, err);
  tables::allfl(5, err);
  tables::allwr(40, err);
  tables::alltr(2, err);
  EXPECT_EQ(err, "");
  const std::vector<std::pair<const char*, std::vector<int>>> coefs = {
      {"X", {1, 2}}, {"MAP", {1}}, {"INT3", {1, 2, 1}}, {"NOVAL", {1}}, {"SOME", {1}},
      {"BIG", {1, 1, 1, 1, 1, 1, 1, 1}}, {"PS", {1}}, {"UMAP", {1}}, {"OFF", {1}}, {"S0", {}}};
  // Counts through csstn across the coefficients: X takes 1-2, MAP 3, INT3 4-6, and BIG 9-16. In
  // total 19 of the 30 entries are used.
  int pos = 1;
  for (std::size_t i = 0; i < coefs.size(); ++i) {
    const int n = int(i) + 1;
    c.csnam(n) = kr::pad(coefs[i].first, 12);
    c.csnind(n) = int(coefs[i].second.size());
    c.csstnp(n) = pos;
    for (int s : coefs[i].second) c.csstn(pos++) = s;
    c.cstp(n) = 'r';
    c.csas(n) = 'y';
    c.csow(n) = 0;
    c.csmpdm(n) = c.csmpcd(n) = 0;
    c.cspostsim(n) = 'n';
  }
  c.NUMCS = 10;
  // From here on single entries depart from the defaults set in the loop, so these lines must
  // follow it. MAP gets domain set 1 and codomain set 2.
  c.csmpdm(2) = 1, c.csmpcd(2) = 2;
  c.cstp(3) = 'i';
  c.csas(4) = 'n';
  c.csas(5) = 's';
  c.cspostsim(7) = 'y';
  c.csmpdm(8) = 1, c.csmpcd(8) = 4;
  c.csow(9) = 1;
  c.NUMVC = 1;
  c.vcnam(1) = kr::pad("v", 15);
  c.vcnind(1) = 1;
  c.vcstnp(1) = 1;
  c.vcstn(1) = 1;
  const char* names[] = {"OUT", "TXT", "IN", "OUT2", "GMS"};
  const char* types[] = {"new", "new", "old", "new", "new"};
  const char forms[] = {'h', 't', 'h', 'h', 'g'};
  t.NUMFL = 5;
  for (int i = 1; i <= 5; ++i) {
    t.fllnam(i) = kr::pad(names[i - 1], 20);
    t.fltyp(i) = types[i - 1];
    t.flfm(i) = forms[i - 1];
    t.fltoo(i) = "row";
    t.flspsp(i) = ' ';
  }
  t.fltoo(2) = "col";
  t.flspsp(2) = ',';
  indices.capacity = 20;
  active.capacity = 7;
  tl.capacity = 400;
  // The array length must agree with the capacity of 400 set above.
  tl.tk = extra_statements::TokenArray(400, "    ");
}

std::vector<std::string> RwdModel::tokens(int first, int last) {
  std::vector<std::string> out;
  std::string err;
  for (int pos = first; pos <= last && !services::iserr(err);) {
    std::string kind, text;
    int value = 0, offset = 0, textlen = 0, next = 0;
    extra_statements::fbnxpt(tl.unit, tl.tk, pos, last, next, kind, value, offset, text, textlen, 80, err);
    if (kind == "op" || kind == "hd" || kind == "lg") {
      // The text is cut to its reported length and trimmed, so an operator without text yields
      // just its kind.
      const std::string t(kr::rtrim(text.substr(0, std::size_t(textlen))));
      out.push_back(t.empty() ? kind : kind + " " + t);
    }
    else
      out.push_back(kind + " " + std::to_string(value));
    // A step that does not advance ends the walk, which would otherwise never finish.
    if (next <= pos) break;
    pos = next;
  }
  EXPECT_EQ(err, "");
  return out;
}

}  // namespace xstest
