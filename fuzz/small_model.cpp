/*
 * Fills the global tables directly with a small fixed model, so that statements and records can be
 * checked without reading a model from files. The tables are first sized for the model plus the
 * extra statements the caller announces, then sets, the subset, coefficients, the variable and
 * files are entered. Later entries refer to earlier ones by number, so the order of the sets is
 * part of the data.
 */
#include "small_model.h"

#include <utility>
#include <vector>

#include "services/errors.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace krfuzz {

// The small model: sets COM (3 elements), REG (2), SUBC (2, in COM), UNK
// (elements unknown); coefficients X(COM,REG), MAP(COM) a mapping to REG,
// N an integer scalar; variable v(COM); files OUT (new Header Array), TXT
// (new text), IN (old Header Array).
bool make_model(int nexst, int nexss, int nexig, int nexfl, int nexwr, int nextr, std::string& err) {
  auto& t = tables::pvinc5;
  auto& c = tables::pvinc1;
  auto& el = tables::pvinc3;
  // The model's own 4 sets, the extra ones and 50 spare: nexst = 4 gives room for 58. Each later
  // call runs only while err is clean, so the first failure is the one returned.
  tables::allst('p', 4 + nexst + 50, err);
  if (!services::iserr(err)) tables::allss('p', 1 + nexss + 50, err);
  if (!services::iserr(err)) tables::allig(nexig + 10, err);
  if (!services::iserr(err)) tables::allcs(3, err);
  if (!services::iserr(err)) tables::allcss(4, err);
  if (!services::iserr(err)) tables::allvc(1, err);
  if (!services::iserr(err)) tables::allvcs(1, err);
  if (!services::iserr(err)) tables::allrd(1, err);
  if (!services::iserr(err)) tables::allfl(3 + nexfl + 3, err);
  if (!services::iserr(err)) tables::allwr(1 + nexwr, err);
  if (!services::iserr(err)) tables::alltr(1 + nextr, err);
  if (services::iserr(err)) return false;
  el.MMEL = kElements;
  el.stel = kr::Vec1<std::string>(kElements, "");
  // Expects NUMST and TPSTEL to be 0 at the start, as the numbers used below are fixed. Each set
  // starts one past the last stored element: COM at 1, REG at 4, SUBC at 6.
  auto add_set = [&](const char* name, char status, const std::vector<const char*>& elems) {
    const int n = ++t.NUMST;
    t.stnm(n) = kr::pad(name, 12);
    t.stelst(n) = status;
    t.szub(n) = int(elems.size());
    t.elad(n) = el.TPSTEL + 1;
    t.sttp(n) = 'n';
    t.stpostsim(n) = 'n';
    for (const char* e : elems) el.stel(++el.TPSTEL) = kr::pad(e, 12);
  };
  add_set("COM", 'f', {"agric", "mfg", "svces"});
  add_set("REG", 'f', {"eu", "usa"});
  add_set("SUBC", 'f', {"agric", "mfg"});
  add_set("UNK", 'u', {});
  // add_set stored size 0 for the empty list; UNK gets size 5 while its elements stay unknown.
  t.szub(4) = 5;
  t.NUMSS = 1;
  t.ssltsn(1) = 3;
  t.ssbgsn(1) = 1;
  t.sspostsim(1) = 'n';
  // The numbers are set numbers, 1 for COM and 2 for REG.
  const std::vector<std::pair<const char*, std::vector<int>>> coefs = {{"X", {1, 2}}, {"MAP", {1}}, {"N", {}}};
  int pos = 1;
  for (std::size_t i = 0; i < coefs.size(); ++i) {
    const int n = int(i) + 1;
    c.csnam(n) = kr::pad(coefs[i].first, 12);
    c.csnind(n) = int(coefs[i].second.size());
    // Start in the joined index list: X at 1, MAP at 3, and N at 4 with no entries.
    c.csstnp(n) = pos;
    for (int s : coefs[i].second) c.csstn(pos++) = s;
    c.cstp(n) = 'r';
    c.csas(n) = 'y';
    c.csow(n) = 0;
    c.csmpdm(n) = c.csmpcd(n) = 0;
    c.cspostsim(n) = 'n';
  }
  c.NUMCS = 3;
  // Overrides the loop's zeros for MAP; the 2 in csmpcd is the set number of REG.
  c.csmpdm(2) = 1;
  c.csmpcd(2) = 2;
  c.cstp(3) = 'i';
  c.NUMVC = 1;
  c.vcnam(1) = kr::pad("v", 15);
  c.vcnind(1) = 1;
  c.vcstnp(1) = 1;
  c.vcstn(1) = 1;
  const char* names[] = {"OUT", "TXT", "IN"};
  const char* types[] = {"new", "new", "old"};
  const char forms[] = {'h', 't', 'h'};
  t.NUMFL = 3;
  for (int i = 1; i <= 3; ++i) {
    t.fllnam(i) = kr::pad(names[i - 1], 20);
    t.fltyp(i) = types[i - 1];
    t.flfm(i) = forms[i - 1];
    t.fltoo(i) = "row";
    t.flspsp(i) = ' ';
  }
  return true;
}

}  // namespace krfuzz
